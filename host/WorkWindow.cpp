// The modal window that runs one piece of work.
#include "host/WorkWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace vexa {

std::function<void(int position)> BarProgress(QProgressBar* bar) {
  QElapsedTimer last;
  last.start();
  return [bar, last](int position) mutable {
    if (position == bar->value() && last.elapsed() < 20) return;
    bar->setValue(position);
    QCoreApplication::processEvents();
    last.restart();
  };
}

TWorkWindow::TWorkWindow(int clientWidth, int clientHeight, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Vexa"));
  setFixedSize(clientWidth, clientHeight);
  Timer1 = new QTimer(this);
  Timer1->setInterval(10);
  connect(Timer1, &QTimer::timeout, this, &TWorkWindow::Timer1Timer);
}

void TWorkWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect area = s->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // Start once the modal loop runs, so that the window is up while the work runs.
  if (!FStarted) QTimer::singleShot(0, this, &TWorkWindow::FormActivate);
}

void TWorkWindow::FormActivate() {
  if (FStarted) return;
  FStarted = true;
  Timer1->start();
  CanClose = false;
  FWorking = true;
  try {
    RunWork();
  } catch (...) {
    // The caller reads what the work left; an empty result is its signal.
  }
  FWorking = false;
  repaint();
}

void TWorkWindow::Timer1Timer() {
  CanClose = true;
  // A tick while the work lets messages run only marks the window closable; the next one closes it.
  if (FWorking) return;
  Timer1->stop();
  accept();
}

void TWorkWindow::closeEvent(QCloseEvent* event) {
  if (!CanClose || FWorking) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TWorkWindow::reject() {
  if (!CanClose || FWorking) return;
  QDialog::reject();
}

}  // namespace vexa
