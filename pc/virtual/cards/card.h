// What a display card offers the machine: a name, whether it is fitted, the memory it
// decodes, its ports, its picture, its memory as a dump shows it, and its text cells
// and colours for the mouse cursor. The machine walks its fitted cards through this
// protocol on the cold paths (string stores, the screen, dumps, digests); the port
// writes and memory stores of a plotting loop name each card concretely and inline.
#pragma once

#include <concepts>
#include <cstdint>
#include <vector>

#include "pc/virtual/render/frame.h"

namespace pcv {

class RomFonts;
struct TextScreen;

template <class C>
concept VideoCard = requires(C& card, const C& shown, uint32_t phys, uint8_t v, uint16_t port,
                             uint64_t clock, Frame& out, const RomFonts& fonts, uint32_t frames,
                             RowSpan rows, std::vector<uint8_t>& dump, TextScreen& text) {
  { C::kName } -> std::convertible_to<const char*>;  // the card's section in a digest
  { shown.present() } -> std::same_as<bool>;
  // Memory: one contiguous range, empty when the card is absent.
  { shown.maps(phys) } -> std::same_as<bool>;
  { card.mem_read(phys) } -> std::same_as<uint8_t>;
  card.mem_write(phys, v);
  card.fill(phys, v, phys);  // n stores of v from phys on, all inside the range
  // Ports; `clock` is the machine's I/O clock.
  { card.port_in(port, clock) } -> std::same_as<uint8_t>;
  card.port_out(port, v);
  // The displayed picture, whole or the given rows of a picture already held.
  { shown.render(out, fonts, frames, rows) } -> std::same_as<RowSpan>;
  // Every byte of memory the card holds, appended, as a video memory dump shows it.
  shown.dump(dump);
  // The (character, attribute) word at byte `off` of text memory, read without side
  // effects, and the colours and blink rule its text is shown with.
  { shown.text_cell(phys) } -> std::same_as<uint16_t>;
  shown.text_colours(text);
};

}  // namespace pcv
