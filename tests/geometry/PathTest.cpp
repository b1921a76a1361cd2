// Paths: closure, area, point in path, node editing, copies and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeometryTestUtil.h"

namespace vexa {
namespace {

using test::Polygon;
using test::Square;

TEST(Path, CreateIsEmpty) {
  TVexaOnePath p;
  EXPECT_FALSE(p.Closed());
  EXPECT_EQ(p.SegmentCount(), 0);
  EXPECT_EQ(p.ArrayOfNodesCount(), 0);
  EXPECT_EQ(p.Type_(), 0);
  EXPECT_EQ(p.Color().Fill, 0);
  EXPECT_EQ(p.Color().Width, 0.0);
  // With no segment there is no nearest point; the answer is the largest 32-bit integer, so an
  // empty path loses any comparison for the smallest distance.
  EXPECT_EQ(p.DistanceToPoint(1, 1), 2147483647.0);
  EXPECT_EQ(p.Area(), 0.0);
}

// The colour record comes back whole, whatever of it is set, also through copies.
TEST(Path, ColorRecordsComeBackWhole) {
  // Three kinds of record: every field set, only basic fields set, and one that differs from the
  // default by nothing but the sign of a zero.
  TShapeColor full;
  full.Fill = 255;
  full.Outline = -1;
  full.Width = 0.25;
  full.FillName = "Red";
  full.mPrice = -0.0;
  full.sIndex = 3;
  full.sPathPrice = 1.5;
  TShapeColor plain;
  plain.Fill = 7;
  plain.Width = -0.0;
  TShapeColor signedZero;
  signedZero.mPrice = -0.0;
  for (const TShapeColor& c : {full, plain, signedZero, TShapeColor{}}) {
    SCOPED_TRACE(c.Fill);
    TVexaOnePath p;
    // The full record goes in first, so the second call must also clear what the new one leaves at
    // its default; "Red" must not survive under an empty record.
    p.SetColor(full);
    p.SetColor(c);
    EXPECT_EQ(p.Color(), c);
    // -0.0 and 0.0 compare equal, so the signs have to be checked on their own.
    EXPECT_EQ(std::signbit(p.Color().mPrice), std::signbit(c.mPrice));
    EXPECT_EQ(std::signbit(p.Color().Width), std::signbit(c.Width));
    EXPECT_EQ(p.GetCopy()->Color(), c);
    EXPECT_EQ(p.GetCopyBeziers()->Color(), c);
    // Replaces fill, outline and width only; the name, the prices and the index stay as they were.
    p.ColorSet(1, 2, 3);
    TShapeColor changed = c;
    changed.Fill = 1;
    changed.Outline = 2;
    changed.Width = 3;
    EXPECT_EQ(p.Color(), changed);
  }
}

TEST(Path, SignedAreaOfSquares) {
  // With y pointing up, clockwise paths have a positive area and counter-clockwise ones a negative
  // area. The rectangle below comes out at -200, so it is built counter-clockwise; its length is 2
  // * (20 + 10) = 60.
  auto cw = Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
  EXPECT_TRUE(cw->Closed());
  EXPECT_EQ(cw->Area(), 1.0);
  auto ccw = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  EXPECT_EQ(ccw->Area(), -1.0);
  TVexaOnePath r;
  r.CreatePathRectangle(0, 10, 20, 0);
  EXPECT_EQ(r.Area(), -200.0);
  EXPECT_EQ(r.Length(), 60.0);
  EXPECT_EQ(r.LengthFromCDR(), 60.0);
}

TEST(Path, AlmostClosedIsOpen) {
  // The last point misses the first by 1e-12. Closure is an exact comparison without tolerance,
  // and an open path has no area and no inside.
  auto p = Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {1e-12, 0}});
  EXPECT_FALSE(p->Closed());
  EXPECT_EQ(p->Area(), 0.0);
  for (const TNodeSimple q : {TNodeSimple{5, 5}, TNodeSimple{1, 1}, TNodeSimple{9, 2}})
    EXPECT_FALSE(p->IsPointInsidePath(q.X, q.Y)) << q;
}

TEST(Path, PointsOnTheEdgesOfTheUnitSquare) {
  auto sq = Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
  // The right and top edges belong to the square, the left and bottom edges do not, so (1, 1) is
  // inside and (0, 0) is outside. Of two squares side by side, a point on the shared edge
  // therefore lies in just one.
  const struct {
    double x, y;
    bool inside;
  } cases[] = {
      {0.5, 1, true},  {1, 0.5, true},   {0.5, 0, false},  {0, 0.5, false}, {0.5, 0.5, true},
      {1.5, 0.5, false}, {0.5, 1.0001, false}, {0, 0, false}, {1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(sq->IsPointInsidePath(c.x, c.y), c.inside);
  }
}

TEST(Path, ScanLineThroughNodes) {
  // A diamond: the scan line through its left and right corners, and through the top.
  auto d = Polygon({{0, 0}, {-5, 5}, {0, 10}, {5, 5}, {0, 0}});
  // At y = 5 the scan line meets the corners (-5, 5) and (5, 5), where two segments join. Counting
  // such a corner once for each segment would turn inside into outside.
  EXPECT_TRUE(d->IsPointInsidePath(0, 5));
  EXPECT_TRUE(d->IsPointInsidePath(-4.9, 5));
  EXPECT_FALSE(d->IsPointInsidePath(0, 10.5));
  // A concave notch: the point lies on the bound box edge but outside the contour.
  auto u = Polygon({{0, 0}, {0, 10}, {3, 10}, {3, 4}, {7, 4}, {7, 10}, {10, 10}, {10, 0}, {0, 0}});
  // The notch runs from x = 3 to 7 and down to y = 4: (5, 7) lies within the bound box but in the
  // notch, (5, 3) lies in the solid part below it.
  EXPECT_FALSE(u->IsPointInsidePath(5, 10));
  EXPECT_FALSE(u->IsPointInsidePath(5, 7));
  EXPECT_TRUE(u->IsPointInsidePath(5, 3));
  EXPECT_FALSE(u->IsPointInsidePath(11, 3));
}

TEST(Path, ArrayOfNodes) {
  TVexaOnePath p;
  TVexaOneSegment s;
  s.MakeCurve(0, 0, 1, 1, 2, 1, 3, 0);
  p.AddSegment(s);
  s.MakeLine(3, 0, 5, 0);
  p.AddSegment(s);
  // The first segment gives four nodes and each further one three, since its start is the previous
  // end: 4 + 3 = 7. A line has control nodes too, both at its middle, here (4, 0).
  ASSERT_EQ(p.ArrayOfNodesCount(), 7);
  const TNodeSimple expected[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 0}, {4, 0}, {5, 0}};
  for (std::int32_t i = 0; i < 7; ++i) EXPECT_EQ(p.ArrayOfNodes(i), expected[i]) << i;
  // An index out of range gives the origin instead of failing.
  EXPECT_EQ(p.ArrayOfNodes(-1), (TNodeSimple{0, 0}));
  EXPECT_EQ(p.ArrayOfNodes(7), (TNodeSimple{0, 0}));
}

TEST(Path, AddSegmentStoresACopy) {
  TVexaOnePath p;
  {
    TVexaOneSegment s;
    s.MakeLine(0, 0, 1, 0);
    p.AddSegment(s);
    // Changes the segment after it was added, and the block then ends its life; the path must
    // notice neither.
    s.MakeLine(5, 5, 6, 6);
  }
  EXPECT_EQ(p.Segments(0)->EndNode(), (TNodeSimple{1, 0}));
  TVexaOneSegment r;
  r.MakeLine(0, 0, 2, 0);
  p.SetSegments(0, r);
  EXPECT_NE(p.Segments(0), &r);
  EXPECT_EQ(p.Segments(0)->EndNode(), (TNodeSimple{2, 0}));
}

TEST(Path, ClosePathAndAppendLine) {
  TVexaOnePath empty;
  // An empty path has no end to continue from, so nothing is added, but the path is still returned
  // to allow chaining.
  EXPECT_EQ(&empty.AppendPathLineSegment(3, 3, false), &empty);
  EXPECT_EQ(empty.SegmentCount(), 0);
  empty.ClosePath();
  EXPECT_EQ(empty.SegmentCount(), 0);

  auto p = Polygon({{0, 0}, {0, 10}});
  // With true the point is an offset from the current end: (0, 10) plus (10, 0) gives (10, 10).
  // With false it is the position itself, so the next line ends at (10, 0).
  p->AppendPathLineSegment(10, 0, true).AppendPathLineSegment(10, 0, false);
  ASSERT_EQ(p->SegmentCount(), 3);
  EXPECT_EQ(p->Segments(1)->EndNode(), (TNodeSimple{10, 10}));
  EXPECT_TRUE(p->Segments(2)->Approximated());
  EXPECT_FALSE(p->Closed());
  p->ClosePath();
  EXPECT_TRUE(p->Closed());
  EXPECT_EQ(p->SegmentCount(), 4);
  // Already closed, so no second closing line of zero length is added.
  p->ClosePath();
  EXPECT_EQ(p->SegmentCount(), 4);
}

// A segment added after the path was approximated still counts in the measures.
TEST(Path, ClosingLineAfterApproximationCounts) {
  auto p = Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  // Measures the path while it is open, with area 0. ClosePath then adds the line from (10, 0) to
  // (0, 0), and the earlier result must not be reused: the point (5, -1) is 1 away from just that
  // line.
  p->ApproximatePath(4, 0.001);
  EXPECT_EQ(p->Area(), 0.0);
  p->ClosePath();
  EXPECT_EQ(p->Area(), 100.0);
  EXPECT_TRUE(p->IsPointInsidePath(5, 5));
  EXPECT_EQ(p->DistanceToPoint(5, -1), 1.0);
}

TEST(Path, LengthApproximatesOnDemand) {
  TVexaOnePath p;
  // A 3-4-5 triangle, so the length is exactly 5. Asking for it is enough to approximate the path.
  p.CreatePathFromTwoPoints(0, 0, 3, 4);
  EXPECT_FALSE(p.Approximated());
  EXPECT_EQ(p.LengthFromCDR(), 5.0);
  EXPECT_EQ(p.Length(), 5.0);
  EXPECT_TRUE(p.Approximated());
  p.SetLength(9);
  EXPECT_EQ(p.Length(), 9.0);  // stored value while approximated
}

TEST(Path, CircleRunsCounterClockwise) {
  TVexaOnePath c;
  c.CreatePathCircle(5, 6, 10);
  ASSERT_EQ(c.SegmentCount(), 4);
  EXPECT_TRUE(c.Closed());
  // Starts at the top, the centre (5, 6) plus the radius 10. The negative area below shows the
  // direction.
  EXPECT_EQ(c.Segments(0)->StartNode(), (TNodeSimple{5, 16}));
  EXPECT_NEAR(c.Area(), -std::numbers::pi * 100, 0.5);
  EXPECT_NEAR(c.Length(), 2 * std::numbers::pi * 10, 0.01);
  EXPECT_EQ(c.LengthFromCDR(), c.Length());
  // The nodes lie on Bezier curves, which follow a circle only closely, hence the tolerances.
  for (const TNodeSimple& n : test::AllNodes(c)) EXPECT_NEAR(std::hypot(n.X - 5, n.Y - 6), 10, 0.05) << n;
  EXPECT_NEAR(c.BoundBox().Left, -5, 0.01);
  EXPECT_NEAR(c.BoundBox().Top, 16, 1e-9);
}

TEST(Path, CopiesAndTheirFlags) {
  auto p = Square(0, 0, 10, true);
  p->ApproximatePath(4, 0.001);
  p->SetName("n");
  p->SetTag(3);
  p->SetTagFloat(1.5);
  p->SetParentCount(2);
  // A value unlike the true length of 40, to show that the copy takes the source's Length and not
  // this one.
  p->SetLengthFromCDR(77);
  p->ColorSet(255, 65280, 0.5);
  auto c = p->GetCopy();
  EXPECT_TRUE(c->Approximated());
  EXPECT_EQ(c->LengthFromCDR(), 40.0);  // the source's Length
  EXPECT_EQ(c->Name(), "n");
  EXPECT_EQ(c->Tag(), 3);
  EXPECT_EQ(c->TagFloat(), 1.5);
  EXPECT_EQ(c->ParentCount(), 2);
  EXPECT_EQ(c->Color(), p->Color());
  EXPECT_EQ(c->BoundBox(), p->BoundBox());
  EXPECT_EQ(test::AllNodes(*c), test::AllNodes(*p));
  // Copies the curves without their polyline, so there are no approximation nodes until a measure
  // such as Area asks for them.
  auto b = p->GetCopyBeziers();
  EXPECT_FALSE(b->Approximated());
  EXPECT_EQ(b->Segments(0)->ApproxNodeCount(), 0);
  EXPECT_EQ(b->Area(), 100.0);  // approximates on demand
}

TEST(Path, TransformsFlipTheAreaSign) {
  auto p = Square(0, 0, 10, true);
  EXPECT_EQ(p->Area(), 100.0);
  // Mode 1 mirrors in x: 0 to 10 becomes -10 to 0. Mode 2 below mirrors in y about 5, which leaves
  // the box alone. Each flip reverses the direction of travel and with it the sign of the area;
  // moving and rotating keep it.
  p->Flip(0, 0, 1);
  EXPECT_EQ(p->Area(), -100.0);
  EXPECT_EQ(p->BoundBox(), (TRectDbl{-10, 10, 0, 0}));
  p->Flip(0, 5, 2);
  EXPECT_EQ(p->Area(), 100.0);
  p->Move(10, 0);
  EXPECT_EQ(p->BoundBox(), (TRectDbl{0, 10, 10, 0}));
  // A quarter turn takes (x, y) to (-y, x), so positive angles run counter-clockwise and the left
  // side ends at -10.
  p->Rotate(0, 0, std::numbers::pi / 2);
  EXPECT_NEAR(p->Area(), 100.0, 1e-9);
  EXPECT_NEAR(p->BoundBox().Left, -10, 1e-9);
}

TEST(Path, MoveNodeWrapsOnClosedPaths) {
  auto closed = Square(0, 0, 10, true);
  // MoveNode takes an offset. On a closed path the index after the last segment means node 0,
  // which is stored twice, as the start of segment 0 and the end of segment 3. Both have to move,
  // otherwise the exact closure is lost.
  closed->MoveNode(closed->SegmentCount(), 1, 2);
  EXPECT_EQ(closed->Segments(0)->StartNode(), (TNodeSimple{1, 2}));
  EXPECT_EQ(closed->Segments(3)->EndNode(), (TNodeSimple{1, 2}));
  EXPECT_TRUE(closed->Closed());
  EXPECT_TRUE(closed->Approximated());

  auto open = Polygon({{0, 0}, {0, 10}, {10, 10}});
  // On an open path index 2 is the end node and has no partner: (10, 10) plus (1, 1) gives (11,
  // 11), and the start stays. Node 1 is shared, so both its segments follow.
  open->MoveNode(2, 1, 1);
  EXPECT_EQ(open->Segments(1)->EndNode(), (TNodeSimple{11, 11}));
  EXPECT_EQ(open->Segments(0)->StartNode(), (TNodeSimple{0, 0}));
  open->MoveNode(1, 0, 5);
  EXPECT_EQ(open->Segments(0)->EndNode(), (TNodeSimple{0, 15}));
  EXPECT_EQ(open->Segments(1)->StartNode(), (TNodeSimple{0, 15}));
  open->MoveNode(3, 100, 100);  // beyond the last node: ignored
  open->MoveNode(-1, 100, 100);
  EXPECT_EQ(open->Segments(1)->EndNode(), (TNodeSimple{11, 11}));
}

TEST(Path, NodeEditsOnAnEmptyPath) {
  TVexaOnePath p;
  // Made-up length and box serve as markers: if they survive a call, nothing was measured.
  p.SetLength(5);
  p.SetBoundBox(TRectDbl{1, 2, 3, 0});
  p.MovePoint(0, 1, 1);  // not approximated before: stays so, nothing measured
  EXPECT_FALSE(p.Approximated());
  EXPECT_EQ(p.BoundBox(), (TRectDbl{1, 2, 3, 0}));
  p.MoveNode(1, 1, 1);  // beyond the last node: ignored
  EXPECT_FALSE(p.Approximated());
  p.MoveNode(0, 1, 1);  // moves nothing, re-approximates
  EXPECT_TRUE(p.Approximated());
  EXPECT_EQ(p.Length(), 0.0);
  EXPECT_EQ(p.BoundBox(), EmptyBox());
  p.SetLength(5);
  p.MovePoint(0, 1, 1);  // approximated before: measured again
  EXPECT_EQ(p.Length(), 0.0);
  EXPECT_EQ(p.SegmentCount(), 0);
}

TEST(Path, MovePointKeepsTheApproximationState) {
  auto p = Square(0, 0, 10, true);
  EXPECT_FALSE(p->Approximated());
  // MovePoint takes the new position, unlike MoveNode, which takes an offset.
  p->MovePoint(4, -1, -1);  // on a closed path the last index is node 0
  EXPECT_EQ(p->Segments(0)->StartNode(), (TNodeSimple{-1, -1}));
  EXPECT_EQ(p->Segments(3)->EndNode(), (TNodeSimple{-1, -1}));
  // The control node was at the middle of the line, (0, 5), and moves by the same (-1, -1) as its
  // anchor.
  EXPECT_EQ(p->Segments(0)->StartControlNode(), (TNodeSimple{-1, 4}));  // shifted along
  EXPECT_FALSE(p->Approximated());
  p->ApproximatePath(4, 0.001);
  p->MovePoint(2, 12, 12);
  EXPECT_TRUE(p->Approximated());
  // The new top shows that an approximated path is measured again at once.
  EXPECT_EQ(p->BoundBox().Top, 12.0);
}

TEST(Path, ReverseDirectionTwiceRestores) {
  TVexaOnePath p;
  TVexaOneSegment s;
  s.MakeCurve(0, 0, 1, 3, 4, 3, 5, 0);
  // Differs from the end's type, so the reversal can be seen to swap the two.
  s.SetStartNodeType(0);
  p.AddSegment(s);
  s.MakeLine(5, 0, 0, 0);
  p.AddSegment(s);
  // Set on the path's own segment, since s was only copied into it. The tag then shows where the
  // segment goes: the order of the segments is reversed as well as each one's direction.
  p.Segments(0)->SetTag(11);
  const double area = p.Area();
  p.ReverseDirection();
  EXPECT_EQ(p.Segments(1)->Tag(), 11);
  EXPECT_EQ(p.Segments(1)->StartNode(), (TNodeSimple{5, 0}));
  EXPECT_EQ(p.Segments(1)->EndNodeType(), 0);
  EXPECT_NEAR(p.Area(), -area, 1e-9);
  p.ReverseDirection();
  EXPECT_EQ(p.Segments(0)->Tag(), 11);
  EXPECT_EQ(p.Segments(0)->StartNode(), (TNodeSimple{0, 0}));
  EXPECT_EQ(p.Segments(0)->StartControlNode(), (TNodeSimple{1, 3}));
  EXPECT_EQ(p.Segments(0)->EndControlNode(), (TNodeSimple{4, 3}));
  EXPECT_EQ(p.Segments(0)->StartNodeType(), 0);
  EXPECT_EQ(p.Segments(0)->EndNodeType(), 1);
  EXPECT_EQ(p.Segments(1)->Type_(), SegmentTypeLine);
}

TEST(Path, DistanceToPoint) {
  auto sq = Square(0, 0, 10, true);
  // The distance is to the outline, so a point inside is not at 0: the centre is 5 from each side.
  // From (13, 14) the nearest point is the corner (10, 10), 3 and 4 away, which gives 5.
  EXPECT_EQ(sq->DistanceToPoint(5, 5), 5.0);
  EXPECT_EQ(sq->DistanceToPoint(13, 14), 5.0);
  EXPECT_EQ(sq->DistanceToPoint(10, 3), 0.0);
}

}  // namespace
}  // namespace vexa
