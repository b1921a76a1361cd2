// The modal progress window of the job collection.
#include "host/CollectorWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "host/CollectorForm.h"

namespace vexa {

TCollectorFm::TCollectorFm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Vexa"));
  setFixedSize(300, 35);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(10, 10, 280, 16);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  Timer1 = new QTimer(this);
  Timer1->setInterval(10);
  connect(Timer1, &QTimer::timeout, this, &TCollectorFm::Timer1Timer);
}

void TCollectorFm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect area = s->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // Start once the modal loop runs, so that the window is up while the collection works.
  if (!FStarted) QTimer::singleShot(0, this, &TCollectorFm::FormActivate);
}

void TCollectorFm::FormActivate() {
  if (FStarted) return;
  FStarted = true;
  Timer1->start();
  CanClose = false;
  FCollecting = true;
  try {
    CollectJobFromSelection([this](int position) {
      ProgressBar1->setValue(position);
      QCoreApplication::processEvents();
    });
  } catch (...) {
    // The command reads CollectedJob afterwards; an empty job is its signal.
  }
  FCollecting = false;
  repaint();
}

void TCollectorFm::Timer1Timer() {
  CanClose = true;
  // A tick during the collection only marks the window closable; the next one closes it.
  if (FCollecting) return;
  Timer1->stop();
  accept();
}

void TCollectorFm::closeEvent(QCloseEvent* event) {
  if (!CanClose || FCollecting) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TCollectorFm::reject() {
  if (!CanClose || FCollecting) return;
  QDialog::reject();
}

void RunCollectorWindow(QWidget* parent) {
  TCollectorFm form(parent);
  form.exec();
}

}  // namespace vexa
