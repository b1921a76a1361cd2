// The large preview window.
#include "plot/PlotPreviewForm.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "geometry/NumberRules.h"
#include "plot/PlotForm.h"
#include "plot/PlotPreviewDraw.h"
#include "ui/VexaDialogs.h"

namespace vexa {

// Builds a fixed 1000 x 500 window and fills it with an enlarged picture of the plot window's
// current sheet. ShowLargePreview sizes the image, paints the sheet and then the knife way, and
// has the plot window refresh itself afterwards. All painting comes before exec, because exec
// returns only once the window is closed.
TPlotPreviewFm::TPlotPreviewFm(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TPlotPreviewFm"));
  setWindowTitle(QStringLiteral("Vexa"));
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setGeometry(0, 0, 1000, 465);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Image1 = new TSheetImage;
  Image1->setObjectName(QStringLiteral("Image1"));
  ScrollBox1->setWidget(Image1);
  ButtonOK = new QPushButton(QString::fromStdString(TranslateText("OK")), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setGeometry(906, 469, 86, 28);
  ButtonOK->setDefault(true);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(1000, 500);
}

void TPlotPreviewFm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FActivated) return;
  FActivated = true;
  // Once laid out, scroll to the media's origin edge.
  QTimer::singleShot(0, this, [this] { ScrollBox1->verticalScrollBar()->setValue(ScrollBox1->verticalScrollBar()->maximum()); });
}

void ShowLargePreview(TPlotPreviewFm& preview, TRivoFm4& plotWindow) {
  const int width = preview.ScrollBox1->width() - 20;
  const double media = std::max(PlotParams.MediaWidth, 1);
  // The length follows the width's scale but has a floor: media 1000 wide and 2000 long gives 980
  // x 1960 pixels, a length of 300 gives 460, not 294.
  const int height = static_cast<int>(std::max<std::int64_t>(
      Round(width / media * plotWindow.Sheet.LastMediaLength), preview.ScrollBox1->height() - 5));
  preview.Image1->resize(width, height);
  preview.ScrollBox1->verticalScrollBar()->setValue(0);
  {
    // The block ends this painter before DrawKnifeWay gets the same image, as Qt allows one active
    // painter per image.
    QPainter painter(&preview.Image1->Picture());
    // Drawn on a copy, or KOEFF would take this larger image's scale.
    TSheetState state = plotWindow.Sheet;
    DrawPreviewSheet(painter, preview.Image1->size(), plotWindow.SheetInput(), state);
    plotWindow.Sheet.AutoMediaHeight = state.AutoMediaHeight;
  }
  plotWindow.DrawKnifeWay(preview.Image1);
  preview.exec();
  plotWindow.RefreshPreview();
}

}  // namespace vexa
