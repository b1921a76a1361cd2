// The vector preview's view state: mapping, selection, fitting, rulers, status line, mouse modes.
#include "ui/BezierViewModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/ParallelFor.h"

namespace vexa {

namespace {

// Limits in pixels per millimetre. The lower one is above zero, so the many divisions by FScale
// stay finite.
constexpr double MinScale = 0.02;
constexpr double MaxScale = 50;
// Factor per wheel notch; five notches roughly double the scale.
constexpr double ZoomStep = 1.15;
// A node is reported when the click is this near (millimetres), a split when this near.
constexpr double NodePickDistance = 1.8;
constexpr double SplitPickDistance = 3.0;

// "0.##": at most two decimals, no trailing zeros.
std::string RulerLabel(double v) {
  char buf[48];
  // Two decimals are printed first, so trimming zeros stops at the point at the latest: "100.00"
  // becomes "100." and then "100", not "1".
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s(buf);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // A tiny negative value such as -0.001 prints as "-0.00" and would otherwise be labelled "-0".
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

// The path and segment indexes belong to the old shape, so they are cleared with it. The new index
// is stored unchecked; SelectedShape does the range check.
void TBezierViewModel::SetSelectedShapeIndex(int v) {
  if (v == FSelectedShapeIndex) return;
  FSelectedShapeIndex = v;
  ClearPartSelection();
  Invalidate();
}

void TBezierViewModel::SetScale(double v) {
  // A NaN would pass through the clamp and spoil the mapping.
  if (!std::isfinite(v)) return;
  FScale = std::clamp(v, MinScale, MaxScale);
  Invalidate();
}

// Units affect ruler labels and status text, not the shapes, so the cached scene may stay.
void TBezierViewModel::SetUnitType(TUnitType v) {
  FUnitType = v;
  InvalidateOverlay();
}

void TBezierViewModel::SetShowNodes(bool v) {
  FShowNodes = v;
  Invalidate();
}

void TBezierViewModel::SetDrawFill(bool v) {
  FDrawFill = v;
  Invalidate();
}

void TBezierViewModel::SetSelectionDisplayMode(TSelectionDisplayMode v) {
  FSelectionDisplayMode = v;
  Invalidate();
}

void TBezierViewModel::SetApproximationTolerance(float v) {
  if (v == FApproximationTolerance) return;
  FApproximationTolerance = v;
  // The kept polylines were made with the old tolerance, so every shape has to be flattened again.
  for (int i = 0; i < FShapes.Count(); ++i) FShapes.Items(i)->InvalidateApproximation();
  Invalidate();
}

void TBezierViewModel::SetStatusString(const std::string& v) {
  FStatusString = v;
  InvalidateOverlay();
}

void TBezierViewModel::SetDrawStatusString(bool v) {
  FDrawStatusString = v;
  InvalidateOverlay();
}

void TBezierViewModel::SetViewSize(int width, int height) {
  FWidth = width;
  FHeight = height;
}

// FOffsetX and FOffsetY are the world point at the inner corner of the rulers. With scale 4, a
// pixel 40 right of and 40 below that corner lies 10 mm to the right and 10 mm lower, as world y
// runs upwards.
TBezierPoint TBezierViewModel::ScreenToWorld(double x, double y) const {
  return {static_cast<float>((x - RulerSize) / FScale + FOffsetX), static_cast<float>(FOffsetY - (y - RulerSize) / FScale)};
}

// The reverse of ScreenToWorld, except that the result is rounded to whole pixels.
void TBezierViewModel::WorldToScreen(TBezierPoint p, double& x, double& y) const {
  x = std::nearbyint((p.X - FOffsetX) * FScale) + RulerSize;
  y = std::nearbyint((FOffsetY - p.Y) * FScale) + RulerSize;
}

bool TBezierViewModel::RebuildShapes() {
  std::vector<TBezierShape*> dirty;
  for (int i = 0; i < FShapes.Count(); ++i)
    if (FShapes.Items(i)->Dirty) dirty.push_back(FShapes.Items(i));
  // Each shape is flattened on its own, so the cores share them.
  ParallelFor(dirty.size(), [&](std::size_t i) { dirty[i]->RebuildApproximation(FApproximationTolerance); });
  // Tells the painter that points have changed and a cached picture is out of date.
  return !dirty.empty();
}

// Returns null for an index outside the list, so callers need no range check of their own.
TBezierShape* TBezierViewModel::SelectedShape() const {
  if (FSelectedShapeIndex < 0 || FSelectedShapeIndex >= FShapes.Count()) return nullptr;
  return FShapes.Items(FSelectedShapeIndex);
}

void TBezierViewModel::ClearPartSelection() {
  FSelectedPathIndex = -1;
  FSelectedSegmentIndex = -1;
  FSelectedNodeKind = snkNone;
}

void TBezierViewModel::SelectShapeAt(TBezierPoint p) {
  // HitTest works on flattened points, so pending changes have to be applied first.
  RebuildShapes();
  // Five pixels in millimetres, so picking feels the same at different zooms: 2.5 mm at scale 2.
  const float tolerance = static_cast<float>(5 / FScale);
  // Shapes are drawn in list order, so going backwards finds the topmost one under the pointer.
  for (int i = FShapes.Count() - 1; i >= 0; --i) {
    TBezierShape* shape = FShapes.Items(i);
    if (!shape->HitTest(p, tolerance)) continue;
    if (i != FSelectedShapeIndex) {
      FSelectedShapeIndex = i;
      ClearPartSelection();
    }
    double best = INFINITY;
    int bestPath = -1, bestSegment = -1;
    for (std::size_t pi = 0; pi < shape->Paths.size(); ++pi) {
      const std::vector<TBezierSegment>& segments = shape->Paths[pi].Segments;
      for (std::size_t si = 0; si < segments.size(); ++si) {
        const double d = segments[si].DistanceTo(p);
        // The strict comparison keeps the earlier segment on a tie, as at a node shared by two
        // segments.
        if (d < best) {
          best = d;
          bestPath = static_cast<int>(pi);
          bestSegment = static_cast<int>(si);
        }
      }
    }
    if (bestSegment < 0) {
      ClearPartSelection();
    } else {
      FSelectedPathIndex = bestPath;
      FSelectedSegmentIndex = bestSegment;
      const TBezierSegment& seg = shape->Paths[static_cast<std::size_t>(bestPath)].Segments[static_cast<std::size_t>(bestSegment)];
      const auto dist = [&](TBezierPoint q) { return std::hypot(static_cast<double>(q.X) - p.X, static_cast<double>(q.Y) - p.Y); };
      const double toStart = dist(seg.Start.Point), toEnd = dist(seg.End.Point);
      if (toStart <= NodePickDistance || toEnd <= NodePickDistance) {
        // When both ends are in reach the nearer one is taken, and the start on a tie.
        FSelectedNodeKind = toStart <= toEnd ? snkStart : snkEnd;
        Fire(OnNodeClick);
      } else {
        FSelectedNodeKind = snkNone;
        // OnPathClick serves as the fallback when OnSegmentClick has no handler.
        Fire(OnSegmentClick ? OnSegmentClick : OnPathClick);
      }
    }
    // Fired after the node, segment or path event, and the selection indexes are already set by
    // then, so handlers can read them.
    Fire(OnShapeClick);
    Fire(OnSelectionChanged);
    Invalidate();
    return;
  }
  // Reached when no shape was hit: a click on empty ground removes the selection.
  FSelectedShapeIndex = -1;
  ClearPartSelection();
  Fire(OnSelectionChanged);
  Invalidate();
}

void TBezierViewModel::SplitSelectedAt(TBezierPoint p) {
  TBezierShape* shape = SelectedShape();
  if (!shape) return;
  double best = INFINITY;
  TBezierPath* bestPath = nullptr;
  std::size_t bestIndex = 0;
  for (TBezierPath& path : shape->Paths)
    for (std::size_t si = 0; si < path.Segments.size(); ++si) {
      const double d = path.Segments[si].DistanceTo(p);
      if (d < best) {
        best = d;
        bestPath = &path;
        bestIndex = si;
      }
    }
  // A click too far from the outline changes nothing. SplitAt may refuse as well, when the point
  // is too close to an end of the segment.
  if (!bestPath || best > SplitPickDistance) return;
  TBezierSegment first, second;
  if (!bestPath->Segments[bestIndex].SplitAt(p, first, second)) return;
  bestPath->Segments[bestIndex] = first;
  // The second half goes right behind the first, which keeps the path in drawing order. Both
  // halves are copies, so the vector may reallocate.
  bestPath->Segments.insert(bestPath->Segments.begin() + static_cast<std::ptrdiff_t>(bestIndex) + 1, second);
  // The segments were changed in place, which the shape does not notice by itself.
  shape->InvalidateApproximation();
  Invalidate();
}

void TBezierViewModel::ZoomToFit(double marginMm) {
  // The bounds come from flattened points, so these have to be current.
  RebuildShapes();
  if (!std::isfinite(marginMm)) marginMm = 0;
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 0; i < FShapes.Count(); ++i) {
    TBezierShape* shape = FShapes.Items(i);
    if (shape->PolyPoints.empty()) continue;
    const TBezierBounds b = shape->GetBounds();
    // The first box seeds the range. Starting from zeros would pull the origin into the fit even
    // when no shape is near it.
    if (!any) {
      minX = b.MinX, minY = b.MinY, maxX = b.MaxX, maxY = b.MaxY;
      any = true;
    } else {
      minX = std::min<double>(minX, b.MinX), minY = std::min<double>(minY, b.MinY);
      maxX = std::max<double>(maxX, b.MaxX), maxY = std::max<double>(maxY, b.MaxY);
    }
  }
  if (!any) return;
  minX -= marginMm, minY -= marginMm, maxX += marginMm, maxY += marginMm;
  // The minimum of 20 keeps the scale positive when the window is smaller than its rulers.
  const double w = std::max(20, ViewWidth() - RulerSize), h = std::max(20, ViewHeight() - RulerSize);
  // A single point or a straight level line has no extent in a direction; the floor avoids
  // dividing by zero.
  const double boxW = std::max(0.001, maxX - minX), boxH = std::max(0.001, maxY - minY);
  // The tighter direction decides. Shapes of 100 by 50 mm with a margin of 10 make a box of 120 by
  // 70; in 800 by 600 pixels the ratios are 6.67 and 8.57, so 6.67 is used.
  FScale = std::clamp(std::min(w / boxW, h / boxH), MinScale, MaxScale);
  // Puts the centre of the box in the centre of the drawing area. In that example, with shapes
  // starting at x = 0, it gives 50 - 60 = -10, the left margin.
  FOffsetX = (minX + maxX) / 2 - w / 2 / FScale;
  FOffsetY = (minY + maxY) / 2 + h / 2 / FScale;
  Invalidate();
}

void TBezierViewModel::Clear() { KeepFirstShapes(0); }

// The selection is dropped even if its shape is among those kept.
void TBezierViewModel::KeepFirstShapes(int count) {
  FShapes.Truncate(count);
  FSelectedShapeIndex = -1;
  ClearPartSelection();
  Invalidate();
}

double TBezierViewModel::RulerStep() const {
  // Ticks should be at least 45 pixels apart. Scale 2 asks for 22.5 mm and gets the next listed
  // step, 50. When even 500 is too small it is used anyway, and the ticks move closer together.
  const double wanted = 45 / FScale;
  for (double step : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0})
    if (step >= wanted) return step;
  return 500;
}

std::vector<TBezierRulerTick> TBezierViewModel::RulerTicks(bool horizontal) const {
  std::vector<TBezierRulerTick> ticks;
  const double step = RulerStep();
  const int extent = horizontal ? ViewWidth() : ViewHeight();
  if (extent <= RulerSize) return ticks;
  // The world range the ruler covers, from its start at the ruler corner to the client edge.
  const double a = horizontal ? FOffsetX : FOffsetY - (extent - RulerSize) / FScale;
  const double b = horizontal ? FOffsetX + (extent - RulerSize) / FScale : FOffsetY;
  const double first = std::ceil(a / step), last = std::floor(b / step);
  // Limits the number of ticks, and the negated form also stops on NaN.
  if (!(last - first < 10000)) return ticks;
  for (double k = first; k <= last; ++k) {
    // Multiplying, rather than adding the step repeatedly, keeps rounding errors from piling up
    // along the ruler.
    const double v = k * step;
    double x = 0, y = 0;
    // The value is given for both axes and the coordinate that fits the ruler is picked below.
    WorldToScreen({static_cast<float>(v), static_cast<float>(v)}, x, y);
    const double pixel = horizontal ? x : y;
    if (pixel < RulerSize || pixel > extent) continue;
    // Ticks stay on round millimetres in both units and just the label is converted: the tick at
    // 50 mm reads 1.97 in inches.
    ticks.push_back({static_cast<int>(pixel), RulerLabel(FUnitType == utInches ? v / 25.4 : v)});
  }
  return ticks;
}

std::string TBezierViewModel::StatusText() const {
  // A text set by the caller replaces the whole line, including the inch part.
  if (!FStatusString.empty()) return FStatusString;
  char buf[256];
  std::snprintf(buf, sizeof buf, "Shape: %d, %d, %d    Scale: %.2f px/mm   Mouse: %.2f, %.2f mm", FSelectedShapeIndex,
                FSelectedPathIndex, FSelectedSegmentIndex, FScale, static_cast<double>(FMouseWorld.X),
                static_cast<double>(FMouseWorld.Y));
  std::string s(buf);
  if (FUnitType == utInches) {
    std::snprintf(buf, sizeof buf, "  (%.3f, %.3f in)", FMouseWorld.X / 25.4, FMouseWorld.Y / 25.4);
    s += buf;
  }
  return s;
}

void TBezierViewModel::DoLeftDown(int x, int y, int) {
  const TBezierPoint p = ScreenToWorld(x, y);
  switch (FViewMode) {
    case bvmSelect:
      SelectShapeAt(p);
      break;
    case bvmEdit:
      // With a shape selected a click splits it; without one the click selects, so editing takes a
      // first click to choose the shape.
      if (SelectedShape())
        SplitSelectedAt(p);
      else
        SelectShapeAt(p);
      break;
    case bvmDragShape:
      if (!SelectedShape()) {
        SelectShapeAt(p);
      } else {
        FDragging = true;
        // MouseMove works with differences from this position, so it has to be set before the
        // first move.
        FLastX = x, FLastY = y;
      }
      break;
    case bvmOnlyPreview:
      break;
  }
}

// Panning does not depend on the view mode, so it also works in bvmOnlyPreview.
void TBezierViewModel::DoMiddleDown(int x, int y, int) {
  FPanning = true;
  FLastX = x, FLastY = y;
}

void TBezierViewModel::DoRightDown(int x, int y, int) { SelectShapeAt(ScreenToWorld(x, y)); }

void TBezierViewModel::MouseMove(int x, int y) {
  FMouseWorld = ScreenToWorld(x, y);
  bool changed = false;
  if (FPanning) {
    // The offset moves against the pointer, so the picture follows it: 20 pixels to the right at
    // scale 4 lower it by 5 mm. The vertical sign is the opposite, because world y runs upwards.
    FOffsetX -= (x - FLastX) / FScale;
    FOffsetY += (y - FLastY) / FScale;
    changed = true;
  }
  if (FDragging) {
    if (TBezierShape* shape = SelectedShape()) {
      // The old and new positions go through the same mapping, so their difference is the
      // pointer's path in millimetres.
      const TBezierPoint last = ScreenToWorld(FLastX, FLastY);
      shape->MoveBy({FMouseWorld.X - last.X, FMouseWorld.Y - last.Y});
      changed = true;
    }
  }
  // Stored last, since both branches above still need the previous position.
  FLastX = x, FLastY = y;
  if (changed)
    Invalidate();
  else if (FDrawStatusString)
    InvalidateOverlay();
}

void TBezierViewModel::MouseUp() {
  FPanning = false;
  FDragging = false;
}

void TBezierViewModel::WheelZoom(int x, int y, double notches) {
  const TBezierPoint before = ScreenToWorld(x, y);
  const double scale = std::clamp(FScale * std::pow(ZoomStep, notches), MinScale, MaxScale);
  // The clamp lets NaN through, so a bad notch count is dropped here before it reaches the view.
  if (!std::isfinite(scale)) return;
  FScale = scale;
  // Chooses the offset that leaves the world point under the pointer in place. For a pointer 100
  // pixels right of the ruler, going from scale 2 to 4 changes its distance from the left edge
  // from 50 to 25 mm, so the offset grows by 25.
  FOffsetX = before.X - (x - RulerSize) / FScale;
  FOffsetY = before.Y + (y - RulerSize) / FScale;
  Invalidate();
}

}  // namespace vexa
