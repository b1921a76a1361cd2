// The modal progress window that runs the job collection (Qt).
#pragma once

#include "host/WorkWindow.h"

class QProgressBar;

namespace vexa {

// Client area 300 x 35. Runs CollectJobFromSelection with its progress on ProgressBar1.
class TCollectorFm : public TWorkWindow {
  Q_OBJECT

 public:
  explicit TCollectorFm(QWidget* parent = nullptr);

  QProgressBar* ProgressBar1 = nullptr;  // at 10, 10, 280 x 16, range 0..100

 protected:
  void RunWork() override;
};

// Creates TCollectorFm, shows it modally until the collection is done, and frees it.
// CollectedJob holds the result.
void RunCollectorWindow(QWidget* parent = nullptr);

}  // namespace vexa
