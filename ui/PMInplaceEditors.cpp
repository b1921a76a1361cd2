// The option grid's in-place editors and their key rules.
#include "ui/PMInplaceEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

#include "ui/PMProjectManager.h"

namespace vexa {

// Routes keys and focus changes in the in-place editors back to the grid: each editor keeps a
// pointer to the grid and ends its edit through EndEdit, with true to store the value and false to
// close without storing the editor's text. The number check judges the text that would result, so
// unfinished input such as "", "-" or "1," passes while "1-" or "1.2.3" does not. The combo
// delegate asks the grid for the edited row and takes font, images and scale from there, so the
// grid must set its editing row before the list is measured.
bool PMAcceptsNumberText(const QString& resultingText, bool isFloat) {
  static const QRegularExpression integer(QStringLiteral("^-?[0-9]*$"));
  static const QRegularExpression real(QStringLiteral("^-?[0-9]*([.,][0-9]*)?$"));
  return (isFloat ? real : integer).match(resultingText).hasMatch();
}

namespace {

// Return ends an edit accepting, Escape discarding; true when the key did one of them.
bool EndKey(TPMProjectManager* grid, const QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    grid->EndEdit(true);
    return true;
  }
  if (event->key() == Qt::Key_Escape) {
    grid->EndEdit(false);
    return true;
  }
  return false;
}

}  // namespace

TPMInplaceEdit::TPMInplaceEdit(TPMProjectManager* grid) : QLineEdit(grid->viewport()), FGrid(grid) {
  setFrame(false);
}

void TPMInplaceEdit::keyPressEvent(QKeyEvent* event) {
  if (EndKey(FGrid, event)) return;
  // The edit has to end before the key is passed on, so that the value is stored for the old row;
  // the grid's own key handler then moves the selection.
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    FGrid->EndEdit(true);
    QApplication::sendEvent(FGrid, event);
    return;
  }
  const QString typed = event->text();
  // Only printable input is checked. Backspace and other control characters go straight to
  // QLineEdit.
  if (FNumberKind != 0 && !typed.isEmpty() && typed.at(0).isPrint()) {
    QString result = text();
    // Builds the text as it would be after the key, with a selection replaced by the typed
    // character. With "12", the cursor after the 1 and "-" typed, the result "1-2" is refused and
    // the key is swallowed.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    result.replace(start, hasSelectedText() ? selectedText().size() : 0, typed);
    if (!PMAcceptsNumberText(result, FNumberKind == 2)) return;
  }
  QLineEdit::keyPressEvent(event);
}

void TPMInplaceEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (isVisible()) FGrid->EndEdit(true);
}

TPMInplaceMemo::TPMInplaceMemo(TPMProjectManager* grid) : QPlainTextEdit(grid->viewport()), FGrid(grid) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setLineWidth(1);
}

void TPMInplaceMemo::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & Qt::ControlModifier)) {
    FGrid->EndEdit(true);
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    FGrid->EndEdit(false);
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TPMInplaceMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (isVisible()) FGrid->EndEdit(true);
}

TPMInplaceCombo::TPMInplaceCombo(TPMProjectManager* grid) : QComboBox(grid->viewport()), FGrid(grid) {}

void TPMInplaceCombo::keyPressEvent(QKeyEvent* event) {
  if (!EndKey(FGrid, event)) QComboBox::keyPressEvent(event);
}

void TPMInplaceCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Opening the list takes the focus; the edit goes on while it is open.
  if (isVisible() && event->reason() != Qt::PopupFocusReason && !view()->isVisible()) FGrid->EndEdit(true);
}

TPMComboItemDelegate::TPMComboItemDelegate(TPMProjectManager* grid, QObject* parent)
    : QStyledItemDelegate(parent), FGrid(grid) {}

void TPMComboItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& pal = option.palette;
  painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
  int x = option.rect.left() + 2;
  const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
  // While no edit is open the selected row stands in, so the painter still has a variable to take
  // images and font from.
  const TPMVariable* v = FGrid->VariableOfRow(FGrid->FEditingRow >= 0 ? FGrid->FEditingRow : FGrid->SelectedRow());
  const TPMImageList* images = v ? v->Images() : nullptr;
  // The icon is drawn only when the variable has an image list, since its size comes from the list
  // and not from the icon.
  if (!icon.isNull() && images) {
    const double scale = FGrid->ScaleFactor();
    const int w = static_cast<int>(std::nearbyint(images->Width * scale));
    const int h = static_cast<int>(std::nearbyint(images->Height * scale));
    if (scale != 1) x = option.rect.left() + FGrid->Scaled(3);
    icon.paint(painter, QRect(x, option.rect.top() + (option.rect.height() - h) / 2, w, h));
    x += w + FGrid->Scaled(4);
  }
  painter->setFont(v ? FGrid->VariableFont(*v) : option.font);
  painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
  const QRect textRect(QPoint(x, option.rect.top()), option.rect.bottomRight());
  const QString text = painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
    // A 1-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
    // shrunk by one to stay inside the item.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  }
}

QSize TPMComboItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  int height = FItemHeight;
  const TPMVariable* v = FGrid->VariableOfRow(FGrid->FEditingRow);
  // Leaves room for the scaled image plus a scaled margin of 4: an image 16 high at scale 1.5
  // needs 24 + 6 = 30 pixels.
  if (v && v->Images())
    height = std::max(height, static_cast<int>(std::nearbyint(v->Images()->Height * FGrid->ScaleFactor() +
                                                               4 * FGrid->ScaleFactor())));
  // The height set by the grid is a row height less some margins and can reach zero or below for
  // very low rows.
  size.setHeight(std::max(height, 1));
  return size;
}

}  // namespace vexa
