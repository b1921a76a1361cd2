// Segments: fixed-point approximation, arcs, splitting and distance.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeometryTestUtil.h"

namespace vexa {
namespace {

// Checks a single segment, which holds two anchors, two control points and a polyline of nodes
// derived from them. The inner nodes are computed in whole 1/10000 mm, so many expected values
// depend on truncation. MakeCurve and MakeARC fill in the nodes at once, whereas after MakeLine
// they wait for ApproximateSegment or a query that needs them. Moving, flipping or rotating
// rebuilds the nodes with the default depth and tolerance, so a custom approximation does not
// survive these calls.
constexpr double pi = std::numbers::pi;

TEST(Segment, CreateIsEmptyLine) {
  TVexaOneSegment s;
  EXPECT_EQ(s.Type_(), SegmentTypeLine);
  EXPECT_FALSE(s.Approximated());
  EXPECT_EQ(s.ApproxNodeCount(), 0);
  // With no nodes at all, even index 0 is out of range and yields (0, 0).
  EXPECT_EQ(s.ApproxNodes(0), (TNodeSimple{0, 0}));
  EXPECT_EQ(s.ApproxNodes(5), (TNodeSimple{0, 0}));
}

TEST(Segment, LineApproximatesToItsAnchors) {
  const struct {
    std::int32_t depth;
    double tol;
  } params[] = {{0, 0.001}, {4, 0}, {6, 1}, {4, 0.001}};
  // Depth and tolerance make no difference to a line: it keeps just its two anchors.
  for (const auto& p : params) {
    SCOPED_TRACE(testing::Message() << "depth " << p.depth << " tol " << p.tol);
    TVexaOneSegment s;
    s.MakeLine(1, 2, 4, 6);
    // MakeLine puts both control points in the middle: (1 + 4) / 2 = 2.5 and (2 + 6) / 2 = 4.
    EXPECT_EQ(s.StartControlNode(), (TNodeSimple{2.5, 4}));
    EXPECT_EQ(s.EndControlNode(), (TNodeSimple{2.5, 4}));
    // The sides 3 and 4 give 5, and this length is available before any approximation.
    EXPECT_EQ(s.LengthFromCDR(), 5.0);
    EXPECT_FALSE(s.Approximated());
    s.ApproximateSegment(p.depth, p.tol);
    ASSERT_EQ(s.ApproxNodeCount(), 2);
    EXPECT_EQ(s.ApproxNodes(0), (TNodeSimple{1, 2}));
    EXPECT_EQ(s.ApproxNodes(1), (TNodeSimple{4, 6}));
    EXPECT_EQ(s.ApproxLength(), 5.0);
    EXPECT_EQ(s.BoundBox(), (TRectDbl{1, 6, 4, 2}));
  }
}

TEST(Segment, NodeAccessOutOfRange) {
  TVexaOneSegment s;
  s.MakeCurve(0, 0, 0, 10, 10, 10, 10, 0);
  const TNodeSimple first = s.ApproxNodes(0);
  // Reading outside the list falls back to the first node, whereas writing outside it does
  // nothing.
  EXPECT_EQ(s.ApproxNodes(-1), first);
  EXPECT_EQ(s.ApproxNodes(s.ApproxNodeCount()), first);
  s.SetApproxNodes(-1, TNodeSimple{99, 99});
  s.SetApproxNodes(s.ApproxNodeCount(), TNodeSimple{99, 99});
  EXPECT_EQ(s.ApproxNodes(0), first);
  s.SetApproxNodes(1, TNodeSimple{5, 5});
  EXPECT_EQ(s.ApproxNodes(1), (TNodeSimple{5, 5}));
}

// Worked by hand in units of 1/10000 mm: every halving truncates toward zero.
TEST(Segment, FixedPointSubdivisionTruncates) {
  TVexaOneSegment s;
  s.SetType_(SegmentTypeCurve);
  s.SetStartNode({0, 0});
  s.SetStartControlNode({0, 1});
  s.SetEndControlNode({1, 1});
  s.SetEndNode({1, 0});
  s.ApproximateSegment(1, 0);
  ASSERT_EQ(s.ApproxNodeCount(), 6);
  // Node 1 is the middle of the first quarter, exactly (429.6875, 3281.25). That quarter has the
  // points (0, 0), (0, 2500), (625, 4375) and (1562, 5625), where 1562.5 has already lost its
  // half. Its last halving gives (156 + 702) / 2 = 429 and (2343 + 4218) / 2 = 3280.5, cut to
  // 3280.
  EXPECT_EQ(s.ApproxNodes(1), (TNodeSimple{429.0 / 10000, 3280.0 / 10000}));
  // The middle of the second quarter: (2578 + 3750) / 2 = 3164 and (6718 + 7343) / 2 = 7030.5, cut
  // to 7030.
  EXPECT_EQ(s.ApproxNodes(2), (TNodeSimple{3164.0 / 10000, 7030.0 / 10000}));
  // The same curve mirrored about x = 0: truncation toward zero mirrors exactly.
  TVexaOneSegment m;
  m.SetType_(SegmentTypeCurve);
  m.SetStartNode({0, 0});
  m.SetStartControlNode({0, 1});
  m.SetEndControlNode({-1, 1});
  m.SetEndNode({-1, 0});
  m.ApproximateSegment(1, 0);
  ASSERT_EQ(m.ApproxNodeCount(), 6);
  // Rounding down would turn -1562.5 into -1563 and break the symmetry.
  EXPECT_EQ(m.ApproxNodes(1), (TNodeSimple{-429.0 / 10000, 3280.0 / 10000}));
}

TEST(Segment, DepthBoundsNodeCount) {
  TVexaOneSegment s;
  s.MakeCurve(0, 0, 0, 50, 50, 50, 50, 0);
  // Depth 0 keeps only the anchors, however curved the segment is.
  s.ApproximateSegment(0, 0);
  EXPECT_EQ(s.ApproxNodeCount(), 2);
  // Depth 1 with tolerance 0 cuts the curve into four quarters and takes one midpoint from each,
  // plus the anchors.
  s.ApproximateSegment(1, 0);
  EXPECT_EQ(s.ApproxNodeCount(), 6);
  s.ApproximateSegment(1, 1e9);  // flat enough at once: one midpoint per half
  EXPECT_EQ(s.ApproxNodeCount(), 4);
  // Full depth 4 gives 32 pieces with one midpoint each, plus the two anchors.
  s.ApproximateSegment(4, 0);
  EXPECT_EQ(s.ApproxNodeCount(), 34);
}

TEST(Segment, QuarterCircleArc) {
  TVexaOneSegment s;
  // The centre is not passed in. It follows from the two ends and the signed angle, here the
  // origin.
  s.MakeARC(100, 0, 0, 100, pi / 2);
  EXPECT_EQ(s.Type_(), SegmentTypeCurve);
  EXPECT_EQ(s.StartNodeType(), 1);
  EXPECT_EQ(s.ApproxNodeCount(), 34);
  EXPECT_EQ(s.LengthFromCDR(), s.ApproxLength());
  // Counter-clockwise about the origin: handles along the tangents, k = 4/3 tan(pi/8) R.
  const double k = 100 * 4.0 / 3.0 * std::tan(pi / 8);
  EXPECT_NEAR(s.StartControlNode().X, 100, 1e-9);
  EXPECT_NEAR(s.StartControlNode().Y, k, 1e-9);
  EXPECT_NEAR(s.EndControlNode().X, k, 1e-9);
  EXPECT_NEAR(s.EndControlNode().Y, 100, 1e-9);
  for (std::int32_t i = 0; i < s.ApproxNodeCount(); ++i) {
    const TNodeSimple p = s.ApproxNodes(i);
    // A cubic quarter circle strays from the true radius by up to about 0.027 percent, so 0.03 is
    // just enough at radius 100.
    EXPECT_NEAR(std::hypot(p.X, p.Y), 100, 0.03) << i;
  }
  EXPECT_NEAR(s.ApproxLength(), 50 * pi, 0.05);
  // Clockwise arc: the centre lies on the other side.
  TVexaOneSegment cw;
  // With +pi/2 the same ends would put the centre at (100, 100).
  cw.MakeARC(0, 100, 100, 0, -pi / 2);
  EXPECT_NEAR(cw.StartControlNode().X, k, 1e-9);
  EXPECT_NEAR(cw.StartControlNode().Y, 100, 1e-9);
}

TEST(Segment, ArcClampsToQuarterAndTinyAngleIsLine) {
  TVexaOneSegment q, big;
  q.MakeARC(10, 0, 0, 10, pi / 2);
  // An angle of 3 is above pi/2 and is cut to it, so both arcs come out identical.
  big.MakeARC(10, 0, 0, 10, 3);
  EXPECT_EQ(big.StartControlNode(), q.StartControlNode());
  EXPECT_EQ(big.EndControlNode(), q.EndControlNode());
  EXPECT_EQ(big.ApproxNodeList(), q.ApproxNodeList());
  TVexaOneSegment line;
  line.MakeARC(0, 0, 10, 0, 0.000005);
  EXPECT_EQ(line.Type_(), SegmentTypeLine);
  EXPECT_EQ(line.StartNodeType(), 1);
  // Here the control points sit on the anchors, unlike after MakeLine, which puts them in the
  // middle.
  EXPECT_EQ(line.StartControlNode(), (TNodeSimple{0, 0}));
  EXPECT_EQ(line.EndControlNode(), (TNodeSimple{10, 0}));
  EXPECT_EQ(line.ApproxNodeCount(), 2);
  EXPECT_EQ(line.LengthFromCDR(), 10.0);
}

TEST(Segment, CreateFromSegmentConvertsPoints) {
  TVexaOneSegment s;
  // The pairs are start, start control, end control and end, in points. Both control points
  // coincide with their anchors, so the result is a line.
  TVexaOneSegment::CreateFromSegment(s, 0, 0, 0, 0, 72, 72, 72, 72);
  EXPECT_EQ(s.Type_(), SegmentTypeLine);
  EXPECT_EQ(s.StartNodeType(), 0);
  EXPECT_EQ(s.EndNodeType(), 0);
  EXPECT_EQ(s.EndNode(), (TNodeSimple{72 * MMPerPoint, 72 * MMPerPoint}));
  EXPECT_FALSE(s.Approximated());
  TVexaOneSegment::CreateFromSegment(s, 0, 0, 10, 0, 72, 72, 72, 72);
  EXPECT_EQ(s.Type_(), SegmentTypeCurve);
  // Each end is judged by itself: the start control point has left its anchor, the end one has
  // not.
  EXPECT_EQ(s.StartNodeType(), 1);
  EXPECT_EQ(s.EndNodeType(), 0);
}

TEST(Segment, CopiesKeepWhatTheyShould) {
  TVexaOneSegment s;
  s.MakeCurve(0, 0, 0, 10, 10, 10, 10, 0);
  s.SetTag(7);
  auto c = s.GetCopy();
  EXPECT_TRUE(c->Approximated());
  EXPECT_EQ(c->ApproxNodeList(), s.ApproxNodeList());
  EXPECT_EQ(c->ApproxLength(), s.ApproxLength());
  EXPECT_EQ(c->BoundBox(), s.BoundBox());
  // GetCopy carries the nodes but not the Tag. GetCopyBeziers, checked below, keeps the Tag and
  // drops the nodes, though it still reports the old length.
  EXPECT_EQ(c->Tag(), 0);
  auto b = s.GetCopyBeziers();
  EXPECT_FALSE(b->Approximated());
  EXPECT_EQ(b->ApproxNodeCount(), 0);
  EXPECT_EQ(b->Tag(), 7);
  EXPECT_EQ(b->EndControlNode(), s.EndControlNode());
  EXPECT_EQ(b->ApproxLength(), s.ApproxLength());
}

TEST(Segment, TransformsReapproximateWithDefaults) {
  TVexaOneSegment s;
  s.MakeCurve(0, 0, 0, 10, 10, 10, 10, 0);
  // Depth 0 leaves two nodes, so the 34 found after the flip prove that they were rebuilt.
  s.ApproximateSegment(0, 0);
  // Mode 3 leaves the control point where it was, yet still triggers the new approximation.
  s.Flip(5, 5, 3);
  EXPECT_EQ(s.StartControlNode(), (TNodeSimple{0, 10}));
  EXPECT_EQ(s.ApproxNodeCount(), 34);  // defaults again
  // Mode 1 maps x to 10 - x, and mode 2 below maps y to 10 - y.
  s.Flip(5, 5, 1);
  EXPECT_EQ(s.StartNode(), (TNodeSimple{10, 0}));
  EXPECT_EQ(s.StartControlNode(), (TNodeSimple{10, 10}));
  s.Flip(5, 5, 2);
  EXPECT_EQ(s.StartControlNode(), (TNodeSimple{10, 0}));
  s.Move(1, 2);
  // The end went from (10, 0) to (0, 0) and (0, 10) in the two flips, then the move added (1, 2).
  EXPECT_EQ(s.EndNode(), (TNodeSimple{1, 12}));
  EXPECT_EQ(s.LengthFromCDR(), s.ApproxLength());
  s.Rotate(0, 0, pi);
  EXPECT_NEAR(s.EndNode().X, -1, 1e-12);
  EXPECT_NEAR(s.EndNode().Y, -12, 1e-12);
}

TEST(Segment, BreakAtPointLineAndClamp) {
  TVexaOneSegment line;
  line.MakeLine(0, 0, 8, 0);
  std::unique_ptr<TVexaOneSegment> a, b;
  line.BreakAtPoint(a, b, 0.25);
  EXPECT_EQ(a->StartNode(), (TNodeSimple{0, 0}));
  EXPECT_EQ(a->EndNode(), (TNodeSimple{2, 0}));
  EXPECT_EQ(b->StartNode(), (TNodeSimple{2, 0}));
  EXPECT_EQ(b->EndNode(), (TNodeSimple{8, 0}));
  // A ratio below 0 is clamped to 0, so the first part shrinks to the start point.
  line.BreakAtPoint(a, b, -3);
  EXPECT_EQ(a->EndNode(), (TNodeSimple{0, 0}));

  TVexaOneSegment curve;
  curve.MakeCurve(0, 0, 0, 10, 10, 10, 10, 0);
  // A ratio above 1 is clamped to 1: the first part is the whole curve, and the second has its
  // points collapsed onto the end.
  curve.BreakAtPoint(a, b, 1.5);
  EXPECT_EQ(a->StartControlNode(), curve.StartControlNode());
  EXPECT_EQ(a->EndControlNode(), curve.EndControlNode());
  EXPECT_EQ(a->EndNode(), curve.EndNode());
  EXPECT_EQ(a->ApproxNodeList(), curve.ApproxNodeList());
  EXPECT_EQ(b->StartNode(), curve.EndNode());
  EXPECT_EQ(b->StartControlNode(), curve.EndNode());
  EXPECT_EQ(b->EndNode(), curve.EndNode());
  EXPECT_EQ(curve.StartControlNode(), (TNodeSimple{0, 10}));  // itself unchanged
}

TEST(Segment, PointPositionMatchesSplitAndUsesTheWalk) {
  TVexaOneSegment curve;
  curve.MakeCurve(0, 0, 0, 10, 10, 10, 10, 0);
  for (double r : {0.1, 0.5, 0.9}) {
    SCOPED_TRACE(r);
    std::unique_ptr<TVexaOneSegment> a, b;
    curve.BreakAtPoint(a, b, r);
    // Splitting and looking up a position must find the same place, or a node inserted at a ratio
    // would miss the point reported for it.
    const TNodeSimple p = curve.GetPointPosition(r);
    EXPECT_NEAR(a->EndNode().X, p.X, 1e-12);
    EXPECT_NEAR(a->EndNode().Y, p.Y, 1e-12);
    EXPECT_EQ(b->StartNode(), a->EndNode());
  }
  // The 511 divisor puts the middle of a symmetric curve slightly past its centre.
  EXPECT_GT(curve.GetPointPosition(0.5).X, 5.0);
  EXPECT_LT(curve.GetPointPosition(0.5).X, 5.05);
  // Ratios 0 and 1 return the anchors themselves, without rounding.
  EXPECT_EQ(curve.GetPointPosition(0), curve.StartNode());
  EXPECT_EQ(curve.GetPointPosition(1), curve.EndNode());
}

TEST(Segment, DistanceRule) {
  TVexaOneSegment line;
  line.MakeLine(0, 0, 10, 0);
  // (5, 3) projects inside the line. (-3, 4) and (13, 4) project beyond its ends, so the distance
  // runs to the nearer anchor: sides 3 and 4 give 5.
  const struct {
    double x, y, d;
  } cases[] = {{5, 3, 3}, {-3, 4, 5}, {13, 4, 5}, {0, 0, 0}, {10, -2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_DOUBLE_EQ(line.GetDistanceToSegment(c.x, c.y), c.d);
  }
  EXPECT_TRUE(line.Approximated());  // approximated on demand
  TVexaOneSegment dot;
  // With all points equal the edges have no length, so projecting onto them must not divide by
  // zero. The distance is then measured to (2, 2).
  dot.MakeCurve(2, 2, 2, 2, 2, 2, 2, 2);
  EXPECT_DOUBLE_EQ(dot.GetDistanceToSegment(5, 6), 5);
}

// Coordinates near the 32-bit limit of 1/10000 mm must not wrap in the midpoint sums.
TEST(Segment, LargeCoordinatesDoNotOverflow) {
  TVexaOneSegment s;
  // 214000 mm is 2140000000 units, just below 2147483647. Adding two such values gives 4280000000,
  // which needs more than 32 bits.
  s.MakeCurve(-214000, -214000, -214000, 214000, 214000, 214000, 214000, -214000);
  ASSERT_EQ(s.ApproxNodeCount(), 34);
  for (const TNodeSimple& p : s.ApproxNodeList()) {
    EXPECT_GE(p.X, -214000);
    EXPECT_LE(p.X, 214000);
    EXPECT_GE(p.Y, -214000);
    EXPECT_LE(p.Y, 214000);
  }
  // Node 16 lies at 31/64 of the curve, next to its top, where y is -214000 + 0.75 * 428000 =
  // 107000.
  const TNodeSimple mid = s.ApproxNodes(16);
  EXPECT_NEAR(mid.Y, 107000, 500);  // the top of the arch, not a wrapped value
  // Absurd and non-finite points still give a bounded polyline between the anchors.
  for (const double v : {1e30, -1e300, std::nan("")}) {
    TVexaOneSegment odd;
    // The odd value goes into one coordinate of each control point, while the anchors stay
    // ordinary and must come back unchanged.
    odd.MakeCurve(0, 0, v, 1, 2, v, 3, 0);
    EXPECT_LE(odd.ApproxNodeCount(), 34);
    EXPECT_EQ(odd.ApproxNodes(0), (TNodeSimple{0, 0}));
    EXPECT_EQ(odd.ApproxNodes(odd.ApproxNodeCount() - 1), (TNodeSimple{3, 0}));
  }
}

}  // namespace
}  // namespace vexa
