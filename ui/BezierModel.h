// The vector preview's own shape model: shapes of paths of line or cubic Bezier segments in
// 32-bit float millimetres (y up), flattened lazily to polylines, with bounds, hit tests and
// splitting. Pure C++.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vexa {

class TVexaShapes;

enum TBezierSegmentType { bstLine, bstCurve };

struct TBezierPoint {
  float X = 0;
  float Y = 0;
  bool operator==(const TBezierPoint&) const = default;
};

// Ctrl1 is the incoming, Ctrl2 the outgoing control point.
struct TBezierNode {
  TBezierPoint Point;
  TBezierPoint Ctrl1;
  TBezierPoint Ctrl2;
};

// Minimum and maximum x and y, millimetres.
struct TBezierBounds {
  float MinX = 0;
  float MinY = 0;
  float MaxX = 0;
  float MaxY = 0;
};

// Coordinates beyond this (millimetres), and coordinates that are not finite, draw nothing.
constexpr float BezierMaxCoordinate = 1.0e6f;

// Distance from p to the segment a-b (the projection clamped to the ends).
double BezierPointSegmentDistance(TBezierPoint p, TBezierPoint a, TBezierPoint b);

// A line or a cubic from Start to End (a curve uses Start's Ctrl2 and End's Ctrl1). A plain value:
// the paths keep their segments in place, with no object of their own.
struct TBezierSegment {
  TBezierNode Start;
  TBezierNode End;
  std::int32_t Tag = 0;
  TBezierSegmentType SegmentType = bstLine;

  // Appends the flattened points: a line its two ends, a curve its start and then the ends of a
  // subdivision until both control points lie within tolerance of the chord. Invalid coordinates
  // give no points.
  void AppendApproximation(float tolerance, std::vector<TBezierPoint>& out) const;
  // The point of the curve (or line) at parameter t.
  TBezierPoint PointAt(double t) const;
  // The parameter of the sampled point nearest to p (61 samples, first on ties).
  double NearestParameter(TBezierPoint p) const;
  // Distance from p to the segment (curves: to the point at the nearest parameter).
  double DistanceTo(TBezierPoint p) const;
  // Two new segments meeting at the point of the segment nearest to point; false (and first and
  // second untouched) outside 3 % .. 97 % of it. This one is unchanged.
  bool SplitAt(TBezierPoint point, TBezierSegment& first, TBezierSegment& second) const;
};

// Segments in order; closed paths repeat their first point when flattened.
struct TBezierPath {
  std::vector<TBezierSegment> Segments;
  bool Closed = false;
  // Where the flattened points of the path lie in its shape's PolyPoints.
  std::uint32_t FirstPoint = 0;
  std::uint32_t PointCount = 0;

  void AddLine(TBezierPoint a, TBezierPoint b);
  // A cubic from p0 to p3 with the controls c1 and c2.
  void AddCurve(TBezierPoint p0, TBezierPoint c1, TBezierPoint c2, TBezierPoint p3);
};

// One drawn shape: its paths, colours (0x00BBGGRR) and stroke width (millimetres). The flattened
// points of all paths are kept once, path after path, in PolyPoints. A change made to the paths in
// place shows after InvalidateApproximation; AddPath and MoveBy call it themselves.
class TBezierShape {
 public:
  std::vector<TBezierPath> Paths;
  std::uint32_t StrokeColor = 0x000000;
  std::uint32_t FillColor = 0xF0CBA6;  // red 166, green 203, blue 240
  float StrokeWidth = 0.25f;
  bool Filled = false;
  std::vector<TBezierPoint> PolyPoints;
  bool Dirty = true;

  void Clear();
  // A new empty path; the reference holds until the next path is added.
  TBezierPath& AddPath();
  // Marks the shape for flattening.
  void InvalidateApproximation();
  // Flattens every path, when the shape is dirty.
  void RebuildApproximation(float tolerance);
  // The flattened points of path i.
  std::span<const TBezierPoint> PathPoints(std::size_t i) const {
    return {PolyPoints.data() + Paths[i].FirstPoint, Paths[i].PointCount};
  }
  void MoveBy(TBezierPoint delta);
  // Near the stroke of one of its paths, or inside the outlines when filled (even-odd, each path
  // closed on itself).
  bool HitTest(TBezierPoint p, float tolerance);
  // Of the flattened points; all zero without points. Cached until the next change.
  TBezierBounds GetBounds();

 private:
  TBezierBounds FBounds;
  bool FBoundsValid = false;
};

// The owned shapes of a view, drawn in order.
class TBezierShapeList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TBezierShape* Items(int i) const { return FItems[static_cast<std::size_t>(i)].get(); }
  // Takes ownership; returns the stored shape.
  TBezierShape* Add(std::unique_ptr<TBezierShape> shape);
  TBezierShape* Add() { return Add(std::make_unique<TBezierShape>()); }
  void Clear() { FItems.clear(); }
  // Drops the shapes from index count on.
  void Truncate(int count) { FItems.resize(static_cast<std::size_t>(std::clamp(count, 0, Count()))); }

 private:
  std::vector<std::unique_ptr<TBezierShape>> FItems;
};

// Appends one preview shape per shape of source: its colours, and per segment its tag, type and
// the two nodes (start with its outgoing control, end with its incoming one), in single precision.
void AppendVexaShapes(const TVexaShapes& source, TBezierShapeList& target);

}  // namespace vexa
