// The modal wait window of the selection collector.
#include "host/ShapesClassForm.h"

#include <QLabel>
#include <QVBoxLayout>

#include "host/SelectionCollector.h"

namespace vexa {

// Shows a modal wait window whose base class calls RunWork once the event loop runs, filling the
// caller's list by reference.
TShapeClassFm::TShapeClassFm(TVexaShapes& Shapes, QWidget* parent) : TWorkWindow(200, 50, parent), FShapes(Shapes) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  Label1 = new QLabel(QStringLiteral("Wait..."), this);
  Label1->setAlignment(Qt::AlignCenter);
  layout->addWidget(Label1);
}

void TShapeClassFm::RunWork() { CollectDataFromSelection(FShapes, true, false); }

void CollectShapes(TVexaShapes& Shapes, QWidget* parent) {
  TShapeClassFm form(Shapes, parent);
  // A failed collection also ends in accept(), so the dialog result tells nothing and is dropped.
  form.exec();
}

}  // namespace vexa
