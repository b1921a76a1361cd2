// The wait window of the selection collector on the offscreen platform: it runs the collection
// modally, cannot be closed while it works, and closes itself afterwards.
#include "host/ShapesClassForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "../FakeAutomation.h"
#include "host/CollectorForm.h"
#include "host/SelectionCollector.h"
#include "ui/VexaDialogs.h"

namespace vexa {
namespace {

// An item that, while it is read, tries to close the window that collects it.
class TClosingItem : public fake::Path {
 public:
  // Runs inside the collector's own call, which lets a test act in the middle of a collection.
  // Left empty, the item behaves as a plain path.
  std::function<void()> OnRead;
  ai::TPointArray Position() const override {
    if (OnRead) OnRead();
    return fake::Path::Position();
  }
};

// The document starts without items and each test adds what it needs. Dialogs records messages
// instead of showing them, so no message box can block a run.
class ShapesClassForm : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogs = std::make_shared<TRecordingDialogs>();
    SetDialogBackend(Dialogs);
    App = std::make_shared<fake::Application>();
    App->Doc = std::make_shared<fake::Document>();
    SetHostApplication(App);
  }
  void TearDown() override { SetHostApplication(nullptr); }
  std::shared_ptr<TRecordingDialogs> Dialogs;
  std::shared_ptr<fake::Application> App;
};

TEST_F(ShapesClassForm, LayoutOfTheWindow) {
  TVexaShapes shapes;
  TShapeClassFm form(shapes);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Vexa"));
  EXPECT_EQ(form.size(), QSize(200, 50));
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form.windowFlags() & Qt::Tool, Qt::Tool);
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Wait..."));
  EXPECT_EQ(form.Label1->alignment(), Qt::AlignCenter);
  EXPECT_EQ(form.Timer1->interval(), 10);
  // Constructing the window must not start the collection.
  EXPECT_FALSE(form.Timer1->isActive());
}

TEST_F(ShapesClassForm, CollectsModallyAndClosesItself) {
  TVexaShapes shapes;
  TShapeClassFm form(shapes);
  bool expired = false;
  // Frees a modal loop that nobody ended, so a fault fails the test after 10 s instead of hanging
  // it. CanClose is set before done() so that the window lets itself be closed. With the form as
  // context, the timer dies with it.
  QTimer::singleShot(10000, &form, [&] {
    expired = true;
    form.CanClose = true;
    form.done(QDialog::Rejected);
  });
  bool modal = false;
  // Both flags start at the value the test rejects, so it also fails if the item is never read.
  bool closable = true;
  auto item = std::make_shared<TClosingItem>();
  item->Corner(0, 0).Corner(72, 0);
  item->OnRead = [&] {
    modal = QApplication::activeModalWidget() == &form;
    // Taken before the close attempts below, so it shows the state during the collection.
    closable = form.CanClose;
    // Escape and a close request while collecting must not end the window early.
    QTest::keyClick(&form, Qt::Key_Escape);
    form.close();
  };
  // Read after the close attempts: its presence in the result proves that the collection went on
  // to the end.
  auto second = std::make_shared<fake::Path>();
  second->Corner(0, 10).Corner(10, 10);
  App->Doc->Items = {item, second};
  const int result = form.exec();
  EXPECT_FALSE(expired);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(closable);
  EXPECT_TRUE(form.CanClose);
  ASSERT_EQ(shapes.ShapeCount(), 2);
  // 72 points are one inch, 25.4 mm.
  EXPECT_NEAR(shapes.Shapes(0)->Curve()->Paths(0)->Segments(0)->EndNode().X, 25.4, 1e-12);
}

TEST_F(ShapesClassForm, EmptySelectionStillCloses) {
  TVexaShapes shapes;
  QElapsedTimer clock;
  clock.start();
  CollectShapes(shapes);
  // A window that fails to close by itself would run past this limit.
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(shapes.ShapeCount(), 0);
  ASSERT_EQ(Dialogs->Calls.size(), 1u);
  EXPECT_EQ(Dialogs->Calls[0].Text, "Select shapes.");
}

TEST_F(ShapesClassForm, AnEscapingErrorIsSwallowed) {
  App->Doc->Items = {std::make_shared<fake::Path>()};
  struct TFailingApp : fake::Application {
    // Stands for a host that fails when its settings are read.
    int CoordinateSystem() const override { throw ai::AutomationError("no setting"); }
  };
  auto app = std::make_shared<TFailingApp>();
  app->Doc = App->Doc;
  App = app;
  SetHostApplication(app);
  TVexaShapes shapes;
  // Content from before the failing run: a count of 0 afterwards would mean that the list was
  // cleared, 2 that the item was added.
  shapes.AddShapeLine(0, 0, 1, 1, true);
  CollectShapes(shapes);
  EXPECT_EQ(shapes.ShapeCount(), 1) << "the list keeps its previous content";
}

}  // namespace
}  // namespace vexa
