// The three hidden editors the option grid places over a value while it is edited.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

namespace vexa {

class TPMProjectManager;

// Typed characters an integer or float value accepts: the text that would result must still be
// the start of a number ("-" only first and once, one "." or "," for floats).
bool PMAcceptsNumberText(const QString& resultingText, bool isFloat);

// Single-line editor without a frame. Return accepts, Escape discards, Up and Down accept and
// move the grid's selection.
class TPMInplaceEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TPMInplaceEdit(TPMProjectManager* grid);
  // 0: any text, 1: integer characters, 2: float characters.
  void SetNumberKind(int kind) { FNumberKind = kind; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TPMProjectManager* FGrid;
  int FNumberKind = 0;
};

// Multi-line editor with word wrap. Ctrl+Return accepts, Return inserts a line, Escape discards.
class TPMInplaceMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TPMInplaceMemo(TPMProjectManager* grid);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TPMProjectManager* FGrid;
};

// Drop-down list of an enum's items (with their images). Every change of the selection is
// written to the variable at once; Return accepts, Escape discards.
class TPMInplaceCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit TPMInplaceCombo(TPMProjectManager* grid);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TPMProjectManager* FGrid;
};

// Paints the combo editor's items: highlight when selected, the item's image, then its text in
// the edited variable's font.
class TPMComboItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TPMComboItemDelegate(TPMProjectManager* grid, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Pixels; set by the grid for each edit.
  void SetItemHeight(int v) { FItemHeight = v; }

 private:
  TPMProjectManager* FGrid;
  int FItemHeight = 16;
};

}  // namespace vexa
