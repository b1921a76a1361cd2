// The base tool window on real widgets: scaling, caption, minimum size, placement memory with its
// three modes and bad stored values, control states at creation and closing, Escape.
#include "ui/VexaForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "platform/IniFile.h"
#include "tests/platform/TestFolder.h"
#include "ui/PersistControls.h"

namespace vexa {

// A stand-in for the property grid or the preset editor: it raises its window's minimum size.
class TSizedStub : public QWidget, public TFormSizedControl {
  Q_OBJECT

 public:
  // The size is meant at 100 percent; the form scales it. A need of 220x120 becomes 275x150 at 125
  // percent.
  TSizedStub(QWidget* parent, QSize need, bool presets) : QWidget(parent), FNeed(need), FPresets(presets) {}
  QSize FormMinimumSize() const override { return FNeed; }
  void SetFormRowHeight(int rowHeight) override { RowHeight = rowHeight; }
  bool EditsPresets() const override { return FPresets; }
  int RowHeight = 0;

 private:
  QSize FNeed;
  bool FPresets;
};

// A small tool window: an edit, a check box and, as asked, a grid or preset editor stand-in.
class TSampleFm : public TVexaForm {
  Q_OBJECT

 public:
  enum TContent { Plain, WithGrid, WithPresets, FixedSize };
  // CompleteCreation comes last, when the children, their names and the designed size exist.
  // Scaling, stored placement and control states are expected on the finished window, so a control
  // added after it would miss them.
  explicit TSampleFm(TContent content = Plain) {
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("edtName"));
    Edit->setGeometry(10, 10, 200, 24);
    Check = new QCheckBox(QStringLiteral("Flag"), this);
    Check->setObjectName(QStringLiteral("chkFlag"));
    Check->setGeometry(10, 40, 200, 24);
    if (content == WithGrid) Stub = new TSizedStub(this, QSize(220, 120), false);
    if (content == WithPresets) Stub = new TSizedStub(new QWidget(this), QSize(200, 200), true);
    resize(300, 200);
    // Equal minimum and maximum sizes make the border fixed, which the placement test uses to show
    // that a stored size is then ignored.
    if (content == FixedSize) setFixedSize(300, 200);
    CompleteCreation();
  }
  QLineEdit* Edit;
  QCheckBox* Check;
  TSizedStub* Stub = nullptr;
};

namespace {

using test::TTestFolder;
using test::WriteAll;

// The whole screen is used, not the area left free by task bars.
QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

// Writes the global window settings and makes them current, as at library start.
void Settings(const TTestFolder& dir, const std::string& position) {
  // The text passed in goes under [Position], so callers give just key lines. An empty string
  // leaves the section without settings.
  WriteAll(dir / "ini/AI/TVexaMainFm/config.ini", "[Position]\n" + position);
  LoadWindowSettings();
  // The placement mode is kept after its first reading, so without this reset a test would run
  // with the mode of the one before it.
  ResetPlacementMode();
}

// Must be called before the form is created, because the placement is read during construction.
void StoredPlacement(const TTestFolder& dir, const std::string& text) {
  WriteAll(dir / "ini/AI/TSampleFm/FormPosition.ini", text);
}

// Integer halves: a 300x200 window on an 800x600 screen goes to (250, 200). Callers pass the size
// with the frame, since pos() also counts the frame.
QPoint Centred(const QSize& size) {
  return {(Screen().width() - size.width()) / 2, (Screen().height() - size.height()) / 2};
}

TEST(VexaForm, ScaledCaptionedAndRaisedToItsMinimum) {
  TTestFolder dir;
  Settings(dir, "FormScaleFactor=150\n");
  TSampleFm scaled;
  EXPECT_EQ(scaled.windowTitle(), QStringLiteral("Vexa KELDOR"));
  // At 150 percent 300x200 becomes 450x300, and the edit's geometry of 10, 10, 200, 24 becomes 15,
  // 15, 300, 36.
  EXPECT_EQ(scaled.size(), QSize(450, 300));
  EXPECT_EQ(scaled.Edit->geometry(), QRect(15, 15, 300, 36));

  Settings(dir, "FormScaleFactor=125\nFormRowHeight=45\n");
  TSampleFm grid(TSampleFm::WithGrid);
  // The row height is kept within limits: 45 arrives as 30 here, and 10 arrives as 20 below.
  EXPECT_EQ(grid.Stub->RowHeight, 30);
  // Asking for far too small a size shows the minimum in force: 220x120 times 1.25 is 275x150.
  grid.resize(10, 10);
  EXPECT_EQ(grid.size(), QSize(275, 150));

  Settings(dir, "FormScaleFactor=0\nFormRowHeight=10\n");
  TSampleFm unscaled(TSampleFm::WithGrid);
  // A stored factor of 0 would shrink the window to nothing; it counts as 100.
  EXPECT_EQ(GetScaleFactor(), 100);
  EXPECT_EQ(unscaled.Stub->RowHeight, 20);
  unscaled.resize(10, 10);
  EXPECT_EQ(unscaled.size(), QSize(220, 120));
}

TEST(VexaForm, PlacementModes) {
  struct Case {
    const char* Name;
    std::string Settings;
    TSampleFm::TContent Content;
    QSize Size;
    bool StoredPlace;
  };
  // The stored size is meant at 100 percent, so 400x250 at 150 percent gives 600x375. The stored
  // position is taken as it is, without scaling.
  const Case cases[] = {
      {"no settings: centred, designed size", "", TSampleFm::Plain, {300, 200}, false},
      {"position only", "FormSizeAndPosition=1\n", TSampleFm::Plain, {300, 200}, true},
      {"size and position, scaled", "FormSizeAndPosition=2\nFormScaleFactor=150\n", TSampleFm::Plain, {600, 375}, true},
      {"a fixed border keeps the size", "FormSizeAndPosition=2\n", TSampleFm::FixedSize, {300, 200}, true},
      {"an unknown mode restores nothing", "FormSizeAndPosition=7\n", TSampleFm::Plain, {300, 200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh folder for each case keeps the files of one case from reaching the next.
    TTestFolder dir;
    Settings(dir, c.Settings);
    // The stored placement is the same in all cases, so differences come from the mode and the
    // border alone.
    StoredPlacement(dir, "[Size]\nWidth=400\nHeight=250\n[Position]\nLeft=12\nTop=34\n");
    TSampleFm form(c.Content);
    EXPECT_EQ(form.size(), c.Size);
    EXPECT_EQ(form.pos(), c.StoredPlace ? QPoint(12, 34) : Centred(form.frameGeometry().size()));
  }
}

TEST(VexaForm, ClosingStoresPlacementAt100PercentAndControlStates) {
  TTestFolder dir;
  Settings(dir, "FormScaleFactor=125\nFormSizeAndPosition=2\n");
  {
    TSampleFm form;
    form.show();
    form.resize(500, 300);
    form.move(40, 50);
    form.Edit->setText(QStringLiteral("Ada"));
    form.Check->setChecked(true);
    // Escape closes the window, and closing writes both the placement and the control states read
    // back below.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  }
  const TIniFile placement(dir / "ini/AI/TSampleFm/FormPosition.ini");
  // The size is divided by the scale: 500 / 1.25 = 400 and 300 / 1.25 = 240. The position is
  // stored unscaled.
  EXPECT_EQ(placement.ReadInteger("Size", "Width", 0), 400);
  EXPECT_EQ(placement.ReadInteger("Size", "Height", 0), 240);
  EXPECT_EQ(placement.ReadInteger("Position", "Left", 0), 40);
  EXPECT_EQ(placement.ReadInteger("Position", "Top", 0), 50);
  TSampleFm again;
  EXPECT_EQ(again.Edit->text(), QStringLiteral("Ada"));
  EXPECT_TRUE(again.Check->isChecked());
  // Loading reverses the division, 400 * 1.25 = 500, so repeated opening and closing does not make
  // the window grow.
  EXPECT_EQ(again.size(), QSize(500, 300));
  EXPECT_EQ(again.pos(), QPoint(40, 50));
}

TEST(VexaForm, PresetEditorWindowKeepsNoControlStates) {
  TTestFolder dir;
  Settings(dir, "");
  {
    TSampleFm form(TSampleFm::WithPresets);
    EXPECT_FALSE(form.VexaLoadOptions());
    form.show();
    form.close();
  }
  // The placement is written even though the mode is the default 0, which does not restore it.
  // Just the control states are left out for a preset editor.
  EXPECT_TRUE(std::filesystem::exists(dir / "ini/AI/TSampleFm/FormPosition.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir / "ini/AI/TSampleFm/config.ini"));
}

// Stored values that would put the window off the screen or below its minimum are not used.
TEST(VexaForm, BadStoredPlacementKeepsTheWindowOnScreen) {
  // In turn: texts that are no numbers, negative values, values far beyond the screen, and a
  // broken file. 2147483647 is the largest 32-bit int, so scaling it by 150 percent in int
  // arithmetic would overflow.
  const char* stored[] = {
      "[Size]\nWidth=junk\nHeight=\n[Position]\nLeft=abc\nTop=1e9\n",
      "[Size]\nWidth=-400\nHeight=-1\n[Position]\nLeft=-5000\nTop=-20\n",
      "[Size]\nWidth=100000\nHeight=2147483647\n[Position]\nLeft=99999\nTop=99999\n",
      "\x01\x02 garbage [[[ = \n==\n[Size\nWidth=5\n",
  };
  for (const char* text : stored) {
    SCOPED_TRACE(text);
    TTestFolder dir;
    Settings(dir, "FormSizeAndPosition=2\nFormScaleFactor=150\n");
    StoredPlacement(dir, text);
    TSampleFm form(TSampleFm::WithGrid);
    const QRect frame = form.frameGeometry();
    EXPECT_TRUE(Screen().contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
    // The grid's minimum of 220x120 at 150 percent is 330x180, and it must hold whatever size was
    // stored.
    EXPECT_GE(form.width(), 330);
    EXPECT_GE(form.height(), 180);
  }
}

TEST(VexaForm, UnreadableFilesGiveDefaultsAndAreNeverReplaced) {
  TTestFolder dir;
  Settings(dir, "FormSizeAndPosition=2\n");
  // Folders in place of both files make them unreadable and unwritable. The inner x reveals
  // whether closing replaced them.
  std::filesystem::create_directories(dir / "ini/AI/TSampleFm/FormPosition.ini/x");
  std::filesystem::create_directories(dir / "ini/AI/TSampleFm/config.ini/x");
  {
    TSampleFm form;
    EXPECT_EQ(form.size(), QSize(300, 200));
    // Mode 2 asks for the stored place, but none can be read, so the window is centred at its
    // designed size.
    EXPECT_EQ(form.pos(), Centred(form.frameGeometry().size()));
    form.show();
    form.Edit->setText(QStringLiteral("lost"));
    form.close();
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "ini/AI/TSampleFm/FormPosition.ini/x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "ini/AI/TSampleFm/config.ini/x"));
}

TEST(VexaForm, SettingsHelpers) {
  TTestFolder dir;
  Settings(dir, "");
  // Setting the factor changes the current value and also writes it to the main config file.
  SetScaleFactor(200);
  EXPECT_EQ(GetScaleFactor(), 200);
  EXPECT_EQ(ReadIniInteger(MainConfigFile(), "Position", "FormScaleFactor", 0), 200);
  SetScaleFactor(50);
  // 50 is stored as given but takes effect as 100, so the stored and the current factor can
  // differ.
  EXPECT_EQ(GetScaleFactor(), 100);
  EXPECT_EQ(StoredScaleFactor(), 50);
  // Placement settings are read once, until the reset.
  EXPECT_EQ(PlacementMode(), 0);
  // Writing the file directly leaves the remembered mode at 0 until it is reset.
  WriteIniInteger(MainConfigFile(), "Position", "FormSizeAndPosition", 2);
  EXPECT_EQ(PlacementMode(), 0);
  ResetPlacementMode();
  EXPECT_EQ(PlacementMode(), 2);
  // The folders X and deep do not exist yet; writing creates them.
  WriteIniString(dir / "ini/AI/X/deep/a.ini", "S", "K", "v");
  EXPECT_EQ(ReadIniString(dir / "ini/AI/X/deep/a.ini", "S", "K", ""), "v");
  EXPECT_EQ(ReadIniInteger(dir / "missing.ini", "S", "K", 7), 7);
  // The factor lives outside the windows and outlasts this test, so it is put back to 100 for
  // those that follow.
  SetScaleFactor(100);
}

}  // namespace
}  // namespace vexa

#include "VexaFormTest.moc"
