// printf's formatting for the DOS build. Floating-point values are printed from their
// exact decimal digits, rounded to nearest with ties to even, so that "%g" and its
// kin give the host library's text for every double.

#include "runtime/runtime.h"

namespace runtime {

namespace {

// Output in pieces through a small buffer, counting what went out.
class Out {
 public:
  Out(Emit emit, void* context) : emit_(emit), context_(context) {}
  // The last, partly filled buffer goes out here, so the text is complete only once the Out object
  // is gone.
  ~Out() { flush(); }
  void put(char c) {
    // A full buffer is emptied before the store, so used_ never passes 96 and `emit` gets at most
    // 96 characters at a time.
    if (used_ == sizeof buf_) flush();
    buf_[used_++] = c;
    // Counted when stored, not when flushed, so count() is right while text still waits in the
    // buffer.
    ++count_;
  }
  void put(const char* s, int n) {
    for (int i = 0; i < n; ++i) put(s[i]);
  }
  void repeat(char c, int n) {
    for (int i = 0; i < n; ++i) put(c);
  }
  int count() const { return count_; }

 private:
  void flush() {
    // `emit` is never called with a length of 0; an empty result makes no call at all.
    if (used_ != 0) emit_(context_, buf_, static_cast<size_t>(used_));
    used_ = 0;
  }
  Emit emit_;
  void* context_;
  char buf_[96];
  int used_ = 0;
  int count_ = 0;
};

// One parsed directive. format() starts a fresh one at every %, so no flag carries over to the
// next.
struct Conversion {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;  // none
  char length = 0;     // 'H' hh, 'h', 'l', 'q' ll/j, 'z', 't', 'L'
  char conv = 0;
};

// Sign or prefix, padding and body laid out in the width.
void pad_out(Out& out, const Conversion& s, const char* prefix, int prefix_len, int body_len,
             bool zero_pad, auto&& body) {
  // body_len must be exactly what body() writes, since the fill is worked out before it runs.
  // Spaces go before the prefix but zeros after it: -42 under "%05d" has a prefix of 1 and a body
  // of 2, so the fill is 2 and the text is "-0042".
  const int fill = s.width > prefix_len + body_len ? s.width - prefix_len - body_len : 0;
  if (!s.left && !zero_pad) out.repeat(' ', fill);
  out.put(prefix, prefix_len);
  if (!s.left && zero_pad) out.repeat('0', fill);
  body();
  if (s.left) out.repeat(' ', fill);
}

// `value` is the magnitude; `negative` matters only for d and i. Digits are collected lowest first
// and written backwards.
void format_integer(Out& out, const Conversion& s, uint64_t value, bool negative) {
  // The longest case is a 64-bit value in octal, 22 digits. A value of 0 leaves n at 0, and its
  // "0" comes from the precision below.
  char digits[24];
  int n = 0;
  const char* hex = s.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  if (s.conv == 'o') {
    for (uint64_t v = value; v != 0; v >>= 3) digits[n++] = static_cast<char>('0' + (v & 7));
  } else if (s.conv == 'x' || s.conv == 'X' || s.conv == 'p') {
    for (uint64_t v = value; v != 0; v >>= 4) digits[n++] = hex[v & 15];
  } else {
    for (uint64_t v = value; v != 0;) {
      uint64_t r = 0;
      v = udivmod64(v, 10, &r);
      digits[n++] = static_cast<char>('0' + r);
    }
  }
  // The default of 1 is what prints a zero value as "0"; an explicit precision of 0 prints it as
  // nothing.
  int precision = s.precision < 0 ? 1 : s.precision;
  // For 8 under "%#o" the digits are "10", n is 2 and precision becomes 3, giving "010". A zero
  // under plain "%#o" has n = 0 and precision 1, so it stays a single "0".
  if (s.conv == 'o' && s.alt && precision <= n) precision = n + 1;  // a leading 0
  const int zeros = precision > n ? precision - n : 0;

  char prefix[2];
  int prefix_len = 0;
  if (s.conv == 'd' || s.conv == 'i') {
    if (negative) prefix[prefix_len++] = '-';
    else if (s.plus) prefix[prefix_len++] = '+';
    else if (s.space) prefix[prefix_len++] = ' ';
  } else if ((s.conv == 'x' || s.conv == 'X') && s.alt && value != 0) {
    prefix[prefix_len++] = '0';
    prefix[prefix_len++] = s.conv;
  } else if (s.conv == 'p') {
    prefix[prefix_len++] = '0';
    prefix[prefix_len++] = 'x';
  }
  // An explicit precision switches the 0 flag off, and the width is then filled with spaces.
  pad_out(out, s, prefix, prefix_len, zeros + n, s.zero && s.precision < 0, [&] {
    out.repeat('0', zeros);
    for (int i = n - 1; i >= 0; --i) out.put(digits[i]);
  });
}

void format_text(Out& out, const Conversion& s, const char* text, int n) {
  pad_out(out, s, "", 0, n, false, [&] { out.put(text, n); });
}

// A double's decimal digits after rounding: d1.d2...dn x 10^exp, n == 0 for zero.
struct Decimal {
  char d[kMaxExactDigits + 1];
  int n = 0;
  int exp = 0;

  // Places above the first digit or below the last stored one read as '0', so callers can ask for
  // any power without checking n.
  char at(int power) const {  // the digit at 10^power
    const int i = exp - power;
    return i >= 0 && i < n ? d[i] : '0';
  }
  // Keeps `keep` significant digits (none, or fewer than none, allowed), rounding the
  // rest off to nearest with ties to even; trailing zeros go.
  void round(int keep) {
    if (keep >= n) return;
    // The first digit lies at least two places below the last one kept, so the value is under a
    // tenth of a unit there and becomes zero: 0.04 under "%.0f" has exp -2 and keep -1.
    if (keep < 0) {
      n = 0;
      return;
    }
    const char first = d[keep];
    bool rest = false;
    for (int i = keep + 1; i < n && !rest; ++i) rest = d[i] != '0';
    // With nothing kept, the digit before the cut counts as an even 0, so 0.5 under "%.0f" gives
    // 0, while 1.5 gives 2.
    const bool odd = keep > 0 && ((d[keep - 1] - '0') & 1) != 0;
    const bool up = first > '5' || (first == '5' && (rest || odd));
    n = keep;
    if (up) {
      // Nines at the end would turn into zeros, so they are dropped instead and the digit before
      // them is raised: 1299 kept to three digits becomes 13.
      int i = n - 1;
      while (i >= 0 && d[i] == '9') --i;
      if (i < 0) {  // 99.9 -> 100, or nothing kept and 0.6 -> 1: a power up
        d[0] = '1';
        n = 1;
        ++exp;
        return;
      }
      ++d[i];
      n = i + 1;
    }
    while (n > 0 && d[n - 1] == '0') --n;
  }
};

// Shared by all calls of format_double; its digits hold only until the next floating conversion.
Decimal decimal;  // work space, as big as a double's digits

void format_double(Out& out, const Conversion& s, double v) {
  const bool upper = s.conv == 'F' || s.conv == 'E' || s.conv == 'G' || s.conv == 'A';
  // The sign is taken from the bits because -0.0 compares equal to 0 and must still print its '-'.
  const uint64_t bits = __builtin_bit_cast(uint64_t, v);
  const bool negative = (bits >> 63) != 0;
  char sign[1] = {'-'};
  int sign_len = 0;
  if (negative) sign[sign_len++] = '-';
  else if (s.plus) sign[sign_len++] = '+';
  else if (s.space) sign[sign_len++] = ' ';

  // An exponent field of all ones means infinity or NaN. These must leave before exact_digits,
  // which takes only finite values, and they are padded with spaces even under the 0 flag. The a
  // and A conversions also send them here.
  if ((bits & 0x7FF0000000000000u) == 0x7FF0000000000000u) {
    const bool nan = (bits & 0x000FFFFFFFFFFFFFu) != 0;
    const char* word = nan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    pad_out(out, s, sign, sign_len, 3, false, [&] { out.put(word, 3); });
    return;
  }

  Decimal& d = decimal;
  d.n = 0;
  d.exp = 0;
  // exact_digits does not take zero; n = 0 stands for it instead.
  if (v != 0.0) d.n = exact_digits(v, d.d, &d.exp);

  const char kind = static_cast<char>(upper ? s.conv - 'A' + 'a' : s.conv);
  int precision = s.precision < 0 ? 6 : s.precision;
  bool exp_style = kind == 'e';
  bool trim = false;
  if (kind == 'g') {
    if (precision == 0) precision = 1;
    // Rounding comes before the choice of style because it can raise the exponent: 999999.5 under
    // "%g" rounds to 1 x 10^6, so x is 6, not 5, and the text is "1e+06".
    d.round(precision);
    const int x = d.n == 0 ? 0 : d.exp;
    exp_style = !(precision > x && x >= -4);
    // For g the precision counts significant digits; from here on it counts digits after the
    // point. With x = 2 and a precision of 6, the fixed style gets 3.
    precision = exp_style ? precision - 1 : precision - 1 - x;
    trim = !s.alt;
  }
  // The argument is a count of significant digits: the first digit plus the fraction, or in fixed
  // style all places from 10^exp down to 10^-precision. 123.456 under "%.2f" has exp 2, keeps 5
  // digits and gives 123.46. After the g branch this changes nothing more.
  if (exp_style) d.round(precision + 1);
  else d.round(d.exp + 1 + precision);
  if (d.n == 0) d.exp = 0;

  // Fraction digits shown: all of the precision, or up to the last nonzero one.
  int frac = precision;
  if (trim) {
    const int lowest = d.n == 0 ? 0 : d.exp - (d.n - 1);  // power of the last digit
    // 0.5 has its last digit at 10^-1 and needs one fraction digit; 1500 has it at 10^2, so needed
    // is -2 and is held at 0.
    const int needed = exp_style ? d.exp - lowest : -lowest;
    frac = needed < 0 ? 0 : needed < frac ? needed : frac;
  }
  const bool point = frac > 0 || s.alt;

  // Fixed style shows at least one digit before the point, so 0.05 starts with "0".
  int int_len = exp_style ? 1 : (d.exp > 0 && d.n != 0 ? d.exp + 1 : 1);
  char exp_text[8];
  int exp_len = 0;
  if (exp_style) {
    exp_text[exp_len++] = upper ? 'E' : 'e';
    int x = d.exp;
    exp_text[exp_len++] = x < 0 ? '-' : '+';
    if (x < 0) x = -x;
    char rev[5];
    int r = 0;
    do {
      rev[r++] = static_cast<char>('0' + x % 10);
      x /= 10;
    } while (x != 0);
    // The exponent has at least two digits: 5 is written "05", 308 stays as it is.
    if (r < 2) rev[r++] = '0';
    while (r > 0) exp_text[exp_len++] = rev[--r];
  }
  // The sum must follow the same branches as the body below, or the padding comes out wrong.
  const int body = int_len + (point ? 1 : 0) + frac + exp_len;
  pad_out(out, s, sign, sign_len, body, s.zero, [&] {
    if (exp_style) {
      // For zero, d[0] may still hold a digit from before, so n decides.
      out.put(d.n == 0 ? '0' : d.d[0]);
      if (point) out.put('.');
      for (int i = 1; i <= frac; ++i) out.put(d.at(d.exp - i));
      out.put(exp_text, exp_len);
    } else {
      for (int p = int_len - 1; p >= 0; --p) out.put(d.at(p));
      if (point) out.put('.');
      for (int i = 1; i <= frac; ++i) out.put(d.at(-i));
    }
  });
}

// "%a": [-]0xh.hhhp[+-]d, the leading digit 1 (0 for zero and subnormals), as many hex
// digits as the value needs or the precision asks, rounded to nearest with ties to even.
void format_hex_double(Out& out, const Conversion& s, double v) {
  const bool upper = s.conv == 'A';
  const uint64_t bits = __builtin_bit_cast(uint64_t, v);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & 0x000FFFFFFFFFFFFFu;  // 13 hex digits
  int lead = biased == 0 ? 0 : 1;
  // A subnormal has the exponent of the smallest normal number and a leading 0; zero itself prints
  // exponent 0.
  int exp = biased == 0 ? (frac == 0 ? 0 : -1022) : biased - 1023;
  int digits = 13;
  if (s.precision < 0) {
    // Without a precision, zero hex digits at the end go: 1.5 has the fraction 8000000000000,
    // which shrinks to 8 and prints as "0x1.8p+0".
    while (digits > 0 && (frac & 15) == 0) {
      frac >>= 4;
      --digits;
    }
  } else if (s.precision < 13) {
    // The bits to drop, from 4 to 52, so both shifts below stay inside 64 bits.
    const int drop = 4 * (13 - s.precision);
    const uint64_t rest = frac & ((uint64_t{1} << drop) - 1);
    const uint64_t half = uint64_t{1} << (drop - 1);
    frac >>= drop;
    digits = s.precision;
    // With no fraction digits kept, the tie looks at the leading digit: 1.5 under "%.0a" is a tie
    // with an odd 1 and becomes "0x2p+0".
    const bool odd = ((digits == 0 ? static_cast<uint64_t>(lead) : frac) & 1) != 0;
    if (rest > half || (rest == half && odd)) {
      ++frac;
      if (frac >> (4 * digits) != 0) {  // 0x1.f -> 0x2.0: the leading digit takes the carry
        frac = 0;
        ++lead;
      }
    }
  }
  const int zeros = s.precision > 13 ? s.precision - 13 : 0;  // asked for beyond the value's own
  const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char prefix[3];
  int prefix_len = 0;
  if ((bits >> 63) != 0) prefix[prefix_len++] = '-';
  else if (s.plus) prefix[prefix_len++] = '+';
  else if (s.space) prefix[prefix_len++] = ' ';
  prefix[prefix_len++] = '0';
  prefix[prefix_len++] = upper ? 'X' : 'x';
  char exp_text[8];
  int exp_len = 0;
  exp_text[exp_len++] = upper ? 'P' : 'p';
  exp_text[exp_len++] = exp < 0 ? '-' : '+';
  char rev[5];
  int r = 0;
  // r == 0 forces one pass, so an exponent of 0 prints "0"; unlike %e there is no second digit.
  for (int e = exp < 0 ? -exp : exp; r == 0 || e != 0; e /= 10) rev[r++] = static_cast<char>('0' + e % 10);
  while (r > 0) exp_text[exp_len++] = rev[--r];
  const bool point = digits + zeros > 0 || s.alt;
  const int body = 1 + (point ? 1 : 0) + digits + zeros + exp_len;
  // The 0x is part of the prefix, so zero padding falls after it: 1.5 under "%012a" gives
  // "0x00001.8p+0".
  pad_out(out, s, prefix, prefix_len, body, s.zero, [&] {
    out.put(hex[lead]);
    if (point) out.put('.');
    for (int i = digits - 1; i >= 0; --i) out.put(hex[(frac >> (4 * i)) & 15]);
    out.repeat('0', zeros);
    out.put(exp_text, exp_len);
  });
}

// Widths and precisions are held to this, so that no length sum can overflow; it is
// far more than any field the program prints (a double's exact digits need 1074).
constexpr int kMaxField = 4095;

// Leaves p after the last digit, even when the number is too large; v stops growing once past the
// limit, at 40959 at most. No digits give 0, which is how "%.f" gets precision 0.
int parse_number(const char*& p) {
  int v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = v > kMaxField ? v : v * 10 + (*p - '0');
  return v > kMaxField ? kMaxField : v;
}

int field(int v) { return v > kMaxField ? kMaxField : v; }

// A directive we do not know: its argument's size is unknown, so nothing after it can
// be read safely. The directive is written out as it stands, where it stands, so that
// the fault shows, and the call ends with printf's error result.
int unknown_directive(Out& out, const char* directive, const char* p, va_list& ap) {
  // p stands on the character that was not understood, which is included unless it is the end of
  // the string.
  out.put(directive, static_cast<int>(p - directive) + (*p != '\0' ? 1 : 0));
  va_end(ap);
  return -1;
}

}  // namespace

int format(Emit emit, void* context, const char* fmt, va_list args) {
  Out out(emit, context);
  va_list ap;
  // Arguments are read from a copy, so the caller's list does not move. Each way out must end the
  // copy; unknown_directive does so for the error returns.
  va_copy(ap, args);
  for (const char* p = fmt; *p != '\0';) {
    if (*p != '%') {
      out.put(*p++);
      continue;
    }
    const char* const directive = p++;
    Conversion s;
    // Flags come in any order and may repeat. A leading 0 is taken here, so it never counts as
    // part of the width.
    for (;; ++p) {
      if (*p == '-') s.left = true;
      else if (*p == '+') s.plus = true;
      else if (*p == ' ') s.space = true;
      else if (*p == '#') s.alt = true;
      else if (*p == '0') s.zero = true;
      else break;
    }
    if (*p == '*') {
      ++p;
      const int w = va_arg(ap, int);
      // A negative width means left-aligned. It is compared with the limit before being negated,
      // since the lowest int has no positive counterpart.
      if (w < 0) {
        s.left = true;
        s.width = w < -kMaxField ? kMaxField : -w;
      } else {
        s.width = field(w);
      }
    } else {
      s.width = parse_number(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        const int pr = va_arg(ap, int);
        // A negative precision from an argument counts as none given.
        s.precision = pr < 0 ? -1 : field(pr);
      } else {
        s.precision = parse_number(p);
      }
    }
    switch (*p) {
      case 'h':
        s.length = p[1] == 'h' ? 'H' : 'h';
        p += s.length == 'H' ? 2 : 1;
        break;
      case 'l':
        s.length = p[1] == 'l' ? 'q' : 'l';
        p += s.length == 'q' ? 2 : 1;
        break;
      case 'j':
        s.length = 'q';
        ++p;
        break;
      case 'z':
      case 't':
      case 'L':
        s.length = *p++;
        break;
      default:
        break;
    }
    s.conv = *p;
    if (s.left) s.zero = false;
    switch (s.conv) {
      case 'd':
      case 'i': {
        int64_t v = 0;
        switch (s.length) {
          // Small types arrive promoted to int, so they are read as int and then narrowed: 300
          // under "%hhd" prints 44.
          case 'H': v = static_cast<signed char>(va_arg(ap, int)); break;
          case 'h': v = static_cast<short>(va_arg(ap, int)); break;
          case 'l': v = va_arg(ap, long); break;
          case 'q': v = va_arg(ap, long long); break;
          case 'z':
          case 't': v = va_arg(ap, ptrdiff_t); break;
          default: v = va_arg(ap, int); break;
        }
        // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude does
        // not fit the signed type.
        const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        format_integer(out, s, magnitude, v < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v = 0;
        switch (s.length) {
          case 'H': v = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
          case 'h': v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
          case 'l': v = va_arg(ap, unsigned long); break;
          case 'q': v = va_arg(ap, unsigned long long); break;
          case 'z':
          case 't': v = va_arg(ap, size_t); break;
          default: v = va_arg(ap, unsigned); break;
        }
        format_integer(out, s, v, false);
        break;
      }
      case 'p': {
        const void* ptr = va_arg(ap, void*);
        if (ptr == nullptr) {
          format_text(out, s, "(nil)", 5);
        } else {
          s.plus = s.space = false;
          format_integer(out, s, reinterpret_cast<uintptr_t>(ptr), false);
        }
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(ap, int));
        format_text(out, s, &c, 1);
        break;
      }
      case 's': {
        const char* text = va_arg(ap, const char*);
        // "(null)" is six characters; a precision too small for all of it gives an empty text
        // rather than a piece.
        if (text == nullptr) text = s.precision < 0 || s.precision >= 6 ? "(null)" : "";
        // The precision is tested before the character is read, so text with a precision needs no
        // terminator within that length.
        int n = 0;
        while ((s.precision < 0 || n < s.precision) && text[n] != '\0') ++n;
        format_text(out, s, text, n);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        if (s.length == 'L') return unknown_directive(out, directive, p, ap);  // no long double
        const double v = va_arg(ap, double);
        if ((s.conv == 'a' || s.conv == 'A') &&
            (__builtin_bit_cast(uint64_t, v) & 0x7FF0000000000000u) != 0x7FF0000000000000u)
          format_hex_double(out, s, v);
        else
          format_double(out, s, v);
        break;
      }
      case 'n': {
        // Includes characters still in the buffer; the directive itself writes none.
        const int n = out.count();
        switch (s.length) {
          case 'H': *va_arg(ap, signed char*) = static_cast<signed char>(n); break;
          case 'h': *va_arg(ap, short*) = static_cast<short>(n); break;
          case 'l': *va_arg(ap, long*) = n; break;
          case 'q': *va_arg(ap, long long*) = n; break;
          case 'z':
          case 't': *va_arg(ap, ptrdiff_t*) = n; break;
          default: *va_arg(ap, int*) = n; break;
        }
        break;
      }
      case '%':
        out.put('%');
        break;
      default:
        return unknown_directive(out, directive, p, ap);
    }
    // Steps over the conversion letter. An end of string in its place has already returned through
    // the default case.
    ++p;
  }
  va_end(ap);
  return out.count();
}

}  // namespace runtime
