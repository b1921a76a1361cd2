// The modal progress window of the job collection.
#include "host/CollectorWindow.h"

#include <QProgressBar>

#include "host/CollectorForm.h"

namespace vexa {

// Runs the job collection inside a modal dialog; the result stays in CollectedJob after the form
// is gone.
TCollectorFm::TCollectorFm(QWidget* parent) : TWorkWindow(300, 35, parent) {
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(10, 10, 280, 16);
  // Item 8 of 8 reports 7 * 100 / 8 = 87, so collecting never fills the bar.
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
}

void TCollectorFm::RunWork() { CollectJobFromSelection(BarProgress(ProgressBar1)); }

void RunCollectorWindow(QWidget* parent) {
  TCollectorFm form(parent);
  form.exec();
}

}  // namespace vexa
