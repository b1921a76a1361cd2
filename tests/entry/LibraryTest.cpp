// The plug-in library loaded as a host loads it: its one export, the command codes, the launcher
// panel's single instance and position reset, and the working folders every call makes.
#include <dlfcn.h>

#include <gtest/gtest.h>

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

// Calls the library and ends the modal window it shows; returns that window's text (empty when
// none came within the deadline).
QString CallAndCloseModal(std::int32_t code) {
  QString text;
  QTimer poll;
  int tries = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dlg && dlg->isVisible()) {
      if (const auto* label = dlg->findChild<QLabel*>()) text = label->text();
      dlg->done(QDialog::Accepted);
    } else if (++tries > 2000) {
      poll.stop();  // 10 s: the test fails below instead of hanging
    }
  });
  poll.start(5);
  CallLibrary(code);
  return text;
}

QWidgetList Panels() {
  QWidgetList panels;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("PanelPlaceholder") && w->isVisible()) panels.append(w);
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
  } cases[] = {{1, "Plot/Cut"}, {5, "Time and cost"}, {6, "Weeding"}, {0, "Settings"},  {2, "Settings"},
               {3, "Settings"}, {7, "Settings"},      {9, "Settings"}, {-1, "Settings"}, {INT32_MIN, "Settings"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_TRUE(CallAndCloseModal(c.Code).startsWith(QString::fromLatin1(c.Tool) + QLatin1Char(':')));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  EXPECT_TRUE(Panels().isEmpty());
}

TEST(PlotterLibrary, PanelOpensOnceAndASecondCallResetsItsPosition) {
  TTestFolder dir;
  const std::string config = dir / "ini/AI/TVexaMainFm/config.ini";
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
