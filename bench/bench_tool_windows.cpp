// The tools' windows and the launcher panel on the offscreen platform; prints wall times.
//   bench_tool_windows [GLYPHS] [PATHS] [SHEET [compact|drawing]]
//     default: 10000 glyphs for the weeding window, 100000 paths for the time and cost window
// Weeding: the window created, lines applied on showing and the preview painted; then
// "Apply boxes" with its repaint. Time and cost: the estimate and its display. Panel: created,
// shown and painted. With SHEET, also the two commands on a generated document of SHEET glyphs
// as a sign maker meets them (the collection with its wait window included), each beside the
// same work as `vexa weed --lines` and `vexa estimate` do it. Settings go to a temporary root
// folder.
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchDocument.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindows.h"
#include "bench/GlyphShapes.h"
#include "bench/LetteringGenerator.h"
#include "host/SelectionCollector.h"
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

// The weeding and the time and cost commands on the host's document, each beside the batch's
// way of doing the same work.
void RunCommandsOnSheet(int glyphs) {
  using namespace vexa;
  auto t = Clock::now();
  double shown = 0;
  bench::AtModal<TWeedingLines2026Fm>([] { WeedingCommand(); }, [&](TWeedingLines2026Fm& window) {
    window.repaint();
    shown = Seconds(t);
    t = Clock::now();
    window.Button1->click();
  });
  const double written = Seconds(t);
  std::printf("weeding command, %d glyphs: window with lines shown %.3f s, OK %.3f s\n", glyphs, shown, written);
  t = Clock::now();
  {
    TWeedingLines weeding;
    CollectShapesWithoutWindow(weeding.SelectionList());
    weeding.SetSelectionHairlines();
    weeding.SelectionApproximated = true;
    weeding.ApplyWeedingLines(TWeedingOptions());
    std::printf("the same lines as vexa weed computes them %.3f s\n", Seconds(t));
  }

  t = Clock::now();
  TimeCostCommand();
  TTime2026Fm* window = TimeCostWindow();
  if (window == nullptr) return;
  window->repaint();
  std::printf("time and cost command, %d glyphs: result shown %.3f s (%s)\n", glyphs, Seconds(t),
              TimeText(window->Result()).c_str());
  window->close();
  t = Clock::now();
  TVexaShapes shapes;
  shapes.SetKeepsNodes(false);
  CollectShapesWithoutWindow(shapes);
  const TTimeEstimateResult batch = EstimateTimeAndCost(shapes, TTimeEstimateOptions(), nullptr, true);
  std::printf("the same estimate as vexa estimate computes it %.3f s (%s)\n", Seconds(t), TimeText(batch).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string root = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  ::setenv("VEXA_ROOT", root.c_str(), 1);
  const int glyphs = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int paths = argc > 2 ? std::atoi(argv[2]) : 100000;
  const int sheet = argc > 3 ? std::atoi(argv[3]) : 0;
  const bool drawing = argc > 4 && std::string(argv[4]) == "drawing";
  int rc = 0;
  {
    QApplication app(argc, argv);
    vexa::LoadWindowSettings();
    if (sheet > 0) {
      const std::string document = root + "/lettering.svg";
      const auto style = drawing ? vexa::bench::TLetteringStyle::DrawingProgram : vexa::bench::TLetteringStyle::Compact;
      if (!vexa::bench::WriteLettering(document, sheet, 7, style) || !vexa::bench::OpenHostDocument(document.c_str()))
        return 1;
      RunCommandsOnSheet(sheet);
    }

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
