#include "explorer/menu.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#include "explorer/console.h"
#include "explorer/map_table.h"
#include "explorer/maps.h"
#include "explorer/mouse.h"
#include "explorer/number.h"
#include "explorer/plot.h"
#include "gfx/gfx.h"
#include "pc/pc.h"

namespace explorer {

namespace {

constexpr int kEsc = 27;
constexpr int kGraphics = 4;
constexpr int kText = 0;

#ifdef MAPX_MAP_FUNCTIONS
// The page's build leaves the maps out of its Asyncify instrumentation by name, taking
// the names from maps.h (explorer/CMakeLists.txt): every map of the table is one of them.
// Functions are told apart as template arguments, which every compiler settles while
// compiling (comparing their addresses is not a constant expression everywhere).
template <MapFn F>
struct MapTag {};
template <MapFn... Declared>
struct DeclaredMaps {
  template <MapFn F>
  static constexpr bool has = (std::is_same_v<MapTag<F>, MapTag<Declared>> || ...);
};
template <std::size_t... Row>
constexpr bool all_maps_declared(std::index_sequence<Row...>) {
  return (DeclaredMaps<MAPX_MAP_FUNCTIONS>::has<kMaps[Row].map> && ...);
}
static_assert(all_maps_declared(std::make_index_sequence<kMapCount>{}),
              "declare every map of the menu in maps.h as void name(double* x, double* y);");
#endif

// The menu's two pieces of text, made from the table when the program is compiled: the
// list of maps, then the line that names their keys. Each goes out in one console call.
constexpr auto write_map_list = [](auto& out) {
  out.add("MENU\n\n");
  for (int i = 0; i < kMapCount; ++i) {
    out.add(" ");
    out.add(menu_key(i));
    out.add(". ");
    out.add(kMaps[i].name);
    out.add("\n");
  }
};
constexpr auto write_key_line = [](auto& out) {
  out.add("\n\nSelect ");
  for (int i = 0; i < kMapCount; ++i) {
    if (i > 0) out.add(",");
    out.add(menu_key(i));
  }
  out.add(" or ESC to exit.\n\n");
};

struct Count {
  int length = 0;
  constexpr void add(char) { ++length; }
  constexpr void add(const char* s) {
    while (*s++ != '\0') ++length;
  }
};
struct Fill {
  char* next;
  constexpr void add(char c) { *next++ = c; }
  constexpr void add(const char* s) {
    while (*s != '\0') add(*s++);
  }
};
template <int Length>
struct Text {
  char chars[Length + 1];  // and the NUL
};
template <auto Write>
constexpr auto make_text() {
  constexpr int length = [] {
    Count c;
    Write(c);
    return c.length;
  }();
  Text<length> text{};
  Fill fill{text.chars};
  Write(fill);
  return text;
}
constexpr auto kMapList = make_text<write_map_list>();
constexpr auto kKeyLine = make_text<write_key_line>();

// A line of up to 511 characters and its NUL; the console refuses keys past that.
constexpr int kLineSize = 512;

// Shows the prompt with the current value; a typed number other than zero replaces
// it. An empty answer, end of input, text without a number, 0 and -0 keep it.
void ask(const Prompt& prompt, char (&line)[kLineSize]) {
  pc::con_printf(prompt.format, *prompt.parameter);
  if (pc::con_getline(line, kLineSize) < 0) line[0] = '\0';
  const double value = text_to_double(line);
  if (value != 0.0) *prompt.parameter = value;
}

void run(const MapEntry& entry, char (&line)[kLineSize]) {
  for (const Prompt& prompt : entry.prompts)
    if (prompt.format != nullptr) ask(prompt, line);
  xmin = entry.xmin;
  xmax = entry.xmax;
  ymin = entry.ymin;
  ymax = entry.ymax;
  iterate(entry.map);
}

}  // namespace

void mainmenu() {
  char line[kLineSize];
  for (;;) {
    gfx::screen(kText);
    cls();
    curs_pos(1, 3);
    pc::con_puts(kMapList.chars);
    pc::con_puts(kKeyLine.chars);
    // An extended key arrives as 0 (which redraws the menu) and then its scan code,
    // judged like a character: Alt+N (31h) chooses map 1, Alt+M (32h) map 2.
    const int key = pc::con_getch();
    if (key == kEsc) return;
    if (key >= menu_key(0) && key < menu_key(kMapCount)) run(kMaps[key - menu_key(0)], line);
  }
}

int main() {
  if (resetmouse() == 0) {
    pc::con_puts("Mouse driver not installed.");
    pc::exit_process(0);
  }
  setupmouse();
  if (gfx::screen(kGraphics) == 0) {
    pc::con_puts("I can't get a graphics mode -- sorry!");
    pc::exit_process(0);
  }
  mainmenu();
  gfx::screen(kText);
  resetmouse();  // also hides the driver's cursor
  return 0;
}

}  // namespace explorer
