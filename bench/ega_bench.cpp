// The EGA/VGA hot paths of the plotting loop against a plain byte store: a graphics
// controller register write (index and data) and one byte written to A000h.
#include <benchmark/benchmark.h>

#include <memory>

#include "pc/pc.h"

namespace {

// A VGA machine installed for the PC interface, in sequential planar memory at A000h.
class Vga {
 public:
  Vga() {
    pcv::Config c;
    c.adapter = pcv::Adapter::vga;
    c.mouse = false;
    m_ = std::make_unique<pcv::Machine>(c);
    pcv::install(m_.get());
    pc::outpw(0x3C4, 0x0604);  // memory mode: sequential, extended
    pc::outpw(0x3C4, 0x0F02);  // map mask: all planes
    pc::outpw(0x3CE, 0x0506);  // misc: graphics at A000h, 64K
    pc::outpw(0x3CE, 0x0005);  // write mode 0
    pc::outpw(0x3CE, 0xFF08);  // bit mask
  }
  ~Vga() { pcv::install(nullptr); }

 private:
  std::unique_ptr<pcv::Machine> m_;
};

uint8_t g_plain[0x10000];

void BM_PlainByteStore(benchmark::State& state) {
  uint16_t off = 0;
  for (auto _ : state) {
    g_plain[off] = static_cast<uint8_t>(off);
    off = static_cast<uint16_t>(off + 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainByteStore);

void BM_GcRegisterWrite(benchmark::State& state) {
  Vga vga;
  uint16_t mask = 0;
  for (auto _ : state) {
    pc::outpw(0x3CE, static_cast<uint16_t>((mask << 8) | 0x08));  // bit mask
    mask = static_cast<uint16_t>((mask + 1) & 0xFF);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GcRegisterWrite);

void BM_A000ByteWrite(benchmark::State& state) {
  Vga vga;
  uint16_t off = 0;
  for (auto _ : state) {
    pc::pokeb(0xA000, off, static_cast<uint8_t>(off));
    off = static_cast<uint16_t>(off + 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_A000ByteWrite);

}  // namespace
