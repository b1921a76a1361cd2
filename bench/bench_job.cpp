// Loads and flattens N glyph-like closed paths (straight stems and curved bowls), as a large
// lettering job does, and prints wall times and the peak memory.
//   bench_job [N ...]    default: 25000 50000 100000
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchSupport.h"
#include "host/CollectorForm.h"
#include "host/PlotCMXLoader.h"

namespace {

using vexa::bench::Clock;
using vexa::bench::PeakKiB;
using vexa::bench::Seconds;

// The handles are absolute positions, not offsets from the anchor. The (lx, ly) handle shapes the
// segment arriving at the node, (rx, ry) the one leaving it.
vexa::TBezierNodeData Node(double x, double y, double lx, double ly, double rx, double ry) {
  vexa::TBezierNodeData n;
  n.X = x;
  n.Y = y;
  n.plx = lx;
  n.ply = ly;
  n.prx = rx;
  n.pry = ry;
  return n;
}

// A letter of about 6 x 8 mm at (x, y): 12 anchors, 4 curved and 8 straight segments, closed.
vexa::TSbpData Glyph(double x, double y) {
  vexa::TSbpData s;
  s.IsCurve = true;
  s.Closed = true;
  // Both handles sit on the anchor, so a segment between two corners is straight.
  auto corner = [&](double dx, double dy) {
    return Node(x + dx, y + dy, x + dx, y + dy, x + dx, y + dy);
  };
  // Thirteen nodes give twelve segments, since the last repeats the first to close the outline.
  // The first bowl curve, for example, leaves (2, 3) by handle (5, 3) and reaches (6, 5.5) by
  // handle (6, 4).
  s.Bezier = {
      corner(0, 0),
      corner(1, 0),
      corner(1, 3),
      Node(x + 2, y + 3, x + 2, y + 3, x + 5, y + 3),          // bowl starts
      Node(x + 6, y + 5.5, x + 6, y + 4, x + 6, y + 7),
      Node(x + 3, y + 8, x + 5, y + 8, x + 3, y + 8),          // bowl ends
      corner(0, 8),
      corner(0, 7),
      Node(x + 3, y + 7, x + 3, y + 7, x + 4.5, y + 7),        // inner bowl
      Node(x + 5, y + 5.5, x + 5, y + 6.5, x + 5, y + 4.5),
      Node(x + 2, y + 4, x + 4.5, y + 4, x + 2, y + 4),
      corner(0, 4),
      corner(0, 0),
  };
  s.BezierCount = static_cast<std::int32_t>(s.Bezier.size());
  return s;
}

// Replaces the global job, so nothing of the previous size remains. The glyph count must not be
// negative, because the cast for reserve would make it huge.
void BuildJob(int glyphs) {
  vexa::CollectedJob = vexa::TShapeData{};
  vexa::CollectedJob.Shape.reserve(static_cast<std::size_t>(glyphs));
  for (int i = 0; i < glyphs; ++i) {
    vexa::TOneShapeData shape;
    shape.Color = (i % 7) * 0x202020;
    // Rows of 300 glyphs, 7 apart and 9 high: glyph 301 lands at (7, 9).
    shape.Sbp.push_back(Glyph((i % 300) * 7.0, (i / 300) * 9.0));
    shape.SbpCount = 1;
    vexa::CollectedJob.Shape.push_back(std::move(shape));
  }
  // The count fields are kept by hand beside the vectors and must match their sizes.
  vexa::CollectedJob.count = glyphs;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {25000, 50000, 100000};
  std::printf("%10s %10s %12s %10s %10s %10s %10s %11s %12s\n", "glyphs", "build s", "points",
              "load s", "flatten s", "rects s", "colours s", "simplify s", "peak MiB");
  // The steps hand their results on through the global PlotJob, so their order matters.
  for (int n : sizes) {
    auto t = Clock::now();
    BuildJob(n);
    const double build = Seconds(t);
    t = Clock::now();
    vexa::LoadPlotJob();
    const double load = Seconds(t);
    t = Clock::now();
    if (!vexa::FlattenRecords(4, 0, false, -1)) {
      std::fprintf(stderr, "flattening failed\n");
      return 1;
    }
    const double flatten = Seconds(t);
    t = Clock::now();
    vexa::UpdatePointRects();
    const double rects = Seconds(t);
    t = Clock::now();
    vexa::BuildColorOrder();
    const double colours = Seconds(t);
    t = Clock::now();
    // Records are numbered from 1, up to and including SbpCount.
    for (int i = 1; i <= vexa::PlotJob.SbpCount; ++i) vexa::SimplifyRecord(i, 0.05);
    const double simplify = Seconds(t);
    // Flattened again, outside the timings, so that the points column counts the output of
    // flattening and not what SimplifyRecord left.
    vexa::FlattenRecords(4, 0, false, -1);
    long long points = 0;
    for (int i = 1; i <= vexa::PlotJob.SbpCount; ++i) points += vexa::PlotJob.Sbp[static_cast<std::size_t>(i)].PointCount;
    std::printf("%10d %10.3f %12lld %10.3f %10.3f %10.3f %10.3f %11.3f %12.1f\n", n, build, points,
                load, flatten, rects, colours, simplify, static_cast<double>(PeakKiB()) / 1024);
  }
  return 0;
}
