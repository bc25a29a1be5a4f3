/*
 * Translates adapter names to and from their enum values through one shared table, and checks a
 * user-chosen screen size against the planar memory.
 */
#include "pc/virtual/config.h"

#include <array>
#include <utility>

namespace pcv {

namespace {
// A new adapter needs a row here and a larger array size; without the row its name is rejected and
// adapter_name returns "?".
constexpr std::array<std::pair<const char*, Adapter>, 10> kNames{{
    {"vga", Adapter::vga},
    {"vga-mono", Adapter::vga_mono},
    {"ega", Adapter::ega},
    {"ega-enhanced", Adapter::ega_enhanced},
    {"ega-mono", Adapter::ega_mono},
    {"ega-mono+hercules", Adapter::ega_mono_hercules},
    {"cga", Adapter::cga},
    {"hercules", Adapter::hercules},
    {"mda", Adapter::mda},
    {"none", Adapter::none},
}};
}  // namespace

std::optional<Adapter> adapter_from_name(std::string_view name) {
  for (const auto& [n, a] : kNames)
    if (name == n) return a;
  return std::nullopt;
}

const char* adapter_name(Adapter a) {
  for (const auto& [n, x] : kNames)
    if (x == a) return n;
  return "?";
}

std::string check_user_size(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return "the user-resolution size must not be zero";
  // The CRTC counts a row in 16-pixel words, the EGA shows at most 1024 lines, and
  // one plane holds 64 KB.
  if (width % 16 != 0) return "the user-resolution width must be a multiple of 16";
  // The limits are tested first, so the product cannot overflow 32 bits. 800 x 600 needs 100 * 600
  // = 60000 bytes and passes; 1024 x 512 fills the 65536 exactly.
  if (width > 2048 || height > 1024 || (width / 8) * height > 0x10000)
    return "the user-resolution size " + std::to_string(width) + "x" + std::to_string(height) +
           " does not fit in 64 KB per plane";
  return {};
}

}  // namespace pcv
