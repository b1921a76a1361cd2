// The small modal wait window that runs the selection collector (Qt).
#pragma once

#include "host/WorkWindow.h"

class QLabel;

namespace vexa {

class TVexaShapes;

// Client area 200 x 50 with "Wait..."; runs CollectDataFromSelection(true, false) on its list.
class TShapeClassFm : public TWorkWindow {
  Q_OBJECT

 public:
  // Shapes is filled by the collection; it must outlive the window.
  explicit TShapeClassFm(TVexaShapes& Shapes, QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;  // "Wait...", centred over the client area

 protected:
  void RunWork() override;

 private:
  TVexaShapes& FShapes;
};

// Creates TShapeClassFm, shows it modally until the collection into Shapes is done, frees it.
// The tools pass a new, empty list and read ShapeCount afterwards.
void CollectShapes(TVexaShapes& Shapes, QWidget* parent = nullptr);

}  // namespace vexa
