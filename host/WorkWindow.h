// A small modal window that runs one piece of work once it is shown and then closes itself (Qt).
#pragma once

#include <QDialog>
#include <functional>

class QCloseEvent;
class QProgressBar;
class QShowEvent;
class QTimer;

namespace vexa {

// A progress callback (0 .. 100) that shows the position on bar and lets pending events run:
// when the shown value changes, and otherwise at most every 20 ms, so that long work keeps its
// window alive without spending its time in the event loop.
std::function<void(int position)> BarProgress(QProgressBar* bar);

// Caption "Vexa", fixed client area, on top, tool window, centred on the screen. Once the modal
// loop runs it starts Timer1, runs the work (an escaping error is swallowed: the caller reads
// what the work left) and closes on the first tick after the work has returned.
class TWorkWindow : public QDialog {
  Q_OBJECT

 public:
  QTimer* Timer1 = nullptr;  // 10 ms, disabled until the work starts
  bool CanClose = true;      // false until a tick arrives after the work started

 protected:
  TWorkWindow(int clientWidth, int clientHeight, QWidget* parent);
  // The work; it may let pending window messages run.
  virtual void RunWork() = 0;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void FormActivate();
  void Timer1Timer();
  bool FStarted = false;
  bool FWorking = false;
};

}  // namespace vexa
