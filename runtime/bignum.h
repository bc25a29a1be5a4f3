// Unsigned integers of up to 4096 bits for the exact conversions between decimal text
// and doubles. Fixed storage, nothing allocated; 32-bit limbs, least significant first.
// Plain C++ apart from one 64-by-32-bit division, so it is tested natively as well.
#pragma once

#include <cstdint>

namespace runtime {

// (hi:lo) / d with hi < d, so that the quotient fits in 32 bits.
inline uint32_t div_rem(uint32_t hi, uint32_t lo, uint32_t d, uint32_t* rem) {
#if defined(__i386__)
  uint32_t q, r;
  __asm__("divl %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
  *rem = r;
  return q;
#else
  const uint64_t n = (static_cast<uint64_t>(hi) << 32) | lo;
  *rem = static_cast<uint32_t>(n % d);
  return static_cast<uint32_t>(n / d);
#endif
}

class BigNum {
 public:
  static constexpr int kLimbs = 128;

  void set(uint32_t v) {
    n_ = v != 0 ? 1 : 0;
    limb_[0] = v;
  }
  bool is_zero() const { return n_ == 0; }
  int limbs() const { return n_; }
  uint32_t limb(int i) const { return limb_[i]; }

  int bit_length() const {
    if (n_ == 0) return 0;
    int bits = 32 * (n_ - 1);
    for (uint32_t top = limb_[n_ - 1]; top != 0; top >>= 1) ++bits;
    return bits;
  }

  // this = this * m + a. Callers keep within capacity (the digit and exponent caps of
  // the conversions see to it).
  void mul_add(uint32_t m, uint32_t a) {
    uint64_t carry = a;
    for (int i = 0; i < n_; ++i) {
      const uint64_t t = static_cast<uint64_t>(limb_[i]) * m + carry;
      limb_[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limb_[n_++] = static_cast<uint32_t>(carry);
  }

  void mul_pow5(int k) {
    constexpr uint32_t kPow5_13 = 1220703125u;  // the largest power of five in 32 bits
    for (; k >= 13; k -= 13) mul_add(kPow5_13, 0);
    uint32_t m = 1;
    for (; k > 0; --k) m *= 5;
    if (m != 1) mul_add(m, 0);
  }

  void shift_left(int bits) {
    if (n_ == 0 || bits == 0) return;
    const int words = bits / 32, b = bits % 32;
    if (b != 0) {
      limb_[n_] = 0;
      for (int i = n_; i > 0; --i)
        limb_[i] = (limb_[i] << b) | (limb_[i - 1] >> (32 - b));
      limb_[0] <<= b;
      if (limb_[n_] != 0) ++n_;
    }
    if (words != 0) {
      for (int i = n_ - 1; i >= 0; --i) limb_[i + words] = limb_[i];
      for (int i = 0; i < words; ++i) limb_[i] = 0;
      n_ += words;
    }
  }

  // Divides by d (nonzero) in place; returns the remainder.
  uint32_t div_small(uint32_t d) {
    uint32_t r = 0;
    for (int i = n_ - 1; i >= 0; --i) limb_[i] = div_rem(r, limb_[i], d, &r);
    trim();
    return r;
  }

  friend int compare(const BigNum& a, const BigNum& b) {
    if (a.n_ != b.n_) return a.n_ < b.n_ ? -1 : 1;
    for (int i = a.n_ - 1; i >= 0; --i)
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    return 0;
  }

  // this -= b, with b <= this.
  void subtract(const BigNum& b) {
    uint32_t borrow = 0;
    for (int i = 0; i < n_; ++i) {
      const uint32_t bi = i < b.n_ ? b.limb_[i] : 0;
      const uint64_t t = static_cast<uint64_t>(limb_[i]) - bi - borrow;
      limb_[i] = static_cast<uint32_t>(t);
      borrow = static_cast<uint32_t>(t >> 63);
    }
    trim();
  }

 private:
  void trim() {
    while (n_ > 0 && limb_[n_ - 1] == 0) --n_;
  }

  int n_ = 0;
  uint32_t limb_[kLimbs + 1] = {};
};

}  // namespace runtime
