// The modal progress window that runs the job collection (Qt).
#pragma once

#include <QDialog>

class QProgressBar;
class QShowEvent;
class QTimer;

namespace vexa {

// Caption "Vexa", client area 300 x 35, fixed, on top, tool window. Once shown modally it runs
// CollectJobFromSelection (errors swallowed) and closes itself on the next tick of its timer.
class TCollectorFm : public QDialog {
  Q_OBJECT

 public:
  explicit TCollectorFm(QWidget* parent = nullptr);

  QProgressBar* ProgressBar1 = nullptr;  // at 10, 10, 280 x 16, range 0..100
  QTimer* Timer1 = nullptr;              // 10 ms, disabled until the collection starts
  bool CanClose = true;                  // false while the collection runs

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void FormActivate();
  void Timer1Timer();
  bool FStarted = false;
  bool FCollecting = false;
};

// Creates TCollectorFm, shows it modally until the collection is done, and frees it.
// CollectedJob holds the result.
void RunCollectorWindow(QWidget* parent = nullptr);

}  // namespace vexa
