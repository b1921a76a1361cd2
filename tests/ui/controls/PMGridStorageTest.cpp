// The option grid's INI section and text stream forms, with damaged input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/IniFile.h"
#include "tests/platform/TestFolder.h"
#include "ui/PMGridModel.h"

namespace vexa {
namespace {

using test::ReadAll;
using test::WriteAll;

// A grid named Options with one variable of every stored type.
struct TOptions : TPMGridModel {
  TPMCategory* Main;
  TPMCategory* More;
  // Names differ from captions, so the tests can tell which of the two is written. The memo holds
  // a line break and the title is a caption, the two cases that need special treatment in a file.
  TOptions() {
    SetGridName("Options");
    Main = Categories().AddCategory("Main");
    More = Categories().AddCategory("More");
    auto& v = Main->Variables();
    v.AddVar("count", "Count", "3", pmdtInteger);
    v.AddVar("shape", "Shape", "1", pmdtEnum)->SetItems({"a", "b"});
    v.AddVar("gap", "Gap", "2.5", pmdtFloat);
    v.AddVar("on", "On", "1", pmdtBoolean);
    v.AddVar("name", "Name", "plain", pmdtString);
    More->Variables().AddVar("note", "Note", "one\r\ntwo", pmdtMemo);
    More->Variables().AddVar("title", "Title", "Heading", pmdtCaption);
    More->Variables().AddVar("colour", "Colour", "$0000ff", pmdtColor);
    SetSplitterPos(140);
  }
};

TEST(PMGridStorageTest, IniSectionRoundTrip) {
  test::TTestFolder dir;
  const std::string file = dir / "presets/p.ini";
  TOptions a;
  a.More->Collapse();
  a.SaveVariablesToIni(file, "First");
  const TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString("First", "OptionsSplitterPos", ""), "140");
  EXPECT_EQ(ini.ReadString("First", "Options.Category1.Expanded", ""), "0");
  EXPECT_EQ(ini.ReadString("First", "gap", ""), "2.5");
  // An INI value is a single line, so the line break is written as a backslash and an n and turned
  // back on loading. The caption variable is not written at all.
  EXPECT_EQ(ini.ReadString("First", "note", ""), "one\\ntwo");
  EXPECT_FALSE(ini.ValueExists("First", "title"));

  TOptions b;
  // The second grid is made to differ from the saved one, so a value that is not loaded shows up.
  // The title has to keep its new text because the file has no key for it.
  b.GV("title")->SetValueString("Kept");
  int collapsed = 0;
  b.OnCategoryCollapsed = [&](TPMGridModel&, TPMCategory*) { ++collapsed; };
  b.GV("count")->SetValueInteger(9);
  b.GV("note")->SetValueString("x");
  b.SetSplitterPos(200);
  // The section name is matched without regard to case. Loading also raises the collapse event,
  // here once, and leaves no modified mark behind.
  b.LoadVariablesFromIni(file, "first");
  EXPECT_EQ(b.GI("count"), 3);
  EXPECT_EQ(b.GV("note")->ValueString(), "one\r\ntwo");
  EXPECT_EQ(b.GV("title")->ValueString(), "Kept");
  EXPECT_EQ(b.SplitterPos(), 140);
  EXPECT_FALSE(b.More->Expanded());
  EXPECT_EQ(collapsed, 1);
  EXPECT_FALSE(b.GV("count")->Modified());
}

TEST(PMGridStorageTest, EmptySectionRaisesAndWritesNothing) {
  test::TTestFolder dir;
  TOptions g;
  EXPECT_THROW(g.SaveVariablesToIni(dir / "p.ini", "  "), EPMArgumentError);
  EXPECT_THROW(g.LoadVariablesFromIni(dir / "p.ini", ""), EPMArgumentError);
  // The exception has to come before the file is touched, so no empty file may remain.
  EXPECT_FALSE(std::filesystem::exists(dir / "p.ini"));
}

TEST(PMGridStorageTest, OneVariableStillWritesSplitterAndEveryExpandedKey) {
  test::TTestFolder dir;
  TOptions g;
  g.GV("gap")->SaveVariablesToIni(dir / "p.ini", "S");
  const TMemIniFile ini(dir / "p.ini");
  // A category's Expanded key comes before its variables, and both categories get one although
  // only gap is saved.
  EXPECT_EQ(ini.ReadSection("S"),
            (std::vector<std::string>{"OptionsSplitterPos", "Options.Category0.Expanded", "gap",
                                      "Options.Category1.Expanded"}));
  WriteAll(dir / "q.ini", "[S]\ngap=7\ncount=9\n");
  // Loading through one variable reads only its own key; count=9 in the same section is ignored.
  g.GV("gap")->LoadVariablesFromIni(dir / "q.ini", "S");
  EXPECT_DOUBLE_EQ(g.GF("gap"), 7);
  EXPECT_EQ(g.GI("count"), 3);
  TPMVariable free;
  free.SaveVariablesToIni(dir / "free.ini", "S");  // no grid: nothing
  EXPECT_FALSE(std::filesystem::exists(dir / "free.ini"));
}

TEST(PMGridStorageTest, JunkValuesKeepTheCurrentValuesAndTheFileKeepsItsContent) {
  test::TTestFolder dir;
  const std::string file = dir / "p.ini";
  // The values are a word for a number, an unfinished exponent, an unknown boolean word and an
  // empty choice. The second [S] holds a readable count, which must not replace the first
  // section's, or count would become 77.
  const std::string junk =
      "garbage line\n[S]\ncount=twelve\ngap=1,5e\non=maybe\nshape=\n[S]\ncount=77\n"
      "[Other]\nkeep=" + std::string(100000, 'x') + "\n\x01\x02 binary\n";
  WriteAll(file, junk);
  TOptions g;
  g.LoadVariablesFromIni(file, "S");
  EXPECT_EQ(g.GI("count"), 3);
  EXPECT_DOUBLE_EQ(g.GF("gap"), 2.5);
  EXPECT_TRUE(g.GB("on"));
  EXPECT_EQ(g.GI("shape"), 1);
  g.LoadVariablesFromIni(file, "Missing");
  EXPECT_EQ(g.GI("count"), 3);
  g.SaveVariablesToIni(file, "New");
  const std::string after = ReadAll(file);
  // The new section is added behind the old text, which stays the same byte for byte, damaged
  // lines included.
  EXPECT_EQ(after.substr(0, junk.size()), junk);
  EXPECT_GT(after.size(), junk.size());
}

TEST(PMGridStorageTest, UnreadableFileIsNeverReplaced) {
  test::TTestFolder dir;
  std::filesystem::create_directories(dir / "p.ini");  // a folder where the file should be
  TOptions g;
  // A folder in the file's place cannot be read as an INI file. Saving then has to give up and not
  // put a new file there, and loading keeps the values.
  g.SaveVariablesToIni(dir / "p.ini", "S");
  g.LoadVariablesFromIni(dir / "p.ini", "S");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "p.ini"));
  EXPECT_EQ(g.GI("count"), 3);
}

TEST(PMGridStorageTest, StreamRoundTripKeepsLineBreaksAsTextVariables) {
  TOptions a;
  a.More->Collapse();
  std::stringstream s;
  a.SaveToStream(s);
  const std::string text = s.str();
  // 3 bytes of UTF-8 mark, 20 characters of header and two line ends of 2 make 27.
  EXPECT_EQ(text.substr(0, 27), "\xEF\xBB\xBF; PMPROJECTMANAGER-1\r\n\r\n");
  // Sections carry the caption, not the internal name Category1. The expanded state is written as
  // a comment line.
  EXPECT_NE(text.find("[More]\r\n; expanded=False\r\nnote=one\\ntwo\r\n"), std::string::npos);
  EXPECT_NE(text.find("gap=2.50\r\n"), std::string::npos);

  TOptions b;
  b.LoadFromStream(s);
  // Loading replaces the grid's own two categories; adding to them would give four. The comment
  // with the expanded state is not read back, so More is open.
  ASSERT_EQ(b.Categories().Count(), 2);
  EXPECT_TRUE(b.Categories().Items(1)->Expanded());
  EXPECT_EQ(b.Categories().Items(1)->Caption(), "More");
  const TPMVariable* note = b.GV("note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->ValueString(), "one\r\ntwo");
  // The stream holds no types and no captions: variables come back as strings with the name as
  // caption.
  EXPECT_EQ(note->DataType(), pmdtString);
  EXPECT_EQ(note->Caption(), "note");
}

TEST(PMGridStorageTest, TruncatedAndForeignStreams) {
  // A cut value line still counts as a variable, while a header without its closing bracket counts
  // as nothing. The binary text is given with its length, because otherwise the string would end
  // at its leading zero byte.
  const struct {
    const char* Name;
    std::string Text;
    int Categories;
    int Variables;
  } cases[] = {
      {"cut inside a line", "; PMPROJECTMANAGER-1\r\n\r\n[Main]\r\ncount=3\r\ngap=2.", 1, 2},
      {"cut inside a header", "; PMPROJECTMANAGER-1\r\n\r\n[Main]\r\ncount=3\r\n[Mo", 1, 1},
      {"values before any category", "a=1\nb=2\n[C]\nc=3", 1, 1},
      {"nothing", "", 0, 0},
      {"binary", std::string("\0\xff\xfe=\x01[\x02]\n", 10), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TOptions g;
    std::stringstream s(c.Text);
    // The grid starts with two categories, so a count of 0 for an empty stream shows that the old
    // ones are removed first.
    g.LoadFromStream(s);
    ASSERT_EQ(g.Categories().Count(), c.Categories);
    int vars = 0;
    for (int i = 0; i < g.Categories().Count(); ++i) vars += g.Categories().Items(i)->Variables().Count();
    EXPECT_EQ(vars, c.Variables);
  }
}

TEST(PMGridStorageTest, FilesAreWrittenWholeAndMissingFilesChangeNothing) {
  test::TTestFolder dir;
  TOptions a;
  ASSERT_TRUE(a.SaveToFile(dir / "grid.txt"));
  TOptions b;
  EXPECT_FALSE(b.LoadFromFile(dir / "missing.txt"));
  EXPECT_FALSE(b.LoadFromFile(dir.Path()));
  // A failed load must not clear the grid. The integer type proves it: after a load from a stream
  // count would be a string.
  EXPECT_EQ(b.Categories().Count(), 2);
  EXPECT_EQ(b.GV("count")->DataType(), pmdtInteger);
  ASSERT_TRUE(b.LoadFromFile(dir / "grid.txt"));
  // The file holds the shown text with two decimals, and as a string variable gap returns it
  // literally.
  EXPECT_EQ(b.GetValue("gap", ""), "2.50");
}

}  // namespace
}  // namespace vexa
