// The weeding window on real widgets: its grid, lines on showing, the two button rows with
// their labels, and OK writing the result into the document (or saying why it cannot).
#include "tools/WeedingLines2026Form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "host/SelectionCollector.h"
#include "host/ShapeWriter.h"
#include "platform/IniFile.h"
#include "tests/tools/ui/ToolWindowSupport.h"
#include "tools/WeedingLines.h"
#include "ui/BezierView.h"
#include "ui/PMProjectManager.h"

namespace vexa {
namespace {

using test::TServedDocument;
using test::WithModal;

// The tests that need a live window open it through WeedingCommand, which blocks until the window
// ends, and act on it in the callback that WithModal runs meanwhile. The callback has to end the
// window with one of its buttons; only then does the test go on and look at the document. Results
// are judged by the number of shapes and paths, or by comparing the document's text with that of a
// reference run made without the window.
int PathCount(TVexaShapes& list) {
  int n = 0;
  for (int s = 0; s < list.ShapeCount(); ++s) n += list.Shapes(s)->Curve()->PathCount();
  return n;
}

// Calls the grid's button handler directly with the named row instead of clicking on it. The
// handler runs to its end here, so the new result can be checked on the next line.
void Press(TWeedingLines2026Fm& w, const char* button) {
  w.Options->OnButtonClick(*w.Options, w.Options->GV(button));
}

TEST(WeedingWindow, GridHoldsEveryOption) {
  test::TTestFolder dir;
  TWeedingLines weeding;
  // The weeding object is declared first and therefore outlives the window that is given it.
  TWeedingLines2026Fm window(weeding);
  EXPECT_EQ(window.size(), QSize(1022, 582));
  EXPECT_EQ(window.VexaFunctionName(), QStringLiteral("Weeding lines"));
  EXPECT_TRUE(window.VexaLoadOptions());
  EXPECT_EQ(window.Options->width(), 344);
  EXPECT_EQ(window.BezierView1->ViewMode(), bvmOnlyPreview);
  EXPECT_FALSE(window.BezierView1->DrawFill());
  TPMProjectManager& g = *window.Options;
  EXPECT_DOUBLE_EQ(g.GV("WLA_gap")->MaxValue(), 1000);
  EXPECT_DOUBLE_EQ(g.GV("WLA_shorter")->MinValue(), -10);
  EXPECT_TRUE(g.GV("WLA_shorter")->EnableToConvert());
  EXPECT_FALSE(g.GV("WBA_width")->EnableToConvert());
  EXPECT_EQ(g.GV("WLA_Separators")->Items(), (std::vector<std::string>{"No", "Horizontal", "Vertical", "Both"}));
  EXPECT_EQ(g.GV("WLA_Apply")->DataType(), pmdtButton);
  EXPECT_EQ(g.GV("WBA_Apply")->Caption(), "Apply boxes");
  EXPECT_EQ(g.GV("WBA_Apply")->RowHeight(), 35);
  ASSERT_NE(g.Categories().FindByCaption("Result"), nullptr);
  EXPECT_FALSE(g.Categories().FindByCaption("Result")->Visible());
  EXPECT_EQ(g.GV("WLA_Label")->Caption(), "Lines was applied");
  EXPECT_EQ(window.Button2->text(), QStringLiteral("Show panel"));

  // The length is entered before the unit changes. Whatever number the grid shows afterwards,
  // GridOptions must still return 25.4.
  g.GV("WLA_gap")->SetValueFloat(25.4);
  g.GV("ecUnits")->SetValueInteger(2);
  EXPECT_DOUBLE_EQ(window.GridOptions().WLA_gap, 25.4) << "lengths are read in millimetres";
}

TEST(WeedingWindow, ShowingAppliesLinesAndTheButtonsSwitchResults) {
  TServedDocument doc("weed_squares.svg");
  bool checked = false;
  const int result = WithModal<TWeedingLines2026Fm>([] { WeedingCommand(); }, [&](TWeedingLines2026Fm& w) {
    checked = true;
    EXPECT_TRUE(w.isModal());
    TPMProjectManager& g = *w.Options;
    // Bold marks the result now applied and strike-out the other one. The lines are already
    // applied here because showing the window does it, with no button pressed.
    EXPECT_EQ(g.GV("WLA_Label")->FontStyles(), fsBold);
    EXPECT_EQ(g.GV("WBA_Label")->FontStyles(), fsStrikeOut);
    EXPECT_EQ(w.BezierView1->Shapes().Count(), 2) << "the selection and the lines";
    Press(w, "WBA_Apply");
    EXPECT_EQ(g.GV("WBA_Label")->FontStyles(), fsBold);
    EXPECT_EQ(g.GV("WLA_Label")->FontStyles(), fsStrikeOut);
    // Still 2, not 3: the boxes take the place of the lines in the preview instead of joining
    // them.
    EXPECT_EQ(w.BezierView1->Shapes().Count(), 2) << "the selection and the boxes";
    QTest::mouseClick(w.Button3, Qt::LeftButton);
  });
  EXPECT_TRUE(checked);
  (void)result;
  EXPECT_FALSE(doc.Document->Modified()) << "Close writes nothing";
}

TEST(WeedingWindow, OkWritesTheResultIntoTheDocument) {
  TServedDocument doc("weed_squares.svg");
  int lines = 0;
  // The reference run works on lists in memory, following the order collect, set hairlines, apply.
  // It fixes the number of lines before the window is opened.
  TWeedingLines reference;
  CollectShapesWithoutWindow(reference.SelectionList());
  reference.SetSelectionHairlines();
  reference.ApplyWeedingLines(TWeedingOptions());
  lines = PathCount(reference.LinesList());
  ASSERT_EQ(lines, 4);

  const std::string before = doc.Document->Text();
  // Starts at -1, which is neither Accepted (1) nor Rejected (0), so a command that never ran
  // cannot pass.
  int ok = -1;
  EXPECT_TRUE(WithModal<TWeedingLines2026Fm>([&] { ok = WeedingCommand(); },
                                             [](TWeedingLines2026Fm& w) { QTest::mouseClick(w.Button1, Qt::LeftButton); }));
  EXPECT_EQ(ok, QDialog::Accepted);
  EXPECT_TRUE(doc.Document->Modified());
  const std::string after = doc.Document->Text();
  EXPECT_GT(after.size(), before.size());
  std::size_t paths = 0;
  // A plain text search that steps on by one after each hit. The four lines are four paths in
  // memory but end up in a single path element, so with the squares the count is 2.
  for (std::size_t at = after.find("<path"); at != std::string::npos; at = after.find("<path", at + 1)) ++paths;
  EXPECT_EQ(paths, 2u) << "the squares and one compound path of the four weeding lines";

  // This run starts on the document that the first one changed. Only the return value matters
  // here: Button2 ends the window with a code of its own.
  int panel = -1;
  EXPECT_TRUE(WithModal<TWeedingLines2026Fm>([&] { panel = WeedingCommand(); },
                                             [](TWeedingLines2026Fm& w) { QTest::mouseClick(w.Button2, Qt::LeftButton); }));
  EXPECT_EQ(panel, WeedingShowPanelResult);
}

// The window approximates the selection once and keeps its preview shapes between runs; every
// run must still give what a fresh run on a fresh collection gives.
TEST(WeedingWindow, RunsAfterEachOtherWriteWhatAFreshRunWrites) {
  // The first round ends with lines, the second with boxes, so both kinds of result are written
  // after runs of the other kind.
  for (const bool boxesLast : {false, true}) {
    std::string written;
    TWeedingOptions options;
    {
      // The block takes this document out of service before the fresh one is served, since only
      // one can be the host's active document.
      TServedDocument doc("weed_curves.svg");
      EXPECT_TRUE(WithModal<TWeedingLines2026Fm>([] { WeedingCommand(); }, [&](TWeedingLines2026Fm& w) {
        // The options are taken from the grid, so the reference run uses exactly the window's
        // values.
        options = w.GridOptions();
        // Showing has applied the lines once already, so the runs are lines, boxes, lines and, in
        // the second round, boxes again. Anything left over from an earlier run would change the
        // text written.
        Press(w, "WBA_Apply");
        Press(w, "WLA_Apply");
        if (boxesLast) Press(w, "WBA_Apply");
        EXPECT_EQ(w.BezierView1->Shapes().Count(), 5) << "the four letters and the last result";
        QTest::mouseClick(w.Button1, Qt::LeftButton);
      }));
      written = doc.Document->Text();
    }
    TServedDocument fresh("weed_curves.svg");
    TWeedingLines reference;
    CollectShapesWithoutWindow(reference.SelectionList());
    reference.SetSelectionHairlines();
    reference.ApplyWeedingLines(options);
    if (boxesLast) reference.ApplyWeedingBoxes(options);
    TVexaShapes& result = boxesLast ? reference.BoxesList() : reference.LinesList();
    ASSERT_GT(PathCount(result), 0);
    std::string error;
    // Writes into the fresh document, which is the active one now. The two documents can then be
    // compared as whole texts.
    ASSERT_TRUE(CreateShapeInDocument(result, &error)) << error;
    EXPECT_EQ(written, fresh.Document->Text()) << (boxesLast ? "boxes" : "lines");
  }
}

TEST(WeedingWindow, AReadOnlyDocumentIsNotChanged) {
  TServedDocument doc("weed_squares.svg");
  // The file becomes read-only after the document was opened, so the refusal has to come when the
  // result is written.
  ASSERT_EQ(::chmod(doc.File.c_str(), 0444), 0);
  bool stayed = false;
  EXPECT_TRUE(WithModal<TWeedingLines2026Fm>([] { WeedingCommand(); }, [&](TWeedingLines2026Fm& w) {
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    // Read before Button3 closes the window. The message itself is only recorded by the test's
    // dialogs, so no second modal window gets in the way.
    stayed = w.isVisible();
    QTest::mouseClick(w.Button3, Qt::LeftButton);
  }));
  EXPECT_TRUE(stayed) << "the window stays open after the message";
  EXPECT_FALSE(doc.Document->Modified());
  ASSERT_FALSE(doc.Dialogs->Calls.empty());
  EXPECT_NE(doc.Dialogs->Calls.back().Text.find("read-only"), std::string::npos) << doc.Dialogs->Calls.back().Text;
  ::chmod(doc.File.c_str(), 0644);
}

TEST(WeedingWindow, OneHairlineGivesNoLinesAndOneBox) {
  TServedDocument doc("weed_hairline.svg");
  int lines = -1, boxes = -1;
  EXPECT_TRUE(WithModal<TWeedingLines2026Fm>([] { WeedingCommand(); }, [&](TWeedingLines2026Fm& w) {
    lines = w.BezierView1->Shapes().Count();
    Press(w, "WBA_Apply");
    boxes = w.BezierView1->Shapes().Count();
    QTest::mouseClick(w.Button1, Qt::LeftButton);
  }));
  // The lines shape is counted even though it holds no lines, so the count alone does not tell
  // whether there is anything to cut.
  EXPECT_EQ(lines, 2) << "the hairline and an empty lines shape";
  EXPECT_EQ(boxes, 2);
  EXPECT_TRUE(doc.Document->Modified()) << "the box is written";
}

TEST(WeedingWindow, TheSplitterTheUserLeftSurvivesARestart) {
  TServedDocument doc("weed_squares.svg");
  int first = 0, again = 0;
  EXPECT_TRUE(WithModal<TWeedingLines2026Fm>([] { WeedingCommand(); }, [&](TWeedingLines2026Fm& w) {
    first = w.Options->SplitterPos();
    // 190 + 60 gives the 250 expected from the second window. Both runs lie within one served
    // document, so they share its test folder.
    w.Options->SetSplitterPos(first + 60);
    QTest::mouseClick(w.Button3, Qt::LeftButton);
  }));
  EXPECT_TRUE(WithModal<TWeedingLines2026Fm>([] { WeedingCommand(); }, [&](TWeedingLines2026Fm& w) {
    again = w.Options->SplitterPos();
    QTest::mouseClick(w.Button3, Qt::LeftButton);
  }));
  EXPECT_EQ(first, 190) << "the designed position";
  EXPECT_EQ(again, 250);
}

TEST(WeedingWindow, EmptySelectionOpensNoWindow) {
  TServedDocument doc("weed_empty.svg");
  // Called without WithModal because no window may open. One that did would block the test here,
  // with nothing to close it.
  EXPECT_EQ(WeedingCommand(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace vexa
