// The menu's maps, one row each. A map is its function and parameters (maps.h) and its
// row here; the rest follows from the rows: the menu's text and keys (menu.cpp), the
// page's on-screen map keys (web/map_keys.cpp) and the checks of the docs that count or
// list the maps (tests/explorer/map_docs_test.cpp).
#pragma once

#include <cstdint>

#include "explorer/maps.h"

namespace explorer {

// A question the menu asks before a run: the prompt (a format showing the current
// value) and the parameter a typed number replaces.
struct Prompt {
  const char* format;
  double* parameter;
};
inline constexpr int kMaxPrompts = 2;

// One map of the menu: its name there, the map, what is asked before a run (in order;
// rows with fewer questions end with empty ones), and the default view.
struct MapEntry {
  const char* name;
  MapFn map;
  Prompt prompts[kMaxPrompts];
  double xmin, xmax, ymin, ymax;
};

namespace map_views {
constexpr double from_bits(uint64_t b) { return __builtin_bit_cast(double, b); }
// K is the initial angle's own double; the view does not follow a typed angle.
inline constexpr double kK = from_bits(0x3FF4CCCCCCCCCCCC);
inline constexpr double kMinusK = from_bits(0xBFF4CCCCCCCCCCCC);
}  // namespace map_views

// The menu key of a row is its number, from 1.
inline constexpr MapEntry kMaps[] = {
    {"Gingerbreadman", gingerbreadman, {}, -6.0, 11.0, -7.0, 12.0},
    {"KAM torus", KAMtorus,
     {{"Enter angle parameter for KAM torus (currently %g)\n", &kamangle}},
     map_views::kMinusK, map_views::kK, map_views::kMinusK, map_views::kK},
    {"Henon's strange attractor", henonstrange,
     {{"Enter parameter \"a\" for Henon attractor (currently %g)\n", &henon_a},
      {"Enter parameter \"b\" (currently %g)\n", &henon_b}},
     -1.5, 1.5, map_views::from_bits(0xBFE6666666666666), map_views::from_bits(0x3FE6666666666666)},
};
inline constexpr int kMapCount = sizeof kMaps / sizeof kMaps[0];
static_assert(kMapCount >= 1 && kMapCount <= 9, "a map is chosen by one digit");

constexpr char menu_key(int index) { return static_cast<char>('1' + index); }

}  // namespace explorer
