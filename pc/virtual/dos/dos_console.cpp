#include "pc/virtual/dos/dos_console.h"

#include <algorithm>

#include "pc/virtual/bios/bios_data.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {

namespace {

constexpr uint16_t kZeroFlag = 0x0040;

constexpr uint8_t kBel = 0x07, kBs = 0x08, kLf = 0x0A, kCr = 0x0D, kCtrlZ = 0x1A, kEsc = 0x1B;

uint8_t active_page(const Machine& m) { return m.bda(bda::active_page); }

void video_bios(Machine& m, pc::Regs& r) {
  pc::SegRegs s;
  s.ds = s.es = Machine::kDataSegment;
  m.interrupt(0x10, r, s);
}

struct Cursor {
  int row, col;
};

Cursor get_cursor(Machine& m) {
  pc::Regs r;
  r.ah() = 0x03;
  r.bh() = active_page(m);
  video_bios(m, r);
  return {r.dh(), r.dl()};
}

void set_cursor(Machine& m, int row, int col) {
  pc::Regs r;
  r.ah() = 0x02;
  r.bh() = active_page(m);
  r.dh() = static_cast<uint8_t>(row);
  r.dl() = static_cast<uint8_t>(col);
  video_bios(m, r);
}

// Blanks the window from (top, left) to (bottom, right) with the BIOS scroll.
void blank(Machine& m, uint8_t fill, int top, int left, int bottom, int right) {
  pc::Regs r;
  r.ah() = 0x06;
  r.al() = 0;  // the whole window
  r.bh() = fill;
  r.ch() = static_cast<uint8_t>(top);
  r.cl() = static_cast<uint8_t>(left);
  r.dh() = static_cast<uint8_t>(bottom);
  r.dl() = static_cast<uint8_t>(right);
  video_bios(m, r);
}

// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) to the
// PC's colour bits.
constexpr uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// One ESC [ ... m parameter applied to an attribute.
uint8_t with_sgr(uint8_t a, int p) {
  int r = a;
  if (p == 0) r = 0x07;                                          // normal
  else if (p == 1) r = a | 0x08;                                 // bold: intense foreground
  else if (p == 5) r = a | 0x80;                                 // blink
  else if (p == 7) r = (a & 0x88) | ((a & 7) << 4) | ((a >> 4) & 7);  // reverse
  else if (p == 8) r = (a & 0xF0) | ((a >> 4) & 7);              // hidden: foreground = background
  else if (p >= 30 && p <= 37) r = (a & 0xF8) | kAnsiColour[p - 30];
  else if (p >= 40 && p <= 47) r = (a & 0x8F) | (kAnsiColour[p - 40] << 4);
  return static_cast<uint8_t>(r);
}

}  // namespace

BiosScreen bios_screen(const Machine& m) {
  BiosScreen s;
  const uint8_t mode = m.bda(bda::video_mode);
  const bool hercules_graphics = !m.ega.present() && m.mono.present() && m.mono.graphics();
  s.text = (mode <= 3 || mode == 7) && !hercules_graphics;
  if (const uint16_t columns = m.bda_word(bda::columns)) s.columns = columns;
  // The row count is kept by the EGA and later BIOSes only.
  if (const uint8_t last = m.bda(bda::rows_minus_one); m.ega.present() && last) s.rows = last + 1;
  return s;
}

// --- Output -------------------------------------------------------------------------

void DosConsole::teletype(Machine& m, uint8_t ch) {
  const bool ansi_on = m.config().ansi;
  const bool control = ch == kBel || ch == kBs || ch == kLf || ch == kCr;
  if (ansi_on && !control && bios_screen(m).text) {
    // The teletype keeps a cell's attribute: give the cell the driver's first.
    pc::Regs w;
    w.ah() = 0x09;
    w.al() = ch;
    w.bh() = active_page(m);
    w.bl() = attr_;
    w.cx = 1;
    video_bios(m, w);
  }
  pc::Regs r;
  r.ah() = 0x0E;
  r.al() = ch;
  r.bh() = active_page(m);
  r.bl() = ansi_on ? static_cast<uint8_t>(attr_ & 0x0F) : 0x07;  // graphics modes: colour
  video_bios(m, r);
}

void DosConsole::stream_transcript(TranscriptSink* sink) {
  flush_transcript();
  sink_ = sink;
}

void DosConsole::flush_transcript() {
  if (sink_ == nullptr || transcript_.empty()) return;
  sink_->take(transcript_);
  transcript_.clear();
}

void DosConsole::out(Machine& m, uint8_t ch) {
  transcript_.push_back(static_cast<char>(ch));
  if (sink_ != nullptr && (ch == kLf || transcript_.size() >= kPiece)) flush_transcript();
  if (m.config().ansi) ansi(m, ch);
  else teletype(m, ch);
}

void DosConsole::ansi(Machine& m, uint8_t ch) {
  switch (state_) {
    case Ansi::text:
      if (ch == kEsc) state_ = Ansi::escape;
      else teletype(m, ch);
      return;
    case Ansi::escape:
      if (ch == '[') {
        state_ = Ansi::csi;
        params_.fill(0);
        param_count_ = 0;
        return;
      }
      // Not a sequence: both bytes print.
      teletype(m, kEsc);
      if (ch == kEsc) return;  // a new escape begins
      state_ = Ansi::text;
      teletype(m, ch);
      return;
    case Ansi::csi:
      if (ch >= '0' && ch <= '9') {
        if (param_count_ == 0) param_count_ = 1;
        uint16_t& p = params_[param_count_ - 1];
        p = static_cast<uint16_t>(std::min(9999, p * 10 + (ch - '0')));
      } else if (ch == ';') {
        if (param_count_ == 0) param_count_ = 1;
        if (param_count_ < kMaxParams) ++param_count_;
      } else if (ch == kEsc) {
        state_ = Ansi::escape;  // an unfinished sequence gives way to a new one
      } else if (ch >= 0x40 && ch <= 0x7E) {
        state_ = Ansi::text;
        ansi_command(m, ch);
      }
      // Anything else ('=', '?' ...) is part of a sequence this driver does not act on.
      return;
  }
}

void DosConsole::ansi_command(Machine& m, uint8_t final) {
  const auto param = [this](int i, int missing) {
    return (i < param_count_ && params_[i] != 0) ? static_cast<int>(params_[i]) : missing;
  };
  const BiosScreen screen = bios_screen(m);
  const int last_row = screen.rows - 1, last_col = screen.columns - 1;
  // Blanks take the attribute in text modes, the background colour in graphics modes.
  const uint8_t fill = screen.text ? attr_ : static_cast<uint8_t>((attr_ >> 4) & 7);
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      const Cursor c = get_cursor(m);
      const int n = param(0, 1);
      if (final == 'A') set_cursor(m, std::max(0, c.row - n), c.col);
      if (final == 'B') set_cursor(m, std::min(last_row, c.row + n), c.col);
      if (final == 'C') set_cursor(m, c.row, std::min(last_col, c.col + n));
      if (final == 'D') set_cursor(m, c.row, std::max(0, c.col - n));
      return;
    }
    case 'H':
    case 'f':
      set_cursor(m, std::clamp(param(0, 1) - 1, 0, last_row),
                 std::clamp(param(1, 1) - 1, 0, last_col));
      return;
    case 'J':
      if (param(0, 0) == 2) {
        blank(m, fill, 0, 0, last_row, last_col);
        set_cursor(m, 0, 0);
      }
      return;
    case 'K': {
      const Cursor c = get_cursor(m);
      blank(m, fill, c.row, c.col, c.row, last_col);
      set_cursor(m, c.row, c.col);
      return;
    }
    case 'm':
      for (int i = 0; i < std::max(1, param_count_); ++i)
        attr_ = with_sgr(attr_, i < param_count_ ? params_[i] : 0);
      return;
    default:
      return;  // a sequence this driver does not know: swallowed
  }
}

void DosConsole::write_raw(Machine& m, uint8_t ch) {
  m.poll();
  out(m, ch);
}

void DosConsole::write_text(Machine& m, const char* text, size_t n) {
  m.poll();
  for (size_t i = 0; i < n; ++i) {
    const auto ch = static_cast<uint8_t>(text[i]);
    if (ch == kLf) out(m, kCr);
    out(m, ch);
  }
}

// --- Input --------------------------------------------------------------------------

int DosConsole::getch(Machine& m, bool echo) {
  m.poll();
  if (pending_ != 0) {
    const int scan = pending_ - 1;
    pending_ = 0;
    return scan;
  }
  if (!m.wait_key()) throw InputExhausted{};
  const Key k = m.keyboard.pop();
  if (k.ch == 0x00 || k.ch == 0xE0) {
    pending_ = k.scan + 1;
    return 0;
  }
  if (echo) out(m, k.ch);
  return k.ch;
}

int DosConsole::getline(Machine& m, char* buf, int size) {
  m.poll();
  if (buf == nullptr || size <= 0) return -1;  // not even room for the NUL
  reading_line_ = true;
  struct Done {
    bool& on;
    ~Done() { on = false; }
  } done{reading_line_};  // however the line ends, the end of input included
  pending_ = 0;  // half an extended key is no text
  int length = 0;
  for (;;) {
    if (!m.wait_key()) {
      // No more input: a started line is still a line.
      if (length == 0) return -1;
      out(m, kCr);
      out(m, kLf);
      buf[length] = '\0';
      return length;
    }
    const Key k = m.keyboard.pop();
    const uint8_t ch = k.ch;
    if (ch == 0x00 || ch == 0xE0) continue;  // extended keys do not edit the line
    if (ch == kCr) {
      out(m, kCr);
      out(m, kLf);
      buf[length] = '\0';
      return length;
    }
    if (ch == kBs) {
      if (length > 0) {
        --length;
        out(m, kBs);
        out(m, ' ');
        out(m, kBs);
      }
      continue;
    }
    if (ch == kCtrlZ && length == 0) {
      for (uint8_t e : {static_cast<uint8_t>('^'), static_cast<uint8_t>('Z'), kCr, kLf}) out(m, e);
      return -1;
    }
    if (ch < 0x20 && ch != '\t') continue;
    if (length >= size - 1) {
      out(m, kBel);  // the buffer is full: refused
      continue;
    }
    buf[length++] = static_cast<char>(ch);
    out(m, ch);
  }
}

// --- INT 21h ------------------------------------------------------------------------

void DosConsole::int21(Machine& m, pc::Regs& r, pc::SegRegs& s) {
  (void)s;
  switch (r.ah()) {
    case 0x01:  // key with echo
      r.al() = static_cast<uint8_t>(getch(m, true));
      break;
    case 0x02:  // character output
      write_raw(m, r.dl());
      r.al() = r.dl();
      break;
    case 0x06:  // direct console I/O: DL = FFh reads without waiting, else writes DL
      if (r.dl() == 0xFF) {
        if (kbhit(m)) {
          r.al() = static_cast<uint8_t>(getch(m, false));
          r.flags = static_cast<uint16_t>(r.flags & ~kZeroFlag);
        } else {
          r.al() = 0;
          r.flags = static_cast<uint16_t>(r.flags | kZeroFlag);
        }
      } else {
        write_raw(m, r.dl());
        r.al() = r.dl();
      }
      break;
    case 0x07:  // key without echo
    case 0x08:
      r.al() = static_cast<uint8_t>(getch(m, false));
      break;
    case 0x0B:  // input status
      r.al() = kbhit(m) ? 0xFF : 0x00;
      break;
    default:
      break;  // not a console function: the registers stay
  }
}

}  // namespace pcv
