// screens_tools OUTDIR SCALE: draws the time and cost window with each machine model and the
// weeding window after "Apply lines" and after "Apply boxes", on the example sign.
#include <QApplication>
#include <cstdio>

#include "host/ShapesClassForm.h"
#include "svghost/ServedDocument.h"
#include "tools/Time2026Form.h"
#include "tools/WeedingLines.h"
#include "tools/WeedingLines2026Form.h"
#include "ui/PMProjectManager.h"
#include "ui/screens/ScreenCapture.h"

VEXA_DEFINE_AUTOMATION_SERVER()

int main(int argc, char** argv) {
  using namespace vexa;
  using screens::SaveWindow;
  if (argc != 3) {
    std::fprintf(stderr, "usage: screens_tools OUTDIR SCALE\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString scale = QString::fromLocal8Bit(argv[2]);
  screens::PrepareScreens(argv[2]);

  const svg::TServedDocument served(VEXA_EXAMPLE_SIGN);
  if (!served) {
    std::fprintf(stderr, "%s\n", served.Result().Description().c_str());
    return 1;
  }

  TimeCostCommand();
  TTime2026Fm* time = TimeCostWindow();
  if (!time) return 1;
  QApplication::processEvents();
  bool all = SaveWindow(time, out, QStringLiteral("time-plotter"), scale);
  time->Options->GV("CalcMethod")->SetValueInteger(1);
  time->UpdateEstimate();
  QApplication::processEvents();
  all = SaveWindow(time, out, QStringLiteral("time-laser"), scale) && all;
  time->Options->GV("CalcMethod")->SetValueInteger(0);
  time->close();

  {
    TWeedingLines weeding;
    CollectShapes(weeding.SelectionList());
    weeding.SetSelectionHairlines();
    TWeedingLines2026Fm window(weeding);
    window.ShowSelection();
    window.show();
    QApplication::processEvents();
    all = SaveWindow(&window, out, QStringLiteral("weeding-lines"), scale) && all;
    window.ApplyBoxes();
    QApplication::processEvents();
    all = SaveWindow(&window, out, QStringLiteral("weeding-boxes"), scale) && all;
    window.done(QDialog::Rejected);
  }
  return all ? 0 : 1;
}
