// The large preview window TPlotPreviewFm: the preview sheet and the knife way at a bigger
// size in a vertically scrolling box (Qt).
#pragma once

#include <QDialog>

class QPushButton;
class QScrollArea;

namespace vexa {

class TRivoFm4;
class TSheetImage;

// Client 1000 x 500, caption "Vexa", fixed border, on top, centred, Escape closes.
class TPlotPreviewFm : public QDialog {
  Q_OBJECT

 public:
  explicit TPlotPreviewFm(QWidget* parent = nullptr);
  QScrollArea* ScrollBox1 = nullptr;  // full width, 465 high, vertical scrolling only
  TSheetImage* Image1 = nullptr;
  QPushButton* ButtonOK = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool FActivated = false;
};

// Sizes the image from the plot window's media, draws the sheet and the knife way on it and shows
// the window modally; it opens scrolled to the bottom, where the media's origin edge lies.
void ShowLargePreview(TPlotPreviewFm& preview, TRivoFm4& plotWindow);

}  // namespace vexa
