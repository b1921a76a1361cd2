// The option grid window: row geometry, scrolling, selection, mouse, wheel, keys and editing.
// The painting of the rows is in PMProjectManagerPaint.cpp.
#include "ui/PMProjectManager.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/NumberRules.h"
#include "platform/NumberText.h"
#include "ui/PMInplaceEditors.h"

namespace vexa {

// Turns mouse, wheel, key and scroll bar input into changes of the top row, the selected row, the
// splitter and the variables' values. Rows differ in height, so positions are found by adding up
// row heights from FTopRow, and scrolling moves by whole rows. At most one edit is open: BeginEdit
// sets FEditingRow and shows an editor; EndEdit reads it, clears FEditingRow and then stores the
// value. SetTopRow, SetSelectedRow, SetSplitterPos and resizeEvent end the edit, because an
// editor's geometry is set only when it opens. The small functions at the top convert or blend
// colors and pictures.
QColor PMToQColor(TPMColor c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

TPMColor PMFromQColor(const QColor& c) { return PMRGB(c.red(), c.green(), c.blue()); }

// Mixes each 8-bit channel with integer arithmetic, rounding down: a = 0 gives c1 and a = 255
// gives c2. Channels 100 and 200 with a = 51 give (100 * 204 + 200 * 51) / 255 = 120.
TPMColor PMBlend(TPMColor c1, TPMColor c2, int a) {
  const auto channel = [&](int shift) {
    const int x = static_cast<int>((c1 >> shift) & 255), y = static_cast<int>((c2 >> shift) & 255);
    return (x * (255 - a) + y * a) / 255;
  };
  return PMRGB(channel(0), channel(8), channel(16));
}

QImage PMToQImage(const TPMPicture& picture) {
  // A picture with fewer pixels than its size demands gives a null image, as the loop below would
  // read past the end. The cast makes the product std::size_t, so large sizes don't overflow int.
  if (picture.Empty() || picture.Pixels.size() < static_cast<std::size_t>(picture.Width) * picture.Height)
    return {};
  QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x)
      image.setPixel(x, y, picture.Pixels[static_cast<std::size_t>(y) * picture.Width + x]);
  return image;
}

TPMProjectManager::TPMProjectManager(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("PMProjectManager1"));
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::StyledPanel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, move events would arrive only while a button is held, and the hot row and
  // the splitter cursor would not follow the mouse.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the background with this attribute, so painting has to cover the whole
  // viewport.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // pointSize() is -1 when the font was given in pixels; 9 is used then.
  SetFontSize(font().pointSize() > 0 ? font().pointSize() : 9);
  resize(280, 240);
}

TPMProjectManager::~TPMProjectManager() = default;

std::string TPMProjectManager::GridName() const { return objectName().toStdString(); }

int TPMProjectManager::ClientWidth() const {
  // From the control's own geometry: the viewport of a hidden control is laid out only when shown.
  const bool bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  return std::max(0, contentsRect().width() - (bar ? verticalScrollBar()->sizeHint().width() : 0));
}

int TPMProjectManager::ClientHeight() const { return std::max(0, contentsRect().height()); }

// Rounds to the nearest pixel with halves going to the even number, so 15 at scale 1.5 is 22.5 and
// gives 22. A positive size never shrinks to 0, which keeps thin gaps and borders present at small
// scales.
int TPMProjectManager::Scaled(int n) const {
  if (n <= 0) return 0;
  return std::max(1, static_cast<int>(std::nearbyint(n * ScaleFactor())));
}

// Multiplies the stored pixel sizes by m / d, so 144 / 96 turns a row height of 18 into 27. A zero
// or negative m or d changes nothing.
void TPMProjectManager::ChangeScale(int m, int d) {
  if (d <= 0 || m <= 0) return;
  // Rounded like the sizes and positions the platform scales with the grid.
  const auto mul = [&](int v) {
    return static_cast<int>(std::clamp<std::int64_t>(Round(static_cast<double>(v) * m / d), 1, 1 << 24));
  };
  BeginUpdate();
  SetRowHeight(mul(RowHeight()));
  SetCategoryHeight(mul(CategoryHeight()));
  SetIndent(mul(Indent()));
  FSplitterMin = mul(FSplitterMin);
  // Has to come before the Scaled(16) calls below, which are meant in the new scale. The base
  // class setter is called directly because SetSplitterPos of this class would apply its own
  // limits and end the edit.
  SetScaleFactorValue(std::max(0.01, ScaleFactor() * m / d));
  TPMGridModel::SetSplitterPos(std::max(FSplitterMin, mul(SplitterPos())));
  const int width = std::max(ClientWidth(), 32);
  if (FLaidOut && SplitterPos() > width - Scaled(16))
    TPMGridModel::SetSplitterPos(std::max(FSplitterMin, width - Scaled(16)));
  EndEdit(true);
  EndUpdate();
}

void TPMProjectManager::PersistState(TPersistMode mode, TCustomIniFile& ini, const std::string& section,
                                     const std::string& name) {
  if (mode == pmSave)
    SaveControlState(ini, section, name, StoredScaleFactor());
  else
    LoadControlState(ini, section, name, StoredScaleFactor());
}

void TPMProjectManager::SetSplitterPos(std::int32_t v) {
  const int width = std::max(ClientWidth(), 32);
  // Until the first resize the width means nothing yet, so only the lower limit applies. After
  // that both sides keep at least FSplitterMin: a width of 280 and a minimum of 48 allow 48 to
  // 232. The inner max keeps the upper limit from falling below the lower one in a narrow grid,
  // which std::clamp requires.
  v = FLaidOut ? std::clamp(v, FSplitterMin, std::max(FSplitterMin, width - FSplitterMin)) : std::max(v, FSplitterMin);
  if (v == SplitterPos()) return;
  EndEdit(true);
  TPMGridModel::SetSplitterPos(v);
}

// Finds the narrowest name column that still shows each variable's picture. At scale 1, an
// Indent() of 16, a variable indent of 8 and a picture 24 wide need 16 + 8 + 4 + 24 + 4 = 56.
// Collapsed categories count too, so expanding one doesn't shift the splitter. Indent() is already
// in pixels and is not scaled again.
void TPMProjectManager::ComputeSplitterMin() {
  int minimum = Scaled(48);
  for (int c = 0; c < Categories().Count(); ++c) {
    const TPMCategory* cat = Categories().Items(c);
    if (!cat->Visible()) continue;
    for (int i = 0; i < cat->Variables().Count(); ++i) {
      const TPMVariable* v = cat->Variables().Items(i);
      if (v->Visible() && v->HasPicture() && v->DataType() != pmdtImage)
        minimum = std::max(minimum, Indent() + Scaled(v->Indent()) + Scaled(4) + Scaled(v->Picture().Width) + Scaled(4));
    }
  }
  FSplitterMin = minimum;
  if (SplitterPos() < FSplitterMin) TPMGridModel::SetSplitterPos(FSplitterMin);
}

void TPMProjectManager::ViewChanged() {
  ComputeSplitterMin();
  UpdateScrollBar();
  viewport()->update();
}

void TPMProjectManager::Repaint() { viewport()->update(); }

int TPMProjectManager::CategoryRowHeight() const { return std::max(RowHeight(), CategoryHeight()); }

// RowHeight() is in pixels already, while the variable's own height and its pictures are unscaled.
// At scale 1 and a row height of 18, a picture 24 high makes the row 28, and enum images 24 high
// make it 32.
int TPMProjectManager::VariableRowHeight(const TPMVariable& v) const {
  int h = std::max(RowHeight(), Scaled(v.RowHeight()));
  if (v.HasPicture()) h = std::max(h, Scaled(v.Picture().Height) + Scaled(4));
  if (v.DataType() == pmdtEnum && v.Images()) h = std::max(h, Scaled(v.Images()->Height) + Scaled(8));
  return h;
}

int TPMProjectManager::RowHeightOf(int row) const {
  if (RowKind(row) == rkCategory) return CategoryRowHeight();
  const TPMVariable* v = VariableOfRow(row);
  return v ? VariableRowHeight(*v) : RowHeight();
}

// Finds the smallest top row that shows the end of the grid, by adding heights from the last row
// upwards. Ten rows of 20 in 100 pixels: rows 9 to 5 fill it, row 4 would make 120, so the answer
// is 5. The result is 0 when all rows fit.
int TPMProjectManager::LastTopRow() const {
  const int clientHeight = ClientHeight();
  int h = 0;
  for (int r = RowCount() - 1; r >= 0; --r) {
    h += RowHeightOf(r);
    if (h > clientHeight) return r + 1;
  }
  return 0;
}

void TPMProjectManager::ClampTopRow() { FTopRow = std::clamp(FTopRow, 0, std::max(0, LastTopRow())); }

void TPMProjectManager::UpdateScrollBar() {
  ClampTopRow();
  const int last = LastTopRow();
  // Changing the range or value makes Qt call scrollContentsBy; the flag stops that from calling
  // SetTopRow with a half-updated scroll bar.
  FSyncingScrollBar = true;
  setVerticalScrollBarPolicy(ShowScrollBar() && last > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setRange(0, last);
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
  verticalScrollBar()->setValue(FTopRow);
  FSyncingScrollBar = false;
}

// The scroll bar counts rows, not pixels, so its value is the new top row. The pixel offsets are
// ignored, as SetTopRow repaints the viewport.
void TPMProjectManager::scrollContentsBy(int, int) {
  if (!FSyncingScrollBar) SetTopRow(verticalScrollBar()->value());
}

void TPMProjectManager::SetTopRow(int row) {
  row = std::clamp(row, 0, std::max(0, LastTopRow()));
  if (row == FTopRow) return;
  // The open editor would stay where it is while the rows move under it, so the edit ends before
  // the top row changes.
  EndEdit(true);
  FTopRow = row;
  UpdateScrollBar();
  viewport()->update();
}

// Counts only rows that fit completely, but returns at least 1 so that paging still moves when a
// single row is taller than the window.
int TPMProjectManager::VisibleRowCount() const {
  const int clientHeight = ClientHeight();
  int n = 0, y = 0;
  for (int r = FTopRow; r < RowCount(); ++r) {
    y += RowHeightOf(r);
    if (y > clientHeight) break;
    ++n;
  }
  return std::max(1, n);
}

// Takes a viewport y and returns -1 above the viewport or below the last row. Callers pass that -1
// on as "no row".
int TPMProjectManager::RowAt(int y) const {
  if (y < 0) return -1;
  int top = 0;
  for (int r = FTopRow; r < RowCount(); ++r) {
    top += RowHeightOf(r);
    if (y < top) return r;
  }
  return -1;
}

// Rows above the top row give an invalid rectangle. Rows below the window still get one, which is
// why RowIsVisible also compares its top with the client height.
QRect TPMProjectManager::GetRowRect(int row) const {
  if (row < FTopRow || row >= RowCount()) return {};
  int y = 0;
  for (int r = FTopRow; r < row; ++r) y += RowHeightOf(r);
  return QRect(0, y, ClientWidth(), RowHeightOf(row));
}

bool TPMProjectManager::RowIsVisible(int row) const {
  const QRect r = GetRowRect(row);
  return r.isValid() && r.top() < ClientHeight();
}

void TPMProjectManager::MakeRowVisible(int row) {
  if (row < 0 || row >= RowCount()) return;
  if (row < FTopRow) {
    SetTopRow(row);
    return;
  }
  int top = FTopRow;
  const int clientHeight = ClientHeight();
  // Moves the top down only as far as needed. With rows of 20 in 100 pixels and the top at 0, row
  // 7 gives a top of 3, since rows 3 to 7 fill the window exactly. A row too tall to fit ends up
  // at the top.
  while (top < row) {
    int bottom = 0;
    for (int r = top; r <= row; ++r) bottom += RowHeightOf(r);
    if (bottom <= clientHeight) break;
    ++top;
  }
  SetTopRow(top);
}

void TPMProjectManager::SetSelectedRow(int row) {
  // -1 is valid and means that nothing is selected; it is also the outcome in an empty grid.
  row = std::clamp(row, -1, RowCount() - 1);
  if (row == FSelectedRow) return;
  // The old value is stored while the old row is still selected. DoSelectionChange comes last,
  // when the new row is set and scrolled into view.
  EndEdit(true);
  FSelectedRow = row;
  MakeRowVisible(row);
  viewport()->update();
  DoSelectionChange();
}

void TPMProjectManager::ToggleCategory(TPMCategory* category) {
  if (category) category->SetExpanded(!category->Expanded());
}

void TPMProjectManager::ExpandAll() {
  BeginUpdate();
  for (int c = 0; c < Categories().Count(); ++c) Categories().Items(c)->Expand();
  EndUpdate();
}

void TPMProjectManager::CollapseAll() {
  BeginUpdate();
  for (int c = 0; c < Categories().Count(); ++c) Categories().Items(c)->Collapse();
  EndUpdate();
}

// Splits a row into name, value and spin button areas; painting aside, clicks and editors must use
// the same split. Spin stays invalid unless a number shows its buttons. With r.right() at 279 and
// scale 1, Spin starts at 263 and Value ends at 261 instead of 275. Without a caption the value
// starts at the row's left edge.
TPMProjectManager::TRowAreas TPMProjectManager::AreasOf(const TPMVariable& v, const QRect& r) const {
  TRowAreas a;
  const int nameLeft = r.left() + Indent() + Scaled(v.Indent()) + Scaled(4);
  a.Name = QRect(QPoint(nameLeft, r.top()), QPoint(SplitterPos() - Scaled(4), r.bottom()));
  const int valueLeft = (v.ShowCaption() ? SplitterPos() : r.left()) + Scaled(4);
  int valueRight = r.right() - Scaled(4);
  if (v.ShowSpinButtons() && (v.DataType() == pmdtInteger || v.DataType() == pmdtFloat)) {
    a.Spin = QRect(QPoint(r.right() - Scaled(15) - Scaled(1), r.top() + Scaled(1)),
                   QPoint(r.right() - Scaled(1), r.bottom() - Scaled(1)));
    valueRight = a.Spin.left() - Scaled(2);
  }
  a.Value = QRect(QPoint(valueLeft, r.top()), QPoint(valueRight, r.bottom()));
  return a;
}

bool TPMProjectManager::Editable(const TPMVariable& v) const { return !ReadOnly() && v.Enabled() && !v.ReadOnly(); }

// A check box toggles. A radio button is only ever switched on here, and the others of its group
// go off: the group is the radio booleans in the same category with an equal Increment().
void TPMProjectManager::PressBoolean(TPMVariable& v) {
  if (v.ValueBooleanType() == pmcbCheck) {
    v.SetValueBoolean(!v.ValueBoolean());
    return;
  }
  v.SetValueBoolean(true);
  TPMVariables& vars = v.Category()->Variables();
  for (int i = 0; i < vars.Count(); ++i) {
    TPMVariable* other = vars.Items(i);
    if (other != &v && other->DataType() == pmdtBoolean && other->ValueBooleanType() == pmcbRadio &&
        other->Increment() == v.Increment())
      other->SetValueSilent(false);
  }
  viewport()->update();
}

void TPMProjectManager::Step(TPMVariable& v, int direction) {
  if (v.DataType() == pmdtInteger) {
    // Integers step by the whole part of the increment's size, at least 1: 0.5 gives 1, 2.7 gives
    // 2, and a minus sign is ignored. The sum is made in 64 bits and clamped, so a step up from
    // 2147483647 stays there instead of wrapping.
    const double inc = std::fabs(v.Increment());
    const long long step = inc < 1 ? 1 : static_cast<long long>(std::min(inc, 2147483647.0));
    const long long next = std::clamp<long long>(v.ValueInteger() + direction * step, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max());
    v.SetValueInteger(static_cast<std::int32_t>(next));
  } else if (v.DataType() == pmdtFloat) {
    // Unlike for integers, the sign counts here: a negative increment turns the direction around,
    // and 0 leaves the value as it is.
    v.SetValueFloat(v.ValueFloat() + direction * v.Increment());
  }
}

QFont TPMProjectManager::VariableFont(const TPMVariable& v) const {
  QFont f = font();
  // Scaled returns 0 for a size of 0 or less, and Qt accepts only point sizes above 0.
  f.setPointSize(std::max(1, Scaled(v.FontSize())));
  f.setBold(v.FontStyles() & fsBold);
  f.setItalic(v.FontStyles() & fsItalic);
  f.setUnderline(v.FontStyles() & fsUnderline);
  f.setStrikeOut(v.FontStyles() & fsStrikeOut);
  return f;
}

// Creates the editors on the first edit and reuses them afterwards. They are children of the
// viewport, which deletes them.
void TPMProjectManager::EnsureEditors() {
  if (FEdit) return;
  FEdit = new TPMInplaceEdit(this);
  FMemo = new TPMInplaceMemo(this);
  FCombo = new TPMInplaceCombo(this);
  FComboDelegate = new TPMComboItemDelegate(this, FCombo);
  FCombo->setItemDelegate(FComboDelegate);
  for (QWidget* w : {static_cast<QWidget*>(FEdit), static_cast<QWidget*>(FMemo), static_cast<QWidget*>(FCombo)}) {
    w->hide();
    w->setFocusPolicy(Qt::ClickFocus);
    w->setFont(font());
  }
  connect(FCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    // Writes a chosen item at once, but only during an edit with the combo showing, so an index
    // change at other times can't reach a variable.
    if (FEditingRow < 0 || !FCombo->isVisible()) return;
    if (TPMVariable* v = VariableOfRow(FEditingRow)) v->SetValueInteger(index);
    viewport()->update();
  });
}

QWidget* TPMProjectManager::VisibleEditor() const {
  for (QWidget* w : {static_cast<QWidget*>(FEdit), static_cast<QWidget*>(FMemo), static_cast<QWidget*>(FCombo)})
    if (w && w->isVisible() && w->geometry().top() < ClientHeight()) return w;
  return nullptr;
}

bool TPMProjectManager::Editing() const { return FEditingRow >= 0 && VisibleEditor() != nullptr; }

// Booleans and buttons act at once and images do nothing; the other types open an editor or the
// color dialog over the selected row.
void TPMProjectManager::BeginEdit() {
  TPMVariable* v = SelectedVariable();
  if (ReadOnly() || !v || !v->Enabled() || v->ReadOnly()) return;
  switch (v->DataType()) {
    case pmdtBoolean:
      PressBoolean(*v);
      return;
    case pmdtImage:
      return;
    case pmdtButton:
      if (OnButtonClick) OnButtonClick(*this, v);
      return;
    default:
      break;
  }
  // The previous edit ends and the row scrolls into view before the geometry is taken, because
  // both steps can move rows.
  EndEdit(true);
  MakeRowVisible(FSelectedRow);
  QRect r = GetRowRect(FSelectedRow).adjusted(0, Scaled(1), 0, -Scaled(1));
  const TRowAreas areas = AreasOf(*v, GetRowRect(FSelectedRow));
  const int left = v->ShowCaption() ? SplitterPos() + 1 : r.left();
  const int right = areas.Spin.isValid() ? areas.Spin.left() - Scaled(1) : r.right();
  FEditingRow = FSelectedRow;
  EnsureEditors();
  // EndEdit may have moved an editor out of sight without hiding it, so all three are hidden
  // before one is shown.
  FEdit->hide();
  FMemo->hide();
  FCombo->hide();
  if (v->DataType() == pmdtColor) {
    const QColor chosen = QColorDialog::getColor(PMToQColor(v->AsColor()), this, QStringLiteral("Vexa"));
    // The color dialog is the whole edit, so the row is released before the value is set. A
    // cancelled dialog returns an invalid color and the value stays.
    FEditingRow = -1;
    if (chosen.isValid()) v->SetAsColor(PMFromQColor(chosen));
    viewport()->update();
    return;
  }
  if (v->DataType() == pmdtEnum && !v->Items().empty()) {
    // Filling the list and setting the index would otherwise signal index changes; the blocker
    // holds until this branch returns.
    const QSignalBlocker block(FCombo);
    FCombo->clear();
    for (std::size_t i = 0; i < v->Items().size(); ++i) {
      const QString text = QString::fromStdString(v->Items()[i]);
      const TPMImageList* images = v->Images();
      if (images && static_cast<int>(i) < images->Count())
        FCombo->addItem(QIcon(QPixmap::fromImage(PMToQImage(images->Images[i]))), text);
      else
        FCombo->addItem(text);
    }
    const double itemHeight = std::max(v->RowHeight() * ScaleFactor(), static_cast<double>(RowHeight())) -
                              4 * ScaleFactor() - 1;
    FComboDelegate->SetItemHeight(static_cast<int>(std::nearbyint(itemHeight)));
    const int index = v->ValueInteger();
    // A value outside the list shows as no selection.
    FCombo->setCurrentIndex(index >= 0 && index < FCombo->count() ? index : -1);
    FCombo->setGeometry(left - 1, r.top() - 2, right - left + 1, r.height() + 4);
    FCombo->show();
    FCombo->setFocus();
    return;
  }
  if (v->DataType() == pmdtMemo) {
    QString text = QString::fromStdString(v->ValueString());
    // The editor works with "\n" line ends; EndEdit turns them back into "\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FMemo->setPlainText(text);
    FMemo->setFont(font());
    // Five rows high if there is room, cut at the bottom of the window, but never lower than the
    // row itself. With rows of 18, a client height of 240 and a top of 181, 90 is cut to 59.
    int height = std::max(5 * RowHeight(), r.height());
    height = std::min(height, ClientHeight() - r.top());
    FMemo->setGeometry(left + 1, r.top(), right - left - 2, std::max(height, r.height()));
    FMemo->show();
    FMemo->setFocus();
    FMemo->moveCursor(QTextCursor::End);
    return;
  }
  if (v->DataType() == pmdtCaption) {
    // Captions have no editor, so the editing row set above is taken back; otherwise an edit would
    // seem open.
    FEditingRow = -1;
    return;
  }
  FEdit->setFont(VariableFont(*v));
  // An enum without items also lands here and is edited as free text.
  FEdit->SetNumberKind(v->DataType() == pmdtInteger ? 1 : v->DataType() == pmdtFloat ? 2 : 0);
  FEdit->setText(QString::fromStdString(v->ValueString()));
  FEdit->setGeometry(left + 1, r.top(), right - left - 2, r.height());
  FEdit->show();
  FEdit->setFocus();
  FEdit->selectAll();
}

// Closes the open edit and, if accept is true, stores its text. Hiding an editor can take its
// focus and lead back here through focusOutEvent; FEndingEdit makes that inner call return at
// once.
void TPMProjectManager::EndEdit(bool accept) {
  if (FEditingRow < 0 || FEndingEdit) return;
  FEndingEdit = true;
  QWidget* focus = QApplication::focusWidget();
  const bool focusOnEditor = focus && (focus == FEdit || focus == FMemo || focus == FCombo ||
                                       (FCombo && FCombo->isAncestorOf(focus)));
  const bool focusOurs = !focus || focus == this || focus == viewport() || focusOnEditor;
  // The editor is looked up before it is hidden, since VisibleEditor finds only visible ones.
  QWidget* editor = VisibleEditor();
  QString text;
  if (editor == FEdit) text = FEdit->text();
  if (editor == FMemo) text = FMemo->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  if (editor == FCombo && FCombo->currentIndex() >= 0) text = QString::number(FCombo->currentIndex());
  if (editor) {
    // If another widget has taken the focus, the editor is moved below the client area instead of
    // hidden; the next BeginEdit hides it.
    if (focusOurs)
      editor->hide();
    else
      editor->move(editor->x(), ClientHeight() + 8);
  }
  TPMVariable* v = VariableOfRow(FEditingRow);
  // Cleared before the value is stored, so code that runs during SetValueString finds no open
  // edit.
  FEditingRow = -1;
  if (accept && editor && v) {
    // Numbers and enum indexes are stored trimmed, and a number that can't be read is replaced by
    // the current value. Other types keep their leading and trailing spaces.
    std::string t = text.trimmed().toStdString();
    if (v->DataType() == pmdtInteger) {
      int n = 0;
      if (!TextToInt(t, n)) t = v->ValueString();
    } else if (v->DataType() == pmdtFloat) {
      double x = 0;
      if (!TextToFloat(t, x)) t = v->ValueString();
    } else if (v->DataType() != pmdtEnum) {
      t = text.toStdString();
    }
    v->SetValueString(t);
  }
  bool shown = true;
  // The grid takes the focus back only if it and all its parents are shown and enabled, and only
  // if the focus was not already in some other widget.
  for (QWidget* w = this; w; w = w->parentWidget()) shown = shown && w->isVisible() && w->isEnabled();
  if (shown && !hasFocus() && focusOurs) setFocus();
  viewport()->update();
  FEndingEdit = false;
}

bool TPMProjectManager::NearSplitter(int x, const TPMVariable* v) const {
  if (!v || !v->ShowCaption()) return false;
  const int pos = v->DataType() == pmdtCaption ? 0 : SplitterPos();
  return std::abs(x - pos) <= Scaled(4);
}

void TPMProjectManager::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus();
  const QPoint pos = event->position().toPoint();
  const int row = RowAt(pos.y());
  TPMVariable* v = VariableOfRow(row);
  // The splitter is tested before the selection, so starting a drag leaves the selected row alone.
  if (NearSplitter(pos.x(), v)) {
    EndEdit(true);
    FDraggingSplitter = true;
    return;
  }
  if (row == FSelectedRow && Editing())
    EndEdit(true);
  else
    SetSelectedRow(row);
  if (row < 0) return;
  if (!v) {
    if (pos.x() < Indent() + Scaled(4)) ToggleCategory(CategoryOfRow(row));
    return;
  }
  if (!Editable(*v)) return;
  const TRowAreas areas = AreasOf(*v, GetRowRect(row));
  const bool rightOfSplitter = pos.x() > (v->ShowCaption() ? SplitterPos() : 0);
  if (v->DataType() == pmdtBoolean) {
    if (rightOfSplitter) PressBoolean(*v);
  } else if (v->DataType() == pmdtButton) {
    if (rightOfSplitter) {
      // A press only marks the button; the click itself happens on release.
      FPressedRow = row;
      viewport()->update();
    }
  } else if (areas.Spin.isValid() && areas.Spin.contains(pos)) {
    // The upper half of the spin area steps up, the rest steps down.
    Step(*v, pos.y() < areas.Spin.center().y() ? 1 : -1);
  } else if (rightOfSplitter) {
    BeginEdit();
  }
}

void TPMProjectManager::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int row = RowAt(pos.y());
  const TPMVariable* v = VariableOfRow(row);
  if (FDraggingSplitter) {
    if (v && v->ShowCaption()) SetSplitterPos(pos.x());
    return;
  }
  const bool split = v && v->DataType() != pmdtCaption && NearSplitter(pos.x(), v);
  viewport()->setCursor(split ? Qt::SplitHCursor : Qt::ArrowCursor);
  if (row != FHotRow) {
    FHotRow = row;
    viewport()->update();
  }
  const TPMVariable* pressed = VariableOfRow(FPressedRow);
  // Leaving the value part of the pressed button cancels the press, and coming back does not
  // restore it.
  if (FPressedRow >= 0 && (row != FPressedRow || pos.x() <= (pressed && pressed->ShowCaption() ? SplitterPos() : 0))) {
    FPressedRow = -1;
    viewport()->update();
  }
}

void TPMProjectManager::mouseReleaseEvent(QMouseEvent* event) {
  FDraggingSplitter = false;
  if (FPressedRow < 0) return;
  const QPoint pos = event->position().toPoint();
  const int pressed = FPressedRow;
  // The press is cleared before the handler runs, and nothing of the grid is used after it, so the
  // handler may change the grid.
  FPressedRow = -1;
  viewport()->update();
  TPMVariable* v = VariableOfRow(pressed);
  const int x0 = v && v->ShowCaption() ? SplitterPos() : 0;
  if (v && RowAt(pos.y()) == pressed && pos.x() > x0 && Editable(*v) && OnButtonClick) OnButtonClick(*this, v);
}

// Qt sends this event in place of the second press, so a boolean must be pressed again here or a
// fast second click would be lost. The double-click handler is called for read-only variables too.
void TPMProjectManager::mouseDoubleClickEvent(QMouseEvent* event) {
  const int row = RowAt(event->position().toPoint().y());
  if (row < 0) return;
  TPMVariable* v = VariableOfRow(row);
  if (!v) {
    ToggleCategory(CategoryOfRow(row));
    return;
  }
  if (OnDblClickVariable) OnDblClickVariable(*this, v);
  if (!Editable(*v) || v->DataType() == pmdtButton) return;
  if (v->DataType() == pmdtBoolean)
    PressBoolean(*v);
  else
    BeginEdit();
}

void TPMProjectManager::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  // One notch is 120 and scrolls three rows, so 240 scrolls six. Smaller amounts count as one full
  // notch; a positive delta scrolls up.
  const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
  SetTopRow(FTopRow - 3 * notches);
  event->accept();
}

bool TPMProjectManager::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) {
    FHotRow = -1;
    FPressedRow = -1;
    viewport()->update();
  } else if (event->type() == QEvent::ToolTip) {
    const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
    const int row = RowAt(pos.y());
    const TPMVariable* v = VariableOfRow(row);
    if (v && ShowDescription() && !v->Description().empty())
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(v->Description()),
                         viewport(), GetRowRect(row));
    else
      QToolTip::hideText();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void TPMProjectManager::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Set before SetSplitterPos, which applies its upper limit only from now on. Setting the
  // splitter to its own position fits it to the new width: 200 in a grid now 200 wide, with a
  // minimum of 48, becomes 152.
  FLaidOut = true;
  EndEdit(true);
  SetSplitterPos(SplitterPos());
  UpdateScrollBar();
  viewport()->update();
}

void TPMProjectManager::keyPressEvent(QKeyEvent* event) {
  const int row = FSelectedRow;
  TPMVariable* v = SelectedVariable();
  TPMCategory* c = v ? nullptr : SelectedCategory();
  const int last = RowCount() - 1;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
      if (v)
        BeginEdit();
      else
        ToggleCategory(c);
      break;
    case Qt::Key_Space:
      if (v && Editable(*v) && v->DataType() == pmdtBoolean)
        PressBoolean(*v);
      else if (v && Editable(*v) && v->DataType() == pmdtButton && OnButtonClick)
        OnButtonClick(*this, v);
      break;
    case Qt::Key_Up:
      // With nothing selected row is -1, and Up as well as Down then select row 0. In an empty
      // grid SetSelectedRow turns the result back into -1.
      SetSelectedRow(std::max(0, row - 1));
      break;
    case Qt::Key_Down:
      SetSelectedRow(std::min(last, row + 1));
      break;
    case Qt::Key_PageUp:
      SetSelectedRow(std::max(0, row - VisibleRowCount()));
      break;
    case Qt::Key_PageDown:
      SetSelectedRow(std::min(last, row + VisibleRowCount()));
      break;
    case Qt::Key_Home:
      SetSelectedRow(0);
      break;
    case Qt::Key_End:
      SetSelectedRow(last);
      break;
    case Qt::Key_Left:
      // From a variable Left goes up to its category row; on an expanded category it collapses it.
      // Right does the reverse, expanding first and stepping to the next row on a second press.
      if (v) {
        for (int r = row; r >= 0; --r)
          if (RowKind(r) == rkCategory) {
            SetSelectedRow(r);
            break;
          }
      } else if (c && c->Expanded()) {
        c->Collapse();
      }
      break;
    case Qt::Key_Right:
      if (c && !c->Expanded())
        c->Expand();
      else if (c)
        SetSelectedRow(std::min(last, row + 1));
      break;
    default:
      // Other keys go to the base class and skip the accept() below, so the grid doesn't claim
      // keys it has not used.
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

}  // namespace vexa
