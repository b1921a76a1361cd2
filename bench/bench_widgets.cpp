// Painting and picking of the window controls on the offscreen platform; prints times per call.
//   bench_widgets [GRID_VARIABLES] [GLYPHS]   default: 500 10000
// The grid: one full paint of a 420 x 640 view and one paint per scrolled row step.
// The preview: a sign of GLYPHS letters (15 segments each) painted at ZoomToFit, first with the
// flattening, then again; SelectShapeAt at many points across the sign.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "bench/BenchSupport.h"
#include "ui/BezierView.h"
#include "ui/PMProjectManager.h"

namespace {

using vexa::bench::Clock;
using vexa::bench::PeakKiB;
using vexa::bench::Seconds;

// Processor time of this thread, seconds: less disturbed than wall time on a busy machine.
double ThreadSeconds() {
  timespec t{};
  // This clock runs only while the calling thread works: waiting is left out, and so is work done
  // on other threads. Only the difference of two readings is of use.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BenchGrid(int count) {
  vexa::TPMProjectManager grid;
  grid.resize(420, 640);
  const vexa::TPMDataType types[] = {vexa::pmdtString, vexa::pmdtInteger, vexa::pmdtFloat, vexa::pmdtBoolean,
                                     vexa::pmdtEnum, vexa::pmdtColor, vexa::pmdtMemo};
  vexa::TPMCategory* category = nullptr;
  grid.BeginUpdate();
  for (int i = 0; i < count; ++i) {
    // The first pass has i = 0 and creates a group, so category is set before it is used. 500
    // variables give 20 groups of 25.
    if (i % 25 == 0) category = grid.Categories().AddCategory("Group " + std::to_string(i / 25));
    vexa::TPMVariable* v = category->Variables().AddVar("v" + std::to_string(i), "Value " + std::to_string(i),
                                                         std::to_string(i), types[i % 7]);
    // Index 4 in types is the enum type, so this test must change together with the order of that
    // array.
    if (i % 7 == 4) v->SetItems({"one", "two", "three"});
    if (i % 5 == 0) v->SetDescription("a description");
  }
  grid.EndUpdate();
  grid.show();
  // Events left over from showing the grid are handled here, so they do not fall into the timed
  // paints.
  QApplication::processEvents();
  QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
  const int paints = 200;
  auto start = Clock::now();
  for (int i = 0; i < paints; ++i) grid.render(&image);
  std::printf("grid %d variables: paint %.3f ms\n", count, Seconds(start) * 1000 / paints);
  start = Clock::now();
  int steps = 0;
  // The top row moves by three each time and steps counts the paints: 100 rows give the tops 0, 3
  // up to 99, so 34 steps.
  for (int row = 0; row < grid.RowCount(); row += 3, ++steps) {
    grid.SetTopRow(row);
    grid.render(&image);
  }
  std::printf("grid %d variables: scroll step and paint %.3f ms (%d steps)\n", count, Seconds(start) * 1000 / steps,
              steps);
}

// A letter of 8 x 10 mm at (x, y): a rounded outer contour and a counter, 15 segments.
void AddGlyph(vexa::TBezierShapeList& list, float x, float y) {
  vexa::TBezierShape* shape = list.Add();
  shape->Filled = true;
  vexa::TBezierPath& outer = shape->AddPath();
  outer.Closed = true;
  // Each segment starts where the one before ended, and the last returns to the start. The corners
  // are near quarter circles of radius 2, with handles 1.1 long (about 0.55 times the radius).
  outer.AddLine({x + 2, y}, {x + 6, y});
  outer.AddCurve({x + 6, y}, {x + 7.1f, y}, {x + 8, y + 0.9f}, {x + 8, y + 2});
  outer.AddLine({x + 8, y + 2}, {x + 8, y + 8});
  outer.AddCurve({x + 8, y + 8}, {x + 8, y + 9.1f}, {x + 7.1f, y + 10}, {x + 6, y + 10});
  outer.AddLine({x + 6, y + 10}, {x + 2, y + 10});
  outer.AddCurve({x + 2, y + 10}, {x + 0.9f, y + 10}, {x, y + 9.1f}, {x, y + 8});
  outer.AddLine({x, y + 8}, {x, y + 2});
  outer.AddCurve({x, y + 2}, {x, y + 0.9f}, {x + 0.9f, y}, {x + 2, y});
  vexa::TBezierPath& inner = shape->AddPath();
  inner.Closed = true;
  // The counter runs the same way round as the outer contour, so it stays a hole only under an
  // even-odd fill.
  inner.AddCurve({x + 4, y + 2}, {x + 5.7f, y + 2}, {x + 6, y + 3.5f}, {x + 6, y + 5});
  inner.AddCurve({x + 6, y + 5}, {x + 6, y + 6.5f}, {x + 5.7f, y + 8}, {x + 4, y + 8});
  inner.AddCurve({x + 4, y + 8}, {x + 2.3f, y + 8}, {x + 2, y + 6.5f}, {x + 2, y + 5});
  inner.AddCurve({x + 2, y + 5}, {x + 2, y + 3.5f}, {x + 2.3f, y + 2}, {x + 4, y + 2});
  // Three short lines form a small triangle that starts and ends at the counter's start point;
  // they bring the letter to 8 + 7 = 15 segments.
  inner.AddLine({x + 4, y + 2}, {x + 4, y + 2.5f});
  inner.AddLine({x + 4, y + 2.5f}, {x + 4.2f, y + 2.2f});
  inner.AddLine({x + 4.2f, y + 2.2f}, {x + 4, y + 2});
}

void BenchPreview(int glyphs) {
  vexa::TBezierView view;
  view.resize(1200, 800);
  view.Clear();
  // A row holds 100 letters, with steps of 10 across and 12 down that leave gaps of 2 both ways.
  // 10000 letters cover about 1000 x 1200.
  for (int i = 0; i < glyphs; ++i) AddGlyph(view.Shapes(), static_cast<float>((i % 100) * 10), static_cast<float>((i / 100) * 12));
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  auto start = Clock::now();
  view.ZoomToFit(20);
  std::printf("preview %d glyphs: ZoomToFit with flattening %.1f ms\n", glyphs, Seconds(start) * 1000);
  {
    // The block ends this painter before the loops below open their own on the same image, as an
    // image takes one active painter at a time.
    QPainter p(&image);
    start = Clock::now();
    view.PaintTo(p);
  }
  std::printf("preview %d glyphs: first paint %.1f ms\n", glyphs, Seconds(start) * 1000);
  const int paints = 20;
  // Starts above any real paint time, so the first paint replaces it.
  double fastest = 1e9;
  start = Clock::now();
  const double cpu = ThreadSeconds();
  for (int i = 0; i < paints; ++i) {
    // The value set is the one already in force, so the picture keeps its look while the work is
    // done in full.
    view.SetDrawFill(view.DrawFill());  // every shape is drawn again
    const auto one = Clock::now();
    QPainter p(&image);
    view.PaintTo(p);
    // Ending the painter here brings its closing work into the time of this single paint.
    p.end();
    fastest = std::min(fastest, Seconds(one));
  }
  std::printf("preview %d glyphs: paint %.1f ms, fastest %.1f ms (processor %.1f ms)\n", glyphs,
              Seconds(start) * 1000 / paints, fastest * 1000, (ThreadSeconds() - cpu) * 1000 / paints);
  view.SetDrawStatusString(true);
  start = Clock::now();
  for (int i = 0; i < paints; ++i) {
    // The pointer moves one pixel per round, so the status line has a new position to show.
    // SetDrawFill is not called here, unlike in the loop above, so the shapes themselves are not
    // marked for drawing again.
    view.MouseMove(100 + i, 100);
    QPainter p(&image);
    view.PaintTo(p);
  }
  std::printf("preview %d glyphs: repaint for the status line %.2f ms\n", glyphs, Seconds(start) * 1000 / paints);
  const int picks = 1000;
  start = Clock::now();
  int hits = 0;
  for (int i = 0; i < picks; ++i) {
    // The steps 37 and 53 scatter the points over the sign, and the added 12 keeps the divisor
    // above zero below 100 glyphs. With 10000 glyphs, i = 1 gives (37, 53), on the right stem of a
    // letter, and i = 7 gives (259, 371), in a gap between letters.
    view.SelectShapeAt({static_cast<float>((i * 37) % 1000), static_cast<float>((i * 53) % (glyphs / 100 * 12 + 12))});
    // The comparison adds 1 for a hit and 0 for a miss, which leaves a negative index.
    hits += view.SelectedShapeIndex() >= 0;
  }
  std::printf("preview %d glyphs: SelectShapeAt %.3f ms (%d of %d hit)\n", glyphs, Seconds(start) * 1000 / picks, hits,
              picks);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this variable when the application object is created, so it must be set before that.
  // A platform chosen by the user is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int variables = argc > 1 ? std::atoi(argv[1]) : 500;
  const int glyphs = argc > 2 ? std::atoi(argv[2]) : 10000;
  // Each part creates its widget inside the function, so the grid is gone before the preview
  // starts and both are gone before app is.
  BenchGrid(variables);
  BenchPreview(glyphs);
  std::printf("peak memory %ld KiB\n", PeakKiB());
  return 0;
}
