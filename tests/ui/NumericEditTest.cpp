// The number fields on real widgets: typing, clamping, correction, units, focus loss and the key filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "tests/platform/TestFolder.h"
#include "ui/VexaNumericEdit.h"
#include "ui/VexaNumericEditSpin.h"

namespace vexa {
namespace {

using test::TTestFolder;

// Types text into an emptied field the way a user does, one key at a time.
void Type(QLineEdit& edit, const QString& text) {
  // The field is emptied with a real key as well, so each step passes through the key filter and
  // the change handling. A plain setText would go past the filter.
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClicks(&edit, text);
}

// The event is delivered directly and handled before the call returns, so the field needs neither
// a visible window nor the actual focus.
void LoseFocus(QWidget& w) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&w, &out);
}

TEST(NumericEdit, DefaultsAndNoRange) {
  TVexaNumericEdit edit;
  EXPECT_EQ(edit.text(), QStringLiteral("0"));
  EXPECT_EQ(edit.width(), 120);
  EXPECT_EQ(edit.height(), 20);
  EXPECT_EQ(edit.ValueType(), vtInteger);
  EXPECT_EQ(edit.Decimal(), 2);
  EXPECT_DOUBLE_EQ(edit.Koef(), 1.0);
  // No limits were set, so a large negative number passes unclamped: the untouched minimum and
  // maximum mean "no range".
  Type(edit, QStringLiteral("-123456"));
  EXPECT_DOUBLE_EQ(edit.Value(), -123456);
  EXPECT_EQ(edit.text(), QStringLiteral("-123456"));
}

// Typing into ranged fields: the value, and whether the field was corrected at once.
TEST(NumericEdit, TypingClampsAndCorrects) {
  // Min, Max and Value are in stored units, Typed and Shown in displayed ones, where displayed is
  // stored times Koef. With Koef 0.1, typing 5 means 50, which is clamped to 9 and shown as 0.9.
  struct Case {
    const char* Name;
    double Min, Max, Koef;
    int Decimals;
    const char* Typed;
    double Value;
    const char* Shown;
  };
  // Value is inside the range in each row; the rows differ in whether the text is rewritten. "-5"
  // in -100..-10 stays because another digit can still make it "-50". "-500" can only move further
  // out, and "-3" can never reach 2..9, so both are corrected at once.
  const Case cases[] = {
      {"below a positive minimum stays as typed", 2, 9, 1, 2, "1", 2, "1"},
      {"above the maximum is cut back", 2, 9, 1, 2, "50", 9, "9.00"},
      {"the factor applies before clamping", 2, 9, 0.1, 1, "5", 9, "0.9"},
      {"a negative above a negative maximum stays", -100, -10, 1, 2, "-5", -10, "-5"},
      {"a negative below the minimum is corrected", -100, -10, 1, 2, "-500", -100, "-100.00"},
      {"a negative in a positive range is corrected", 2, 9, 1, 2, "-3", 2, "2.00"},
      {"a positive in a negative range is corrected", -100, -10, 1, 2, "3", -10, "-10.00"},
      {"inside the range", 2, 9, 1, 2, "4.5", 4.5, "4.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVexaNumericEdit edit;
    edit.SetValueType(vtFloat);
    edit.SetMinValue(c.Min);
    edit.SetMaxValue(c.Max);
    edit.SetDecimal(c.Decimals);
    edit.SetKoef(c.Koef);
    int changes = 0;
    edit.OnChange = [&changes] { ++changes; };
    Type(edit, QString::fromLatin1(c.Typed));
    EXPECT_DOUBLE_EQ(edit.Value(), c.Value);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.Shown));
    // One typed text is several edits, so the test asks for at least one report and leaves the
    // exact count open.
    EXPECT_GT(changes, 0);
  }
}

TEST(NumericEdit, LeavingTheFieldKeepsWhatIsShown) {
  TVexaNumericEdit edit;
  edit.SetValueType(vtFloat);
  edit.SetDecimal(1);
  // SetValue keeps the full 1.26 and rounds only the text. Leaving the field reads the text back,
  // so the value becomes 1.3 and a change is reported although nobody typed.
  edit.SetValue(1.26);
  EXPECT_EQ(edit.text(), QStringLiteral("1.3"));
  EXPECT_DOUBLE_EQ(edit.Value(), 1.26);
  int changes = 0;
  edit.OnChange = [&changes] { ++changes; };
  LoseFocus(edit);
  EXPECT_DOUBLE_EQ(edit.Value(), 1.3);
  EXPECT_GT(changes, 0);

  // With a factor, the shown 0.9 is divided by 0.1 on leaving and gives 9 again, so a corrected
  // field does not drift.
  TVexaNumericEdit scaled;
  scaled.SetValueType(vtFloat);
  scaled.SetMinValue(2);
  scaled.SetMaxValue(9);
  scaled.SetDecimal(1);
  scaled.SetKoef(0.1);
  Type(scaled, QStringLiteral("5"));
  LoseFocus(scaled);
  EXPECT_EQ(scaled.text(), QStringLiteral("0.9"));
  EXPECT_DOUBLE_EQ(scaled.Value(), 9);
}

TEST(NumericEdit, SettersClampAndRewrite) {
  TVexaNumericEdit edit;
  edit.SetMinValue(0);
  edit.SetMaxValue(100);
  edit.SetValue(250);
  EXPECT_DOUBLE_EQ(edit.Value(), 100);
  EXPECT_EQ(edit.text(), QStringLiteral("100"));
  // Integers round ties to even.
  edit.SetValue(2.5);
  EXPECT_EQ(edit.text(), QStringLiteral("2"));
  edit.SetValue(3.5);
  EXPECT_EQ(edit.text(), QStringLiteral("4"));
  // The factor is clamped to its range; the value stays.
  edit.SetKoef(5000);
  EXPECT_DOUBLE_EQ(edit.Koef(), 1000);
  EXPECT_DOUBLE_EQ(edit.Value(), 3.5);
  // The text is computed from the stored 3.5 times 1000. Had the rounded "4" been taken as the
  // value, this would read 4000.
  EXPECT_EQ(edit.text(), QStringLiteral("3500"));
  // Plain stores do not rewrite.
  edit.SetDecimal(5);
  edit.SetMaxValue(1);
  EXPECT_EQ(edit.text(), QStringLiteral("3500"));
}

TEST(NumericEdit, UnitFactors) {
  struct Case {
    TVexaConvertType Unit;
    double Koef;
  };
  // Because of the carried-over factors the row order is part of the expectation: ctInch2 and
  // ctYard2 repeat the 0.1 that ctCM set just before them. A row moved elsewhere may need another
  // number.
  const Case cases[] = {{ctM, 0.001},  {ctMM, 1},     {ctInch, 1 / 25.4}, {ctYard, 1 / 25.4}, {ctMM2, 1},
                        {ctM2, 1},     {ctCM, 0.1},   {ctInch2, 0.1},     {ctYard2, 0.1}};
  TVexaNumericEdit edit;
  edit.SetValueType(vtFloat);
  edit.SetValue(254);
  edit.SetConvertTo(ctM);
  EXPECT_EQ(edit.ConvertTo(), ctMM) << "ignored while EnableConvert is off";
  EXPECT_DOUBLE_EQ(edit.Koef(), 1);
  edit.SetEnableConvert(true);
  // Units without a factor of their own keep the one before (the table runs in order).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Unit);
    edit.SetConvertTo(c.Unit);
    EXPECT_EQ(edit.ConvertTo(), c.Unit);
    EXPECT_DOUBLE_EQ(edit.Koef(), c.Koef);
    EXPECT_DOUBLE_EQ(edit.Value(), 254);
  }
  // 254 times 1/25.4 is 10, shown with the default two decimals.
  edit.SetConvertTo(ctInch);
  EXPECT_EQ(edit.text(), QStringLiteral("10.00"));
}

TEST(NumericEdit, NumberTexts) {
  struct Case {
    const char* Text;
    bool Integer;
    bool Float;
  };
  // A lone "-" or an empty text is no number, so a half-typed entry is told apart from a finished
  // one. A single "." does pass as a float, while exponents and blanks are refused for both types.
  const Case cases[] = {{"", false, false},     {"-", false, false},   {"12", true, true},    {"-12", true, true},
                        {"1-2", false, false},  {"--1", false, false}, {"1.5", false, true},  {"1.5.", false, false},
                        {"1e5", false, false},  {" 1", false, false},  {".", false, true},    {"0123456789", true, true}};
  TVexaNumericEdit edit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    edit.SetValueType(vtInteger);
    EXPECT_EQ(edit.IsNumText(QString::fromLatin1(c.Text)), c.Integer);
    edit.SetValueType(vtFloat);
    EXPECT_EQ(edit.IsNumText(QString::fromLatin1(c.Text)), c.Float);
  }
}

TEST(NumericEdit, KeyFilter) {
  TTestFolder dir;
  TVexaNumericEdit edit;
  edit.SetValueType(vtFloat);
  Type(edit, QStringLiteral("1a.2.3"));
  EXPECT_EQ(edit.text(), QStringLiteral("1.23")) << "letters and a second separator are refused";
  // The filter judges the text that would remain after the selection is replaced. "1.23" already
  // has a separator, but it is selected and about to go, so a new one is allowed.
  edit.selectAll();
  QTest::keyClicks(&edit, QStringLiteral("."));
  EXPECT_EQ(edit.text(), QStringLiteral(".")) << "a separator replacing the whole text is taken";
  Type(edit, QStringLiteral("-5-"));
  EXPECT_EQ(edit.text(), QStringLiteral("-5"));
  // A minus in the middle is typed, but the value waits until the text is a number again.
  Type(edit, QStringLiteral("12"));
  edit.setCursorPosition(1);
  QTest::keyClicks(&edit, QStringLiteral("-"));
  EXPECT_EQ(edit.text(), QStringLiteral("1-2"));
  EXPECT_DOUBLE_EQ(edit.Value(), 12);
  EXPECT_TRUE(edit.IsValidChar(QChar(8)));
  EXPECT_FALSE(edit.IsValidChar(QChar(13)));
  edit.setReadOnly(true);
  // Code 8 is Backspace and code 3 is what Ctrl+C delivers. A read-only field refuses the first
  // and still takes the second, so its text can be copied.
  EXPECT_FALSE(edit.IsValidChar(QChar(8)));
  EXPECT_TRUE(edit.IsValidChar(QChar(3)));
  EXPECT_FALSE(edit.IsValidChar(QLatin1Char('1')));
  edit.SetValueType(vtInteger);
  edit.setReadOnly(false);
  // The field is emptied first, so no earlier separator can be the cause: the integer type alone
  // refuses the point.
  edit.clear();
  EXPECT_FALSE(edit.IsValidChar(QLatin1Char('.')));
}

TEST(NumericEdit, FailuresAreLoggedAndChangeStillFires) {
  TTestFolder dir;
  TVexaNumericEdit edit;
  edit.SetValue(7);
  int changes = 0;
  edit.OnChange = [&changes] { ++changes; };
  // setText goes around the key filter, so the handler meets digits that exceed 2147483647. The
  // conversion fails, the value stays 7, the failure is logged, and OnChange still fires exactly
  // once.
  edit.setText(QStringLiteral("99999999999"));  // beyond a 32-bit integer
  EXPECT_DOUBLE_EQ(edit.Value(), 7);
  EXPECT_EQ(changes, 1);
  const std::string log = test::ReadAll(dir / "log.txt");
  EXPECT_NE(log.find("  Crash TVexaNumericEdit.Change  in  TVexaNumericEdit\r\n"), std::string::npos) << log;

  TVexaSpinEdit spin;
  spin.SetValueType(vtInteger);
  // For an integer field 4.4 is shown as 4, and that rounded number is what remains after the
  // failed conversion.
  spin.SetValue(4.4);
  spin.setText(QStringLiteral("99999999999"));
  EXPECT_DOUBLE_EQ(spin.Value(), 4) << "the spin edit falls back to the rounded value";
  EXPECT_EQ(test::ReadAll(dir / "log.txt"), log) << "and logs nothing";
}

TEST(NumericEdit, ApplyUnitsWalksContainers) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* group = new QGroupBox(&window);
  layout->addWidget(group);
  auto* length = new TVexaNumericEdit(group);
  length->SetEnableConvert(true);
  length->SetValueType(vtFloat);
  length->SetValue(1500);
  auto* tabs = new QTabWidget(&window);
  layout->addWidget(tabs);
  // The page gets its parent from addTab, and the tab widget keeps pages inside a container of its
  // own. The field on it is therefore several levels below the window, and ApplyUnits has to
  // descend that far to reach it.
  auto* page = new QWidget;
  tabs->addTab(page, QStringLiteral("Page"));
  auto* onPage = new TVexaNumericEdit(page);
  onPage->SetEnableConvert(true);
  onPage->SetValueType(vtFloat);
  // EnableConvert stays off here, so this field keeps its two decimals and its text although it
  // sits directly on the window.
  auto* percent = new TVexaNumericEdit(&window);
  percent->SetValueType(vtFloat);
  percent->SetValue(100);
  auto* spin = new TVexaSpinEdit(&window);
  spin->SetEnableConvert(true);

  // The unit also sets the decimals: three for metres, two for inches, none for millimetres. The
  // stored 1500 does not change, so it reads "1.500" in metres and "1500" again at the end.
  ApplyUnits(&window, ctM, 0);
  EXPECT_EQ(length->Decimal(), 3);
  EXPECT_DOUBLE_EQ(length->Koef(), 0.001);
  EXPECT_EQ(length->text(), QStringLiteral("1.500"));
  EXPECT_EQ(onPage->ConvertTo(), ctM);
  EXPECT_EQ(percent->Decimal(), 2);
  EXPECT_EQ(percent->text(), QStringLiteral("100.00"));
  EXPECT_DOUBLE_EQ(spin->Koef(), 1) << "only numeric edits take part";
  ApplyUnits(&window, ctInch, 0);
  EXPECT_EQ(length->Decimal(), 2);
  ApplyUnits(&window, ctMM, 0);
  EXPECT_EQ(length->Decimal(), 0);
  EXPECT_EQ(length->text(), QStringLiteral("1500"));
}

TEST(SpinEdit, DefaultsStepsAndFocus) {
  QWidget window;
  auto* spin = new TVexaSpinEdit(&window);
  auto* other = new QLineEdit(&window);
  EXPECT_EQ(spin->text(), QStringLiteral("0"));
  EXPECT_EQ(spin->ValueType(), vtFloat);
  EXPECT_EQ(spin->width(), 50);
  EXPECT_GE(spin->minimumHeight(), spin->fontMetrics().height() + 6);
  spin->SetMinValue(0);
  spin->SetMaxValue(2);
  // Two steps give 0.75 and 1.5; the third would give 2.25 and is cut to 2. The step down then
  // starts from the clamped 2 and gives 1.25.
  spin->SetIncrement(0.75);
  QTest::keyClick(spin, Qt::Key_Up);
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(spin->Value(), 1.5);
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(spin->Value(), 2);
  EXPECT_EQ(spin->ValueInteger(), 2);
  QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_EQ(spin->text(), QStringLiteral("1.25"));
  spin->setReadOnly(true);
  QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(spin->Value(), 1.25);
  spin->setReadOnly(false);
  // Narrowing the range applies on leaving.
  spin->SetMaxValue(1);
  LoseFocus(*spin);
  EXPECT_DOUBLE_EQ(spin->Value(), 1);
  EXPECT_EQ(spin->text(), QStringLiteral("1.00"));
  // The whole text is selected when the focus comes by keyboard.
  window.show();
  other->setFocus();
  spin->setFocus(Qt::TabFocusReason);
  // The focus event is also sent by hand, since setFocus alone brings none while the window is not
  // the active one.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(spin, &in);
  EXPECT_EQ(spin->selectedText(), spin->text());
  spin->SetValue(0.5);
  EXPECT_EQ(spin->ValueInteger(), 0) << "ties to even";
  // With the editor disabled, cutting the selected text must leave it in place.
  spin->SetEditorEnabled(false);
  spin->selectAll();
  QTest::keySequence(spin, QKeySequence::Cut);
  EXPECT_EQ(spin->text(), QStringLiteral("0.50"));
}

}  // namespace
}  // namespace vexa
