// Prints the page's on-screen map keys, one <button> a line, from the explorer's map
// table: the build writes them into index.html, so the page offers a key for each map
// the menu has.
#include <cstdio>

#include "explorer/map_table.h"

int main() {
  for (int i = 0; i < explorer::kMapCount; ++i) {
    const char key = explorer::menu_key(i);
    std::printf("<button type=\"button\" data-key=\"%c\">%c</button>\n", key, key);
  }
  return 0;
}
