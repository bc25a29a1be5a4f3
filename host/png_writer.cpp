#include "host/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/output_file.h"

namespace host {

namespace {

// libpng reports errors by longjmp; the frames it jumps over are its own C frames and
// write_image below, which holds no objects with destructors.
struct ErrorSink {
  char message[200];
};

void on_error(png_structp png, png_const_charp msg) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", msg);
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

bool write_image(std::FILE* fp, const pcv::Frame& f, png_bytep row, PixelDensity d,
                 ErrorSink* sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, on_error, on_warning);
  if (png == nullptr) {
    std::snprintf(sink->message, sizeof sink->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Unit "unknown": the chunk states the pixel aspect only, not a physical size.
  png_set_pHYs(png, info, d.x, d.y, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < f.height; ++y) {
    const uint32_t* src = &f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width)];
    for (int x = 0; x < f.width; ++x) {
      row[3 * x + 0] = static_cast<png_byte>(src[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void write_png(const std::string& path, const pcv::Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
    throw std::runtime_error(path + ": no screen to write");
  OutputFile file(path);
  std::vector<png_byte> row(static_cast<size_t>(frame.width) * 3);
  ErrorSink sink{};
  errno = 0;
  if (!write_image(file.stream(), frame, row.data(), density_for_aspect(frame.pixel_aspect), &sink))
    // A refused write sets the system's reason; libpng's own message otherwise.
    file.fail(errno != 0 ? std::string(std::strerror(errno)) : std::string(sink.message));
  file.commit();
}

}  // namespace host
