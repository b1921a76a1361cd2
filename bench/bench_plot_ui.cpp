// The plot window on N generated glyphs, as a sign maker meets it: the Plot/Cut command up to
// its window with the preview painted (collection window, plot job, window), a preview redraw
// after a change, a drag frame (boxes only), the knife way, and Print/Cut from the window beside
// the same Print/Cut without it. Runs on the offscreen platform in a root folder of its own.
//   bench_plot_ui [N] [compact|drawing]    default: 100000 compact
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchDocument.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindows.h"
#include "bench/LetteringGenerator.h"
#include "platform/VexaRoot.h"
#include "plot/PlotForm.h"
#include "ui/VexaDialogs.h"

namespace {

using vexa::bench::Clock;
using vexa::bench::Seconds;

void Report(const char* what, double seconds) { std::printf("%-52s %9.1f ms\n", what, seconds * 1000); }

// The measurements inside the shown plot window.
void AtPlotWindow(vexa::TRivoFm4& window) {
  using namespace vexa;
  const int rounds = 5;
  Clock::time_point t = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    window.RefreshPreview();
    window.PreviewSheet->Picture();
  }
  Report("preview redraw (target 100 ms)", Seconds(t) / rounds);
  window.DrawBound = true;
  t = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    window.RefreshPreview();
    window.PreviewSheet->Picture();
  }
  Report("drag frame, boxes only (target 15 ms)", Seconds(t) / rounds);
  window.DrawBound = false;
  window.RefreshPreview();
  window.PreviewSheet->Picture();

  t = Clock::now();
  window.DrawKnifeWay(window.PreviewSheet);
  Report("knife way (target 500 ms)", Seconds(t));

  window.CloseAfterPrint->setChecked(false);
  t = Clock::now();
  window.PrintCutClick();
  const double fromWindow = Seconds(t);
  Report("Print/Cut from the window", fromWindow);
  t = Clock::now();
  // What vexa cut runs after its collection: no preview flattening to restore.
  TPrintCutOptions batch;
  batch.RestorePreview = false;
  PrintCut("FILE", "Vinyl", LoadProfile(ProfileIniPath(), "Vinyl"), true, window.RunLayout(), batch);
  const double engine = Seconds(t);
  Report("the same Print/Cut as vexa cut runs it", engine);
  std::printf("window / engine: %.3f (target at most 1.10)\n", fromWindow / engine);
  window.reject();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexa;
  const long glyphs = argc > 1 ? std::atol(argv[1]) : 100000;
  const bool drawing = argc > 2 && std::strcmp(argv[2], "drawing") == 0;
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("vexa-bench-plot-ui-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "ini/AI/Plot");
  ::setenv("VEXA_ROOT", root.c_str(), 1);
  EnsureWorkingFolders();
  std::ofstream(root / "ini/AI/Plot/DARED4.ini") << "[FILE]\nHPGLDEV=,\nRotateAxis=0\nMediaWidth=3000\n";
  std::ofstream(root / "ini/AI/Plot/RIVOPROFILESR4.ini") << "[Vinyl]\nCurveQualityCombo=1\nSortCombo=2\n";
  const std::string document = (root / "lettering.svg").string();
  const auto style = drawing ? bench::TLetteringStyle::DrawingProgram : bench::TLetteringStyle::Compact;
  if (!bench::WriteLettering(document, glyphs, 7, style) || !bench::OpenHostDocument(document.c_str())) return 1;
  QApplication app(argc, argv);
  LoadMessageTable();
  std::printf("%ld glyphs, %s style\n", glyphs, drawing ? "drawing" : "compact");

  const Clock::time_point t = Clock::now();
  const bool shown = bench::AtModal<TRivoFm4>(PlotCommand, [&](TRivoFm4& window) {
    window.PreviewSheet->Picture();
    Report("Plot/Cut up to the window with its preview", Seconds(t));
    std::printf("%d records\n", PlotJob.SbpCount);
    AtPlotWindow(window);
  });
  std::printf("peak memory: %ld KiB\n", bench::PeakKiB());
  std::filesystem::remove_all(root);
  return shown ? 0 : 1;
}
