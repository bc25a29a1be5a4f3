// Prints the page's adapter choices, one <option> a line, from the virtual PC's adapter
// table: the build writes them into index.html, so the page offers what the machine has.
#include <cstdio>
#include <string>

#include "pc/virtual/machine/config.h"

namespace {

std::string html(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += *p; break;
    }
  }
  return out;
}

}  // namespace

int main() {
  for (const pcv::AdapterInfo& a : pcv::kAdapters)
    std::printf("<option value=\"%s\">%s</option>\n", html(a.name).c_str(), html(a.title).c_str());
  return 0;
}
