// The stepping number field: a number field whose value the arrow keys step, without spin buttons.
#pragma once

#include "ui/VexaNumericEdit.h"

namespace vexa {

// Up and Down step Value by Increment; refused keys beep; errors are swallowed silently.
class TVexaSpinEdit : public TVexaCustomNumberEdit {
  Q_OBJECT

 public:
  explicit TVexaSpinEdit(QWidget* parent = nullptr);

  // Stored only; the field shows no spin buttons.
  bool HideSpin() const { return FHideSpin; }
  void SetHideSpin(bool on) { FHideSpin = on; }
  double Increment() const { return FIncrement; }
  void SetIncrement(double step) { FIncrement = step; }
  // Paste and cut are allowed only while true.
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool on) { FEditorEnabled = on; }
  // Selects the whole text when the focus arrives other than by a mouse press.
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool on) { FAutoSelect = on; }
  // Value rounded to the nearest integer, ties to even.
  int ValueInteger() const;

 protected:
  const char* ClassName() const override { return "TVexaSpinEdit"; }
  void Crashed(const char* /*operation*/) override {}
  double UnparsableInteger() override;
  void CharRefused() override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void RaiseMinimumHeight();

  bool FHideSpin = false;
  double FIncrement = 1.0;
  bool FEditorEnabled = true;
  bool FAutoSelect = true;
};

}  // namespace vexa
