// Flattening, bounds, hit tests and splitting of the vector preview's shapes.
#include "ui/BezierModel.h"

#include <algorithm>
#include <cmath>

namespace vexa {

namespace {

// Subdivision stops at this depth even when the tolerance is not reached (at most 65536 points).
constexpr int MaxFlattenDepth = 16;

// The isfinite tests turn away NaN and infinities, and the limit itself still passes. Both
// flattening branches ask this before storing a point.
bool ValidPoint(TBezierPoint p) {
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::fabs(p.X) <= BezierMaxCoordinate &&
         std::fabs(p.Y) <= BezierMaxCoordinate;
}

TBezierPoint Mid(TBezierPoint a, TBezierPoint b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

TBezierPoint Lerp(TBezierPoint a, TBezierPoint b, double t) {
  return {static_cast<float>(a.X + (b.X - a.X) * t), static_cast<float>(a.Y + (b.Y - a.Y) * t)};
}

// Appends the curve's end but not its start, so the caller stores p0 first and the two halves
// share their joint without a duplicate. The distance is taken to the chord as a segment, not as
// an endless line, so controls beyond its ends, or a loop with p0 equal to p3, still cause a
// split.
void FlattenCubic(TBezierPoint p0, TBezierPoint c1, TBezierPoint c2, TBezierPoint p3, float t, int depth,
                  std::vector<TBezierPoint>& out) {
  if (depth >= MaxFlattenDepth ||
      (BezierPointSegmentDistance(c1, p0, p3) <= t && BezierPointSegmentDistance(c2, p0, p3) <= t)) {
    out.push_back(p3);
    return;
  }
  // Halving by midpoints. For p0 (0,0), c1 (0,4), c2 (8,4), p3 (8,0) this gives a (0,2), b (4,4),
  // c (8,2), then d (2,3), e (6,3) and m (4,3), which lies on the curve at its middle parameter.
  const TBezierPoint a = Mid(p0, c1), b = Mid(c1, c2), c = Mid(c2, p3);
  const TBezierPoint d = Mid(a, b), e = Mid(b, c);
  const TBezierPoint m = Mid(d, e);
  // The first half goes first, which keeps the output in order from start to end.
  FlattenCubic(p0, a, d, m, t, depth + 1, out);
  FlattenCubic(m, e, c, p3, t, depth + 1, out);
}

}  // namespace

// Worked in double because the squares of large float coordinates would lose digits. For a (0,0)
// and b (10,0), the point (13,4) projects to t = 1.3, is clamped to 1 and gives the distance 5.
// Equal ends leave t at 0, so the result is the distance to a.
double BezierPointSegmentDistance(TBezierPoint p, TBezierPoint a, TBezierPoint b) {
  const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
  const double px = static_cast<double>(p.X) - a.X, py = static_cast<double>(p.Y) - a.Y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - t * dx, ey = py - t * dy;
  return std::sqrt(ex * ex + ey * ey);
}

// The points are checked before the first is stored, so a rejected segment leaves out as it was.
// Where two segments meet, both store the shared point, and the polyline then holds it twice.
void TBezierSegment::AppendApproximation(float tolerance, std::vector<TBezierPoint>& out) const {
  const TBezierPoint p0 = Start.Point, p3 = End.Point;
  if (SegmentType == bstLine) {
    if (!ValidPoint(p0) || !ValidPoint(p3)) return;
    out.push_back(p0);
    out.push_back(p3);
    return;
  }
  const TBezierPoint c1 = Start.Ctrl2, c2 = End.Ctrl1;
  if (!ValidPoint(p0) || !ValidPoint(c1) || !ValidPoint(c2) || !ValidPoint(p3)) return;
  out.push_back(p0);
  FlattenCubic(p0, c1, c2, p3, tolerance, 0, out);
}

TBezierPoint TBezierSegment::PointAt(double t) const {
  const TBezierPoint p0 = Start.Point, p3 = End.Point;
  if (SegmentType == bstLine) return Lerp(p0, p3, t);
  const TBezierPoint c1 = Start.Ctrl2, c2 = End.Ctrl1;
  const double u = 1 - t;
  // The four weights add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, the same point that
  // one halving in FlattenCubic yields.
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {static_cast<float>(a * p0.X + b * c1.X + c * c2.X + d * p3.X),
          static_cast<float>(a * p0.Y + b * c1.Y + c * c2.Y + d * p3.Y)};
}

double TBezierSegment::NearestParameter(TBezierPoint p) const {
  double best = 0, bestDist = INFINITY;
  for (int i = 0; i <= 60; ++i) {
    const double t = i / 60.0;
    const TBezierPoint q = PointAt(t);
    const double dx = static_cast<double>(q.X) - p.X, dy = static_cast<double>(q.Y) - p.Y;
    // Squared distances order the samples just as well and save a root per step.
    const double dist = dx * dx + dy * dy;
    if (dist < bestDist) {
      bestDist = dist;
      best = t;
    }
  }
  return best;
}

// A line is measured exactly. A curve is measured to one of its samples, so the result can be
// slightly larger than the true distance.
double TBezierSegment::DistanceTo(TBezierPoint p) const {
  if (SegmentType == bstLine) return BezierPointSegmentDistance(p, Start.Point, End.Point);
  const TBezierPoint q = PointAt(NearestParameter(p));
  return std::hypot(static_cast<double>(q.X) - p.X, static_cast<double>(q.Y) - p.Y);
}

bool TBezierSegment::SplitAt(TBezierPoint point, TBezierSegment& first, TBezierSegment& second) const {
  double t = 0;
  if (SegmentType == bstCurve) {
    t = NearestParameter(point);
  } else {
    const double dx = static_cast<double>(End.Point.X) - Start.Point.X;
    const double dy = static_cast<double>(End.Point.Y) - Start.Point.Y;
    const double len2 = dx * dx + dy * dy;
    t = len2 > 0 ? ((point.X - Start.Point.X) * dx + (point.Y - Start.Point.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
  }
  // Written as a negation so that a NaN parameter is refused too. Curve parameters are multiples
  // of 1/60, so the accepted ones run from 2/60 to 58/60.
  if (!(t >= 0.03 && t <= 0.97)) return false;
  TBezierSegment a, b;
  a.SegmentType = b.SegmentType = SegmentType;
  a.Tag = b.Tag = Tag;
  if (SegmentType == bstCurve) {
    // The same construction as in FlattenCubic, but at t instead of one half. The halves together
    // trace the old curve, up to float rounding.
    const TBezierPoint q0 = Lerp(Start.Point, Start.Ctrl2, t), q1 = Lerp(Start.Ctrl2, End.Ctrl1, t),
                       q2 = Lerp(End.Ctrl1, End.Point, t);
    const TBezierPoint r0 = Lerp(q0, q1, t), r1 = Lerp(q1, q2, t);
    const TBezierNode middle{Lerp(r0, r1, t), r0, r1};
    // The outer handles, Start.Ctrl1 and End.Ctrl2, do not shape this segment and are carried over
    // unchanged.
    a.Start = {Start.Point, Start.Ctrl1, q0};
    a.End = middle;
    b.Start = middle;
    b.End = {End.Point, q2, End.Ctrl2};
  } else {
    const TBezierPoint m = Lerp(Start.Point, End.Point, t);
    a.Start = Start;
    a.End = {m, m, m};
    b.Start = {m, m, m};
    b.End = End;
  }
  first = a;
  second = b;
  return true;
}

void TBezierPath::AddLine(TBezierPoint a, TBezierPoint b) { Segments.push_back({{a, a, a}, {b, b, b}, 0, bstLine}); }

// The two controls a curve does not use are set to their own node, so they add no visible handle
// when markers are drawn.
void TBezierPath::AddCurve(TBezierPoint p0, TBezierPoint c1, TBezierPoint c2, TBezierPoint p3) {
  Segments.push_back({{p0, p0, c1}, {p3, c2, p3}, 0, bstCurve});
}

void TBezierShape::Clear() {
  Paths.clear();
  PolyPoints.clear();
  InvalidateApproximation();
}

TBezierPath& TBezierShape::AddPath() {
  InvalidateApproximation();
  return Paths.emplace_back();
}

// PolyPoints keeps the old points until RebuildApproximation runs, so readers of the flattened
// data must have that called first.
void TBezierShape::InvalidateApproximation() {
  Dirty = true;
  FBoundsValid = false;
}

void TBezierShape::RebuildApproximation(float tolerance) {
  if (!Dirty) return;
  // Flattened into a list of the thread's first, so that the kept one is allocated once, at its size.
  thread_local std::vector<TBezierPoint> points;
  points.clear();
  for (TBezierPath& path : Paths) {
    const std::size_t first = points.size();
    for (const TBezierSegment& s : path.Segments) s.AppendApproximation(tolerance, points);
    // A square of four lines gives eight points and this ninth one. A path whose segments were all
    // rejected has nothing to repeat and gets a count of zero.
    if (path.Closed && points.size() > first) points.push_back(points[first]);
    path.FirstPoint = static_cast<std::uint32_t>(first);
    path.PointCount = static_cast<std::uint32_t>(points.size() - first);
  }
  PolyPoints = std::vector<TBezierPoint>(points.begin(), points.end());
  Dirty = false;
  // GetBounds may have cached the box of the old points while the shape was dirty, so the cache is
  // dropped again here.
  FBoundsValid = false;
}

void TBezierShape::MoveBy(TBezierPoint delta) {
  for (TBezierPath& path : Paths)
    for (TBezierSegment& s : path.Segments)
      for (TBezierNode* n : {&s.Start, &s.End})
        for (TBezierPoint* p : {&n->Point, &n->Ctrl1, &n->Ctrl2}) {
          p->X += delta.X;
          p->Y += delta.Y;
        }
  InvalidateApproximation();
}

TBezierBounds TBezierShape::GetBounds() {
  if (FBoundsValid) return FBounds;
  FBounds = {};
  if (!PolyPoints.empty()) {
    FBounds = {PolyPoints[0].X, PolyPoints[0].Y, PolyPoints[0].X, PolyPoints[0].Y};
    for (const TBezierPoint& q : PolyPoints) {
      FBounds.MinX = std::min(FBounds.MinX, q.X);
      FBounds.MinY = std::min(FBounds.MinY, q.Y);
      FBounds.MaxX = std::max(FBounds.MaxX, q.X);
      FBounds.MaxY = std::max(FBounds.MaxY, q.Y);
    }
  }
  FBoundsValid = true;
  return FBounds;
}

// Reads the flattened points, so the shape must have been rebuilt after its last change.
bool TBezierShape::HitTest(TBezierPoint p, float tolerance) {
  if (PolyPoints.size() < 2) return false;
  const TBezierBounds b = GetBounds();
  const float grow = StrokeWidth + tolerance;
  if (!(p.X >= b.MinX - grow && p.X <= b.MaxX + grow && p.Y >= b.MinY - grow && p.Y <= b.MaxY + grow))
    return false;
  // Every path is an outline of its own: the step from the end of one path to the start of the
  // next is neither stroke nor edge (with three or more paths it would cut a phantom polygon).
  if (Filled) {
    // One flag runs through all the paths: a point in the hole of a letter crosses the outer and
    // the inner outline and ends up outside.
    bool inside = false;
    for (std::size_t pi = 0; pi < Paths.size(); ++pi) {
      const std::span<const TBezierPoint> points = PathPoints(pi);
      const std::size_t n = points.size();
      for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const TBezierPoint a = points[i], c = points[j];
        // The half-open comparison counts a shared corner once and skips level edges, which also
        // keeps the divisor from being zero. For the edge (0,0) to (4,8) and p (1,4), the crossing
        // lies at x = 2, right of p, so the flag flips.
        if ((a.Y > p.Y) != (c.Y > p.Y) &&
            p.X < (static_cast<double>(c.X) - a.X) * (static_cast<double>(p.Y) - a.Y) / (static_cast<double>(c.Y) - a.Y) + a.X)
          inside = !inside;
      }
    }
    if (inside) return true;
  }
  const double reach = static_cast<double>(StrokeWidth) * 0.5 + tolerance;
  for (std::size_t pi = 0; pi < Paths.size(); ++pi) {
    const std::span<const TBezierPoint> points = PathPoints(pi);
    // No closing edge is added here, because closed paths already end with their first point.
    for (std::size_t i = 1; i < points.size(); ++i)
      if (BezierPointSegmentDistance(p, points[i - 1], points[i]) <= reach) return true;
  }
  return false;
}

// The pointer stays good while the list grows, since growth moves the owning pointers and not the
// shapes.
TBezierShape* TBezierShapeList::Add(std::unique_ptr<TBezierShape> shape) {
  FItems.push_back(std::move(shape));
  return FItems.back().get();
}

}  // namespace vexa
