// The small dialog window every message uses, and the Qt back end of the dialogs built on it.
#pragma once

#include <QDialog>

#include "ui/VexaDialogs.h"

class QPushButton;

namespace vexa {

// Fixed-size, top-most tool window with the caption "Vexa". Escape and the close box end it with
// mrNo; Return presses the focused button only (there is no default button).
class TDialogFm : public QDialog {
  Q_OBJECT

 public:
  explicit TDialogFm(QWidget* parent = nullptr);
  // A button of 75 x 25 pixels at (left, top) that ends the dialog with modalResult.
  QPushButton* AddButton(const QString& caption, int left, int top, int modalResult, const QString& name);
  // Fixes the client size and centres the window on its screen.
  void SetClientSize(int width, int height);

 public slots:
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// Dialogs as Qt windows; texts are shown as given (callers translate).
class TQtDialogs : public TDialogBackend {
 public:
  bool ShowInfo(const std::string& text) override;
  int ShowMessageDlg(const std::string& text, const std::string& caption, int kind) override;
  std::string InputValue(const std::string& caption, const std::string& prompt,
                         const std::string& defaultValue) override;
};

}  // namespace vexa
