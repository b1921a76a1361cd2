// Compact storage of a segment's approximation nodes.
#include "geometry/ApproxNodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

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

// Freed blocks of inner units by their node count, reused by later approximations on the same
// thread: a selection that drops its nodes shape by shape would otherwise churn the heap.
constexpr std::size_t PooledInnerMax = 64;
constexpr std::size_t PoolBudget = std::size_t{1} << 20;  // bytes kept per thread
thread_local bool PoolGone = false;

struct TUnitPool {
  std::vector<std::int32_t*> Blocks[PooledInnerMax + 1];
  std::size_t Bytes = 0;
  TUnitPool() = default;
  TUnitPool(const TUnitPool&) = delete;
  TUnitPool& operator=(const TUnitPool&) = delete;
  ~TUnitPool() {
    PoolGone = true;
    for (auto& list : Blocks)
      for (std::int32_t* p : list) delete[] p;
  }
};
thread_local TUnitPool Pool;

std::int32_t* NewUnits(std::size_t inner) {
  if (inner <= PooledInnerMax && !PoolGone && !Pool.Blocks[inner].empty()) {
    std::int32_t* p = Pool.Blocks[inner].back();
    Pool.Blocks[inner].pop_back();
    Pool.Bytes -= 8 * inner;
    return p;
  }
  return new std::int32_t[2 * inner];
}

void DeleteUnits(std::int32_t* p, std::size_t inner) {
  if (p && inner <= PooledInnerMax && !PoolGone && Pool.Bytes + 8 * inner <= PoolBudget) {
    Pool.Blocks[inner].push_back(p);
    Pool.Bytes += 8 * inner;
    return;
  }
  delete[] p;
}

}  // namespace

TApproxNodes::TApproxNodes(const TApproxNodes& Other) { *this = Other; }

TApproxNodes::TApproxNodes(TApproxNodes&& Other) noexcept { *this = std::move(Other); }

TApproxNodes& TApproxNodes::operator=(TApproxNodes&& Other) noexcept {
  if (this == &Other) return *this;
  Free();
  FStore = Other.FStore;
  FCount = Other.FCount;
  FMode = Other.FMode;
  Other.FStore.Units = nullptr;
  Other.FCount = 0;
  Other.FMode = TMode::Units;
  return *this;
}

TApproxNodes& TApproxNodes::operator=(const TApproxNodes& Other) {
  if (this == &Other) return *this;
  Free();
  FCount = Other.FCount;
  FMode = Other.FMode;
  const std::size_t stored = Other.StoredNodes();
  if (stored == 0) return *this;
  if (FMode == TMode::Units) {
    FStore.Units = NewUnits(stored);
    std::copy_n(Other.FStore.Units, 2 * stored, FStore.Units);
  } else {
    FStore.Wide = new TNodeSimple[stored];
    std::copy_n(Other.FStore.Wide, stored, FStore.Wide);
  }
  return *this;
}

void TApproxNodes::Free() {
  if (FMode == TMode::Units) DeleteUnits(FStore.Units, InnerCount());
  else delete[] FStore.Wide;
  FStore.Units = nullptr;
  FMode = TMode::Units;
}

void TApproxNodes::clear() {
  Free();
  FCount = 0;
}

void TApproxNodes::AssignUnits(const std::int64_t* Units, std::size_t InnerCount) {
  clear();
  FCount = static_cast<std::uint32_t>(InnerCount + 2);
  if (InnerCount == 0) return;
  if (std::all_of(Units, Units + 2 * InnerCount, FitsUnits)) {
    FStore.Units = NewUnits(InnerCount);
    for (std::size_t k = 0; k < 2 * InnerCount; ++k) FStore.Units[k] = static_cast<std::int32_t>(Units[k]);
    return;
  }
  FStore.Wide = new TNodeSimple[InnerCount];
  FMode = TMode::Wide;
  for (std::size_t k = 0; k < InnerCount; ++k)
    FStore.Wide[k] = TNodeSimple{static_cast<double>(Units[2 * k]) / 10000, static_cast<double>(Units[2 * k + 1]) / 10000};
}

void TApproxNodes::KeepEnds(const TNodeSimple& Start, const TNodeSimple& End) {
  if (FCount == 0 || FMode == TMode::All) return;
  auto* all = new TNodeSimple[FCount];
  for (std::size_t i = 0; i < FCount; ++i) all[i] = At(i, Start, End);
  Free();
  FStore.Wide = all;
  FMode = TMode::All;
}

void TApproxNodes::Widen() {
  const std::size_t inner = InnerCount();
  auto* wide = new TNodeSimple[inner];
  for (std::size_t k = 0; k < inner; ++k)
    wide[k] = TNodeSimple{static_cast<double>(FStore.Units[2 * k]) / 10000,
                          static_cast<double>(FStore.Units[2 * k + 1]) / 10000};
  Free();
  FStore.Wide = wide;
  FMode = TMode::Wide;
}

void TApproxNodes::Set(std::size_t i, const TNodeSimple& v, const TNodeSimple& Start, const TNodeSimple& End) {
  if (FMode != TMode::All && (i == 0 || i + 1 == FCount)) KeepEnds(Start, End);
  if (FMode == TMode::All) {
    FStore.Wide[i] = v;
    return;
  }
  if (FMode == TMode::Units) {
    std::int32_t ux = 0, uy = 0;
    if (UnitsOf(v.X, ux) && UnitsOf(v.Y, uy)) {
      FStore.Units[2 * (i - 1)] = ux;
      FStore.Units[2 * (i - 1) + 1] = uy;
      return;
    }
    Widen();
  }
  FStore.Wide[i - 1] = v;
}

bool operator==(const TApproxNodeList& a, const TApproxNodeList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void TApproxNodeList::CopyTo(std::vector<TNodeSimple>& Out) const {
  Out.resize(size());
  for (std::size_t i = 0; i < Out.size(); ++i) Out[i] = (*this)[i];
}

}  // namespace vexa
