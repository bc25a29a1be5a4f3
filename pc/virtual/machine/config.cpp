/*
 * Turns adapter choices into table rows and back by scanning the constant kAdapters, whose row
 * order also sets the order of the printed name list, and checks a user-resolution size before a
 * machine is built with it.
 */
#include "pc/virtual/machine/config.h"

namespace pcv {

const AdapterInfo& adapter_info(Adapter a) {
  for (const AdapterInfo& row : kAdapters)
    if (row.adapter == a) return row;
  return kAdapters.back();  // unreachable: every enumerator has its row
}

std::optional<Adapter> adapter_from_name(std::string_view name) {
  for (const AdapterInfo& row : kAdapters)
    if (name == row.name) return row.adapter;
  return std::nullopt;
}

const char* adapter_name(Adapter a) { return adapter_info(a).name; }

std::string adapter_name_list(std::string_view indent, size_t width) {
  std::string out, line(indent);
  for (size_t i = 0; i < kAdapters.size(); ++i) {
    std::string item = kAdapters[i].name;
    if (i + 1 < kAdapters.size()) item += ',';
    // A line holding only the indent takes its first name whatever the length. With width 20 and
    // indent 2, "vga, vga-mono," makes 16 columns; "ega," would make 21, so it starts a new line.
    if (line.size() > indent.size() && line.size() + 1 + item.size() >= width) {
      out += line + '\n';
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += item;
  }
  return out + line + '\n';
}

std::string check_user_size(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return "the user-resolution size must not be zero";
  // The CRTC counts a row in 16-pixel words, the EGA shows at most 1024 lines, and
  // one plane holds 64 KB.
  if (width % 16 != 0) return "the user-resolution width must be a multiple of 16";
  // The bounds are tested first, so the product cannot overflow. 800x600 needs 100 * 600 = 60000
  // bytes and passes; 1024x768 needs 98304 and is refused.
  if (width > 2048 || height > 1024 || (width / 8) * height > 0x10000)
    return "the user-resolution size " + std::to_string(width) + "x" + std::to_string(height) +
           " does not fit in 64 KB per plane";
  return {};
}

}  // namespace pcv
