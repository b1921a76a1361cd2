// Compact approximation nodes: what is stored reads back bit for bit, in 32-bit units and
// beyond them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/ApproxNodes.h"

namespace vexa {
namespace {

bool SameBits(const TNodeSimple& a, const TNodeSimple& b) {
  return std::signbit(a.X) == std::signbit(b.X) && std::signbit(a.Y) == std::signbit(b.Y) && a == b;
}

TEST(ApproxNodes, UnitsReadBackAsTheSubdivisionsDoubles) {
  const TNodeSimple first{0.12345678901, -3}, last{1e-9, 7.5};
  const std::vector<std::vector<std::int64_t>> cases = {
      {},
      {429, 3280, 3164, 7030},
      {INT32_MAX, INT32_MIN, -1, 0},
      {INT32_MAX + std::int64_t{1}, 0, 5, -5},  // beyond 32 bits: all inner nodes as doubles
      {-4000000000000000, 4000000000000000},
  };
  for (const auto& units : cases) {
    SCOPED_TRACE(testing::Message() << units.size() / 2 << " inner nodes");
    TApproxNodes n;
    n.AssignUnits(first, units.data(), units.size() / 2, last);
    ASSERT_EQ(n.size(), units.size() / 2 + 2);
    EXPECT_TRUE(SameBits(n.front(), first));
    EXPECT_TRUE(SameBits(n.back(), last));
    for (std::size_t k = 0; k < units.size() / 2; ++k)
      EXPECT_TRUE(SameBits(n[k + 1], (TNodeSimple{static_cast<double>(units[2 * k]) / 10000,
                                                   static_cast<double>(units[2 * k + 1]) / 10000})));
    const TApproxNodes copy = n;
    EXPECT_EQ(copy, n);
    TApproxNodes moved = std::move(n);
    EXPECT_EQ(moved, copy);
    EXPECT_TRUE(n.empty());  // NOLINT(bugprone-use-after-move): a moved list is left empty
  }
}

TEST(ApproxNodes, SettingANodeKeepsEveryOtherNode) {
  const std::int64_t units[] = {10, 20, 30, 40, 50, 60};
  const struct {
    std::size_t index;
    TNodeSimple value;
  } cases[] = {
      {2, {0.5, -0.25}},          // whole units: stays in 32 bits
      {2, {0.123456789, 1}},      // not a whole unit
      {1, {-0.0, 0}},             // the sign of zero is kept
      {3, {1e300, std::nan("")}},
      {0, {-7, 7}},
      {4, {8, -8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "node " << c.index << " = " << c.value.X);
    TApproxNodes n;
    n.AssignUnits(TNodeSimple{-1, -1}, units, 3, TNodeSimple{9, 9});
    std::vector<TNodeSimple> expected;
    n.CopyTo(expected);
    expected[c.index] = c.value;
    n.Set(c.index, c.value);
    ASSERT_EQ(n.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (std::isnan(expected[i].Y)) {
        EXPECT_TRUE(std::isnan(n[i].Y));
        EXPECT_EQ(n[i].X, expected[i].X);
      } else {
        EXPECT_TRUE(SameBits(n[i], expected[i])) << i;
      }
    }
  }
}

}  // namespace
}  // namespace vexa
