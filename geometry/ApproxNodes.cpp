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
  // The unit is trusted only after a round trip: 1.5 gives 15000 and reads back as 1.5, while
  // 12.34567 rounds to 123457, reads back as 12.3457 and is refused.
  const double scaled = v * 10000;
  // Written as a negated comparison so that NaN fails too; it also keeps llround and the cast
  // within 32 bits.
  if (!(std::fabs(scaled) < 2147483647.0)) return false;
  const auto k = static_cast<std::int32_t>(std::llround(scaled));
  const double back = static_cast<double>(k) / 10000;
  // Comparing bits instead of values refuses -0.0, which would read back as +0.0.
  if (std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(v)) return false;
  u = k;
  return true;
}

// Freed blocks of inner units by their node count, reused by later approximations on the same
// thread: a selection that drops its nodes shape by shape would otherwise churn the heap.
constexpr std::size_t PooledInnerMax = 64;
constexpr std::size_t PoolBudget = std::size_t{1} << 20;  // bytes kept per thread
// Has no destructor, so it can still be read after this thread's pool is destroyed; nodes freed
// later than that go straight to the heap.
thread_local bool PoolGone = false;

struct TUnitPool {
  // Blocks[n] holds blocks of exactly 2 * n integers, so a block taken from the list always fits
  // its request.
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
  // PoolGone has to be tested before Pool is touched.
  if (inner <= PooledInnerMax && !PoolGone && !Pool.Blocks[inner].empty()) {
    std::int32_t* p = Pool.Blocks[inner].back();
    Pool.Blocks[inner].pop_back();
    // A node takes two 4-byte units, hence 8 bytes; DeleteUnits adds the same amount.
    Pool.Bytes -= 8 * inner;
    return p;
  }
  return new std::int32_t[2 * inner];
}

void DeleteUnits(std::int32_t* p, std::size_t inner) {
  // inner must be the count the block was allocated with, or it lands in the wrong list. A block
  // that would exceed the budget goes back to the heap.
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
  // Must come before FCount is overwritten, because Free derives the size of the old block from
  // it.
  Free();
  FEnds[0] = Other.FEnds[0];
  FEnds[1] = Other.FEnds[1];
  FInner = Other.FInner;
  FCount = Other.FCount;
  FIsWide = Other.FIsWide;
  // Ownership of the block has moved; without this both objects would free it.
  Other.FInner.Units = nullptr;
  Other.FCount = 0;
  Other.FIsWide = false;
  return *this;
}

TApproxNodes& TApproxNodes::operator=(const TApproxNodes& Other) {
  if (this == &Other) return *this;
  Free();
  FEnds[0] = Other.FEnds[0];
  FEnds[1] = Other.FEnds[1];
  FCount = Other.FCount;
  FIsWide = Other.FIsWide;
  const std::size_t inner = Other.InnerCount();
  if (inner == 0) return *this;
  if (FIsWide) {
    FInner.Wide = new TNodeSimple[inner];
    std::copy_n(Other.FInner.Wide, inner, FInner.Wide);
  } else {
    FInner.Units = NewUnits(inner);
    std::copy_n(Other.FInner.Units, 2 * inner, FInner.Units);
  }
  return *this;
}

// Compares the node values, so compact and wide storage of the same polyline are equal.
bool operator==(const TApproxNodes& a, const TApproxNodes& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

// Expects FCount to still describe the stored block, and leaves FCount and the ends as they are
// for the caller to set.
void TApproxNodes::Free() {
  if (FIsWide) delete[] FInner.Wide;
  else DeleteUnits(FInner.Units, InnerCount());
  FInner.Units = nullptr;
  FIsWide = false;
}

void TApproxNodes::clear() {
  Free();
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
  // One coordinate beyond 32 bits, about 214748 mm, makes all inner nodes wide; the two forms are
  // not mixed.
  if (std::all_of(Units, Units + 2 * InnerCount, FitsUnits)) {
    FInner.Units = NewUnits(InnerCount);
    for (std::size_t k = 0; k < 2 * InnerCount; ++k) FInner.Units[k] = static_cast<std::int32_t>(Units[k]);
    return;
  }
  FInner.Wide = new TNodeSimple[InnerCount];
  FIsWide = true;
  for (std::size_t k = 0; k < InnerCount; ++k)
    FInner.Wide[k] = TNodeSimple{static_cast<double>(Units[2 * k]) / 10000, static_cast<double>(Units[2 * k + 1]) / 10000};
}

void TApproxNodes::Widen() {
  const std::size_t inner = InnerCount();
  auto* wide = new TNodeSimple[inner];
  // Inner node k is polyline node k + 1. The nodes are read before Free gives up the block they
  // come from.
  for (std::size_t k = 0; k < inner; ++k) wide[k] = (*this)[k + 1];
  Free();
  FInner.Wide = wide;
  FIsWide = true;
}

void TApproxNodes::Set(std::size_t i, const TNodeSimple& v) {
  if (i == 0) {
    FEnds[0] = v;
    return;
  }
  // The ends are kept as doubles, so a new end value never forces the inner nodes to widen.
  if (i + 1 == FCount) {
    FEnds[1] = v;
    return;
  }
  if (!FIsWide) {
    std::int32_t ux = 0, uy = 0;
    // Both coordinates must be exact before either is written; otherwise the whole inner list is
    // widened and stays wide for later calls.
    if (UnitsOf(v.X, ux) && UnitsOf(v.Y, uy)) {
      FInner.Units[2 * (i - 1)] = ux;
      FInner.Units[2 * (i - 1) + 1] = uy;
      return;
    }
    Widen();
  }
  FInner.Wide[i - 1] = v;
}

void TApproxNodes::CopyTo(std::vector<TNodeSimple>& Out) const {
  Out.resize(FCount);
  for (std::size_t i = 0; i < FCount; ++i) Out[i] = (*this)[i];
}

}  // namespace vexa
