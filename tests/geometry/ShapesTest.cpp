// Curves, shapes and shape lists: ownership, nesting, orientation and scaling.
#include <gtest/gtest.h>

#include <any>
#include <cmath>

#include "GeometryTestUtil.h"

namespace vexa {
namespace {

using test::Polygon;
using test::Square;

// Three nested clockwise squares and an open line in one curve.
std::unique_ptr<TVexaOneCurve> NestedCurve() {
  // Tests address these paths by index, so their order matters: path 0 spans 0 to 30, path 1 spans
  // 5 to 25, path 2 spans 10 to 20, and path 3 is the open line that reaches x = 50.
  auto c = std::make_unique<TVexaOneCurve>();
  c->AddPath(*Square(0, 0, 30, true));
  c->AddPath(*Square(5, 5, 20, true));
  c->AddPath(*Square(10, 10, 10, true));
  c->AddPath(*Polygon({{40, 0}, {50, 10}}));
  return c;
}

TEST(Curve, NestingClasses) {
  auto c = NestedCurve();
  c->ApproximateCurve(4, 0.001);
  EXPECT_TRUE(c->Approximated());
  // Closed paths alternate by depth: 1 for the outermost, -1 inside one square, 1 again inside
  // two. The open line takes no part and stays 0.
  EXPECT_EQ(c->Paths(0)->Type_(), 1);
  EXPECT_EQ(c->Paths(1)->Type_(), -1);
  EXPECT_EQ(c->Paths(2)->Type_(), 1);
  EXPECT_EQ(c->Paths(3)->Type_(), 0);
  // The box is given as left, top, right, bottom with y pointing up, so the top, 30, is larger
  // than the bottom, 0. The right edge comes from the open line, not from the squares.
  EXPECT_EQ(c->BoundBox(), (TRectDbl{0, 30, 50, 0}));
}

TEST(Curve, EvenOddInside) {
  auto c = NestedCurve();
  // An odd number of enclosing squares means inside: (2, 2) lies in one, (7, 7) in two and (15,
  // 15) in three. The point (35, 15) lies in none.
  EXPECT_TRUE(c->IsPointInsideCurve(2, 2));
  EXPECT_FALSE(c->IsPointInsideCurve(7, 7));
  EXPECT_TRUE(c->IsPointInsideCurve(15, 15));
  EXPECT_FALSE(c->IsPointInsideCurve(35, 15));
  // The nearest outline point is on the left edge x = 0, two units away.
  EXPECT_EQ(c->DistanceToPoint(-2, 15), 2.0);
  TVexaOneCurve empty;
  // With no outline to measure, the result is the largest 32-bit integer, 2147483647, not infinity
  // or zero.
  EXPECT_EQ(empty.DistanceToPoint(0, 0), 2147483647.0);
}

TEST(Curve, PathGetterAndOwnership) {
  TVexaOneCurve c;
  EXPECT_FALSE(c.HasPath());
  // On an empty curve, any index tried here gives the same placeholder path. Asking for it must
  // not add a path, so the count below stays 0.
  TVexaOnePath* e1 = c.Paths(0);
  TVexaOnePath* e2 = c.Paths(3);
  EXPECT_EQ(e1, e2);  // one empty path, owned by the curve
  EXPECT_EQ(e1->SegmentCount(), 0);
  EXPECT_EQ(c.PathCount(), 0);
  {
    // The source path ends with this block, so the four segments counted afterwards have to belong
    // to the curve itself.
    auto sq = Square(0, 0, 1, true);
    c.AddPath(*sq);
  }
  EXPECT_TRUE(c.HasPath());
  EXPECT_EQ(c.Paths(7), c.Paths(0));  // out of range: path 0
  EXPECT_EQ(c.Paths(0)->SegmentCount(), 4);
  c.SetPaths(0, *Polygon({{0, 0}, {1, 1}}));
  EXPECT_EQ(c.Paths(0)->SegmentCount(), 1);
  c.SetPathCount(3);
  EXPECT_EQ(c.PathCount(), 3);
  // An index past the end deletes nothing, so the count stays at 3. Only the valid index 0 brings
  // it down to 2.
  c.DeletePath(5);
  EXPECT_EQ(c.PathCount(), 3);
  c.DeletePath(0);
  EXPECT_EQ(c.PathCount(), 2);
  EXPECT_TRUE(c.Approximated());
}

TEST(Curve, NodeArrayConstructors) {
  TVexaOneCurve c;
  // A Bezier array holds one start node and three more nodes for each segment, so 4 and 7 nodes
  // build a path. Five nodes do not fit that pattern and one node gives no segment, so neither
  // call adds a path.
  TNodeSimpleArr five(5);
  c.AddPathFromNodesArray(five, 1);
  EXPECT_EQ(c.PathCount(), 0);
  c.AddPathFromNodesArray(TNodeSimpleArr{{1, 1}}, 1);
  EXPECT_EQ(c.PathCount(), 0);
  // Both control nodes coincide with their end nodes, which makes the segment a line. The last
  // argument scales the nodes: (2, 2) times 2 ends at (4, 4).
  c.AddPathFromNodesArray(TNodeSimpleArr{{0, 0}, {0, 0}, {2, 2}, {2, 2}}, 2);
  ASSERT_EQ(c.PathCount(), 1);
  ASSERT_EQ(c.Paths(0)->SegmentCount(), 1);
  EXPECT_EQ(c.Paths(0)->Segments(0)->Type_(), SegmentTypeLine);
  EXPECT_EQ(c.Paths(0)->Segments(0)->EndNode(), (TNodeSimple{4, 4}));
  EXPECT_EQ(c.Paths(0)->Segments(0)->StartNodeType(), 0);
  // Seven nodes make two segments that share the node (1, 0). The last node equals the first, so
  // the path counts as closed.
  c.AddPathFromNodesArray(TNodeSimpleArr{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {0, 0}}, 1);
  ASSERT_EQ(c.PathCount(), 2);
  EXPECT_EQ(c.Paths(1)->SegmentCount(), 2);
  EXPECT_EQ(c.Paths(1)->Segments(1)->Type_(), SegmentTypeCurve);
  EXPECT_TRUE(c.Paths(1)->Closed());

  // The second argument counts segments, not nodes: 2 uses all three nodes here. The third is the
  // scale, so (1, 1) becomes (10, 10).
  c.AddPolyLineFromNodesArray(TNodeSimpleArr{{0, 0}, {1, 0}, {1, 1}}, 2, 10);
  ASSERT_EQ(c.PathCount(), 3);
  EXPECT_EQ(c.Paths(2)->SegmentCount(), 2);
  // A straight segment from a polyline has its start control on its start node, unlike
  // AddPathLine, which puts it halfway along.
  EXPECT_EQ(c.Paths(2)->Segments(1)->StartControlNode(), (TNodeSimple{10, 0}));
  EXPECT_EQ(c.Paths(2)->Segments(1)->EndNode(), (TNodeSimple{10, 10}));
  // A count of zero leaves the curve as it was; no empty path is added.
  c.AddPolyLineFromNodesArray(TNodeSimpleArr{{0, 0}, {1, 0}}, 0, 1);
  EXPECT_EQ(c.PathCount(), 3);
  // A count beyond the array never reads past its end.
  c.AddPolyLineFromNodesArray(TNodeSimpleArr{{0, 0}, {1, 0}}, 9, 1);
  // Two nodes allow one segment, so the requested 9 is cut down to 1.
  ASSERT_EQ(c.PathCount(), 4);
  EXPECT_EQ(c.Paths(3)->SegmentCount(), 1);
}

TEST(Curve, LineAndRectangleHaveControlsOnTheirLines) {
  TVexaOneCurve c;
  c.AddPathLine(0, 0, 10, 0);
  // The corners are passed as right-top then left-bottom. The path must still start at the lower
  // left and go up first, which makes it clockwise whatever the corner order.
  c.AddPathRectangle(10, 5, 0, 0);
  EXPECT_FALSE(c.Paths(0)->Approximated());
  // The control sits at the midpoint of the line from x = 0 to x = 10.
  EXPECT_EQ(c.Paths(0)->Segments(0)->StartControlNode(), (TNodeSimple{5, 0}));
  TVexaOnePath* r = c.Paths(1);
  ASSERT_EQ(r->SegmentCount(), 4);
  EXPECT_EQ(r->Segments(0)->StartNode(), (TNodeSimple{0, 0}));
  EXPECT_EQ(r->Segments(0)->EndNode(), (TNodeSimple{0, 5}));
  EXPECT_GT(r->Area(), 0);  // clockwise
  // Reversed as a curve it stays straight.
  r->ReverseDirection();
  // The area keeps its size of 10 times 5 and changes only its sign, since reversing turns the
  // path counter-clockwise.
  EXPECT_EQ(r->Area(), -50.0);
}

TEST(Curve, CopiesAreDeep) {
  auto c = NestedCurve();
  c->ApproximateCurve(4, 0.001);
  auto copy = c->GetCopy();
  EXPECT_EQ(copy->PathCount(), 4);
  EXPECT_TRUE(copy->Approximated());
  EXPECT_NE(copy->Paths(0), c->Paths(0));
  EXPECT_EQ(copy->BoundBox(), c->BoundBox());
  // GetCopy carries the approximation over, while GetCopyBeziers drops it from both the curve and
  // its paths.
  auto b = c->GetCopyBeziers();
  EXPECT_FALSE(b->Approximated());
  EXPECT_FALSE(b->Paths(0)->Approximated());
  // Destroying the source first makes the last check read nodes that only the copy can own.
  c.reset();
  EXPECT_EQ(copy->Paths(2)->Segments(0)->StartNode(), (TNodeSimple{10, 10}));
}

TEST(Shape, CreateAndCopies) {
  TVexaOneShape s;
  // The pointer is a std::any that starts out holding a 32-bit zero. The cast must name exactly
  // the stored type, or std::any_cast throws.
  EXPECT_EQ(std::any_cast<std::int32_t>(s.OriginalPointer()), 0);
  EXPECT_EQ(s.Color().Fill, -1);
  EXPECT_EQ(s.Color().Outline, -1);
  EXPECT_EQ(s.Color().Width, -1.0);
  ASSERT_NE(s.Curve(), nullptr);
  s.AddPath(*Square(0, 0, 4, true));
  EXPECT_TRUE(s.Approximated());
  EXPECT_EQ(s.BoundBox(), (TRectDbl{0, 4, 4, 0}));
  s.SetName("label");
  s.SetItemIndex(3);
  auto host = std::make_shared<int>(42);
  s.SetOriginalPointer(host);
  auto c = s.GetCopy();
  EXPECT_EQ(c->ItemIndex(), 3);
  // The two copies differ: GetCopy keeps the index and the approximation but not the name, while
  // GetCopyBeziers keeps the name but not the approximation.
  EXPECT_EQ(c->Name(), "");
  // Both shapes refer to the same host object; a copy does not duplicate it.
  EXPECT_EQ(std::any_cast<std::shared_ptr<int>>(c->OriginalPointer()).get(), host.get());
  EXPECT_TRUE(c->Approximated());
  auto b = s.GetCopyBeziers();
  EXPECT_EQ(b->Name(), "label");
  EXPECT_FALSE(b->Approximated());
  // Setting a null curve gives the shape an empty one, so callers can use Curve() without a null
  // check.
  s.SetCurve(nullptr);
  ASSERT_NE(s.Curve(), nullptr);
  EXPECT_EQ(s.Curve()->PathCount(), 0);
}

TEST(Shape, SetWidthScalesInPolarForm) {
  TVexaOneShape s;
  s.AddPath(*Square(0, 0, 10, true));
  // The width goes from 10 to 20 about the origin. With the last argument false, only x is doubled
  // and the height stays 10.
  s.SetWidth(20, 0, 0, false);
  EXPECT_NEAR(s.BoundBox().Right, 20, 1e-12);
  EXPECT_NEAR(s.BoundBox().Top, 10, 1e-12);
  EXPECT_NEAR(s.Curve()->Paths(0)->Segments(1)->EndNode().X, 20, 1e-12);
  EXPECT_NEAR(s.Curve()->Paths(0)->Segments(1)->EndNode().Y, 10, 1e-12);
  // With true, the factor 5 / 10 applies to both axes, so the width also shrinks from 20 to 10.
  s.SetHeight(5, 0, 0, true);
  EXPECT_NEAR(s.BoundBox().Top, 5, 1e-12);
  EXPECT_NEAR(s.BoundBox().Right, 10, 1e-12);
  // The box is now 10 by 5, so x needs a factor of 3 and y a factor of 6.
  s.SetSize(30, 30, 0, 0);
  EXPECT_NEAR(s.BoundBox().Right, 30, 1e-9);
  EXPECT_NEAR(s.BoundBox().Top, 30, 1e-9);

  TVexaOneShape v;
  // A vertical line has zero width, so no factor can bring it to 20. The width call must leave the
  // nodes alone, while the height can still be doubled.
  v.AddPath(*Polygon({{3, 0}, {3, 10}}));
  v.SetWidth(20, 0, 0, false);
  EXPECT_EQ(v.Curve()->Paths(0)->Segments(0)->StartNode(), (TNodeSimple{3, 0}));
  v.SetHeight(20, 3, 0, false);
  EXPECT_NEAR(v.BoundBox().Top, 20, 1e-12);
}

TEST(Shape, SetPositionCentresTheBox) {
  TVexaOneShape s;
  s.AddPath(*Polygon({{10, 0}, {30, 20}}));
  ASSERT_EQ(s.BoundBox(), (TRectDbl{10, 20, 30, 0}));
  // The centre (20, 10) moves to the origin, so x from 10 to 30 becomes -10 to 10. The box keeps
  // its size of 20 by 20.
  s.SetPosition(0, 0, 7);
  EXPECT_EQ(s.BoundBox(), (TRectDbl{-10, 10, 10, -10}));
  // Mode 2 mirrors y about the given point: the start (-10, -10) becomes (-10, 10). The box is
  // symmetric about the origin, so a check on the box alone would not notice the flip.
  s.Flip(0, 0, 2);
  EXPECT_EQ(s.Curve()->Paths(0)->Segments(0)->StartNode(), (TNodeSimple{-10, 10}));
  s.Move(1, 1);
  EXPECT_EQ(s.BoundBox(), (TRectDbl{-9, 11, 11, -9}));
}

TEST(Shapes, AddStoresCopiesAndBoxes) {
  TVexaShapes list;
  {
    TVexaOneShape s;
    s.AddPath(*Square(0, 0, 10, true));
    list.AddShape(s, true);
  }
  ASSERT_EQ(list.ShapeCount(), 1);
  EXPECT_EQ(list.Shapes(0)->Curve()->Paths(0)->SegmentCount(), 4);
  EXPECT_EQ(list.BoundBox(), (TRectDbl{0, 10, 10, 0}));
  // Passing false leaves the list's box out of date. The line's left end, -5, shows up only when
  // the next shape is added with true.
  list.AddShapeLine(-5, 0, 0, 20, false);
  EXPECT_EQ(list.BoundBox(), (TRectDbl{0, 10, 10, 0}));
  list.AddShapeRectangle(0, 30, 5, 25, true);
  EXPECT_EQ(list.BoundBox(), (TRectDbl{-5, 30, 10, 0}));
  EXPECT_GT(list.Shapes(2)->Curve()->Paths(0)->Area(), 0);
  list.AddShapeCircle(0, 0, 50, true);
  EXPECT_NEAR(list.BoundBox().Left, -50, 0.01);
  EXPECT_TRUE(list.Shapes(3)->Approximated());
  auto p = Square(100, 100, 1, true);
  p->ColorSet(255, 0, 1);
  // The path's own fill colour becomes the shape's fill.
  list.AddShapeFromPath(*p, true);
  EXPECT_EQ(list.Shapes(4)->Color().Fill, 255);
  EXPECT_FALSE(list.Shapes(4)->Approximated());

  auto copy = list.GetCopy();
  EXPECT_EQ(copy->ShapeCount(), 5);
  // Growing the list appends shapes with empty curves; shrinking it back drops them again.
  copy->SetShapeCount(7);
  EXPECT_EQ(copy->Shapes(6)->Curve()->PathCount(), 0);
  copy->SetShapeCount(5);
  list.UpdateBoundBox();
  EXPECT_EQ(copy->BoundBox(), list.BoundBox());
  list.Clear();
  EXPECT_EQ(copy->Shapes(0)->Curve()->Paths(0)->SegmentCount(), 4);
}

// A list that keeps no nodes, or no segments, measures exactly what a list with nodes measures.
TEST(Shapes, WithoutNodesTheLengthsBoxesAndNestingStay) {
  TVexaShapes kept, light, boxes;
  // Each new shape takes these settings from its list, so they are set before any shape is added.
  light.SetKeepsNodes(false);
  boxes.SetKeepsNodes(false);
  boxes.SetKeepsSegments(false);
  for (TVexaShapes* list : {&kept, &light, &boxes}) {
    TVexaOneShape s;
    s.SetCurve(NestedCurve());
    s.Curve()->AddPathCircle(70, 5, 4.5);
    list->AddShape(s, false);
    list->SetShapeCount(2);
    // One curved segment, scaled by 1.7. Its length has to come from the approximation, which
    // makes it a real test of measuring without stored nodes.
    list->Shapes(1)->Curve()->AddPathFromNodesArray({{0, 0}, {1, 9}, {8, 3}, {9, 9}}, 1.7);
    list->ApproximateShapes(4, 0.001, true);
  }
  // The comparisons are exact, with no tolerance, so the arithmetic must run in the same order
  // whether or not nodes are kept.
  EXPECT_EQ(light.BoundBox(), kept.BoundBox());
  EXPECT_EQ(boxes.BoundBox(), kept.BoundBox());
  for (std::int32_t i = 0; i < kept.ShapeCount(); ++i) {
    TVexaOneCurve& a = *kept.Shapes(i)->Curve();
    TVexaOneCurve& b = *light.Shapes(i)->Curve();
    TVexaOneCurve& c = *boxes.Shapes(i)->Curve();
    ASSERT_EQ(b.PathCount(), a.PathCount());
    ASSERT_EQ(c.PathCount(), a.PathCount());
    EXPECT_FALSE(light.Shapes(i)->KeepsNodes());
    EXPECT_TRUE(light.Shapes(i)->KeepsSegments());
    EXPECT_EQ(boxes.Shapes(i)->BoundBox(), kept.Shapes(i)->BoundBox());
    for (std::int32_t p = 0; p < a.PathCount(); ++p) {
      SCOPED_TRACE(testing::Message() << "shape " << i << " path " << p);
      EXPECT_EQ(b.Paths(p)->Type_(), a.Paths(p)->Type_());
      EXPECT_EQ(b.Paths(p)->Length(), a.Paths(p)->Length());
      EXPECT_EQ(b.Paths(p)->BoundBox(), a.Paths(p)->BoundBox());
      EXPECT_EQ(c.Paths(p)->Type_(), a.Paths(p)->Type_());
      EXPECT_EQ(c.Paths(p)->Length(), a.Paths(p)->Length());
      EXPECT_EQ(c.Paths(p)->BoundBox(), a.Paths(p)->BoundBox());
      EXPECT_EQ(c.Paths(p)->SegmentCount(), 0);
      EXPECT_TRUE(test::AllNodes(*b.Paths(p)).empty());
      // Shows that the reference list really holds nodes; otherwise the empty result for the light
      // list would prove nothing.
      EXPECT_FALSE(test::AllNodes(*a.Paths(p)).empty());
      for (std::int32_t k = 0; k < a.Paths(p)->SegmentCount(); ++k)
        EXPECT_EQ(b.Paths(p)->Segments(k)->ApproxLength(), a.Paths(p)->Segments(k)->ApproxLength());
    }
  }
  // A hole must be recognised in the reference list, so that the equal types above are not just
  // matching defaults.
  EXPECT_EQ(kept.Shapes(0)->Curve()->Paths(1)->Type_(), -1);
  EXPECT_FALSE(light.GetCopy()->Shapes(0)->KeepsNodes());
  EXPECT_FALSE(boxes.GetCopy()->Shapes(0)->KeepsSegments());
  EXPECT_FALSE(boxes.Shapes(0)->GetCopy()->KeepsSegments());
}

TEST(Shapes, ParentCountAcrossShapes) {
  TVexaShapes list;
  TVexaOneShape outer, inner;
  outer.AddPath(*Square(0, 0, 30, true));
  inner.AddPath(*Square(10, 10, 5, true));
  inner.AddPath(*Polygon({{0, 0}, {1, 1}}));
  list.AddShape(outer, false);
  list.AddShape(inner, false);
  list.CalculateParentCount();
  EXPECT_EQ(list.Shapes(0)->Curve()->Paths(0)->ParentCount(), 0);
  EXPECT_EQ(list.Shapes(1)->Curve()->Paths(0)->ParentCount(), 1);
  // ParentCount looks across shapes, but Type_ depends on nesting within the shape's own curve.
  // This square lies inside the other shape and still has type 1.
  EXPECT_EQ(list.Shapes(1)->Curve()->Paths(0)->Type_(), 1);
  // An open path gets no parents, even though this line lies within the outer square.
  EXPECT_EQ(list.Shapes(1)->Curve()->Paths(1)->ParentCount(), 0);
}

TEST(Shapes, FixDirections) {
  TVexaShapes list;
  TVexaOneShape a, b;
  a.AddPath(*Square(0, 0, 30, false));  // outer, counter-clockwise
  a.AddPath(*Square(5, 5, 10, true));   // hole, clockwise
  b.AddPath(*Square(50, 0, 10, true));  // outer, clockwise already
  b.AddPath(*Polygon({{0, 0}, {5, 5}}));
  list.AddShape(a, true);
  list.AddShape(b, true);
  // The control node is saved to show that a path which already runs the right way is left
  // untouched.
  const auto before = list.Shapes(1)->Curve()->Paths(0)->Segments(0)->StartControlNode();
  list.FixDirections();
  // Outer paths end up with positive area and holes with negative: 30 by 30 gives 900, and the 10
  // by 10 hole gives -100.
  EXPECT_NEAR(list.Shapes(0)->Curve()->Paths(0)->Area(), 900, 1e-9);
  EXPECT_NEAR(list.Shapes(0)->Curve()->Paths(1)->Area(), -100, 1e-9);
  EXPECT_EQ(list.Shapes(1)->Curve()->Paths(0)->Area(), 100.0);
  EXPECT_EQ(list.Shapes(1)->Curve()->Paths(0)->Segments(0)->StartControlNode(), before);
  // A reversed path is rebuilt as curves that still run along the old edges.
  TVexaOnePath* outer = list.Shapes(0)->Curve()->Paths(0);
  EXPECT_EQ(outer->Segments(0)->Type_(), SegmentTypeCurve);
  for (const TNodeSimple& n : test::AllNodes(*outer))
    EXPECT_TRUE(n.X == 0 || n.X == 30 || n.Y == 0 || n.Y == 30) << n;
}

TEST(Shapes, FixDirectionsKeepsRectanglesStraight) {
  TVexaShapes list;
  TVexaOneShape s;
  s.Curve()->AddPathRectangle(0, 0, 20, 20);
  // The arguments are two corners, not a corner and a size, so the hole is 5 by 5 with an area of
  // 25.
  s.Curve()->AddPathRectangle(5, 5, 10, 10);  // a clockwise hole: reversed
  list.AddShape(s, true);
  list.FixDirections();
  TVexaOnePath* hole = list.Shapes(0)->Curve()->Paths(1);
  EXPECT_NEAR(hole->Area(), -25.0, 1e-9);
  for (const TNodeSimple& n : test::AllNodes(*hole))
    EXPECT_TRUE(n.X == 5 || n.X == 10 || n.Y == 5 || n.Y == 10) << n;
}

}  // namespace
}  // namespace vexa
