// screens_plot OUTDIR SCALE: draws the plot window (each tab), the plotter options window (each
// tab), the progress window and the large preview with the knife way of the example sign.
#include <QComboBox>
#include <QProgressBar>
#include <QTabWidget>

#include "platform/PrintSpooler.h"
#include "platform/VexaRoot.h"
#include "plot/PlotAdvForm.h"
#include "plot/PlotForm.h"
#include "plot/PlotPersist.h"
#include "plot/PlotPreviewForm.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"
#include "ui/VexaNumericEdit.h"
#include "ui/screens/ExampleSignScreens.h"

VEXA_DEFINE_AUTOMATION_SERVER()

namespace {

using vexa::screens::SaveWindow;

// Shows window and saves each page of tabs under prefix-<page number>.
bool SaveTabs(QWidget* window, QTabWidget* tabs, const QString& out, const QString& prefix, const QString& scale) {
  window->show();
  bool all = true;
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    QApplication::processEvents();
    all = SaveWindow(window, out, prefix + QLatin1Char('-') + QString::number(i + 1), scale) && all;
  }
  window->hide();
  return all;
}

// The plot window, its options window, the progress window and the large preview.
bool DrawPlotWindows(const QString& out, const QString& scale) {
  using namespace vexa;
  if (!StartPlotJob()) return false;

  TRivoFm4 window;
  PrepareWindow(&window);
  window.SetupPlotWindow(InstalledPrinters());
  window.FillColorList();
  window.RollDownValue->SetValue(static_cast<double>(std::int64_t{SelectionRect.Top} - SelectionRect.Bottom) / 10000);
  window.ApplyUnit();
  window.CanDraw = 17;
  window.show();
  bool all = SaveTabs(&window, window.PageControl1, out, QStringLiteral("plot-window"), scale);

  {
    TPlotAdvFm options(&window);
    PrepareWindow(&options);
    PersistPlotControls(&options, PlotterIniPath(), window.PrinterName->currentText().toStdString(), false);
    all = SaveTabs(&options, options.PageControl1, out, QStringLiteral("plot-options"), scale) && all;
  }
  {
    TPlotProgressFm progress;
    progress.ProgressBar1->setValue(60);
    progress.show();
    QApplication::processEvents();
    all = SaveWindow(&progress, out, QStringLiteral("plot-progress"), scale) && all;
  }
  window.show();
  TPlotPreviewFm preview(&window);
  all = screens::CaptureWindowOf([&] { ShowLargePreview(preview, window); }, out, QStringLiteral("plot-preview"),
                                 scale) &&
        all;
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  return vexa::screens::DrawOverExampleSign(argc, argv, "screens_plot", VEXA_EXAMPLE_SIGN, DrawPlotWindows);
}
