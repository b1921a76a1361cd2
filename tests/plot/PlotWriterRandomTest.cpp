// Random jobs through placement and the writer, compared byte for byte with outputs that a
// separate implementation of the same rules produced (tests/data/plot/random_jobs.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plot/PlotPLTGenerator.h"
#include "geometry/NumberRules.h"

using namespace vexa;

namespace {

// A lone "-" stands for an empty string, which word-wise reading with >> could not deliver.
// Otherwise each pair of digits makes one byte: "1B45" gives 0x1B 0x45. An odd last digit is
// ignored.
std::string FromHex(const std::string& hex) {
  if (hex == "-") return std::string();
  std::string s;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) s.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return s;
}

// Holds just the paths and the expected results; the job's settings go into the globals PlotParams
// and PlotLayout, so a job is complete only together with them.
struct TRandomJob {
  int Number = 0;
  std::vector<std::vector<TPoint>> Paths;
  double Cut = 0;
  std::string Expected;
};

// Reads the next job and sets PlotParams and PlotLayout from it; false at the end of the file.
bool ReadJob(std::istream& in, TRandomJob& job) {
  std::string word;
  if (!(in >> word)) return false;
  EXPECT_EQ(word, "job");
  in >> job.Number;
  in >> word;  // params
  int ocpc, rotate, mirror, passes, angle, rollDown, rdv, dots, crop, logs;
  double knife, ws, hs, sx, sy;
  std::int32_t shiftX, shiftY;
  in >> ocpc >> knife >> rotate >> mirror >> ws >> hs >> shiftX >> shiftY >> passes >> angle >> rollDown >> rdv >>
      dots >> crop >> sx >> sy >> logs;
  // Starting from the defaults keeps settings of the previous job out of this one; fields that the
  // fixture does not list stay at their default.
  PlotParams = TParameters{};
  PlotParams.OneComandPerCurve = ocpc != 0;
  PlotParams.KnifeOffset = knife;
  PlotParams.RotateAxis = rotate != 0;
  PlotParams.Mirror = mirror != 0;
  PlotParams.ChangeFirstPointAngleCombo = angle;
  PlotParams.RollDown = rollDown != 0;
  PlotParams.RollDownValue = rdv;
  PlotParams.DrawDots = dots != 0;
  PlotParams.CropMark = crop;
  PlotParams.ScaleFactorX = sx;
  PlotParams.ScaleFactorY = sy;
  PlotParams.WriteLOGS = logs != 0;
  PlotLayout = TPlotLayout{};
  PlotLayout.WidthScale = ws;
  PlotLayout.HeightScale = hs;
  PlotLayout.ShiftX = shiftX;
  PlotLayout.ShiftY = shiftY;
  PlotLayout.PassCount = passes;
  in >> word;  // cmds
  // Six hex words in the member order of THPGL. Hex keeps spaces, control bytes and empty strings
  // intact while the file is read word by word.
  std::string h[6];
  for (std::string& s : h) {
    in >> s;
    s = FromHex(s);
  }
  PlotParams.HPGL = THPGL{h[0], h[1], h[2], h[3], h[4], h[5]};
  job.Paths.clear();
  // The word that ends the loop has already been taken from the stream, so it is checked as "cut"
  // below and not read again.
  while (in >> word && word == "path") {
    int n = 0;
    in >> n;
    std::vector<TPoint> points(static_cast<std::size_t>(n));
    for (TPoint& p : points) in >> p.X >> p.Y;
    job.Paths.push_back(points);
  }
  EXPECT_EQ(word, "cut");
  std::string cut;
  in >> cut;
  // The value must be exact to the last bit, because the test compares cut lengths with != and no
  // tolerance.
  job.Cut = std::strtod(cut.c_str(), nullptr);
  in >> word;  // expect
  std::size_t size = 0;
  in >> size;
  in.get();  // the line end after the size
  // The text contains line breaks, so it is read by its byte count. The string needs its full size
  // first, since read() writes straight into its storage.
  job.Expected.assign(size, '\0');
  in.read(job.Expected.data(), static_cast<std::streamsize>(size));
  // A text shorter than the announced size sets the fail state, so a job cut off at the end of the
  // file stops the loop and is not compared.
  return static_cast<bool>(in);
}

TEST(PlotWriterRandom, MatchesTheReferenceOutputs) {
  std::ifstream in(std::string(VEXA_TEST_DATA_DIR) + "/plot/random_jobs.txt", std::ios::binary);
  ASSERT_TRUE(in) << "fixture missing";
  TRandomJob job;
  int jobs = 0;
  int failures = 0;
  while (ReadJob(in, job)) {
    ++jobs;
    PlotJob = TCMXRecords{};
    // Record 0 is a placeholder: records count from 1, so after each push the size minus one is
    // both the newest record's index and the record count.
    PlotJob.Sbp.resize(1);
    CutOrder = TOrderType{};
    for (const auto& points : job.Paths) {
      TCMXOneRecord rec;
      rec.Point = points;
      rec.PointCount = static_cast<std::int32_t>(points.size());
      PlotJob.Sbp.push_back(rec);
      CutOrder.Item.push_back(static_cast<std::int32_t>(PlotJob.Sbp.size()) - 1);
    }
    PlotJob.SbpCount = static_cast<std::int32_t>(PlotJob.Sbp.size()) - 1;
    CutOrder.Count = PlotJob.SbpCount;
    // The writer carries these globals from point to point, so values left by the previous job
    // would change this job's text or cut length.
    StartPD = true;
    CutLength = 0;
    LastLogX = LastLogY = 0;

    // NormalizeLayout works from the measured job rectangle and changes the points, so the record
    // and job rectangles are measured a second time before PlaceOnMedia uses them.
    UpdatePointRects();
    JobRect = EmptyJobRect();
    ComputeJobRect();
    NormalizeLayout();
    UpdatePointRects();
    JobRect = OriginJobRect();
    ComputeJobRect();
    PlaceOnMedia();
    TPltStringSink sink;
    WritePlt(sink);
    if (sink.Text() != job.Expected || CutLength != job.Cut) {
      // Every mismatch is counted, but just the first three are printed, to keep the log readable.
      if (++failures <= 3) {
        ADD_FAILURE() << "job " << job.Number << " cut " << CutLength << " expected " << job.Cut << "\nexpected:\n"
                      << job.Expected << "\nactual:\n"
                      << sink.Text();
      }
    }
  }
  EXPECT_EQ(failures, 0);
  // Without this lower bound an empty or misread fixture would pass with nothing compared.
  EXPECT_GE(jobs, 100);
}

// The writer's path loop written out plainly: one writer over every ordered path (the job's
// writer formats stretches of paths on several threads and joins them).
std::string PlainPaths(double& cut) {
  const TParameters& p = PlotParams;
  TPltStringSink sink;
  TPltWriter w(sink, p);
  // Before the first path the knife points along +X for setting 1, otherwise along +Y.
  w.KnifeAngle = p.ChangeFirstPointAngleCombo == 1 ? 0 : 3.141592653589793 / 2;
  // The zone limits are in millimetres at 10000 units each: a Right of 4100000 gives 410 - 6 =
  // 404.
  w.ZoneRight = JobRect.Right / 10000.0 - 6;
  w.ZoneTop = JobRect.Top / 10000.0 - 6;
  const double full = p.KnifeOffset * 10000;
  for (std::int32_t k = 1; k <= CutOrder.Count; ++k) {
    const TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(CutOrder.Item[static_cast<std::size_t>(k)])];
    const std::size_t n = rec.Point.size();
    // Skipped before the last position and knife angle are touched, so such a path leaves no trace
    // in the ones that follow.
    if (n < 2) continue;
    if (p.CropMark == 1) {
      std::int32_t minX = rec.Point[0].X, maxX = minX, minY = rec.Point[0].Y, maxY = minY;
      for (const TPoint& q : rec.Point) {
        minX = std::min(minX, q.X), maxX = std::max(maxX, q.X);
        minY = std::min(minY, q.Y), maxY = std::max(maxY, q.Y);
      }
      // The difference is widened to 64 bits because maxX - minX can exceed the 32-bit range.
      const double cx = (minX + static_cast<double>(static_cast<std::int64_t>(maxX) - minX) / 2) / 10000;
      const double cy = (minY + static_cast<double>(static_cast<std::int64_t>(maxY) - minY) / 2) / 10000;
      // The path is dropped when its centre is within 6 mm of an edge in both directions, which
      // means a corner; near one edge alone it stays.
      if ((cx < 6 || cx > w.ZoneRight) && (cy < 6 || cy > w.ZoneTop)) continue;
    }
    const std::vector<TPoint>& P = rec.Point;
    for (std::int32_t pass = 1; pass <= PlotLayout.PassCount; ++pass) {
      // The pen is lifted only when the path starts somewhere else. A closed path's second pass
      // therefore follows directly, while an open one needs a move back.
      if (P[0].X != w.LastX || P[0].Y != w.LastY) w.MoveWithKnife(P[0].X, P[0].Y);
      for (std::size_t i = 1; i < n; ++i) {
        if (p.KnifeOffset > 0) {
          // The first segment has no predecessor in its path, so it turns from the direction in
          // which the previous path left the knife.
          const double in = i >= 2 ? SegmentAngle(P[i - 2].X, P[i - 2].Y, P[i - 1].X, P[i - 1].Y) : w.KnifeAngle;
          const double d = SegmentAngle(P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y);
          const std::int64_t len = SegmentLength(P[i - 1].X, P[i - 1].Y, P[i].X, P[i].Y);
          const bool shortBefore = i >= 2 && SegmentLength(P[i - 2].X, P[i - 2].Y, P[i - 1].X, P[i - 1].Y) / 250 <= 4;
          // Integer division makes 1249 units count as 4 and 1250 as 5, so both the segment and
          // the one before it need at least 1250 units (0.125 mm) for a swivel.
          if (len / 250 > 4 && !shortBefore) w.TurnKnife(P[i - 1].X, P[i - 1].Y, in, d, len);
          w.WritePoint(P[i].X + Trunc(full * std::cos(d)), P[i].Y + Trunc(full * std::sin(d)), true);
        } else {
          w.WritePoint(P[i].X, P[i].Y, true);
        }
      }
      // These are the path's own end coordinates, without the knife lead, so that the next path's
      // start can be compared with them.
      w.LastX = P[n - 1].X;
      w.LastY = P[n - 1].Y;
      w.KnifeAngle = SegmentAngle(P[n - 2].X, P[n - 2].Y, P[n - 1].X, P[n - 1].Y);
      if (w.KnifeAngle < 0) w.KnifeAngle += 2 * 3.141592653589793;
    }
  }
  w.WritePoint(0, 0, false);
  w.Flush();
  cut = CutLength;
  return sink.Text();
}

TEST(PlotWriterRandom, LongJobsEqualOneWriterOverEveryPath) {
  std::mt19937 rng(1717);
  for (int job = 0; job < 8; ++job) {
    SCOPED_TRACE(job);
    PlotParams = TParameters{};
    // Odd jobs use one command per curve, jobs 0, 1, 4 and 5 a knife offset; job 5 adds crop marks
    // and job 6 a second pass.
    PlotParams.OneComandPerCurve = job % 2 == 1;
    PlotParams.KnifeOffset = job % 4 < 2 ? 0.25 : 0;
    PlotParams.CropMark = job == 5 ? 1 : 0;
    PlotParams.WriteLOGS = true;
    // With no start command, just the crop-mark header can stand before the paths, so its length
    // is the offset for the comparison.
    PlotParams.HPGL.IN_.clear();
    PlotLayout = TPlotLayout{};
    PlotLayout.PassCount = job == 6 ? 2 : 1;
    PlotJob = TCMXRecords{};
    PlotJob.Sbp.resize(1);
    CutOrder = TOrderType{};
    // Closed and open paths; many start where the one before ends, some have one point.
    TPoint end{};
    for (int i = 0; i < 3000; ++i) {
      TCMXOneRecord rec;
      const int n = static_cast<int>(rng() % 9);
      TPoint q = rng() % 3 == 0 ? end : TPoint{static_cast<std::int32_t>(rng() % 4000000), static_cast<std::int32_t>(rng() % 4000000), false, 0};
      for (int k = 0; k < n; ++k) {
        rec.Point.push_back(q);
        // The random value is made signed before the subtraction; unsigned arithmetic would wrap.
        // A step is -20000 to 20000 units, up to 2 mm per axis.
        q.X += static_cast<std::int32_t>(rng() % 40001) - 20000;
        q.Y += static_cast<std::int32_t>(rng() % 40001) - 20000;
      }
      if (n > 2 && rng() % 2 == 0) rec.Point.back() = rec.Point.front();
      if (!rec.Point.empty()) end = rec.Point.back();
      rec.PointCount = static_cast<std::int32_t>(rec.Point.size());
      PlotJob.Sbp.push_back(rec);
      CutOrder.Item.push_back(static_cast<std::int32_t>(PlotJob.Sbp.size()) - 1);
    }
    PlotJob.SbpCount = static_cast<std::int32_t>(PlotJob.Sbp.size()) - 1;
    CutOrder.Count = PlotJob.SbpCount;
    JobRect = TJobRect{0, 4100000, 4100000, 0};
    StartPD = true;
    CutLength = 0;
    LastLogX = LastLogY = 0;
    double plainCut = 0;
    const std::string plain = PlainPaths(plainCut);
    // Both runs change this global, so the plain run's final value is kept before the state is
    // reset for the second run.
    const bool plainStart = StartPD;
    StartPD = true;
    CutLength = 0;
    LastLogX = LastLogY = 0;
    TPltStringSink sink;
    WritePlt(sink);
    // The job's text has the crop-mark header before the paths and the closing line after
    // the end move.
    const std::string head = PlotParams.CropMark == 1 ? CropMarkHeader(JobRect) : std::string();
    const std::string text = sink.Text();
    // Stops here on a text that is too short, since compare() throws when its start lies past the
    // end.
    ASSERT_GE(text.size(), head.size() + plain.size());
    EXPECT_TRUE(text.compare(head.size(), plain.size(), plain) == 0);
    EXPECT_EQ(CutLength, plainCut);
    EXPECT_EQ(StartPD, plainStart);
  }
}

}  // namespace
