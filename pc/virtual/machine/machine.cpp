#include "pc/virtual/machine/machine.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "pc/pc_blocks.h"

namespace pcv {

namespace {

// What a machine of `config` is built with, or the reason it cannot be.
RomFonts checked_fonts(const Config& config, const RomFonts* loaded_from_same_dir) {
  if (std::string why = check_user_size(config.user_width, config.user_height); !why.empty())
    throw std::runtime_error(why);
  if (loaded_from_same_dir != nullptr) return *loaded_from_same_dir;
  RomFonts fonts;
  fonts.load(config.font_dir);
  return fonts;
}

}  // namespace

Machine::Machine(const Config& config) : Machine(config, checked_fonts(config, nullptr)) {}

void Machine::reset(const Config& config) {
  // Everything that can fail comes before the old machine ends.
  const RomFonts kept = checked_fonts(config, config.font_dir == config_.font_dir ? &fonts : nullptr);
  const Config wanted = config;  // `config` may be this machine's own
  // Nothing is left to fail but memory running out, and no half-built machine may
  // stay behind it.
  [&]() noexcept {
    std::destroy_at(this);
    ::new (static_cast<void*>(this)) Machine(wanted, kept);
  }();
}

Machine::Machine(const Config& config, const RomFonts& loaded) : fonts(loaded), config_(config) {
  const Cards& c = adapter_info(config.adapter).cards;
  mono.reset(c.mono, c.hercules);
  cga.reset(c.cga);
  ega.reset(c.ega, c.vga, c.mono_display, c.enhanced_display);
  video_bios.power_on(*this);
  mouse_driver.install(*this, config.mouse);
}

uint8_t Machine::in(uint16_t port) {
  if (port >= 0x3B0 && port <= 0x3BF) {
    const bool to_mono = mono.present() && (!ega.present() || !ega.mono_io() || port == 0x3B8 ||
                                            port == 0x3BA || port == 0x3BF);
    if (port == 0x3BA) ++io_clock_;
    if (to_mono) return mono.port_in(port, io_clock_);
    if (ega.present() && ega.mono_io()) return ega.port_in(port, io_clock_);
    return 0xFF;
  }
  if (port >= 0x3C0 && port <= 0x3CF) return ega.present() ? ega.port_in(port, io_clock_) : 0xFF;
  if (port >= 0x3D0 && port <= 0x3DF) {
    if (port == 0x3DA) ++io_clock_;
    if (cga.present()) return cga.port_in(port, io_clock_);
    if (ega.present() && !ega.mono_io()) return ega.port_in(port, io_clock_);
    return 0xFF;
  }
  return 0xFF;
}

// Every port but the EGA/VGA's own block, which out() answers.
void Machine::out_other(uint16_t port, uint8_t v) {
  if (port >= 0x3B0 && port <= 0x3DF) video_written_ = true;
  if (port >= 0x3B0 && port <= 0x3BF) {
    const bool ega_mono = ega.present() && ega.mono_io();
    if (mono.present() && (!ega_mono || port == 0x3B8 || port == 0x3BF)) mono.port_out(port, v);
    else if (ega_mono) ega.port_out(port, v);
    return;
  }
  if (port >= 0x3D0 && port <= 0x3DF) {
    if (cga.present()) cga.port_out(port, v);
    else if (ega.present() && !ega.mono_io()) ega.port_out(port, v);
  }
}

void Machine::fill_each_row(uint16_t seg, uint16_t off, uint8_t v, uint16_t count, uint16_t rows,
                            uint16_t step, uint16_t wrap) {
  if (count == 0) return;
  // Runs still open for extension, one per bank of the interleaved layouts at most.
  struct Run {
    uint32_t a, n;
  };
  constexpr int kOpen = 4;
  Run open[kOpen];
  int opened = 0;
  auto add = [&](uint32_t a, uint32_t n) {
    for (int i = 0; i < opened; ++i) {
      if (open[i].a + open[i].n == a) {
        open[i].n += n;
        return;
      }
    }
    if (opened == kOpen) {
      fill_run(open[0].a, v, open[0].n);
      for (int i = 1; i < kOpen; ++i) open[i - 1] = open[i];
      --opened;
    }
    open[opened++] = {a, n};
  };
  pc::blocks::each_row(off, rows, step, wrap, [&](uint16_t o) {
    const uint32_t first = pc::blocks::first_piece(o, count);
    add(phys(seg, o), first);
    if (first < count) add(phys(seg, 0), count - first);
  });
  for (int i = 0; i < opened; ++i) fill_run(open[i].a, v, open[i].n);
}

uint16_t Machine::data_segment_interrupt(uint8_t n, pc::Regs& r) {
  pc::SegRegs s;
  s.ds = s.es = kDataSegment;
  if (n != 0x33) return other_interrupt(n, r, s);
  mouse_driver.call(*this, r, s);
  return r.flags;
}

uint16_t Machine::other_interrupt(uint8_t n, pc::Regs& r, pc::SegRegs& s) {
  switch (n) {
    case 0x10:
      video_bios.int10(*this, r, s);
      break;
    case 0x21:
      console.int21(*this, r, s);
      break;
    default:
      break;  // no handler: the registers come back as they went in
  }
  return r.flags;
}

pc::FarPtr Machine::far_ptr(const void* object, uint16_t size) {
  const auto* base = static_cast<const uint8_t*>(object);
  for (int i = 0; i < window_count_; ++i) {
    if (windows_[i].base == base && windows_[i].size >= size)
      return {0, static_cast<uint16_t>(kDataSegment + i)};
  }
  // Reuse slots round-robin once the table is full; a program holds only a few
  // tables at a time.
  const int slot = window_count_ < kDataWindows
                       ? window_count_++
                       : static_cast<int>(next_window_++ % kDataWindows);
  windows_[slot] = {base, size};
  return {0, static_cast<uint16_t>(kDataSegment + slot)};
}

const uint8_t* Machine::resolve(uint16_t seg, uint16_t off, uint16_t size) const {
  const int slot = seg - kDataSegment;
  if (slot < 0 || slot >= window_count_) return nullptr;
  const DataWindow& w = windows_[slot];
  if (static_cast<uint32_t>(off) + size > w.size) return nullptr;
  return w.base + off;
}

}  // namespace pcv
