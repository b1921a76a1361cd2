// The time and cost estimate: the plotter and laser models, their failure rule and the texts.
#include "tools/TimeEstimate.h"
#include "tools/TimeEstimateIntake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geometry/ShapesClass.h"

namespace vexa {
namespace {

constexpr double Pi = 3.14159265358979323846;

// The line term of the plotter model for one line of length L.
double LineTerm(double L) { return L / (std::atan(L / 25 + std::atan(L) / 9) * 800 / 3.14); }

// The plotter model written out plainly, one rule after the other, as a reference for the
// walk (which shares work between neighbouring tenths and segments).
double ReferencePlotterTotal(TVexaShapes& shapes, const TTimeEstimateOptions& o) {
  shapes.ApproximateShapes(4, 0.001, true);
  auto degrees = [](double r) {
    double d = r * 180 / Pi;
    if (d < 0) d = d + 360;
    return d;
  };
  auto enter = [&](const TVexaOneSegment& s) {
    return s.Type_() != 0 ? degrees(PointAngle(s.EndControlNode().X, s.EndControlNode().Y, s.EndNode().X, s.EndNode().Y))
                          : degrees(PointAngle(s.StartNode().X, s.StartNode().Y, s.EndNode().X, s.EndNode().Y));
  };
  auto leave = [&](const TVexaOneSegment& s) {
    return s.Type_() != 0
               ? degrees(PointAngle(s.StartNode().X, s.StartNode().Y, s.StartControlNode().X, s.StartControlNode().Y))
               : degrees(PointAngle(s.StartNode().X, s.StartNode().Y, s.EndNode().X, s.EndNode().Y));
  };
  double penX = shapes.BoundBox().Left, penY = shapes.BoundBox().Bottom;
  double up = 0, down = 0, corners = 0;
  int n = 0;
  for (int i = 0; i < shapes.ShapeCount(); ++i) {
    TVexaOneCurve& c = *shapes.Shapes(i)->Curve();
    n += c.PathCount();
    for (int j = 0; j < c.PathCount(); ++j) {
      TVexaOnePath& path = *c.Paths(j);
      const int m = path.SegmentCount();
      if (m < 1) continue;
      const double P = PointDistance(penX, penY, path.Segments(0)->StartNode().X, path.Segments(0)->StartNode().Y);
      if (P > 0) up += P / TravelSpeed(P);
      penX = path.Segments(m - 1)->EndNode().X;
      penY = path.Segments(m - 1)->EndNode().Y;
      for (int k = 0; k < m; ++k) {
        const TVexaOneSegment& s = *path.Segments(k);
        const double L = s.ApproxLength() + 1e-20;
        double d = std::fabs(enter(s) - leave(*path.Segments((k + 1) % m)));
        if (d > 180) d = 360 - d;
        corners += d * 0.06 / 180;
        if (s.Type_() != 0) {
          const double a = L / 10 / TravelSpeed(L);
          for (int t = 1; t <= 10; ++t) {
            double u = L > 0.2 ? BezierTurnAngle(s, t) : 0;
            if (u == 0) u = 1e-43;
            down += std::max(a, L / 10 / BendSpeed(2 * (L / 10) / u));
          }
        } else {
          down += LineTerm(L);
        }
      }
    }
  }
  return up * o.etUSK + down * o.etDSK + corners * (o.etOFF / 0.35) + n * o.etUD;
}

TEST(PlotterTimeEstimate, MatchesThePlainReferenceExactly) {
  // Letters of lines and curves, a circle, an open wave and a curve with a retracted handle.
  TVexaShapes shapes;
  shapes.AddShapeCircle(50, 50, 20, true);
  shapes.AddShapeRectangle(0, 10, 10, 0, true);
  TVexaOnePath wave;
  TVexaOneSegment seg;
  seg.MakeCurve(100, 0, 110, 30, 120, -30, 130, 0);
  wave.AddSegment(seg);
  seg.MakeLine(130, 0, 140, 5);
  wave.AddSegment(seg);
  seg.MakeCurve(140, 5, 140, 5, 150, 20, 160, 5);  // start handle on its anchor
  wave.AddSegment(seg);
  seg.MakeCurve(160, 5, 160.01, 5.01, 160.02, 5.0, 160.05, 5);  // shorter than 0.2 mm
  wave.AddSegment(seg);
  shapes.AddShapeFromPath(wave, true);
  for (TTimeEstimateOptions o : {TTimeEstimateOptions{}, TTimeEstimateOptions{100, 0, 2.5, 0.7, 0.45, 0.3, 20, 20, 1}}) {
    TTimeEstimateResult r;
    ASSERT_TRUE(PlotterTimeEstimate(shapes, o, r));
    EXPECT_EQ(r.T_total, ReferencePlotterTotal(shapes, o));
  }
}

TEST(PlotterTimeEstimate, TenMillimetreSquareAtTheBoxCorner) {
  TVexaShapes shapes;
  shapes.AddShapeRectangle(0, 10, 10, 0, true);
  TTimeEstimateOptions o;  // grid defaults
  TTimeEstimateResult r;
  ASSERT_TRUE(PlotterTimeEstimate(shapes, o, r));
  // No move (the pen starts on the first point), four right-angle corners of 0.03 each,
  // four line terms, one up/down.
  const double down = LineTerm(10) + LineTerm(10) + LineTerm(10) + LineTerm(10);
  const double expected = 0 * 1 + down * 1 + 0.12 * (0.3 / 0.35) + 1 * 0.15;
  EXPECT_NEAR(r.T_total, expected, 1e-12);
  EXPECT_DOUBLE_EQ(r.LengthUp, 0);
  EXPECT_DOUBLE_EQ(r.LengthDown, 40);
  EXPECT_EQ(r.TotalPathCount, 1);
  EXPECT_EQ(r.T_efficiency, std::trunc((1 - 0.15 / r.T_total) * 100));
  EXPECT_EQ(r.T_area, 0) << "T_area is set by EstimateTimeAndCost, not by the model";

  // The corner term alone (no up, down or up/down time; knife offset 0.35 weighs it by 1),
  // to the bit: each corner is 90 * 0.06 / 180, which is not 90 * (0.06 / 180), and four of
  // them are not a literal 0.12.
  TTimeEstimateOptions cornersOnly = o;
  cornersOnly.etUSK = 0;
  cornersOnly.etDSK = 0;
  cornersOnly.etUD = 0;
  cornersOnly.etOFF = 0.35;
  TTimeEstimateResult c;
  ASSERT_TRUE(PlotterTimeEstimate(shapes, cornersOnly, c));
  const double corner = 90 * 0.06 / 180;
  EXPECT_EQ(c.T_total, corner + corner + corner + corner);
  EXPECT_NEAR(c.T_total, 0.12, 1e-15);
}

TEST(PlotterTimeEstimate, EveryPathAddsItsUpDownTimeAndSquaresTheirCorners) {
  for (int n : {1, 3, 7}) {
    SCOPED_TRACE(n);
    TVexaShapes shapes;
    for (int i = 0; i < n; ++i) shapes.AddShapeRectangle(i * 20.0, 10, i * 20.0 + 10, 0, true);
    TTimeEstimateOptions withUpDown;
    TTimeEstimateOptions without;
    without.etUD = 0;
    TTimeEstimateOptions noCorners = without;
    noCorners.etOFF = 0;
    TTimeEstimateResult a, b, c;
    ASSERT_TRUE(PlotterTimeEstimate(shapes, withUpDown, a));
    ASSERT_TRUE(PlotterTimeEstimate(shapes, without, b));
    ASSERT_TRUE(PlotterTimeEstimate(shapes, noCorners, c));
    EXPECT_NEAR(a.T_total - b.T_total, n * 0.15, 1e-9);
    EXPECT_NEAR(b.T_total - c.T_total, n * 0.12 * (0.3 / 0.35), 1e-9);
    EXPECT_EQ(a.TotalPathCount, n);
    // The moves run from the end of one square (its start corner) to the next one.
    EXPECT_NEAR(a.LengthUp, (n - 1) * 20.0, 1e-9);
  }
}

TEST(PlotterTimeEstimate, CornersPairEachSegmentEndWithTheNextStart) {
  // The corner time alone: a knife offset of 0.35 weighs the corners by 1, 0 removes them.
  auto cornerTime = [](const TVexaOnePath& path) {
    TVexaShapes shapes;
    shapes.AddShapeFromPath(path, true);
    TTimeEstimateOptions with;
    with.etOFF = 0.35;
    TTimeEstimateOptions without = with;
    without.etOFF = 0;
    TTimeEstimateResult a, b;
    EXPECT_TRUE(PlotterTimeEstimate(shapes, with, a));
    EXPECT_TRUE(PlotterTimeEstimate(shapes, without, b));
    return a.T_total - b.T_total;
  };
  struct TCase {
    const char* Name;
    std::vector<std::array<double, 8>> Curves;  // start, start control, end control, end
    std::vector<std::array<double, 4>> Lines;
    double Corners;
  };
  const TCase cases[] = {
      // Open, yet the last segment turns into the first: two corners of 90 degrees.
      {"open L of two lines", {}, {{0, 0, 10, 0}, {10, 0, 10, 10}}, 2 * (90 * 0.06 / 180)},
      // A curve's ends point along its control legs (up out, down in), not along its chord.
      {"curve with upright legs", {{0, 0, 0, 10, 10, 10, 10, 0}}, {}, 180 * 0.06 / 180},
      // A retracted start handle gives the direction of two equal points, -90 degrees.
      {"retracted start handle", {{0, 0, 0, 0, 5, 5, 10, 5}}, {}, 90 * 0.06 / 180},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVexaOnePath path;
    TVexaOneSegment seg;
    for (const auto& q : c.Curves) {
      seg.MakeCurve(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
      path.AddSegment(seg);
    }
    for (const auto& q : c.Lines) {
      seg.MakeLine(q[0], q[1], q[2], q[3]);
      path.AddSegment(seg);
    }
    EXPECT_NEAR(cornerTime(path), c.Corners, 1e-12);
  }
}

TEST(PlotterTimeEstimate, MovesUseTheTravelSpeedAndScaleWithTheUpFactor) {
  TVexaShapes shapes;
  shapes.AddShapeLine(0, 0, 10, 0, true);
  shapes.AddShapeLine(10, 30, 20, 30, true);  // 30 mm above the end of the first line
  TTimeEstimateOptions o;
  o.etUD = 0;
  o.etOFF = 0;
  TTimeEstimateResult one, two;
  ASSERT_TRUE(PlotterTimeEstimate(shapes, o, one));
  o.etUSK = 2;
  ASSERT_TRUE(PlotterTimeEstimate(shapes, o, two));
  EXPECT_DOUBLE_EQ(one.LengthUp, 30);
  EXPECT_NEAR(two.T_total - one.T_total, 30 / TravelSpeed(30), 1e-12);
}

TEST(PlotterTimeEstimate, ShortCurveUsesTheHugeBendMeasure) {
  // A curve well below 0.2 mm: every tenth gets u = 1e-43, so its bend speed comes from the
  // arctan row and the tenth costs max(a, L / 10 / b) with a from the travel speed.
  TVexaOnePath path;
  TVexaOneSegment seg;
  seg.MakeCurve(0, 0, 0.02, 0.05, 0.08, 0.05, 0.1, 0);
  path.AddSegment(seg);
  TVexaShapes shapes;
  shapes.AddShapeFromPath(path, true);
  TTimeEstimateOptions o;
  o.etUD = 0;
  o.etOFF = 0;
  TTimeEstimateResult r;
  ASSERT_TRUE(PlotterTimeEstimate(shapes, o, r));
  shapes.ApproximateShapes(4, 0.001, true);
  const double L = shapes.Shapes(0)->Curve()->Paths(0)->Segments(0)->ApproxLength() + 1e-20;
  ASSERT_LT(L, 0.2);
  const double a = L / 10 / TravelSpeed(L);
  const double b = BendSpeed(2 * (L / 10) / 1e-43);
  EXPECT_NEAR(b, std::atan(2 * (L / 10) / 1e-43 / 100) * 800 / Pi + 10, 1e-9);
  double down = 0;
  for (int i = 0; i < 10; ++i) down += std::max(a, L / 10 / b);
  EXPECT_TRUE(std::isfinite(r.T_total));
  EXPECT_NEAR(r.T_total, down, 1e-15);
}

TEST(PlotterTimeEstimate, ReportsProgressAndLetsEventsRunEveryTenthPath) {
  TVexaShapes shapes;
  for (int i = 0; i < 25; ++i) shapes.AddShapeLine(i, 0, i, 5, true);
  std::vector<int> positions;
  int events = 0;
  TEstimateProgress progress;
  progress.OnProgress = [&](int p) { positions.push_back(p); };
  progress.OnProcessMessages = [&] { ++events; };
  TTimeEstimateResult r;
  ASSERT_TRUE(PlotterTimeEstimate(shapes, TTimeEstimateOptions{}, r, &progress));
  EXPECT_EQ(events, 3);  // paths 0, 10 and 20
  ASSERT_EQ(positions.size(), 26u);
  EXPECT_EQ(positions[1], 4);   // 1 / 25 * 100
  EXPECT_EQ(positions[24], 96);
  EXPECT_EQ(positions.back(), 0);  // back to 0 at the end
}

TEST(LaserTimeEstimate, MovesAreMeasuredFromTheStartOfThePreviousPath) {
  TVexaShapes shapes;
  shapes.AddShapeLine(0, 0, 10, 0, true);
  shapes.AddShapeLine(20, 5, 30, 5, true);
  TTimeEstimateOptions o;
  o.CalcMethod = 1;
  TTimeEstimateResult r;
  ASSERT_TRUE(LaserTimeEstimate(shapes, o, r));
  const double up = std::sqrt(20.0 * 20.0 + 5.0 * 5.0);  // from (0, 0), not from (10, 0)
  EXPECT_DOUBLE_EQ(r.LengthUp, up);
  EXPECT_DOUBLE_EQ(r.LengthDown, 20);
  // 20 cm/s are 200 mm/s, converted once.
  EXPECT_NEAR(r.T_total, up / 200 + 20.0 / 200 + 2 * 1.0, 1e-12);
  EXPECT_EQ(r.T_efficiency, std::trunc((1 - (up / 200 + 2.0) / r.T_total) * 100));
  EXPECT_EQ(r.TotalPathCount, 2);
}

TEST(EstimateTimeAndCost, ChoosesTheModelAndSetsTheBoxArea) {
  TVexaShapes shapes;
  shapes.AddShapeRectangle(0, 10, 10, 0, true);
  shapes.AddShapeRectangle(30, 25, 40, 15, true);
  TTimeEstimateOptions o;
  TTimeEstimateResult plotter;
  ASSERT_TRUE(PlotterTimeEstimate(shapes, o, plotter));
  TTimeEstimateResult r = EstimateTimeAndCost(shapes, o);
  EXPECT_DOUBLE_EQ(r.T_total, plotter.T_total);
  EXPECT_DOUBLE_EQ(r.T_area, 40.0 * 25.0);
  o.CalcMethod = 1;
  TTimeEstimateResult laser;
  ASSERT_TRUE(LaserTimeEstimate(shapes, o, laser));
  r = EstimateTimeAndCost(shapes, o);
  EXPECT_DOUBLE_EQ(r.T_total, laser.T_total);
}

TEST(EstimateTimeAndCost, AFailedEstimateLeavesEveryResultZero) {
  struct TCase {
    const char* Name;
    int Method;
    bool EmptyPathOnly;
  };
  for (const TCase& c : {TCase{"empty list, plotter", 0, false}, TCase{"empty list, laser", 1, false},
                         TCase{"zero time, plotter", 0, true}, TCase{"zero time, laser", 1, true}}) {
    SCOPED_TRACE(c.Name);
    TVexaShapes shapes;
    TTimeEstimateOptions o;
    o.CalcMethod = c.Method;
    if (c.EmptyPathOnly) {
      // One path without segments and no up/down time: a total of 0 s has no efficiency.
      TVexaOnePath empty;
      shapes.AddShapeFromPath(empty, true);
      o.etUD = 0;
      o.etLUD = 0;
    }
    const TTimeEstimateResult r = EstimateTimeAndCost(shapes, o);
    EXPECT_EQ(r.T_total, 0);
    EXPECT_EQ(r.T_efficiency, 0);
    EXPECT_EQ(r.TotalPathCount, 0);
    EXPECT_EQ(r.T_area, 0);
    EXPECT_EQ(TimeText(r), "0h. 0m. 0s. ");
    EXPECT_TRUE(EfficiencyIsLow(r));
  }
}

// Circles, squares and waves, more than the estimate measures in one block, one empty path.
void AddManyShapes(TVexaShapes& shapes, int count) {
  for (int i = 0; i < count; ++i) {
    const double x = i % 40 * 15, y = i / 40 * 15;
    if (i % 3 == 0) {
      shapes.AddShapeCircle(x, y, 2 + i % 5, true);
    } else if (i % 3 == 1) {
      shapes.AddShapeRectangle(x, y + 6, x + 6 + i % 4, y, true);
    } else {
      TVexaOnePath wave;
      TVexaOneSegment seg;
      seg.MakeCurve(x, y, x + 3, y + 9, x + 6, y - 9, x + 9, y);
      wave.AddSegment(seg);
      seg.MakeLine(x + 9, y, x + 9, y + 4 + i % 3);
      wave.AddSegment(seg);
      shapes.AddShapeFromPath(wave, true);
    }
  }
  TVexaOnePath empty;
  shapes.AddShapeFromPath(empty, true);
}

void ExpectSameResult(const TTimeEstimateResult& a, const TTimeEstimateResult& b) {
  EXPECT_EQ(a.T_total, b.T_total);
  EXPECT_EQ(a.LengthDown, b.LengthDown);
  EXPECT_EQ(a.LengthUp, b.LengthUp);
  EXPECT_EQ(a.TotalPathCount, b.TotalPathCount);
  EXPECT_EQ(a.T_efficiency, b.T_efficiency);
  EXPECT_EQ(a.T_hour, b.T_hour);
  EXPECT_EQ(a.T_min, b.T_min);
  EXPECT_EQ(a.T_sec, b.T_sec);
  EXPECT_EQ(a.T_area, b.T_area);
}

TEST(PlotterTimeEstimate, ManyShapesMeasuredOnSeveralCoresMatchThePlainReference) {
  TVexaShapes shapes;
  AddManyShapes(shapes, 5000);
  const TTimeEstimateOptions o{100, 0, 2.5, 0.7, 0.45, 0.3, 20, 20, 1};
  std::vector<int> positions;
  TEstimateProgress progress;
  progress.OnProgress = [&](int p) { positions.push_back(p); };
  TTimeEstimateResult r;
  ASSERT_TRUE(PlotterTimeEstimate(shapes, o, r, &progress));
  EXPECT_EQ(r.T_total, ReferencePlotterTotal(shapes, o));
  ASSERT_EQ(positions.size(), 5001u) << "once per path with segments, then 0";
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end() - 1));
}

TEST(TimeEstimateIntake, ShapesTakenInAnyOrderGiveTheListsResultBitForBit) {
  TVexaShapes shapes;
  AddManyShapes(shapes, 2500);
  for (const int method : {0, 1}) {
    SCOPED_TRACE(method == 0 ? "plotter" : "laser");
    TTimeEstimateOptions o;
    o.CalcMethod = method;
    const TTimeEstimateResult list = EstimateTimeAndCost(shapes, o, nullptr, true);
    ASSERT_GT(list.T_total, 0);
    TTimeEstimateIntake intake(o);
    const std::size_t n = static_cast<std::size_t>(shapes.ShapeCount());
    const std::size_t slots = intake.Slots();
    // Blocks of every slot, each taken from its end back to its start, then joined in order.
    for (std::size_t first = 0; first < n; first += slots) {
      const std::size_t end = std::min(n, first + slots);
      for (std::size_t i = end; i-- > first;) intake.Take(i, i % slots, *shapes.Shapes(static_cast<std::int32_t>(i)));
      for (std::size_t i = first; i < end; ++i) intake.Join(i, i % slots);
    }
    ExpectSameResult(intake.Result(), list);
  }
  TTimeEstimateIntake nothing{TTimeEstimateOptions{}};
  ExpectSameResult(nothing.Result(), TTimeEstimateResult{});
}

TEST(TimeEstimateSpeeds, TravelAndBendSpeed) {
  EXPECT_NEAR(TravelSpeed(1e12), 400, 1e-6);
  EXPECT_DOUBLE_EQ(TravelSpeed(10), std::atan(10.0 / 25 + std::atan(10.0) / 9) * 800 / Pi);
  struct TRow {
    double D, Speed;
  };
  // Every band just below and at its upper bound: the first row whose bound D is below wins.
  for (const TRow& row : {TRow{0, 20},    TRow{0.999, 20}, TRow{1, 32},    TRow{1.999, 32}, TRow{2, 40},
                          TRow{2.5, 40},  TRow{3, 42},     TRow{3.999, 42}, TRow{4, 43},     TRow{4.5, 43},
                          TRow{5, 44},    TRow{5.999, 44}, TRow{6, 50},    TRow{6.5, 50},   TRow{7, 56},
                          TRow{7.999, 56}, TRow{8, 60},    TRow{8.5, 60},  TRow{9, 63},     TRow{9.999, 63},
                          TRow{10, 65},   TRow{10.5, 65},  TRow{11, 75},   TRow{11.999, 75}}) {
    SCOPED_TRACE(row.D);
    EXPECT_EQ(BendSpeed(row.D), row.Speed);
  }
  EXPECT_DOUBLE_EQ(BendSpeed(12), std::atan(12.0 / 100 + std::atan(12.0) / (3 * Pi)) * 800 / Pi + 10);
}

TEST(TimeEstimateSpeeds, BezierTurnAngleFollowsTheTangent) {
  // A quarter arc turns by pi/2 in all; the tenths add up to that.
  TVexaOneSegment arc;
  arc.MakeARC(10, 0, 0, 10, Pi / 2);
  double sum = 0;
  for (int i = 1; i <= 10; ++i) sum += BezierTurnAngle(arc, i);
  EXPECT_NEAR(sum, Pi / 2, 1e-12);

  // A tangent crossing the -x direction (from +170 to -170 degrees) turns by 20 degrees.
  TVexaOneSegment left;
  const double a = 170 * Pi / 180;
  left.MakeCurve(0, 0, std::cos(a), std::sin(a), -3 - std::cos(a), std::sin(a), -3, 0);
  double total = 0;
  for (int i = 1; i <= 10; ++i) total += BezierTurnAngle(left, i);
  EXPECT_NEAR(total, 20 * Pi / 180, 1e-9);

  // A bend from -30 to +22 degrees crosses +x inside its fifth tenth, its mirror image crosses
  // -x: both turn by the same slight angle, no tenth by almost a full loop.
  TVexaOneSegment rising, mirrored;
  rising.MakeCurve(0, 0, 10, -5.77, 20, -4, 30, 0);
  mirrored.MakeCurve(0, 0, -10, -5.77, -20, -4, -30, 0);
  const double bend = std::atan(5.77 / 10) + std::atan(4.0 / 10);
  for (const TVexaOneSegment* s : {&rising, &mirrored}) {
    double turn = 0, largest = 0;
    for (int i = 1; i <= 10; ++i) {
      turn += BezierTurnAngle(*s, i);
      largest = std::max(largest, BezierTurnAngle(*s, i));
    }
    EXPECT_NEAR(turn, bend, 1e-9);
    EXPECT_LT(largest, 0.2);
  }
  TVexaShapes one, other;
  TVexaOnePath path;
  path.AddSegment(rising);
  one.AddShapeFromPath(path, true);
  TVexaOnePath mirror;
  mirror.AddSegment(mirrored);
  other.AddShapeFromPath(mirror, true);
  TTimeEstimateOptions o;
  o.etUSK = 0;  // the pen starts at a different corner of each box
  TTimeEstimateResult r1, r2;
  ASSERT_TRUE(PlotterTimeEstimate(one, o, r1));
  ASSERT_TRUE(PlotterTimeEstimate(other, o, r2));
  EXPECT_NEAR(r1.T_total, r2.T_total, 1e-12);
}

TEST(TimeEstimateSpeeds, ACircleTurnsOnceWhateverItsRotation) {
  // Rotating a circle moves its tangents by rounding noise, so some tenth straddles the +x
  // direction; it still turns one full circle and takes the same time to cut.
  TVexaShapes reference;
  reference.AddShapeCircle(0, 0, 20, true);
  TTimeEstimateOptions o;
  o.etUSK = 0;  // the move to the start point differs with the rotation
  TTimeEstimateResult expected;
  ASSERT_TRUE(PlotterTimeEstimate(reference, o, expected));
  for (double degrees : {0.0, 10.0, 33.0, 90.0, 181.0}) {
    SCOPED_TRACE(degrees);
    TVexaOnePath circle;
    circle.CreatePathCircle(0, 0, 20);
    circle.Rotate(0, 0, degrees * Pi / 180);
    double turn = 0;
    for (int j = 0; j < circle.SegmentCount(); ++j)
      for (int i = 1; i <= 10; ++i) turn += BezierTurnAngle(*circle.Segments(j), i);
    EXPECT_NEAR(turn, 2 * Pi, 1e-9);
    TVexaShapes shapes;
    shapes.AddShapeFromPath(circle, true);
    TTimeEstimateResult r;
    ASSERT_TRUE(PlotterTimeEstimate(shapes, o, r));
    EXPECT_NEAR(r.T_total, expected.T_total, 1e-3);
  }
}

TEST(TimeEstimateTexts, TimeIsSplitIntoTruncatedParts) {
  struct TCase {
    double Seconds;
    const char* Text;
  };
  for (const TCase& c : {TCase{3600 + 120 + 5.9, "1h. 2m. 5s. "}, TCase{3600 + 300 + 9.5, "1h. 5m. 9s. "},
                         TCase{59.99, "0h. 0m. 59s. "}, TCase{7200.5, "2h. 0m. 0s. "}}) {
    SCOPED_TRACE(c.Seconds);
    // A laser job of one 10 mm line at the box corner: 0.05 s of cutting plus the up/down time.
    TVexaShapes shapes;
    shapes.AddShapeLine(0, 0, 10, 0, true);
    TTimeEstimateOptions o;
    o.CalcMethod = 1;
    o.etLUD = c.Seconds - 0.05;
    const TTimeEstimateResult r = EstimateTimeAndCost(shapes, o);
    EXPECT_NEAR(r.T_total, c.Seconds, 1e-9);
    EXPECT_EQ(TimeText(r), c.Text);
  }
}

TEST(TimeEstimateTexts, EfficiencyRowAndPrices) {
  struct TRow {
    double Efficiency;
    const char* Text;
    bool Red;
  };
  for (const TRow& row : {TRow{49, "49%", true}, TRow{50, "50%", false}, TRow{100, "100%", false},
                          TRow{0, "0%", true}}) {
    SCOPED_TRACE(row.Text);
    TTimeEstimateResult r;
    r.T_efficiency = row.Efficiency;
    const TTimeEstimateDisplay d = DisplayEstimate(r, 100);
    EXPECT_EQ(d.EditEfficiency, row.Text);
    EXPECT_EQ(d.EfficiencyRed, row.Red);
  }
  TTimeEstimateResult r;
  r.T_total = 1800;
  r.T_area = 250000;  // a quarter of a square metre
  TTimeEstimateDisplay d = DisplayEstimate(r, 100);
  EXPECT_DOUBLE_EQ(d.etPrice, 50);
  EXPECT_EQ(d.EditPerHour, "200 $/m2");

  // A cost of zero is not an error: the price is tiny but positive.
  d = DisplayEstimate(r, 0);
  EXPECT_DOUBLE_EQ(d.etPrice, 1e-100 / 3600 * 1800);
  EXPECT_GT(d.etPrice, 0);
  EXPECT_EQ(d.EditPerHour, "0 $/m2");

  // A box without area counts as 1e-10 m2; cents are truncated.
  EXPECT_EQ(PricePerSquareMetreText(1, 0), "10000000000 $/m2");
  EXPECT_EQ(PricePerSquareMetreText(12.3456, 1000000), "12.34 $/m2");
}

TEST(TimeEstimateOptions, ReadFromTheGridByVariableName) {
  const std::map<std::string, double> grid = {{"etCost", 80},  {"etUSK", 1.5}, {"etDSK", 2.5},
                                              {"etOFF", 0.25}, {"etUD", 0.2},  {"etLD", 30},
                                              {"etLU", 40},    {"etLUD", 0.5}};
  const TTimeEstimateOptions o = TimeEstimateOptionsFromGrid(
      [&](const std::string& name) { return grid.at(name); },
      [](const std::string& name) { return name == "CalcMethod" ? 1 : -1; });
  EXPECT_EQ(o.etCost, 80);
  EXPECT_EQ(o.CalcMethod, 1);
  EXPECT_EQ(o.etUSK, 1.5);
  EXPECT_EQ(o.etDSK, 2.5);
  EXPECT_EQ(o.etOFF, 0.25);
  EXPECT_EQ(o.etUD, 0.2);
  EXPECT_EQ(o.etLD, 30);
  EXPECT_EQ(o.etLU, 40);
  EXPECT_EQ(o.etLUD, 0.5);
}

TEST(TimeEstimateTexts, FloatToTextIsShortest) {
  struct TCase {
    double Value;
    const char* Text;
  };
  for (const TCase& c : {TCase{0, "0"}, TCase{5, "5"}, TCase{-3, "-3"}, TCase{0.15, "0.15"},
                         TCase{12.34, "12.34"}, TCase{100000, "100000"}, TCase{0.0001, "0.0001"},
                         TCase{1e20, "1e+20"}, TCase{1.5e-7, "1.5e-07"}}) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FloatToText(c.Value), c.Text);
  }
}

}  // namespace
}  // namespace vexa
