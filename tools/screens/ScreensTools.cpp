// screens_tools OUTDIR SCALE: draws the time and cost window with each machine model and the
// weeding window after "Apply lines" and after "Apply boxes", on the example sign.
#include <QApplication>

#include "host/ShapesClassForm.h"
#include "tools/Time2026Form.h"
#include "tools/WeedingLines.h"
#include "tools/WeedingLines2026Form.h"
#include "ui/PMProjectManager.h"
#include "ui/screens/ExampleSignScreens.h"

VEXA_DEFINE_AUTOMATION_SERVER()

namespace {

// The time and cost window with each machine model, then the weeding window with lines and boxes.
bool DrawToolWindows(const QString& out, const QString& scale) {
  using namespace vexa;
  using screens::SaveWindow;
  TimeCostCommand();
  TTime2026Fm* time = TimeCostWindow();
  if (!time) return false;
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
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  return vexa::screens::DrawOverExampleSign(argc, argv, "screens_tools", VEXA_EXAMPLE_SIGN, DrawToolWindows);
}
