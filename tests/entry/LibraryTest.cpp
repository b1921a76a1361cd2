// The plug-in library loaded as a host loads it: its one export, the command codes, the launcher
// panel's single instance and position reset, and the working folders every call makes.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/IniFile.h"
#include "tests/entry/MainConfigPath.h"
#include "tests/platform/TestFolder.h"
#include "tests/support/ProgramRun.h"

namespace vexa {
namespace {

using test::TTestFolder;

void CallLibrary(std::int32_t code) {
  using TEntry = void (*)(std::int32_t, std::int32_t);
  static void* handle = ::dlopen(VEXA_PLOTTER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  static auto entry = reinterpret_cast<TEntry>(::dlsym(handle, "Vexa_Plotter"));
  ASSERT_NE(entry, nullptr);
  entry(code, -1);
}

// Runs call and ends the modal window it shows; returns that window's object name, a colon and the
// text of its first label (empty when none came within the deadline).
QString CloseModalOf(const std::function<void()>& call) {
  QString text;
  QTimer poll;
  int tries = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dlg && dlg->isVisible()) {
      text = dlg->objectName() + QLatin1Char(':');
      if (const auto* label = dlg->findChild<QLabel*>()) text += label->text();
      dlg->done(QDialog::Accepted);
    } else if (++tries > 2000) {
      poll.stop();  // 10 s: the test fails below instead of hanging
    }
  });
  poll.start(5);
  call();
  return text;
}

QString CallAndCloseModal(std::int32_t code) {
  return CloseModalOf([code] { CallLibrary(code); });
}

QWidgetList Panels() {
  QWidgetList panels;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("VexaPanelFm") && w->isVisible()) panels.append(w);
  return panels;
}

void ClosePanels() {
  for (QWidget* w : Panels()) w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PlotterLibrary, ExportsOnlyVexaPlotter) {
  const test::TProgramRun nm = test::RunProgram("/usr/bin/nm", {"-D", "--defined-only", VEXA_PLOTTER_LIBRARY});
  ASSERT_EQ(nm.Code, 0) << nm.Err;
  std::istringstream lines(nm.Out);
  std::vector<std::string> names;
  for (std::string address, kind, name; lines >> address >> kind >> name;) names.push_back(name);
  EXPECT_EQ(names, std::vector<std::string>{"Vexa_Plotter"}) << nm.Out;
}

TEST(PlotterLibrary, CodesOpenTheirTools) {
  TTestFolder dir;
  const struct {
    std::int32_t Code;
    const char* Tool;
  } cases[] = {{1, "Select objects!"}, {5, "Wait...|Select shapes."}, {6, "Wait...|Select shapes."}, {0, "VexaAboutFm:"},
               {2, "VexaAboutFm:"}, {3, "VexaAboutFm:"}, {7, "VexaAboutFm:"}, {9, "VexaAboutFm:"},
               {-1, "VexaAboutFm:"}, {INT32_MIN, "VexaAboutFm:"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    // Without a served document Plot/Cut ends with its message and the other tools in their
    // collection (its wait window or its message, whichever comes first); the settings window
    // is itself.
    const QString text = CallAndCloseModal(c.Code);
    bool found = false;
    for (const QString& part : QString::fromLatin1(c.Tool).split(QLatin1Char('|'))) found = found || text.contains(part);
    EXPECT_TRUE(found) << text.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  EXPECT_TRUE(Panels().isEmpty());
}

TEST(PlotterLibrary, PanelOpensOnceAndASecondCallResetsItsPosition) {
  TTestFolder dir;
  const std::string config = test::MainConfigPath(dir);
  test::WriteAll(config, "[Main]\nLeft=40\nTop=50\n[Position]\nFormScaleFactor=100\n");
  CallLibrary(8);
  ASSERT_EQ(Panels().size(), 1);
  EXPECT_EQ(TIniFile(config).ReadInteger("Main", "Left", 0), 40) << "opening leaves the stored place";
  CallLibrary(8);
  EXPECT_EQ(Panels().size(), 1);
  EXPECT_EQ(TIniFile(config).ReadInteger("Main", "Left", 0), -1);
  EXPECT_EQ(TIniFile(config).ReadInteger("Main", "Top", 0), -1);
  EXPECT_EQ(TIniFile(config).ReadInteger("Position", "FormScaleFactor", 0), 100);
  ClosePanels();
  ASSERT_TRUE(Panels().isEmpty());
  CallLibrary(8);
  EXPECT_EQ(Panels().size(), 1) << "after closing, the next call opens a new panel";
  ClosePanels();
}

TEST(PlotterLibrary, ThePanelSettingsButtonOpensTheSettingsWindow) {
  TTestFolder dir;
  CallLibrary(8);
  ASSERT_EQ(Panels().size(), 1);
  auto* settings = Panels().front()->findChild<QAbstractButton*>(QStringLiteral("ToolButton1"));
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(CloseModalOf([settings] { settings->click(); }).startsWith(QStringLiteral("VexaAboutFm:")));
  EXPECT_EQ(Panels().size(), 1) << "the panel stays open while the tool runs";
  ClosePanels();
}

// The position reset never replaces a settings file it cannot read (here a folder in its place).
TEST(PlotterLibrary, PositionResetLeavesAnUnreadableSettingsFile) {
  TTestFolder dir;
  const std::string config = test::MainConfigPath(dir);
  std::filesystem::create_directories(config + "/kept");
  CallLibrary(8);
  CallLibrary(8);
  EXPECT_EQ(Panels().size(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(config + "/kept"));
  ClosePanels();
}

TEST(PlotterLibrary, EveryCallMakesTheWorkingFoldersOneLevelDeep) {
  TTestFolder dir;
  CallAndCloseModal(0);
  for (const char* folder : {"ini", "ini/AI", "temp"}) EXPECT_TRUE(std::filesystem::is_directory(dir / folder)) << folder;

  const std::string absent = dir / "absent";
  ::setenv("VEXA_ROOT", absent.c_str(), 1);
  EXPECT_FALSE(CallAndCloseModal(1).isEmpty()) << "the tool still runs";
  EXPECT_FALSE(std::filesystem::exists(absent));
  ::setenv("VEXA_ROOT", dir.Path().c_str(), 1);
}

}  // namespace
}  // namespace vexa
