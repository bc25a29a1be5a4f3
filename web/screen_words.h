// The screen in words, for a screen reader: a text screen's characters as they stand in
// video memory, or for a graphics screen what the explorer plots there.
#pragma once

#include <cstdint>
#include <string>

#include "pc/virtual/machine/machine.h"

namespace web {

struct ScreenWords {
  // A text screen: its lines with text, trailing blanks cut, one a line. A graphics
  // screen: the map and its parameters, and the view (nothing outside a plotting run).
  std::string lines;
  // A graphics screen: the points plotted on it; empty for a text screen. Apart from
  // the lines, as it changes with every point.
  std::string points;
};
ScreenWords screen_words(const pcv::Machine& m);

// Code page 437 character `c` in UTF-8, the NUL character as a blank.
void append_cp437(std::string& out, uint8_t c);

}  // namespace web
