// Placement of the job on the media and the HPGL writer with knife-offset compensation.
#include "plot/PlotPLTGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/NumberRules.h"

namespace vexa {

TPlotLayout PlotLayout;
TOrderType CutOrder;
TJobRect JobRect;
bool StartPD = true;
double CutLength = 0;
double LastLogX = 0;
double LastLogY = 0;
double JobArea = 0;

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double TwoPi = 2 * Pi;
constexpr double SixthPi = Pi / 6.0;

[[noreturn]] void OutOfRange() {
  throw EPlotRangeError("The job does not fit the plotter's coordinate range (about 214 m).");
}

// A coordinate that left the 32-bit range would silently wrap into a wrong position.
// The throw lives apart so that the check inlines into the loops over every point.
inline std::int32_t Store32(std::int64_t v) {
  if (!FitsInt32(v)) [[unlikely]] OutOfRange();
  return static_cast<std::int32_t>(v);
}

std::int64_t Scaled(std::int64_t v, double percent) { return Trunc(static_cast<double>(v) * percent / 100); }

// Scaled by exactly 100 % a coordinate comes back as it was (v * 100 and the division are
// exact), so the arithmetic is left out.
std::int64_t ScaledOrSame(std::int64_t v, double percent, bool same) { return same ? v : Scaled(v, percent); }

// The entries of CutOrder that can be read.
std::size_t OrderedCount() {
  return static_cast<std::size_t>(
      std::max(0, std::min<std::int32_t>(CutOrder.Count, static_cast<std::int32_t>(CutOrder.Item.size()) - 1)));
}

// The record of cut-order entry k; null for an index outside the job, which is skipped rather
// than read.
TCMXOneRecord* OrderedRecord(std::size_t k) {
  const std::int32_t r = CutOrder.Item[k];
  if (r < 1 || r > PlotJob.SbpCount || static_cast<std::size_t>(r) >= PlotJob.Sbp.size()) return nullptr;
  return &PlotJob.Sbp[static_cast<std::size_t>(r)];
}

// The ordered records that exist, in cut order.
template <typename F>
void ForEachOrdered(F&& f) {
  const std::size_t count = OrderedCount();
  for (std::size_t k = 1; k <= count; ++k)
    if (TCMXOneRecord* rec = OrderedRecord(k)) f(*rec);
}

// The same records in storage order, several at a time: for passes that change every point
// on its own.
template <typename F>
void ForEachOrderedInStorage(F&& f) {
  const std::vector<std::int32_t> stored = OrderedInStorage();
  EachStoredRecordInParallel(stored.data(), stored.size(),
                             [&](std::int32_t r) { f(PlotJob.Sbp[static_cast<std::size_t>(r)]); });
}

// Points of a record that really exist.
std::size_t PointsOf(const TCMXOneRecord& rec) {
  return std::min<std::size_t>(rec.PointCount < 0 ? 0 : static_cast<std::size_t>(rec.PointCount), rec.Point.size());
}

void AppendInt(std::string& s, std::int64_t v) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  s.append(buffer, result.ptr);
}

}  // namespace

std::vector<std::int32_t> OrderedInStorage() {
  const std::size_t records = std::min<std::size_t>(static_cast<std::size_t>(std::max(PlotJob.SbpCount, 0)) + 1,
                                                    PlotJob.Sbp.size());
  std::vector<std::int32_t> times(records, 0);
  std::size_t total = 0;
  ForEachOrdered([&](const TCMXOneRecord& rec) {
    ++times[static_cast<std::size_t>(&rec - PlotJob.Sbp.data())];
    ++total;
  });
  std::vector<std::int32_t> order;
  order.reserve(total);
  for (std::size_t r = 1; r < records; ++r)
    for (std::int32_t t = 0; t < times[r]; ++t) order.push_back(static_cast<std::int32_t>(r));
  return order;
}

TJobRect EmptyJobRect() { return TJobRect{2147483647, -2147483647, -2147483647, 2147483647}; }

TJobRect OriginJobRect() {
  return TJobRect{0, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), 0};
}

// ---------------------------------------------------------------------------------------------

double SegmentAngle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  const std::int64_t dx = x2 - x1;
  const std::int64_t dy = y2 - y1;
  if (dx == 0) return dy > 0 ? Pi / 2 : -Pi / 2;
  if (dy == 0) return dx > 0 ? 0 : Pi;
  const double a = std::atan(std::fabs(static_cast<double>(dy) / static_cast<double>(dx)));
  if (dx > 0) return dy > 0 ? a : -a;
  return dy > 0 ? Pi - a : a - Pi;
}

std::int64_t SegmentLength(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  const double dx = static_cast<double>(x2 - x1) / 10000;
  const double dy = static_cast<double>(y2 - y1) / 10000;
  return Trunc(std::sqrt(dx * dx + dy * dy) * 10000);
}

// ---------------------------------------------------------------------------------------------

double ComputeJobRect() {
  // Smallest and largest values come out the same in any order: parts of the order are taken
  // on the cores, then joined.
  const std::size_t count = OrderedCount();
  constexpr std::size_t Part = 4096;
  std::vector<TJobRect> parts((count + Part - 1) / Part, JobRect);
  ParallelFor(
      parts.size(),
      [&](std::size_t part) {
        TJobRect& j = parts[part];
        for (std::size_t k = part * Part + 1; k <= std::min(count, (part + 1) * Part); ++k) {
          const TCMXOneRecord* rec = OrderedRecord(k);
          if (!rec) continue;
          const TCMXRect& b = rec->PointRect;
          j.Left = std::min(j.Left, b.Left);
          j.Right = std::max(j.Right, b.Right);
          j.Bottom = std::min(j.Bottom, b.Bottom);
          j.Top = std::max(j.Top, b.Top);
        }
      },
      1, 2);
  for (const TJobRect& j : parts) {
    JobRect.Left = std::min(JobRect.Left, j.Left);
    JobRect.Right = std::max(JobRect.Right, j.Right);
    JobRect.Bottom = std::min(JobRect.Bottom, j.Bottom);
    JobRect.Top = std::max(JobRect.Top, j.Top);
  }
  const double width = static_cast<double>(static_cast<std::int64_t>(JobRect.Right) - JobRect.Left);
  const double height = static_cast<double>(static_cast<std::int64_t>(JobRect.Top) - JobRect.Bottom);
  // A rectangle still at its seeds holds no point: its area is nothing, not the seeds' span.
  if (width < 0 || height < 0) {
    JobArea = 0;
  } else {
    JobArea = width / 10000 * height / 10000000000.0;
  }
  return JobArea;
}

void NormalizeLayout() {
  const bool mirror = PlotParams.Mirror;
  const double ws = PlotLayout.WidthScale;
  const double hs = PlotLayout.HeightScale;
  const std::int64_t left = JobRect.Left;
  const std::int64_t right = JobRect.Right;
  const std::int64_t bottom = JobRect.Bottom;
  const bool sameX = ws == 100;
  const bool sameY = hs == 100;
  ForEachOrderedInStorage([&](TCMXOneRecord& rec) {
    const std::size_t n = PointsOf(rec);
    for (std::size_t j = 0; j < n; ++j) {
      TPoint& p = rec.Point[j];
      p.X = Store32(mirror ? ScaledOrSame(right - p.X, ws, sameX) : ScaledOrSame(p.X - left, ws, sameX));
      p.Y = Store32(ScaledOrSame(p.Y - bottom, hs, sameY));
    }
  });
  // An order without points leaves the seeds of an empty rectangle: it then sits at the origin.
  if (JobRect.Left > JobRect.Right || JobRect.Bottom > JobRect.Top) {
    JobRect.Right = 0;
    JobRect.Top = 0;
  } else {
    JobRect.Right = Store32(Scaled(right - left, ws));
    JobRect.Top = Store32(Scaled(static_cast<std::int64_t>(JobRect.Top) - bottom, hs));
  }
  JobRect.Left = 0;
  JobRect.Bottom = 0;
}

void PlaceOnMedia() {
  const std::int64_t k = Trunc(PlotParams.KnifeOffset * 10000);
  const std::int64_t margin = k + 1000;
  const std::int64_t shiftX = PlotLayout.ShiftX;
  const std::int64_t shiftY = PlotLayout.ShiftY;
  // An order without points leaves the seeds of an empty rectangle; it then sits at the origin
  // instead of 214 m below it (which would send a roll-down far off the media).
  const bool empty = JobRect.Right < JobRect.Left || JobRect.Top < JobRect.Bottom;
  const std::int64_t right = empty ? 0 : JobRect.Right;
  const std::int64_t top = empty ? 0 : JobRect.Top;
  const bool rotate = PlotParams.RotateAxis;
  ForEachOrderedInStorage([&](TCMXOneRecord& rec) {
    const std::size_t n = PointsOf(rec);
    for (std::size_t j = 0; j < n; ++j) {
      TPoint& p = rec.Point[j];
      if (rotate) {
        const std::int64_t x = p.X;
        p.X = Store32(p.Y + shiftY + margin);
        p.Y = Store32(right + shiftX - x + margin);
      } else {
        p.X = Store32(p.X + shiftX + margin);
        p.Y = Store32(p.Y + shiftY + margin);
      }
    }
  });
  if (rotate) {
    JobRect.Right = Store32(top + shiftY + margin);
    JobRect.Top = Store32(right + shiftX + margin);
  } else {
    JobRect.Top = Store32(top + shiftY + margin);
    JobRect.Right = Store32(right + shiftX + margin);
  }
}

void ApplyScaleCompensation() {
  const double s = PlotParams.RotateAxis ? PlotParams.ScaleFactorY : PlotParams.ScaleFactorX;
  const double t = PlotParams.RotateAxis ? PlotParams.ScaleFactorX : PlotParams.ScaleFactorY;
  if (s == 100 && t == 100) return;
  ForEachOrderedInStorage([&](TCMXOneRecord& rec) {
    const std::size_t n = PointsOf(rec);
    for (std::size_t j = 0; j < n; ++j) {
      TPoint& p = rec.Point[j];
      p.X = Store32(Scaled(p.X, s));
      p.Y = Store32(Scaled(p.Y, t));
    }
  });
}

// ---------------------------------------------------------------------------------------------

namespace {
// Lines are collected and handed to the sink in blocks of about this size (as large as the file
// sink's writes).
constexpr std::size_t WriterBlock = 1 << 15;
}  // namespace

TPltWriter::TPltWriter(TPltSink& sink, const TParameters& params)
    : TPltWriter(sink, params, StartPD, LastLogX, LastLogY, nullptr) {}

TPltWriter::TPltWriter(TPltSink& sink, const TParameters& params, TPltPenState& pen)
    : TPltWriter(sink, params, pen.StartPD, pen.LastLogX, pen.LastLogY, &pen.Lengths) {}

TPltWriter::TPltWriter(TPltSink& sink, const TParameters& params, bool& startPD, double& lastLogX,
                       double& lastLogY, std::vector<double>* lengths)
    : FSink(sink), FParams(params), FStartPD(startPD), FLastLogX(lastLogX), FLastLogY(lastLogY), FLengths(lengths) {
  const THPGL& h = params.HPGL;
  // Every form of a point line fits: its commands, two numbers of at most 20 characters, CR LF.
  FPointRoom = h.PD.size() + h.PU.size() + 2 * h.DEV.size() + 2 * h.TERM.size() + 2 * 20 + 2;
  FOut.resize(WriterBlock + FPointRoom);
}

void TPltWriter::EndLine() {
  std::memcpy(Room(2), "\r\n", 2);
  FUsed += 2;
  if (FUsed >= WriterBlock) Flush();
}

void TPltWriter::Flush() {
  if (FUsed == 0) return;
  FSink.Write(std::string_view(FOut.data(), FUsed));
  FUsed = 0;
}

void TPltWriter::Line(std::string_view text) {
  Raw(text);
  EndLine();
}

void TPltWriter::Raw(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  FUsed += bytes.size();
}

namespace {

// Commands are a few bytes: a plain loop beats a call to memcpy.
char* Put(char* p, const std::string& s) {
  for (const char c : s) *p++ = c;
  return p;
}

char* PutInt(char* p, std::int64_t v) {
  // Plotter units fit 32 bits, and the 32-bit conversion is the cheaper one.
  if (FitsInt32(v)) return std::to_chars(p, p + 20, static_cast<std::int32_t>(v)).ptr;
  return std::to_chars(p, p + 20, v).ptr;
}

}  // namespace

void TPltWriter::WritePoint(std::int64_t x, std::int64_t y, bool penDown) {
  if (FParams.WriteLOGS) {
    const double px = static_cast<double>(x) / 10000;
    const double py = static_cast<double>(y) / 10000;
    if (penDown) {
      const double dx = px - FLastLogX;
      const double dy = py - FLastLogY;
      const double length = std::sqrt(dx * dx + dy * dy);
      if (FLengths) {
        FLengths->push_back(length);
      } else {
        CutLength += length;
      }
    }
    FLastLogX = px;
    FLastLogY = py;
  }
  const std::int64_t X = x / 250;
  const std::int64_t Y = y / 250;
  const THPGL& h = FParams.HPGL;
  char* const start = Room(FPointRoom);
  char* p = start;
  if (!FParams.OneComandPerCurve) {
    p = Put(p, penDown ? h.PD : h.PU);
    p = PutInt(p, X);
    p = Put(p, h.DEV);
    p = PutInt(p, Y);
    p = Put(p, h.TERM);
    if (!penDown) FStartPD = true;
  } else if (penDown) {
    p = Put(p, FStartPD ? h.PD : h.DEV);
    p = PutInt(p, X);
    p = Put(p, h.DEV);
    p = PutInt(p, Y);
    FStartPD = false;
  } else {
    p = Put(p, h.TERM);
    p = Put(p, h.PU);
    p = PutInt(p, X);
    p = Put(p, h.DEV);
    p = PutInt(p, Y);
    p = Put(p, h.TERM);
    FStartPD = true;
  }
  *p++ = '\r';
  *p++ = '\n';
  FUsed += static_cast<std::size_t>(p - start);
  if (FUsed >= WriterBlock) Flush();
}

void TPltWriter::MoveWithKnife(std::int64_t x, std::int64_t y) {
  if (FParams.KnifeOffset > 0) {
    double r = FParams.KnifeOffset * 10000 - 1800;
    if (r < 100) r = 100;
    x += Trunc(r * std::cos(KnifeAngle));
    y += Trunc(r * std::sin(KnifeAngle));
  }
  WritePoint(x, y, false);
  AfterPenUp = true;
}

void TPltWriter::TurnKnife(std::int64_t x, std::int64_t y, double inAngle, double outAngle, std::int64_t segLen) {
  std::int64_t e = Trunc(FParams.KnifeOffset * 10000);
  if (AfterPenUp) {
    AfterPenUp = false;
    e = e - 1800 < 100 ? 100 : e - 1800;
  }
  if (inAngle == outAngle) return;
  if (inAngle < 0) inAngle += TwoPi;
  if (outAngle < 0) outAngle += TwoPi;
  double delta = outAngle - inAngle;
  if (delta > Pi) delta -= TwoPi;
  if (delta < -Pi) delta += TwoPi;
  const double absDelta = std::fabs(delta);
  if (absDelta < KnifeTurnLimit) return;
  const double step = (delta > 0 ? 1.0 : -1.0) * Pi / 6.0;
  double h = inAngle + step;
  double t = SixthPi;
  const double ed = static_cast<double>(e);
  std::int64_t lastX = (x + Trunc(ed * std::cos(inAngle))) / 250;
  std::int64_t lastY = (y + Trunc(ed * std::sin(inAngle))) / 250;
  if (!(absDelta > KnifeTurnLimit) && segLen <= 20000) return;
  while (absDelta - SixthPi > t) {
    const std::int64_t u = x + Trunc(ed * std::cos(h));
    const std::int64_t w = y + Trunc(ed * std::sin(h));
    if (u / 250 != lastX || w / 250 != lastY) {
      WritePoint(u, w, true);
      lastX = u / 250;
      lastY = w / 250;
    }
    h += step;
    t += SixthPi;
  }
  const double full = FParams.KnifeOffset * 10000;
  WritePoint(x + Trunc(full * std::cos(outAngle)), y + Trunc(full * std::sin(outAngle)), true);
}

// ---------------------------------------------------------------------------------------------

std::string CropMarkHeader(const TJobRect& rect) {
  std::string s;
  s.append("\x1B\x45\x1B");
  s.append("%-12345X@PJL RESET\n@PJL DO CROPMARK ");
  s.append("200,200,");
  AppendInt(s, rect.Right / 250 - 404);
  s.push_back(',');
  AppendInt(s, rect.Top / 250 - 404);
  s.append(",4");
  s.append("\n@PJL ENTER LANGUAGE = CAMMGL3\n\x03;");
  return s;
}

std::string CropMarkTrailer() { return std::string("\n\x1B%-12345X@PJL RESET\n@PJL ENTER LANGUAGE = RESET\n"); }

namespace {

// Whether a path's box has its centre in one of the crop marks' corner zones (mm).
bool InCornerZone(const TCMXOneRecord& rec, std::size_t n, double zoneRight, double zoneTop) {
  std::int32_t minX = rec.Point[0].X, maxX = minX, minY = rec.Point[0].Y, maxY = minY;
  for (std::size_t j = 1; j < n; ++j) {
    minX = std::min(minX, rec.Point[j].X);
    maxX = std::max(maxX, rec.Point[j].X);
    minY = std::min(minY, rec.Point[j].Y);
    maxY = std::max(maxY, rec.Point[j].Y);
  }
  const double cx = (minX + static_cast<double>(static_cast<std::int64_t>(maxX) - minX) / 2) / 10000;
  const double cy = (minY + static_cast<double>(static_cast<std::int64_t>(maxY) - minY) / 2) / 10000;
  return (cx < 6 || cx > zoneRight) && (cy < 6 || cy > zoneTop);
}

// The direction of a path's last segment, taken into 0 .. 2pi: where the knife points after it.
double LeavingAngle(const TPoint* P, std::size_t n) {
  double angle = SegmentAngle(P[n - 2].X, P[n - 2].Y, P[n - 1].X, P[n - 1].Y);
  if (angle < 0) angle += TwoPi;
  return angle;
}

// Every pass of one path of n >= 2 points, from the writer's state on.
void WritePath(TPltWriter& w, const TPoint* P, std::size_t n, std::int32_t passes) {
  const bool knife = PlotParams.KnifeOffset > 0;
  const double full = PlotParams.KnifeOffset * 10000;
  for (std::int32_t pass = 1; pass <= passes; ++pass) {
    if (P[0].X != w.LastX || P[0].Y != w.LastY) w.MoveWithKnife(P[0].X, P[0].Y);
    double prevAngle = 0;
    std::int64_t prevLength = 0;
    for (std::size_t i = 1; i < n; ++i) {
      const TPoint& a = P[i - 1];
      const TPoint& b = P[i];
      if (knife) {
        const double in = i >= 2 ? prevAngle : w.KnifeAngle;
        const double d = SegmentAngle(a.X, a.Y, b.X, b.Y);
        const std::int64_t len = SegmentLength(a.X, a.Y, b.X, b.Y);
        if (len / 250 > 4 && !(i >= 2 && prevLength / 250 <= 4)) w.TurnKnife(a.X, a.Y, in, d, len);
        w.WritePoint(b.X + Trunc(full * std::cos(d)), b.Y + Trunc(full * std::sin(d)), true);
        prevAngle = d;
        prevLength = len;
      } else {
        w.WritePoint(b.X, b.Y, true);
      }
    }
    w.LastX = P[n - 1].X;
    w.LastY = P[n - 1].Y;
    w.KnifeAngle = LeavingAngle(P, n);
  }
}

// A stretch of the written paths that is formatted on its own. Every stretch but the first
// starts with a pen-up move, which sets the whole pen state, so only the end of the path
// before it (where the knife stands and points) carries over.
struct TPathStretch {
  std::size_t First = 0;
  std::int32_t LastX = -1;
  std::int32_t LastY = -1;
  double KnifeAngle = 0;
};

// At least this many paths make a stretch.
constexpr std::size_t StretchPaths = 256;

// The text of a stretch; kept from wave to wave, so that its memory is taken once.
class TStretchText : public TPltSink {
 public:
  void Write(std::string_view bytes) override { Text.append(bytes); }
  std::string Text;
};

}  // namespace

void WritePlt(TPltSink& sink) {
  ApplyScaleCompensation();
  const TParameters& p = PlotParams;
  const THPGL& h = p.HPGL;
  TPltWriter w(sink, p);
  w.KnifeAngle = p.ChangeFirstPointAngleCombo == 1 ? 0 : Pi / 2;
  const bool crop = p.CropMark == 1;
  if (crop) {
    w.Raw(CropMarkHeader(JobRect));
    w.ZoneRight = JobRect.Right / 10000.0 - 6;
    w.ZoneTop = JobRect.Top / 10000.0 - 6;
  }
  if (!h.IN_.empty()) {
    std::string line = h.IN_;
    line.append(h.TERM);
    w.Line(line);
  }

  // The paths that write something, in cut order: two points or more, outside the corner
  // zones, at least one pass.
  const std::int32_t passes = PlotLayout.PassCount;
  std::vector<const TCMXOneRecord*> ordered;
  ForEachOrdered([&](const TCMXOneRecord& rec) { ordered.push_back(&rec); });
  std::vector<std::uint8_t> writes(ordered.size());
  ParallelFor(ordered.size(), [&](std::size_t i) {
    const std::size_t n = PointsOf(*ordered[i]);
    writes[i] = passes >= 1 && n >= 2 && !(crop && InCornerZone(*ordered[i], n, w.ZoneRight, w.ZoneTop));
  });
  std::vector<const TCMXOneRecord*> paths;
  for (std::size_t i = 0; i < ordered.size(); ++i)
    if (writes[i]) paths.push_back(ordered[i]);

  // Stretches begin where a path does not start at the end of the one before.
  std::vector<TPathStretch> stretches{{0, w.LastX, w.LastY, w.KnifeAngle}};
  for (std::size_t i = 1; i < paths.size(); ++i) {
    if (i - stretches.back().First < StretchPaths) continue;
    const TPoint* prev = paths[i - 1]->Point.data();
    const std::size_t n = PointsOf(*paths[i - 1]);
    const TPoint& first = paths[i]->Point[0];
    if (first.X == prev[n - 1].X && first.Y == prev[n - 1].Y) continue;
    stretches.push_back({i, prev[n - 1].X, prev[n - 1].Y, LeavingAngle(prev, n)});
  }

  // Stretches are formatted on the cores, a few per core ahead of the one written, and joined
  // in order with their lengths; the pen state of the last one is the job's.
  const std::size_t window = 2 * UsableCores() + 2;
  std::vector<TStretchText> texts(std::min(window, stretches.size()));
  std::vector<TPltPenState> pens(texts.size());
  w.Flush();
  ParallelOrdered(
      stretches.size(), window,
      [&](std::size_t k, std::size_t slot) {
        const TPathStretch& s = stretches[k];
        const std::size_t end = k + 1 < stretches.size() ? stretches[k + 1].First : paths.size();
        TPltPenState& pen = pens[slot];
        // A later stretch opens with a pen-up move, which sets the pen state anew.
        pen.StartPD = k == 0 ? StartPD : true;
        pen.LastLogX = k == 0 ? LastLogX : 0;
        pen.LastLogY = k == 0 ? LastLogY : 0;
        pen.Lengths.clear();
        texts[slot].Text.clear();
        TPltWriter part(texts[slot], p, pen);
        part.LastX = s.LastX;
        part.LastY = s.LastY;
        part.KnifeAngle = s.KnifeAngle;
        for (std::size_t i = s.First; i < end; ++i) WritePath(part, paths[i]->Point.data(), PointsOf(*paths[i]), passes);
        part.Flush();
      },
      [&](std::size_t, std::size_t slot) {
        sink.Write(texts[slot].Text);
        const TPltPenState& pen = pens[slot];
        for (const double length : pen.Lengths) CutLength += length;
        StartPD = pen.StartPD;
        LastLogX = pen.LastLogX;
        LastLogY = pen.LastLogY;
      });

  std::int64_t x = 0;
  std::int64_t y = 0;
  if (p.RollDown) {
    if (p.RotateAxis) {
      x = static_cast<std::int64_t>(p.RollDownValue) * 10000 + JobRect.Right;
    } else {
      y = static_cast<std::int64_t>(p.RollDownValue) * 10000 + JobRect.Top;
    }
  }
  w.WritePoint(x, y, false);
  if (p.DrawDots) w.WritePoint(x, y, true);

  std::string line;
  if (p.OneComandPerCurve) line.append(h.TERM);
  line.append(h.PU);
  line.append(h.TERM);
  w.Line(line);
  if (!h.END_.empty()) w.Line(h.END_);
  if (crop) w.Raw(CropMarkTrailer());
  w.Flush();
}

void WritePlt(const std::string& fileName) {
  TPltFileSink sink(fileName);
  WritePlt(sink);
  sink.Commit();
}

}  // namespace vexa
