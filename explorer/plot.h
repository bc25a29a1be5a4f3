// The plotting loop: plot the current point, apply the map, take a key, poll the
// mouse, until ESC. A click sets a new starting point; Z and O open the zoom box.
#pragma once

#include <cstdint>

#include "explorer/maps.h"

namespace explorer {

// View rectangle: world x at the left and right screen edge, world y at the bottom
// and top edge. Set by the menu for each map, changed by the zoom box.
extern double xmin, xmax, ymin, ymax;

// Written only by reset_graphparms. A pixel (c, r) stands for the world point
// (c / xmult + xoff, r / ymult + yoff); ymult is negative for an upright view.
extern double xres, yres;  // screen size in pixels
extern double xmult, ymult;
extern double xoff, yoff;

// Sets up the library's float view for the view rectangle and derives the factors
// above from it. Needed after every mode set and after every zoom.
void reset_graphparms();

// Instruction screen, a key, graphics mode, float view.
void prepare_iterate();

// One plotting run from (0, 0) until ESC; returns with the screen still in graphics
// mode and the mouse cursor hidden.
void iterate(MapFn map);

// What the plotting loop shows, for a frontend that tells it in words: the map of the
// run under way (null outside one) and the points plotted on the screen since it was
// last cleared (the run's start, a zoom).
MapFn plotting_map();
uint64_t points_plotted();

}  // namespace explorer
