// The stepping number field.
#include "ui/VexaNumericEditSpin.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>


namespace vexa {

namespace {

// Dropping text and the middle click (the selection's paste) are pastes too: they wait for the
// editor like the paste key.
class TPasteGuard : public QObject {
 public:
  explicit TPasteGuard(TVexaSpinEdit* edit) : QObject(edit), FEdit(edit) {}

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (FEdit->EditorEnabled() && !FEdit->isReadOnly()) return false;
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: event->ignore(); return true;
      case QEvent::MouseButtonRelease: return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
      default: return false;
    }
  }

 private:
  TVexaSpinEdit* FEdit;
};

}  // namespace

TVexaSpinEdit::TVexaSpinEdit(QWidget* parent) : TVexaCustomNumberEdit(vtFloat, parent) {
  installEventFilter(new TPasteGuard(this));
  FStopCheck = true;
  setText(QStringLiteral("0"));
  FStopCheck = false;
  resize(50, 21);
  RaiseMinimumHeight();
}

int TVexaSpinEdit::ValueInteger() const {
  const double whole = std::nearbyint(Value());
  if (whole >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (whole <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(whole);
}

double TVexaSpinEdit::UnparsableInteger() { return static_cast<double>(ValueInteger()); }

void TVexaSpinEdit::CharRefused() { QApplication::beep(); }

void TVexaSpinEdit::RaiseMinimumHeight() {
  const int text = fontMetrics().height();
  const int system = QFontMetrics(QApplication::font()).height();
  constexpr int kBorder = 1;
  setMinimumHeight(text + std::min(system, text) / 4 + 4 * kBorder + 2);
}

void TVexaSpinEdit::changeEvent(QEvent* event) {
  TVexaCustomNumberEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) RaiseMinimumHeight();
}

void TVexaSpinEdit::keyPressEvent(QKeyEvent* event) {
  try {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
      if (isReadOnly())
        QApplication::beep();
      else
        SetValue(Value() + (event->key() == Qt::Key_Up ? Increment() : -Increment()));
      event->accept();
      return;
    }
    if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) &&
        (!FEditorEnabled || isReadOnly())) {
      event->accept();
      return;
    }
  } catch (...) {
  }
  TVexaCustomNumberEdit::keyPressEvent(event);
}

void TVexaSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  const bool editable = FEditorEnabled && !isReadOnly();
  for (QAction* action : menu->actions()) {
    const QString name = action->objectName();
    if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut"))
      action->setEnabled(editable && action->isEnabled());
  }
  menu->exec(event->globalPos());
}

void TVexaSpinEdit::focusInEvent(QFocusEvent* event) {
  TVexaCustomNumberEdit::focusInEvent(event);
  // Coming back from a context menu is no new focus.
  if (FAutoSelect && event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
    selectAll();
}

void TVexaSpinEdit::focusOutEvent(QFocusEvent* event) {
  TVexaCustomNumberEdit::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason) return;
  try {
    if (ClampValue(Value()) != Value()) SetValue(Value());
  } catch (...) {
  }
}

}  // namespace vexa
