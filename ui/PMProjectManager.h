// The option grid as a window: paints its categories and variables in two columns with a
// draggable splitter, answers mouse, wheel and keys, and edits values in place.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <functional>

#include "ui/PMGridModel.h"
#include "ui/PersistControls.h"
#include "ui/VexaForm.h"

class QPainter;

namespace vexa {

class TPMInplaceCombo;
class TPMInplaceEdit;
class TPMInplaceMemo;
class TPMComboItemDelegate;

// A colour of the model as a Qt colour, and back.
QColor PMToQColor(TPMColor c);
TPMColor PMFromQColor(const QColor& c);
// blend(c1, c2, a): each channel (c1 x (255 - a) + c2 x a) / 255, integer division.
TPMColor PMBlend(TPMColor c1, TPMColor c2, int a);
// The model's picture as an image (empty when it has none).
QImage PMToQImage(const TPMPicture& picture);

class TPMProjectManager : public QAbstractScrollArea,
                          public TPMGridModel,
                          public TPersistableControl,
                          public TFormSizedControl,
                          public TScaledControl {
  Q_OBJECT

 public:
  // Paints the row itself and clears defaultDraw, or leaves it set for the grid's painting.
  using TPMDrawVariableEvent = std::function<void(TPMProjectManager&, QPainter&, TPMVariable*, const QRect& nameRect,
                                                  const QRect& valueRect, bool selected, bool& defaultDraw)>;

  explicit TPMProjectManager(QWidget* parent = nullptr);
  ~TPMProjectManager() override;

  // The Qt object name.
  std::string GridName() const override;
  // n x ScaleFactor rounded, at least 1; 0 for n <= 0.
  int Scaled(int n) const;
  // The platform scales the control by m / d (metrics, splitter, ScaleFactor).
  void ChangeScale(int m, int d) override;
  // The control-state memory of its window (splitter at 100 % of the stored scale factor).
  void PersistState(TPersistMode mode, TCustomIniFile& ini, const std::string& section,
                    const std::string& name) override;
  // 220 x 120 at 100 %.
  QSize FormMinimumSize() const override { return QSize(220, 120); }
  void SetFormRowHeight(int rowHeight) override { SetRowHeight(rowHeight); }

  void SetSplitterPos(std::int32_t v) override;
  int SplitterMin() const { return FSplitterMin; }
  void SetSelectedRow(int row) override;
  int TopRow() const { return FTopRow; }
  void SetTopRow(int row);
  int VisibleRowCount() const;
  // -1 below the last row.
  int RowAt(int y) const;
  // Viewport pixels; empty when the row is above the top row.
  QRect GetRowRect(int row) const;
  bool RowIsVisible(int row) const;
  void MakeRowVisible(int row);
  void ToggleCategory(TPMCategory* category);
  void ExpandAll();
  void CollapseAll();

  void BeginEdit();
  void EndEdit(bool accept);
  // An editor is visible for the editing row.
  bool Editing() const;
  // The editors (created on first use; null before).
  TPMInplaceEdit* InplaceEdit() const { return FEdit; }
  TPMInplaceMemo* InplaceMemo() const { return FMemo; }
  TPMInplaceCombo* InplaceCombo() const { return FCombo; }
  // The font of a variable: the grid font with its styles and scaled size.
  QFont VariableFont(const TPMVariable& v) const;

  TPMDrawVariableEvent OnDrawVariable;

 protected:
  void ViewChanged() override;
  void Repaint() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class TPMInplaceEdit;
  friend class TPMInplaceMemo;
  friend class TPMInplaceCombo;
  friend class TPMComboItemDelegate;

  struct TRowAreas {
    QRect Name;
    QRect Value;
    QRect Spin;  // empty without spin buttons
  };
  // The painted area in pixels.
  int ClientWidth() const;
  int ClientHeight() const;
  int RowHeightOf(int row) const;
  int CategoryRowHeight() const;
  int VariableRowHeight(const TPMVariable& v) const;
  TRowAreas AreasOf(const TPMVariable& v, const QRect& r) const;
  int LastTopRow() const;
  void ClampTopRow();
  void UpdateScrollBar();
  void ComputeSplitterMin();
  bool Editable(const TPMVariable& v) const;
  void PressBoolean(TPMVariable& v);
  void Step(TPMVariable& v, int direction);
  void PaintCategory(QPainter& p, const TPMCategory& c, const QRect& r, int row);
  void PaintVariable(QPainter& p, TPMVariable& v, const QRect& r, int row);
  void PaintValue(QPainter& p, const TPMVariable& v, const QRect& r, QRect value, bool enabled);
  void PaintSpin(QPainter& p, const QRect& spin);
  bool NearSplitter(int x, const TPMVariable* v) const;
  void EnsureEditors();
  QWidget* VisibleEditor() const;

  int FHotRow = -1;
  int FPressedRow = -1;
  int FEditingRow = -1;
  bool FDraggingSplitter = false;
  bool FEndingEdit = false;
  bool FSyncingScrollBar = false;
  int FSplitterMin = 48;
  // Set by the first resize event: before it the width is not the laid-out one, so a splitter set
  // or loaded then keeps its value and the width limit applies when the size is known.
  bool FLaidOut = false;
  TPMInplaceEdit* FEdit = nullptr;
  TPMInplaceMemo* FMemo = nullptr;
  TPMInplaceCombo* FCombo = nullptr;
  TPMComboItemDelegate* FComboDelegate = nullptr;
};

}  // namespace vexa
