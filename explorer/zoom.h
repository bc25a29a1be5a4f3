// The rubber-band zoom box: a click fixes the centre, moving the mouse sizes the box
// (always centred on the click), a second click takes it.
#pragma once

namespace explorer {

// direction > 0 zooms in (the box becomes the view), otherwise out (the old view
// shrinks into the box). Called with the mouse cursor shown; returns with it hidden,
// the view rectangle changed, the scale factors re-derived and the screen cleared.
void zoombox(int direction);

}  // namespace explorer
