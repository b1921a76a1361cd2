// Numbers as the user reads them: the shortest digits that read back as the same double.
#pragma once

#include <string>

namespace vexa {

// A finite value as its shortest round-trip digits with ".", in plain notation for exponents
// from -5 to 14 ("0.0002", "100000", "1.5") and in exponent form beyond ("1e+15"); 0 is "0".
std::string ShortestDecimalText(double value);

// A value in fixed notation with the given decimals (0..18) and ".", rounded as a person rounds the
// value's first 15 significant digits (an exact half away from zero): 1.25 with 1 decimal is "1.3",
// 0.15 is "0.2". Values of 1e15 and more in size, NaN and infinities in exponent form.
std::string FixedDecimalText(double value, int decimals);

}  // namespace vexa
