// Numbers as the user reads them.
#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vexa {

// Both functions let the library produce digits in scientific form, drop the point and place it
// again from the exponent. ShortestDecimalText starts from the fewest digits that round-trip;
// FixedDecimalText starts from 15 significant digits and rounds them as text, so binary error
// beyond those digits cannot tip a half.
std::string ShortestDecimalText(double value) {
  if (value == 0) return "0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const std::size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exponent = std::atoi(sci.c_str() + e + 1);
  if (exponent < -5 || exponent >= 15) return std::string(negative ? "-" : "") + sci;
  std::string out;
  const int n = static_cast<int>(digits.size());
  // For 0.0002 the digits are "2" and the exponent -4, so three zeros go between. For 1234.5 the
  // exponent 3 puts the point after four digits.
  if (exponent < 0) {
    out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= n) {
    out = digits + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
          digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  return (negative ? "-" : "") + out;
}

std::string FixedDecimalText(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 18);
  char buf[64];
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
    std::snprintf(buf, sizeof buf, "%.14E", value);
    return buf;
  }
  // The 15 significant digits d0..d14 of |value| and the power of ten of d0.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  if (value == 0) exponent = 0;
  // Digits before the point: exponent + 1; kept in all: that plus the decimals.
  const int kept = exponent + 1 + decimals;
  // Even the first digit lies too far right to round up: 0.004 with 1 decimal has kept -1 and
  // becomes zero. With kept 0 the first digit still decides: 0.06 gives "0.1".
  if (kept < 0) {
    digits.assign(1, '0');
    exponent = 0;
  } else if (kept < static_cast<int>(digits.size())) {
    const bool up = digits[static_cast<std::size_t>(kept)] >= '5';
    digits.resize(static_cast<std::size_t>(kept));
    int i = kept - 1;
    for (; up && i >= 0; --i) {
      if (digits[static_cast<std::size_t>(i)] != '9') {
        ++digits[static_cast<std::size_t>(i)];
        break;
      }
      digits[static_cast<std::size_t>(i)] = '0';
    }
    // The carry ran through every kept digit: 9.96 with 1 decimal turns "99" into "00", then "100"
    // with exponent 1, giving "10.0".
    if (up && i < 0) {
      digits.insert(0, 1, '1');
      ++exponent;
    }
  }
  // Place the point: pad with zeros on the left (small values) or the right (short digit runs).
  if (exponent < 0) {
    digits.insert(0, static_cast<std::size_t>(-exponent), '0');
    exponent = 0;
  }
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() < whole + static_cast<std::size_t>(decimals))
    digits.append(whole + static_cast<std::size_t>(decimals) - digits.size(), '0');
  std::string out = digits.substr(0, whole);
  if (decimals > 0) out += "." + digits.substr(whole, static_cast<std::size_t>(decimals));
  // Keeps a negative value that rounds to zero from showing as "-0.0".
  const bool allZero = out.find_first_not_of("0.") == std::string::npos;
  return value < 0 && !allZero ? "-" + out : out;
}

}  // namespace vexa
