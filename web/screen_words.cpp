#include "web/screen_words.h"

#include <cstdio>

#include "explorer/map_table.h"
#include "explorer/maps.h"
#include "explorer/plot.h"
#include "pc/virtual/bios/bios_data.h"
#include "pc/virtual/bios/rom_font.h"
#include "pc/virtual/dos/mouse_driver.h"

namespace web {

namespace {

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string text_lines(const pcv::Machine& m, const pcv::MouseScreen& s) {
  std::string out;
  const uint16_t start = m.bda_word(pcv::bda::page_start);
  m.with_displayed_card([&](const auto& card) {
    for (int row = 0; row < s.rows; ++row) {
      std::string line;
      size_t used = 0;  // the line's length up to its last character that is not blank
      for (int col = 0; col < s.columns; ++col) {
        const uint32_t off = (start + 2u * static_cast<uint32_t>(row * s.columns + col)) & 0xFFFFu;
        const uint8_t c = static_cast<uint8_t>(card.text_cell(off) & 0xFFu);
        append_cp437(line, c);
        if (c != ' ' && c != 0 && c != 0xFF) used = line.size();
      }
      if (used == 0) continue;
      line.resize(used);
      out += line;
      out += '\n';
    }
  });
  return out;
}

// A parameter the menu asks for, named as its prompt names it; null for one of a new
// map, which is told by its place among the map's questions.
const char* parameter_name(const double* p) {
  if (p == &explorer::kamangle) return "angle";
  if (p == &explorer::henon_a) return "a";
  if (p == &explorer::henon_b) return "b";
  return nullptr;
}

// The map's row of the menu's table and the values of the parameters it asks for:
// "KAM torus, angle = 1.3"; "A map" for one the menu does not offer.
std::string map_words(explorer::MapFn map) {
  for (const explorer::MapEntry& entry : explorer::kMaps) {
    if (entry.map != map) continue;
    std::string out = entry.name;
    for (int i = 0; i < explorer::kMaxPrompts; ++i) {
      const explorer::Prompt& prompt = entry.prompts[i];
      if (prompt.format == nullptr) continue;
      const char* name = parameter_name(prompt.parameter);
      out += ", ";
      out += name != nullptr ? std::string(name) : "parameter " + std::to_string(i + 1);
      out += " = " + number(*prompt.parameter);
    }
    return out;
  }
  return "A map";
}

}  // namespace

void append_cp437(std::string& out, uint8_t c) {
  const uint32_t u = c == 0 ? ' ' : pcv::cp437_to_unicode(c);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

ScreenWords screen_words(const pcv::Machine& m) {
  const pcv::MouseScreen s = pcv::mouse_screen(m);
  if (s.text) return {text_lines(m, s), {}};
  ScreenWords w;
  w.lines = "A graphics screen, " + std::to_string(s.width) + " x " + std::to_string(s.height) +
            " pixels.\n";
  const explorer::MapFn map = explorer::plotting_map();
  if (map == nullptr) return w;
  w.lines += map_words(map) + ".\n";
  w.lines += "View: x from " + number(explorer::xmin) + " to " + number(explorer::xmax) +
             ", y from " + number(explorer::ymin) + " to " + number(explorer::ymax) + ".\n";
  const uint64_t n = explorer::points_plotted();
  w.points = std::to_string(n) + (n == 1 ? " point" : " points") + " plotted.";
  return w;
}

}  // namespace web
