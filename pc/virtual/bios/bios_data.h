// The video fields of the BIOS data area (segment 0040h), by offset.
#pragma once

#include <cstdint>

namespace pcv::bda {

inline constexpr uint16_t equipment = 0x10;        // word; bits 4-5: initial video mode
inline constexpr uint16_t video_mode = 0x49;       // byte
inline constexpr uint16_t columns = 0x4A;          // word: character columns
inline constexpr uint16_t page_size = 0x4C;        // word: bytes of one display page
inline constexpr uint16_t page_start = 0x4E;       // word: offset of the active page
inline constexpr uint16_t cursor_position = 0x50;  // 8 words, one per page: column, row
inline constexpr uint16_t cursor_type = 0x60;      // word: end line (low), start line (high)
inline constexpr uint16_t active_page = 0x62;      // byte
inline constexpr uint16_t crtc_base = 0x63;        // word: 3B4h or 3D4h
inline constexpr uint16_t mode_control = 0x65;     // byte: the 3x8h mode register value
inline constexpr uint16_t cga_palette = 0x66;      // byte: the 3D9h colour select value
inline constexpr uint16_t rows_minus_one = 0x84;   // byte (EGA and later)
inline constexpr uint16_t char_height = 0x85;      // word: scan lines per character
inline constexpr uint16_t ega_info = 0x87;         // byte
inline constexpr uint16_t ega_switches = 0x88;     // byte: feature bits (high), switches (low)

inline constexpr int kPages = 8;

// Equipment word, bits 4-5.
namespace equipment_video {
inline constexpr uint16_t mask = 0x30;
inline constexpr uint16_t ega_vga = 0x00;  // the adapter's own BIOS decides
inline constexpr uint16_t colour40 = 0x10;
inline constexpr uint16_t colour80 = 0x20;
inline constexpr uint16_t mono80 = 0x30;
}  // namespace equipment_video

// EGA information byte.
namespace ega_info_bits {
inline constexpr uint8_t mono_display = 0x02;  // the EGA drives a monochrome display
inline constexpr uint8_t inactive = 0x08;      // the EGA is not the active display
inline constexpr uint8_t memory = 0x60;        // 00 64K ... 11 256K
inline constexpr int memory_shift = 5;
inline constexpr uint8_t no_clear = 0x80;  // the last mode set kept video memory
}  // namespace ega_info_bits

}  // namespace pcv::bda
