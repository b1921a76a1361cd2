// The stepping number field.
#include "ui/VexaNumericEditSpin.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <memory>

#include "geometry/NumberRules.h"

namespace vexa {

// Lets the arrow keys step a number and hands the remaining keys to the base class filter. Both
// stepping and the correction on losing focus go through SetValue, which clamps the number and
// rewrites the text. The read-only and editor-enabled flags are checked for the paste and cut
// shortcuts and again for the context menu.
TVexaSpinEdit::TVexaSpinEdit(QWidget* parent) : TVexaCustomNumberEdit(vtFloat, parent) {
  // StopCheck keeps this first write from being parsed as typed input.
  FStopCheck = true;
  setText(QStringLiteral("0"));
  FStopCheck = false;
  resize(50, 21);
  RaiseMinimumHeight();
}

int TVexaSpinEdit::ValueInteger() const { return static_cast<int>(Round(Value())); }

double TVexaSpinEdit::UnparsableInteger() { return static_cast<double>(ValueInteger()); }

void TVexaSpinEdit::CharRefused() { QApplication::beep(); }

void TVexaSpinEdit::RaiseMinimumHeight() {
  const int text = fontMetrics().height();
  const int system = QFontMetrics(QApplication::font()).height();
  constexpr int kBorder = 1;
  // With both fonts 16 pixels high this gives 16 + 4 + 4 + 2 = 26.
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
    // Keeping the action's own state leaves cut disabled when nothing is selected.
    if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut"))
      action->setEnabled(editable && action->isEnabled());
  }
  menu->exec(event->globalPos());
}

void TVexaSpinEdit::focusInEvent(QFocusEvent* event) {
  TVexaCustomNumberEdit::focusInEvent(event);
  if (FAutoSelect && event->reason() != Qt::MouseFocusReason) selectAll();
}

void TVexaSpinEdit::focusOutEvent(QFocusEvent* event) {
  TVexaCustomNumberEdit::focusOutEvent(event);
  try {
    // The range setters only store a bound, so a value may lie outside it until now: 25 in a range
    // of 0 to 10 becomes 10.
    if (ClampValue(Value()) != Value()) SetValue(Value());
  } catch (...) {
  }
}

}  // namespace vexa
