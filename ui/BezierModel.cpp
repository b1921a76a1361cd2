// Flattening, bounds, hit tests and splitting of the vector preview's shapes.
#include "ui/BezierModel.h"

#include <algorithm>
#include <cmath>

namespace vexa {

namespace {

// Subdivision stops at this depth even when the tolerance is not reached (at most 65536 points).
constexpr int MaxFlattenDepth = 16;

bool ValidPoint(TBezierPoint p) {
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::fabs(p.X) <= BezierMaxCoordinate &&
         std::fabs(p.Y) <= BezierMaxCoordinate;
}

TBezierPoint Mid(TBezierPoint a, TBezierPoint b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

TBezierPoint Lerp(TBezierPoint a, TBezierPoint b, double t) {
  return {static_cast<float>(a.X + (b.X - a.X) * t), static_cast<float>(a.Y + (b.Y - a.Y) * t)};
}

void FlattenCubic(TBezierPoint p0, TBezierPoint c1, TBezierPoint c2, TBezierPoint p3, float t, int depth,
                  std::vector<TBezierPoint>& out) {
  if (depth >= MaxFlattenDepth ||
      (BezierPointSegmentDistance(c1, p0, p3) <= t && BezierPointSegmentDistance(c2, p0, p3) <= t)) {
    out.push_back(p3);
    return;
  }
  const TBezierPoint a = Mid(p0, c1), b = Mid(c1, c2), c = Mid(c2, p3);
  const TBezierPoint d = Mid(a, b), e = Mid(b, c);
  const TBezierPoint m = Mid(d, e);
  FlattenCubic(p0, a, d, m, t, depth + 1, out);
  FlattenCubic(m, e, c, p3, t, depth + 1, out);
}

}  // namespace

double BezierPointSegmentDistance(TBezierPoint p, TBezierPoint a, TBezierPoint b) {
  const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
  const double px = static_cast<double>(p.X) - a.X, py = static_cast<double>(p.Y) - a.Y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - t * dx, ey = py - t * dy;
  return std::sqrt(ex * ex + ey * ey);
}

void TBezierSegment::Clear() {
  Nodes.clear();
  PolyPoints.clear();
  InvalidateApproximation();
}

void TBezierSegment::AddNode(const TBezierNode& node) {
  Nodes.push_back(node);
  InvalidateApproximation();
}

void TBezierSegment::InvalidateApproximation() {
  Dirty = true;
  if (!Owner) return;
  Owner->Dirty = true;
  if (Owner->Owner) Owner->Owner->Dirty = true;
}

void TBezierSegment::RebuildApproximation(float tolerance) {
  if (!Dirty && !PolyPoints.empty()) return;
  PolyPoints.clear();
  Tolerance = tolerance;
  Dirty = false;
  if (Nodes.size() < 2) return;
  const TBezierPoint p0 = Nodes[0].Point, p3 = Nodes[1].Point;
  if (SegmentType == bstLine) {
    if (!ValidPoint(p0) || !ValidPoint(p3)) return;
    PolyPoints = {p0, p3};
    return;
  }
  const TBezierPoint c1 = Nodes[0].Ctrl2, c2 = Nodes[1].Ctrl1;
  if (!ValidPoint(p0) || !ValidPoint(c1) || !ValidPoint(c2) || !ValidPoint(p3)) return;
  PolyPoints.push_back(p0);
  FlattenCubic(p0, c1, c2, p3, tolerance, 0, PolyPoints);
}

TBezierPoint TBezierSegment::PointAt(double t) const {
  if (Nodes.size() < 2) return {};
  const TBezierPoint p0 = Nodes[0].Point, p3 = Nodes[1].Point;
  if (SegmentType == bstLine) return Lerp(p0, p3, t);
  const TBezierPoint c1 = Nodes[0].Ctrl2, c2 = Nodes[1].Ctrl1;
  const double u = 1 - t;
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
    const double dist = dx * dx + dy * dy;
    if (dist < bestDist) {
      bestDist = dist;
      best = t;
    }
  }
  return best;
}

double TBezierSegment::DistanceTo(TBezierPoint p) const {
  if (Nodes.size() < 2) return INFINITY;
  if (SegmentType == bstLine) return BezierPointSegmentDistance(p, Nodes[0].Point, Nodes[1].Point);
  const TBezierPoint q = PointAt(NearestParameter(p));
  return std::hypot(static_cast<double>(q.X) - p.X, static_cast<double>(q.Y) - p.Y);
}

bool TBezierSegment::SplitAt(TBezierPoint point, std::unique_ptr<TBezierSegment>& seg1,
                             std::unique_ptr<TBezierSegment>& seg2) const {
  if (Nodes.size() < 2) return false;
  const TBezierNode& start = Nodes[0];
  const TBezierNode& end = Nodes[1];
  double t = 0;
  if (SegmentType == bstCurve) {
    t = NearestParameter(point);
  } else {
    const double dx = static_cast<double>(end.Point.X) - start.Point.X;
    const double dy = static_cast<double>(end.Point.Y) - start.Point.Y;
    const double len2 = dx * dx + dy * dy;
    t = len2 > 0 ? ((point.X - start.Point.X) * dx + (point.Y - start.Point.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
  }
  if (!(t >= 0.03 && t <= 0.97)) return false;
  auto a = std::make_unique<TBezierSegment>();
  auto b = std::make_unique<TBezierSegment>();
  a->SegmentType = b->SegmentType = SegmentType;
  a->Tag = b->Tag = Tag;
  if (SegmentType == bstCurve) {
    const TBezierPoint q0 = Lerp(start.Point, start.Ctrl2, t), q1 = Lerp(start.Ctrl2, end.Ctrl1, t),
                       q2 = Lerp(end.Ctrl1, end.Point, t);
    const TBezierPoint r0 = Lerp(q0, q1, t), r1 = Lerp(q1, q2, t);
    const TBezierNode middle{Lerp(r0, r1, t), r0, r1};
    a->AddNode({start.Point, start.Ctrl1, q0});
    a->AddNode(middle);
    b->AddNode(middle);
    b->AddNode({end.Point, q2, end.Ctrl2});
  } else {
    const TBezierPoint m = Lerp(start.Point, end.Point, t);
    a->AddNode(start);
    a->AddNode({m, m, m});
    b->AddNode({m, m, m});
    b->AddNode(end);
  }
  seg1 = std::move(a);
  seg2 = std::move(b);
  return true;
}

void TBezierPath::Clear() {
  Segments.clear();
  PolyPoints.clear();
  InvalidateApproximation();
}

TBezierSegment* TBezierPath::AddSegment() { return InsertSegment(Segments.size(), std::make_unique<TBezierSegment>()); }

TBezierSegment* TBezierPath::InsertSegment(std::size_t index, std::unique_ptr<TBezierSegment> segment) {
  segment->Owner = this;
  TBezierSegment* s = segment.get();
  Segments.insert(Segments.begin() + static_cast<std::ptrdiff_t>(std::min(index, Segments.size())), std::move(segment));
  s->InvalidateApproximation();
  return s;
}

void TBezierPath::InvalidateApproximation() {
  for (auto& s : Segments) s->Dirty = true;
  Dirty = true;
  if (Owner) Owner->Dirty = true;
}

void TBezierPath::RebuildApproximation(float tolerance) {
  if (!Dirty) return;
  PolyPoints.clear();
  for (auto& s : Segments) {
    s->RebuildApproximation(tolerance);
    PolyPoints.insert(PolyPoints.end(), s->PolyPoints.begin(), s->PolyPoints.end());
  }
  if (Closed && !PolyPoints.empty()) PolyPoints.push_back(PolyPoints.front());
  Dirty = false;
}

void TBezierPath::MoveBy(TBezierPoint delta) {
  for (auto& s : Segments)
    for (TBezierNode& n : s->Nodes)
      for (TBezierPoint* p : {&n.Point, &n.Ctrl1, &n.Ctrl2}) {
        p->X += delta.X;
        p->Y += delta.Y;
      }
  InvalidateApproximation();
}

void TBezierShape::Clear() {
  Paths.clear();
  PolyPoints.clear();
  Dirty = true;
  FBoundsValid = false;
}

TBezierPath* TBezierShape::AddPath() {
  Paths.push_back(std::make_unique<TBezierPath>());
  Paths.back()->Owner = this;
  Dirty = true;
  return Paths.back().get();
}

void TBezierShape::InvalidateApproximation() {
  Dirty = true;
  FBoundsValid = false;
  for (auto& p : Paths) p->InvalidateApproximation();
}

void TBezierShape::RebuildApproximation(float tolerance) {
  if (!Dirty) return;
  PolyPoints.clear();
  for (auto& p : Paths) {
    p->RebuildApproximation(tolerance);
    PolyPoints.insert(PolyPoints.end(), p->PolyPoints.begin(), p->PolyPoints.end());
  }
  Dirty = false;
  FBoundsValid = false;
}

void TBezierShape::MoveBy(TBezierPoint delta) {
  for (auto& p : Paths) p->MoveBy(delta);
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

bool TBezierShape::HitTest(TBezierPoint p, float tolerance) {
  if (PolyPoints.size() < 2) return false;
  const TBezierBounds b = GetBounds();
  const float grow = StrokeWidth + tolerance;
  if (!(p.X >= b.MinX - grow && p.X <= b.MaxX + grow && p.Y >= b.MinY - grow && p.Y <= b.MaxY + grow))
    return false;
  // Every path is an outline of its own: the step from the end of one path to the start of the
  // next is neither stroke nor edge (with three or more paths it would cut a phantom polygon).
  if (Filled) {
    bool inside = false;
    for (const auto& path : Paths) {
      const std::vector<TBezierPoint>& points = path->PolyPoints;
      const std::size_t n = points.size();
      for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const TBezierPoint a = points[i], c = points[j];
        if ((a.Y > p.Y) != (c.Y > p.Y) &&
            p.X < (static_cast<double>(c.X) - a.X) * (static_cast<double>(p.Y) - a.Y) / (static_cast<double>(c.Y) - a.Y) + a.X)
          inside = !inside;
      }
    }
    if (inside) return true;
  }
  const double reach = static_cast<double>(StrokeWidth) * 0.5 + tolerance;
  for (const auto& path : Paths) {
    const std::vector<TBezierPoint>& points = path->PolyPoints;
    for (std::size_t i = 1; i < points.size(); ++i)
      if (BezierPointSegmentDistance(p, points[i - 1], points[i]) <= reach) return true;
  }
  return false;
}

TBezierShape* TBezierShapeList::Add(std::unique_ptr<TBezierShape> shape) {
  FItems.push_back(std::move(shape));
  return FItems.back().get();
}

}  // namespace vexa
