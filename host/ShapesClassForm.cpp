// The modal wait window of the selection collector.
#include "host/ShapesClassForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "host/SelectionCollector.h"

namespace vexa {

TShapeClassFm::TShapeClassFm(TVexaShapes& Shapes, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FShapes(Shapes) {
  setWindowTitle(QStringLiteral("Vexa"));
  setFixedSize(200, 50);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  Label1 = new QLabel(QStringLiteral("Wait..."), this);
  Label1->setAlignment(Qt::AlignCenter);
  layout->addWidget(Label1);
  Timer1 = new QTimer(this);
  Timer1->setInterval(10);
  connect(Timer1, &QTimer::timeout, this, &TShapeClassFm::Timer1Timer);
}

void TShapeClassFm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect area = s->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // Start once the modal loop runs, so that "Wait..." is up while the collection works.
  if (!FStarted) QTimer::singleShot(0, this, &TShapeClassFm::FormActivate);
}

void TShapeClassFm::FormActivate() {
  if (FStarted) return;
  FStarted = true;
  Timer1->start();
  CanClose = false;
  try {
    CollectDataFromSelection(FShapes, true, false);
  } catch (...) {
    // The tools read ShapeCount; an empty list is their signal.
  }
  repaint();
  // The collection does not process events, so the timer ticks only after it is done.
}

void TShapeClassFm::Timer1Timer() {
  CanClose = true;
  Timer1->stop();
  accept();
}

void TShapeClassFm::closeEvent(QCloseEvent* event) {
  if (!CanClose) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TShapeClassFm::reject() {
  if (!CanClose) return;
  QDialog::reject();
}

void CollectShapes(TVexaShapes& Shapes, QWidget* parent) {
  TShapeClassFm form(Shapes, parent);
  form.exec();
}

}  // namespace vexa
