// The preset picker on a real preset file: listing, choosing, adding, renaming and deleting.
#include "ui/IniSectionsEditor.h"

#include <gtest/gtest.h>

#include <QToolButton>
#include <QtTest/QTest>
#include <memory>

#include "platform/IniFile.h"
#include "tests/platform/TestFolder.h"
#include "ui/PMProjectManager.h"
#include "ui/VexaDialogs.h"

namespace vexa {
namespace {

using test::ReadAll;
using test::WriteAll;

// Members are destroyed in reverse order, so the editor goes before the grid it points to, and the
// folder with the preset file goes last. Both callbacks write to one list, which lets a test check
// the order between the grid load and the report of the choice.
struct TPresetFixture : ::testing::Test {
  test::TTestFolder Dir;
  std::string File = Dir / "ini/AI/TTime2014Fm/preset.ini";
  TPMProjectManager Grid;
  TIniSectionsEditor Editor;
  std::shared_ptr<TRecordingDialogs> Dialogs = std::make_shared<TRecordingDialogs>();
  std::vector<std::string> Events;
  void SetUp() override {
    // The dialog back end is shared by the whole process. The recorder answers in place of a user
    // here, and TearDown installs a console back end again so that later tests don't run against
    // this one.
    SetDialogBackend(Dialogs);
    Grid.setObjectName(QStringLiteral("Options"));
    Grid.Categories().AddCategory("Cost")->Variables().AddVar("etCost", "Cost", "1", pmdtFloat);
    Editor.PMProjectManager = &Grid;
    // A null variable is logged as plain "grid". The tests below expect exactly one such entry per
    // loaded section, so a load is announced once for the whole grid.
    Grid.OnVariableChanged = [&](TPMGridModel&, TPMVariable* v) { Events.push_back(v ? "grid " + v->Name() : "grid"); };
    Editor.OnChange = [&](TIniSectionsEditor&, const std::string& s) { Events.push_back("change " + s); };
  }
  void TearDown() override { SetDialogBackend(std::make_shared<TConsoleDialogs>()); }
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (int i = 0; i < Editor.List()->count(); ++i) names.push_back(Editor.List()->itemText(i).toStdString());
    return names;
  }
};

TEST_F(TPresetFixture, MissingOrEmptyFileListsNothing) {
  Editor.SetFileName(File);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(Editor.ItemIndex(), -1);
  EXPECT_EQ(Editor.SelectedSection(), "");
  EXPECT_TRUE(Events.empty());
  // With nothing selected, both calls return before they ask anything, which is why no dialog is
  // recorded.
  Editor.RenameSection();
  Editor.DeleteSection();
  EXPECT_TRUE(Dialogs->Calls.empty());
}

TEST_F(TPresetFixture, ChoosingLoadsTheGridThenReports) {
  WriteAll(File, "[Vinyl]\netCost=2.5\n[Banner]\netCost=7\n");
  Editor.SetFileName(File);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Vinyl", "Banner"}));
  EXPECT_DOUBLE_EQ(Grid.GF("etCost"), 2.5);
  EXPECT_EQ(Events, (std::vector<std::string>{"grid", "change Vinyl"}));
  Events.clear();
  Editor.SetItemIndex(1);
  EXPECT_DOUBLE_EQ(Grid.GF("etCost"), 7);
  EXPECT_EQ(Events, (std::vector<std::string>{"grid", "change Banner"}));
  Events.clear();
  // The silent store leaves 1 in the grid while the file holds 2.5 for Vinyl. Reading 1 afterwards
  // shows that choosing by name moves the selection and reports it but does not load the grid,
  // unlike SetItemIndex.
  Grid.GV("etCost")->SetValueSilent(1.0);
  Editor.SetSelectedSection("Vinyl");
  EXPECT_EQ(Editor.ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(Grid.GF("etCost"), 1);
  EXPECT_EQ(Events, (std::vector<std::string>{"change Vinyl"}));
  Editor.SetSelectedSection("Nothing");
  EXPECT_EQ(Editor.ItemIndex(), 0);
}

TEST_F(TPresetFixture, AddingNamesNewPresetsInTurn) {
  Editor.SetFileName(File);
  for (int i = 0; i < 3; ++i) QTest::mouseClick(Editor.AddButton(), Qt::LeftButton);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"New", "New2", "New3"}));
  EXPECT_EQ(Editor.SelectedSection(), "New3");
  // A fresh read from disk proves that each click also wrote its section, with the single line
  // "Temp=" in it.
  const TMemIniFile ini(File);
  EXPECT_EQ(ini.ReadSectionValues("New2"), std::vector<std::string>{"Temp="});
}

TEST_F(TPresetFixture, RenamingAvoidsTakenNamesAndKeepsTheFile) {
  const std::string text = "; presets\r\n[A]\r\netCost=3\r\n[B]\r\netCost=4\r\n[ a ]\r\njunk line\r\n";
  WriteAll(File, text);
  Editor.SetFileName(File);
  // Each rename takes one answer. The blanks around "  B " do not count, so A meets the taken name
  // B and becomes its own old name plus a suffix, A_2. The empty answer stands for a cancelled
  // dialog.
  Dialogs->InputAnswers = {"  B ", "B", "", "A_2"};
  Editor.RenameSection();
  EXPECT_EQ(Dialogs->Calls[0].Text, "A ->");
  EXPECT_EQ(Dialogs->Calls[0].Caption, "Rename");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A_2", "B", "a"}));
  EXPECT_EQ(Editor.SelectedSection(), "A_2");
  // Only the bytes of the renamed header differ; the comment, the CRLF line ends, the junk line
  // and "[ a ]" stay as they were.
  EXPECT_EQ(ReadAll(File), "; presets\r\n[A_2]\r\netCost=3\r\n[B]\r\netCost=4\r\n[ a ]\r\njunk line\r\n");
  Editor.SetItemIndex(2);  // "[ a ]" is not an exact header: it keeps its name
  Editor.RenameSection();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A_2", "B", "a"}));
  Editor.SetItemIndex(1);
  Editor.RenameSection();  // cancelled
  Editor.RenameSection();  // to A_2, taken: B_2
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A_2", "B_2", "a"}));
}

TEST_F(TPresetFixture, DeletingAsksThenLoadsTheFirstRemaining) {
  WriteAll(File, "[Vinyl]\netCost=2.5\n[Banner]\netCost=7\n");
  Editor.SetFileName(File);
  Editor.SetItemIndex(1);
  // The first delete is refused and leaves both sections; the second goes through. CaptionDelete
  // is read when the question is asked, so changing it between the calls changes the wording.
  Dialogs->MessageAnswers = {mrNo, mrYes};
  Editor.DeleteSection();
  EXPECT_EQ(Listed().size(), 2u);
  EXPECT_EQ(Dialogs->Calls.back().Text, "Delete \"Banner\"?");
  Editor.CaptionDelete = "Remove";
  Editor.DeleteSection();
  EXPECT_EQ(Dialogs->Calls.back().Text, "Remove \"Banner\"?");
  EXPECT_EQ(Listed(), std::vector<std::string>{"Vinyl"});
  EXPECT_EQ(Editor.SelectedSection(), "Vinyl");
  EXPECT_DOUBLE_EQ(Grid.GF("etCost"), 2.5);
}

TEST_F(TPresetFixture, JunkPresetFileLoadsWhatItCanAndKeepsTheRest) {
  const std::string junk = std::string("\xEF\xBB\xBF") + "[]\nx=1\n[Dup]\netCost=oops\n[Dup]\netCost=9\n[Big]\netCost=" +
                           std::string(200000, '7') + "\n\x01\x02\n";
  WriteAll(File, junk);
  Editor.SetFileName(File);
  EXPECT_DOUBLE_EQ(Grid.GF("etCost"), 1);  // "[]" has no name; "Dup" holds no number
  Editor.SetItemIndex(Editor.List()->findText(QStringLiteral("Big")));
  EXPECT_DOUBLE_EQ(Grid.GF("etCost"), 1);  // too large to be a number
  QTest::mouseClick(Editor.AddButton(), Qt::LeftButton);
  // The new section is written behind the existing bytes, so the old content must still be an
  // exact prefix, byte order mark, duplicates and control characters included.
  EXPECT_EQ(ReadAll(File).substr(0, junk.size()), junk);
}

}  // namespace
}  // namespace vexa
