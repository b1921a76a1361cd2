// The option grid window on the offscreen platform: editors and their keys, mouse, wheel,
// splitter, painting of every type, scaling and the control-state memory.
#include "ui/PMProjectManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <chrono>
#include <memory>

#include "platform/IniFile.h"
#include "tests/platform/TestFolder.h"
#include "ui/IniSectionsEditor.h"
#include "ui/PMInplaceEditors.h"
#include "ui/PersistControls.h"
#include "ui/VexaForm.h"

namespace vexa {
namespace {

// A shown grid named Options with variables of every type in two categories.
struct TGridFixture : ::testing::Test {
  TPMProjectManager Grid;
  TPMCategory* Main = nullptr;
  TPMCategory* More = nullptr;
  // The tests click on and measure real rows, so the grid is shown and must be exposed first.
  // Category headers are rows too: Main is row 0 and "count" is row 1. Main and More point to
  // objects that the grid holds.
  void SetUp() override {
    Grid.setObjectName(QStringLiteral("Options"));
    Grid.resize(360, 400);
    Main = Grid.Categories().AddCategory("Main");
    auto& v = Main->Variables();
    v.AddVar("count", "Count", "3", pmdtInteger)->SetShowSpinButtons(true);
    v.AddVar("gap", "Gap", "2.5", pmdtFloat);
    v.AddVar("on", "Mirror", "0", pmdtBoolean);
    v.AddVar("mode", "Mode", "0", pmdtEnum)->SetItems({"Fast", "Exact", "Draft"});
    v.AddVar("name", "Name", "sign", pmdtString);
    v.AddVar("go", "Run", "", pmdtButton);
    More = Grid.Categories().AddCategory("More");
    More->Variables().AddVar("note", "Note", "one\r\ntwo", pmdtMemo);
    More->Variables().AddVar("colour", "Colour", "$0000ff", pmdtColor);
    More->Variables().AddVar("title", "Heading", "", pmdtCaption);
    Grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
  }
  QWidget* View() { return Grid.viewport(); }
  // The point is in viewport coordinates, so mouse events for it go to View(). It lies 30 pixels
  // right of the splitter, inside the value cell, and is worked out on each call because the
  // splitter and the rows can move.
  QPoint ValuePoint(const char* name) {
    const QRect r = Grid.GetRowRect(Grid.RowOfVariable(Grid.GV(name)));
    return QPoint(Grid.SplitterPos() + 30, r.center().y());
  }
  void Select(const char* name) { Grid.SetSelectedRow(Grid.RowOfVariable(Grid.GV(name))); }
};

TEST(PMInplaceEditTest, NumberCharacters) {
  // Point and comma both count as the decimal separator, and together they may occur once, so
  // "1.5," fails. The empty text is accepted, otherwise a field could not be cleared while typing.
  const struct {
    const char* Text;
    bool Float;
    bool Accepted;
  } cases[] = {{"-12", false, true}, {"1-2", false, false}, {"--1", false, false}, {"1.5", false, false},
               {"-1.5", true, true}, {"1,5", true, true},    {"1.5,", true, false}, {"1.5.", true, false},
               {"", true, true},     {"2e3", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(PMAcceptsNumberText(QString::fromLatin1(c.Text), c.Float), c.Accepted);
  }
}

TEST_F(TGridFixture, EditorKeysAcceptDiscardAndFilter) {
  Select("gap");
  QTest::keyClick(&Grid, Qt::Key_Return);
  ASSERT_TRUE(Grid.Editing());
  TPMInplaceEdit* edit = Grid.InplaceEdit();
  EXPECT_TRUE(edit->hasSelectedText());
  // The editor opens with its text selected, so these keys replace the old value instead of adding
  // to it. On accepting, the comma is read as a decimal separator and 2,5 is stored as 2.5.
  QTest::keyClicks(edit, QStringLiteral("2,5"));
  QTest::keyClick(edit, Qt::Key_Comma);  // a second separator is refused
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClick(edit, Qt::Key_Minus);  // a minus in the middle is refused
  EXPECT_EQ(edit->text(), QStringLiteral("2,5"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(Grid.Editing());
  EXPECT_DOUBLE_EQ(Grid.GF("gap"), 2.5);

  Select("name");
  Grid.BeginEdit();
  QTest::keyClicks(Grid.InplaceEdit(), QStringLiteral("other"));
  // Escape hides the editor and drops the typed text, so the variable still holds "sign".
  QTest::keyClick(Grid.InplaceEdit(), Qt::Key_Escape);
  EXPECT_FALSE(Grid.InplaceEdit()->isVisible());
  EXPECT_EQ(Grid.GetValue("name", ""), "sign");

  // Down ends the edit accepting and moves the selection.
  Select("count");
  Grid.BeginEdit();
  QTest::keyClicks(Grid.InplaceEdit(), QStringLiteral("42"));
  QTest::keyClick(Grid.InplaceEdit(), Qt::Key_Down);
  EXPECT_EQ(Grid.GI("count"), 42);
  EXPECT_EQ(Grid.SelectedVariable(), Grid.GV("gap"));

  // Tab moves the focus on, which ends the edit accepting.
  Select("name");
  Grid.BeginEdit();
  QTest::keyClicks(Grid.InplaceEdit(), QStringLiteral("banner"));
  QTest::keyClick(Grid.InplaceEdit(), Qt::Key_Tab);
  EXPECT_FALSE(Grid.Editing());
  EXPECT_EQ(Grid.GetValue("name", ""), "banner");

  Select("note");
  Grid.BeginEdit();
  ASSERT_TRUE(Grid.InplaceMemo()->isVisible());
  // Return alone breaks the line in the memo, and Ctrl+Return ends the edit accepting. The new
  // text lands after "two", so the memo opens with the cursor at the end; line breaks are stored
  // as CR LF.
  QTest::keyClick(Grid.InplaceMemo(), Qt::Key_Return);
  QTest::keyClicks(Grid.InplaceMemo(), QStringLiteral("three"));
  QTest::keyClick(Grid.InplaceMemo(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Grid.GetValue("note", ""), "one\r\ntwo\r\nthree");
}

TEST(PMProjectManagerLifeTest, DestroyedWhileEditing) {
  auto grid = std::make_unique<TPMProjectManager>();
  grid->Categories().AddCategory("C")->Variables().AddVar("name", "Name", "x", pmdtString);
  grid->show();
  grid->SetSelectedRow(1);
  grid->BeginEdit();
  ASSERT_TRUE(grid->Editing());
  grid->InplaceEdit()->setFocus();
  // The editor has the focus when the grid goes. Losing the focus normally ends the edit and
  // writes to the grid, which must not happen on a half-destroyed one. Running the event loop
  // afterwards delivers whatever was still queued.
  grid.reset();
  QApplication::processEvents();
}

TEST_F(TGridFixture, EnumEditorWritesEachChoiceAtOnce) {
  Select("mode");
  Grid.BeginEdit();
  ASSERT_TRUE(Grid.InplaceCombo()->isVisible());
  EXPECT_EQ(Grid.InplaceCombo()->count(), 3);
  // The choice is written as soon as the index changes, while the editor stays open. Escape then
  // has nothing to take back, so it closes the editor and the value remains 2.
  Grid.InplaceCombo()->setCurrentIndex(2);
  EXPECT_EQ(Grid.GI("mode"), 2);
  EXPECT_TRUE(Grid.Editing());
  QTest::keyClick(Grid.InplaceCombo(), Qt::Key_Escape);
  EXPECT_EQ(Grid.GI("mode"), 2);
  EXPECT_FALSE(Grid.Editing());
}

TEST_F(TGridFixture, MouseOnBooleansSpinsAndButtons) {
  QTest::mouseClick(View(), Qt::LeftButton, {}, ValuePoint("on"));
  EXPECT_TRUE(Grid.GB("on"));
  const QRect count = Grid.GetRowRect(Grid.RowOfVariable(Grid.GV("count")));
  // The spin buttons sit at the right edge of the row, one above the other: a click near the top
  // adds one, a click near the bottom takes one off. So 3 goes to 4 and back to 3.
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(count.right() - 5, count.top() + 3));
  EXPECT_EQ(Grid.GI("count"), 4);
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(count.right() - 5, count.bottom() - 2));
  EXPECT_EQ(Grid.GI("count"), 3);

  int clicks = 0;
  Grid.OnButtonClick = [&](TPMGridModel&, TPMVariable* v) { clicks += v == Grid.GV("go"); };
  QTest::mouseClick(View(), Qt::LeftButton, {}, ValuePoint("go"));
  EXPECT_EQ(clicks, 1);
  const QPoint go = ValuePoint("go");
  // Rows are 20 pixels high at normal scale, so 60 pixels lower the pointer has left the button.
  // Releasing it there cancels the press and the count stays at 1.
  QTest::mousePress(View(), Qt::LeftButton, {}, go);
  QTest::mouseMove(View(), QPoint(go.x(), go.y() + 60));
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(go.x(), go.y() + 60));
  EXPECT_EQ(clicks, 1);
}

// A button without caption spans the row: it is pressed and clicked left of the splitter too.
TEST_F(TGridFixture, ButtonWithoutCaptionClicksLeftOfTheSplitter) {
  TPMVariable* go = Grid.GV("go");
  go->SetShowCaption(false);
  go->SetButtonWidth(300);
  int clicks = 0;
  Grid.OnButtonClick = [&](TPMGridModel&, TPMVariable*) { ++clicks; };
  // The point is left of the splitter, where a captioned row has its name. The small move between
  // press and release stays on the button, so it still counts as a click.
  const QPoint at(Grid.SplitterPos() - 40, ValuePoint("go").y());
  QTest::mousePress(View(), Qt::LeftButton, {}, at);
  QTest::mouseMove(View(), at + QPoint(2, 0));
  QTest::mouseRelease(View(), Qt::LeftButton, {}, at + QPoint(2, 0));
  EXPECT_EQ(clicks, 1);
}

// A check box is drawn inactive for a disabled grid or variable and a read-only grid; a read-only
// variable keeps the normal look.
TEST_F(TGridFixture, CheckBoxLookFollowsEnabledAndGridReadOnly) {
  TPMVariable* on = Grid.GV("on");
  // The row rectangle is relative to the viewport while grab works on the whole grid, hence the
  // shift by the viewport's position. The left edge is moved past the splitter so that a change in
  // how the name is drawn cannot affect the comparison.
  const auto row = [&] {
    QApplication::processEvents();
    QRect value = Grid.GetRowRect(Grid.RowOfVariable(on));
    value.setLeft(Grid.SplitterPos() + 2);
    return Grid.grab(value.translated(View()->pos())).toImage();
  };
  const QImage normal = row();
  const struct {
    const char* Change;
    bool Looks;  // looks like the normal row
  } cases[] = {{"variable read-only", true}, {"variable disabled", false}, {"grid read-only", false}};
  // Each case changes one property and the end of the loop puts all three back, so that every
  // picture differs from the normal one by a single change.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Change);
    const std::string change = c.Change;
    if (change == "variable read-only") on->SetReadOnly(true);
    if (change == "variable disabled") on->SetEnabled(false);
    if (change == "grid read-only") Grid.SetReadOnly(true);
    EXPECT_EQ(row() == normal, c.Looks);
    on->SetReadOnly(false);
    on->SetEnabled(true);
    Grid.SetReadOnly(false);
  }
}

// The room a description leaves is measured on the text the value shows (an enum's item).
TEST_F(TGridFixture, DescriptionGivesWayToTheShownEnumItem) {
  TPMVariable* mode = Grid.GV("mode");
  mode->SetDescription("quality");
  // Counts dark pixels whose three channels are nearly equal, which picks out the description. The
  // last check expects zero with a long item shown, so the value's own text must be drawn in a
  // colour that does not match.
  const auto greyPixels = [&] {
    QApplication::processEvents();
    const QImage image = Grid.grab(Grid.GetRowRect(Grid.RowOfVariable(mode)).translated(View()->pos())).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = Grid.SplitterPos() + 2; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += c.red() < 180 && std::abs(c.red() - c.green()) < 10 && std::abs(c.green() - c.blue()) < 10;
      }
    return n;
  };
  EXPECT_GT(greyPixels(), 0);
  // The stored value is still the short "0"; only the item it shows has become long. If the room
  // were measured on the stored text, the description would still be drawn.
  mode->SetItems({"A very long name of the first quality setting", "Exact", "Draft"});
  EXPECT_EQ(greyPixels(), 0);
}

TEST_F(TGridFixture, SplitterStopsAtItsLimits) {
  const QPoint row = ValuePoint("name");
  // The press has to land on the splitter itself to start the drag, which then lasts until the
  // release. Both moves aim beyond what is allowed, and the position stops SplitterMin away from
  // either side.
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(Grid.SplitterPos(), row.y()));
  QTest::mouseMove(View(), QPoint(View()->width() + 100, row.y()));
  EXPECT_EQ(Grid.SplitterPos(), View()->width() - Grid.SplitterMin());
  QTest::mouseMove(View(), QPoint(0, row.y()));
  EXPECT_EQ(Grid.SplitterPos(), Grid.SplitterMin());
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(0, row.y()));
}

TEST_F(TGridFixture, KeysMoveCollapseAndExpand) {
  Select("gap");
  // Left on a variable goes to its category, and Left on an expanded category closes it. Right
  // does the reverse: it opens the category first and steps to its first variable on the next
  // press.
  QTest::keyClick(&Grid, Qt::Key_Left);
  EXPECT_EQ(Grid.SelectedRow(), 0);
  QTest::keyClick(&Grid, Qt::Key_Left);
  EXPECT_FALSE(Main->Expanded());
  QTest::keyClick(&Grid, Qt::Key_Right);
  EXPECT_TRUE(Main->Expanded());
  QTest::keyClick(&Grid, Qt::Key_Right);
  EXPECT_EQ(Grid.SelectedRow(), 1);
  QTest::keyClick(&Grid, Qt::Key_End);
  EXPECT_EQ(Grid.SelectedRow(), Grid.RowCount() - 1);
  Select("on");
  QTest::keyClick(&Grid, Qt::Key_Space);
  EXPECT_TRUE(Grid.GB("on"));
}

TEST_F(TGridFixture, WheelScrollsThreeRowsAndNeverShowsSpaceBelow) {
  // Forty more rows of 20 pixels need 800, twice the height of the window, so there is something
  // to scroll. The events are processed so that the scroll range follows before the wheel is
  // turned.
  for (int i = 0; i < 40; ++i) Main->Variables().AddVar("v" + std::to_string(i), "Value", "1", pmdtInteger);
  QApplication::processEvents();
  // An angle of -120 is one notch of a common wheel, turned towards the user.
  QWheelEvent down(QPointF(50, 50), View()->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(View(), &down);
  EXPECT_EQ(Grid.TopRow(), 3);
  Grid.SetTopRow(10000);
  const QRect last = Grid.GetRowRect(Grid.RowCount() - 1);
  // The last row must end inside the view, and the space below it must be less than two rows.
  // Together this shows that 10000 was cut back to the last full page.
  EXPECT_LE(last.bottom(), View()->height() - 1);
  EXPECT_GT(last.bottom() + Grid.RowHeight(), View()->height() - Grid.RowHeight());
}

TEST_F(TGridFixture, ColourDialogSetsTheColour) {
  Select("colour");
  bool seen = false;
  // BeginEdit runs the colour dialog modally and does not return until it closes, so the answer
  // has to be queued beforehand. The timer fires inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    dialog->setCurrentColor(QColor(10, 20, 30));
    dialog->accept();
  });
  // If the dialog was not answered, this closes the modal window after ten seconds, so the test
  // fails instead of hanging.
  QTimer::singleShot(std::chrono::seconds(10), [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  Grid.BeginEdit();
  EXPECT_TRUE(seen);
  EXPECT_EQ(Grid.GV("colour")->AsColor(), PMRGB(10, 20, 30));
}

TEST_F(TGridFixture, PaintsEveryTypeAtEveryScale) {
  Grid.GV("gap")->SetDescription("Between letters");
  Grid.GV("gap")->SetKoeffCaption("mm");
  // The pixel list holds width times height entries, here 4 times 4.
  TPMPicture picture{4, 4, std::vector<std::uint32_t>(16, 0xFF2040A0)};
  Grid.GV("name")->SetPicture(picture);
  More->Variables().AddVar("logo", "Logo", "", pmdtImage)->SetPicture(picture);
  Select("count");
  const QImage normal = Grid.grab().toImage();
  EXPECT_FALSE(normal.isNull());
  Grid.ChangeScale(150, 100);
  EXPECT_EQ(Grid.RowHeight(), 30);
  EXPECT_DOUBLE_EQ(Grid.ScaleFactor(), 1.5);
  EXPECT_GE(Grid.SplitterMin(), 72);
  EXPECT_FALSE(Grid.grab().toImage().isNull());
  // A zero divisor gives no usable ratio, so the call is dropped and the scale stays at 1.5.
  Grid.ChangeScale(1, 0);  // ignored
  EXPECT_DOUBLE_EQ(Grid.ScaleFactor(), 1.5);
}

// The grid's metrics are rounded like the sizes the platform scales with it.
TEST(PMProjectManagerScaleTest, MetricsAreRounded) {
  // The unscaled sizes are 20, 24, 18 and 160. At 115 % the category height is 27.6 and becomes
  // 28, where cutting off would give 27. Exact halves go to the even number: the indent is 22.5 at
  // 125 % and becomes 22, and 31.5 at 175 % becomes 32.
  const struct {
    int M, D;
    int Row, Category, Indent, Splitter;
  } cases[] = {{115, 100, 23, 28, 21, 184}, {125, 100, 25, 30, 22, 200}, {175, 100, 35, 42, 32, 280}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.M);
    TPMProjectManager grid;
    // The grid is wide enough for a splitter at 280, so the width limit does not interfere with
    // the scaled position.
    grid.resize(600, 300);
    grid.ChangeScale(c.M, c.D);
    EXPECT_EQ(grid.RowHeight(), c.Row);
    EXPECT_EQ(grid.CategoryHeight(), c.Category);
    EXPECT_EQ(grid.Indent(), c.Indent);
    EXPECT_EQ(grid.SplitterPos(), c.Splitter);
  }
}

TEST_F(TGridFixture, ControlStateThroughPersistControls) {
  test::TTestFolder dir;
  SetScaleFactor(150);
  const std::string file = dir / "state.ini";
  Grid.resize(500, 400);
  QApplication::processEvents();
  Grid.SetSplitterPos(240);
  Grid.GV("note")->SetValueString("a\r\nb");
  Grid.GV("title")->SetValueString("Shown");
  PersistControls(&Grid, pmSave, file, "Form");
  const TMemIniFile ini(file);
  // The position is saved without the scale: 240 at 150 % is stored as 160. Loading multiplies it
  // again, which gives 240 at 150 % and 160 at 100 %.
  EXPECT_EQ(ini.ReadString("Form", "OptionsSplitterPos", ""), "160");
  EXPECT_EQ(ini.ReadString("Form", "note", ""), "a\\nb");
  EXPECT_EQ(ini.ReadString("Form", "title", ""), "Shown");
  EXPECT_EQ(ini.ReadString("Form", "Options.Category1.Expanded", ""), "1");

  // The stored state is changed behind the grid's back, so the load has one category to close.
  // That fires the collapse event once, while the loaded values arrive without any
  // OnVariableChanged.
  TIniFile(file).WriteString("Form", "Options.Category1.Expanded", "0");
  Grid.SetSplitterPos(100);
  Grid.GV("note")->SetValueString("x");
  Grid.GV("title")->SetValueString("Other");
  int changed = 0, collapsed = 0;
  Grid.OnVariableChanged = [&](TPMGridModel&, TPMVariable*) { ++changed; };
  Grid.OnCategoryCollapsed = [&](TPMGridModel&, TPMCategory*) { ++collapsed; };
  PersistControls(&Grid, pmLoad, file, "Form");
  EXPECT_EQ(Grid.SplitterPos(), 240);
  EXPECT_EQ(Grid.GetValue("note", ""), "a\r\nb");
  EXPECT_EQ(Grid.GetValue("title", ""), "Shown");
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(collapsed, 1);

  // Sets the shared scale factor back to normal, both for the next check and for the tests that
  // follow.
  SetScaleFactor(100);
  PersistControls(&Grid, pmLoad, file, "Form");
  EXPECT_EQ(Grid.SplitterPos(), 160);
  // A section that does not exist leaves the grid as it is.
  PersistControls(&Grid, pmLoad, file, "Missing");
  EXPECT_EQ(Grid.SplitterPos(), 160);
}

// A window laid out only when shown: a splitter set or loaded before keeps its value, and the
// width limit applies once the grid has its size.
TEST(PMProjectManagerLayout, SplitterSetOrLoadedBeforeTheFirstShowSurvives) {
  test::TTestFolder dir;
  const std::string file = dir / "state.ini";
  TIniFile(file).WriteInteger("Form", "OptionsSplitterPos", 250);
  // The window owns the grid as its parent, and the pointer is handed out by reference so that the
  // second call redirects it to the new grid. The layout gives the grid its real size when the
  // window is shown.
  const auto open = [](TPMProjectManager*& grid) {
    auto window = std::make_unique<QWidget>();
    grid = new TPMProjectManager(window.get());
    grid->setObjectName(QStringLiteral("Options"));
    grid->Categories().AddCategory("Main")->Variables().AddVar("gap", "Gap", "1", pmdtFloat);
    (new QVBoxLayout(window.get()))->addWidget(grid);
    window->resize(400, 300);
    return window;
  };
  TPMProjectManager* grid = nullptr;
  auto window = open(grid);
  // At this point the grid does not have its final width, so limiting the position now would cut
  // it against the wrong size.
  grid->SetSplitterPos(220);
  EXPECT_EQ(grid->SplitterPos(), 220);
  PersistControls(window.get(), pmLoad, file, "Form");
  EXPECT_EQ(grid->SplitterPos(), 250);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(grid->SplitterPos(), 250);

  TIniFile(file).WriteInteger("Form", "OptionsSplitterPos", 5000);
  auto wide = open(grid);
  PersistControls(wide.get(), pmLoad, file, "Form");
  wide->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wide.get()));
  EXPECT_EQ(grid->SplitterPos(), grid->viewport()->width() - grid->SplitterMin()) << "limited once laid out";
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// A tool window with a grid and a preset editor directly on it.
class TGridFm : public TVexaForm {
  Q_OBJECT

 public:
  // CompleteCreation comes last, when both controls and the window size are in place. The test
  // then finds row height, minimum size and scale already set without another call.
  TGridFm() {
    Grid = new TPMProjectManager(this);
    Grid->setGeometry(0, 40, 300, 200);
    Presets = new TIniSectionsEditor(this);
    Presets->setGeometry(0, 0, 300, 34);
    resize(300, 240);
    CompleteCreation();
  }
  TPMProjectManager* Grid;
  TIniSectionsEditor* Presets;
};

TEST(PMProjectManagerFormTest, TheWindowSetsRowHeightMinimumSizeAndScale) {
  test::TTestFolder dir;
  // The settings have to be written and loaded before the window is created, because its
  // constructor already works with them.
  test::WriteAll(dir / "ini/AI/TVexaMainFm/config.ini", "[Position]\nFormScaleFactor=150\nFormRowHeight=25\n");
  LoadWindowSettings();
  ResetPlacementMode();
  TGridFm window;
  // 25 times 1.5 is 37.5, which is rounded to 38.
  EXPECT_EQ(window.Grid->RowHeight(), 38);  // 25 at 150 %
  EXPECT_DOUBLE_EQ(window.Grid->ScaleFactor(), 1.5);
  EXPECT_GE(window.minimumWidth(), 300);  // 220 and 200 at 150 %
  EXPECT_GE(window.minimumHeight(), 300);
  EXPECT_FALSE(window.VexaLoadOptions());
  // An empty section is loaded at the end so that the 150 % scale and the row height do not carry
  // over into later tests in the same process.
  test::WriteAll(dir / "ini/AI/TVexaMainFm/config.ini", "[Position]\n");
  LoadWindowSettings();
  ResetPlacementMode();
}

}  // namespace
}  // namespace vexa

#include "PMProjectManagerTest.moc"
