// Compact storage of a segment's approximation nodes.
#include "geometry/ApproxNodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace vexa {

namespace {

bool FitsUnits(std::int64_t u) {
  return u >= std::numeric_limits<std::int32_t>::min() && u <= std::numeric_limits<std::int32_t>::max();
}

// The 32-bit unit whose node value is exactly v, if there is one.
bool UnitsOf(double v, std::int32_t& u) {
  const double scaled = v * 10000;
  if (!(std::fabs(scaled) < 2147483647.0)) return false;
  const auto k = static_cast<std::int32_t>(std::llround(scaled));
  const double back = static_cast<double>(k) / 10000;
  if (std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(v)) return false;
  u = k;
  return true;
}

}  // namespace

TApproxNodes::TApproxNodes(const TApproxNodes& Other) { *this = Other; }

TApproxNodes& TApproxNodes::operator=(const TApproxNodes& Other) {
  if (this == &Other) return *this;
  FEnds[0] = Other.FEnds[0];
  FEnds[1] = Other.FEnds[1];
  FCount = Other.FCount;
  const std::size_t inner = Other.InnerCount();
  FUnits.reset();
  FWide.reset();
  if (Other.FWide) {
    FWide = std::make_unique_for_overwrite<TNodeSimple[]>(inner);
    std::copy_n(Other.FWide.get(), inner, FWide.get());
  } else if (inner > 0) {
    FUnits = std::make_unique_for_overwrite<std::int32_t[]>(2 * inner);
    std::copy_n(Other.FUnits.get(), 2 * inner, FUnits.get());
  }
  return *this;
}

bool operator==(const TApproxNodes& a, const TApproxNodes& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

void TApproxNodes::clear() {
  FUnits.reset();
  FWide.reset();
  FCount = 0;
  FEnds[0] = FEnds[1] = TNodeSimple{};
}

void TApproxNodes::AssignUnits(const TNodeSimple& First, const std::int64_t* Units, std::size_t InnerCount,
                               const TNodeSimple& Last) {
  clear();
  FEnds[0] = First;
  FEnds[1] = Last;
  FCount = static_cast<std::uint32_t>(InnerCount + 2);
  if (InnerCount == 0) return;
  const bool fit = std::all_of(Units, Units + 2 * InnerCount, FitsUnits);
  if (fit) {
    FUnits = std::make_unique_for_overwrite<std::int32_t[]>(2 * InnerCount);
    for (std::size_t k = 0; k < 2 * InnerCount; ++k) FUnits[k] = static_cast<std::int32_t>(Units[k]);
    return;
  }
  FWide = std::make_unique_for_overwrite<TNodeSimple[]>(InnerCount);
  for (std::size_t k = 0; k < InnerCount; ++k)
    FWide[k] = TNodeSimple{static_cast<double>(Units[2 * k]) / 10000, static_cast<double>(Units[2 * k + 1]) / 10000};
}

void TApproxNodes::Widen() {
  const std::size_t inner = InnerCount();
  auto wide = std::make_unique_for_overwrite<TNodeSimple[]>(inner);
  for (std::size_t k = 0; k < inner; ++k) wide[k] = (*this)[k + 1];
  FWide = std::move(wide);
  FUnits.reset();
}

void TApproxNodes::Set(std::size_t i, const TNodeSimple& v) {
  if (i == 0) {
    FEnds[0] = v;
    return;
  }
  if (i + 1 == FCount) {
    FEnds[1] = v;
    return;
  }
  if (!FWide) {
    std::int32_t ux = 0, uy = 0;
    if (UnitsOf(v.X, ux) && UnitsOf(v.Y, uy)) {
      FUnits[2 * (i - 1)] = ux;
      FUnits[2 * (i - 1) + 1] = uy;
      return;
    }
    Widen();
  }
  FWide[i - 1] = v;
}

void TApproxNodes::CopyTo(std::vector<TNodeSimple>& Out) const {
  Out.resize(FCount);
  for (std::size_t i = 0; i < FCount; ++i) Out[i] = (*this)[i];
}

}  // namespace vexa
