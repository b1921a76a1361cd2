// Numbers as the user reads them: the shortest digits that read back as the same double.
#pragma once

#include <string>

namespace vexa {

// A finite value as its shortest round-trip digits with ".", in plain notation for exponents
// from -5 to 14 ("0.0002", "100000", "1.5") and in exponent form beyond ("1e+15"); 0 is "0".
std::string ShortestDecimalText(double value);

}  // namespace vexa
