// PNG output of a rendered frame: one PNG pixel per screen pixel, RGB, with the pixel
// aspect of the display recorded in the pHYs chunk so that viewers can show the shape
// the monitor showed.
#pragma once

#include <string>

#include "pc/virtual/render/frame.h"

namespace host {

// Throws std::runtime_error naming the file and the reason when it cannot be written.
void write_png(const std::string& path, const pcv::Frame& frame);

// pHYs pixels per unit along x and y for a pixel of the given width : height aspect.
struct PixelDensity {
  unsigned x = 0, y = 0;
};
PixelDensity density_for_aspect(double pixel_aspect);

}  // namespace host
