// How a virtual PC is built: the adapter and display, the mouse driver, the console
// driver and the user-resolution size. Chosen by the host's options.
#pragma once

#include <array>
#include <cstddef>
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

// The adapter with the display behind it, as the video BIOS tells them apart (an EGA
// beside a Hercules card is the BIOS's monochrome EGA).
enum class Display : uint8_t {
  none,
  mda,
  hercules,
  cga,
  ega_colour,    // 200-line colour display
  ega_enhanced,  // 350-line enhanced colour display
  ega_mono,
  vga,
  vga_mono,
};

// The cards an adapter choice fits, and the display the EGA/VGA drives.
struct Cards {
  bool mono = false;      // an MDA, or with `hercules` a Hercules card
  bool hercules = false;
  bool cga = false;
  bool ega = false;       // an EGA, or with `vga` a VGA
  bool vga = false;
  bool mono_display = false;      // the EGA/VGA drives a monochrome display
  bool enhanced_display = false;  // the EGA drives an enhanced colour display
};

// One row per adapter choice: what the options, the usage text, the window title and
// the page offer, what the machine fits, and what the BIOS then finds.
struct AdapterInfo {
  Adapter adapter;
  const char* name;   // the option's value
  const char* title;  // for people: the window's title, the page's choice
  Cards cards;
  Display display;
};

inline constexpr std::array<AdapterInfo, 10> kAdapters{{
    {Adapter::vga, "vga", "VGA", {.ega = true, .vga = true}, Display::vga},
    {Adapter::vga_mono, "vga-mono", "VGA, monochrome display",
     {.ega = true, .vga = true, .mono_display = true}, Display::vga_mono},
    {Adapter::ega, "ega", "EGA", {.ega = true}, Display::ega_colour},
    {Adapter::ega_enhanced, "ega-enhanced", "EGA, enhanced colour display",
     {.ega = true, .enhanced_display = true}, Display::ega_enhanced},
    {Adapter::ega_mono, "ega-mono", "EGA, monochrome display",
     {.ega = true, .mono_display = true}, Display::ega_mono},
    {Adapter::ega_mono_hercules, "ega-mono+hercules", "EGA, monochrome display, Hercules",
     {.mono = true, .hercules = true, .ega = true, .mono_display = true}, Display::ega_mono},
    {Adapter::cga, "cga", "CGA", {.cga = true}, Display::cga},
    {Adapter::hercules, "hercules", "Hercules", {.mono = true, .hercules = true},
     Display::hercules},
    {Adapter::mda, "mda", "MDA", {.mono = true}, Display::mda},
    {Adapter::none, "none", "no display adapter", {}, Display::none},
}};

// Every enumerator has exactly one row: a new adapter without its row fails to compile.
constexpr bool adapters_indexed() {
  for (size_t i = 0; i < kAdapters.size(); ++i) {
    size_t rows = 0;
    for (const AdapterInfo& a : kAdapters) rows += static_cast<size_t>(a.adapter) == i;
    if (rows != 1) return false;
  }
  return true;
}
static_assert(adapters_indexed(), "every Adapter has exactly one row in kAdapters");

// Whether some row fits the CGA beside another card. None does: the memory dispatch
// relies on it, testing the CGA's range before the other cards'.
constexpr bool cga_alongside_another() {
  for (const AdapterInfo& a : kAdapters)
    if (a.cards.cga && (a.cards.mono || a.cards.ega)) return true;
  return false;
}
static_assert(!cga_alongside_another(),
              "a CGA beside another card needs the memory dispatch's order mended");

const AdapterInfo& adapter_info(Adapter a);

struct Config {
  Adapter adapter = Adapter::vga;
  bool mouse = true;  // an INT 33h driver is installed
  bool ansi = false;  // an ANSI console driver interprets escape sequences
  uint16_t user_width = 800;   // size of the user-resolution modes 31h and 32h
  uint16_t user_height = 600;
  std::string font_dir = "/usr/share/consolefonts";
  uint32_t pace = 0;  // key tests per second at most; 0 = as fast as the host allows
};

// By the names of kAdapters.
std::optional<Adapter> adapter_from_name(std::string_view name);
const char* adapter_name(Adapter a);
// The adapters' names, comma-separated in the table's order, in lines that each begin
// with `indent` and end before column `width` (a name is never split).
std::string adapter_name_list(std::string_view indent, size_t width);

// Empty when the size is usable, else why not: planar memory holds 64 KB per plane.
std::string check_user_size(uint32_t width, uint32_t height);

}  // namespace pcv
