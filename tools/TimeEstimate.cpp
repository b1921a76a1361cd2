// Cutting time and cost of a shape list with the plotter and the laser model.
#include "tools/TimeEstimate.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "geometry/NumberRules.h"
#include "geometry/ShapesClass.h"
#include "platform/NumberText.h"
#include "platform/ParallelFor.h"

namespace vexa {

namespace {

constexpr double Pi = 3.14159265358979323846;

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// Tangent direction of a cubic at t, from the second level of de Casteljau.
double TangentAngle(const TNodeSimple& p0, const TNodeSimple& p1, const TNodeSimple& p2,
                    const TNodeSimple& p3, double t) {
  const double ax = Lerp(Lerp(p0.X, p1.X, t), Lerp(p1.X, p2.X, t), t);
  const double ay = Lerp(Lerp(p0.Y, p1.Y, t), Lerp(p1.Y, p2.Y, t), t);
  const double bx = Lerp(Lerp(p1.X, p2.X, t), Lerp(p2.X, p3.X, t), t);
  const double by = Lerp(Lerp(p1.Y, p2.Y, t), Lerp(p2.Y, p3.Y, t), t);
  return PointAngle(ax, ay, bx, by);
}

double Degrees(double radians) {
  double d = radians * 180 / Pi;
  if (d < 0) d = d + 360;
  return d;
}

// Turn between two tangent directions. Where they straddle the -x direction (a sign change
// more than pi apart) the negative one gains 2 pi; a sign change across +x is already the
// turn itself, and unwrapping it would count a slight bend as almost a full loop.
double TurnBetween(double a0, double a1) {
  if (a0 * a1 < 0 && std::fabs(a1 - a0) > Pi) {
    if (a0 < 0)
      a0 = a0 + 2 * Pi;
    else
      a1 = a1 + 2 * Pi;
  }
  return std::fabs(a1 - a0);
}

// Tangent directions of a curve at t = 0, 0.1, ..., 1; the ends come from the control legs.
// Tenth i turns from entry i - 1 to entry i.
void CurveTangents(const TVexaOneSegment& s, double first, double last, double (&angles)[11]) {
  const TNodeSimple p0 = s.StartNode();
  const TNodeSimple p1 = s.StartControlNode();
  const TNodeSimple p2 = s.EndControlNode();
  const TNodeSimple p3 = s.EndNode();
  angles[0] = first;
  for (int i = 1; i < 10; ++i) angles[i] = TangentAngle(p0, p1, p2, p3, static_cast<double>(i) / 10);
  angles[10] = last;
}

// The directions of one segment at its two ends, radians.
struct TSegmentEnds {
  double Start = 0;  // leaving the start
  double End = 0;    // entering the end
};

TSegmentEnds SegmentEnds(const TVexaOneSegment& s) {
  const TNodeSimple a = s.StartNode();
  const TNodeSimple b = s.EndNode();
  if (s.Type_() != 0) {
    const TNodeSimple c1 = s.StartControlNode();
    const TNodeSimple c2 = s.EndControlNode();
    return TSegmentEnds{PointAngle(a.X, a.Y, c1.X, c1.Y), PointAngle(c2.X, c2.Y, b.X, b.Y)};
  }
  const double d = PointAngle(a.X, a.Y, b.X, b.Y);
  return TSegmentEnds{d, d};
}

// Hours, minutes and seconds, each truncated; false when the time is not a usable number.
bool SplitTime(double total, TTimeEstimateResult& r) {
  if (!std::isfinite(total) || total < 0) return false;
  r.T_hour = std::trunc(total / 3600);
  r.T_min = std::trunc((total - r.T_hour * 3600) / 60);
  r.T_sec = std::trunc(total - r.T_hour * 3600 - r.T_min * 60);
  return true;
}

}  // namespace

TTimeEstimateOptions TimeEstimateOptionsFromGrid(const std::function<double(const std::string&)>& GF,
                                                 const std::function<int(const std::string&)>& GI) {
  TTimeEstimateOptions o;
  o.etCost = GF("etCost");
  o.CalcMethod = GI("CalcMethod");
  o.etUSK = GF("etUSK");
  o.etDSK = GF("etDSK");
  o.etOFF = GF("etOFF");
  o.etUD = GF("etUD");
  o.etLD = GF("etLD");
  o.etLU = GF("etLU");
  o.etLUD = GF("etLUD");
  return o;
}

double TravelSpeed(double L) { return std::atan(L / 25 + std::atan(L) / 9) * 800 / Pi; }

double BendSpeed(double D) {
  static constexpr double Bounds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  static constexpr double Speeds[] = {20, 32, 40, 42, 43, 44, 50, 56, 60, 63, 65, 75};
  for (std::size_t k = 0; k < std::size(Bounds); ++k)
    if (D < Bounds[k]) return Speeds[k];
  return std::atan(D / 100 + std::atan(D) / (3 * Pi)) * 800 / Pi + 10;
}

double BezierTurnAngle(const TVexaOneSegment& s, int i) {
  const TNodeSimple p0 = s.StartNode();
  const TNodeSimple p1 = s.StartControlNode();
  const TNodeSimple p2 = s.EndControlNode();
  const TNodeSimple p3 = s.EndNode();
  const double t0 = static_cast<double>(i - 1) / 10;
  const double t1 = static_cast<double>(i) / 10;
  const double a0 = i == 1 ? PointAngle(p0.X, p0.Y, p1.X, p1.Y) : TangentAngle(p0, p1, p2, p3, t0);
  const double a1 = i == 10 ? PointAngle(p2.X, p2.Y, p3.X, p3.Y) : TangentAngle(p0, p1, p2, p3, t1);
  return TurnBetween(a0, a1);
}

void MeasureEstimateShape(TVexaOneShape& shape, bool Plotter, TEstimateShapeTerms& terms) {
  terms.Paths.clear();
  terms.Down.clear();
  terms.Corners.clear();
  TVexaOneCurve& curve = *shape.Curve();
  terms.PathCount = curve.PathCount();
  // One list per thread for the ends of a path's segments.
  thread_local std::vector<TSegmentEnds> ends;
  for (int pi = 0; pi < curve.PathCount(); ++pi) {
    TVexaOnePath& path = *curve.Paths(pi);
    const int m = path.SegmentCount();
    if (m < 1) continue;
    terms.Paths.push_back(TEstimateShapeTerms::TPathEnds{path.Segments(0)->StartNode(),
                                                         path.Segments(m - 1)->EndNode(), path.Length()});
    if (!Plotter) continue;
    // Each segment's end directions once; the corner pairs the end of one with the start
    // of the next (the last with the first, also on open paths).
    ends.resize(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) ends[static_cast<std::size_t>(j)] = SegmentEnds(*path.Segments(j));
    for (int j = 0; j < m; ++j) {
      const TVexaOneSegment& s = *path.Segments(j);
      const TSegmentEnds& here = ends[static_cast<std::size_t>(j)];
      const double L = s.ApproxLength() + 1e-20;
      double d = std::fabs(Degrees(here.End) - Degrees(ends[static_cast<std::size_t>((j + 1) % m)].Start));
      if (d > 180) d = 360 - d;
      terms.Corners.push_back(d * 0.06 / 180);
      if (s.Type_() != 0) {
        const double a = L / 10 / TravelSpeed(L);
        double angles[11];
        const bool bends = L > 0.2;
        if (bends) CurveTangents(s, here.Start, here.End, angles);
        for (int i = 1; i <= 10; ++i) {
          double u = bends ? TurnBetween(angles[i - 1], angles[i]) : 0;
          if (u == 0) u = 1e-43;
          const double D = 2 * (L / 10) / u;
          const double b = BendSpeed(D);
          terms.Down.push_back(std::max(a, L / 10 / b));
        }
      } else {
        // The line term keeps its own approximation of pi.
        terms.Down.push_back(L / (std::atan(L / 25 + std::atan(L) / 9) * 800 / 3.14));
      }
    }
  }
}

TEstimateSums::TEstimateSums(bool Plotter, const TEstimateProgress* progress, std::int64_t progressPaths)
    : FPlotter(Plotter),
      FProgress(Plotter ? progress : nullptr),
      FProgressBase(progressPaths < 2 ? 1.0 : static_cast<double>(progressPaths)) {}

void TEstimateSums::Report(int position) const {
  if (FProgress && FProgress->OnProgress) FProgress->OnProgress(position);
}

void TEstimateSums::Add(const TEstimateShapeTerms& terms) {
  FPaths += terms.PathCount;
  for (const TEstimateShapeTerms::TPathEnds& path : terms.Paths) {
    Report(static_cast<int>(Round(static_cast<double>(FReported) / FProgressBase * 100)));
    if (FReported % 10 == 0 && FProgress && FProgress->OnProcessMessages) FProgress->OnProcessMessages();
    ++FReported;
    // The first move starts at the list's corner, known once every shape is in.
    if (FStarted) FMoves.push_back(PointDistance(FPen.X, FPen.Y, path.Start.X, path.Start.Y, false));
    else FFirstStart = path.Start;
    FStarted = true;
    FLengthDown += path.Length;
    // The plotter moves on from the end of a path, the laser's reference from its start.
    FPen = FPlotter ? path.End : path.Start;
  }
  for (const double t : terms.Down) FDown += t;
  for (const double t : terms.Corners) FCorners += t;
}

std::int32_t TEstimateSums::PathTotal() const {
  return static_cast<std::int32_t>(std::min<std::int64_t>(FPaths, INT32_MAX));
}

bool TEstimateSums::Finish(const TRectDbl& box, const TTimeEstimateOptions& options,
                           TTimeEstimateResult& result) const {
  const std::int32_t n = PathTotal();
  if (n < 1) return false;
  TTimeEstimateResult r = result;
  // Each move in order, the first from the corner.
  double up = 0, lengthUp = 0;
  auto move = [&](double p) {
    if (FPlotter) {
      if (p > 0) up += p / TravelSpeed(p);
      lengthUp += p;
    } else {
      up += p;
    }
  };
  if (FStarted) {
    move(PointDistance(box.Left, box.Bottom, FFirstStart.X, FFirstStart.Y, false));
    for (const double p : FMoves) move(p);
  }
  double total = 0;
  if (FPlotter) {
    total = up * options.etUSK + FDown * options.etDSK + FCorners * (options.etOFF / 0.35) + n * options.etUD;
    r.LengthUp = lengthUp;
    r.T_efficiency = std::trunc((1 - (up * options.etUSK + n * options.etUD) / total) * 100);
  } else {
    // Grid speeds are cm/s; the model works in mm/s, converted exactly once.
    const double speedUp = options.etLU * 10;
    const double speedDown = options.etLD * 10;
    total = up / speedUp + FLengthDown / speedDown + n * options.etLUD;
    r.LengthUp = up;
    r.T_efficiency = std::trunc((1 - (up / speedUp + n * options.etLUD) / total) * 100);
  }
  r.T_total = total;
  r.LengthDown = FLengthDown;
  r.TotalPathCount = n;
  if (!SplitTime(total, r) || !std::isfinite(r.T_efficiency)) return false;
  result = r;
  return true;
}

namespace {

// Every shape of the list into sums in list order, measured on the cores a block at a time
// (approximated first unless it is already). A block ends after 1024 shapes or 65536 segments,
// whichever comes first, since its terms are all kept until it is added.
void AddShapes(TVexaShapes& shapes, bool plotter, bool approximated, TEstimateSums& sums) {
  constexpr std::size_t MaxShapes = 1024;
  constexpr std::int64_t MaxSegments = 65536;
  const std::size_t n = static_cast<std::size_t>(shapes.ShapeCount());
  auto shape = [&shapes](std::size_t i) -> TVexaOneShape& { return *shapes.Shapes(static_cast<std::int32_t>(i)); };
  std::vector<TEstimateShapeTerms> terms(std::min(MaxShapes, n));
  for (std::size_t first = 0, end = 0; first < n; first = end) {
    std::int64_t segments = 0;
    for (end = first; end < n && end - first < MaxShapes && (end == first || segments < MaxSegments); ++end) {
      TVexaOneCurve& curve = *shape(end).Curve();
      for (std::int32_t p = 0; p < curve.PathCount(); ++p) segments += curve.Paths(p)->SegmentCount();
    }
    ParallelFor(
        end - first,
        [&](std::size_t i) {
          if (!approximated) shape(first + i).ApproximateShape(4, 0.001);
          MeasureEstimateShape(shape(first + i), plotter, terms[i]);
        },
        4, 16);
    for (std::size_t i = 0; i < end - first; ++i) sums.Add(terms[i]);
  }
  if (!approximated) shapes.UpdateBoundBox();
}

std::int32_t PathTotal(TVexaShapes& shapes) {
  std::int64_t n = 0;
  for (int i = 0; i < shapes.ShapeCount(); ++i) n += shapes.Shapes(i)->Curve()->PathCount();
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
}

// One model over a list of n paths (n > 0); progress only for the plotter.
bool ListEstimate(TVexaShapes& shapes, std::int32_t n, bool plotter, const TTimeEstimateOptions& options,
                  TTimeEstimateResult& result, const TEstimateProgress* progress, bool approximated) {
  try {
    TEstimateSums sums(plotter, progress, n);
    AddShapes(shapes, plotter, approximated, sums);
    return sums.Finish(shapes.BoundBox(), options, result);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool PlotterTimeEstimate(TVexaShapes& shapes, const TTimeEstimateOptions& options,
                         TTimeEstimateResult& result, const TEstimateProgress* progress, bool approximated) {
  const std::int32_t n = PathTotal(shapes);
  if (n < 1) return false;
  const bool stored = ListEstimate(shapes, n, true, options, result, progress, approximated);
  if (progress && progress->OnProgress) progress->OnProgress(0);
  return stored;
}

bool LaserTimeEstimate(TVexaShapes& shapes, const TTimeEstimateOptions& options,
                       TTimeEstimateResult& result, bool approximated) {
  const std::int32_t n = PathTotal(shapes);
  return n > 0 && ListEstimate(shapes, n, false, options, result, nullptr, approximated);
}

TTimeEstimateResult EstimateTimeAndCost(TVexaShapes& shapes, const TTimeEstimateOptions& options,
                                        const TEstimateProgress* progress, bool approximated) {
  TTimeEstimateResult r;
  const bool ok = options.CalcMethod != 0 ? LaserTimeEstimate(shapes, options, r, approximated)
                                          : PlotterTimeEstimate(shapes, options, r, progress, approximated);
  if (!ok) return TTimeEstimateResult{};
  r.T_area = BoundBoxArea(shapes.BoundBox());
  return r;
}

double BoundBoxArea(const TRectDbl& box) { return (box.Right - box.Left) * (box.Top - box.Bottom); }

double TotalPrice(double etCost, double T_total) { return std::max(etCost, 1e-100) / 3600 * T_total; }

std::string PricePerSquareMetreText(double etPrice, double T_area) {
  const double perMetre = std::trunc(etPrice / std::max(T_area / 1000000, 1e-10) * 100) / 100;
  return FloatToText(perMetre) + " $/m2";
}

std::string TimeText(const TTimeEstimateResult& r) {
  return FloatToText(r.T_hour) + "h. " + FloatToText(r.T_min) + "m. " + FloatToText(r.T_sec) + "s. ";
}

std::string EfficiencyText(const TTimeEstimateResult& r) { return FloatToText(r.T_efficiency) + "%"; }

bool EfficiencyIsLow(const TTimeEstimateResult& r) { return r.T_efficiency < 50; }

TTimeEstimateDisplay DisplayEstimate(const TTimeEstimateResult& result, double etCost) {
  TTimeEstimateDisplay d;
  d.EditTime = TimeText(result);
  d.EditEfficiency = EfficiencyText(result);
  d.EfficiencyRed = EfficiencyIsLow(result);
  d.etPrice = TotalPrice(etCost, result.T_total);
  d.EditPerHour = PricePerSquareMetreText(d.etPrice, result.T_area);
  return d;
}

std::string FloatToText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  return ShortestDecimalText(value);
}

}  // namespace vexa
