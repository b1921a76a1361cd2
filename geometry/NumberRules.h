// The number rules every exact computation of the system uses.
#pragma once

#include <cmath>
#include <cstdint>

namespace vexa {

// Nearest integer; an exact half goes to the even neighbour (banker's rounding).
inline std::int64_t Round(double x) {
  return static_cast<std::int64_t>(std::nearbyint(x));  // default mode FE_TONEAREST: ties to even
}

// Drops the fraction, toward zero.
inline std::int64_t Trunc(double x) { return static_cast<std::int64_t>(std::trunc(x)); }

// A length in mm as internal units (0.0001 mm), truncated toward zero; a product within 1e-6 of
// a whole number is that number, so float noise (9.999999999999993 mm) does not lose a unit.
// The caller checks the range (a result that is not finite stays so).
inline double TruncUnits(double mm) {
  const double units = mm * 10000;
  const double whole = std::nearbyint(units);
  return std::fabs(units - whole) <= 1e-6 ? whole : std::trunc(units);
}

// Integer division truncating toward zero (the C++ operator already does, the name keeps intent).
template <typename T>
constexpr T Div(T a, T b) { return a / b; }

// Remainder with the sign of the dividend, the partner of Div.
template <typename T>
constexpr T Mod(T a, T b) { return a % b; }

// Two's-complement wrap of a 64-bit value into 32 bits, only where a rule asks for it.
constexpr std::int32_t Wrap32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// True when v fits a signed 32-bit integer.
constexpr bool FitsInt32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace vexa
