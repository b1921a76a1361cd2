// The small modal wait window that runs the selection collector (Qt).
#pragma once

#include <QDialog>

class QCloseEvent;
class QLabel;
class QShowEvent;
class QTimer;

namespace vexa {

class TVexaShapes;

// Caption "Vexa", client area 200 x 50, fixed, on top, tool window, centred. Once shown
// modally it runs CollectDataFromSelection(true, false) on its list (escaping errors
// swallowed) and closes itself on the next tick of its timer.
class TShapeClassFm : public QDialog {
  Q_OBJECT

 public:
  // Shapes is filled by the collection; it must outlive the window.
  explicit TShapeClassFm(TVexaShapes& Shapes, QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;   // "Wait...", centred over the client area
  QTimer* Timer1 = nullptr;   // 10 ms, disabled until the collection starts
  bool CanClose = true;       // false while the collection runs

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void FormActivate();
  void Timer1Timer();
  TVexaShapes& FShapes;
  bool FStarted = false;
};

// Creates TShapeClassFm, shows it modally until the collection into Shapes is done, frees it.
// The tools pass a new, empty list and read ShapeCount afterwards.
void CollectShapes(TVexaShapes& Shapes, QWidget* parent = nullptr);

}  // namespace vexa
