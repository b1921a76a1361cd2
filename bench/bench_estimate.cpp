// Estimates the cutting time of N glyph-like closed paths (straight stems and curved bowls) with
// both machine models and prints wall times and the peak memory.
//   bench_estimate [N ...]       default: 25000 50000 100000, shapes built in memory
//   bench_estimate --svg FILE    collects FILE's selection through the SVG host first
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/ShapesClass.h"
#include "tools/TimeEstimate.h"

#ifdef VEXA_HAVE_SVGHOST
#include "bench/BenchDocument.h"
#include "host/SelectionCollector.h"
#endif

namespace {

using vexa::bench::Clock;
using vexa::bench::PeakKiB;
using vexa::bench::Seconds;

// A letter of about 6 x 8 mm at (x, y): 8 lines and 4 curves, closed.
void MakeGlyph(vexa::TVexaOnePath& path, double x, double y) {
  vexa::TVexaOneSegment s;
  auto line = [&](double x1, double y1, double x2, double y2) {
    s.MakeLine(x + x1, y + y1, x + x2, y + y2);
    path.AddSegment(s);
  };
  auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    s.MakeCurve(x + x1, y + y1, x + x2, y + y2, x + x3, y + y3, x + x4, y + y4);
    path.AddSegment(s);
  };
  line(0, 0, 1, 0);
  line(1, 0, 1, 3);
  curve(1, 3, 3, 3, 5, 2, 5, 4);
  curve(5, 4, 5, 6, 3, 5, 1, 5);
  line(1, 5, 1, 8);
  line(1, 8, 0, 8);
  line(0, 8, 0, 7);
  curve(0, 7, 2, 7, 4, 7, 6, 6);
  curve(6, 6, 6, 1, 3, 2, 1, 2);
  line(1, 2, 0.5, 2);
  line(0.5, 2, 0.5, 1);
  line(0.5, 1, 0, 0);
  path.ColorSet(-1, 0, 1);
}

// One shape per glyph, as a selection of separate letters.
void AddGlyphShapes(vexa::TVexaShapes& shapes, int n) {
  for (int i = 0; i < n; ++i) {
    vexa::TVexaOnePath path;
    MakeGlyph(path, (i % 300) * 7.0, (i / 300) * 9.0);
    shapes.AddShapeFromPath(path, false);
  }
}

// All glyphs in one shape, as lettering joined into one compound path.
void AddCompoundGlyphs(vexa::TVexaShapes& shapes, int n) {
  vexa::TVexaOneShape shape;
  for (int i = 0; i < n; ++i) {
    vexa::TVexaOnePath path;
    MakeGlyph(path, (i % 300) * 7.0, (i / 300) * 9.0);
    shape.Curve()->AddPath(path);
  }
  shapes.AddShape(shape, false);
}

void Run(vexa::TVexaShapes& shapes, const char* label, double collectSeconds) {
  vexa::TTimeEstimateOptions o;
  // The approximation alone, which both models run first; the rest is the model's own walk.
  auto t = Clock::now();
  shapes.ApproximateShapes(4, 0.001, true);
  const double approxSeconds = Seconds(t);
  t = Clock::now();
  const vexa::TTimeEstimateResult plotter = vexa::EstimateTimeAndCost(shapes, o);
  const double plotterSeconds = Seconds(t);
  o.CalcMethod = 1;
  t = Clock::now();
  const vexa::TTimeEstimateResult laser = vexa::EstimateTimeAndCost(shapes, o);
  const double laserSeconds = Seconds(t);
  std::printf("%s paths=%d prepare=%.3fs approximate=%.3fs plotter=%.3fs (%s) laser=%.3fs (%s) peak=%ld KiB\n",
              label, plotter.TotalPathCount, collectSeconds, approxSeconds, plotterSeconds, vexa::TimeText(plotter).c_str(),
              laserSeconds, vexa::TimeText(laser).c_str(), PeakKiB());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--svg") == 0) {
#ifdef VEXA_HAVE_SVGHOST
    if (!vexa::bench::OpenHostDocument(argv[2])) return 1;
    vexa::TVexaShapes shapes;
    const auto t = Clock::now();
    vexa::CollectShapesWithoutWindow(shapes);
    Run(shapes, argv[2], Seconds(t));
    return 0;
#else
    std::fprintf(stderr, "built without the SVG host\n");
    return 1;
#endif
  }
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {25000, 50000, 100000};
  for (int n : sizes) {
    {
      vexa::TVexaShapes shapes;
      const auto t = Clock::now();
      AddGlyphShapes(shapes, n);
      const std::string label = "shapes=" + std::to_string(n);
      Run(shapes, label.c_str(), Seconds(t));
    }
    {
      vexa::TVexaShapes shapes;
      const auto t = Clock::now();
      AddCompoundGlyphs(shapes, n);
      const std::string label = "compound=" + std::to_string(n);
      Run(shapes, label.c_str(), Seconds(t));
    }
  }
  return 0;
}
