// The time and cost window on real widgets: its grid, the command that creates it once and
// shows it without waiting, the estimate shown, price rows that follow a factor at once, the
// presets, and no second estimate while one runs.
#include "tools/Time2026Form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "geometry/ShapesClass.h"
#include "host/SelectionCollector.h"
#include "platform/IniFile.h"
#include "tests/tools/ui/ToolWindowSupport.h"
#include "ui/IniSectionsEditor.h"
#include "ui/PMProjectManager.h"

namespace vexa {
namespace {

using test::TServedDocument;

// The tests drive the time and cost window through its grid, buttons and presets. Where times or
// prices matter, they compare the window with a reference: the served document's selection is
// collected again and given straight to EstimateTimeAndCost. Such a reference holds only while the
// same TServedDocument is alive and its selection and the options match those the window used.
// Tests that go through TimeCostCommand share one window that outlives them, so they close it when
// done. The others build their own window on the stack.
std::unique_ptr<TVexaShapes> Collected() {
  auto shapes = std::make_unique<TVexaShapes>();
  CollectShapesWithoutWindow(*shapes);
  return shapes;
}

// Collects anew on each call, so the result follows the selection of that moment. The temporary
// list lives until the estimate has returned.
TTimeEstimateResult EngineResult(const TTimeEstimateOptions& options) {
  return EstimateTimeAndCost(*Collected(), options);
}

TEST(TimeWindow, GridHoldsEveryOptionWithItsDefaultsAndLimits) {
  test::TTestFolder dir;
  TTime2026Fm window;
  EXPECT_EQ(window.size(), QSize(360, 506));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vexa KELDOR"));
  EXPECT_FALSE(window.VexaLoadOptions()) << "the presets keep the values";
  EXPECT_EQ(window.VexaFunctionName(), QStringLiteral("Time"));
  TPMProjectManager& g = *window.Options;
  // A Min and Max of 0 mean no limits: etCost has both at 0 and still takes 360 in a later test,
  // while etLD with 0.001 to 1000 cuts a preset's 99999 down to 1000.
  const struct {
    const char* Name;
    const char* Caption;
    double Value;
    double Min, Max;
  } numbers[] = {{"etCost", "Price per hour", 100, 0, 0},        {"etPrice", "Total", 0, 0, 0},
                 {"etUSK", "Carriage up factor", 1, 0.001, 1000}, {"etDSK", "Carriage down factor", 1, 0.001, 1000},
                 {"etOFF", "Knife offset, mm", 0.3, 0.001, 1000},  {"etUD", "Up/down time, sec", 0.15, 0.001, 1000},
                 {"etLD", "Tool speed (cm/s)", 20, 0.001, 1000},   {"etLU", "Tool up speed (cm/s)", 20, 0.001, 1000},
                 {"etLUD", "Up/down time, sec", 1, 0.001, 1000}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.Name);
    TPMVariable* v = g.GV(n.Name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Caption(), n.Caption);
    EXPECT_DOUBLE_EQ(v->ValueFloat(), n.Value);
    EXPECT_DOUBLE_EQ(v->MinValue(), n.Min);
    EXPECT_DOUBLE_EQ(v->MaxValue(), n.Max);
  }
  EXPECT_EQ(g.GV("etUSK")->Decimals(), 4);
  EXPECT_EQ(g.GV("EditTime")->DataType(), pmdtCaption);
  EXPECT_EQ(g.GV("EditTime")->RowHeight(), 36);
  EXPECT_EQ(g.GV("EditEfficiency")->ValueString(), "0%");
  EXPECT_EQ(g.GV("CalcMethod")->Items(), (std::vector<std::string>{"Plotter", "Laser"}));
  EXPECT_FALSE(g.GB("ecSpin"));
  EXPECT_TRUE(g.GV("etUSK")->Visible());
  EXPECT_FALSE(g.GV("etLD")->Visible());
  // Changing the choice swaps the visible rows at once, with no click on Update: etUSK goes and
  // etLUD comes.
  g.GV("CalcMethod")->SetValueInteger(1);
  EXPECT_FALSE(g.GV("etUSK")->Visible());
  EXPECT_TRUE(g.GV("etLUD")->Visible());
  EXPECT_EQ(window.Button1->text(), QStringLiteral("Update"));
  EXPECT_EQ(window.CloseButton->text(), QStringLiteral("Close"));
  // The window is never shown in this test, so the layout has to be run by hand before the
  // geometry is read.
  window.layout()->activate();
  EXPECT_EQ(window.ProgressBar1->height(), 8);
  // QRect::bottom() is the last row inside the rectangle, hence the extra 1. In the 506 high
  // window a bar 8 high at y 458 has its bottom at 465, and 506 - 465 - 1 = 40.
  EXPECT_EQ(window.height() - window.ProgressBar1->geometry().bottom() - 1, 40) << "40 pixels above the bottom edge";
  EXPECT_EQ(window.CloseButton->size(), QSize(112, 30));
}

TEST(TimeWindow, CommandShowsTheEstimateWithoutWaitingAndReusesItsWindow) {
  TServedDocument doc("est_square.svg");
  // Default options are the right reference only because the shared window still has its default
  // grid values. A test that changed them there would break this one.
  const TTimeEstimateResult expected = EngineResult(TTimeEstimateOptions());
  TimeCostCommand();
  TTime2026Fm* window = TimeCostWindow();
  ASSERT_NE(window, nullptr);
  // The command has already returned here with its window open, and the estimate is finished too,
  // so the results can be read without running an event loop.
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_TRUE(window->Estimated());
  EXPECT_EQ(window->Result().T_total, expected.T_total);
  EXPECT_EQ(window->Options->GV("EditTime")->Caption(), TimeText(expected));
  EXPECT_EQ(window->Options->GetValue("EditEfficiency", ""), EfficiencyText(expected));
  EXPECT_DOUBLE_EQ(window->Options->GF("etPrice"), TotalPrice(100, expected.T_total));
  // Built from the price the grid holds, not from a second TotalPrice call, so the text must agree
  // with the row shown above it.
  EXPECT_EQ(window->Options->GetValue("EditPerHour", ""), PricePerSquareMetreText(window->Options->GF("etPrice"), expected.T_area));
  EXPECT_EQ(window->ProgressBar1->value(), 0);

  QTest::mouseClick(window->CloseButton, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  doc.Document->SelectIds({"square"});
  TimeCostCommand();
  EXPECT_EQ(TimeCostWindow(), window) << "created once, then shown again";
  EXPECT_TRUE(window->isVisible());
  // The reference is collected after SelectIds, so the second command must have taken the current
  // selection as well.
  EXPECT_EQ(window->Result().T_total, EngineResult(TTimeEstimateOptions()).T_total);
  window->close();
}

// The window estimates the collected list as the collector left it; curves must give what an
// estimate that approximates them again gives.
TEST(TimeWindow, CurvesAreEstimatedAsTheEngineEstimatesThem) {
  TServedDocument doc("weed_curves.svg");
  const TTimeEstimateResult expected = EngineResult(TTimeEstimateOptions());
  TimeCostCommand();
  TTime2026Fm* window = TimeCostWindow();
  ASSERT_NE(window, nullptr);
  const TTimeEstimateResult& r = window->Result();
  EXPECT_EQ(r.TotalPathCount, expected.TotalPathCount);
  // Exact comparison on purpose: even a last-digit difference would show that the two estimates
  // worked on different points.
  EXPECT_EQ(r.T_total, expected.T_total);
  EXPECT_EQ(r.T_area, expected.T_area);
  EXPECT_EQ(TimeText(r), TimeText(expected));
  window->close();
}

TEST(TimeWindow, FactorsUpdateThePriceAtOnceAndUpdateEstimatesAgain) {
  TServedDocument doc("est_square.svg");
  TTime2026Fm window;
  // A window built directly has no list yet. SetShapes hands one over and the first Activated
  // estimates it; a later Activated with the same list only shows the results.
  window.SetShapes(Collected());
  window.show();
  window.Activated();
  const double seconds = window.Result().T_total;
  window.Options->GV("etCost")->SetValueFloat(360);
  EXPECT_DOUBLE_EQ(window.Options->GF("etPrice"), TotalPrice(360, seconds));
  window.Options->GV("etCost")->SetValueFloat(0);
  // The bound leaves room for a price that is tiny but not exactly 0. What counts is that a zero
  // factor still gives a usable number.
  EXPECT_LT(window.Options->GF("etPrice"), 1e-90) << "no error for a price of 0";
  // 1000 is the upper limit of etUD and far from its default of 0.15, so an unwanted new estimate
  // would show in T_total.
  window.Options->GV("etUD")->SetValueFloat(1000);
  EXPECT_EQ(window.Result().T_total, seconds) << "a factor does not estimate again";
  window.Activated();
  EXPECT_EQ(window.Result().T_total, seconds) << "activation only shows the results again";

  QTest::mouseClick(window.Button1, Qt::LeftButton);
  // Mirrors the grid as it stands: etCost and etUD were changed above, every other option keeps
  // its default.
  TTimeEstimateOptions slow;
  slow.etCost = 0;
  slow.etUD = 1000;
  const TTimeEstimateResult expected = EngineResult(slow);
  EXPECT_EQ(window.Result().T_total, expected.T_total);
  // Makes sure that this input really gives a low efficiency; otherwise the check for red below
  // would prove nothing.
  ASSERT_TRUE(EfficiencyIsLow(expected));
  TPMVariable* efficiency = window.Options->GV("EditEfficiency");
  EXPECT_TRUE(efficiency->BackgroundColorCustom());
  EXPECT_EQ(efficiency->BackgroundColor(), PMRGB(255, 0, 0));
  // The lower limits of both rows bring the efficiency up again. The red must then be taken back,
  // not just left from the estimate before.
  window.Options->GV("etUD")->SetValueFloat(0.001);
  window.Options->GV("etUSK")->SetValueFloat(0.001);
  QTest::mouseClick(window.Button1, Qt::LeftButton);
  slow.etUD = 0.001;
  slow.etUSK = 0.001;
  ASSERT_FALSE(EfficiencyIsLow(EngineResult(slow)));
  EXPECT_FALSE(window.Options->GV("EditEfficiency")->BackgroundColorCustom()) << "50 % and more: default background";

  window.Options->GV("CalcMethod")->SetValueInteger(1);
  QTest::mouseClick(window.Button1, Qt::LeftButton);
  // The plotter rows keep their values while hidden, so the reference gets them too. etCost is
  // left at its default although the grid holds 0, because T_total is expected to agree
  // regardless.
  TTimeEstimateOptions laser;
  laser.CalcMethod = 1;
  laser.etUD = 0.001;
  laser.etUSK = 0.001;
  EXPECT_EQ(window.Result().T_total, EngineResult(laser).T_total);
  window.close();
}

TEST(TimeWindow, NoSecondEstimateOrNewListWhileOneRuns) {
  TServedDocument doc("est_square.svg");
  TTime2026Fm window;
  window.SetShapes(Collected());
  window.show();
  bool ran = false, refused = false, busy = false;
  // Kept to compare addresses: after a refusal the window must still hold this very object.
  const TVexaShapes* list = window.Shapes();
  // The estimate processes pending messages at its first path: a click arrives then.
  QTimer::singleShot(0, &window, [&] {
    ran = true;
    busy = window.Estimating();
    refused = !window.SetShapes(Collected());
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    TimeCostCommand();
  });
  // The zero timer fires only when messages are processed, which happens inside this call. The
  // lambda therefore runs nested in the estimate and is over before the call returns, so its
  // references to locals stay valid.
  window.Activated();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(refused);
  EXPECT_EQ(window.Shapes(), list);
  EXPECT_TRUE(window.Estimated());
  EXPECT_FALSE(window.Estimating());
  window.close();
}

TEST(TimeWindow, PresetsLoadClampAndKeepTheValuesOnClosing) {
  TServedDocument doc("est_square.svg");
  // Junk tests one kind of bad input per key: etUSK is no number, etLD exceeds its maximum, and
  // CalcMethod exceeds the last index, 1.
  test::WriteAll(TimeCostPresetFile(), "[Cutter]\netUSK=2\netCost=50\n[Junk]\netUSK=abc\netLD=99999\nCalcMethod=9\n");
  test::WriteAll(TimeCostConfigFile(), "[Presets]\nSelected=7\n");
  {
    // The block ends the window's life before the files are read back.
    TTime2026Fm window;
    EXPECT_EQ(window.Presets->ItemIndex(), 1) << "an index beyond the list clamps";
    // The 2 comes from Cutter, not from the default of 1: the grid held Cutter's values before
    // Junk was loaded over them.
    EXPECT_DOUBLE_EQ(window.Options->GF("etUSK"), 2) << "junk keeps the value before it";
    EXPECT_DOUBLE_EQ(window.Options->GF("etLD"), 1000);
    EXPECT_EQ(window.Options->GI("CalcMethod"), 1) << "a choice beyond the list clamps";
    EXPECT_TRUE(window.Options->GV("etLUD")->Visible());
    window.Presets->SetItemIndex(0);
    EXPECT_DOUBLE_EQ(window.Options->GF("etUSK"), 2);
    window.Options->GV("etCost")->SetValueFloat(75);
    window.show();
    // Escape closes the window, and closing stores the edited 75 in the selected preset along with
    // its index.
    QTest::keyClick(&window, Qt::Key_Escape);
  }
  // The fallback of -1 keeps a missing key from passing as index 0.
  EXPECT_EQ(TIniFile(TimeCostConfigFile()).ReadInteger("Presets", "Selected", -1), 0);
  EXPECT_DOUBLE_EQ(TIniFile(TimeCostPresetFile()).ReadFloat("Cutter", "etCost", 0), 75);
  EXPECT_EQ(TIniFile(TimeCostPresetFile()).ReadString("Junk", "etUSK", ""), "abc") << "the other preset stays";

  test::WriteAll(TimeCostConfigFile(), "[Presets]\nSelected=-4\n");
  TTime2026Fm again;
  EXPECT_EQ(again.Presets->ItemIndex(), 0);
  // 75 instead of the default 100 shows that the new window read the preset from the file.
  EXPECT_DOUBLE_EQ(again.Options->GF("etCost"), 75);
}

TEST(TimeWindow, WithoutPresetsClosingWritesNoPresetSection) {
  TServedDocument doc("est_square.svg");
  {
    TTime2026Fm window;
    window.show();
    window.close();
  }
  EXPECT_TRUE(TIniFile(TimeCostPresetFile()).ReadSections().empty());
  // With no preset the stored index is -1. The fallback is 5 so that a missing key fails the
  // check.
  EXPECT_EQ(TIniFile(TimeCostConfigFile()).ReadInteger("Presets", "Selected", 5), -1);
}

TEST(TimeWindow, ACommandOnAnEmptySelectionStillReplacesTheList) {
  TTime2026Fm* window = nullptr;
  {
    TServedDocument doc("est_square.svg");
    TimeCostCommand();
    window = TimeCostWindow();
    ASSERT_NE(window, nullptr);
    // A time above 0 is needed first, or the 0 expected after the empty selection would prove
    // nothing.
    ASSERT_GT(window->Result().T_total, 0);
  }
  TServedDocument empty("est_empty.svg");
  TimeCostCommand();
  // The command has dropped the old results but not estimated the empty list. That happens in the
  // Activated call below.
  EXPECT_FALSE(window->Estimated());
  window->Activated();
  EXPECT_EQ(window->Result().T_total, 0) << "the old selection's results do not stay";
  EXPECT_EQ(window->Options->GV("EditTime")->Caption(), "0h. 0m. 0s. ");
  window->close();
}

TEST(TimeWindow, EmptySelectionShowsNoWindow) {
  TServedDocument doc("est_empty.svg");
  // Whether the shared window exists depends on the tests run before. Null must stay null, and an
  // existing window must stay hidden.
  TTime2026Fm* before = TimeCostWindow();
  if (before) before->close();
  TimeCostCommand();
  EXPECT_EQ(TimeCostWindow(), before);
  if (before) {
    EXPECT_FALSE(before->isVisible());
  }
}

}  // namespace
}  // namespace vexa
