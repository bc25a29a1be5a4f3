// Screenshots in a build without libpng (WebAssembly): the headless `shot` command is
// parsed as everywhere, and running it reports that this build writes no PNG files.
#include <stdexcept>

#include "host/png_writer.h"

namespace host {

void write_png(const std::string& path, const pcv::Frame&) {
  throw std::runtime_error(path + ": this build writes no PNG files (it has no libpng)");
}

}  // namespace host
