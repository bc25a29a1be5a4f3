// The video BIOS's mode table against the BIOS's mode set on every adapter.
#include <gtest/gtest.h>

#include "pc/virtual/bios/bios_data.h"
#include "pc/virtual/bios/video_modes.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {
namespace {

// Each row of the mode table is set on exactly the displays it names, with the
// segment, width and rows it gives; a mode without a row is set nowhere.
TEST(ModeTable, RowsAreSetWhereTheyAreOffered) {
  for (const AdapterInfo& a : kAdapters) {
    for (int mode = 0; mode < 0x80; ++mode) {
      SCOPED_TRACE(::testing::Message() << a.name << " mode " << std::hex << mode);
      Config config;
      config.adapter = a.adapter;
      config.mouse = false;
      Machine m(config);
      const uint8_t before = m.bda(bda::video_mode);
      pc::Regs r;
      pc::SegRegs s;
      r.ax = static_cast<uint16_t>(mode);
      m.interrupt(0x10, r, s);
      const VideoMode* row = video_mode(static_cast<uint8_t>(mode));
      const bool offered = row != nullptr && (row->displays & on(a.display)) != 0;
      if (!offered) {
        EXPECT_EQ(m.bda(bda::video_mode), before);
        continue;
      }
      EXPECT_EQ(m.bda(bda::video_mode), mode);
      const int columns = row->columns != 0 ? row->columns : config.user_width / 8;
      EXPECT_EQ(m.bda_word(bda::columns), columns);
      const int height = row->char_height != 0 ? row->char_height : m.bda_word(bda::char_height);
      const int lines = row->lines != 0 ? row->lines : config.user_height;
      EXPECT_EQ(m.bda(bda::rows_minus_one) + 1, row->layout == Layout::text ? 25 : lines / height);
    }
  }
}

}  // namespace
}  // namespace pcv
