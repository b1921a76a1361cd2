// One line or cubic Bezier segment and its fixed-point polyline approximation.
#include <cmath>
#include <numbers>

#include "geometry/NumberRules.h"
#include "geometry/ShapesClass.h"
#include "geometry/SegmentMath.h"

namespace vexa {

namespace {

// A point in integer units of 1/10000 mm; 64 bits so that sums of two coordinates
// near the 32-bit limit cannot overflow (the halving truncates exactly as in 32 bits).
struct TFixedPoint {
  std::int64_t X;
  std::int64_t Y;
};

// Works on whole units, so a midpoint between two neighbouring units loses its half unit.
inline TFixedPoint Half(const TFixedPoint& a, const TFixedPoint& b) {
  return TFixedPoint{Div<std::int64_t>(a.X + b.X, 2), Div<std::int64_t>(a.Y + b.Y, 2)};
}

// Halves a Bezier recursively until each piece is flat or the depth limit is hit, and emits the
// curve midpoint of each accepted piece. The curve's own start and end points are not emitted.
class TSubdivision {
 public:
  // Units receives the emitted points as x, y pairs.
  TSubdivision(std::vector<std::int64_t>& Units, std::int32_t MaxLev, double Tolerance)
      : FUnits(Units), FMaxLev(MaxLev), FTolerance(Tolerance) {}

  // The P1..P1234 names follow de Casteljau at t = 0.5: P1234 lies on the curve, P1, P12, P123,
  // P1234 are the left half and P1234, P234, P34, P4 the right.
  void Run(const TFixedPoint& P1, const TFixedPoint& P2, const TFixedPoint& P3,
           const TFixedPoint& P4, std::int32_t d) {
    const TFixedPoint P12 = Half(P1, P2);
    const TFixedPoint P23 = Half(P2, P3);
    const TFixedPoint P34 = Half(P3, P4);
    const TFixedPoint P123 = Half(P12, P23);
    const TFixedPoint P234 = Half(P23, P34);
    const TFixedPoint P1234 = Half(P123, P234);
    // With a limit of 4 the recursion ends at level 5, so at most 32 pieces give one point each. A
    // limit of 0 or less gives no points at all.
    if (d > FMaxLev) {
      if (FMaxLev > 0) Emit(P1234);
      return;
    }
    // Level 0 is never tested, so even a straight-looking curve is split once and each half is
    // judged on its own.
    if (d != 0 && Flat(P1, P2, P3, P4, P1234, d)) return;
    // Left half before right half: the points must come out in order along the curve, since the
    // length is summed from one node to the next.
    Run(P1, P12, P123, P1234, d + 1);
    Run(P1234, P234, P34, P4, d + 1);
  }

 private:
  // Emits P1234 and returns true when the piece is flat enough (or is dropped).
  bool Flat(const TFixedPoint& P1, const TFixedPoint& P2, const TFixedPoint& P3,
            const TFixedPoint& P4, const TFixedPoint& P1234, std::int32_t d) {
    // Back to millimetres, so that the tolerance does not depend on the fixed-point scale in the
    // cross product tests.
    const double x1 = static_cast<double>(P1.X) / 10000.0;
    const double y1 = static_cast<double>(P1.Y) / 10000.0;
    const double x2 = static_cast<double>(P2.X) / 10000.0;
    const double y2 = static_cast<double>(P2.Y) / 10000.0;
    const double x3 = static_cast<double>(P3.X) / 10000.0;
    const double y3 = static_cast<double>(P3.Y) / 10000.0;
    const double x4 = static_cast<double>(P4.X) / 10000.0;
    const double y4 = static_cast<double>(P4.Y) / 10000.0;
    const double dx = x4 - x1;
    const double dy = y4 - y1;
    const double E = dx * dx + dy * dy;
    // d2 and d3 are the distances of the two control points from the chord P1-P4, each multiplied
    // by the chord length.
    const double d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
    const double d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
    constexpr double eps = CollinearityThreshold;
    if (d2 > eps && d3 > eps) {
      const double s = d2 + d3;
      // Comparing squares avoids the root and the division by the chord length; the tolerance is
      // thus in square millimetres. On a 10 mm chord with both control points 0.01 mm off, s is
      // 0.2 and s * s 0.04, within 0.001 * 100 = 0.1. At 0.02 mm off it is 0.16, and the piece is
      // split.
      if (FTolerance * E >= s * s) return Emit(P1234);
    } else if (d2 > eps) {
      if (FTolerance * E >= d2 * d2) return Emit(P1234);
    } else if (d3 > eps) {
      if (FTolerance * E >= d3 * d3) return Emit(P1234);
    } else if (d2 < eps && d3 < eps) {
      // Dropped without a point, which ends the splitting of degenerate pieces. The default depth
      // of 4 never gets this far; it takes a limit of 6 or more.
      if (d > 5) return true;
      // Both cross products also vanish when P1 and P4 coincide, so a closed loop arrives here as
      // well. Comparing the curve's midpoint with the chord's keeps such a loop from passing as
      // flat.
      const double Lx = static_cast<double>(P1234.X) - static_cast<double>(P1.X + P4.X) / 2;
      const double Ly = static_cast<double>(P1234.Y) - static_cast<double>(P1.Y + P4.Y) / 2;
      if (FTolerance >= Lx * Lx + Ly * Ly) return Emit(P1234);
    }
    return false;
  }

  // The constant true lets Flat report the piece as finished in the same statement.
  bool Emit(const TFixedPoint& P) {
    FUnits.push_back(P.X);
    FUnits.push_back(P.Y);
    return true;
  }

  // Borrowed from the caller, which must keep the list alive while Run works.
  std::vector<std::int64_t>& FUnits;
  std::int32_t FMaxLev;
  double FTolerance;
};

// Far beyond any real job (about 400 km); keeps absurd or non-finite input from
// undefined conversions and overflowing sums.
constexpr double FixedLimit = 4e15;

// Fractions of a unit are cut off: 12.34567 mm becomes 123456. Infinity lands on the limit of its
// sign, and NaN, which fails every comparison, on the negative limit.
inline std::int64_t ToFixedUnit(double mm) {
  const double v = mm * 10000;
  if (v >= -FixedLimit && v <= FixedLimit) return Trunc(v);
  return v > 0 ? static_cast<std::int64_t>(FixedLimit) : -static_cast<std::int64_t>(FixedLimit);
}

inline TFixedPoint ToFixed(const TNodeSimple& p) { return TFixedPoint{ToFixedUnit(p.X), ToFixedUnit(p.Y)}; }

inline TNodeSimple Lerp(const TNodeSimple& a, const TNodeSimple& b, double t) {
  return TNodeSimple{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// de Casteljau split at t: the six inner points of both halves.
struct TSplit {
  // P0123 is the curve point at t. The first half has the control polygon P0, P01, P012, P0123 and
  // the second P0123, P123, P23, P3; P12 is only an intermediate.
  TNodeSimple P01, P12, P23, P012, P123, P0123;
};

inline TSplit SplitBezier(const TNodeSimple& P0, const TNodeSimple& P1, const TNodeSimple& P2,
                          const TNodeSimple& P3, double t) {
  TSplit s;
  s.P01 = Lerp(P0, P1, t);
  s.P12 = Lerp(P1, P2, t);
  s.P23 = Lerp(P2, P3, t);
  s.P012 = Lerp(s.P01, s.P12, t);
  s.P123 = Lerp(s.P12, s.P23, t);
  s.P0123 = Lerp(s.P012, s.P123, t);
  return s;
}

}  // namespace

// Distance to the finite stretch A-B. By Pythagoras, a right or obtuse angle at one end means the
// foot of the perpendicular misses the stretch, and that end is nearest. For A (0, 0), B (10, 0)
// and the point (13, 4), a is about 13.6 and exceeds sqrt(25 + 100), so the result is b = 5.
// Coinciding ends are handled first because LineDistance divides by c.
double PairDistance(const TNodeSimple& A, const TNodeSimple& B, double X, double Y) {
  if (A.X == B.X && A.Y == B.Y) return PointDistance(A.X, A.Y, X, Y, false);
  const double a = PointDistance(A.X, A.Y, X, Y, false);
  const double b = PointDistance(B.X, B.Y, X, Y, false);
  const double c = PointDistance(A.X, A.Y, B.X, B.Y, false);
  if (a >= std::sqrt(b * b + c * c)) return b;
  if (b >= std::sqrt(a * a + c * c)) return a;
  return LineDistance(A, B, X, Y, c);
}

// Distance to the endless line through A and B. c must be the length of A-B and not zero; it is
// passed in because PairDistance already has it.
double LineDistance(const TNodeSimple& A, const TNodeSimple& B, double X, double Y, double c) {
  return std::fabs((B.Y - A.Y) * X + (A.X - B.X) * Y - A.X * (B.Y - A.Y) + A.Y * (B.X - A.X)) / c;
}

TVexaOneSegment::TVexaOneSegment() = default;
TVexaOneSegment::~TVexaOneSegment() = default;
TVexaOneSegment::TVexaOneSegment(TVexaOneSegment&&) noexcept = default;
TVexaOneSegment& TVexaOneSegment::operator=(TVexaOneSegment&&) noexcept = default;

// An index out of range falls back to the first node, or to (0, 0) when there are no nodes,
// instead of failing.
TNodeSimple TVexaOneSegment::ApproxNodes(std::int32_t i) const {
  if (i >= 0 && i < ApproxNodeCount()) return ApproxNodeList()[static_cast<std::size_t>(i)];
  if (!FNodes.empty()) return ApproxNodeList()[0];
  return TNodeSimple{};
}

// An index out of range is ignored. The stored length and box are not measured again here.
void TVexaOneSegment::SetApproxNodes(std::int32_t i, const TNodeSimple& v) {
  if (i >= 0 && i < ApproxNodeCount()) FNodes.Set(static_cast<std::size_t>(i), v, FStartNode, FEndNode);
}

// Only the anchors and the exact length are set. The nodes, FApproxLength and the box wait for the
// next ApproximateSegment, which the cleared FApproximated flag asks for. Both control nodes sit
// in the middle of the line.
void TVexaOneSegment::MakeLine(double x1, double y1, double x2, double y2) {
  BeforeAnchorsChange();
  FType = SegmentTypeLine;
  FApproximated = false;
  FStartNodeType = 0;
  FEndNodeType = 0;
  FStartNode = TNodeSimple{x1, y1};
  FEndNode = TNodeSimple{x2, y2};
  FStartControlNode = TNodeSimple{(x1 + x2) / 2, (y1 + y2) / 2};
  FEndControlNode = FStartControlNode;
  FLengthFromCDR = PointDistance(x1, y1, x2, y2, false);
}

// Unlike MakeLine, this approximates at once, because the length of a curve is taken from its
// polyline.
void TVexaOneSegment::MakeCurve(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4) {
  FType = SegmentTypeCurve;
  FStartNodeType = 1;
  FEndNodeType = 1;
  FStartNode = TNodeSimple{x1, y1};
  FStartControlNode = TNodeSimple{x2, y2};
  FEndControlNode = TNodeSimple{x3, y3};
  FEndNode = TNodeSimple{x4, y4};
  ApproximateSegment(DefaultRecDivMaxLev, DefaultTolerance);
  FLengthFromCDR = FApproxLength;
}

// Builds the arc from (x1, y1) to (x4, y4) as one cubic; alpha is the swept angle, positive
// counter-clockwise. From (1, 0) to (0, 1) with pi / 2, the radius is 1, the centre (0, 0) and k
// about 0.5523, so the control nodes are (1, 0.5523) and (0.5523, 1).
void TVexaOneSegment::MakeARC(double x1, double y1, double x4, double y4, double alpha) {
  constexpr double pi = std::numbers::pi;
  FType = SegmentTypeCurve;
  FApproximated = false;
  FStartNodeType = 1;
  FEndNodeType = 1;
  FStartNode = TNodeSimple{x1, y1};
  FEndNode = TNodeSimple{x4, y4};
  // With an angle near zero the radius c / sin(alpha / 2) would grow without bound, so the chord
  // itself is used.
  if (std::fabs(alpha) < 0.00001) {
    FType = SegmentTypeLine;
    FStartControlNode = FStartNode;
    FEndControlNode = FEndNode;
  } else {
    const double s = alpha >= 0 ? 1.0 : -1.0;
    // One cubic follows at most a quarter circle here; larger angles are cut to that. It also
    // keeps R * R at 2 * c * c or more, so the root below stays real.
    if (std::fabs(alpha) > pi / 2) alpha = s * pi / 2;
    const double c = PointDistance(x1, y1, x4, y4, false) / 2;
    const double R = c / std::sin(alpha / 2);
    const double e = std::sqrt(R * R - c * c);
    // The centre lies off the chord's middle at a right angle to it, on the left for a positive
    // angle and on the right for a negative one.
    const double f = PointAngle(x1, y1, x4, y4) + s * pi / 2;
    const double cx = (x1 + x4) / 2 + e * std::cos(f);
    const double cy = (y1 + y4) / 2 + e * std::sin(f);
    const double k = std::fabs(R * 4 / 3 * std::tan(alpha / 4));
    // Tangent directions at both ends, a quarter turn from the radius; the factor s reverses them
    // for a clockwise arc.
    const double g1 = PointAngle(cx, cy, x1, y1) + pi / 2;
    const double g2 = PointAngle(cx, cy, x4, y4) - pi / 2;
    FStartControlNode = TNodeSimple{x1 + k * s * std::cos(g1), y1 + k * s * std::sin(g1)};
    FEndControlNode = TNodeSimple{x4 + k * s * std::cos(g2), y4 + k * s * std::sin(g2)};
  }
  ApproximateSegment(DefaultRecDivMaxLev, DefaultTolerance);
  FLengthFromCDR = FApproxLength;
}

void TVexaOneSegment::CreateFromSegment(TVexaOneSegment& Segment, double x1, double y1, double x2,
                                        double y2, double x3, double y3, double x4, double y4) {
  // The corner tests compare the unscaled input exactly: a handle lying on its anchor means a
  // corner. Only two corners make a line, so a straight segment with handles pulled out stays a
  // curve.
  const bool startCorner = x2 == x1 && y2 == y1;
  const bool endCorner = x3 == x4 && y3 == y4;
  Segment.BeforeAnchorsChange();
  Segment.FType = startCorner && endCorner ? SegmentTypeLine : SegmentTypeCurve;
  Segment.FStartNodeType = startCorner ? 0 : 1;
  Segment.FEndNodeType = endCorner ? 0 : 1;
  // From points to millimetres: 72 becomes 25.4.
  Segment.FStartNode = TNodeSimple{x1 * MMPerPoint, y1 * MMPerPoint};
  Segment.FStartControlNode = TNodeSimple{x2 * MMPerPoint, y2 * MMPerPoint};
  Segment.FEndControlNode = TNodeSimple{x3 * MMPerPoint, y3 * MMPerPoint};
  Segment.FEndNode = TNodeSimple{x4 * MMPerPoint, y4 * MMPerPoint};
  Segment.FApproximated = false;
}

// Rebuilds the nodes from the anchors, then the length and box from the nodes. FLengthFromCDR is
// left alone, so callers that want it to match copy FApproxLength afterwards.
void TVexaOneSegment::ApproximateSegment(std::int32_t RecDivMaxLev, double Tolerance) {
  FApproximated = true;
  if (FType != SegmentTypeCurve) {
    FNodes.AssignUnits(nullptr, 0);
    MeasureNodes();
    return;
  }
  // One working list per thread, reused; the segment keeps an exact-size copy, so that
  // large jobs do not carry the list's spare capacity in every segment.
  thread_local std::vector<std::int64_t> work;
  work.clear();
  TSubdivision sub(work, RecDivMaxLev, Tolerance);
  sub.Run(ToFixed(FStartNode), ToFixed(FStartControlNode), ToFixed(FEndControlNode),
          ToFixed(FEndNode), 0);
  // The list holds x and y separately, hence half its size as the point count.
  FNodes.AssignUnits(work.data(), work.size() / 2);
  MeasureNodes();
}

// The length is a sum of chords, and the box covers the nodes rather than the control nodes.
// Without nodes the length is 0 and the box stays EmptyBox.
void TVexaOneSegment::MeasureNodes() {
  double len = 0.0;
  TRectDbl box = EmptyBox();
  TNodeSimple prev{};
  const TApproxNodeList nodes = ApproxNodeList();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const TNodeSimple p = nodes[i];
    if (i > 0) len += PointDistance(prev.X, prev.Y, p.X, p.Y, false);
    WidenBox(box, p);
    prev = p;
  }
  FApproxLength = len;
  FBoundBox = box;
}

// The shared part of both copies. It leaves out the nodes, FApproximated and FTag, which the
// callers treat differently.
void TVexaOneSegment::CopyBezierData(TVexaOneSegment& c) const {
  c.BeforeAnchorsChange();
  c.FType = FType;
  c.FStartNode = FStartNode;
  c.FEndNode = FEndNode;
  c.FStartControlNode = FStartControlNode;
  c.FEndControlNode = FEndControlNode;
  c.FStartNodeType = FStartNodeType;
  c.FEndNodeType = FEndNodeType;
  c.FApproxLength = FApproxLength;
  c.FBoundBox = FBoundBox;
  c.FLengthFromCDR = FLengthFromCDR;
}

void TVexaOneSegment::CopyInto(TVexaOneSegment& c) const {
  CopyBezierData(c);
  c.FApproximated = FApproximated;
  c.FNodes = FNodes;
}

// Carries the tag but not the nodes; the cleared flag makes the copy approximate itself when a
// distance is asked for.
void TVexaOneSegment::CopyBeziersInto(TVexaOneSegment& c) const {
  CopyBezierData(c);
  c.FTag = FTag;
  c.FApproximated = false;
}

std::unique_ptr<TVexaOneSegment> TVexaOneSegment::GetCopy() const {
  auto c = std::make_unique<TVexaOneSegment>();
  CopyInto(*c);
  return c;
}

std::unique_ptr<TVexaOneSegment> TVexaOneSegment::GetCopyBeziers() const {
  auto c = std::make_unique<TVexaOneSegment>();
  CopyBeziersInto(*c);
  return c;
}

// The nodes are rebuilt with the default depth and tolerance, whatever settings produced the
// earlier ones.
void TVexaOneSegment::Move(double dx, double dy) {
  MovePoints(dx, dy);
  ApproximateSegment(DefaultRecDivMaxLev, DefaultTolerance);
  FLengthFromCDR = FApproxLength;
}

void TVexaOneSegment::Flip(double X, double Y, std::int32_t Direction) {
  FlipPoints(X, Y, Direction);
  ApproximateSegment(DefaultRecDivMaxLev, DefaultTolerance);
  FLengthFromCDR = FApproxLength;
}

void TVexaOneSegment::Rotate(double X, double Y, double alpha) {
  RotatePoints(X, Y, alpha);
  ApproximateSegment(DefaultRecDivMaxLev, DefaultTolerance);
  FLengthFromCDR = FApproxLength;
}

// Shifts the anchors and control nodes only. ApproximateSegment and then FinishTransform must
// follow, the sequence that Move runs in one go.
void TVexaOneSegment::MovePoints(double dx, double dy) {
  BeforeAnchorsChange();
  for (TNodeSimple* p : {&FStartNode, &FStartControlNode, &FEndControlNode, &FEndNode}) {
    p->X += dx;
    p->Y += dy;
  }
}

// Direction 1 mirrors across the vertical line at X, so with X = 10 an x of 3 becomes 17.
// Direction 2 mirrors across the horizontal line at Y, and other values change nothing.
void TVexaOneSegment::FlipPoints(double X, double Y, std::int32_t Direction) {
  BeforeAnchorsChange();
  for (TNodeSimple* p : {&FStartNode, &FStartControlNode, &FEndControlNode, &FEndNode}) {
    if (Direction == 1) p->X = 2 * X - p->X;
    if (Direction == 2) p->Y = 2 * Y - p->Y;
  }
}

void TVexaOneSegment::RotatePoints(double X, double Y, double alpha) {
  BeforeAnchorsChange();
  for (TNodeSimple* p : {&FStartNode, &FStartControlNode, &FEndControlNode, &FEndNode}) {
    double rx = 0.0;
    double ry = 0.0;
    RotatePoint(X, Y, p->X, p->Y, alpha, rx, ry);
    *p = TNodeSimple{rx, ry};
  }
}

// Must come after ApproximateSegment, or it would store the length from before the transform.
void TVexaOneSegment::FinishTransform() { FLengthFromCDR = FApproxLength; }

// Turns a share r of the arc length into a curve parameter, using a table of chord lengths summed
// over 512 steps. The table is built anew on each call.
double TVexaOneSegment::ParameterAt(double r) const {
  constexpr std::int32_t n = CurveSamplingCount;
  double samples[n + 1];
  double L = 0.0;
  TNodeSimple prev = FStartNode;
  samples[0] = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const TNodeSimple p =
        SplitBezier(FStartNode, FStartControlNode, FEndControlNode, FEndNode, t).P0123;
    L += PointDistance(prev.X, prev.Y, p.X, p.Y, false);
    samples[i] = L;
    prev = p;
  }
  const double target = r * L;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (samples[i] > target) {
      return (target - samples[i - 1]) / L + static_cast<double>(i - 1) / (n - 1);
    }
  }
  // Reached when no sample exceeds the target: at r = 1, or when all points coincide and L is 0.
  return r;
}

static double ClampFraction(double r) {
  if (r >= 1) return 1.0;
  if (r < 0) return 0.0;
  return r;
}

// The offset is a share of the length, clamped to 0..1. It reads the anchors and control nodes
// directly, so no approximation is needed beforehand.
TNodeSimple TVexaOneSegment::GetPointPosition(double RelativeOffset) const {
  const double r = ClampFraction(RelativeOffset);
  if (FType != SegmentTypeCurve) {
    return TNodeSimple{FStartNode.X + (FEndNode.X - FStartNode.X) * r,
                       FStartNode.Y + (FEndNode.Y - FStartNode.Y) * r};
  }
  const double u = ParameterAt(r);
  return SplitBezier(FStartNode, FStartControlNode, FEndControlNode, FEndNode, u).P0123;
}

// Both halves start as full copies and then get their own geometry, and the caller owns them.
// Neither argument may own this segment on entry, since assigning to it would destroy the segment
// being read. A line from 0 to 10 broken at 0.25 gives 0 to 2.5 and 2.5 to 10.
void TVexaOneSegment::BreakAtPoint(std::unique_ptr<TVexaOneSegment>& Seg1,
                                   std::unique_ptr<TVexaOneSegment>& Seg2,
                                   double RelativeOffset) const {
  Seg1 = GetCopy();
  Seg2 = GetCopy();
  const double r = ClampFraction(RelativeOffset);
  if (FType != SegmentTypeCurve) {
    const TNodeSimple P{FStartNode.X + (FEndNode.X - FStartNode.X) * r,
                        FStartNode.Y + (FEndNode.Y - FStartNode.Y) * r};
    Seg1->MakeLine(FStartNode.X, FStartNode.Y, P.X, P.Y);
    Seg2->MakeLine(P.X, P.Y, FEndNode.X, FEndNode.Y);
    return;
  }
  const double u = ParameterAt(r);
  const TSplit s = SplitBezier(FStartNode, FStartControlNode, FEndControlNode, FEndNode, u);
  Seg1->MakeCurve(FStartNode.X, FStartNode.Y, s.P01.X, s.P01.Y, s.P012.X, s.P012.Y, s.P0123.X,
                  s.P0123.Y);
  Seg2->MakeCurve(s.P0123.X, s.P0123.Y, s.P123.X, s.P123.Y, s.P23.X, s.P23.Y, FEndNode.X,
                  FEndNode.Y);
}

// Not const, because a segment without a current approximation builds it here first. The result is
// the smallest distance to any stretch of the polyline, or FarValue with fewer than two nodes.
double TVexaOneSegment::GetDistanceToSegment(double X, double Y) {
  if (!FApproximated) ApproximateSegment(DefaultRecDivMaxLev, DefaultTolerance);
  if (FNodes.size() < 2) return FarValue;
  const TApproxNodeList nodes = ApproxNodeList();
  TNodeSimple prev = nodes[0];
  TNodeSimple cur = nodes[1];
  double best = PairDistance(prev, cur, X, Y);
  for (std::size_t i = 2; i < FNodes.size(); ++i) {
    prev = cur;
    cur = nodes[i];
    const double d = PairDistance(prev, cur, X, Y);
    if (d < best) best = d;
  }
  return best;
}

}  // namespace vexa
