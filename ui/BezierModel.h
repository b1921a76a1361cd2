// The vector preview's own shape model: shapes of paths of line or cubic Bezier segments in
// 32-bit float millimetres (y up), flattened lazily to polylines, with bounds, hit tests and
// splitting. Pure C++.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace vexa {

class TVexaShapes;
class TBezierPath;
class TBezierShape;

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

// A line or a cubic from node 0 to node 1 (a curve uses node 0's Ctrl2 and node 1's Ctrl1).
class TBezierSegment {
 public:
  std::vector<TBezierNode> Nodes;
  std::vector<TBezierPoint> PolyPoints;
  bool Dirty = true;
  float Tolerance = 0.05f;
  TBezierSegmentType SegmentType = bstLine;
  std::int32_t Tag = 0;

  void Clear();
  void AddNode(const TBezierNode& node);
  // Marks the segment, and the path and shape holding it, for flattening.
  void InvalidateApproximation();
  // Flattens when dirty or empty: a line to its two ends, a curve by subdivision until both
  // control points lie within tolerance of the chord. Invalid coordinates give no points.
  void RebuildApproximation(float tolerance);
  // The point of the curve (or line) at parameter t.
  TBezierPoint PointAt(double t) const;
  // The parameter of the sampled point nearest to p (61 samples, first on ties).
  double NearestParameter(TBezierPoint p) const;
  // Distance from p to the segment (curves: to the point at the nearest parameter).
  double DistanceTo(TBezierPoint p) const;
  // Two new segments meeting at the point of the segment nearest to point; false (and no new
  // segments) outside 3 % .. 97 % of it or with fewer than two nodes. This one is unchanged.
  bool SplitAt(TBezierPoint point, std::unique_ptr<TBezierSegment>& seg1,
               std::unique_ptr<TBezierSegment>& seg2) const;
  // The path holding the segment (set by AddSegment and InsertSegment), or none.
  TBezierPath* Owner = nullptr;
};

// Segments in order; closed paths repeat their first point when flattened. A change of a segment
// marks its path and shape dirty through InvalidateApproximation (setting Dirty alone does not).
class TBezierPath {
 public:
  std::vector<std::unique_ptr<TBezierSegment>> Segments;
  bool Closed = false;
  std::vector<TBezierPoint> PolyPoints;
  bool Dirty = true;

  void Clear();
  // A new empty segment owned by the path.
  TBezierSegment* AddSegment();
  // Takes ownership of segment and puts it at index (0 .. segment count).
  TBezierSegment* InsertSegment(std::size_t index, std::unique_ptr<TBezierSegment> segment);
  // Marks the path, its segments and its shape for flattening.
  void InvalidateApproximation();
  // Flattens the segments that changed, when the path is dirty.
  void RebuildApproximation(float tolerance);
  // Moves every point of every node by delta.
  void MoveBy(TBezierPoint delta);
  // The shape holding the path (set by AddPath), or none.
  TBezierShape* Owner = nullptr;
};

// One drawn shape: its paths, colours (0x00BBGGRR) and stroke width (millimetres).
class TBezierShape {
 public:
  std::vector<std::unique_ptr<TBezierPath>> Paths;
  std::uint32_t StrokeColor = 0x000000;
  std::uint32_t FillColor = 0xF0CBA6;  // red 166, green 203, blue 240
  float StrokeWidth = 0.25f;
  bool Filled = false;
  std::vector<TBezierPoint> PolyPoints;
  bool Dirty = true;

  void Clear();
  TBezierPath* AddPath();
  // Marks the shape and everything in it for flattening.
  void InvalidateApproximation();
  // Flattens what changed, when the shape is dirty.
  void RebuildApproximation(float tolerance);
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
