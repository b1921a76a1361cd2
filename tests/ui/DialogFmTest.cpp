// The Qt dialogs on real widgets: results of every way out, layout read from the widgets.
#include "ui/DialogFm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace vexa {
namespace {

// Acts on the next modal dialog once it is shown. A deadline closes a dialog that nobody ends
// and marks the test failed, so that no test can hang.
class TModalDriver {
 public:
  // Must be created before the call that opens the dialog: that call blocks, and the timers
  // started here fire only in the dialog's event loop. The driver has to stay in scope until the
  // call returns.
  explicit TModalDriver(std::function<void(TDialogFm&)> act) : FAct(std::move(act)) {
    FDeadline.setSingleShot(true);
    // Ending the dialog gives control back to the blocked test, and FTimedOut then lets the
    // destructor report the failure.
    QObject::connect(&FDeadline, &QTimer::timeout, [this] {
      FTimedOut = true;
      if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dlg->done(-1);
    });
    FDeadline.start(10000);
    Poll();
  }
  // Reports only a timeout. Whether the action ran at all is a separate question, answered by
  // Acted().
  ~TModalDriver() { EXPECT_FALSE(FTimedOut) << "the dialog was not closed in time"; }
  bool Acted() const { return FActed; }

 private:
  // Looks every 5 ms, each shot starting the next until the dialog is active. FDeadline is the
  // context object, so a shot still pending when the driver is destroyed is dropped and never uses
  // a dead driver.
  void Poll() {
    QTimer::singleShot(5, &FDeadline, [this] {
      auto* dlg = qobject_cast<TDialogFm*>(QApplication::activeModalWidget());
      // Keys reach the dialog the way a user's would only once its window is active.
      if (!dlg || !dlg->isActiveWindow()) {
        // After a timeout the polling stops, so the action cannot run on a later dialog.
        if (!FTimedOut) Poll();
        return;
      }
      // No new shot is started from here on, so the action runs at most once per driver.
      FActed = true;
      FAct(*dlg);
    });
  }

  std::function<void(TDialogFm&)> FAct;
  QTimer FDeadline;
  bool FTimedOut = false;
  bool FActed = false;
};

// Finds a widget by its object name. A missing one marks the test failed but returns null, so
// callers have to check before they use it.
template <typename T>
T* Child(TDialogFm& dlg, const char* name) {
  T* w = dlg.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// With the button missing nothing is clicked, and the driver's deadline ends the dialog.
void Click(TDialogFm& dlg, const char* name) {
  if (auto* b = Child<QPushButton>(dlg, name)) QTest::mouseClick(b, Qt::LeftButton);
}

// Sends the key to the widget with the focus, as a real key press would go, or to the dialog when
// none has it.
void PressKey(TDialogFm& dlg, Qt::Key key) {
  QWidget* target = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
  QTest::keyClick(target, key);
}

void Escape(TDialogFm& dlg) { PressKey(dlg, Qt::Key_Escape); }
void CloseBox(TDialogFm& dlg) { dlg.close(); }

// The window every dialog is built on.
void ExpectWindowLook(TDialogFm& dlg, const char* caption) {
  EXPECT_EQ(dlg.windowTitle().toStdString(), caption);
  const Qt::WindowFlags f = dlg.windowFlags();
  EXPECT_TRUE(f.testFlag(Qt::WindowStaysOnTopHint));
  // The mask compares the whole window type. Testing the flag alone would also accept
  // Qt::SplashScreen, which contains the bits of Qt::Tool.
  EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());  // not resizable
  EXPECT_EQ(dlg.width(), 300);
  EXPECT_TRUE(dlg.isModal());
  const QRect area = dlg.screen()->availableGeometry();
  // Centred in the area that panels leave free, with the same whole-number halving: in an area
  // 1920 wide that starts at 0, x is (1920 - 300) / 2 = 810.
  EXPECT_EQ(dlg.pos(), QPoint(area.left() + (area.width() - dlg.width()) / 2,
                              area.top() + (area.height() - dlg.height()) / 2));
}

TEST(DialogFm, DesignedWindow) {
  TDialogFm dlg;
  // The bare form is 301 wide; the dialogs that TQtDialogs builds from it are 300.
  EXPECT_EQ(dlg.size(), QSize(301, 218));
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Vexa");
  EXPECT_EQ(dlg.font().pointSize(), 8);
}

TEST(QtDialogs, ShowInfoLayoutAndResults) {
  TQtDialogs qt;
  const std::string shortText = "Select objects!";
  const std::string longText =
      "The selected objects lie partly outside the media and were shifted back onto it before cutting.";
  for (const std::string& text : {shortText, longText}) {
    SCOPED_TRACE(text);
    TModalDriver driver([&](TDialogFm& dlg) {
      ExpectWindowLook(dlg, "Vexa");
      QLabel* label = Child<QLabel>(dlg, "lblText");
      QPushButton* ok = Child<QPushButton>(dlg, "btnOK");
      // ASSERT leaves only this lambda, not the test. The dialog then stays open until the
      // deadline.
      ASSERT_TRUE(label && ok);
      EXPECT_EQ(label->text().toStdString(), text);
      EXPECT_TRUE(label->wordWrap());
      EXPECT_EQ(label->y(), 10);
      EXPECT_LE(label->width(), 260);
      // Centred on 150, half the dialog's width, with the label's width halved to a whole number:
      // a label 201 wide starts at 150 - 100 = 50.
      EXPECT_EQ(label->x(), 150 - label->width() / 2);
      EXPECT_EQ(ok->text().toStdString(), "OK");
      EXPECT_EQ(ok->geometry(), QRect(113, label->height() + 30, 75, 25));
      // The heights follow the text: a label 14 high puts the button at 44 and makes the dialog 44
      // + 25 + 6 = 75 high.
      EXPECT_EQ(dlg.height(), ok->y() + 25 + 6);
      // No default button, so Return presses OK only when OK has the focus.
      EXPECT_FALSE(ok->isDefault());
      EXPECT_FALSE(ok->autoDefault());
      Click(dlg, "btnOK");
    });
    EXPECT_TRUE(qt.ShowInfo(text));
    EXPECT_TRUE(driver.Acted());
  }
  // The long text wraps onto more lines than the short one.
  int shortHeight = 0, longHeight = 0;
  for (auto [text, height] : {std::pair{&shortText, &shortHeight}, std::pair{&longText, &longHeight}}) {
    // A lambda cannot capture a structured binding by reference in C++17, so the pointer is copied
    // into h.
    TModalDriver driver([&, h = height](TDialogFm& dlg) {
      *h = dlg.height();
      Escape(dlg);
    });
    EXPECT_FALSE(qt.ShowInfo(*text));
  }
  EXPECT_GT(longHeight, shortHeight);
  {
    TModalDriver driver(CloseBox);
    EXPECT_FALSE(qt.ShowInfo("x"));
  }
}

TEST(QtDialogs, MessageDialogResults) {
  TQtDialogs qt;
  struct Case {
    const char* Name;
    int Kind;
    std::function<void(TDialogFm&)> Act;
    int Expected;
  };
  // The same btnOK gives mrOk for kind 1 and mrYes for kinds 2 and 3. Escape gives mrNo even for
  // kind 1, which has no such answer to click.
  const Case cases[] = {
      {"OK", 1, [](TDialogFm& d) { Click(d, "btnOK"); }, mrOk},
      {"Escape on OK", 1, Escape, mrNo},
      {"Yes", 2, [](TDialogFm& d) { Click(d, "btnOK"); }, mrYes},
      {"No", 2, [](TDialogFm& d) { Click(d, "btnNo"); }, mrNo},
      {"Escape", 2, Escape, mrNo},
      {"close box", 2, CloseBox, mrNo},
      {"kind 3 Yes", 3, [](TDialogFm& d) { Click(d, "btnOK"); }, mrYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets its own driver, whose destructor checks the deadline at the end of the round.
    TModalDriver driver(c.Act);
    EXPECT_EQ(qt.ShowMessageDlg("Overwrite the profile?", "Profiles", c.Kind), c.Expected);
  }
}

TEST(QtDialogs, MessageDialogLayout) {
  TQtDialogs qt;
  TModalDriver yesNo([](TDialogFm& dlg) {
    ExpectWindowLook(dlg, "Profiles");
    QLabel* label = Child<QLabel>(dlg, "lblText");
    QPushButton* yes = Child<QPushButton>(dlg, "btnOK");
    QPushButton* no = Child<QPushButton>(dlg, "btnNo");
    ASSERT_TRUE(label && yes && no);
    const int top = label->height() + 30;
    EXPECT_EQ(yes->text().toStdString(), "Ja");
    EXPECT_EQ(no->text().toStdString(), "No");
    // The pair is centred: 72 + 75 + 6 of gap = 153 for the second button, which ends at 228 and
    // leaves 72 on the right as well.
    EXPECT_EQ(yes->geometry(), QRect(72, top, 75, 25));
    EXPECT_EQ(no->geometry(), QRect(153, top, 75, 25));
    EXPECT_EQ(dlg.height(), top + 25 + 6);
    // Return presses the focused button, the first one.
    EXPECT_EQ(dlg.focusWidget(), yes);
    PressKey(dlg, Qt::Key_Return);
  });
  // The captions are shared by all dialogs, so the old one is put back before the result is
  // checked. Changing it after the driver was created is in time, as the driver acts only once the
  // dialog is up.
  const std::string savedYes = ButtonCaptions[0];
  ButtonCaptions[0] = "Ja";
  const int result = qt.ShowMessageDlg("Overwrite?", "Profiles", 2);
  ButtonCaptions[0] = savedYes;
  EXPECT_EQ(result, mrYes);
}

TEST(QtDialogs, MarkupIsShownAsText) {
  TQtDialogs qt;
  TModalDriver driver([](TDialogFm& dlg) {
    QLabel* label = Child<QLabel>(dlg, "lblText");
    ASSERT_TRUE(label);
    // With Qt's default, automatic detection, the b tags would be taken as markup and vanish from
    // the path.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    Click(dlg, "btnOK");
  });
  EXPECT_EQ(qt.ShowMessageDlg("Cannot open <b>/tmp/a&b.plt</b>", "Vexa", 1), mrOk);
}

TEST(QtDialogs, CarriageReturnBreaksTheLine) {
  TQtDialogs qt;
  int oneLine = 0;
  int twoLines = 0;
  TModalDriver first([&](TDialogFm& dlg) {
    oneLine = Child<QLabel>(dlg, "lblText")->height();
    Click(dlg, "btnOK");
  });
  EXPECT_TRUE(qt.ShowInfo("WinAPI error"));
  TModalDriver second([&](TDialogFm& dlg) {
    QLabel* label = Child<QLabel>(dlg, "lblText");
    // The carriage return becomes a line feed; the space before it stays.
    EXPECT_EQ(label->text(), QStringLiteral("WinAPI error \nWrong Plotter name"));
    twoLines = label->height();
    Click(dlg, "btnOK");
  });
  EXPECT_TRUE(qt.ShowInfo("WinAPI error \rWrong Plotter name"));
  EXPECT_GT(twoLines, oneLine);
}

TEST(QtDialogs, InputValue) {
  TQtDialogs qt;
  struct Case {
    const char* Name;
    std::function<void(TDialogFm&)> Finish;
    std::string Expected;
  };
  const Case cases[] = {
      {"OK", [](TDialogFm& d) { Click(d, "btnOK"); }, "New name"},
      {"Escape", Escape, ""},
      {"close box", CloseBox, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TModalDriver driver([&](TDialogFm& dlg) {
      ExpectWindowLook(dlg, "Profiles");
      QLabel* label = Child<QLabel>(dlg, "lblText");
      QLineEdit* edit = Child<QLineEdit>(dlg, "edtValue");
      QPushButton* ok = Child<QPushButton>(dlg, "btnOK");
      ASSERT_TRUE(label && edit && ok);
      EXPECT_EQ(label->text().toStdString(), "Enter profile name");
      EXPECT_EQ(label->pos(), QPoint(20, 10));
      EXPECT_FALSE(label->wordWrap());
      EXPECT_EQ(edit->text().toStdString(), "Profile 1");
      EXPECT_EQ(edit->geometry(), QRect(20, 30, 260, edit->height()));
      // The height of the edit depends on the style, so the rest is measured from it: an edit 20
      // high puts the button at 60 and makes the dialog 60 + 25 + 10 = 95 high.
      EXPECT_EQ(ok->geometry(), QRect(113, 30 + edit->height() + 10, 75, 25));
      EXPECT_EQ(dlg.height(), ok->y() + 25 + 10);
      EXPECT_EQ(dlg.focusWidget(), edit);
      // Without the selection the typed text would be added to the old name instead of replacing
      // it.
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("New name"));
      // Return in the edit does not confirm.
      QTest::keyClick(edit, Qt::Key_Return);
      EXPECT_TRUE(dlg.isVisible());
      // A result of 0 with the dialog still visible shows that Return has not ended it.
      EXPECT_EQ(dlg.result(), 0);
      c.Finish(dlg);
    });
    // Escape and the close box give an empty string even though the edit already holds the new
    // name by then.
    EXPECT_EQ(qt.InputValue("Profiles", "Enter profile name", "Profile 1"), c.Expected);
  }
}

TEST(QtDialogs, ThroughTheInstalledBackend) {
  SetDialogBackend(std::make_shared<TQtDialogs>());
  TModalDriver driver([](TDialogFm& dlg) { Click(dlg, "btnNo"); });
  // The free function has to reach the installed backend: the driver finds a real dialog only if
  // it does.
  EXPECT_EQ(ShowMessageDlg("Delete?", "Vexa", 2), mrNo);
  // Takes the Qt dialogs out again, so that they do not stay installed for later tests.
  SetDialogBackend(nullptr);
}

}  // namespace
}  // namespace vexa
