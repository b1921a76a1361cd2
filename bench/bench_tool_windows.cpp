// The tools' windows and the launcher panel on the offscreen platform; prints wall times.
//   bench_tool_windows [GLYPHS] [PATHS]   default: 10000 glyphs for the weeding window,
//                                         100000 paths for the time and cost window
// Weeding: the window created, lines applied on showing and the preview painted; then
// "Apply boxes" with its repaint. Time and cost: the estimate and its display. Panel: created,
// shown and painted. Settings go to a temporary root folder.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/GlyphShapes.h"
#include "entry/VexaPanelForm.h"
#include "tools/Time2026Form.h"
#include "tools/WeedingLines.h"
#include "tools/WeedingLines2026Form.h"
#include "ui/VexaForm.h"

namespace {

using vexa::bench::Clock;
using vexa::bench::Seconds;

// Lets every pending paint and layout happen.
void Settle() {
  QApplication::processEvents();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string root = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  ::setenv("VEXA_ROOT", root.c_str(), 1);
  const int glyphs = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int paths = argc > 2 ? std::atoi(argv[2]) : 100000;
  int rc = 0;
  {
    QApplication app(argc, argv);
    vexa::LoadWindowSettings();

    vexa::TWeedingLines weeding;
    vexa::bench::SeparateGlyphs(weeding.SelectionList(), glyphs);
    weeding.SetSelectionHairlines();
    auto t = Clock::now();
    {
      vexa::TWeedingLines2026Fm window(weeding);
      window.ShowSelection();
      window.show();
      Settle();
      std::printf("weeding window, %d glyphs: open with lines shown %.3f s (%d line shapes)\n", glyphs, Seconds(t),
                  weeding.LinesList().ShapeCount());
      t = Clock::now();
      window.ApplyBoxes();
      window.repaint();
      Settle();
      std::printf("weeding window, %d glyphs: apply boxes %.3f s\n", glyphs, Seconds(t));
      window.done(0);
    }

    auto shapes = std::make_unique<vexa::TVexaShapes>();
    vexa::bench::SeparateGlyphs(*shapes, paths / 2);
    vexa::TTime2026Fm time;
    time.show();
    Settle();
    time.SetShapes(std::move(shapes));
    t = Clock::now();
    time.ShowProcessing();
    time.Activated();
    time.repaint();
    Settle();
    std::printf("time and cost window, %d paths: result shown %.3f s (%s)\n", time.Result().TotalPathCount,
                Seconds(t), vexa::TimeText(time.Result()).c_str());
    if (time.Result().TotalPathCount == 0) rc = 1;
    time.close();

    t = Clock::now();
    {
      vexa::TVexaPanelFm panel;
      panel.show();
      Settle();
      std::printf("launcher panel: open %.4f s\n", Seconds(t));
      panel.close();
    }
    std::printf("peak memory %ld KiB\n", vexa::bench::PeakKiB());
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}
