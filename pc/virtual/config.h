// How a virtual PC is built: the adapter and display, the mouse driver, the console
// driver and the user-resolution size. Chosen by the host's options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pcv {

enum class Adapter : uint8_t {
  none,
  mda,
  cga,
  hercules,
  ega,                // EGA with a colour 200-line display
  ega_enhanced,       // EGA with an enhanced colour 350-line display
  ega_mono,           // EGA with a monochrome display
  ega_mono_hercules,  // EGA with a monochrome display, plus a Hercules card
  vga,                // VGA with a colour analog display
  vga_mono,           // VGA with a monochrome analog display
};

struct Config {
  Adapter adapter = Adapter::vga;
  bool mouse = true;  // an INT 33h driver is installed
  bool ansi = false;  // an ANSI console driver interprets escape sequences
  uint16_t user_width = 800;   // size of the user-resolution modes 31h and 32h
  uint16_t user_height = 600;
  std::string font_dir = "/usr/share/consolefonts";
  uint32_t pace = 0;  // key tests per second at most; 0 = as fast as the host allows
};

// "vga", "vga-mono", "ega", "ega-enhanced", "ega-mono", "ega-mono+hercules", "cga",
// "hercules", "mda", "none".
std::optional<Adapter> adapter_from_name(std::string_view name);
const char* adapter_name(Adapter a);

// Empty when the size is usable, else why not: planar memory holds 64 KB per plane.
std::string check_user_size(uint32_t width, uint32_t height);

}  // namespace pcv
