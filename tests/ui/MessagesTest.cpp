// The message table, component name keys, text translation and the pure dialog back ends.
#include <gtest/gtest.h>

#include "tests/platform/TestFolder.h"
#include "ui/VexaDialogs.h"

namespace vexa {
namespace {

using test::TTestFolder;
using test::WriteAll;

TEST(MessageTable, BuiltInTextsWithoutFile) {
  TTestFolder dir;
  LoadMessageTable();
  EXPECT_EQ(ErrorTexts[1], "Select objects!");
  EXPECT_EQ(ErrorTexts[29], "Lost object not in curves");
  EXPECT_EQ(ErrorTexts[100], "");
  EXPECT_EQ(ButtonCaptions[0], "Yes");
  EXPECT_EQ(ButtonCaptions[1], "No");
  EXPECT_EQ(ButtonCaptions[2], "OK");
  EXPECT_EQ(ButtonCaptions[7], "Continue");
  ASSERT_EQ(ProgressTexts.size(), 47u);
  ASSERT_EQ(ProgressTexts[1].size(), 26u);
  EXPECT_EQ(ProgressTexts[1][8], "Enter profile name");
  EXPECT_EQ(ProgressTexts[1][20], " Mark plotted");
  EXPECT_EQ(ProgressTexts[1][25], "Subpath count");
}

TEST(MessageTable, TranslatedSlots) {
  TTestFolder dir;
  WriteAll(dir / "ini/LangAI.ini",
           "[Errors]\n"
           "001=Objekte markieren!\n"
           "101=beyond the table\n"
           "[buttoncapaitions]\n"
           "000=Ja\n"
           "[ButtonCaptions]\n"
           "001=wrong section spelling\n"
           "[Units]\n"
           "010=mm\n"
           "[Functions]\n"
           "050=last\n"
           "[ProgressCaptions1]\n"
           "021=Schliessen\n"
           "025=\" Pfade\"\n"
           "026=beyond the row\n"
           "[ProgressCaptions01]\n"
           "008=row names have no leading zeros\n"
           "[ProgressCaptions46]\n"
           "000=last row\n");
  LoadMessageTable();
  EXPECT_EQ(ErrorTexts[1], "Objekte markieren!");
  EXPECT_EQ(ErrorTexts[6], "Error CMX Export!!!");
  EXPECT_EQ(ButtonCaptions[0], "Ja");
  EXPECT_EQ(ButtonCaptions[1], "No");
  EXPECT_EQ(UnitTexts[10], "mm");
  EXPECT_EQ(FunctionTexts[50], "last");
  EXPECT_EQ(ProgressTexts[1][21], "Schliessen");
  EXPECT_EQ(ProgressTexts[1][25], " Pfade");
  EXPECT_EQ(ProgressTexts[1][20], " Mark plotted");  // untranslated: the leading blank stays
  EXPECT_EQ(ProgressTexts[1][8], "Enter profile name");
  EXPECT_EQ(ProgressTexts[46][0], "last row");
  for (const auto& t : ErrorTexts) EXPECT_NE(t, "beyond the table");

  // Loading again starts from the built-in texts.
  WriteAll(dir / "ini/LangAI.ini", "");
  LoadMessageTable();
  EXPECT_EQ(ErrorTexts[1], "Select objects!");
  EXPECT_EQ(ButtonCaptions[0], "Yes");
}

TEST(NameKey, Keys) {
  const std::pair<std::u16string, const char*> cases[] = {
      {u"", "0000000"},
      {u"A", "0000196"},
      {u"Button1", "0034195"},
      {u"ab", "0009898"},  // 2 + 97*98 + 97+98 + 97+98
      // 46341 squared passes 2^31: the sum wraps below zero and gets all six zeros.
      {std::u16string(2, u'\xB505'), "000000-2147293649"},
      // Twelve units of 0xFFFF wrap all the way round to a small positive value.
      {std::u16string(12, u'\xFFFF'), "0131076"},
      // Pairs beyond the sixth are not multiplied: 14 units of 'a' and 12 differ by 2 + 2*97 only.
      {std::u16string(12, u'a'), "0057824"},
      {std::u16string(14, u'a'), "0058020"},
  };
  for (const auto& [name, key] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(NameKey(name), key);
  }
  EXPECT_EQ(NameKey(std::string("Button1")), "0034195");
  // The UTF-8 form counts UTF-16 code units: "ä" is one unit, U+1F600 two.
  EXPECT_EQ(NameKey(std::string("\xC3\xA4")), NameKey(std::u16string(u"\u00E4")));
  EXPECT_EQ(NameKey(std::string("x\xF0\x9F\x98\x80")), NameKey(std::u16string(u"x\U0001F600")));
  EXPECT_EQ(NameKey(std::string("\xFF")), NameKey(std::u16string(u"\uFFFD")));
}

TEST(TranslateText, Lookups) {
  TTestFolder dir;
  WriteAll(dir / "ini/AI/Language.ini",
           "[Language]\n"
           "Select shapes.=Formen waehlen.\n"
           "Gap= Abstand \n"
           "a=b=c\n");
  LoadLanguageFile();
  const std::pair<const char*, const char*> cases[] = {
      {"Select shapes.", "Formen waehlen."},
      {"  Select shapes. \t", "Formen waehlen."},
      {"select SHAPES.", "Formen waehlen."},
      {"Gap", "Abstand"},
      {"Unknown text ", "Unknown text"},
      {"a=b", "a=b"},  // texts with "=" are never keys
      {"a", "b=c"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TranslateText(text), expected);
  }
  // Kept in memory: a changed file takes effect only when loaded again.
  WriteAll(dir / "ini/AI/Language.ini", "[Language]\nGap=Luecke\n");
  EXPECT_EQ(TranslateText("Gap"), "Abstand");
  UnloadLanguageFile();
  EXPECT_EQ(TranslateText("Gap"), "Luecke");  // loaded on first use
}

TEST(TranslateText, MissingFile) {
  TTestFolder dir;
  UnloadLanguageFile();
  EXPECT_EQ(TranslateText(" Select shapes. "), "Select shapes.");
  LoadLanguageFile();
  EXPECT_EQ(TranslateText("Select shapes."), "Select shapes.");
}

TEST(DialogBackends, Console) {
  TConsoleDialogs no;
  TConsoleDialogs yes(true);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(no.ShowInfo("Select objects!"));
  EXPECT_EQ(no.ShowMessageDlg("Delete?", "Vexa", 1), mrOk);
  EXPECT_EQ(no.ShowMessageDlg("Delete?", "Vexa", 2), mrNo);
  EXPECT_EQ(yes.ShowMessageDlg("Delete?", "Vexa", 3), mrYes);
  EXPECT_EQ(yes.ShowMessageDlg("Note", "Vexa", 1), mrOk);
  EXPECT_EQ(no.InputValue("Vexa", "Enter profile name", "P1"), "");
  // A dialog's CR line break must not overwrite the line on a terminal.
  EXPECT_TRUE(no.ShowInfo("WinAPI error \rWrong Plotter name"));
  EXPECT_TRUE(no.ShowInfo("two\r\nlines"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Vexa: Select objects!\nVexa: Delete?\nVexa: Delete?\nVexa: Delete?\nVexa: Note\n"
            "Vexa: Enter profile name\nVexa: WinAPI error \nWrong Plotter name\nVexa: two\nlines\n");
}

TEST(DialogBackends, RecorderAndInstalledBackend) {
  auto rec = std::make_shared<TRecordingDialogs>();
  rec->MessageAnswers = {mrYes};
  rec->InputAnswers = {"typed"};
  SetDialogBackend(rec);
  EXPECT_EQ(&DialogBackend(), rec.get());
  EXPECT_TRUE(ShowInfo("info"));
  EXPECT_EQ(ShowMessageDlg("q1", "Cap", 2), mrYes);
  EXPECT_EQ(ShowMessageDlg("q2", "Cap", 2), mrNo);   // answers used up: the default
  EXPECT_EQ(ShowMessageDlg("q3", "Cap", 1), mrOk);
  EXPECT_EQ(InputValue("Cap", "name?", "d"), "typed");
  EXPECT_EQ(InputValue("Cap", "name?", "d"), "");
  ASSERT_EQ(rec->Calls.size(), 6u);
  EXPECT_EQ(rec->Calls[0].Kind, "ShowInfo");
  EXPECT_EQ(rec->Calls[1].Kind, "ShowMessageDlg");
  EXPECT_EQ(rec->Calls[1].Text, "q1");
  EXPECT_EQ(rec->Calls[1].Caption, "Cap");
  EXPECT_EQ(rec->Calls[1].DlgKind, 2);
  EXPECT_EQ(rec->Calls[4].Kind, "InputValue");
  EXPECT_EQ(rec->Calls[4].Text, "name?");
  SetDialogBackend(nullptr);  // back to the console
  EXPECT_NE(dynamic_cast<TConsoleDialogs*>(&DialogBackend()), nullptr);
}

}  // namespace
}  // namespace vexa
