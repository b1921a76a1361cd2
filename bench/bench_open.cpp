// The vexa open window on generated signs (10 000 glyphs by default, or the counts given; the
// word "drawing" writes them as a drawing program does): the time from opening the file to the
// first drawn picture, and the times of one zoom step (drawn anew), one pan step (the picture
// moved) and "Select All" (the selection handed to the document and drawn) as the user meets them.
#include <QApplication>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/open/DocumentView.h"
#include "app/open/OpenWindow.h"
#include "bench/BenchSupport.h"
#include "bench/LetteringGenerator.h"

namespace {

using vexa::bench::Clock;
using vexa::bench::Seconds;

// Paints the view now, as the screen would.
void Draw(vexa::open::TDocumentView& view) { view.grab(); }

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vexa-bench-open";
  std::filesystem::create_directories(folder);
  ::setenv("VEXA_ROOT", folder.c_str(), 1);
  std::vector<long> counts;
  auto style = vexa::bench::TLetteringStyle::Compact;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "drawing")
      style = vexa::bench::TLetteringStyle::DrawingProgram;
    else
      counts.push_back(std::atol(argv[i]));
  }
  if (counts.empty()) counts.push_back(10000);
  std::printf("%10s %12s %12s %12s %14s %10s\n", "glyphs", "open+draw s", "zoom ms", "pan ms", "select all ms",
              "peak MiB");
  for (long count : counts) {
    const std::string file = (folder / ("lettering_" + std::to_string(count) + ".svg")).string();
    if (!vexa::bench::WriteLettering(file, count, 1, style)) return 1;
    vexa::open::TOpenWindow window(std::make_shared<vexa::svg::TSvgApplication>(), [](int) { return std::string(); });
    window.resize(1280, 800);
    window.show();
    const Clock::time_point start = Clock::now();
    if (!window.OpenFile(QString::fromStdString(file))) return 1;
    vexa::open::TDocumentView& view = *window.View();
    Draw(view);
    const double open = Seconds(start);

    const Clock::time_point zoomStart = Clock::now();
    view.ZoomAbout(QPointF(400, 300), 1.25);
    Draw(view);
    const double zoom = Seconds(zoomStart) * 1000;

    // A pan step during a middle-button drag.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(400, 300), QPointF(400, 300), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    const Clock::time_point panStart = Clock::now();
    QMouseEvent move(QEvent::MouseMove, QPointF(430, 320), QPointF(430, 320), Qt::NoButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    Draw(view);
    const double pan = Seconds(panStart) * 1000;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(430, 320), QPointF(430, 320), Qt::MiddleButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
    Draw(view);

    const Clock::time_point selectStart = Clock::now();
    view.SelectAll();
    Draw(view);
    const double select = Seconds(selectStart) * 1000;
    std::printf("%10ld %12.3f %12.1f %12.1f %14.1f %10.1f\n", count, open, zoom, pan, select,
                vexa::bench::PeakKiB() / 1024.0);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
