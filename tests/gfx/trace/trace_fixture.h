// Traces of the traced test program (tests/virtual/trace): the recorded bus events as
// short tokens, an expected sequence built from the graphics controller's routines, and
// a comparison that names the first difference.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc_traced_inline.h"

namespace tracetest {

using Tokens = std::vector<std::string>;

inline std::string hex(unsigned v, int digits) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", digits, v);
  return b;
}

// out "3CE=08", in "i3DA", read "r032C", write "w032C=0E" (segment A000; others carry
// theirs: "rB800:0000"), "cli", "sti", interrupt "int10:0006" (number, AX).
inline std::string token(const pctrace::Event& e) {
  auto where = [&] { return e.a == 0xA000 ? hex(e.b, 4) : hex(e.a, 4) + ":" + hex(e.b, 4); };
  switch (e.kind) {
    case pctrace::Kind::out: return hex(e.a, 3) + "=" + hex(e.v, 2);
    case pctrace::Kind::in: return "i" + hex(e.a, 3);
    case pctrace::Kind::read: return "r" + where();
    case pctrace::Kind::write: return "w" + where() + "=" + hex(e.v, 2);
    case pctrace::Kind::cli: return "cli";
    case pctrace::Kind::sti: return "sti";
    case pctrace::Kind::interrupt: return "int" + hex(e.a, 2) + ":" + hex(e.b, 4);
  }
  return "?";
}

// Records what `body` does on the bus.
template <class F>
Tokens record(F&& body) {
  pctrace::Recorder& r = pctrace::g_recorder;
  r.events.clear();
  r.on = true;
  body();
  r.on = false;
  Tokens t;
  for (const pctrace::Event& e : r.events) t.push_back(token(e));
  r.events.clear();
  return t;
}

// The expected bus traffic, built from the controller routines' published writes.
struct Seq {
  Tokens t;
  Seq& out(unsigned port, unsigned v) {
    t.push_back(hex(port, 3) + "=" + hex(v, 2));
    return *this;
  }
  Seq& gc(unsigned index, unsigned v) { return out(0x3CE, index).out(0x3CF, v); }
  Seq& sq(unsigned index, unsigned v) { return out(0x3C4, index).out(0x3C5, v); }
  Seq& mask(unsigned v) { return out(0x3CF, v); }  // the index already on the bit mask
  Seq& rd(unsigned off) {
    t.push_back("r" + hex(off, 4));
    return *this;
  }
  Seq& wr(unsigned off, unsigned v) {
    t.push_back("w" + hex(off, 4) + "=" + hex(v, 2));
    return *this;
  }
  Seq& cli() {
    t.push_back("cli");
    return *this;
  }
  Seq& sti() {
    t.push_back("sti");
    return *this;
  }
  // Latch load, then the write.
  Seq& latched(unsigned off, unsigned v) { return rd(off).wr(off, v); }
  Seq& masked(unsigned m, unsigned off, unsigned v) { return mask(m).latched(off, v); }

  // Rotate/function 0, the mode, full bit mask.
  Seq& ega_mode(unsigned v) { return gc(3, 0x00).gc(5, v).gc(8, 0xFF); }
  Seq& w2() { return ega_mode(0x02); }
  // Type 3: write mode 2 first (bit 3 clear), then function XOR.
  Seq& modify_xor() { return w2().gc(3, 0x18).gc(8, 0xFF); }
  Seq& clean_up() { return sq(2, 0xFF).ega_mode(0x00); }
  Seq& begin(bool xor_mode) { return xor_mode ? modify_xor() : w2(); }
};

// Equal, or one failure naming the first differing event with some context.
inline void expect_trace(const Tokens& got, const Tokens& want) {
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  if (i == got.size() && i == want.size()) return;
  auto around = [i](const Tokens& t) {
    std::string s;
    const size_t from = i > 4 ? i - 4 : 0;
    for (size_t k = from; k < t.size() && k < i + 6; ++k)
      s += (k == i ? "[" : "") + t[k] + (k == i ? "] " : " ");
    return s.empty() ? std::string("(end)") : s;
  };
  ADD_FAILURE() << "traces differ at event " << i << " (" << got.size() << " recorded, "
                << want.size() << " expected)\n  recorded: " << around(got)
                << "\n  expected: " << around(want);
}

}  // namespace tracetest
