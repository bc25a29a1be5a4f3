// Where the machine's picture shows in the window, and how it is scaled there: the
// window's size as a whole multiple of the picture, the monitor's 4:3 shape kept,
// sharp scaling. The window frontend (window_frontend.h) draws with these.
#pragma once

#include <SDL.h>

#include <string>

#include "pc/virtual/machine/config.h"
#include "pc/virtual/render/frame.h"

namespace host {

// "map-explorer - VGA": the window's title for an adapter.
std::string window_title(pcv::Adapter a);

// Where a screen of w x h pixels of the given pixel aspect shows in an output of
// out_w x out_h: as large as fits with the 4:3 shape kept, centred.
SDL_Rect fit_screen(int w, int h, double pixel_aspect, int out_w, int out_h);

// Where a w x h screen shows with sharp pixels: at the largest whole factor that fits,
// its pixels square, centred with bars around; shrunk to fit, square, where even its
// own size does not.
SDL_Rect sharp_screen(int w, int h, int out_w, int out_h);

// The picture's size in square pixels at scale 1: its width, and the height that
// gives its monitor shape (640 x 200 -> 640 x 480, 320 x 200 -> 320 x 240); with
// `sharp`, its own pixels (640 x 200).
void base_size(const pcv::Frame& f, int& w, int& h, bool sharp = false);

// The whole multiple of a base_w x base_h picture the window takes in a room of
// room_w x room_h: `wanted` (> 0) when it fits, else the largest that fits (at least 1).
int window_scale(int base_w, int base_h, int room_w, int room_h, int wanted);

// Sharp scaling: whole factors per axis, the largest that keep w x h within out_w x
// out_h (at least 1); the rest of the way is a smooth (bilinear) step, so no row or
// column is doubled where its neighbours are not.
void sharp_factors(int w, int h, int out_w, int out_h, int& fx, int& fy);
// The picture scaled so (square pixels out).
pcv::Frame sharp_scale(const pcv::Frame& in, int out_w, int out_h);

}  // namespace host
