// Weeding lines and boxes over N glyph-like paths; prints wall times and the peak memory.
//   bench_weed [N ...]        default: 10000 40000; glyphs as separate shapes, in memory,
//                             with the plain obstacle loop beside the index for N <= 10000
//   bench_weed --svg FILE     collects FILE's selection through the SVG host first
//                             (vexa_gen_lettering N FILE writes a sheet of lettering)
//   bench_weed --compound N   all glyphs in one shape (one compound path)
//   bench_weed --scattered N  the glyphs dealt into N / 20 shapes, each spread over the sheet
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/GlyphShapes.h"
#include "geometry/ShapesClass.h"
#include "tools/WeedingLines.h"

#ifdef VEXA_HAVE_SVGHOST
#include "bench/BenchDocument.h"
#include "host/SelectionCollector.h"
#endif

namespace {

using vexa::bench::Clock;
using vexa::bench::PeakKiB;
using vexa::bench::CompoundGlyphs;
using vexa::bench::ScatteredGlyphs;
using vexa::bench::Seconds;
using vexa::bench::SeparateGlyphs;

std::int32_t Paths(vexa::TVexaShapes& list) {
  std::int32_t n = 0;
  for (std::int32_t s = 0; s < list.ShapeCount(); ++s) n += list.Shapes(s)->Curve()->PathCount();
  return n;
}

void Run(vexa::TWeedingLines& w, const char* label, double prepareSeconds, bool plainToo) {
  vexa::TWeedingOptions o;
  o.WLA_gap = 5;
  o.WLA_Separators = vexa::WeedSeparatorsBoth;
  o.WLA_BB = true;
  auto t = Clock::now();
  w.SelectionList().ApproximateShapes(4, 0.001, true);
  const double approx = Seconds(t);
  t = Clock::now();
  w.ApplyWeedingLines(o);
  const double lines = Seconds(t);
  const std::int32_t lineCount = Paths(w.LinesList());
  double plain = -1;
  if (plainToo) {
    w.OnCollectLinePaths = [&w](const vexa::TRectDbl& box, std::vector<vexa::TWeedPathRef>& paths) {
      vexa::TVexaShapes& sel = w.SelectionList();
      for (std::int32_t s = 0; s < sel.ShapeCount(); ++s) {
        if (!vexa::BoxesOverlap(sel.Shapes(s)->BoundBox(), box, 0)) continue;
        for (std::int32_t p = 0; p < sel.Shapes(s)->Curve()->PathCount(); ++p) paths.emplace_back(s, p);
      }
    };
    t = Clock::now();
    w.ApplyWeedingLines(o);
    plain = Seconds(t);
    w.OnCollectLinePaths = nullptr;
  }
  o.WBA_width = 1;
  o.WBA_height = 1;
  t = Clock::now();
  w.ApplyWeedingBoxes(o);
  const double boxes = Seconds(t);
  const std::int32_t boxCount = Paths(w.BoxesList());
  o.WBA_width = 0.2;
  o.WBA_height = 0.2;
  o.WBA_Auto = true;
  t = Clock::now();
  w.ApplyWeedingBoxes(o);
  const double boxesSmall = Seconds(t);
  std::printf("%s shapes=%d paths=%d prepare=%.3fs approximate=%.3fs lines=%.3fs (%d paths)", label,
              w.SelectionList().ShapeCount(), Paths(w.SelectionList()), prepareSeconds, approx, lines, lineCount);
  if (plain >= 0) std::printf(" lines-plain-obstacle-loop=%.3fs", plain);
  std::printf(" boxes(1mm)=%.3fs (%d) boxes(0.2mm,best)=%.3fs (%d) peak=%ld KiB\n", boxes, boxCount, boxesSmall,
              Paths(w.BoxesList()), PeakKiB());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--svg") == 0) {
#ifdef VEXA_HAVE_SVGHOST
    if (!vexa::bench::OpenHostDocument(argv[2])) return 1;
    vexa::TWeedingLines w;
    const auto t = Clock::now();
    vexa::CollectShapesWithoutWindow(w.SelectionList());
    Run(w, argv[2], Seconds(t), false);
    return 0;
#else
    std::fprintf(stderr, "built without the SVG host\n");
    return 1;
#endif
  }
  if (argc == 3 && std::strcmp(argv[1], "--compound") == 0) {
    vexa::TWeedingLines w;
    const auto t = Clock::now();
    CompoundGlyphs(w.SelectionList(), std::atoi(argv[2]));
    Run(w, "compound", Seconds(t), false);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--scattered") == 0) {
    vexa::TWeedingLines w;
    const auto t = Clock::now();
    ScatteredGlyphs(w.SelectionList(), std::atoi(argv[2]), 20);
    Run(w, "scattered", Seconds(t), false);
    return 0;
  }
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 40000};
  for (int n : sizes) {
    vexa::TWeedingLines w;
    const auto t = Clock::now();
    SeparateGlyphs(w.SelectionList(), n);
    const std::string label = "glyphs=" + std::to_string(n);
    Run(w, label.c_str(), Seconds(t), n <= 10000);
  }
  return 0;
}
