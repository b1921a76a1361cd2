// The Plot/Cut command and its windows: the plot window TRivoFm4 (plotter, profile, layout,
// colours, Prepress, preview) and the small progress window TPlotProgressFm (Qt).
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "plot/PlotPreviewGeometry.h"
#include "plot/PlotRun.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vexa {

class TVexaNumericEdit;

// An image control: paints its picture and hands mouse events to the window.
class TSheetImage : public QWidget {
  Q_OBJECT

 public:
  explicit TSheetImage(QWidget* parent = nullptr);
  // The picture, kept at the control's size, with what PaintLater left painted.
  QImage& Picture();
  // Paints draw into the picture when it is next shown or read; replaces a draw not yet
  // painted, so that a burst of changes paints once.
  void PaintLater(std::function<void(QPainter&)> draw);
  std::function<void(const QPoint&)> OnMouseDown;
  std::function<void(const QPoint&)> OnMouseMove;
  std::function<void(const QPoint&)> OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage FPicture;
  std::function<void(QPainter&)> FPending;
};

// The progress window of the command's start: client 300 x 35, a progress bar only.
class TPlotProgressFm : public QDialog {
  Q_OBJECT

 public:
  explicit TPlotProgressFm(QWidget* parent = nullptr);
  QProgressBar* ProgressBar1 = nullptr;
};

// The plot window: client 876 x 377, caption "Vexa", fixed border, on top, Escape closes.
class TRivoFm4 : public QDialog {
  Q_OBJECT

 public:
  explicit TRivoFm4(QWidget* parent = nullptr);

  // Fills the plotter and profile lists from the spooler and the settings files.
  void SetupPlotWindow(const std::vector<std::string>& installedPrinters);
  // The colour list from the plot job's groups; the size fields show the job.
  void FillColorList();
  // Applies the unit of epUnits to the convertible fields and their decimals.
  void ApplyUnit();
  // Redraws the preview sheet when drawing is enabled.
  void RefreshPreview();
  // Draws the knife way on image (the preview sheet or the large preview's image).
  void DrawKnifeWay(TSheetImage* image);
  // Print/Cut.
  void PrintCutClick();
  // The sheet input of the window's fields.
  TSheetInput SheetInput() const;
  // The layout of the window's fields for a run.
  TPlotRunLayout RunLayout() const;

  // Preview state of the sheet and of a drag.
  int CanDraw = 0;
  TSheetState Sheet;
  bool DrawBound = false;
  bool StartM = false;
  TScreenPoint StartPoint;
  TScreenPoint StartDXY;

  // Controls (object names as the settings files and translations know them).
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabMain = nullptr;
  QWidget* TabLayout = nullptr;
  QWidget* TabColor = nullptr;
  QWidget* TabPrepress = nullptr;
  QWidget* TabAdvanced = nullptr;
  QComboBox* PrinterName = nullptr;
  QPushButton* ButtonPrinterParameters = nullptr;
  QComboBox* ProfileName = nullptr;
  QToolButton* ButtonProfileAdd = nullptr;
  QToolButton* ButtonProfileDelete = nullptr;
  QLabel* profD = nullptr;
  QCheckBox* SaveToFile = nullptr;
  TVexaNumericEdit* RollDownValue = nullptr;
  QPushButton* ButtonRollDown = nullptr;
  QPushButton* ButtonGoToOrigin = nullptr;
  QComboBox* AlignCB = nullptr;
  TVexaNumericEdit* PositionDX = nullptr;
  TVexaNumericEdit* PositionDY = nullptr;
  TVexaNumericEdit* SizeW = nullptr;
  TVexaNumericEdit* SizeH = nullptr;
  TVexaNumericEdit* SizeWScale = nullptr;
  TVexaNumericEdit* SizeHScale = nullptr;
  QCheckBox* SizeScaleLock = nullptr;
  TVexaNumericEdit* PassC = nullptr;
  QTreeWidget* ListColor = nullptr;
  QComboBox* CurveQualityCombo = nullptr;
  QComboBox* SortCombo = nullptr;
  TVexaNumericEdit* SortBlockHeight = nullptr;
  QComboBox* ChangeFirstPointCombo = nullptr;
  QComboBox* ChangeFirstPointAngleCombo = nullptr;
  QCheckBox* CloseCurve = nullptr;
  TVexaNumericEdit* CloseCurveVal = nullptr;
  QCheckBox* CheckMedia = nullptr;
  QCheckBox* DrawDots = nullptr;
  QCheckBox* MarkPlot = nullptr;
  QCheckBox* RollDown = nullptr;
  TVexaNumericEdit* RollDownVal = nullptr;
  QComboBox* CropMarkCB = nullptr;
  QCheckBox* Mirror = nullptr;
  QComboBox* epUnits = nullptr;
  QCheckBox* WriteLOGS = nullptr;
  QPushButton* ButtonPrintPreview = nullptr;
  QCheckBox* CloseAfterPrint = nullptr;
  QPushButton* ButtonPLOT = nullptr;
  QPushButton* ButtonClose = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QPushButton* DrawHH = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QFrame* GBPreview = nullptr;
  TSheetImage* PreviewSheet = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void BuildMain();
  void BuildLayout();
  void BuildColor();
  void BuildPrepress();
  void BuildAdvanced();
  void BuildBottom();
  void Connect();
  void ResizeClient();
  void PrinterNameChange();
  void ProfileNameChange();
  void AlignChange();
  void SizeChange(bool width);
  void ScaleChange(bool width);
  // A size field (fromSize) or a scale field of one axis changed; the lock carries it over.
  void LayoutSizeChange(bool width, bool fromSize);
  void ScaleLockClick();
  void ListColorChange(QTreeWidgetItem* item);
  void UnitChange();
  void PreviewClick();
  void ServiceJob(bool rollDown);
  void OptionsClick();
  void ProfileAddClick();
  void ProfileDeleteClick();
  void LargePreviewClick();
  void SheetMouseDown(const QPoint& p);
  void SheetMouseMove(const QPoint& p);
  void SheetMouseUp(const QPoint& p);
  void ReloadProfiles(int select, bool load);
  void StoreUnitAndLog();
  std::string Plotter() const;
  std::string Profile() const;
  // Runs f with the fields' change handlers detached.
  void Quietly(const std::function<void()>& f);

  bool FQuiet = false;
};

// Code 1 of the library: collects the selection, builds the plot job and shows the plot window.
void PlotCommand();

}  // namespace vexa
