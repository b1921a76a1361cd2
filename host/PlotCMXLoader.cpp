// The plot job: loading from the collected job, flattening, simplification, bounds, colour groups.
#include "host/PlotCMXLoader.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>
#include <unordered_map>

#include "geometry/NumberRules.h"
#include "host/CollectorForm.h"
#include "platform/ParallelFor.h"

namespace vexa {

TCMXRecords PlotJob;
TCMXColorOrder ColorOrder;

namespace {

constexpr std::int32_t kSeedMin = 2147483647;
constexpr std::int32_t kSeedMax = -2147483647;

const char* const RangeText =
    "The job does not fit the plotter coordinates: every point must lie within "
    "214748.3647 mm (about 214 m) of the document origin.";

// The units of a coordinate, refused when they do not fit the 32-bit units.
std::int32_t ToPlotUnits(double mm) {
  const double units = TruncUnits(mm);
  if (!(units >= -2147483648.0 && units <= 2147483647.0)) throw EJobRangeError(RangeText);
  return static_cast<std::int32_t>(units);
}

TPoint MakePoint(double x, double y) {
  TPoint p;
  p.X = ToPlotUnits(x);
  p.Y = ToPlotUnits(y);
  return p;
}

// Halving in 64 bits: the sum of two 32-bit coordinates may not fit 32 bits, the half always does.
inline std::int32_t Half(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(Div<std::int64_t>(a + b, 2));
}

inline TPoint Mid(const TPoint& a, const TPoint& b) {
  TPoint p;
  p.X = Half(a.X, b.X);
  p.Y = Half(a.Y, b.Y);
  return p;
}

// Square of the distance of P from the line through A and B, all in mm.
double LineDistance2MM(double pX, double pY, double aX, double aY, double bX, double bY) {
  const double l2 = (bX - aX) * (bX - aX) + (bY - aY) * (bY - aY);
  if (l2 == 0) return 0;
  const double t = (pX - bX) * (bY - aY) - (pY - bY) * (bX - aX);
  return t * t / l2;
}

double LineDistance2At(std::int32_t px, std::int32_t py, std::int32_t ax, std::int32_t ay,
                       std::int32_t bx, std::int32_t by) {
  return LineDistance2MM(px / 10000.0, py / 10000.0, ax / 10000.0, ay / 10000.0, bx / 10000.0,
                         by / 10000.0);
}

// AddFlatPoint, inlined where the flattening adds its points.
inline void AddPoint(TFlatBuffer& Buffer, std::int32_t X, std::int32_t Y) {
  ++Buffer.Count;
  const std::size_t count = static_cast<std::size_t>(Buffer.Count);
  if (Buffer.Points.size() < count + 2) Buffer.Points.resize(count + 1000);
  TPoint& p = Buffer.Points[count - 1];
  p.X = X;
  p.Y = Y;
  if (X < Buffer.MinX) Buffer.MinX = X;
  if (X > Buffer.MaxX) Buffer.MaxX = X;
  if (Y < Buffer.MinY) Buffer.MinY = Y;
  if (Y > Buffer.MaxY) Buffer.MaxY = Y;
}

void SeedRect(TCMXRect& r) {
  r.Left = kSeedMin;
  r.Bottom = kSeedMin;
  r.Right = kSeedMax;
  r.Top = kSeedMax;
}

// A record has nodes and whole segments.
bool CanFlatten(const TCMXOneRecord& rec) {
  if (rec.NodeCount <= 0 || rec.Node.size() < static_cast<std::size_t>(rec.NodeCount)) return false;
  const std::int32_t segments = rec.NodeCount / 3;
  return !(segments > 0 && 3 * segments > rec.NodeCount - 1);
}

// The flattened polyline of a record that CanFlatten into the buffer.
void FlattenToBuffer(TFlatBuffer& buffer, const TCMXOneRecord& rec) {
  const std::int32_t segments = rec.NodeCount / 3;
  buffer.StartRecord();
  AddPoint(buffer, rec.Node[0].X, rec.Node[0].Y);
  for (std::int32_t s = 0; s < segments; ++s) {
    const TPoint& p0 = rec.Node[static_cast<std::size_t>(3 * s)];
    const TPoint& p1 = rec.Node[static_cast<std::size_t>(3 * s + 1)];
    const TPoint& p2 = rec.Node[static_cast<std::size_t>(3 * s + 2)];
    const TPoint& p3 = rec.Node[static_cast<std::size_t>(3 * s + 3)];
    if (p0.X != p1.X || p0.Y != p1.Y || p2.X != p3.X || p2.Y != p3.Y) {
      SubdivideBezier(buffer, p0, p1, p2, p3, 0);
    }
    AddPoint(buffer, p3.X, p3.Y);
  }
}

// The bounds of the flattening just done.
void TakeBounds(const TFlatBuffer& buffer, TCMXOneRecord& rec) {
  rec.BoundBox.Left = buffer.MinX;
  rec.BoundBox.Right = buffer.MaxX;
  rec.BoundBox.Bottom = buffer.MinY;
  rec.BoundBox.Top = buffer.MaxY;
  rec.Length = 0;
}

void FlattenOne(TFlatBuffer& buffer, TCMXOneRecord& rec, bool WithLength) {
  FlattenToBuffer(buffer, rec);
  rec.PointCount = buffer.Count;
  rec.Point.assign(buffer.Points.begin(), buffer.Points.begin() + buffer.Count);
  TakeBounds(buffer, rec);
  if (WithLength) {
    double length = 0;
    for (std::size_t i = 1; i < rec.Point.size(); ++i) {
      const double dx = (static_cast<double>(rec.Point[i].X) - rec.Point[i - 1].X) / 10000;
      const double dy = (static_cast<double>(rec.Point[i].Y) - rec.Point[i - 1].Y) / 10000;
      length += std::sqrt(dx * dx + dy * dy);
    }
    rec.Length = length;
  }
}

// Kept between calls: the run flattens record by record, on several threads at a time, each
// record on one of them.
TFlatBuffer& ThreadFlatBuffer(std::int32_t MaxDepth, double Tolerance2) {
  thread_local TFlatBuffer buffer;
  buffer.MaxDepth = MaxDepth;
  buffer.Tolerance2 = Tolerance2;
  return buffer;
}

}  // namespace

void TFlatBuffer::StartRecord() {
  Count = 0;
  MinX = kSeedMin;
  MinY = kSeedMin;
  MaxX = kSeedMax;
  MaxY = kSeedMax;
}

namespace {

// The record of one curve subpath of a shape of colour Color.
// The control polygon of a curve subpath with nodes.
void LoadNodes(std::vector<TPoint>& nodes, const TSbpData& sbp) {
  const std::int32_t n = std::min<std::int32_t>(sbp.BezierCount, static_cast<std::int32_t>(sbp.Bezier.size()));
  nodes.reserve(static_cast<std::size_t>(3 * n - 2));
  for (std::int32_t l = 0; l < n; ++l) {
    const TBezierNodeData& node = sbp.Bezier[static_cast<std::size_t>(l)];
    if (l > 0) nodes.push_back(MakePoint(node.plx, node.ply));
    nodes.push_back(MakePoint(node.X, node.Y));
    if (l < n - 1) nodes.push_back(MakePoint(node.prx, node.pry));
  }
}

// The record of a subpath's control polygon for a shape of colour Color.
void SetRecord(TCMXOneRecord& rec, std::vector<TPoint>&& nodes, std::int32_t Color) {
  rec.NodeCount = static_cast<std::int32_t>(nodes.size());
  rec.Node = std::move(nodes);
  rec.ColorFill = Color;
  rec.ColorOut = rec.ColorFill;
}

// The record of one curve subpath of a shape of colour Color.
void LoadRecord(TCMXOneRecord& rec, const TSbpData& sbp, std::int32_t Color) {
  std::vector<TPoint> nodes;
  LoadNodes(nodes, sbp);
  SetRecord(rec, std::move(nodes), Color);
}

// A subpath without nodes has nothing to cut; bound rectangles of other items are not cut.
bool BecomesRecord(const TSbpData& sbp) {
  return sbp.IsCurve && std::min<std::int32_t>(sbp.BezierCount, static_cast<std::int32_t>(sbp.Bezier.size())) > 0;
}

void EmptyPlotJob() {
  PlotJob = TCMXRecords{};
  PlotJob.Sbp.resize(1);
}

}  // namespace

void TPlotJobIntake::Expect(std::size_t count) {
  FShapes.assign(count, {});
  FNotCurves = 0;
  FOutOfRange = false;
}

void TPlotJobIntake::Take(std::size_t index, TOneShapeData& shape) {
  std::int32_t notCurves = 0;
  std::size_t count = 0;
  for (const TSbpData& sbp : shape.Sbp) {
    if (!sbp.IsCurve) ++notCurves;
    if (BecomesRecord(sbp)) ++count;
  }
  if (notCurves > 0) FNotCurves += notCurves;
  TShapeRecords& records = FShapes[index];
  records.Color = shape.Color;
  records.Nodes.resize(count);
  try {
    std::size_t k = 0;
    for (const TSbpData& sbp : shape.Sbp) {
      if (BecomesRecord(sbp)) LoadNodes(records.Nodes[k++], sbp);
    }
  } catch (const EJobRangeError&) {
    // Said when the job is loaded, after the collection and the check of its box.
    records = TShapeRecords{};
    FOutOfRange = true;
  }
}

bool TPlotJobIntake::LoadPlotJob() {
  EmptyPlotJob();
  std::vector<TShapeRecords> shapes;
  shapes.swap(FShapes);
  if (FOutOfRange) throw EJobRangeError(RangeText);
  std::vector<std::size_t> start(shapes.size() + 1, 0);
  for (std::size_t s = 0; s < shapes.size(); ++s) start[s + 1] = start[s] + shapes[s].Nodes.size();
  PlotJob.Sbp.resize(start.back() + 1);
  ParallelFor(shapes.size(), [&shapes, &start](std::size_t s) {
    TShapeRecords& records = shapes[s];
    for (std::size_t k = 0; k < records.Nodes.size(); ++k)
      SetRecord(PlotJob.Sbp[start[s] + 1 + k], std::move(records.Nodes[k]), records.Color);
    records = TShapeRecords{};
  });
  PlotJob.SbpCount = static_cast<std::int32_t>(start.back());
  return true;
}

bool LoadPlotJob() {
  EmptyPlotJob();
  try {
    // The subpaths that become records, in job order; each record is then built on its own.
    struct TSource {
      const TSbpData* Sbp;
      std::int32_t Color;
    };
    const std::vector<TOneShapeData>& shapes = CollectedJob.Shape;
    // Where each shape's records start, then the list itself, shape by shape on several cores
    // (shapes differ widely in size: few per take).
    std::vector<std::size_t> start(shapes.size() + 1, 0);
    ParallelFor(
        shapes.size(),
        [&](std::size_t s) {
          start[s + 1] = static_cast<std::size_t>(std::count_if(shapes[s].Sbp.begin(), shapes[s].Sbp.end(), BecomesRecord));
        },
        4, 16);
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<TSource> sources(start.back());
    ParallelFor(
        shapes.size(),
        [&](std::size_t s) {
          std::size_t k = start[s];
          for (const TSbpData& sbp : shapes[s].Sbp) {
            if (BecomesRecord(sbp)) sources[k++] = {&sbp, shapes[s].Color};
          }
        },
        4, 16);
    PlotJob.Sbp.resize(sources.size() + 1);
    ParallelFor(sources.size(), [&sources](std::size_t i) {
      LoadRecord(PlotJob.Sbp[i + 1], *sources[i].Sbp, sources[i].Color);
    });
    PlotJob.SbpCount = static_cast<std::int32_t>(sources.size());
  } catch (...) {
    EmptyPlotJob();
    throw;
  }
  return true;
}

void AddFlatPoint(TFlatBuffer& Buffer, std::int32_t X, std::int32_t Y) { AddPoint(Buffer, X, Y); }

namespace {

// A point in mm, as the flatness test reads it.
struct TPointMM {
  double X;
  double Y;
};

inline TPointMM InMM(const TPoint& p) { return {p.X / 10000.0, p.Y / 10000.0}; }

// The point a halving of the cubic P0..P3 adds.
inline TPoint CubicMid(const TPoint& P0, const TPoint& P1, const TPoint& P2, const TPoint& P3) {
  const TPoint p12 = Mid(P1, P2);
  return Mid(Mid(Mid(P0, P1), p12), Mid(p12, Mid(P2, P3)));
}

// The halving with the end points already in mm: a piece shares its ends with its parent and
// its sibling, so each end is converted once.
void Subdivide(TFlatBuffer& Buffer, const TPoint& P0, const TPoint& P1, const TPoint& P2, const TPoint& P3,
               TPointMM S0, TPointMM S3, std::int32_t Depth) {
  const TPoint p01 = Mid(P0, P1);
  const TPoint p12 = Mid(P1, P2);
  const TPoint p23 = Mid(P2, P3);
  const TPoint p012 = Mid(p01, p12);
  const TPoint p123 = Mid(p12, p23);
  const TPoint m = Mid(p012, p123);

  if (Depth > Buffer.MaxDepth) {
    AddPoint(Buffer, m.X, m.Y);
    return;
  }

  // Without a tolerance the test below can only end the halving of a straight piece whose
  // midpoint is exactly the middle of its chord, or of a straight piece below depth five.
  const bool testable = Buffer.Tolerance2 != 0 || Depth > 5 ||
                        (2 * static_cast<std::int64_t>(m.X) == static_cast<std::int64_t>(P0.X) + P3.X &&
                         2 * static_cast<std::int64_t>(m.Y) == static_cast<std::int64_t>(P0.Y) + P3.Y);
  if (Depth > 0 && testable) {
    const double x0 = S0.X;
    const double y0 = S0.Y;
    const double x1 = P1.X / 10000.0;
    const double y1 = P1.Y / 10000.0;
    const double x2 = P2.X / 10000.0;
    const double y2 = P2.Y / 10000.0;
    const double x3 = S3.X;
    const double y3 = S3.Y;
    const double dx = x3 - x0;
    const double dy = y3 - y0;
    const double l2 = dx * dx + dy * dy;
    const double d2 = std::fabs((x1 - x3) * dy - (y1 - y3) * dx);
    const double d3 = std::fabs((x2 - x3) * dy - (y2 - y3) * dx);
    constexpr double eps = 1e-20;
    const double tol = Buffer.Tolerance2;
    if (d2 > eps && d3 > eps) {
      if ((d2 + d3) * (d2 + d3) <= tol * l2) {
        AddPoint(Buffer, m.X, m.Y);
        return;
      }
    } else {
      if (d2 > eps && d2 * d2 <= tol * l2) {
        AddPoint(Buffer, m.X, m.Y);
        return;
      }
      if (d3 > eps && d3 * d3 <= tol * l2) {
        AddPoint(Buffer, m.X, m.Y);
        return;
      }
      if (d2 < eps && d3 < eps) {
        if (Depth > 5) return;
        const double ex = m.X - (static_cast<double>(P0.X) + P3.X) / 2;
        const double ey = m.Y - (static_cast<double>(P0.Y) + P3.Y) / 2;
        if (ex * ex + ey * ey <= tol) {
          AddPoint(Buffer, m.X, m.Y);
          return;
        }
      }
    }
  }

  if (Depth + 1 > Buffer.MaxDepth) {
    // Both halves are final pieces: only their midpoints count.
    const TPoint left = CubicMid(P0, p01, p012, m);
    AddPoint(Buffer, left.X, left.Y);
    const TPoint right = CubicMid(m, p123, p23, P3);
    AddPoint(Buffer, right.X, right.Y);
    return;
  }
  const TPointMM Sm = InMM(m);
  Subdivide(Buffer, P0, p01, p012, m, S0, Sm, Depth + 1);
  Subdivide(Buffer, m, p123, p23, P3, Sm, S3, Depth + 1);
}

}  // namespace

void SubdivideBezier(TFlatBuffer& Buffer, const TPoint& P0, const TPoint& P1, const TPoint& P2,
                     const TPoint& P3, std::int32_t Depth) {
  Subdivide(Buffer, P0, P1, P2, P3, InMM(P0), InMM(P3), Depth);
}

namespace {

// The first record of first .. last that cannot be flattened, or last + 1.
std::int32_t FirstUnflattenable(std::int32_t first, std::int32_t last) {
  for (std::int32_t i = first; i <= last; ++i)
    if (!CanFlatten(PlotJob.Sbp[static_cast<std::size_t>(i)])) return i;
  return last + 1;
}

}  // namespace

std::int32_t FlattenedRecordsEnd() { return FirstUnflattenable(1, PlotJob.SbpCount); }

void FlattenRecordRects(std::int32_t MaxDepth) {
  const std::int32_t end = FlattenedRecordsEnd();
  ParallelFor(static_cast<std::size_t>(std::max(PlotJob.SbpCount, 0)), [=](std::size_t k) {
    TCMXOneRecord& rec = PlotJob.Sbp[k + 1];
    if (static_cast<std::int32_t>(k + 1) >= end) {
      UpdatePointRect(rec);
      return;
    }
    // The flattened points stay in the thread's buffer; only their bounds are kept.
    TFlatBuffer& buffer = ThreadFlatBuffer(MaxDepth, 0);
    FlattenToBuffer(buffer, rec);
    TakeBounds(buffer, rec);
    rec.PointRect = rec.BoundBox;
  });
}

bool FlattenRecords(std::int32_t MaxDepth, double Tolerance2, bool WithLength,
                    std::int32_t Index) {
  if (PlotJob.SbpCount <= 0) return false;
  std::int32_t first = 1;
  std::int32_t last = PlotJob.SbpCount;
  if (Index >= 0) {
    if (Index < 1 || Index > PlotJob.SbpCount) return false;
    first = last = Index;
  }
  // The records before the first one that cannot be flattened are flattened, each on its own,
  // several at a time.
  const std::int32_t end = FirstUnflattenable(first, last);
  try {
    ParallelFor(static_cast<std::size_t>(end - first), [=](std::size_t k) {
      FlattenOne(ThreadFlatBuffer(MaxDepth, Tolerance2), PlotJob.Sbp[static_cast<std::size_t>(first) + k], WithLength);
    });
  } catch (const std::exception&) {
    return false;
  }
  return end > last;
}

double LineDistance2(const TPoint& P, const TPoint& A, const TPoint& B) {
  return LineDistance2At(P.X, P.Y, A.X, A.Y, B.X, B.Y);
}

namespace {

// The thinning of n >= 3 points: the work list, B set on the points kept.
const std::vector<TTempPoint>& ThinningMarks(const TPoint* Points, std::int32_t n, double V) {
  // Kept between records: a job thins one record after the other on each of its threads.
  // Each point's position in mm is converted once, not in every distance it takes part in.
  thread_local std::vector<TTempPoint> buffer;
  thread_local std::vector<TPointMM> buffermm;
  std::vector<TTempPoint>& pts = buffer;
  std::vector<TPointMM>& mm = buffermm;
  pts.resize(static_cast<std::size_t>(n));
  mm.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    const TPoint& p = Points[i];
    pts[static_cast<std::size_t>(i)] = {p.X, p.Y, true};
    mm[static_cast<std::size_t>(i)] = InMM(p);
  }
  const double limit = V * V / 4;
  // Distance of point p from the chord through points a and b, by index.
  auto dist = [&mm](std::int32_t p, std::int32_t a, std::int32_t b) {
    const TPointMM& P = mm[static_cast<std::size_t>(p)];
    const TPointMM& A = mm[static_cast<std::size_t>(a)];
    const TPointMM& B = mm[static_cast<std::size_t>(b)];
    return LineDistance2MM(P.X, P.Y, A.X, A.Y, B.X, B.Y);
  };
  auto removeBetween = [&pts](std::int32_t from, std::int32_t to) {
    for (std::int32_t i = from; i <= to; ++i) pts[static_cast<std::size_t>(i)].B = false;
  };

  std::int32_t j = 0;
  while (j < n - 2) {
    const std::int32_t a = j;
    const std::int32_t b = j + 1;
    std::int32_t pos = j + 1;
    while (pos < n - 1) {
      const std::int32_t c = pos + 1;
      if (dist(c, a, b) > limit) {
        removeBetween(j + 1, pos - 1);
        j = pos - 1;
        break;
      }
      bool leave = false;
      // The last candidate chord ends the run whatever the distances.
      if (pos == n - 2) {
        leave = true;
      } else {
        for (std::int32_t i = j + 1; i <= pos; ++i) {
          if (dist(i, a, c) > limit) {
            leave = true;
            break;
          }
        }
      }
      if (leave) {
        removeBetween(j + 1, pos - 1);
        j = pos - 1;
        break;
      }
      ++pos;
    }
    ++j;
  }

  pts.front().B = true;
  pts.back().B = true;
  return pts;
}

}  // namespace

void SimplifyRecord(std::int32_t Index, double V) {
  if (Index < 1 || Index > PlotJob.SbpCount) return;
  TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(Index)];
  const std::int32_t n = std::min<std::int32_t>(rec.PointCount,
                                                static_cast<std::int32_t>(rec.Point.size()));
  if (n < 3) return;
  const std::vector<TTempPoint>& pts = ThinningMarks(rec.Point.data(), n, V);
  // The kept points move forward in place: the list keeps its room for the points the start
  // point and the closing overlap append later.
  std::size_t kept = 0;
  for (const TTempPoint& p : pts) {
    if (!p.B) continue;
    TPoint& q = rec.Point[kept++];
    q = TPoint{};
    q.X = p.X;
    q.Y = p.Y;
  }
  rec.Point.resize(kept);
  rec.PointCount = static_cast<std::int32_t>(rec.Point.size());
}

void FlattenAndThinRecord(std::int32_t Index, std::int32_t MaxDepth, double Tolerance2, double V,
                          std::int32_t Times, std::size_t Room) {
  if (Index < 1 || Index > PlotJob.SbpCount) return;
  TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(Index)];
  if (!CanFlatten(rec)) {
    // The record keeps its points, as a failed flattening leaves them.
    UpdatePointRect(rec);
    for (std::int32_t t = 0; t < Times; ++t) SimplifyRecord(Index, V);
    return;
  }
  TFlatBuffer& buffer = ThreadFlatBuffer(MaxDepth, Tolerance2);
  FlattenToBuffer(buffer, rec);
  TakeBounds(buffer, rec);
  rec.PointRect = rec.BoundBox;
  const std::int32_t n = buffer.Count;
  if (Times <= 0) {
    rec.Point.assign(buffer.Points.begin(), buffer.Points.begin() + n);
  } else {
    std::vector<TPoint> list;
    if (n < 3) {
      list.reserve(static_cast<std::size_t>(n) + Room);
      list.assign(buffer.Points.begin(), buffer.Points.begin() + n);
    } else {
      const std::vector<TTempPoint>& pts = ThinningMarks(buffer.Points.data(), n, V);
      std::size_t kept = 0;
      for (const TTempPoint& p : pts) kept += p.B ? 1 : 0;
      list.reserve(kept + Room);
      for (const TTempPoint& p : pts) {
        if (p.B) list.push_back(TPoint{p.X, p.Y});
      }
    }
    rec.Point.swap(list);
  }
  rec.PointCount = static_cast<std::int32_t>(rec.Point.size());
  for (std::int32_t t = 1; t < Times; ++t) SimplifyRecord(Index, V);
}

void UpdatePointRect(TCMXOneRecord& rec) {
  TCMXRect r;
  SeedRect(r);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(rec.PointCount, 0)),
                                              rec.Point.size());
  for (std::size_t k = 0; k < n; ++k) {
    const TPoint& p = rec.Point[k];
    r.Left = std::min(r.Left, p.X);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::min(r.Bottom, p.Y);
    r.Top = std::max(r.Top, p.Y);
  }
  rec.PointRect = r;
}

void UpdatePointRects() {
  // Each record's rectangle is its own: the records are done several at a time.
  ParallelFor(static_cast<std::size_t>(std::max(PlotJob.SbpCount, 0)),
              [](std::size_t i) { UpdatePointRect(PlotJob.Sbp[i + 1]); });
}

void BuildColorOrder() {
  ColorOrder = TCMXColorOrder{};
  ColorOrder.Item.resize(1);
  // Colour -> group number; the first group with a colour is the one a search from 1 finds.
  // Neighbouring records mostly share their colour: the last one's group is tried first.
  std::unordered_map<std::int32_t, std::int32_t> groupOf;
  std::int32_t lastKey = 0;
  TCMXColorOneRec* last = nullptr;
  for (std::int32_t i = 1; i <= PlotJob.SbpCount; ++i) {
    const TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(i)];
    const std::int32_t key = rec.ColorFill != 0 ? rec.ColorFill : rec.ColorOut;
    if (!last || key != lastKey) {
      const auto [found, added] = groupOf.try_emplace(key, ColorOrder.Count + 1);
      if (added) {
        TCMXColorOneRec group;
        group.Color = key;
        group.Shape = {0};
        SeedRect(group.Rect);
        group.Enable = true;
        ColorOrder.Item.push_back(std::move(group));
        ColorOrder.Count = static_cast<std::int32_t>(ColorOrder.Item.size() - 1);
      }
      last = &ColorOrder.Item[static_cast<std::size_t>(found->second)];
      lastKey = key;
    }
    last->Shape.push_back(i);
    last->ShapeCount = static_cast<std::int32_t>(last->Shape.size() - 1);
    const TCMXRect& r = rec.PointRect;
    last->Rect.Left = std::min(last->Rect.Left, r.Left);
    last->Rect.Right = std::max(last->Rect.Right, r.Right);
    last->Rect.Bottom = std::min(last->Rect.Bottom, r.Bottom);
    last->Rect.Top = std::max(last->Rect.Top, r.Top);
  }
}

}  // namespace vexa
