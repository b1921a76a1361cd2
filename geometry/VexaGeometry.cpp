// Stateless numeric helpers of the geometry model.
#include "geometry/VexaGeometry.h"

#include <cmath>
#include <numbers>

#include "geometry/NumberRules.h"

namespace vexa {

// Plane geometry on bare doubles plus one colour conversion, all without shared state. Distance
// and direction are the base: the rotation turns a point into radius and angle with them and back
// again. The two intersection tests solve the same pair of line equations, one for endless lines,
// the other also checking that the crossing lies within both segments. Results go out through
// reference parameters, written only on success where a bool is returned.
double PointDistance(double x1, double y1, double x2, double y2, bool Squared) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  const double s = dx * dx + dy * dy;
  return Squared ? s : std::sqrt(s);
}

double PointAngle(double x1, double y1, double x2, double y2) {
  constexpr double pi = std::numbers::pi;
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  if (dx == 0.0) return dy > 0.0 ? pi / 2 : -pi / 2;
  if (dy == 0.0) return dx > 0.0 ? 0.0 : pi;
  const double a = std::atan(std::fabs(dy / dx));
  if (dx > 0.0) return dy > 0.0 ? a : -a;
  return dy > 0.0 ? pi - a : a - pi;
}

// A point on the centre has radius 0, so it stays put whatever angle PointAngle gives for the zero
// vector.
void RotatePoint(double cx, double cy, double x, double y, double alpha, double& rx, double& ry) {
  const double r = PointDistance(cx, cy, x, y, false);
  const double theta = PointAngle(cx, cy, x, y) + alpha;
  rx = cx + r * std::cos(theta);
  ry = cy + r * std::sin(theta);
}

bool LineIntersection(double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, double& x, double& y) {
  const double den = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
  if (std::fabs(den) < 0.001) return false;
  const double t = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / den;
  x = x1 + t * (x2 - x1);
  y = y1 + t * (y2 - y1);
  return true;
}

bool SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double& x, double& y, double Eps) {
  const double den = (x1 - x2) * (y4 - y3) - (y1 - y2) * (x4 - x3);
  // Written as a negated test so that a NaN cross product also reports nothing.
  if (!(Eps <= std::fabs(den))) return false;
  const double t = ((x1 - x3) * (y4 - y3) - (y1 - y3) * (x4 - x3)) / den;
  const double u = ((x1 - x2) * (y1 - y3) - (y1 - y2) * (x1 - x3)) / den;
  // t and u are the crossing's positions along 1-2 and 3-4. The negated form also rejects the NaN
  // or infinity that parallel lines give when Eps is 0.
  if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)) return false;
  x = x1 + t * (x2 - x1);
  y = y1 + t * (y2 - y1);
  return true;
}

// A gap of up to Margin still counts: Right 10 against Left 12 overlaps with Margin 2 but not with
// 1.
bool BoxesOverlap(const TRectDbl& A, const TRectDbl& B, double Margin) {
  const double m = Margin;
  const bool xs = (A.Left <= B.Left + m && B.Left <= A.Right + m) ||
                  (B.Left <= A.Left + m && A.Left <= B.Right + m);
  const bool ys = (A.Bottom <= B.Bottom + m && B.Bottom <= A.Top + m) ||
                  (B.Bottom <= A.Bottom + m && A.Bottom <= B.Top + m);
  return xs && ys;
}

// Pure cyan (255, 0, 0, 0) gives R 0, G 255, B 255, hence 0x00FFFF00. The masks keep an
// out-of-range channel from spilling into its neighbour.
std::int32_t CmykToColor(double C, double M, double Y, double K) {
  const double k = 1 - K / 255;
  const std::int64_t R = Round((1 - C / 255) * 255 * k);
  const std::int64_t G = Round((1 - M / 255) * 255 * k);
  const std::int64_t B = Round((1 - Y / 255) * 255 * k);
  return static_cast<std::int32_t>((R & 255) + (G & 255) * 256 + (B & 255) * 65536);
}

}  // namespace vexa
