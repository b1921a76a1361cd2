// Compact approximation nodes: what is stored reads back bit for bit, in 32-bit units and
// beyond them, and the polyline keeps its ends while the anchors move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "GeometryTestUtil.h"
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
    n.AssignUnits(units.data(), units.size() / 2);
    const TApproxNodeList list(n, first, last);
    ASSERT_EQ(list.size(), units.size() / 2 + 2);
    EXPECT_TRUE(SameBits(list.front(), first));
    EXPECT_TRUE(SameBits(list.back(), last));
    std::vector<TNodeSimple> expected{first};
    for (std::size_t k = 0; k < units.size() / 2; ++k)
      expected.push_back(TNodeSimple{static_cast<double>(units[2 * k]) / 10000,
                                     static_cast<double>(units[2 * k + 1]) / 10000});
    expected.push_back(last);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(SameBits(list[i], expected[i])) << i;
    const TApproxNodes copy = n;
    EXPECT_EQ(TApproxNodeList(copy, first, last), list);
    TApproxNodes moved = std::move(n);
    EXPECT_EQ(TApproxNodeList(moved, first, last), TApproxNodeList(copy, first, last));
    EXPECT_TRUE(n.empty());  // NOLINT(bugprone-use-after-move): a moved list is left empty
    // Kept ends no longer follow the anchors.
    moved.KeepEnds(first, last);
    std::vector<TNodeSimple> read;
    TApproxNodeList(moved, TNodeSimple{5, 5}, TNodeSimple{6, 6}).CopyTo(read);
    EXPECT_EQ(read, expected);
  }
}

TEST(ApproxNodes, SettingANodeKeepsEveryOtherNode) {
  const std::int64_t units[] = {10, 20, 30, 40, 50, 60};
  const TNodeSimple first{-1, -1}, last{9, 9};
  const struct {
    std::size_t index;
    TNodeSimple value;
  } cases[] = {
      {2, {0.5, -0.25}},      // whole units: stays in 32 bits
      {2, {0.123456789, 1}},  // not a whole unit
      {1, {-0.0, 0}},         // the sign of zero is kept
      {3, {1e300, 2}},
      {0, {-7, 7}},  // an end: the polyline's own from then on
      {4, {8, -8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "node " << c.index << " = " << c.value.X);
    TApproxNodes n;
    n.AssignUnits(units, 3);
    std::vector<TNodeSimple> expected;
    TApproxNodeList(n, first, last).CopyTo(expected);
    expected[c.index] = c.value;
    n.Set(c.index, c.value, first, last);
    const TApproxNodeList list(n, first, last);
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(SameBits(list[i], expected[i])) << i;
  }
}

// Moving an anchor leaves the polyline as it was approximated until it is approximated again.
TEST(ApproxNodes, AnchorsMoveAwayFromTheirPolyline) {
  TVexaOneSegment s;
  s.MakeCurve(0, 0, 1, 3, 4, 3, 5, 0);
  const std::vector<TNodeSimple> before = [&] {
    std::vector<TNodeSimple> v;
    s.ApproxNodeList().CopyTo(v);
    return v;
  }();
  s.SetStartNode(TNodeSimple{-2, -2});
  s.SetEndNode(TNodeSimple{9, 1});
  std::vector<TNodeSimple> after;
  s.ApproxNodeList().CopyTo(after);
  EXPECT_EQ(after, before);
  s.MakeLine(1, 1, 2, 2);  // not approximated: the old polyline stays
  s.ApproxNodeList().CopyTo(after);
  EXPECT_EQ(after, before);
  s.ApproximateSegment(4, 0.001);
  s.ApproxNodeList().CopyTo(after);
  EXPECT_EQ(after, (std::vector<TNodeSimple>{{1, 1}, {2, 2}}));
  TVexaOneSegment::CreateFromSegment(s, 0, 0, 0, 0, 72, 72, 72, 72);
  EXPECT_EQ(s.ApproxNodes(1), (TNodeSimple{2, 2}));
  auto moved = s.GetCopy();
  moved->Move(1, 0);
  EXPECT_EQ(moved->ApproxNodes(0), (TNodeSimple{1, 0}));
}

}  // namespace
}  // namespace vexa
