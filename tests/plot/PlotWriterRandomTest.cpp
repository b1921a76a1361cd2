// Random jobs through placement and the writer, compared byte for byte with outputs that a
// separate implementation of the same rules produced (tests/data/plot/random_jobs.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plot/PlotPLTGenerator.h"

using namespace vexa;

namespace {

std::string FromHex(const std::string& hex) {
  if (hex == "-") return std::string();
  std::string s;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) s.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return s;
}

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
  std::string h[6];
  for (std::string& s : h) {
    in >> s;
    s = FromHex(s);
  }
  PlotParams.HPGL = THPGL{h[0], h[1], h[2], h[3], h[4], h[5]};
  job.Paths.clear();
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
  job.Cut = std::strtod(cut.c_str(), nullptr);
  in >> word;  // expect
  std::size_t size = 0;
  in >> size;
  in.get();  // the line end after the size
  job.Expected.assign(size, '\0');
  in.read(job.Expected.data(), static_cast<std::streamsize>(size));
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
    StartPD = true;
    CutLength = 0;
    LastLogX = LastLogY = 0;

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
      if (++failures <= 3) {
        ADD_FAILURE() << "job " << job.Number << " cut " << CutLength << " expected " << job.Cut << "\nexpected:\n"
                      << job.Expected << "\nactual:\n"
                      << sink.Text();
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GE(jobs, 100);
}

}  // namespace
