// INT 10h function 00h (set mode) and the power-on state: the register tables of each
// mode on each adapter, written through the ports, the BIOS data area, and the memory
// clear.
#include <algorithm>
#include <array>

#include "pc/virtual/bios_data.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/video_bios.h"

namespace pcv {

namespace {

// ---- EGA/VGA register sets --------------------------------------------------------

using SeqRegs = std::array<uint8_t, 4>;  // sequencer 01h-04h
using CrtcRegs = std::array<uint8_t, EgaVga::kCrtcRegisters>;
using Palette = std::array<uint8_t, 16>;
using AttrRegs = std::array<uint8_t, 4>;  // mode control, overscan, plane enable, panning
using GcRegs = std::array<uint8_t, EgaVga::kGcRegisters>;

// One mode's complete register set, in the order in which program_ega writes the groups. The
// tables below fill it by position, and SeqRegs and AttrRegs are the same array type, so swapping
// those two members would compile and still send each group to the wrong chip.
struct EgaRegs {
  uint8_t misc;
  SeqRegs seq;
  CrtcRegs crtc;
  Palette palette;
  AttrRegs attr;
  GcRegs gc;
};

// Sequencer: clocking mode, map mask, character map select, memory mode.
constexpr SeqRegs kSeqEgaText40{0x0B, 0x03, 0x00, 0x03};
constexpr SeqRegs kSeqEgaText80{0x01, 0x03, 0x00, 0x03};
constexpr SeqRegs kSeqEgaMono{0x00, 0x03, 0x00, 0x03};
constexpr SeqRegs kSeqEgaCga4{0x0B, 0x03, 0x00, 0x02};
constexpr SeqRegs kSeqEga320{0x0B, 0x0F, 0x00, 0x06};
constexpr SeqRegs kSeqVgaText40{0x08, 0x03, 0x00, 0x02};
constexpr SeqRegs kSeqVgaText80{0x00, 0x03, 0x00, 0x02};
constexpr SeqRegs kSeqVgaCga4{0x09, 0x03, 0x00, 0x02};
constexpr SeqRegs kSeqVga320{0x09, 0x0F, 0x00, 0x06};
// Mode 6 on both EGA and VGA. The map mask of 01h lets writes reach plane 0 alone, which matches
// the single plane that kAttrCga2 enables for display.
constexpr SeqRegs kSeqCga2{0x01, 0x01, 0x00, 0x06};
// Shared by the 640-dot planar modes of both adapters and, through kEga10 and kVga12, by the
// user-resolution modes. The map mask of 0Fh sends one CPU write to all four planes, which the
// memory clear in set_mode makes use of.
constexpr SeqRegs kSeq640{0x01, 0x0F, 0x00, 0x06};

// CRT controller 00h-18h.
constexpr CrtcRegs kCrtcEga200Text40{0x37, 0x27, 0x2D, 0x37, 0x31, 0x15, 0x04, 0x11, 0x00,
                                     0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00, 0xE1, 0x24,
                                     0xC7, 0x14, 0x08, 0xE0, 0xF0, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcEga200Text80{0x70, 0x4F, 0x5C, 0x2F, 0x5F, 0x07, 0x04, 0x11, 0x00,
                                     0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00, 0xE1, 0x24,
                                     0xC7, 0x28, 0x08, 0xE0, 0xF0, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcEga350Text40{0x2D, 0x27, 0x2B, 0x2D, 0x28, 0x6D, 0x6C, 0x1F, 0x00,
                                     0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2B,
                                     0x5D, 0x14, 0x0F, 0x5E, 0x0A, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcEga350Text80{0x5B, 0x4F, 0x53, 0x37, 0x51, 0x5B, 0x6C, 0x1F, 0x00,
                                     0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2B,
                                     0x5D, 0x28, 0x0F, 0x5E, 0x0A, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcEgaMono{0x60, 0x4F, 0x56, 0x3A, 0x51, 0x60, 0x70, 0x1F, 0x00,
                                0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2E,
                                0x5D, 0x28, 0x0D, 0x5E, 0x6E, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcEgaCga4{0x37, 0x27, 0x2D, 0x37, 0x30, 0x14, 0x04, 0x11, 0x00,
                                0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE1, 0x24,
                                0xC7, 0x14, 0x00, 0xE0, 0xF0, 0xA2, 0xFF};
constexpr CrtcRegs kCrtcEgaCga2{0x70, 0x4F, 0x59, 0x2D, 0x5E, 0x06, 0x04, 0x11, 0x00,
                                0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x23,
                                0xC7, 0x28, 0x00, 0xDF, 0xEF, 0xC2, 0xFF};
constexpr CrtcRegs kCrtcEga0D{0x37, 0x27, 0x2D, 0x37, 0x30, 0x14, 0x04, 0x11, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE1, 0x24,
                              0xC7, 0x14, 0x00, 0xE0, 0xF0, 0xE3, 0xFF};
constexpr CrtcRegs kCrtcEga0E{0x70, 0x4F, 0x59, 0x2D, 0x5E, 0x06, 0x04, 0x11, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x23,
                              0xC7, 0x28, 0x00, 0xDF, 0xEF, 0xE3, 0xFF};
constexpr CrtcRegs kCrtcEga0F{0x60, 0x4F, 0x56, 0x1A, 0x50, 0xE0, 0x70, 0x1F, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2E,
                              0x5D, 0x28, 0x0D, 0x5E, 0x6E, 0xE3, 0xFF};
constexpr CrtcRegs kCrtcEga10{0x5B, 0x4F, 0x53, 0x37, 0x52, 0x00, 0x6C, 0x1F, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2B,
                              0x5D, 0x28, 0x0F, 0x5F, 0x0A, 0xE3, 0xFF};
constexpr CrtcRegs kCrtcVgaText40{0x2D, 0x27, 0x28, 0x90, 0x2B, 0xA0, 0xBF, 0x1F, 0x00,
                                  0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                  0x8F, 0x14, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcVgaText80{0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                  0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                  0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcVgaMono{0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                0x8F, 0x28, 0x0F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcVgaCga4{0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00,
                                0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                0x8F, 0x14, 0x00, 0x96, 0xB9, 0xA2, 0xFF};
constexpr CrtcRegs kCrtcVgaCga2{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                0x8F, 0x28, 0x00, 0x96, 0xB9, 0xC2, 0xFF};
constexpr CrtcRegs kCrtcVga0D{0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00,
                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                              0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF};
constexpr CrtcRegs kCrtcVga0E{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                              0x8F, 0x28, 0x00, 0x96, 0xB9, 0xE3, 0xFF};
constexpr CrtcRegs kCrtcVga350{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                               0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x83, 0x85,
                               0x5D, 0x28, 0x0F, 0x63, 0xBA, 0xE3, 0xFF};
// Used by modes 11h and 12h, and the starting point of the VGA's user-resolution modes.
// user_mode_regs keeps this table's values in registers 08h, 0Ah-0Fh and 14h, so changing those
// here changes the user modes too.
constexpr CrtcRegs kCrtcVga480{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00,
                               0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEA, 0x8C,
                               0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF};

// Attribute palettes: 200-line displays take IRGB with bit 4 as intensity, 350- and
// 480-line ones rgbRGB; monochrome displays bit 3 video and bit 4 intensity.
constexpr Palette kPal200{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                          0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr Palette kPal350{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr Palette kPalMonoText{0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                               0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
constexpr Palette kPalMonoGraphics{0x00, 0x08, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00,
                                   0x00, 0x08, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00};
// Colours 1 to 3 are the bright cyan, magenta and white that kColourSelect gives on a real CGA.
// kAttrCga4 enables two planes, so pixels reach only the first four entries.
constexpr Palette kPalCga4{0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                           0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr Palette kPalCga2{0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                           0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
// Any non-zero colour number shows as full white, so a program sees a lit dot whichever planes it
// writes. Value 3Fh has all six gun bits set, which load_dac's rgb64 set turns into 3Fh on each
// gun.
constexpr Palette kPalTwoColour{0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};

constexpr AttrRegs kAttrEgaText{0x08, 0x00, 0x0F, 0x00};
constexpr AttrRegs kAttrVgaText{0x0C, 0x00, 0x0F, 0x08};
constexpr AttrRegs kAttrMonoText{0x0E, 0x00, 0x0F, 0x08};
constexpr AttrRegs kAttrCga4{0x01, 0x00, 0x03, 0x00};
constexpr AttrRegs kAttrCga2{0x01, 0x00, 0x01, 0x00};
constexpr AttrRegs kAttrPlanar{0x01, 0x00, 0x0F, 0x00};
constexpr AttrRegs kAttrMonoGraphics{0x0B, 0x00, 0x05, 0x00};

// Graphics controller 00h-08h: write mode 0, replace, no set/reset, full bit mask.
constexpr GcRegs kGcText{0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
constexpr GcRegs kGcMonoText{0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0A, 0x00, 0xFF};
constexpr GcRegs kGcCga4{0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0x00, 0xFF};
constexpr GcRegs kGcCga2{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0xFF};
constexpr GcRegs kGcPlanar{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
// Differs from kGcPlanar in register 07h: colour compares look at planes 0 and 2 only, the same
// two planes that kAttrMonoGraphics enables.
constexpr GcRegs kGcPlanarMono{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x05, 0xFF};

// clang-format off
// EGA with a 200-line colour display.
constexpr EgaRegs kEga200Text40{0x23, kSeqEgaText40, kCrtcEga200Text40, kPal200, kAttrEgaText,
                                kGcText};
constexpr EgaRegs kEga200Text80{0x23, kSeqEgaText80, kCrtcEga200Text80, kPal200, kAttrEgaText,
                                kGcText};
constexpr EgaRegs kEgaCga4{0x23, kSeqEgaCga4, kCrtcEgaCga4, kPalCga4, kAttrCga4, kGcCga4};
constexpr EgaRegs kEgaCga2{0x23, kSeqCga2, kCrtcEgaCga2, kPalCga2, kAttrCga2, kGcCga2};
constexpr EgaRegs kEga0D{0x23, kSeqEga320, kCrtcEga0D, kPal200, kAttrPlanar, kGcPlanar};
constexpr EgaRegs kEga0E{0x23, kSeq640, kCrtcEga0E, kPal200, kAttrPlanar, kGcPlanar};
// EGA with an enhanced display (and mode 10h on any colour display).
constexpr EgaRegs kEga350Text40{0xA7, kSeqEgaText40, kCrtcEga350Text40, kPal350, kAttrEgaText,
                                kGcText};
constexpr EgaRegs kEga350Text80{0xA7, kSeqEgaText80, kCrtcEga350Text80, kPal350, kAttrEgaText,
                                kGcText};
constexpr EgaRegs kEga10{0xA7, kSeq640, kCrtcEga10, kPal350, kAttrPlanar, kGcPlanar};
// EGA with a monochrome display.
constexpr EgaRegs kEgaMono7{0xA6, kSeqEgaMono, kCrtcEgaMono, kPalMonoText, kAttrMonoText,
                            kGcMonoText};
constexpr EgaRegs kEga0F{0xA6, kSeq640, kCrtcEga0F, kPalMonoGraphics, kAttrMonoGraphics,
                         kGcPlanarMono};
// VGA.
constexpr EgaRegs kVgaText40{0x67, kSeqVgaText40, kCrtcVgaText40, kPal350, kAttrVgaText, kGcText};
constexpr EgaRegs kVgaText80{0x67, kSeqVgaText80, kCrtcVgaText80, kPal350, kAttrVgaText, kGcText};
constexpr EgaRegs kVgaMono7{0x66, kSeqVgaText80, kCrtcVgaMono, kPalMonoText, kAttrMonoText,
                            kGcMonoText};
constexpr EgaRegs kVgaCga4{0x63, kSeqVgaCga4, kCrtcVgaCga4, kPalCga4, kAttrCga4, kGcCga4};
constexpr EgaRegs kVgaCga2{0x63, kSeqCga2, kCrtcVgaCga2, kPalCga2, kAttrCga2, kGcCga2};
constexpr EgaRegs kVga0D{0x63, kSeqVga320, kCrtcVga0D, kPal200, kAttrPlanar, kGcPlanar};
constexpr EgaRegs kVga0E{0x63, kSeq640, kCrtcVga0E, kPal200, kAttrPlanar, kGcPlanar};
constexpr EgaRegs kVga0F{0xA2, kSeq640, kCrtcVga350, kPalMonoGraphics, kAttrMonoGraphics,
                         kGcPlanarMono};
constexpr EgaRegs kVga10{0xA3, kSeq640, kCrtcVga350, kPal350, kAttrPlanar, kGcPlanar};
constexpr EgaRegs kVga11{0xE3, kSeq640, kCrtcVga480, kPalTwoColour, kAttrPlanar, kGcPlanar};
constexpr EgaRegs kVga12{0xE3, kSeq640, kCrtcVga480, kPal350, kAttrPlanar, kGcPlanar};
// clang-format on

// The user-resolution modes: the 640-dot planar set with the CRTC timed for the size.
// The vertical counters hold 10 bits on the VGA and 9 on the EGA; taller screens count
// scan lines in pairs.
EgaRegs user_mode_regs(EgaRegs r, bool vga, uint16_t width, uint16_t height) {
  // The set arrives by value, so the constant tables stay untouched, and only CRTC registers are
  // changed. Division drops a width's remainder below 8 dots; mode_shape computes its columns the
  // same way, so the data area and the hardware agree. 800 dots give 100.
  const int hd = width / 8;  // character clocks displayed
  // Whole line in character clocks: a quarter more than displayed, plus 8, for blanking and
  // retrace. 640 dots give 80 + 20 + 8 = 108. The cap of 260 is what register 00h can express on
  // the VGA, which stores the total less 5 in eight bits.
  const int ht = std::min(hd + hd / 4 + 8, 260);
  const int vertical_limit = vga ? 1024 : 512;
  const bool by_two = height > vertical_limit;
  // Lines as the vertical counter counts them; an odd height rounds up so that its last line is
  // not lost. On the VGA 1200 lines become 600 counted in pairs, while on the EGA 600 lines
  // already exceed 512 and become 300.
  const int lines = std::min(by_two ? (height + 1) / 2 : int{height}, vertical_limit);
  // Whole frame in counted lines, with a sixteenth plus 12 added for blanking and retrace: 480
  // gives 480 + 30 + 12 = 522.
  const int vt = lines + lines / 16 + 12;
  // The display end register names the last line shown, hence the minus 1; blanking starts on the
  // line after it and retrace two lines later still. Line compare has all ten bits set, which
  // keeps the split screen below the picture.
  const int vde = lines - 1, vrs = lines + 2, vbs = lines, lc = 0x3FF;
  // Vertical values are wider than a register: lo gives the low byte, while b8 and b9 move bit 8
  // or 9 to its place in a shared register. For 479 (1DFh) lo gives DFh and b8(479, 1) gives 02h.
  auto b8 = [](int v, int bit) { return static_cast<uint8_t>(((v >> 8) & 1) << bit); };
  auto b9 = [](int v, int bit) { return static_cast<uint8_t>(((v >> 9) & 1) << bit); };
  auto lo = [](int v) { return static_cast<uint8_t>(v); };
  CrtcRegs& c = r.crtc;
  // The register holds the total less 5 on the VGA and less 2 on the EGA, so the same 108 clocks
  // are stored as 103 or 106.
  c[0x00] = lo(ht - (vga ? 5 : 2));
  c[0x01] = lo(hd - 1);
  c[0x02] = lo(hd);
  // The end of horizontal blanking has six bits: five go here and the sixth into bit 7 of register
  // 05h. With a total of 108, 107 is 6Bh, so this register becomes 8Bh and the sixth bit puts 80h
  // into 05h.
  c[0x03] = static_cast<uint8_t>(0x80 | ((ht - 1) & 0x1F));
  c[0x04] = lo(hd + 2);
  c[0x05] = static_cast<uint8_t>((((ht - 1) & 0x20) << 2) | ((hd + 14) & 0x1F));
  c[0x06] = lo(vt - 2);
  // The overflow register collects the high bits of the vertical values, so it must be recomputed
  // whenever one of them changes. For 480 lines, 520 gives 20h, 479 gives 02h, 482 gives 04h, 480
  // gives 08h and line compare 10h: 3Eh in all, as in kCrtcVga480.
  c[0x07] = static_cast<uint8_t>(b8(vt - 2, 0) | b8(vde, 1) | b8(vrs, 2) | b8(vbs, 3) | b8(lc, 4) |
                                 b9(vt - 2, 5) | b9(vde, 6) | b9(vrs, 7));
  // Holds the tenth bits of line compare and blanking start. The low five bits stay 0, so each
  // memory row is shown for one counted line.
  c[0x09] = static_cast<uint8_t>(b9(lc, 6) | b9(vbs, 5));
  c[0x10] = lo(vrs);
  // Retrace lasts two lines, and only the low four bits of its end are stored: 482 + 2 = 484
  // (1E4h) gives 84h. Bit 7 locks registers 00h-07h again on the VGA, so this register must be
  // written after them.
  c[0x11] = static_cast<uint8_t>(0x80 | ((vrs + 2) & 0x0F));
  c[0x12] = lo(vde);
  // An odd number of bytes rounds up to a whole word, so a row of 101 bytes takes 102 bytes of
  // video memory.
  c[0x13] = lo((hd + 1) / 2);  // the offset counts words
  c[0x15] = lo(vbs);
  c[0x16] = lo(vt - 1);
  // When lines are counted in pairs, this bit makes the vertical counter advance every second scan
  // line, which restores the full height from the halved values above.
  c[0x17] = static_cast<uint8_t>(0xE3 | (by_two ? crtc_mode::vertical_by_two : 0));
  c[0x18] = lo(lc);
  return r;
}

// ---- The 6845 cards -----------------------------------------------------------------

using Crtc6845Regs = std::array<uint8_t, 16>;
constexpr Crtc6845Regs kCrtcCga40{0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                  0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
constexpr Crtc6845Regs kCrtcCga80{0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                  0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
// One set serves modes 4 to 6: the CRTC timing is the same, and the mode control value alone tells
// 320 dots from 640.
constexpr Crtc6845Regs kCrtcCgaGraphics{0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70,
                                        0x02, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
constexpr Crtc6845Regs kCrtcMda{0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                                0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};

// The 3D8h (3B8h for mode 7) value of modes 0-7, also kept in the data area on the EGA.
constexpr std::array<uint8_t, 8> kModeControl{0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};
constexpr uint8_t kColourSelect = 0x30;       // palette 1, bright; black border
constexpr uint8_t kColourSelectHires = 0x3F;  // mode 6: white foreground

// ---- Writing the hardware -------------------------------------------------------------

constexpr uint16_t kCrtcColour = 0x3D4, kCrtcMono = 0x3B4;

// For chips whose data port follows the index port: sequencer, CRTC, graphics controller and 6845.
// The attribute controller takes index and value through one port and cannot be written this way.
// The index register is left pointing at the register just written.
void write_indexed(Machine& m, uint16_t index_port, uint8_t index, uint8_t v) {
  m.out(index_port, index);
  m.out(static_cast<uint16_t>(index_port + 1), v);
}

// Loads a whole set in an order the hardware accepts: clock and sequencer under reset, then CRTC,
// attribute controller and graphics controller. mono_io decides both the address select bit and
// the CRTC ports used here; the two must agree, because the CRTC answers only at the selected
// address.
void program_ega(Machine& m, const EgaRegs& r, bool vga, bool mono_io) {
  // The display overrides the table's own address bit, so one table such as kVga11 serves colour
  // and monochrome monitors alike.
  const auto misc = static_cast<uint8_t>(mono_io ? r.misc & ~misc_output::io_select_colour
                                                 : r.misc | misc_output::io_select_colour);
  // The sequencer is held in reset while the clock changes.
  write_indexed(m, vga_port::seq_index, static_cast<uint8_t>(SeqIndex::reset), 0x01);
  m.out(vga_port::misc_write, misc);
  for (int i = 0; i < 4; ++i)
    write_indexed(m, vga_port::seq_index, static_cast<uint8_t>(i + 1), r.seq[i]);
  // Released only now, when the clock select and the clocking mode both have their new values.
  write_indexed(m, vga_port::seq_index, static_cast<uint8_t>(SeqIndex::reset), seq_reset::running);

  const uint16_t crtc = mono_io ? kCrtcMono : kCrtcColour;
  // Clear the VGA's write protection of registers 00h-07h first.
  write_indexed(m, crtc, static_cast<uint8_t>(EgaCrtcIndex::vertical_retrace_end), 0x00);
  // Ascending order matters: a table whose register 11h has bit 7 set turns the write protection
  // back on, by which time 00h-07h are already loaded.
  for (int i = 0; i < EgaVga::kCrtcRegisters; ++i)
    write_indexed(m, crtc, static_cast<uint8_t>(i), r.crtc[i]);

  // Port 3C0h takes an index and a value in turn. Without this read the first index could be taken
  // as a value, and every pair after it would be off by one. The status port moves with the CRTC
  // base, so it is derived from it.
  m.in(static_cast<uint16_t>(crtc + vga_port::status1_offset));  // flip-flop to index
  // These indices leave the palette source bit clear, which opens the palette to the CPU and keeps
  // the picture off until the last attribute write sets the bit.
  for (int i = 0; i < 16; ++i) {
    m.out(vga_port::attr_address, static_cast<uint8_t>(i));
    m.out(vga_port::attr_address, r.palette[i]);
  }
  for (int i = 0; i < 4; ++i) {
    m.out(vga_port::attr_address,
          static_cast<uint8_t>(static_cast<int>(AttrIndex::mode_control) + i));
    m.out(vga_port::attr_address, r.attr[i]);
  }
  // Only the VGA has this register. Zero leaves the upper DAC index bits clear, so six-bit palette
  // values pick among the first 64 entries, the ones load_dac fills.
  if (vga) {
    m.out(vga_port::attr_address, static_cast<uint8_t>(AttrIndex::color_select));
    m.out(vga_port::attr_address, 0x00);
  }
  m.out(vga_port::attr_address, attr_address::palette_source);  // palette back to the display

  // This also undoes any write mode, set/reset or bit mask a program left behind; clear_memory
  // relies on that for its bytes to arrive unchanged.
  for (int i = 0; i < EgaVga::kGcRegisters; ++i)
    write_indexed(m, vga_port::gc_index, static_cast<uint8_t>(i), r.gc[i]);
}

// The VGA DAC's first 64 entries, in the set that suits the display and the mode.
enum class DacSet { rgb64, irgb200, mono };

// The write index is set once, and the DAC moves to the next entry after every third data byte.
// The three writes per entry must therefore stay complete and in red, green, blue order.
void load_dac(Machine& m, DacSet set) {
  m.out(vga_port::pel_mask, 0xFF);
  m.out(vga_port::dac_write_index, 0x00);
  for (int i = 0; i < 64; ++i) {
    auto bit = [i](int b) { return (i >> b) & 1; };
    uint8_t r, g, b;
    switch (set) {
      case DacSet::rgb64:  // each gun at 0, 1/3, 2/3 or full
        // Bits 0-2 are worth two thirds of a gun and bits 3-5 one third. Value 14h, colour 6 of
        // kPal350, has bits 2 and 4 set and gives 2Ah, 15h, 0: brown.
        r = static_cast<uint8_t>(bit(2) * 0x2A + bit(5) * 0x15);
        g = static_cast<uint8_t>(bit(1) * 0x2A + bit(4) * 0x15);
        b = static_cast<uint8_t>(bit(0) * 0x2A + bit(3) * 0x15);
        break;
      case DacSet::irgb200: {  // bit 4 intensity, dark yellow as brown
        const int in = bit(4) * 0x15;
        r = static_cast<uint8_t>(bit(2) * 0x2A + in);
        // Value 06h would be 2Ah, 2Ah, 0, so green is halved to 15h for brown. With intensity, 16h
        // escapes the test and becomes 3Fh, 3Fh, 15h, bright yellow. The mask ignores bits 3 and
        // 5, which carry no colour in this set.
        g = static_cast<uint8_t>((i & 0x17) == 0x06 ? 0x15 : bit(1) * 0x2A + in);
        b = static_cast<uint8_t>(bit(0) * 0x2A + in);
        break;
      }
      case DacSet::mono:  // bit 3 video, bit 4 intensity; intensity alone is black
      default: r = g = b = static_cast<uint8_t>(bit(3) ? (bit(4) ? 0x3F : 0x2A) : 0x00); break;
    }
    m.out(vga_port::dac_data, r);
    m.out(vga_port::dac_data, g);
    m.out(vga_port::dac_data, b);
  }
}

// Writes all sixteen registers. The tables end in four zeros, the start and cursor addresses,
// which matches the page start and cursor positions that set_mode stores in the data area.
void program_6845(Machine& m, uint16_t crtc, const Crtc6845Regs& regs) {
  for (int i = 0; i < static_cast<int>(regs.size()); ++i)
    write_indexed(m, crtc, static_cast<uint8_t>(i), regs[i]);
}

// Fills through the machine's write path, so the bytes land where the current mode maps them, and
// the mode must be programmed first. Text cells become a space with attribute 07h. The offset is
// 32 bits wide because a count of 10000h would never be reached by a 16-bit one.
void clear_memory(Machine& m, uint16_t segment, uint32_t bytes, bool text) {
  for (uint32_t off = 0; off < bytes; off += 2) {
    m.write(segment, static_cast<uint16_t>(off), text ? 0x20 : 0x00);
    m.write(segment, static_cast<uint16_t>(off + 1), text ? 0x07 : 0x00);
  }
}

}  // namespace

// ---- Modes ----------------------------------------------------------------------------

bool VideoBios::mode_available(Display d, uint8_t mode) {
  // set_mode relies on this test to keep out modes without a table for the display. Modes 08h-0Ch
  // and 13h are refused everywhere.
  const bool cga_modes = mode <= 6;
  switch (d) {
    case Display::mda:
    case Display::hercules: return mode == 7;
    case Display::cga: return cga_modes;
    case Display::ega_colour:
    case Display::ega_enhanced:
      return cga_modes || mode == 0x0D || mode == 0x0E || mode == 0x10 || mode == 0x31 ||
             mode == 0x32;
    // A monochrome display takes the two-colour user mode 31h but not the sixteen-colour 32h.
    case Display::ega_mono: return mode == 7 || mode == 0x0F || mode == 0x31;
    case Display::vga:
      return cga_modes || (mode >= 0x0D && mode <= 0x12 && mode != 0x0F) || mode == 0x31 ||
             mode == 0x32;
    case Display::vga_mono: return mode == 7 || mode == 0x0F || mode == 0x11 || mode == 0x31;
    case Display::none:
    default: return false;
  }
}

namespace {

// What a mode is, before any register is written.
struct ModeShape {
  bool text;
  bool graphics_cga;  // modes 4-6: the CGA's interleaved layout
  uint16_t segment;
  // Character columns; in the planar modes also the bytes in one row of a plane, which set_mode
  // uses for the page size.
  uint16_t columns;
  // Stays 0 for text, so a text mode is not mistaken for a 200-line one when the DAC set is
  // chosen.
  int lines;  // scan lines shown (graphics)
};

ModeShape mode_shape(uint8_t mode, const Config& c) {
  switch (mode) {
    case 0:
    case 1: return {true, false, 0xB800, 40, 0};
    case 2:
    case 3: return {true, false, 0xB800, 80, 0};
    case 7: return {true, false, 0xB000, 80, 0};
    case 4:
    case 5: return {false, true, 0xB800, 40, 200};
    case 6: return {false, true, 0xB800, 80, 200};
    case 0x0D: return {false, false, 0xA000, 40, 200};
    case 0x0E: return {false, false, 0xA000, 80, 200};
    case 0x0F:
    case 0x10: return {false, false, 0xA000, 80, 350};
    case 0x11:
    case 0x12: return {false, false, 0xA000, 80, 480};
    // Modes 31h and 32h end up here, since set_mode has already turned away the numbers without a
    // case.
    default: return {false, false, 0xA000, static_cast<uint16_t>(c.user_width / 8), c.user_height};
  }
}

// The register set of an EGA/VGA mode.
EgaRegs ega_mode_regs(uint8_t mode, bool vga, bool enhanced, bool mono, const Config& c) {
  // The enhanced display matters only to text modes 0 to 3; the EGA's graphics sets do not depend
  // on it. Modes 11h and 12h need no EGA choice because mode_available grants them on the VGA
  // alone.
  switch (mode) {
    case 0:
    case 1: return vga ? kVgaText40 : enhanced ? kEga350Text40 : kEga200Text40;
    case 2:
    case 3: return vga ? kVgaText80 : enhanced ? kEga350Text80 : kEga200Text80;
    case 4:
    case 5: return vga ? kVgaCga4 : kEgaCga4;
    case 6: return vga ? kVgaCga2 : kEgaCga2;
    case 7: return vga ? kVgaMono7 : kEgaMono7;
    case 0x0D: return vga ? kVga0D : kEga0D;
    case 0x0E: return vga ? kVga0E : kEga0E;
    case 0x0F: return vga ? kVga0F : kEga0F;
    case 0x10: return vga ? kVga10 : kEga10;
    case 0x11: return kVga11;
    case 0x12: return kVga12;
    default: {  // 31h two colours, 32h sixteen
      // A copy that may be altered. Mode 32h keeps its sixteen-colour palette; mode 31h swaps in
      // two colours, or on a monochrome display the palette, attribute and graphics controller
      // values that go together there.
      EgaRegs base = vga ? kVga12 : kEga10;
      if (mode == 0x31 && mono) {
        base.palette = kPalMonoGraphics;
        base.attr = kAttrMonoGraphics;
        base.gc = kGcPlanarMono;
      } else if (mode == 0x31) {
        base.palette = kPalTwoColour;
      }
      return user_mode_regs(base, vga, c.user_width, c.user_height);
    }
  }
}

}  // namespace

// Works in four steps: program the adapter, describe the mode in the data area, clear video
// memory, then switch a CGA or monochrome card's picture on. Clearing needs the new mapping, so it
// cannot move ahead of the programming.
void VideoBios::set_mode(Machine& m, uint8_t al) {
  const Display d = display(m);
  // Bit 7 of the request is a flag and not part of the number: 83h sets mode 3 and leaves video
  // memory as it is.
  const uint8_t mode = al & 0x7F;
  const bool keep_memory = (al & 0x80) != 0;
  // A refused mode changes neither hardware nor data area. Past this point a CGA mode is at most
  // 6, so the lookups in kModeControl stay within its eight entries.
  if (!mode_available(d, mode)) return;

  const bool ega = m.ega.present();
  const bool vga = d == Display::vga || d == Display::vga_mono;
  const bool mono_display = d == Display::mda || d == Display::hercules || d == Display::ega_mono ||
                            d == Display::vga_mono;
  const ModeShape shape = mode_shape(mode, m.config());

  // Scan lines per character: text takes the font the display's resolution suits.
  int char_height;
  if (shape.text) {
    switch (d) {
      case Display::cga:
      case Display::ega_colour: char_height = 8; break;
      case Display::vga:
      case Display::vga_mono: char_height = 16; break;
      default: char_height = 14; break;
    }
  } else {
    // Graphics modes take the height that gives a usual row count: 200 / 8 and 350 / 14 are 25
    // rows, 480 / 16 is 30.
    char_height = shape.lines <= 200 ? 8 : shape.lines <= 350 ? 14 : 16;
  }
  // Lines left over below the last full row are not counted: 600 / 16 gives 37. At least one row
  // is kept because the data area stores the count less one.
  const int rows = shape.text ? 25 : std::max(1, shape.lines / char_height);

  // ---- the hardware
  if (ega) {
    const EgaRegs regs =
        ega_mode_regs(mode, vga, d == Display::ega_enhanced, mono_display, m.config());
    program_ega(m, regs, vga, mono_display);
    // The 200-line modes' palettes name IRGB colours (bit 4 the intensity), the others
    // rgbRGB ones: the VGA's DAC is loaded to match.
    if (vga) {
      const DacSet set = mono_display         ? DacSet::mono
                         : shape.lines == 200 ? DacSet::irgb200
                                              : DacSet::rgb64;
      load_dac(m, set);
    }
  } else if (d == Display::cga) {
    // The picture is off while the 6845 holds a mix of old and new timing, and stays off through
    // the memory clear; the last step of set_mode turns it on.
    const uint8_t control = kModeControl[mode];
    m.out(static_cast<uint16_t>(CgaPort::mode_control),
          static_cast<uint8_t>(control & ~CgaMode::video_enable));
    program_6845(m, kCrtcColour,
                 shape.text ? (shape.columns == 40 ? kCrtcCga40 : kCrtcCga80) : kCrtcCgaGraphics);
    m.out(static_cast<uint16_t>(CgaPort::colour_select),
          mode == 6 ? kColourSelectHires : kColourSelect);
  } else {
    // MDA or Hercules text; the Hercules configuration switch stays as it is.
    m.out(static_cast<uint16_t>(MonoPort::mode_control),
          static_cast<uint8_t>(kModeControl[7] & ~MonoMode::video_enable));
    program_6845(m, kCrtcMono, kCrtcMda);
  }

  // ---- the BIOS data area
  uint16_t page_size;
  if (shape.text) {
    // 40 columns need 2000 bytes and get 2 KB pages; 80 columns need 4000 and get 4 KB.
    page_size = static_cast<uint16_t>(shape.columns * 25 * 2 <= 0x800 ? 0x800 : 0x1000);
  } else if (shape.graphics_cga) {
    page_size = 0x4000;
  } else {
    // Planar pages round up to 8 KB.
    const uint32_t bytes =
        (uint32_t{shape.columns} * static_cast<uint32_t>(shape.lines) + 0x1FFF) & ~0x1FFFu;
    // 640 x 480 needs 9600h bytes and rounds up to A000h. 800 x 600 rounds up to 10000h, which a
    // data area word cannot hold; without the cap it would be stored as 0.
    page_size = static_cast<uint16_t>(std::min<uint32_t>(bytes, 0xFFFF));
  }
  uint16_t equipment =
      static_cast<uint16_t>(m.bda_word(bda::equipment) & ~bda::equipment_video::mask);
  // Only 40-column text is reported as 40 columns; the 320-dot graphics modes count as 80-column
  // colour. The other equipment bits were kept above.
  equipment |= mono_display                        ? bda::equipment_video::mono80
               : shape.columns == 40 && shape.text ? bda::equipment_video::colour40
                                                   : bda::equipment_video::colour80;
  m.set_bda_word(bda::equipment, equipment);
  m.set_bda(bda::video_mode, mode);
  m.set_bda_word(bda::columns, shape.columns);
  m.set_bda_word(bda::page_size, page_size);
  m.set_bda_word(bda::page_start, 0);
  for (int p = 0; p < bda::kPages; ++p)
    m.set_bda_word(static_cast<uint16_t>(bda::cursor_position + 2 * p), 0);
  m.set_bda_word(bda::cursor_type, mode == 7 ? 0x0B0C : 0x0607);
  m.set_bda(bda::active_page, 0);
  m.set_bda_word(bda::crtc_base, mono_display ? kCrtcMono : kCrtcColour);
  // The table ends at mode 7, so higher modes take a value by their width instead.
  m.set_bda(bda::mode_control, mode <= 7 ? kModeControl[mode] : shape.columns == 40 ? 0x2A : 0x1E);
  m.set_bda(bda::cga_palette, mode == 6 ? kColourSelectHires : kColourSelect);
  m.set_bda(bda::rows_minus_one, static_cast<uint8_t>(rows - 1));
  m.set_bda_word(bda::char_height, static_cast<uint16_t>(char_height));
  if (ega) {
    m.set_bda(bda::ega_info,
              static_cast<uint8_t>((3 << bda::ega_info_bits::memory_shift) |
                                   (mono_display ? bda::ega_info_bits::mono_display : 0) |
                                   (keep_memory ? bda::ega_info_bits::no_clear : 0)));
  }

  // ---- video memory, through the mode just set
  if (!keep_memory) {
    // The EGA and VGA clear 32 KB for text and CGA layouts, or the whole 64 KB segment for planar
    // modes, where each write reaches every plane the map mask allows. A Hercules card, in its
    // text mode here, clears the same 4 KB as an MDA.
    uint32_t bytes;
    if (ega)
      bytes = shape.text || shape.graphics_cga ? 0x8000 : 0x10000;
    else if (d == Display::cga)
      bytes = Cga::kMemory;
    else
      bytes = 0x1000;  // the MDA's 4 KB
    clear_memory(m, shape.segment, bytes, shape.text);
  }

  // Display on.
  if (d == Display::cga)
    m.out(static_cast<uint16_t>(CgaPort::mode_control), kModeControl[mode]);
  else if (d == Display::mda || d == Display::hercules)
    m.out(static_cast<uint16_t>(MonoPort::mode_control), kModeControl[7]);
}

// Zeroes the video fields byte by byte, both ends included, then records the adapter's switches
// and sets the start-up text mode, which fills the fields in again. With no display the fields
// stay zero and the equipment word's video bits stay clear.
void VideoBios::power_on(Machine& m) {
  for (uint16_t off = bda::video_mode; off <= bda::cga_palette; ++off) m.set_bda(off, 0);
  for (uint16_t off = bda::rows_minus_one; off <= bda::ega_switches; ++off) m.set_bda(off, 0);
  m.set_bda_word(bda::equipment,
                 static_cast<uint16_t>(m.bda_word(bda::equipment) & ~bda::equipment_video::mask));
  bells_ = 0;

  if (m.ega.present()) {
    uint8_t switches;
    // The VGA has no switches to read, so a fixed setting for its monitor type is stored.
    if (m.ega.vga()) {
      switches = m.ega.mono_display() ? 0x0B : 0x09;
    } else {
      // The EGA's four configuration switches, one at a time through input status 0:
      // the clock select names the switch that bit 4 reports.
      switches = 0;
      for (int sw = 0; sw < 4; ++sw) {
        // This changes the live clock select, which does no lasting harm because set_mode writes
        // the miscellaneous output register again.
        m.out(vga_port::misc_write,
              static_cast<uint8_t>(misc_output::ram_enable | misc_output::io_select_colour |
                                   (sw << misc_output::clock_select_shift)));
        // Reading this port number gives input status 0, while writing it sets the miscellaneous
        // output. Switch n lands in bit n: if only switches 0 and 3 read as set, the result is
        // 09h.
        if (m.in(vga_port::misc_write)&input_status0::switch_sense)
          switches = static_cast<uint8_t>(switches | (1 << sw));
      }
    }
    m.set_bda(bda::ega_switches, switches);
  }

  switch (display(m)) {
    case Display::none: return;
    case Display::mda:
    case Display::hercules:
    case Display::ega_mono:
    // Mode 7 here and mode 3 below are each available on the displays that reach them, and neither
    // has bit 7 set, so start-up also clears video memory.
    case Display::vga_mono: set_mode(m, 7); return;
    default: set_mode(m, 3); return;
  }
}

}  // namespace pcv
