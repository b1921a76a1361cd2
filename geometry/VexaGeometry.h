// Value types, constants and stateless numeric helpers of the geometry model.
// Coordinates are millimetres in doubles, y axis up; angles are radians unless stated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

// A point in millimetres.
struct TNodeSimple {
  double X = 0.0;
  double Y = 0.0;
  friend bool operator==(const TNodeSimple&, const TNodeSimple&) = default;
};

// Dynamic zero-based array of points (intersection results, node-array constructors).
using TNodeSimpleArr = std::vector<TNodeSimple>;

// Axis-aligned box; Top is the largest y, Bottom the smallest.
struct TRectDbl {
  double Left = 0.0;
  double Top = 0.0;
  double Right = 0.0;
  double Bottom = 0.0;
  friend bool operator==(const TRectDbl&, const TRectDbl&) = default;
};

// Colour and pricing record carried whole by paths, curves and shapes.
// Colour values are 0x00BBGGRR; -1 means no colour.
struct TShapeColor {
  std::int32_t Fill = 0;
  std::int32_t Outline = 0;
  double Width = 0.0;
  std::string FillName;
  std::string OutlineName;
  double mPrice = 0.0;
  double sPrice = 0.0;
  std::int32_t mIndex = 0;
  std::int32_t sIndex = 0;
  double sArea = 0.0;
  double sPerimeter = 0.0;
  double sTime = 0.0;
  double sTimePrice = 0.0;
  double sPathCount = 0.0;
  double sPathPrice = 0.0;
  friend bool operator==(const TShapeColor&, const TShapeColor&) = default;
};

// Host points to millimetres (25.4 / 72).
inline constexpr double MMPerPoint = 0.3527777777777778;
// Result of a distance query that measured nothing; seed of EmptyBox.
inline constexpr double FarValue = 2147483647.0;
// Type_ of a straight segment and of a cubic Bezier segment.
inline constexpr std::int8_t SegmentTypeLine = 0;
inline constexpr std::int8_t SegmentTypeCurve = 1;
// Depth and tolerance of every operation that re-approximates on its own.
inline constexpr std::int32_t DefaultRecDivMaxLev = 4;
inline constexpr double DefaultTolerance = 0.001;
// Flatness tests of the approximation treat smaller cross products as collinear.
inline constexpr double CollinearityThreshold = 1e-20;
// Samples of one curve segment for the arc-length walk.
inline constexpr std::int32_t CurveSamplingCount = 512;

// The union of nothing: Left = Bottom = FarValue, Right = Top = -FarValue.
inline constexpr TRectDbl EmptyBox() { return TRectDbl{FarValue, -FarValue, -FarValue, FarValue}; }

// Widens Box so that it holds the point (x, y).
inline void WidenBox(TRectDbl& Box, double x, double y) {
  if (x < Box.Left) Box.Left = x;
  if (x > Box.Right) Box.Right = x;
  if (y > Box.Top) Box.Top = y;
  if (y < Box.Bottom) Box.Bottom = y;
}
inline void WidenBox(TRectDbl& Box, const TNodeSimple& P) { WidenBox(Box, P.X, P.Y); }
// Widens Box so that it holds Other (Left = min, Right = max, Top = max, Bottom = min).
inline void WidenBox(TRectDbl& Box, const TRectDbl& Other) {
  if (Other.Left < Box.Left) Box.Left = Other.Left;
  if (Other.Right > Box.Right) Box.Right = Other.Right;
  if (Other.Top > Box.Top) Box.Top = Other.Top;
  if (Other.Bottom < Box.Bottom) Box.Bottom = Other.Bottom;
}

// (x1 - x2)^2 + (y1 - y2)^2 when Squared, else its square root.
double PointDistance(double x1, double y1, double x2, double y2, bool Squared = false);

// Direction angle in (-pi, pi] of the vector (x1, y1) -> (x2, y2); the zero vector gives -pi/2.
double PointAngle(double x1, double y1, double x2, double y2);

// Rotates (x, y) about (cx, cy) by alpha radians (counter-clockwise), in polar form.
void RotatePoint(double cx, double cy, double x, double y, double alpha, double& rx, double& ry);

// Crossing of the infinite lines 1-2 and 3-4; false (outputs untouched) when the
// unnormalised cross product is below 0.001 in magnitude.
bool LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, double& x, double& y);

// Crossing of the finite segments 1-2 and 3-4, ends included; false when Eps > |cross product|.
bool SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double& x, double& y, double Eps);

// True when the boxes overlap on both axes, each side widened by Margin; touching counts.
bool BoxesOverlap(const TRectDbl& A, const TRectDbl& B, double Margin);

// The point (x, y).
inline constexpr TNodeSimple MakeNode(double x, double y) { return TNodeSimple{x, y}; }

// Colour value 0x00BBGGRR of a CMYK colour given on a 0..255 scale.
std::int32_t CmykToColor(double C, double M, double Y, double K);

}  // namespace vexa
