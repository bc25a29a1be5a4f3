/*
 * Looks for the program's icon in places relative to the executable's directory and decodes the
 * first PNG that reads properly to RGBA; a width of 0 means none was found.
 */
#include "host/window_icon.h"

#include <png.h>
#include <unistd.h>

#include <filesystem>

namespace host {

namespace {

Icon read_rgba(const std::string& path) {
  Icon icon;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  // An icon is small: anything else is no icon of ours.
  if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
    // Only a completed read releases libpng's state by itself, so leaving early must free it.
    png_image_free(&image);
    return {};
  }
  // The size follows from the format set above: 48 x 48 at 4 bytes is 9216.
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) return {};
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  return icon;
}

}  // namespace

Icon find_icon(const std::string& exe_dir) {
  if (exe_dir.empty()) return {};
  const std::filesystem::path dir(exe_dir);
  for (const std::filesystem::path& p :
       {dir / "dist" / "icon-48.png", dir / ".." / "share" / "icons" / "hicolor" / "48x48" / "apps" / "map-explorer.png"}) {
    std::error_code ec;
    // With ec, a failed lookup skips the candidate instead of throwing.
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    if (Icon icon = read_rgba(p.string()); icon.width > 0) return icon;
  }
  return {};
}

std::string executable_dir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An empty result makes find_icon give up at once.
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace host
