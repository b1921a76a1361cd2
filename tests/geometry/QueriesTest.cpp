// Path queries: nearest point, node insertion, offsets, intersections, parallel path.
#include <gtest/gtest.h>

#include <cmath>

#include "GeometryTestUtil.h"

namespace vexa {
namespace {

using test::Polygon;
using test::Square;

// Checks what a path answers about places on it: the closest point, the point and tangent at a
// given distance, its crossings with another path, and a copy shifted sideways. Many answers
// arrive through reference arguments, which an empty path leaves as they were. AddPoint is the one
// query here that may alter the path, by splitting a segment when the point found is not close to
// an existing node. GetParallelPath returns a new path whose shift exists in the approximated
// nodes but not in the anchors, so approximating that path again undoes it.
TEST(NearestPoint, PerpendicularFootAndOffsets) {
  auto p = Polygon({{0, 0}, {10, 0}, {10, 10}});
  double x = -1, y = -1, off = -1, segOff = -1;
  std::int32_t seg = -1;
  // The foot on segment 1, from (10, 0) to (10, 10), is (10, 4), which is 3 away.
  EXPECT_DOUBLE_EQ(p->GetNearestPoint(13, 4, x, y, off, seg, segOff), 3);
  EXPECT_EQ(seg, 1);
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 4);
  // The offset counts from the path start: 10 for segment 0 plus 4 on segment 1.
  EXPECT_DOUBLE_EQ(off, 14);
  EXPECT_DOUBLE_EQ(segOff, 4);
  // Past the start: the first node.
  EXPECT_DOUBLE_EQ(p->GetNearestPoint(-3, -4, x, y, off, seg, segOff), 5);
  // The foot of (-3, -4) would lie before the segment, so the start node is taken, at distance 5.
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(off, 0);
}

TEST(NearestPoint, TiesKeepTheEarliest) {
  // (5, 5) is as far from the start (0, 0) as from the end (10, 0)... both ends of a V.
  auto p = Polygon({{0, 10}, {5, 0}, {10, 10}});
  double x = 0, y = 0, off = 0, segOff = 0;
  std::int32_t seg = -1;
  // Both ends, (0, 10) and (10, 10), are the square root of 125 away. A later candidate must be
  // strictly closer to win, so the start is kept.
  p->GetNearestPoint(5, 20, x, y, off, seg, segOff);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 10);
  TVexaOnePath empty;
  x = 7;
  seg = 9;
  // With no segment to measure, the starting maximum is returned and the outputs are not written.
  EXPECT_EQ(empty.GetNearestPoint(1, 1, x, y, off, seg, segOff), 2147483647.0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(seg, 9);
}

TEST(AddPoint, SnapsToNearbyNodesOrSplits) {
  auto p = Polygon({{0, 0}, {10, 0}, {10, 10}});
  double rx = 0, ry = 0;
  std::int32_t node = -1;
  p->AddPoint(10.004, 0.003, rx, ry, node);  // 0.003 along segment 1 from its start
  EXPECT_EQ(node, 1);
  EXPECT_EQ(rx, 10);
  EXPECT_EQ(ry, 0);
  // The nearest point is (0.004, 0), close enough to the start to snap to node 0.
  p->AddPoint(0.004, 1, rx, ry, node);
  EXPECT_EQ(node, 0);
  EXPECT_EQ(rx, 0);
  EXPECT_EQ(p->SegmentCount(), 2);
  p->AddPoint(9.995, -1, rx, ry, node);  // within 0.01 of the end of segment 0
  EXPECT_EQ(node, 1);
  EXPECT_EQ(rx, 10);
  EXPECT_EQ(p->SegmentCount(), 2);
  // The foot (4, 0) is far from both ends, so segment 0 is split there. The new node takes index 1
  // and the old node 1 becomes node 2.
  p->AddPoint(4, -2, rx, ry, node);
  EXPECT_EQ(node, 1);
  EXPECT_EQ(rx, 4);
  EXPECT_EQ(ry, 0);
  ASSERT_EQ(p->SegmentCount(), 3);
  EXPECT_EQ(p->Segments(0)->EndNode(), (TNodeSimple{4, 0}));
  EXPECT_EQ(p->Segments(1)->StartNode(), (TNodeSimple{4, 0}));
  EXPECT_EQ(p->Segments(2)->StartNode(), (TNodeSimple{10, 0}));
  // Splitting discards the approximation, yet Length still gives 10 + 10 = 20.
  EXPECT_FALSE(p->Approximated());
  EXPECT_EQ(p->Length(), 20.0);
}

TEST(AddPoint, SnappingKeepsSegmentsSplittingRebuildsFromCopies) {
  auto p = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  for (std::int32_t i = 0; i < p->SegmentCount(); ++i) p->Segments(i)->SetTag(i + 1);
  // This pointer is only good until the split below, which rebuilds the segments.
  const TVexaOneSegment* before = p->Segments(2);
  double rx = 0, ry = 0;
  std::int32_t node = -1;
  p->AddPoint(10, 10.004, rx, ry, node);  // on node 2: nothing changes
  EXPECT_EQ(node, 2);
  EXPECT_EQ(p->Segments(2), before);
  EXPECT_EQ(p->Segments(2)->Tag(), 3);
  p->AddPoint(10, 5, rx, ry, node);  // splits segment 1
  ASSERT_EQ(p->SegmentCount(), 4);
  // The nodes are now (0, 0), (10, 0), (10, 5) and so on, which puts the new one at index 2.
  EXPECT_EQ(node, 2);
  for (std::int32_t i = 0; i < p->SegmentCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p->Segments(i)->Tag(), 0);  // copies do not carry the Tag
  }
  EXPECT_EQ(p->Segments(3)->StartNode(), (TNodeSimple{10, 10}));
  EXPECT_EQ(p->Segments(3)->EndNode(), (TNodeSimple{0, 10}));
}

TEST(AddPoint, SplitsCurvesOnTheCurve) {
  TVexaOnePath p;
  TVexaOneSegment s;
  s.MakeCurve(0, 0, 0, 10, 10, 10, 10, 0);
  p.AddSegment(s);
  double rx = 0, ry = 0;
  std::int32_t node = -1;
  // The arch peaks at y = 7.5, so (5, 9) lies above it and projects to the inside of the curve.
  p.AddPoint(5, 9, rx, ry, node);
  EXPECT_EQ(node, 1);
  ASSERT_EQ(p.SegmentCount(), 2);
  EXPECT_LT(p.DistanceToPoint(rx, ry), 0.01);
  EXPECT_EQ(p.Segments(1)->StartNode(), (TNodeSimple{rx, ry}));
}

TEST(OffsetWalk, PositionAndTangent) {
  auto p = Polygon({{0, 0}, {0, -10}, {5, -10}});
  double x = 0, y = 0;
  // The path goes 10 down and then 5 across. Offset 10 falls on the joint and keeps the tangent of
  // the segment that ends there, while 12 is 2 into the next one. Offsets below 0 or beyond the
  // length of 15 give the end of the path.
  const struct {
    double offset;
    TNodeSimple point;
    double tangent;
  } cases[] = {
      {0, {0, 0}, -90}, {4, {0, -4}, -90}, {10, {0, -10}, -90}, {12, {2, -10}, 0},
      {15, {5, -10}, 0}, {-5, {5, -10}, 0}, {99, {5, -10}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const TNodeSimple r = p->GetPointPositionAt_New(x, y, c.offset);
    EXPECT_EQ(r, c.point);
    EXPECT_EQ(x, c.point.X);
    EXPECT_EQ(y, c.point.Y);
    EXPECT_EQ(p->GetTangentAt_New(c.offset), c.tangent);
  }
  TVexaOnePath empty;
  x = 3;
  y = 4;
  // An empty path returns the x and y that were passed in.
  EXPECT_EQ(empty.GetPointPositionAt_New(x, y, 1), (TNodeSimple{3, 4}));
  EXPECT_EQ(empty.GetTangentAt_New(1), 0.0);
  auto back = Polygon({{0, 0}, {-3, 0}});
  EXPECT_EQ(back->GetTangentAt_New(1), 180.0);
}

TEST(Intersections, SquaresSharingAnEdge) {
  auto a = Square(0, 0, 10, true);
  auto b = Square(10, 0, 10, true);
  const TNodeSimpleArr hits = a->GetIntersections(*b, 0.00001);
  ASSERT_FALSE(hits.empty());
  // At (10, 10) the top edge of a meets the left edge of b, and the right edge of a meets the top
  // edge of b, which makes two hits. The collinear pairs add none.
  int top = 0, bottom = 0;
  for (const TNodeSimple& h : hits) {
    EXPECT_EQ(h.X, 10.0) << h;
    if (h == TNodeSimple{10, 10}) ++top;
    if (h == TNodeSimple{10, 0}) ++bottom;
  }
  EXPECT_GE(top, 2);
  EXPECT_GE(bottom, 2);
  // A negative tolerance gives the same hits.
  EXPECT_EQ(a->GetIntersections(*b, -0.00001), hits);
}

TEST(Intersections, CrossingCurveAndLineInOrder) {
  TVexaOnePath arc;
  TVexaOneSegment s;
  s.MakeCurve(0, 0, 0, 20, 20, 20, 20, 0);
  arc.AddSegment(s);
  TVexaOnePath line;
  line.CreatePathFromTwoPoints(-5, 5, 25, 5);
  const TNodeSimpleArr hits = arc.GetIntersections(line, 0);
  ASSERT_EQ(hits.size(), 2u);
  // Hits follow the path the call is made on.
  EXPECT_LT(hits[0].X, hits[1].X);  // along the arc
  EXPECT_NEAR(hits[0].Y, 5, 1e-12);
  EXPECT_TRUE(line.GetIntersections(*Polygon({{0, 100}, {1, 101}}), 0).empty());
  TVexaOnePath empty;
  EXPECT_TRUE(line.GetIntersections(empty, 0).empty());
}

TEST(ParallelPath, SquareBothSides) {
  // For this vertex order, up the y axis first, true moves the edges outward to -1..11 and false
  // moves them inward to 1..9.
  auto sq = Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  const struct {
    bool right;
    double lo, hi;
  } cases[] = {{true, -1, 11}, {false, 1, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.right);
    auto par = sq->GetParallelPath(1, c.right);
    ASSERT_EQ(par->SegmentCount(), 4);
    // The corners are where neighbouring shifted edges meet: x = -1 and y = 11 join at (-1, 11).
    // Shifting each edge alone would leave gaps or overlaps there.
    const TNodeSimple corners[] = {{c.lo, c.lo}, {c.lo, c.hi}, {c.hi, c.hi}, {c.hi, c.lo}};
    for (std::int32_t i = 0; i < 4; ++i) {
      const TVexaOneSegment& s = *par->Segments(i);
      ASSERT_EQ(s.ApproxNodeCount(), 2);
      EXPECT_NEAR(s.ApproxNodes(0).X, corners[i].X, 1e-12);
      EXPECT_NEAR(s.ApproxNodes(0).Y, corners[i].Y, 1e-12);
      EXPECT_NEAR(s.ApproxNodes(1).X, corners[(i + 1) % 4].X, 1e-12);
      EXPECT_NEAR(s.ApproxNodes(1).Y, corners[(i + 1) % 4].Y, 1e-12);
      EXPECT_EQ(s.StartNode(), sq->Segments(i)->StartNode());  // Bezier data unshifted
    }
    const double side = c.hi - c.lo;
    EXPECT_NEAR(par->Length(), 4 * side, 1e-9);
    // The box of the path follows the shifted nodes, while the box of a segment, checked below,
    // still describes the unshifted edge.
    EXPECT_NEAR(par->BoundBox().Left, c.lo, 1e-12);
    // If this were false, a query that approximates on demand would rebuild the nodes from the
    // anchors and lose the shift.
    EXPECT_TRUE(par->Approximated());
    EXPECT_EQ(par->Segments(0)->BoundBox(), (TRectDbl{0, 10, 0, 0}));
  }
}

TEST(ParallelPath, OpenLineAndReapproximation) {
  // For an edge running along +x, true shifts toward +y and false toward -y.
  auto line = Polygon({{0, 0}, {10, 0}});
  auto par = line->GetParallelPath(2, true);
  ASSERT_EQ(par->Segments(0)->ApproxNodeCount(), 2);
  EXPECT_NEAR(par->Segments(0)->ApproxNodes(0).X, 0, 1e-12);
  EXPECT_NEAR(par->Segments(0)->ApproxNodes(0).Y, 2, 1e-12);
  EXPECT_NEAR(par->Segments(0)->ApproxNodes(1).X, 10, 1e-12);
  EXPECT_NEAR(par->Segments(0)->ApproxNodes(1).Y, 2, 1e-12);
  EXPECT_NEAR(par->Length(), 10, 1e-12);
  par->ApproximatePath(4, 0.001);  // the offset lives only in the nodes
  EXPECT_EQ(par->Segments(0)->ApproxNodes(0), (TNodeSimple{0, 0}));
  auto left = line->GetParallelPath(2, false);
  EXPECT_NEAR(left->Segments(0)->ApproxNodes(1).Y, -2, 1e-12);
}

}  // namespace
}  // namespace vexa
