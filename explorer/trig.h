// Sine and cosine of the project's own, the same bits on every build: correctly
// rounded (round to nearest) except within about 2^-100 relative of a tie between
// two doubles, for every finite argument. Plain double arithmetic only (sums and
// products rounded to double, no fused multiply-add), so that the Linux build's SSE2
// and the DOS build's x87 at 53-bit precision give the same results.
#pragma once

namespace explorer {

double sine(double x);
double cosine(double x);

}  // namespace explorer
