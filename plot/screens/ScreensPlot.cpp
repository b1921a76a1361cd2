// screens_plot OUTDIR SCALE: draws the plot window (each tab), the plotter options window (each
// tab), the progress window and the large preview with the knife way of the example sign.
#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QTabWidget>
#include <cstdio>

#include "platform/PrintSpooler.h"
#include "platform/VexaRoot.h"
#include "plot/PlotAdvForm.h"
#include "plot/PlotForm.h"
#include "plot/PlotPersist.h"
#include "plot/PlotPreviewForm.h"
#include "svghost/ServedDocument.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"
#include "ui/VexaNumericEdit.h"
#include "ui/screens/ScreenCapture.h"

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

}  // namespace

int main(int argc, char** argv) {
  using namespace vexa;
  if (argc != 3) {
    std::fprintf(stderr, "usage: screens_plot OUTDIR SCALE\n");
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
  if (!StartPlotJob()) return 1;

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
  return all ? 0 : 1;
}
