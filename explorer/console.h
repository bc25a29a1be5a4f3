// Text cursor placement and screen clearing for the explorer.
#pragma once

namespace explorer {

// Puts the text cursor of display page 0 at `column`, `row`, both counted from 1;
// standard output continues there, in text and in graphics modes.
void curs_pos(int column, int row);

// Clears the screen: the default view's viewport to its background colour in a
// graphics mode (replacing, not XORing), the whole text screen in text mode.
void cls();

}  // namespace explorer
