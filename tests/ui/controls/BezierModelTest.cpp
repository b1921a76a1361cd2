// The vector preview's model and view state: flattening, hits, splits, fitting, rulers, modes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/ShapesClass.h"
#include "ui/BezierViewModel.h"

namespace vexa {
namespace {

// A closed rectangle of lines.
TBezierShape* AddRectangle(TBezierShapeList& list, float x0, float y0, float x1, float y1) {
  // The sides run along y0, x1, y1 and x0 in that order, so segment 0 is the y0 side and ends at
  // (x1, y0). The selection and split tests rely on these indices.
  TBezierShape* shape = list.Add();
  TBezierPath& path = shape->AddPath();
  path.Closed = true;
  path.AddLine({x0, y0}, {x1, y0});
  path.AddLine({x1, y0}, {x1, y1});
  path.AddLine({x1, y1}, {x0, y1});
  path.AddLine({x0, y1}, {x0, y0});
  return shape;
}

// Checks the exact point list first, then the bookkeeping that lets several paths share one list.
// Points are compared for equality where the result is exact and by bounds where it depends on the
// subdivision.
TEST(BezierModelTest, FlatteningOfLinesCurvesAndClosedPaths) {
  TBezierShape shape;
  TBezierPath& path = shape.AddPath();
  path.AddLine({0, 0}, {10, 0});
  path.AddCurve({10, 0}, {13, 0}, {17, 0}, {20, 0});  // controls on the chord
  shape.RebuildApproximation(0.08f);
  // A curve whose controls lie on its chord adds just its two end points. The joint (10, 0)
  // therefore appears twice, as the end of the line and as the start of the curve.
  EXPECT_EQ(shape.PolyPoints, (std::vector<TBezierPoint>{{0, 0}, {10, 0}, {10, 0}, {20, 0}}));
  shape.Paths[0].Closed = true;
  // Closed is set directly in the path after a list was built, so the old points are marked stale
  // before rebuilding. The four points then become five, the last repeating (0, 0).
  shape.InvalidateApproximation();
  shape.RebuildApproximation(0.08f);
  ASSERT_EQ(shape.PolyPoints.size(), 5u);
  EXPECT_EQ(shape.PolyPoints.back(), shape.PolyPoints.front());

  // Each path's points lie in the shape's one list, path after path; a closed path repeats its own
  // first point.
  shape.AddPath().AddCurve({0, 0}, {0, 10}, {10, 10}, {10, 0});
  shape.Paths[1].Closed = true;
  shape.AddPath();
  shape.RebuildApproximation(0.01f);
  // The span points into PolyPoints itself and starts at index 5, because path 0 fills indices 0
  // to 4. A later rebuild may reallocate the list, so the span is good only until then.
  const std::span<const TBezierPoint> arc = shape.PathPoints(1);
  EXPECT_GT(arc.size(), 9u);
  EXPECT_EQ(arc.data(), shape.PolyPoints.data() + 5);
  EXPECT_EQ(arc.back(), arc.front());
  // At its middle the curve reaches y = 0.375 * 10 + 0.375 * 10 = 7.5, its highest value.
  // Flattened points lie on the curve, not on its controls at y = 10.
  for (const TBezierPoint& p : arc) EXPECT_LE(p.Y, 7.5f + 1e-4f);
  // A path without segments still has its index but adds no points, so the total stays at 5 plus
  // the arc's count.
  EXPECT_TRUE(shape.PathPoints(2).empty());
  EXPECT_EQ(shape.PolyPoints.size(), 5 + arc.size());
  // The list is allocated to its exact size, with no spare room left from growing.
  EXPECT_EQ(shape.PolyPoints.capacity(), shape.PolyPoints.size());
}

TEST(BezierModelTest, BadCoordinatesDrawNothingAndNeverHang) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TBezierViewModel view;
  view.Shapes().Add();                     // empty shape
  view.Shapes().Add()->AddPath();          // empty path
  // Three kinds of bad numbers: a NaN, values that are finite but far too large, and an infinity.
  // One such coordinate is enough to leave the whole shape without points.
  view.Shapes().Add()->AddPath().AddCurve({0, 0}, {nan, 1}, {2, 2}, {3, 3});
  view.Shapes().Add()->AddPath().AddCurve({0, 0}, {1e30f, 1}, {2, -1e30f}, {3, 3});
  view.Shapes().Add()->AddPath().AddLine({INFINITY, 0}, {0, 0});
  view.RebuildShapes();
  for (int i = 0; i < view.Shapes().Count(); ++i) EXPECT_TRUE(view.Shapes().Items(i)->PolyPoints.empty());
  // With no drawable points there are no bounds to fit, so ZoomToFit has to leave the scale as it
  // was.
  const double scale = view.Scale();
  view.ZoomToFit(20);
  EXPECT_EQ(view.Scale(), scale);
  view.SelectShapeAt({1, 1});
  EXPECT_EQ(view.SelectedShapeIndex(), -1);
  view.SetScale(nan);
  EXPECT_EQ(view.Scale(), scale);
  view.ZoomToFit(nan);
  // A billion wheel steps would overflow the power of the zoom factor, yet the scale must end
  // within its upper limit. A NaN scale would fail the check too, since comparisons with NaN are
  // false.
  view.WheelZoom(100, 100, 1e9);
  EXPECT_LE(view.Scale(), 50);

  // A zero tolerance or a huge curve stops at the subdivision limit.
  TBezierShape big;
  big.AddPath().AddCurve({0, 0}, {0, 9e5f}, {9e5f, 9e5f}, {9e5f, 0});
  big.RebuildApproximation(0);
  // 65536 pieces, or 2 to the power 16, have one more point than pieces: 65537.
  EXPECT_LE(big.PolyPoints.size(), 65537u);
}

TEST(BezierModelTest, HitTestsOfFilledAndStrokedShapes) {
  TBezierShapeList list;
  TBezierShape* square = AddRectangle(list, 0, 0, 10, 10);
  square->RebuildApproximation(0.08f);
  // The point lies 0.1 from the left side and the given tolerance is 0, so a small distance is
  // accepted beyond the argument.
  EXPECT_TRUE(square->HitTest({0.1f, 5}, 0));
  EXPECT_FALSE(square->HitTest({5, 5}, 0));
  // Filled is read at the time of the hit test; the flattened points stay as they are and need no
  // rebuild.
  square->Filled = true;
  EXPECT_TRUE(square->HitTest({5, 5}, 0));
  EXPECT_FALSE(square->HitTest({12, 5}, 1));
  // 10.9 is 0.9 outside the right side and within the tolerance of 1, while 12 is 2 outside and
  // misses.
  EXPECT_TRUE(square->HitTest({10.9f, 5}, 1));
  const TBezierBounds b = square->GetBounds();
  EXPECT_EQ(b.MaxX, 10);
  EXPECT_EQ(b.MinY, 0);
  square->MoveBy({5, 0});
  square->RebuildApproximation(0.08f);
  EXPECT_EQ(square->GetBounds().MaxX, 15);
}

// The paths of one shape are separate outlines: the gap from the end of one to the start of the
// next is not part of the stroke.
TEST(BezierModelTest, StrokeHitsFollowEachPathNotTheGapBetweenPaths) {
  TBezierShapeList list;
  TBezierShape* shape = list.Add();
  shape->AddPath().AddLine({0, 0}, {10, 0});
  shape->AddPath().AddLine({100, 0}, {110, 10});
  shape->RebuildApproximation(0.08f);
  // The second line starts at (100, 0), so (50, 0) and (55, 0.1) lie on or near the gap. (10.5, 0)
  // is past the end of the first line but only 0.5 away.
  const struct {
    TBezierPoint P;
    bool Hit;
  } cases[] = {{{5, 0}, true}, {{105, 5}, true}, {{50, 0}, false}, {{55, 0.1f}, false}, {{10.5f, 0}, true}};
  // Open lines enclose no area, so filling must change none of the answers.
  for (const bool filled : {false, true}) {
    shape->Filled = filled;
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.P.X << ", " << c.P.Y << (filled ? " filled" : ""));
      EXPECT_EQ(shape->HitTest(c.P, 1), c.Hit);
    }
  }

  // A filled letter of three outlines (a body with two holes): inside the body is a hit everywhere,
  // also within the triangle of the outlines' start points.
  TBezierShape* letter = AddRectangle(list, 0, 0, 100, 100);
  for (const float x : {10.0f, 80.0f}) {
    TBezierPath& hole = letter->AddPath();
    hole.Closed = true;
    // The holes run in the same direction as the body. Counting windings would give 2 inside a
    // hole and call it filled; only the even-odd rule, where two outlines cancel out, makes it
    // empty.
    hole.AddLine({x, 10}, {x + 10, 10});
    hole.AddLine({x + 10, 10}, {x + 10, 20});
    hole.AddLine({x + 10, 20}, {x, 20});
    hole.AddLine({x, 20}, {x, 10});
  }
  letter->Filled = true;
  letter->RebuildApproximation(0.08f);
  // The outlines start at (0, 0), (10, 10) and (80, 10). At x = 40 that triangle spans y = 5 to
  // 10, so (40, 8) is inside it and would turn into a miss if the start points were joined into an
  // outline of their own.
  EXPECT_TRUE(letter->HitTest({40, 8}, 1));
  EXPECT_TRUE(letter->HitTest({50, 50}, 1));
  EXPECT_FALSE(letter->HitTest({15, 15}, 1));
  EXPECT_FALSE(letter->HitTest({85, 15}, 1));
}

TEST(BezierModelTest, SplittingCurvesAndLines) {
  TBezierPath path;
  path.AddCurve({0, 0}, {0, 10}, {10, 10}, {10, 0});
  path.AddLine({0, 0}, {100, 0});
  path.AddLine({4, 4}, {4, 4});
  // These refer to elements of the path's vector, so no segment may be added to the path after
  // this line.
  const TBezierSegment &curve = path.Segments[0], &line = path.Segments[1], &point = path.Segments[2];
  TBezierSegment a, b;
  // (5, 7.5) is the curve's point at t = 0.5. Halving the control polygon there gives (0, 5) and
  // (10, 5) as the controls next to the old ends.
  ASSERT_TRUE(curve.SplitAt({5, 7.5f}, a, b));
  EXPECT_EQ(a.SegmentType, bstCurve);
  EXPECT_EQ(a.Start.Point, (TBezierPoint{0, 0}));
  EXPECT_EQ(a.End.Point, b.Start.Point);
  EXPECT_NEAR(a.End.Point.X, 5, 1e-5);
  EXPECT_NEAR(a.End.Point.Y, 7.5, 1e-5);
  EXPECT_EQ(a.Start.Ctrl2, (TBezierPoint{0, 5}));
  EXPECT_EQ(b.End.Ctrl1, (TBezierPoint{10, 5}));
  EXPECT_EQ(curve.Start.Ctrl2, (TBezierPoint{0, 10}));  // unchanged
  // A split at an end point would leave one part without length, so it is refused.
  EXPECT_FALSE(curve.SplitAt({0, 0}, a, b));

  // The point is dropped onto the line first: (25, 3) becomes (25, 0), a quarter of the way along.
  ASSERT_TRUE(line.SplitAt({25, 3}, a, b));
  EXPECT_EQ(a.End.Point, (TBezierPoint{25, 0}));
  EXPECT_EQ(b.End.Point, (TBezierPoint{100, 0}));
  // Refused cases: 1 % from the start is too close to the end, -50 falls before the line, and a
  // line without length has no position to split at.
  EXPECT_FALSE(line.SplitAt({1, 0}, a, b));
  EXPECT_FALSE(line.SplitAt({-50, 0}, a, b));
  EXPECT_FALSE(point.SplitAt({4, 4}, a, b));
  EXPECT_EQ(a.End.Point, (TBezierPoint{25, 0}));  // a refused split leaves them
}

TEST(BezierViewModelTest, ScaleLimitsAndZoomToFit) {
  TBezierViewModel view;
  view.SetScale(100);
  EXPECT_EQ(view.Scale(), 50);
  view.SetScale(0.001);
  EXPECT_EQ(view.Scale(), 0.02);
  AddRectangle(view.Shapes(), 0, 0, 100, 50);
  view.SetViewSize(822, 522);
  view.ZoomToFit(20);
  // The 22 pixels of the rulers leave 800 x 500. With a margin of 20 on both sides the world box
  // is 140 x 90, so the factors are 800 / 140 = 5.71 and 500 / 90 = 5.56; the smaller one shows
  // everything.
  EXPECT_NEAR(view.Scale(), 500.0 / 90, 1e-9);
  double x0, y0, x1, y1;
  // World y grows upwards and screen y downwards, so (0, 50) is the top left corner on screen.
  view.WorldToScreen({0, 50}, x0, y0);
  view.WorldToScreen({100, 0}, x1, y1);
  EXPECT_NEAR((x0 + x1) / 2, 22 + 400, 1);
  EXPECT_NEAR((y0 + y1) / 2, 22 + 250, 1);
  const TBezierPoint back = view.ScreenToWorld(x1, y1);
  // One pixel is 1 / 5.56 = 0.18 mm here, and the tolerance of 0.2 allows for rounding to it.
  EXPECT_NEAR(back.X, 100, 0.2);
  EXPECT_NEAR(back.Y, 0, 0.2);
}

TEST(BezierViewModelTest, WheelZoomKeepsThePointUnderThePointer) {
  TBezierViewModel view;
  const TBezierPoint before = view.ScreenToWorld(300, 200);
  view.WheelZoom(300, 200, 2);
  // The view starts at 4 pixels per mm and a wheel step multiplies by 1.15, so two steps give
  // 5.29.
  EXPECT_NEAR(view.Scale(), 4 * 1.15 * 1.15, 1e-9);
  const TBezierPoint after = view.ScreenToWorld(300, 200);
  EXPECT_NEAR(after.X, before.X, 1e-4);
  EXPECT_NEAR(after.Y, before.Y, 1e-4);
  // Dragging with the middle button moves the view by the pointer's path: the world point grabbed
  // at (300, 200) must be found under (340, 180) afterwards.
  view.DoMiddleDown(300, 200, 0);
  view.MouseMove(340, 180);
  view.MouseUp();
  EXPECT_NEAR(view.ScreenToWorld(340, 180).X, before.X, 1e-4);
  EXPECT_NEAR(view.ScreenToWorld(340, 180).Y, before.Y, 1e-4);
}

TEST(BezierViewModelTest, ClicksSelectNodesSegmentsAndShapes) {
  TBezierViewModel view;
  AddRectangle(view.Shapes(), 0, 0, 100, 50);
  std::string events;
  view.OnNodeClick = [&] { events += "N"; };
  view.OnSegmentClick = [&] { events += "S"; };
  view.OnShapeClick = [&] { events += "H"; };
  view.OnSelectionChanged = [&] { events += "C"; };
  // At 4 pixels per mm, (99, 0) is 4 pixels from the corner and takes the node; (98, 0) is 8
  // pixels away and takes only the segment. The corner belongs to two segments, and the result is
  // the end of segment 0, not the start of segment 1.
  view.SelectShapeAt({99, 0});
  EXPECT_EQ(view.SelectedShapeIndex(), 0);
  EXPECT_EQ(view.SelectedSegmentIndex(), 0);
  EXPECT_EQ(view.SelectedNodeKind(), snkEnd);
  view.SelectShapeAt({98, 0});
  EXPECT_EQ(view.SelectedNodeKind(), snkNone);
  // The node or segment event comes first, then the shape event, then the change of selection. The
  // second click reports a change too, though shape and segment are the same.
  EXPECT_EQ(events, "NHCSHC");
  view.SelectShapeAt({50, 25});
  EXPECT_EQ(view.SelectedShapeIndex(), -1);
  EXPECT_EQ(view.SelectedPathIndex(), -1);

  view.SetViewMode(bvmOnlyPreview);
  double x, y;
  view.WorldToScreen({50, 0}, x, y);
  // In preview mode a left press does not select, while a right press at the same pixel does.
  view.DoLeftDown(static_cast<int>(x), static_cast<int>(y), 0);
  EXPECT_EQ(view.SelectedShapeIndex(), -1);
  view.DoRightDown(static_cast<int>(x), static_cast<int>(y), 0);
  EXPECT_EQ(view.SelectedShapeIndex(), 0);
}

TEST(BezierViewModelTest, EditAndDragModes) {
  TBezierViewModel view;
  AddRectangle(view.Shapes(), 0, 0, 100, 50);
  view.SetViewMode(bvmEdit);
  double x, y;
  view.WorldToScreen({50, 0}, x, y);
  view.DoLeftDown(static_cast<int>(x), static_cast<int>(y), 0);  // selects
  view.DoLeftDown(static_cast<int>(x), static_cast<int>(y), 0);  // splits
  const std::vector<TBezierSegment>& segments = view.Shapes().Items(0)->Paths[0].Segments;
  ASSERT_EQ(segments.size(), 5u);
  EXPECT_EQ(segments[0].End.Point, segments[1].Start.Point);
  // The click is cut to whole pixels of 0.25 mm, so the new node is close to x = 50 but need not
  // be exact.
  EXPECT_NEAR(segments[0].End.Point.X, 50, 0.5);
  EXPECT_EQ(segments[1].End.Point, (TBezierPoint{100, 0}));
  view.SplitSelectedAt({50, 25});  // too far from any segment
  EXPECT_EQ(segments.size(), 5u);

  view.SetViewMode(bvmDragShape);
  view.DoLeftDown(static_cast<int>(x), static_cast<int>(y), 0);
  EXPECT_TRUE(view.Dragging());
  // 40 pixels at 4 pixels per mm move the shape 10 mm, which takes its left side from 0 to 10.
  view.MouseMove(static_cast<int>(x) + 40, static_cast<int>(y));
  view.MouseUp();
  view.RebuildShapes();
  EXPECT_NEAR(view.Shapes().Items(0)->GetBounds().MinX, 10, 1e-3);
}

TEST(BezierViewModelTest, RulerStepsTicksAndStatusLine) {
  TBezierViewModel view;
  const struct {
    double Scale;
    double Step;
  } steps[] = {{50, 1}, {4, 20}, {45, 1}, {46, 1}, {0.5, 100}, {0.02, 500}, {2, 50}};
  // Step times scale is the distance between ticks in pixels: 4 * 20 = 80, 45 * 1 = 45, 2 * 50 =
  // 100. At the smallest scale the step of 500 leaves just 10 pixels.
  for (const auto& c : steps) {
    SCOPED_TRACE(c.Scale);
    view.SetScale(c.Scale);
    EXPECT_EQ(view.RulerStep(), c.Step);
  }
  view.SetScale(4);  // 20 mm steps from x = 10 mm
  auto ticks = view.RulerTicks(true);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks[0].Label, "20");
  // The view's left edge is at x = 10 mm, so the tick for 20 lies 10 mm * 4 = 40 pixels past the
  // ruler.
  EXPECT_EQ(ticks[0].Pixel, 22 + 40);
  view.SetUnitType(utInches);
  ticks = view.RulerTicks(true);
  // The unit changes the labels only. Ticks stay on millimetre steps, and 20 / 25.4 is shown as
  // 0.79.
  EXPECT_EQ(ticks[0].Label, "0.79");
  bool zero = false;  // the left ruler runs from y = 10 mm downwards and passes 0
  for (const auto& t : view.RulerTicks(false)) zero = zero || (t.Label == "0" && t.Pixel == 22 + 40);
  EXPECT_TRUE(zero);

  // 4 pixels right add 1 mm to x = 10, and 8 pixels down take 2 mm from y = 10. In inches that is
  // 11 / 25.4 = 0.433 and 8 / 25.4 = 0.315.
  view.MouseMove(22 + 4, 22 + 8);  // (11, 8) mm
  EXPECT_EQ(view.StatusText(),
            "Shape: -1, -1, -1    Scale: 4.00 px/mm   Mouse: 11.00, 8.00 mm  (0.433, 0.315 in)");
  // A status string replaces the whole computed line, mouse position included.
  view.SetStatusString("Ready");
  EXPECT_EQ(view.StatusText(), "Ready");
}

TEST(BezierViewModelTest, LogoAndShapesFromTheGeometryModel) {
  TBezierViewModel view;
  view.LoadLogo();
  int segments = 0;
  for (int i = 0; i < view.Shapes().Count(); ++i) {
    EXPECT_TRUE(view.Shapes().Items(i)->Filled);
    for (const TBezierPath& p : view.Shapes().Items(i)->Paths)
      for (const TBezierSegment& s : p.Segments) {
        EXPECT_EQ(s.SegmentType, bstCurve);
        ++segments;
      }
  }
  EXPECT_GE(segments, 80);
  EXPECT_LE(segments, 120);

  TVexaShapes shapes;
  shapes.AddShapeRectangle(0, 20, 30, 0, true);
  TShapeColor colour;
  // A fill of -1 means no fill and has to arrive as Filled = false, while outline colour and width
  // are taken over unchanged.
  colour.Fill = -1;
  colour.Outline = 0x0000FF;
  colour.Width = 0.5;
  shapes.Shapes(0)->SetColor(colour);
  shapes.AddShapeCircle(50, 50, 10, true);
  TBezierShapeList list;
  AppendVexaShapes(shapes, list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.Items(0)->Filled);
  EXPECT_EQ(list.Items(0)->StrokeColor, 0x0000FFu);
  EXPECT_FLOAT_EQ(list.Items(0)->StrokeWidth, 0.5f);
  const TBezierSegment& first = list.Items(0)->Paths[0].Segments[0];
  EXPECT_EQ(first.SegmentType, bstLine);
  // A segment is shaped by Start.Ctrl2 and End.Ctrl1. The outer two controls have no effect on it
  // and rest on their own points.
  EXPECT_EQ(first.Start.Ctrl1, first.Start.Point);
  EXPECT_EQ(first.End.Ctrl2, first.End.Point);
  EXPECT_EQ(list.Items(1)->Paths[0].Segments[0].SegmentType, bstCurve);
}

}  // namespace
}  // namespace vexa
