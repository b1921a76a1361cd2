// The vector preview's model and view state: flattening, hits, splits, fitting, rulers, modes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/ShapesClass.h"
#include "ui/BezierViewModel.h"

namespace vexa {
namespace {

TBezierSegment* AddLine(TBezierPath& path, TBezierPoint a, TBezierPoint b) {
  TBezierSegment* s = path.AddSegment();
  s->AddNode({a, a, a});
  s->AddNode({b, b, b});
  return s;
}

TBezierSegment* AddCurve(TBezierPath& path, TBezierPoint p0, TBezierPoint c1, TBezierPoint c2, TBezierPoint p3) {
  TBezierSegment* s = path.AddSegment();
  s->SegmentType = bstCurve;
  s->AddNode({p0, p0, c1});
  s->AddNode({p3, c2, p3});
  return s;
}

// A closed rectangle of lines.
TBezierShape* AddRectangle(TBezierShapeList& list, float x0, float y0, float x1, float y1) {
  TBezierShape* shape = list.Add();
  TBezierPath* path = shape->AddPath();
  path->Closed = true;
  AddLine(*path, {x0, y0}, {x1, y0});
  AddLine(*path, {x1, y0}, {x1, y1});
  AddLine(*path, {x1, y1}, {x0, y1});
  AddLine(*path, {x0, y1}, {x0, y0});
  return shape;
}

TEST(BezierModelTest, FlatteningOfLinesCurvesAndClosedPaths) {
  TBezierPath path;
  AddLine(path, {0, 0}, {10, 0});
  AddCurve(path, {10, 0}, {13, 0}, {17, 0}, {20, 0});  // controls on the chord
  path.RebuildApproximation(0.08f);
  EXPECT_EQ(path.Segments[0]->PolyPoints, (std::vector<TBezierPoint>{{0, 0}, {10, 0}}));
  EXPECT_EQ(path.Segments[1]->PolyPoints, (std::vector<TBezierPoint>{{10, 0}, {20, 0}}));
  path.Closed = true;
  path.InvalidateApproximation();
  path.RebuildApproximation(0.08f);
  ASSERT_EQ(path.PolyPoints.size(), 5u);
  EXPECT_EQ(path.PolyPoints.back(), path.PolyPoints.front());

  TBezierPath arc;
  TBezierSegment* s = AddCurve(arc, {0, 0}, {0, 10}, {10, 10}, {10, 0});
  s->RebuildApproximation(0.01f);
  EXPECT_GT(s->PolyPoints.size(), 8u);
  for (const TBezierPoint& p : s->PolyPoints) EXPECT_LE(p.Y, 7.5f + 1e-4f);
  EXPECT_FLOAT_EQ(s->Tolerance, 0.01f);
}

TEST(BezierModelTest, BadCoordinatesDrawNothingAndNeverHang) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TBezierViewModel view;
  view.Shapes().Add();                     // empty shape
  AddLine(*view.Shapes().Add()->AddPath(), {1, 1}, {1, 1})->Nodes.pop_back();  // one-point path
  AddCurve(*view.Shapes().Add()->AddPath(), {0, 0}, {nan, 1}, {2, 2}, {3, 3});
  AddCurve(*view.Shapes().Add()->AddPath(), {0, 0}, {1e30f, 1}, {2, -1e30f}, {3, 3});
  AddLine(*view.Shapes().Add()->AddPath(), {INFINITY, 0}, {0, 0});
  view.RebuildShapes();
  for (int i = 0; i < view.Shapes().Count(); ++i) EXPECT_TRUE(view.Shapes().Items(i)->PolyPoints.empty());
  const double scale = view.Scale();
  view.ZoomToFit(20);
  EXPECT_EQ(view.Scale(), scale);
  view.SelectShapeAt({1, 1});
  EXPECT_EQ(view.SelectedShapeIndex(), -1);
  view.SetScale(nan);
  EXPECT_EQ(view.Scale(), scale);
  view.ZoomToFit(nan);
  view.WheelZoom(100, 100, 1e9);
  EXPECT_LE(view.Scale(), 50);

  // A zero tolerance or a huge curve stops at the subdivision limit.
  TBezierSegment big;
  big.SegmentType = bstCurve;
  big.AddNode({{0, 0}, {0, 0}, {0, 9e5f}});
  big.AddNode({{9e5f, 0}, {9e5f, 9e5f}, {9e5f, 0}});
  big.RebuildApproximation(0);
  EXPECT_LE(big.PolyPoints.size(), 65537u);
}

TEST(BezierModelTest, HitTestsOfFilledAndStrokedShapes) {
  TBezierShapeList list;
  TBezierShape* square = AddRectangle(list, 0, 0, 10, 10);
  square->RebuildApproximation(0.08f);
  EXPECT_TRUE(square->HitTest({0.1f, 5}, 0));
  EXPECT_FALSE(square->HitTest({5, 5}, 0));
  square->Filled = true;
  EXPECT_TRUE(square->HitTest({5, 5}, 0));
  EXPECT_FALSE(square->HitTest({12, 5}, 1));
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
  AddLine(*shape->AddPath(), {0, 0}, {10, 0});
  AddLine(*shape->AddPath(), {100, 0}, {110, 10});
  shape->RebuildApproximation(0.08f);
  const struct {
    TBezierPoint P;
    bool Hit;
  } cases[] = {{{5, 0}, true}, {{105, 5}, true}, {{50, 0}, false}, {{55, 0.1f}, false}, {{10.5f, 0}, true}};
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
    TBezierPath* hole = letter->AddPath();
    hole->Closed = true;
    AddLine(*hole, {x, 10}, {x + 10, 10});
    AddLine(*hole, {x + 10, 10}, {x + 10, 20});
    AddLine(*hole, {x + 10, 20}, {x, 20});
    AddLine(*hole, {x, 20}, {x, 10});
  }
  letter->Filled = true;
  letter->RebuildApproximation(0.08f);
  EXPECT_TRUE(letter->HitTest({40, 8}, 1));
  EXPECT_TRUE(letter->HitTest({50, 50}, 1));
  EXPECT_FALSE(letter->HitTest({15, 15}, 1));
  EXPECT_FALSE(letter->HitTest({85, 15}, 1));
}

TEST(BezierModelTest, SplittingCurvesAndLines) {
  TBezierPath path;
  TBezierSegment* curve = AddCurve(path, {0, 0}, {0, 10}, {10, 10}, {10, 0});
  std::unique_ptr<TBezierSegment> a, b;
  ASSERT_TRUE(curve->SplitAt({5, 7.5f}, a, b));
  EXPECT_EQ(a->Nodes[0].Point, (TBezierPoint{0, 0}));
  EXPECT_EQ(a->Nodes[1].Point, b->Nodes[0].Point);
  EXPECT_NEAR(a->Nodes[1].Point.X, 5, 1e-5);
  EXPECT_NEAR(a->Nodes[1].Point.Y, 7.5, 1e-5);
  EXPECT_EQ(a->Nodes[0].Ctrl2, (TBezierPoint{0, 5}));
  EXPECT_EQ(b->Nodes[1].Ctrl1, (TBezierPoint{10, 5}));
  EXPECT_EQ(curve->Nodes[0].Ctrl2, (TBezierPoint{0, 10}));  // unchanged
  EXPECT_FALSE(curve->SplitAt({0, 0}, a, b));

  TBezierSegment* line = AddLine(path, {0, 0}, {100, 0});
  ASSERT_TRUE(line->SplitAt({25, 3}, a, b));
  EXPECT_EQ(a->Nodes[1].Point, (TBezierPoint{25, 0}));
  EXPECT_FALSE(line->SplitAt({1, 0}, a, b));
  EXPECT_FALSE(line->SplitAt({-50, 0}, a, b));
  TBezierSegment* point = AddLine(path, {4, 4}, {4, 4});
  EXPECT_FALSE(point->SplitAt({4, 4}, a, b));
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
  EXPECT_NEAR(view.Scale(), 500.0 / 90, 1e-9);
  double x0, y0, x1, y1;
  view.WorldToScreen({0, 50}, x0, y0);
  view.WorldToScreen({100, 0}, x1, y1);
  EXPECT_NEAR((x0 + x1) / 2, 22 + 400, 1);
  EXPECT_NEAR((y0 + y1) / 2, 22 + 250, 1);
  const TBezierPoint back = view.ScreenToWorld(x1, y1);
  EXPECT_NEAR(back.X, 100, 0.2);
  EXPECT_NEAR(back.Y, 0, 0.2);
}

TEST(BezierViewModelTest, WheelZoomKeepsThePointUnderThePointer) {
  TBezierViewModel view;
  const TBezierPoint before = view.ScreenToWorld(300, 200);
  view.WheelZoom(300, 200, 2);
  EXPECT_NEAR(view.Scale(), 4 * 1.15 * 1.15, 1e-9);
  const TBezierPoint after = view.ScreenToWorld(300, 200);
  EXPECT_NEAR(after.X, before.X, 1e-4);
  EXPECT_NEAR(after.Y, before.Y, 1e-4);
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
  view.SelectShapeAt({99, 0});
  EXPECT_EQ(view.SelectedShapeIndex(), 0);
  EXPECT_EQ(view.SelectedSegmentIndex(), 0);
  EXPECT_EQ(view.SelectedNodeKind(), snkEnd);
  view.SelectShapeAt({98, 0});
  EXPECT_EQ(view.SelectedNodeKind(), snkNone);
  EXPECT_EQ(events, "NHCSHC");
  view.SelectShapeAt({50, 25});
  EXPECT_EQ(view.SelectedShapeIndex(), -1);
  EXPECT_EQ(view.SelectedPathIndex(), -1);

  view.SetViewMode(bvmOnlyPreview);
  double x, y;
  view.WorldToScreen({50, 0}, x, y);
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
  EXPECT_EQ(view.Shapes().Items(0)->Paths[0]->Segments.size(), 5u);
  view.SplitSelectedAt({50, 25});  // too far from any segment
  EXPECT_EQ(view.Shapes().Items(0)->Paths[0]->Segments.size(), 5u);

  view.SetViewMode(bvmDragShape);
  view.DoLeftDown(static_cast<int>(x), static_cast<int>(y), 0);
  EXPECT_TRUE(view.Dragging());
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
  for (const auto& c : steps) {
    SCOPED_TRACE(c.Scale);
    view.SetScale(c.Scale);
    EXPECT_EQ(view.RulerStep(), c.Step);
  }
  view.SetScale(4);  // 20 mm steps from x = 10 mm
  auto ticks = view.RulerTicks(true);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks[0].Label, "20");
  EXPECT_EQ(ticks[0].Pixel, 22 + 40);
  view.SetUnitType(utInches);
  ticks = view.RulerTicks(true);
  EXPECT_EQ(ticks[0].Label, "0.79");
  bool zero = false;  // the left ruler runs from y = 10 mm downwards and passes 0
  for (const auto& t : view.RulerTicks(false)) zero = zero || (t.Label == "0" && t.Pixel == 22 + 40);
  EXPECT_TRUE(zero);

  view.MouseMove(22 + 4, 22 + 8);  // (11, 8) mm
  EXPECT_EQ(view.StatusText(),
            "Shape: -1, -1, -1    Scale: 4.00 px/mm   Mouse: 11.00, 8.00 mm  (0.433, 0.315 in)");
  view.SetStatusString("Ready");
  EXPECT_EQ(view.StatusText(), "Ready");
}

TEST(BezierViewModelTest, LogoAndShapesFromTheGeometryModel) {
  TBezierViewModel view;
  view.LoadLogo();
  int segments = 0;
  for (int i = 0; i < view.Shapes().Count(); ++i) {
    EXPECT_TRUE(view.Shapes().Items(i)->Filled);
    for (const auto& p : view.Shapes().Items(i)->Paths)
      for (const auto& s : p->Segments) {
        EXPECT_EQ(s->SegmentType, bstCurve);
        ++segments;
      }
  }
  EXPECT_GE(segments, 80);
  EXPECT_LE(segments, 120);

  TVexaShapes shapes;
  shapes.AddShapeRectangle(0, 20, 30, 0, true);
  TShapeColor colour;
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
  const TBezierSegment& first = *list.Items(0)->Paths[0]->Segments[0];
  EXPECT_EQ(first.SegmentType, bstLine);
  EXPECT_EQ(first.Nodes[0].Ctrl1, first.Nodes[0].Point);
  EXPECT_EQ(first.Nodes[1].Ctrl2, first.Nodes[1].Point);
  EXPECT_EQ(list.Items(1)->Paths[0]->Segments[0]->SegmentType, bstCurve);
}

}  // namespace
}  // namespace vexa
