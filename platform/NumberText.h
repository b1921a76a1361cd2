// Numbers as the user reads and types them: the shortest digits that read back as the same
// double, and the readers of typed or stored number texts.
#pragma once

#include <string>
#include <string_view>

namespace vexa {

// A finite value as its shortest round-trip digits with ".", in plain notation for exponents
// from -5 to 14 ("0.0002", "100000", "1.5") and in exponent form beyond ("1e+15"); 0 is "0".
std::string ShortestDecimalText(double value);

// A whole 32-bit number: blanks at the ends, a sign, "$" or "0x" for hexadecimal ("$FFFFFFFF" is -1);
// false (out unchanged) for anything else.
bool TextToInt(std::string_view text, int& out);
// A finite number with "." or "," as decimal separator and blanks at the ends; false (out unchanged)
// for anything else.
bool TextToFloat(std::string_view text, double& out);

}  // namespace vexa
