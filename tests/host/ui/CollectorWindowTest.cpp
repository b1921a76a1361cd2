// The progress window of the job collection on the offscreen platform: it runs the collection
// modally and closes itself.
#include "host/CollectorWindow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "../FakeAutomation.h"
#include "host/CollectorForm.h"
#include "ui/VexaDialogs.h"

namespace vexa {
namespace {

class CollectorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDialogBackend(std::make_shared<TRecordingDialogs>());
    App = std::make_shared<fake::Application>();
    App->Doc = std::make_shared<fake::Document>();
    for (int i = 0; i < 200; ++i) {
      auto p = std::make_shared<fake::Path>();
      p->Corner(i, 0).Corner(i + 5, 5);
      App->Doc->Items.push_back(p);
    }
    SetHostApplication(App);
    CollectedJob = TShapeData{};
  }
  void TearDown() override { SetHostApplication(nullptr); }
  // Ends a modal loop that nobody closed, so that a fault fails the test instead of hanging it.
  static void Deadline(TCollectorFm& form, bool& expired) {
    QTimer::singleShot(10000, &form, [&form, &expired] {
      expired = true;
      form.CanClose = true;
      form.done(QDialog::Rejected);
    });
  }
  std::shared_ptr<fake::Application> App;
};

TEST_F(CollectorWindow, LayoutOfTheWindow) {
  TCollectorFm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Vexa"));
  EXPECT_EQ(form.size(), QSize(300, 35));
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form.windowFlags() & Qt::Tool, Qt::Tool);
  EXPECT_EQ(form.ProgressBar1->geometry(), QRect(10, 10, 280, 16));
  EXPECT_EQ(form.Timer1->interval(), 10);
  EXPECT_FALSE(form.Timer1->isActive());
}

TEST_F(CollectorWindow, RunsTheCollectionModallyAndClosesItself) {
  TCollectorFm form;
  bool expired = false;
  Deadline(form, expired);
  bool modalDuringCollection = false;
  int maxPosition = -1;
  QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
    maxPosition = std::max(maxPosition, value);
    if (value == 50) {
      modalDuringCollection = QApplication::activeModalWidget() == &form;
      // Escape and a close request while collecting must not end the window early (a timer tick
      // may already have marked it closable: the modal loop still waits for the collection).
      QTest::keyClick(&form, Qt::Key_Escape);
      form.close();
    }
  });
  const int result = form.exec();
  EXPECT_FALSE(expired);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(modalDuringCollection);
  EXPECT_EQ(maxPosition, 99);
  EXPECT_TRUE(form.CanClose);
  EXPECT_EQ(CollectedJob.count, 200);
}

TEST_F(CollectorWindow, EmptySelectionStillCloses) {
  App->Doc->Items.clear();
  auto dialogs = std::make_shared<TRecordingDialogs>();
  SetDialogBackend(dialogs);
  QElapsedTimer clock;
  clock.start();
  RunCollectorWindow();
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(CollectedJob.count, 0);
  ASSERT_EQ(dialogs->Calls.size(), 1u);
  EXPECT_EQ(dialogs->Calls[0].Text, "Select objects!");
}

}  // namespace
}  // namespace vexa

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    static const char* dir = "/tmp/vexa-host-ui-runtime";
    mkdir(dir, 0700);
    setenv("XDG_RUNTIME_DIR", dir, 1);
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
