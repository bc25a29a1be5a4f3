// INT 10h function 00h (set mode) and the power-on state: the register tables of each
// mode on each adapter, written through the ports, the BIOS data area, and the memory
// clear.
#include <algorithm>
#include <array>

#include "pc/virtual/bios/bios_data.h"
#include "pc/virtual/bios/video_bios.h"
#include "pc/virtual/bios/video_modes.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {

namespace {

// ---- EGA/VGA register sets --------------------------------------------------------

// Sequencer: clocking mode, map mask, character map select, memory mode.
constexpr SeqRegs kSeqEgaText40{0x0B, 0x03, 0x00, 0x03};
// Clocking mode bit 0 chooses 8-dot characters, so the EGA colour text modes come out 640 or 320
// dots wide. Bit 3 halves the dot clock, which is what separates the 40-column value 0Bh from 01h
// here.
constexpr SeqRegs kSeqEgaText80{0x01, 0x03, 0x00, 0x03};
// Clocking mode 00h gives 9-dot characters, 720 dots across 80 columns. This must go with pixel
// panning 08h in kAttrMonoText, because in 9-dot modes 08h is the value that means no shift.
constexpr SeqRegs kSeqEgaMono{0x00, 0x03, 0x00, 0x03};
constexpr SeqRegs kSeqEgaCga4{0x0B, 0x03, 0x00, 0x02};
constexpr SeqRegs kSeqEga320{0x0B, 0x0F, 0x00, 0x06};
constexpr SeqRegs kSeqVgaText40{0x08, 0x03, 0x00, 0x02};
constexpr SeqRegs kSeqVgaText80{0x00, 0x03, 0x00, 0x02};
constexpr SeqRegs kSeqVgaCga4{0x09, 0x03, 0x00, 0x02};
constexpr SeqRegs kSeqVga320{0x09, 0x0F, 0x00, 0x06};
// Map mask 01h lets CPU writes reach plane 0 alone, as mode 6 has one bit per pixel. The attribute
// set kAttrCga2 likewise enables only plane 0, so old data in the other planes can't show.
constexpr SeqRegs kSeqCga2{0x01, 0x01, 0x00, 0x06};
// Shared by the 640-dot planar modes and the user-resolution modes. Map mask 0Fh opens the four
// planes together, so clear_memory blanks them with a single pass of writes.
constexpr SeqRegs kSeq640{0x01, 0x0F, 0x00, 0x06};

// CRT controller 00h-18h.
constexpr CrtcRegs kCrtcEga200Text40{0x37, 0x27, 0x2D, 0x37, 0x31, 0x15, 0x04, 0x11, 0x00,
                                     0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00, 0xE1, 0x24,
                                     0xC7, 0x14, 0x08, 0xE0, 0xF0, 0xA3, 0xFF};
// Vertical display end is C7h with its bit 8 clear in register 07h, giving 199 + 1 = 200 lines.
// Register 09h holds 07h, so a character row takes 8 of them and 25 rows fill the screen.
constexpr CrtcRegs kCrtcEga200Text80{0x70, 0x4F, 0x5C, 0x2F, 0x5F, 0x07, 0x04, 0x11, 0x00,
                                     0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00, 0xE1, 0x24,
                                     0xC7, 0x28, 0x08, 0xE0, 0xF0, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcEga350Text40{0x2D, 0x27, 0x2B, 0x2D, 0x28, 0x6D, 0x6C, 0x1F, 0x00,
                                     0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2B,
                                     0x5D, 0x14, 0x0F, 0x5E, 0x0A, 0xA3, 0xFF};
// Register 12h is 5Dh and bit 1 of register 07h (1Fh) supplies its bit 8: 15Dh = 349, so 350
// lines. With 0Dh in register 09h, rows are 14 lines high and 25 fit. Changing one of these
// registers alone breaks that match.
constexpr CrtcRegs kCrtcEga350Text80{0x5B, 0x4F, 0x53, 0x37, 0x51, 0x5B, 0x6C, 0x1F, 0x00,
                                     0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2B,
                                     0x5D, 0x28, 0x0F, 0x5E, 0x0A, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcEgaMono{0x60, 0x4F, 0x56, 0x3A, 0x51, 0x60, 0x70, 0x1F, 0x00,
                                0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x2E,
                                0x5D, 0x28, 0x0D, 0x5E, 0x6E, 0xA3, 0xFF};
// Mode control A2h has bit 0 clear, which puts the row-scan bit in place of address bit 13. With
// two scan lines per row (register 09h = 01h), odd lines are fetched 2000h above even ones, the
// bank layout CGA programs expect.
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
// The display end is 18Fh, from 8Fh in register 12h and bit 1 of register 07h, so 400 lines are
// shown: 25 rows of 16 lines (register 09h = 4Fh, low five bits 0Fh).
constexpr CrtcRegs kCrtcVgaText80{0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                  0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                  0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr CrtcRegs kCrtcVgaMono{0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                0x8F, 0x28, 0x0F, 0x96, 0xB9, 0xA3, 0xFF};
// Bit 7 of register 09h (C1h) scans each line twice, so 200 picture lines fill the 400 displayed.
// Its low bits still give two lines per row, which the A2h bank addressing relies on.
constexpr CrtcRegs kCrtcVgaCga4{0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00,
                                0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                0x8F, 0x14, 0x00, 0x96, 0xB9, 0xA2, 0xFF};
constexpr CrtcRegs kCrtcVgaCga2{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                0x8F, 0x28, 0x00, 0x96, 0xB9, 0xC2, 0xFF};
// C0h in register 09h doubles the scan lines as in the CGA-compatible sets, but with one line per
// row. Mode control E3h keeps the addresses linear, so there are no interleaved banks.
constexpr CrtcRegs kCrtcVga0D{0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00,
                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                              0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF};
constexpr CrtcRegs kCrtcVga0E{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                              0x8F, 0x28, 0x00, 0x96, 0xB9, 0xE3, 0xFF};
// Serves both 0Fh and 10h. Register 09h is 40h, without the doubling bit, and the display end is
// 15Dh, so 350 lines are each scanned once.
constexpr CrtcRegs kCrtcVga350{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                               0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x83, 0x85,
                               0x5D, 0x28, 0x0F, 0x63, 0xBA, 0xE3, 0xFF};
// Register 07h is 3Eh: bit 1 supplies bit 8 of the display end and bit 6, its bit 9, is clear. DFh
// thus becomes 1DFh = 479, or 480 lines. This set is also the starting point for user sizes on the
// VGA.
constexpr CrtcRegs kCrtcVga480{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00,
                               0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEA, 0x8C,
                               0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF};

// Attribute palettes: 200-line displays take IRGB with bit 4 as intensity, 350- and
// 480-line ones rgbRGB; monochrome displays bit 3 video and bit 4 intensity.
constexpr Palette kPal200{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                          0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
// Entry 6 is 14h rather than 06h: full red plus the low green bit, which gives brown instead of
// dark yellow. On the VGA this needs the rgb64 DAC set; under irgb200 the same value would be
// bright red.
constexpr Palette kPal350{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr Palette kPalMonoText{0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                               0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
// kAttrMonoGraphics enables planes 0 and 2 only, so pixels can select just entries 0, 1, 4 and 5:
// 00h, 08h, 18h and 18h.
constexpr Palette kPalMonoGraphics{0x00, 0x08, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00,
                                   0x00, 0x08, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00};
// Two bits per pixel reach entries 0 to 3 only: black, then bright cyan, magenta and white. These
// agree with kColourSelect, which asks a CGA for the bright form of palette 1.
constexpr Palette kPalCga4{0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                           0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr Palette kPalCga2{0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                           0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
// Mode 11h and the two-colour user mode still display four planes, so a pixel may carry a value
// from 0 to 15. Filling the fifteen non-zero entries with white makes the picture two-coloured
// whichever planes a program writes.
constexpr Palette kPalTwoColour{0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};

constexpr AttrRegs kAttrEgaText{0x08, 0x00, 0x0F, 0x00};
// Mode control 0Ch adds the line-graphics bit to blinking, so the ninth dot of box-drawing
// characters repeats the eighth and horizontal lines join. Panning 08h is the unshifted position
// for 9-dot characters.
constexpr AttrRegs kAttrVgaText{0x0C, 0x00, 0x0F, 0x08};
constexpr AttrRegs kAttrMonoText{0x0E, 0x00, 0x0F, 0x08};
constexpr AttrRegs kAttrCga4{0x01, 0x00, 0x03, 0x00};
constexpr AttrRegs kAttrCga2{0x01, 0x00, 0x01, 0x00};
constexpr AttrRegs kAttrPlanar{0x01, 0x00, 0x0F, 0x00};
constexpr AttrRegs kAttrMonoGraphics{0x0B, 0x00, 0x05, 0x00};

// Graphics controller 00h-08h: write mode 0, replace, no set/reset, full bit mask.
constexpr GcRegs kGcText{0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
// Differs from kGcText only in the memory map field of register 06h: 0Ah places the window at
// B0000h, 0Eh at B8000h. It must agree with the segment in the mode's kModes row, or the memory
// clear would miss the screen.
constexpr GcRegs kGcMonoText{0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0A, 0x00, 0xFF};
constexpr GcRegs kGcCga4{0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0x00, 0xFF};
constexpr GcRegs kGcCga2{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0xFF};
// Register 06h = 05h selects graphics and a 64 KB window at A0000h, matching segment A000h and the
// 10000h-byte clear of the planar rows in kModes.
constexpr GcRegs kGcPlanar{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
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
// Misc output 67h picks the faster VGA clock needed for 720 dots, where 63h takes the one for 640.
// Bits 6 and 7 set the sync polarities, by which a VGA monitor tells 350, 400 and 480 lines apart,
// hence A3h, 63h and E3h in the sets below.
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
  // r was passed by value, so the constant register set it came from stays intact. Registers not
  // assigned below keep the values of that set. For 800x600 on a VGA, hd is 100.
  const int hd = width / 8;  // character clocks displayed
  // A quarter of the width plus 8 clocks is left for blanking and retrace: 100 + 25 + 8 = 133. The
  // cap of 260 makes the VGA's total register, ht - 5, at most 255, the largest value it holds.
  const int ht = std::min(hd + hd / 4 + 8, 260);
  const int vertical_limit = vga ? 1024 : 512;
  const bool by_two = height > vertical_limit;
  // Heights above the limit are halved, rounding up: 1200 on a VGA gives 600 counted lines, and
  // 600 on an EGA gives 300. The outer minimum then keeps even very tall sizes within the counter.
  const int lines = std::min(by_two ? (height + 1) / 2 : int{height}, vertical_limit);
  // One sixteenth of the lines plus 12 is added for the vertical blanking interval: 600 + 37 + 12
  // = 649.
  const int vt = lines + lines / 16 + 12;
  // Retrace starts two lines after blanking does. Line compare is set to its highest value, 3FFh,
  // so that the split screen doesn't restart the picture partway down.
  const int vde = lines - 1, vrs = lines + 2, vbs = lines, lc = 0x3FF;
  // The vertical values are wider than one register. b8 and b9 pull out bit 8 or 9 and move it to
  // its place in the overflow registers: b9(599, 6) is 40h, as 599 is 257h, while b8(599, 1) is 0.
  auto b8 = [](int v, int bit) { return static_cast<uint8_t>(((v >> 8) & 1) << bit); };
  auto b9 = [](int v, int bit) { return static_cast<uint8_t>(((v >> 9) & 1) << bit); };
  auto lo = [](int v) { return static_cast<uint8_t>(v); };
  CrtcRegs& c = r.crtc;
  // The adapters add different constants to this register, 5 on the VGA and 2 on the EGA, so the
  // same total needs a different value: 133 is written as 128 on a VGA.
  c[0x00] = lo(ht - (vga ? 5 : 2));
  c[0x01] = lo(hd - 1);
  c[0x02] = lo(hd);
  c[0x03] = static_cast<uint8_t>(0x80 | ((ht - 1) & 0x1F));
  c[0x04] = lo(hd + 2);
  // The end of blanking is a 6-bit number split over two registers: five bits went into 03h and
  // the sixth goes into bit 7 here. The low five bits end horizontal retrace 14 clocks after the
  // displayed part.
  c[0x05] = static_cast<uint8_t>((((ht - 1) & 0x20) << 2) | ((hd + 14) & 0x1F));
  c[0x06] = lo(vt - 2);
  // For 600 lines this comes to F0h: bit 8 of line compare (10h) and bit 9 of the vertical total
  // (20h), display end (40h) and retrace start (80h). It must be built from the same numbers as
  // registers 06h, 10h, 12h and 18h.
  c[0x07] = static_cast<uint8_t>(b8(vt - 2, 0) | b8(vde, 1) | b8(vrs, 2) | b8(vbs, 3) | b8(lc, 4) |
                                 b9(vt - 2, 5) | b9(vde, 6) | b9(vrs, 7));
  // The low five bits stay 0, for one scan line per row, and so does the doubling bit. Only the
  // bits 9 that don't fit in register 07h are added, giving 60h for 600 lines.
  c[0x09] = static_cast<uint8_t>(b9(lc, 6) | b9(vbs, 5));
  c[0x10] = lo(vrs);
  // Only the low four bits of the end line are stored, and the retrace stops when they match the
  // line counter, here two lines after the start. Bit 7 write-protects registers 00h-07h on a VGA,
  // so this register has to be written after them.
  c[0x11] = static_cast<uint8_t>(0x80 | ((vrs + 2) & 0x0F));
  c[0x12] = lo(vde);
  c[0x13] = lo((hd + 1) / 2);  // the offset counts words
  c[0x15] = lo(vbs);
  c[0x16] = lo(vt - 1);
  // When lines are counted in pairs, this bit makes the vertical counter advance once for every
  // two scan lines, so the halved values above still describe the full height.
  c[0x17] = static_cast<uint8_t>(0xE3 | (by_two ? crtc_mode::vertical_by_two : 0));
  c[0x18] = lo(lc);
  return r;
}

// ---- The 6845 cards -----------------------------------------------------------------

using Crtc6845Regs = std::array<uint8_t, 16>;
// Displayed columns are 28h = 40 and displayed rows 19h = 25, with 8 scan lines per row (07h + 1).
constexpr Crtc6845Regs kCrtcCga40{0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                  0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
constexpr Crtc6845Regs kCrtcCga80{0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                  0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
// 64h = 100 rows of two scan lines make the 200 lines. Each of the 40 characters fetches two
// bytes, 80 bytes a line, which suits both 320 dots in four colours and 640 in two, so modes 4 to
// 6 share this table.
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

// The index goes out first because it chooses which register the data port, one above it, then
// reaches.
void write_indexed(Machine& m, uint16_t index_port, uint8_t index, uint8_t v) {
  m.out(index_port, index);
  m.out(static_cast<uint16_t>(index_port + 1), v);
}

// Loads a complete register set in the order the chip needs: sequencer, CRTC, attribute
// controller, graphics controller. mono_io decides between the 3Bxh and 3Dxh ports, and vga adds
// the one register an EGA lacks.
void program_ega(Machine& m, const EgaRegs& r, bool vga, bool mono_io) {
  // The port-select bit follows the display, not the table. Mode 11h on a monochrome VGA turns E3h
  // into E2h; otherwise the CRTC would answer at 3D4h while the writes below go to 3B4h.
  const auto misc = static_cast<uint8_t>(mono_io ? r.misc & ~misc_output::io_select_colour
                                                 : r.misc | misc_output::io_select_colour);
  // The sequencer is held in reset while the clock changes.
  const auto seq = [&](SeqIndex i, uint8_t v) {
    write_indexed(m, vga_port::seq_index, static_cast<uint8_t>(i), v);
  };
  seq(SeqIndex::reset, 0x01);
  m.out(vga_port::misc_write, misc);
  seq(SeqIndex::clocking_mode, r.seq.clocking_mode);
  seq(SeqIndex::map_mask, r.seq.map_mask);
  seq(SeqIndex::char_map_select, r.seq.char_map_select);
  seq(SeqIndex::memory_mode, r.seq.memory_mode);
  write_indexed(m, vga_port::seq_index, static_cast<uint8_t>(SeqIndex::reset), seq_reset::running);

  const uint16_t crtc = mono_io ? kCrtcMono : kCrtcColour;
  // Clear the VGA's write protection of registers 00h-07h first.
  write_indexed(m, crtc, static_cast<uint8_t>(EgaCrtcIndex::vertical_retrace_end), 0x00);
  // Ascending order matters: register 11h comes after 00h-07h, and the VGA tables set its bit 7
  // again, which restores the protection lifted above.
  for (int i = 0; i < EgaVga::kCrtcRegisters; ++i)
    write_indexed(m, crtc, static_cast<uint8_t>(i), r.crtc[i]);

  m.in(static_cast<uint16_t>(crtc + vga_port::status1_offset));  // flip-flop to index
  // Index and data share one port, and each write flips between them, so the writes must stay in
  // pairs. These indices have the palette-source bit clear, which takes the palette away from the
  // display until the last attribute write gives it back.
  for (int i = 0; i < 16; ++i) {
    m.out(vga_port::attr_address, static_cast<uint8_t>(i));
    m.out(vga_port::attr_address, r.palette[i]);
  }
  const auto attr = [&](AttrIndex i, uint8_t v) {
    m.out(vga_port::attr_address, static_cast<uint8_t>(i));
    m.out(vga_port::attr_address, v);
  };
  attr(AttrIndex::mode_control, r.attr.mode_control);
  attr(AttrIndex::overscan, r.attr.overscan);
  attr(AttrIndex::color_plane_enable, r.attr.plane_enable);
  attr(AttrIndex::horizontal_pel_panning, r.attr.panning);
  // With zero here the upper two DAC address bits are zero, so palette values 00h-3Fh select DAC
  // entries 0-63, the ones load_dac fills.
  if (vga) attr(AttrIndex::color_select, 0x00);
  m.out(vga_port::attr_address, attr_address::palette_source);  // palette back to the display

  for (int i = 0; i < EgaVga::kGcRegisters; ++i)
    write_indexed(m, vga_port::gc_index, static_cast<uint8_t>(i), r.gc[i]);
}

// The VGA DAC's first 64 entries, in the set that suits the display and the mode.
enum class DacSet { rgb64, irgb200, mono };

// Each of the 64 entries takes three data writes in the order red, green, blue. The DAC moves to
// the next entry after the third, so the index is written only once and a skipped write would
// shift the colours that follow.
void load_dac(Machine& m, DacSet set) {
  m.out(vga_port::pel_mask, 0xFF);
  m.out(vga_port::dac_write_index, 0x00);
  for (int i = 0; i < 64; ++i) {
    auto bit = [i](int b) { return (i >> b) & 1; };
    uint8_t r = 0, g = 0, b = 0;
    switch (set) {
      case DacSet::rgb64:  // each gun at 0, 1/3, 2/3 or full
        // Value 14h has bits 2 and 4 set: red 2Ah, green 15h, blue 0, the brown of kPal350 entry
        // 6. Value 3Fh reaches 2Ah + 15h = 3Fh on each gun, which is white.
        r = static_cast<uint8_t>(bit(2) * 0x2A + bit(5) * 0x15);
        g = static_cast<uint8_t>(bit(1) * 0x2A + bit(4) * 0x15);
        b = static_cast<uint8_t>(bit(0) * 0x2A + bit(3) * 0x15);
        break;
      case DacSet::irgb200: {  // bit 4 intensity, dark yellow as brown
        const int in = bit(4) * 0x15;
        r = static_cast<uint8_t>(bit(2) * 0x2A + in);
        // The mask 17h drops bits 3 and 5, which don't affect the colour in this set. Value 06h
        // gets green 15h instead of 2Ah; 16h keeps its intensity bit, fails the comparison and
        // stays bright yellow.
        g = static_cast<uint8_t>((i & 0x17) == 0x06 ? 0x15 : bit(1) * 0x2A + in);
        b = static_cast<uint8_t>(bit(0) * 0x2A + in);
        break;
      }
      case DacSet::mono:  // bit 3 video, bit 4 intensity; intensity alone is black
        r = g = b = static_cast<uint8_t>(bit(3) ? (bit(4) ? 0x3F : 0x2A) : 0x00); break;
    }
    m.out(vga_port::dac_data, r);
    m.out(vga_port::dac_data, g);
    m.out(vga_port::dac_data, b);
  }
}

void program_6845(Machine& m, uint16_t crtc, const Crtc6845Regs& regs) {
  for (int i = 0; i < static_cast<int>(regs.size()); ++i)
    write_indexed(m, crtc, static_cast<uint8_t>(i), regs[i]);
}

// Fills with blanks in attribute 07h for text, or with zeros for graphics. The counter has 32 bits
// because planar modes pass 10000h bytes: a 16-bit one would wrap to 0 and the loop would never
// end.
void clear_memory(Machine& m, uint16_t segment, uint32_t bytes, bool text) {
  for (uint32_t off = 0; off < bytes; off += 2) {
    m.write(segment, static_cast<uint16_t>(off), text ? 0x20 : 0x00);
    m.write(segment, static_cast<uint16_t>(off + 1), text ? 0x07 : 0x00);
  }
}

}  // namespace

// ---- Modes ----------------------------------------------------------------------------

namespace {

// These are bit sets with one bit per display, combined to form the last column of a kModes row.
// mode_available tests a display's own bit against them.
constexpr uint16_t kCga = on(Display::cga);
constexpr uint16_t kMonoCards = on(Display::mda, Display::hercules);
constexpr uint16_t kEgaColour = on(Display::ega_colour, Display::ega_enhanced);
constexpr uint16_t kMonoEgaVga = on(Display::ega_mono, Display::vga_mono);
constexpr uint16_t kCgaModes = kCga | kEgaColour | on(Display::vga);

// clang-format off
constexpr std::array<VideoMode, 16> kModes{{
  // mode  layout          segment columns lines  char  displays
  //       EGA (colour)     EGA (enhanced)   VGA          EGA/VGA clear
  {0x00, Layout::text,    0xB800, 40, 0,     0,  kCgaModes,
         &kEga200Text40,  &kEga350Text40,  &kVgaText40, 0x8000},
  {0x01, Layout::text,    0xB800, 40, 0,     0,  kCgaModes,
         &kEga200Text40,  &kEga350Text40,  &kVgaText40, 0x8000},
  {0x02, Layout::text,    0xB800, 80, 0,     0,  kCgaModes,
         &kEga200Text80,  &kEga350Text80,  &kVgaText80, 0x8000},
  {0x03, Layout::text,    0xB800, 80, 0,     0,  kCgaModes,
         &kEga200Text80,  &kEga350Text80,  &kVgaText80, 0x8000},
  {0x04, Layout::cga4,    0xB800, 40, 200,   8,  kCgaModes,
         &kEgaCga4,       &kEgaCga4,       &kVgaCga4,   0x8000},
  {0x05, Layout::cga4,    0xB800, 40, 200,   8,  kCgaModes,
         &kEgaCga4,       &kEgaCga4,       &kVgaCga4,   0x8000},
  {0x06, Layout::cga2,    0xB800, 80, 200,   8,  kCgaModes,
         &kEgaCga2,       &kEgaCga2,       &kVgaCga2,   0x8000},
  {0x07, Layout::text,    0xB000, 80, 0,     0,  kMonoCards | kMonoEgaVga,
         &kEgaMono7,      &kEgaMono7,      &kVgaMono7,  0x8000},
  {0x0D, Layout::planar,  0xA000, 40, 200,   8,  kEgaColour | on(Display::vga),
         &kEga0D,         &kEga0D,         &kVga0D,     0x10000},
  {0x0E, Layout::planar,  0xA000, 80, 200,   8,  kEgaColour | on(Display::vga),
         &kEga0E,         &kEga0E,         &kVga0E,     0x10000},
  {0x0F, Layout::planar,  0xA000, 80, 350,   14, kMonoEgaVga,
         &kEga0F,         &kEga0F,         &kVga0F,     0x10000},
  {0x10, Layout::planar,  0xA000, 80, 350,   14, kEgaColour | on(Display::vga),
         &kEga10,         &kEga10,         &kVga10,     0x10000},
  {0x11, Layout::planar,  0xA000, 80, 480,   16, on(Display::vga, Display::vga_mono),
         nullptr,         nullptr,         &kVga11,     0x10000},
  {0x12, Layout::planar,  0xA000, 80, 480,   16, on(Display::vga),
         nullptr,         nullptr,         &kVga12,     0x10000},
  // The user-resolution modes: two colours, and sixteen.
  {0x31, Layout::planar,  0xA000, 0,  0,     0,  kEgaColour | kMonoEgaVga | on(Display::vga),
         nullptr,         nullptr,         nullptr,     0x10000},
  {0x32, Layout::planar,  0xA000, 0,  0,     0,  kEgaColour | on(Display::vga),
         nullptr,         nullptr,         nullptr,     0x10000},
}};
// clang-format on

// The register set of an EGA/VGA mode on the display `d`.
EgaRegs ega_mode_regs(const VideoMode& row, Display d, const Config& c) {
  // A monochrome EGA falls through to row.ega, so the rows it can use, 07h and 0Fh, carry their
  // monochrome set in that column. Null there means the set must be calculated, which on a
  // reachable mode happens only for 31h and 32h.
  const bool vga = d == Display::vga || d == Display::vga_mono;
  if (const EgaRegs* r = vga ? row.vga : d == Display::ega_enhanced ? row.ega_enhanced : row.ega)
    return *r;
  // 31h two colours, 32h sixteen: the 640-dot planar set timed for the user size.
  EgaRegs base = vga ? kVga12 : kEga10;
  const bool mono = d == Display::ega_mono || d == Display::vga_mono;
  // Mode 31h swaps in two-colour or monochrome settings, while 32h keeps the sixteen-colour base.
  // Only palette, attribute and graphics registers change, as user_mode_regs handles the timing
  // alone.
  if (row.mode == 0x31 && mono) {
    base.palette = kPalMonoGraphics;
    base.attr = kAttrMonoGraphics;
    base.gc = kGcPlanarMono;
  } else if (row.mode == 0x31) {
    base.palette = kPalTwoColour;
  }
  return user_mode_regs(base, vga, c.user_width, c.user_height);
}

// Scan lines per character in text modes: the font the display's resolution suits.
int text_char_height(Display d) {
  // The result must match the row height in the CRTC tables: 8 lines for 200-line text, 14 for 350
  // and 16 for the VGA's 400, so that 25 rows fill the screen.
  switch (d) {
    case Display::cga:
    case Display::ega_colour: return 8;
    case Display::vga:
    case Display::vga_mono: return 16;
    case Display::none:
    case Display::mda:
    case Display::hercules:
    case Display::ega_enhanced:
    case Display::ega_mono: return 14;
  }
  return 14;
}

}  // namespace

// Returns a pointer into the constant table, so it stays valid, or null for an unknown number.
// Callers must remove the keep-memory bit 80h first, since no row contains it.
const VideoMode* video_mode(uint8_t mode) {
  for (const VideoMode& row : kModes)
    if (row.mode == mode) return &row;
  return nullptr;
}

bool VideoBios::mode_available(Display d, uint8_t mode) {
  const VideoMode* row = video_mode(mode);
  return row != nullptr && (row->displays & on(d)) != 0;
}

// Sets the registers, then the BIOS data area, then clears memory, since the clear works only once
// the new mode has opened its window. Bit 7 of al, as in 83h for mode 3, keeps the memory
// contents.
void VideoBios::set_mode(Machine& m, uint8_t al) {
  const Display d = display(m);
  const uint8_t mode = al & 0x7F;
  const bool keep_memory = (al & 0x80) != 0;
  // An unavailable mode returns before anything is written, so the current screen and data area
  // stay consistent. It also makes the dereference below valid and keeps the CGA's kModeControl
  // index below 8.
  if (!mode_available(d, mode)) return;
  const VideoMode& row = *video_mode(mode);

  const bool ega = m.ega.present();
  const bool vga = d == Display::vga || d == Display::vga_mono;
  const bool mono_display = d == Display::mda || d == Display::hercules || d == Display::ega_mono ||
                            d == Display::vga_mono;
  const bool text = row.layout == Layout::text;
  // A zero in the row stands for a user-resolution mode. Dividing by 8 gives bytes per scan line,
  // the same figure user_mode_regs uses for its displayed width, so an 800-dot screen has 100
  // columns.
  const uint16_t columns =
      row.columns != 0 ? row.columns : static_cast<uint16_t>(m.config().user_width / 8);
  const int lines = text ? 0 : row.lines != 0 ? row.lines : m.config().user_height;
  // User sizes choose a font by height: 600 lines take the 16-line font, and 600 / 16 gives 37
  // whole rows with 8 lines left over. The maximum below keeps at least one row on screens shorter
  // than a character.
  const int char_height = text                  ? text_char_height(d)
                          : row.char_height != 0 ? row.char_height
                          : lines <= 200         ? 8
                          : lines <= 350         ? 14
                                                 : 16;
  const int rows = text ? 25 : std::max(1, lines / char_height);

  // ---- the hardware
  switch (d) {
    case Display::none: return;  // offers no mode
    case Display::mda:
    case Display::hercules:
      // Text; the Hercules configuration switch stays as it is.
      m.out(static_cast<uint16_t>(MonoPort::mode_control),
            static_cast<uint8_t>(kModeControl[7] & ~MonoMode::video_enable));
      // The card was blanked just before this and stays so until the end of set_mode, which hides
      // the unstable picture while the timing is incomplete.
      program_6845(m, kCrtcMono, kCrtcMda);
      break;
    case Display::cga: {
      const uint8_t control = kModeControl[mode];
      m.out(static_cast<uint16_t>(CgaPort::mode_control),
            static_cast<uint8_t>(control & ~CgaMode::video_enable));
      program_6845(m, kCrtcColour, text ? (columns == 40 ? kCrtcCga40 : kCrtcCga80) : kCrtcCgaGraphics);
      m.out(static_cast<uint16_t>(CgaPort::colour_select),
            mode == 6 ? kColourSelectHires : kColourSelect);
      break;
    }
    case Display::ega_colour:
    case Display::ega_enhanced:
    case Display::ega_mono:
    case Display::vga:
    case Display::vga_mono:
      program_ega(m, ega_mode_regs(row, d, m.config()), vga, mono_display);
      // The 200-line modes' palettes name IRGB colours (bit 4 the intensity), the others
      // rgbRGB ones: the VGA's DAC is loaded to match.
      if (vga) {
        // lines is 0 in text modes, so VGA text takes rgb64 and matches kPal350. The 200-line
        // modes, including 4 to 6, take irgb200, where palette value 17h means bright white.
        const DacSet set = mono_display   ? DacSet::mono
                           : lines == 200 ? DacSet::irgb200
                                          : DacSet::rgb64;
        load_dac(m, set);
      }
      break;
  }

  // ---- the BIOS data area
  uint16_t page_size = 0;
  switch (row.layout) {
    case Layout::none: break;
    case Layout::text:
      // Forty columns need 2000 bytes and fit a 2 KB page; eighty need 4000 and take 4 KB.
      page_size = static_cast<uint16_t>(columns * 25 * 2 <= 0x800 ? 0x800 : 0x1000);
      break;
    case Layout::cga4:
    case Layout::cga2: page_size = 0x4000; break;
    case Layout::planar: {
      // Planar pages round up to 8 KB.
      const uint32_t bytes =
          (uint32_t{columns} * static_cast<uint32_t>(lines) + 0x1FFF) & ~0x1FFFu;
      // Mode 0Dh needs 40 * 200 = 8000 bytes and gets 2000h; mode 10h needs 28000 and gets 8000h.
      // The data area field has 16 bits, so a large user screen is capped at FFFFh instead of
      // wrapping to a small number.
      page_size = static_cast<uint16_t>(std::min<uint32_t>(bytes, 0xFFFF));
      break;
    }
  }
  uint16_t equipment =
      static_cast<uint16_t>(m.bda_word(bda::equipment) & ~bda::equipment_video::mask);
  equipment |= mono_display                        ? bda::equipment_video::mono80
               : columns == 40 && text ? bda::equipment_video::colour40
                                                   : bda::equipment_video::colour80;
  m.set_bda_word(bda::equipment, equipment);
  // Stored without the keep-memory bit. That request goes into ega_info further down, and function
  // 0Fh merges it back in when it reports the mode.
  m.set_bda(bda::video_mode, mode);
  m.set_bda_word(bda::columns, columns);
  m.set_bda_word(bda::page_size, page_size);
  m.set_bda_word(bda::page_start, 0);
  for (int p = 0; p < bda::kPages; ++p)
    m.set_bda_word(static_cast<uint16_t>(bda::cursor_position + 2 * p), 0);
  // Start line in the high byte, end line in the low one. Colour text keeps 6-7 even with 14- or
  // 16-line characters, the form written for an 8-line cell.
  m.set_bda_word(bda::cursor_type, mode == 7 ? 0x0B0C : 0x0607);
  m.set_bda(bda::active_page, 0);
  // Later calls read this word to find the status port that resets the attribute flip-flop, so it
  // has to agree with the port select made in program_ega.
  m.set_bda_word(bda::crtc_base, mono_display ? kCrtcMono : kCrtcColour);
  // Modes above 7 have no CGA equivalent and take the value of a similar one: 2Ah as in mode 4 for
  // 40 columns, 1Eh as in mode 6 otherwise.
  m.set_bda(bda::mode_control, mode <= 7 ? kModeControl[mode] : columns == 40 ? 0x2A : 0x1E);
  m.set_bda(bda::cga_palette, mode == 6 ? kColourSelectHires : kColourSelect);
  m.set_bda(bda::rows_minus_one, static_cast<uint8_t>(rows - 1));
  m.set_bda_word(bda::char_height, static_cast<uint16_t>(char_height));
  if (ega) {
    // The memory field is set to 3, the code for 256 KB, which function 12h returns in BL. The
    // whole byte is rebuilt, so a keep-memory bit from an earlier mode set doesn't survive.
    m.set_bda(bda::ega_info,
              static_cast<uint8_t>((3 << bda::ega_info_bits::memory_shift) |
                                   (mono_display ? bda::ega_info_bits::mono_display : 0) |
                                   (keep_memory ? bda::ega_info_bits::no_clear : 0)));
  }

  // ---- video memory, through the mode just set
  if (!keep_memory) {
    // EGA and VGA rows carry their own size, as the window differs by mode: 8000h bytes at B000h
    // or B800h, 10000h at A000h.
    const uint32_t bytes = ega                 ? row.ega_clear
                           : d == Display::cga ? Cga::kMemory
                                               : 0x1000;  // the MDA's 4 KB
    clear_memory(m, row.segment, bytes, text);
  }

  // Display on: the 6845 cards were blanked while their registers changed.
  switch (d) {
    case Display::cga:
      m.out(static_cast<uint16_t>(CgaPort::mode_control), kModeControl[mode]);
      break;
    case Display::mda:
    case Display::hercules:
      m.out(static_cast<uint16_t>(MonoPort::mode_control), kModeControl[7]);
      break;
    case Display::none:
    case Display::ega_colour:
    case Display::ega_enhanced:
    case Display::ega_mono:
    case Display::vga:
    case Display::vga_mono: break;
  }
}

// Clears the video part of the data area, finds the switches and then sets the start-up mode. The
// order is fixed: display() reads the switches from the data area, and set_mode depends on
// display().
void VideoBios::power_on(Machine& m) {
  for (uint16_t off = bda::video_mode; off <= bda::cga_palette; ++off) m.set_bda(off, 0);
  for (uint16_t off = bda::rows_minus_one; off <= bda::ega_switches; ++off) m.set_bda(off, 0);
  m.set_bda_word(bda::equipment,
                 static_cast<uint16_t>(m.bda_word(bda::equipment) & ~bda::equipment_video::mask));
  bells_ = 0;

  if (m.ega.present()) {
    uint8_t switches;
    if (m.ega.vga()) {
      // These constants don't decide the display, since display() asks a VGA directly. They fill
      // the switch byte that function 12h returns in CL.
      switches = m.ega.mono_display() ? 0x0B : 0x09;
    } else {
      // The EGA's four configuration switches, one at a time through input status 0:
      // the clock select names the switch that bit 4 reports.
      switches = 0;
      // Each sensed switch sets its own bit: switches 0 and 3 give 09h, which display() takes as
      // the enhanced display, while 0Ah and above mean monochrome. The trial misc values don't
      // last, as set_mode writes that register again.
      for (int sw = 0; sw < 4; ++sw) {
        m.out(vga_port::misc_write,
              static_cast<uint8_t>(misc_output::ram_enable | misc_output::io_select_colour |
                                   (sw << misc_output::clock_select_shift)));
        if (m.in(vga_port::misc_write)&input_status0::switch_sense)
          switches = static_cast<uint8_t>(switches | (1 << sw));
      }
    }
    m.set_bda(bda::ega_switches, switches);
  }

  // With no adapter, the video fields and the equipment bits simply stay cleared. Otherwise the
  // chosen mode must be one that kModes offers the display, or set_mode would return without doing
  // anything.
  switch (display(m)) {
    case Display::none: return;
    case Display::mda:
    case Display::hercules:
    case Display::ega_mono:
    case Display::vga_mono: set_mode(m, 7); return;
    case Display::cga:
    case Display::ega_colour:
    case Display::ega_enhanced:
    case Display::vga: set_mode(m, 3); return;
  }
}

}  // namespace pcv
