#include <cmath>

#include "host/png_writer.h"

namespace host {

PixelDensity density_for_aspect(double pixel_aspect) {
  // A pixel w : h wide shows 1/w per unit across and 1/h down; keep y at a round 10000.
  if (!(pixel_aspect >= 0.01 && pixel_aspect <= 100.0)) pixel_aspect = 1.0;
  return {static_cast<unsigned>(std::lround(10000.0 / pixel_aspect)), 10000u};
}

}  // namespace host
