// Benchmark: layout, placement and HPGL writing of N glyph-like closed paths, with and without
// a knife offset, into a real file. Prints wall times and peak memory.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchSupport.h"
#include "plot/PlotPLTGenerator.h"

using namespace vexa;

namespace {

using vexa::bench::PeakKiB;
using vexa::bench::Seconds;

// N closed glyph outlines of 40 points each: a wobbly ring, rows of letters on the sheet.
void BuildJob(int n) {
  PlotJob = TCMXRecords{};
  // Records are numbered from 1, so Sbp gets one slot more than n and slot 0 is left unfilled. The
  // numbers pushed into CutOrder count the same way.
  PlotJob.Sbp.resize(static_cast<std::size_t>(n) + 1);
  PlotJob.SbpCount = n;
  CutOrder = TOrderType{};
  CutOrder.Item.reserve(static_cast<std::size_t>(n) + 1);
  // The fixed seed gives the same outlines for the same n, so both knife offsets are measured on
  // equal work.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> wobble(0.8, 1.2);
  for (int r = 1; r <= n; ++r) {
    TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(r)];
    // Letters stand 200 to a row, and the integer division in cy gives the row. For r = 201 the
    // column is 0 and the row 1, so the centre is (60000, 225000).
    const double cx = ((r - 1) % 200) * 120000.0 + 60000;
    const double cy = ((r - 1) / 200) * 150000.0 + 75000;
    const int points = 40;
    rec.Point.resize(points + 1);
    for (int k = 0; k < points; ++k) {
      const double a = 2 * 3.141592653589793 * k / points;
      // The radius stays between 40000 and 60000, so neighbouring rings, 120000 apart, do not
      // cross.
      const double radius = 50000 * wobble(rng);
      rec.Point[static_cast<std::size_t>(k)] =
          TPoint{static_cast<std::int32_t>(cx + radius * std::cos(a)), static_cast<std::int32_t>(cy + radius * std::sin(a))};
    }
    // The closing point is a copy, because computing it would draw another random radius and leave
    // the outline open.
    rec.Point[points] = rec.Point[0];
    rec.PointCount = points + 1;
    CutOrder.Item.push_back(r);
  }
  CutOrder.Count = n;
  UpdatePointRects();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = (std::filesystem::temp_directory_path() / "vexa_bench_plot_writer.plt").string();
  const int sizes[] = {1000, 10000, 100000};
  for (int n : sizes) {
    if (argc > 1 && std::atoi(argv[1]) != n) continue;
    for (double knife : {0.0, 0.25}) {
      // The job is built anew for each knife offset, so the second pass does not start from the
      // globals the first one left.
      BuildJob(n);
      PlotParams = TParameters{};
      PlotParams.HPGL = THPGL{"IN;", "PU", "PD", "", ",", ";"};
      PlotParams.KnifeOffset = knife;
      PlotParams.WriteLOGS = true;
      PlotLayout = TPlotLayout{};
      StartPD = true;
      const auto t0 = std::chrono::steady_clock::now();
      // These steps pass their results on through globals, so their order matters: JobRect is
      // computed once before the layout is normalized and again, from the origin rectangle, after
      // it.
      JobRect = EmptyJobRect();
      ComputeJobRect();
      NormalizeLayout();
      UpdatePointRects();
      JobRect = OriginJobRect();
      ComputeJobRect();
      PlaceOnMedia();
      const double place = Seconds(t0);
      const auto t1 = std::chrono::steady_clock::now();
      WritePlt(out);
      const double write = Seconds(t1);
      std::printf("paths %7d knife %.2f: placement %.3f s, writing %.3f s, file %.1f MB, peak %ld MB\n", n, knife, place,
                  write, static_cast<double>(std::filesystem::file_size(out)) / 1e6, PeakKiB() / 1024);
    }
  }
  std::filesystem::remove(out);
  return 0;
}
