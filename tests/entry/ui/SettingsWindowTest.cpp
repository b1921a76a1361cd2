// The settings window on real widgets: its grid, the stored window settings shown and written
// back however it closes, the host version, and the update button.
#include "entry/VexaAboutForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "host/CollectorForm.h"
#include "platform/IniFile.h"
#include "tests/entry/MainConfigPath.h"
#include "tests/host/FakeAutomation.h"
#include "tests/platform/TestFolder.h"
#include "ui/PMProjectManager.h"
#include "ui/VexaForm.h"

namespace vexa {
namespace {

using test::TTestFolder;

// Runs ShowSettingsWindow; act gets the window once it is shown and must end it. 10 s deadline.
bool RunSettings(const std::function<void(TVexaAboutFm&)>& act) {
  bool seen = false;
  // ShowSettingsWindow does not return until the window is closed, so the test has to get in from
  // a timer that ticks inside the window's own event loop.
  QTimer poll;
  int tries = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* window = qobject_cast<TVexaAboutFm*>(QApplication::activeModalWidget());
    if (window && window->isVisible() && !seen) {
      // Set before act runs, so that ticks arriving while act or a message box it opens is still
      // busy do not call act a second time.
      seen = true;
      act(*window);
    } else if (++tries > 2000 && QApplication::activeModalWidget()) {
      // Ticks of 5 ms count towards 2000 also after act has run. Past that, each tick closes
      // whatever is modal, so windows lying on top of each other go one by one and the run ends
      // instead of hanging.
      QApplication::activeModalWidget()->close();
    }
  });
  poll.start(5);
  ShowSettingsWindow();
  return seen;
}

struct TSettingsFixture : ::testing::Test {
  // A member, so the folder exists before SetUp reads settings from it and still exists when
  // TearDown writes to it.
  TTestFolder Dir;
  void SetUp() override { LoadWindowSettings(); }
  // The loaded settings, the placement mode and the host are global to the process. A scale of 100
  // is stored and loaded again here, otherwise the 150 or 200 left by one test would change the
  // window sizes in the next.
  void TearDown() override {
    TIniFile(test::MainConfigPath(Dir)).WriteInteger("Position", "FormScaleFactor", 100);
    LoadWindowSettings();
    ResetPlacementMode();
    SetHostApplication(nullptr);
  }
  void Store(const std::string& text) {
    test::WriteAll(test::MainConfigPath(Dir), text);
    LoadWindowSettings();
  }
  // No case expects -99, so a key that was not written back cannot pass for a right value.
  int Stored(const char* key) { return TIniFile(test::MainConfigPath(Dir)).ReadInteger("Position", key, -99); }
};

TEST_F(TSettingsFixture, TheGridShowsWhatIsInstalled) {
  auto app = std::make_shared<fake::Application>();
  SetHostApplication(app);
  TVexaAboutFm window;
  window.show();
  EXPECT_EQ(window.size(), QSize(500, 594));
  TPMProjectManager& grid = *window.Options;
  // The "?" fallback differs from every expected text, so a row without an answer fails the
  // comparison.
  EXPECT_EQ(grid.GetValue("Pack", "?"), "KELDOR");
  EXPECT_EQ(grid.GetValue("PluginVersion", "?"), "4.0.0.0");
  EXPECT_EQ(grid.GetValue("IllustratorVersion", "?"), "fake 1.0");
  EXPECT_TRUE(grid.GV("PluginVersion")->ReadOnly());
  EXPECT_TRUE(grid.GV("...")->HasPicture());
  EXPECT_FALSE(grid.GV("LanguageNamesCB")->Visible());
  EXPECT_FALSE(grid.GV("Log")->Visible());
  // The list order matters: the row's value is an index into it, not a percentage.
  EXPECT_EQ(grid.GV("FormScaleFactorCB")->Items(), (std::vector<std::string>{"100%", "125%", "150%", "200%"}));
  EXPECT_EQ(grid.GI("FormSizeAndPositionCB"), 2) << "size and position";
  EXPECT_EQ(grid.GI("FormRowHeight"), 20);
  EXPECT_EQ(grid.SplitterPos(), 300);
  // The grid fills the width and 554 of the 594 pixels in height, which leaves a strip of 40 below
  // it.
  EXPECT_EQ(grid.geometry(), QRect(0, 0, 500, 554));
  EXPECT_EQ(grid.Categories().Items(0)->Name(), "Category2");
  EXPECT_EQ(grid.Categories().Items(1)->Name(), "CategorySettings");
  EXPECT_EQ(window.UpdatesButton->text(), QStringLiteral("Check for updates"));
  EXPECT_TRUE(window.MailLabel->text().contains(QLatin1String(VexaMailLink)));
  EXPECT_TRUE(window.WebLabel->text().contains(QLatin1String(VexaWebLink)));
  window.close();

  // The host is taken away before the second window is made; the first one was filled while the
  // fake was still set.
  SetHostApplication(nullptr);
  TVexaAboutFm hostless;
  hostless.show();
  EXPECT_EQ(hostless.Options->GetValue("IllustratorVersion", "?"), "") << "no host: no version, no message";
}

TEST_F(TSettingsFixture, StoredValuesAreShownAndWrittenBackHoweverTheWindowCloses) {
  // A scale must be in the list exactly: 125 gives index 1, but 110 falls back to index 0 and is
  // written back as 100. The other two are brought into their range: placement 7 becomes 2 and -3
  // becomes 0, row height 45 becomes 30 and 10 becomes 20. Missing keys give 100, 2 and 20.
  const struct {
    const char* Stored;
    int Index, Placement, RowHeight;
    int WrittenFactor;
  } cases[] = {
      {"", 0, 2, 20, 100},
      {"FormScaleFactor=125\nFormSizeAndPosition=1\nFormRowHeight=25\n", 1, 1, 25, 125},
      {"FormScaleFactor=200\nFormSizeAndPosition=0\n", 3, 0, 20, 200},
      {"FormScaleFactor=110\n", 0, 2, 20, 100},
      {"FormScaleFactor=junk\nFormSizeAndPosition=7\nFormRowHeight=45\n", 0, 2, 30, 100},
      {"FormSizeAndPosition=-3\nFormRowHeight=10\n", 0, 0, 20, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    Store(std::string("[Position]\n") + c.Stored);
    int index = -1, placement = -1, rowHeight = -1;
    EXPECT_TRUE(RunSettings([&](TVexaAboutFm& w) {
      index = w.Options->GI("FormScaleFactorCB");
      placement = w.Options->GI("FormSizeAndPositionCB");
      rowHeight = w.Options->GI("FormRowHeight");
      // Escape instead of the OK button: the corrected values must reach the file on this way out
      // as well.
      QTest::keyClick(&w, Qt::Key_Escape);
    }));
    EXPECT_EQ(index, c.Index);
    EXPECT_EQ(placement, c.Placement);
    EXPECT_EQ(rowHeight, c.RowHeight);
    EXPECT_EQ(Stored("FormScaleFactor"), c.WrittenFactor);
    EXPECT_EQ(Stored("FormSizeAndPosition"), c.Placement);
    EXPECT_EQ(Stored("FormRowHeight"), c.RowHeight);
  }
}

TEST_F(TSettingsFixture, ChoicesTakeEffectForTheNextWindows) {
  Store("[Position]\nFormScaleFactor=100\nFormSizeAndPosition=0\nFormRowHeight=20\n");
  EXPECT_EQ(PlacementMode(), 0);
  EXPECT_TRUE(RunSettings([](TVexaAboutFm& w) {
    // Index 2 stands for "150%", which is why 150 is expected in the file and in GetScaleFactor
    // below.
    w.Options->GV("FormScaleFactorCB")->SetValueInteger(2);
    w.Options->GV("FormSizeAndPositionCB")->SetValueInteger(1);
    w.Options->GV("FormRowHeight")->SetValueInteger(26);
    QTest::mouseClick(w.OkButton, Qt::LeftButton);
  }));
  EXPECT_EQ(Stored("FormScaleFactor"), 150);
  // Nothing is loaded again between the click and these checks, so closing the window must also
  // change the settings in memory, not just the file.
  EXPECT_EQ(GetScaleFactor(), 150);
  EXPECT_EQ(PlacementMode(), 1);
  EXPECT_EQ(GlobalRowHeight(), 26);
}

TEST_F(TSettingsFixture, TheUpdateButtonTellsOfAFailedConnection) {
  // Listening once and closing again yields a port number on which nothing listens, so the
  // connection is refused quickly.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  TIniFile ini(test::MainConfigPath(Dir));
  ini.WriteString("Updates", "Host", "127.0.0.1");
  ini.WriteInteger("Updates", "Port", closed.serverPort());
  closed.close();
  QString message;
  EXPECT_TRUE(RunSettings([&](TVexaAboutFm& w) {
    // Put off to a later event, so that the poll's tick returns first and its deadline goes on
    // counting while click() is held up by the message box. The inner timer answers the box; only
    // then does click() return and accept() end the window.
    QTimer::singleShot(0, [&] {
      QTimer answer;
      QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          message = box->text();
          box->accept();
        }
      });
      answer.start(5);
      w.UpdatesButton->click();
      w.accept();
    });
  }));
  EXPECT_EQ(message, QStringLiteral("Bad internet connection. Cannot connect to server."));
}

}  // namespace
}  // namespace vexa
