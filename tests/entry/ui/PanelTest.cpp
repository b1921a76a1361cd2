// The launcher panel on real widgets: its buttons, size, stored or centred position, snapping to
// the work area's edges, Escape and the position saved on closing.
#include "entry/VexaPanelForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "platform/IniFile.h"
#include "tests/entry/MainConfigPath.h"
#include "tests/platform/TestFolder.h"
#include "ui/VexaForm.h"

namespace vexa {
namespace {

using test::TTestFolder;

// These tests check the launcher panel in two ways: the button table and the snapping rule as
// plain functions with fixed numbers, then real panels built on a settings file in a folder of
// their own. Settings reach a panel in a fixed order: write the file, call LoadWindowSettings,
// then construct the panel, which takes its scale and place at that point. This helper does the
// first two steps for a position. The loaded settings outlast a single panel, so a test that
// changes them has to load its own or put them back.
void StorePosition(const TTestFolder& dir, int left, int top) {
  TIniFile ini(test::MainConfigPath(dir));
  ini.WriteInteger("Main", "Left", left);
  ini.WriteInteger("Main", "Top", top);
  LoadWindowSettings();
}

QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

// Uses the whole screen rather than the work area, and the panel's size with its frame. Integer
// division drops a half pixel: a width of 138 on a 1920 screen gives 891.
QPoint Centred(const QWidget& w) {
  return {(Screen().width() - w.frameGeometry().width()) / 2, (Screen().height() - w.frameGeometry().height()) / 2};
}

TEST(PanelButtons, FourOfSixtyTwoShowInTheirOrder) {
  const std::vector<int> tags = PanelButtonTags();
  ASSERT_EQ(tags.size(), 62u);
  EXPECT_EQ(tags[7], 7);
  // Position and tag differ here: place 8 holds -1, while tag 8 is at the very end of the table.
  EXPECT_EQ(tags[8], -1);
  EXPECT_EQ(tags[9], 9);
  EXPECT_EQ(tags.back(), 8);
  std::vector<int> shown;
  for (int t : tags)
    if (PanelButtonVisible(t)) shown.push_back(t);
  EXPECT_EQ(shown, (std::vector<int>{1, 5, 6, 8}));
  // The entry with tag -1 takes picture 8, the same number as its place in the table; tag 60 keeps
  // its own number.
  EXPECT_EQ(PanelButtonImage(-1), 8);
  EXPECT_EQ(PanelButtonImage(60), 60);
  EXPECT_FALSE(PanelButtonVisible(16));
}

TEST(PanelSnap, EdgesWithinTenPixelsSnapOntoTheWorkArea) {
  // A work area above a 40-pixel taskbar at the bottom of a 1920 x 1080 screen.
  const QRect area(0, 0, 1920, 1040);
  // The panel is 138 x 32, so it touches the right edge at x = 1782 and the bottom at y = 1008. A
  // gap of 10 snaps and 11 does not, from inside or outside the area: 1772 goes to 1782, while
  // 1771 stays. Each axis is decided separately.
  const struct {
    QPoint Proposed;
    QPoint Result;
  } cases[] = {
      {{7, 300}, {0, 300}},       {{11, 300}, {11, 300}},     {{10, 300}, {0, 300}},    {{-7, 300}, {0, 300}},
      {{-11, 300}, {-11, 300}},   {{1920 - 138 - 10, 300}, {1920 - 138, 300}},      {{1920 - 138 - 11, 300}, {1920 - 138 - 11, 300}},
      {{500, 9}, {500, 0}},       {{500, 1040 - 32 - 5}, {500, 1040 - 32}},         {{500, 1040 - 32 - 11}, {500, 1040 - 32 - 11}},
      {{500, 1080 - 32}, {500, 1080 - 32}},  // on the taskbar, 40 away from the work area's edge
      {{3, 1040 - 32 + 4}, {0, 1040 - 32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Proposed.x() << "," << c.Proposed.y());
    EXPECT_EQ(SnapToWorkArea(QRect(c.Proposed, QSize(138, 32)), area), c.Result);
  }
  const QRect shifted(100, 50, 800, 600);  // a work area that does not start at 0
  // The right and bottom edges count from the area's own origin: 50 + 600 - 32 = 618, and 613 is 5
  // away. On the left, 108 is 8 away from 100.
  EXPECT_EQ(SnapToWorkArea(QRect(QPoint(108, 613), QSize(138, 32)), shifted), QPoint(100, 618));
  // A work area hardly wider or taller than the panel: both edges are near, the right and bottom
  // rules come second and win.
  EXPECT_EQ(SnapToWorkArea(QRect(QPoint(3, 4), QSize(138, 32)), QRect(0, 0, 150, 44)), QPoint(12, 12));
  // Values near the limits of int must come back unchanged, without the distance arithmetic
  // wrapping round into a false match.
  EXPECT_EQ(SnapToWorkArea(QRect(QPoint(2000000000, -2000000000), QSize(138, 32)), area),
            QPoint(2000000000, -2000000000));
}

TEST(Panel, SizeButtonsAndCaption) {
  TTestFolder dir;
  LoadWindowSettings();
  TVexaPanelFm panel;
  EXPECT_EQ(panel.Buttons.size(), 62u);
  EXPECT_EQ(panel.windowTitle(), QStringLiteral("Vexa KELDOR"));
  EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
  // Qt::Tool is made of several bits shared with other window types, so the type is masked out and
  // compared whole instead of tested with a single &.
  EXPECT_EQ((panel.windowFlags() & Qt::WindowType_Mask), Qt::Tool);
  const QToolButton* settings = panel.ButtonWithTag(8);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->objectName(), QStringLiteral("ToolButton1"));
  EXPECT_EQ(panel.ButtonWithTag(1)->objectName(), QStringLiteral("ToolButton10"));
  // Hidden buttons take up no room: tag 5 follows tag 1 directly, one 32-pixel button further on.
  EXPECT_EQ(panel.ButtonWithTag(5)->x(), 32);
  EXPECT_EQ(panel.ButtonWithTag(6)->x(), 64);
  EXPECT_EQ(settings->x(), 96);
  EXPECT_EQ(panel.size(), QSize(96 + 32 + 10, 32));
  int shown = 0;
  for (const QToolButton* b : panel.Buttons) {
    // The panel is never shown here, so isVisible() would be false for every button; isHidden()
    // tells which were hidden on purpose.
    if (b->isHidden()) continue;
    ++shown;
    EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
  }
  EXPECT_EQ(shown, 4);
}

TEST(Panel, ScaledAt150PercentWithCrispIcons) {
  TTestFolder dir;
  TIniFile(test::MainConfigPath(dir)).WriteInteger("Position", "FormScaleFactor", 150);
  LoadWindowSettings();
  TVexaPanelFm panel;
  // One and a half times the normal 138 x 32.
  EXPECT_EQ(panel.size(), QSize(207, 48));
  const QToolButton* cut = panel.ButtonWithTag(1);
  EXPECT_EQ(cut->size(), QSize(48, 48));
  // A QIcon made from a fixed bitmap does not enlarge it and would return a smaller pixmap;
  // getting the full 88 means the icon is drawn for the size asked.
  const QPixmap large = cut->icon().pixmap(QSize(88, 88));
  EXPECT_EQ(large.size(), QSize(88, 88)) << "drawn at the size asked, not scaled up";
  // The scale is loaded for the whole process, so it goes back to 100 before other tests build
  // panels.
  TIniFile(test::MainConfigPath(dir)).WriteInteger("Position", "FormScaleFactor", 100);
  LoadWindowSettings();
}

TEST(Panel, OpensWhereItWasLeftOrCentred) {
  TTestFolder dir;
  LoadWindowSettings();
  // A place counts only when both numbers are usable: a single -1 discards the other one too. The
  // last case would leave just 20 pixels of the panel on the screen, and it is centred as well.
  const struct {
    int Left, Top;
    bool Stored;
  } cases[] = {{100, 200, true}, {-1, -1, false}, {-1, 200, false}, {100, -1, false},
               {5000, 5000, false}, {-3000, 10, false}, {Screen().width() - 20, 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Left << "," << c.Top);
    StorePosition(dir, c.Left, c.Top);
    TVexaPanelFm panel;
    EXPECT_EQ(panel.pos(), c.Stored ? QPoint(c.Left, c.Top) : Centred(panel));
  }
}

TEST(Panel, ButtonsRunTheirCommandAndClosingStoresThePlace) {
  TTestFolder dir;
  StorePosition(dir, 100, 200);
  auto* panel = new TVexaPanelFm;
  std::vector<int> runs;
  int closed = 0;
  panel->OnToolButton = [&](int tag) { runs.push_back(tag); };
  panel->OnPanelClosed = [&] { ++closed; };
  panel->show();
  for (int tag : {1, 5, 6, 8}) QTest::mouseClick(panel->ButtonWithTag(tag), Qt::LeftButton);
  EXPECT_EQ(runs, (std::vector<int>{1, 5, 6, 8}));
  panel->move(300, 250);
  // Escape has to go through the normal closing path: the panel hides, OnPanelClosed runs once and
  // the moved position is written to the file.
  QTest::keyClick(panel, Qt::Key_Escape);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(TIniFile(test::MainConfigPath(dir)).ReadInteger("Main", "Left", 0), 300);
  EXPECT_EQ(TIniFile(test::MainConfigPath(dir)).ReadInteger("Main", "Top", 0), 250);
  delete panel;
  // LoadWindowSettings is not called in between, so closing the first panel must be enough for the
  // next one to open at the saved place.
  TVexaPanelFm next;
  EXPECT_EQ(next.pos(), QPoint(300, 250));
}

TEST(Panel, MovingNearAnEdgeSnaps) {
  TTestFolder dir;
  LoadWindowSettings();
  TVexaPanelFm panel;
  panel.show();
  const QRect area = panel.screen()->availableGeometry();
  panel.move(area.left() + 7, area.top() + 100);
  EXPECT_EQ(panel.pos(), QPoint(area.left(), area.top() + 100));
  panel.move(area.left() + 11, area.top() + 100);
  EXPECT_EQ(panel.pos(), QPoint(area.left() + 11, area.top() + 100));
  // QRect::bottom() is the last row inside the rectangle, hence the + 1. With an area 1040 high
  // and a panel 32 high this asks for y = 998, exactly 10 short of 1008, so it still snaps.
  panel.move(area.left() + 200, area.bottom() + 1 - panel.frameGeometry().height() - 10);
  EXPECT_EQ(panel.frameGeometry().bottom(), area.bottom());
  panel.close();
}

}  // namespace
}  // namespace vexa
