// The option grid's model: value rules, switches, events and rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/PMGridModel.h"

namespace vexa {
namespace {

// Drives the grid model without a window: tests add variables to one category, set them by text or
// by typed setters, and read back the value, the shown text and the events. Text is read by the
// variable's data type, scaled by its factor and limited to its range before it is stored. A
// change can be vetoed first and is reported afterwards, and variables named ecUnits, ecSpin and
// ecDrawFill pass theirs on to the whole grid or the fill target. The category is made in a member
// initialiser, which works because the model base is complete by then.
struct TGrid : TPMGridModel {
  TPMCategory* Cat = Categories().AddCategory("General");
  // The name also serves as the caption. The initial value is given as text, so it is read by the
  // rules of the type.
  TPMVariable* Add(const std::string& name, TPMDataType type, const std::string& value = "") {
    return Cat->Variables().AddVar(name, name, value, type);
  }
};

// 2.675 and 9.995 are stored slightly below their decimal value, and rounding straight to two
// places would give 2.67 and 9.99. Rounding to ten digits first restores the half, which then
// rounds up. A negative value that rounds to zero loses its sign, and 1e30 changes to exponent
// form.
TEST(PMVariableTest, FixedTextRoundsToTenDigitsThenToTheDecimals) {
  const struct {
    double Value;
    int Decimals;
    const char* Text;
  } cases[] = {{2.5, 1, "2.5"},      {123.456, 2, "123.46"}, {2.675, 2, "2.68"},  {-0.001, 2, "0.00"},
               {0.05, 1, "0.1"},     {9.995, 2, "10.00"},    {0, 0, "0"},         {1234567.891, 4, "1234567.8910"},
               {-42, 3, "-42.000"},  {1e30, 2, "1E30"},      {0.000123, 5, "0.00012"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FloatToFixedText(c.Value, c.Decimals), c.Text);
  }
}

// The second argument is the answer for unknown words. For the four known words it is the opposite
// of the expected result, so a word that is not recognised cannot pass by chance.
TEST(PMVariableTest, BoolWords) {
  EXPECT_TRUE(ParseBoolWord("  YES ", false));
  EXPECT_TRUE(ParseBoolWord("Да", false));
  EXPECT_FALSE(ParseBoolWord("нет", true));
  EXPECT_FALSE(ParseBoolWord("OFF", true));
  EXPECT_TRUE(ParseBoolWord("maybe", true));
  EXPECT_FALSE(ParseBoolWord("maybe", false));
}

TEST(PMVariableTest, TextsAreParsedClampedAndShownByType) {
  TGrid g;
  TPMVariable* conv = g.Add("conv", pmdtFloat);
  conv->SetEnableToConvert(true);
  // The shown number is the stored value times the factor, so typed text is divided by it: 2.5 /
  // 0.1 = 25. The comma is accepted as a decimal separator.
  conv->SetKoeff(0.1);
  conv->SetDecimals(1);
  conv->SetValueString("2,5");
  EXPECT_DOUBLE_EQ(conv->ValueFloat(), 25);
  EXPECT_EQ(conv->ValueString(), "2.5");
  // Unreadable text sets a convertible float to 0, whereas the plain float below keeps its value.
  conv->SetValueString("abc");
  EXPECT_DOUBLE_EQ(conv->ValueFloat(), 0);

  TPMVariable* plain = g.Add("plain", pmdtFloat, "3.25");
  plain->SetValueString("abc");
  EXPECT_DOUBLE_EQ(plain->ValueFloat(), 3.25);
  // A float parser may well accept "nan", so the word has to be refused separately.
  plain->SetValueString("nan");
  EXPECT_DOUBLE_EQ(plain->ValueFloat(), 3.25);

  TPMVariable* ranged = g.Add("ranged", pmdtInteger, "5");
  ranged->SetMinValue(1);
  ranged->SetMaxValue(10);
  // A number beyond the range is moved to the limit, 25 to 10. Text that is no whole number, such
  // as 4.5, is ignored and leaves 10 in place.
  ranged->SetValueString("25");
  EXPECT_EQ(ranged->ValueInteger(), 10);
  ranged->SetValueString("4.5");
  EXPECT_EQ(ranged->ValueInteger(), 10);
  // This number does not fit into 32 bits; wrapping it round could give a value inside the range.
  ranged->SetValueString("99999999999");
  EXPECT_EQ(ranged->ValueInteger(), 10);

  TPMVariable* free = g.Add("free", pmdtInteger, "-7000");  // 0 .. 0: no range
  EXPECT_EQ(free->ValueInteger(), -7000);

  TPMVariable* flag = g.Add("flag", pmdtBoolean, " Yes");
  EXPECT_TRUE(flag->ValueBoolean());
  EXPECT_EQ(flag->ValueString(), "1");
  // Set directly, an unknown word makes a boolean false; it does not keep the old value as a
  // number does.
  flag->SetValueString("whatever");
  EXPECT_FALSE(flag->ValueBoolean());
}

TEST(PMVariableTest, ColoursAndColourIntegers) {
  TGrid g;
  TPMVariable* c = g.Add("c", pmdtColor);
  c->SetAsColor(PMRGB(0x12, 0x34, 0x56));
  // Red is in the lowest byte, so the text lists blue, green, red: 12 34 56 becomes $563412. GI
  // returns the same integer.
  EXPECT_EQ(c->ValueString(), "$563412");
  EXPECT_EQ(c->AsColor(), PMRGB(0x12, 0x34, 0x56));
  EXPECT_EQ(g.GI("c", -1), 0x563412);
  c->SetValueString("junk");
  EXPECT_EQ(c->AsColor(), 0u);
  EXPECT_EQ(g.GI("c", -1), 0);
}

TEST(PMGridModelTest, UnitSwitchRescalesEveryConvertibleFloat) {
  TGrid g;
  TPMVariable* len = g.Add("len", pmdtFloat, "1500");
  len->SetEnableToConvert(true);
  TPMVariable* other = g.Add("other", pmdtFloat, "2");
  // Name, type and rows are set before the value, because setting the value is what triggers the
  // switch.
  TPMVariable* units = g.Cat->Variables().Add();
  units->SetName("ecUnits");
  units->SetDataType(pmdtEnum);
  units->SetItems2({"mm", "M", "inch", "CM", "mm.mm"});
  units->SetValueInteger(1);
  // The row's text in Items2 decides, not its index: "M" gives the factor 0.001 and three
  // decimals, so 1500 is shown as 1.500. The other float is not convertible and stays at two
  // decimals.
  EXPECT_EQ(len->Decimals(), 3);
  EXPECT_DOUBLE_EQ(len->Koeff(), 0.001);
  EXPECT_EQ(len->KoeffCaption(), "M");
  EXPECT_EQ(len->ValueString(), "1.500");
  EXPECT_EQ(other->Decimals(), 2);
  // "mm.mm" is millimetres with two decimals: factor 1, and the plain caption "mm".
  units->SetValueInteger(4);
  EXPECT_EQ(len->Decimals(), 2);
  EXPECT_DOUBLE_EQ(len->Koeff(), 1);
  EXPECT_EQ(len->KoeffCaption(), "mm");
  units->SetValueInteger(9);  // beyond Items2: the first row
  EXPECT_EQ(len->Decimals(), 0);
}

// The text shown after a unit switch is the value in the new unit: typing a number means that
// unit, and accepting the shown text unchanged keeps the value.
TEST(PMGridModelTest, TextsAfterAUnitSwitchAreReadInTheNewUnit) {
  // 25 and 25.00 are two spellings of the number from before the switch. Typed afterwards they
  // mean 25 inches, 25 * 25.4 = 635 mm, so comparing with the old text would be wrong.
  const struct {
    int Unit;
    const char* Typed;
    double Millimetres;
  } cases[] = {{1, "25", 635}, {1, "25.00", 635}, {2, "25.00", 25000}, {1, nullptr, 25}, {2, nullptr, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Unit);
    TGrid g;
    TPMVariable* units = g.Add("ecUnits", pmdtEnum, "0");
    units->SetItems2({"mm", "inch", "M"});
    TPMVariable* width = g.Add("width", pmdtFloat);
    width->SetEnableToConvert(true);
    width->SetValueString("25");
    units->SetValueInteger(c.Unit);
    g.ClearModified();
    // Without typed text the shown text is given back. 25 / 25.4 = 0.98425... is cut to a few
    // decimals, so reading it again would shift the value; equal text has to count as no change
    // and leave no modified mark.
    width->SetValueString(c.Typed ? std::string(c.Typed) : width->ValueString());
    EXPECT_DOUBLE_EQ(width->ValueFloat(), c.Millimetres);
    EXPECT_EQ(width->Modified(), c.Typed != nullptr);
  }
}

TEST(PMGridModelTest, SpinSwitchAndFillSwitch) {
  struct TFill : TPMFillTarget {
    int Calls = 0;
    bool Value = true;
    void SetDrawFill(bool v) override {
      ++Calls;
      Value = v;
    }
  } fill;
  // Declared after the fill target, so the grid that holds a pointer to it is destroyed first.
  TGrid g;
  g.SetBezierView(&fill);
  TPMVariable* n = g.Add("n", pmdtInteger);
  TPMVariable* spin = g.Add("ecSpin", pmdtBoolean);
  TPMVariable* draw = g.Add("ecDrawFill", pmdtString, "yes");
  spin->SetValueBoolean(true);
  EXPECT_TRUE(n->ShowSpinButtons());
  draw->SetValueString("off");
  EXPECT_FALSE(fill.Value);
  // The number of calls so far is not fixed by this test; only a further call would be wrong.
  const int calls = fill.Calls;
  draw->SetValueString("sometimes");  // unreadable: unchanged
  EXPECT_EQ(fill.Calls, calls);
}

TEST(PMGridModelTest, LookupsByName) {
  TGrid g;
  g.Add("etCost", pmdtFloat, "7");
  EXPECT_NE(g.GV("etcost"), nullptr);
  // GV ignores the case of a name but GF does not, so the misspelt name returns the fallback 5
  // although the variable holds 7.
  EXPECT_DOUBLE_EQ(g.GF("etcost", 5), 5);
  EXPECT_DOUBLE_EQ(g.GF("etCost", 5), 7);
  EXPECT_EQ(g.GetValue("missing", "d"), "d");
  EXPECT_EQ(g.FindCategory("category0"), nullptr);
  // AddCategory numbers its categories, and FindCategory looks for that exact name, not for the
  // caption General.
  EXPECT_EQ(g.FindCategory("Category0"), g.Cat);
  // SetValue creates the category and the variable when they do not exist yet.
  g.SetValue("Extra", "note", "hello");
  ASSERT_NE(g.FindVariableInCategory("extra", "NOTE"), nullptr);
  EXPECT_EQ(g.GetValue("Extra", "note", ""), "hello");
  EXPECT_EQ(g.Categories().FindByName("Extra")->Caption(), "Extra");
}

TEST(PMGridModelTest, EventsAndRadioGroups) {
  TGrid g;
  TPMVariable* a = g.Add("a", pmdtBoolean, "1");
  TPMVariable* b = g.Add("b", pmdtBoolean);
  for (TPMVariable* v : {a, b}) v->SetValueBooleanType(pmcbRadio);
  TPMVariable* n = g.Add("n", pmdtInteger, "1");
  g.ClearModified();
  std::vector<std::string> changed;
  g.OnVariableChanged = [&](TPMGridModel&, TPMVariable* v) { changed.push_back(v ? v->Name() : "-"); };
  g.OnVariableChanging = [&](TPMGridModel&, TPMVariable* v, const std::string& text, bool& allow) {
    allow = !(v == n && text == "13");
  };
  // Switching one radio variable on clears the other one, but only the variable that was set is
  // reported.
  b->SetValueBoolean(true);
  EXPECT_FALSE(a->ValueBoolean());
  EXPECT_EQ(changed, std::vector<std::string>{"b"});
  n->SetValueString("13");
  EXPECT_EQ(n->ValueInteger(), 1);
  // The typed setter passes through the same veto as text: the handler receives 13 as "13".
  n->SetValueInteger(13);
  EXPECT_EQ(n->ValueInteger(), 1);
  // The silent setter skips the veto, the change event and the modified mark. The braces choose
  // the integer overload.
  n->SetValueSilent(std::int32_t{13});
  EXPECT_EQ(n->ValueInteger(), 13);
  EXPECT_FALSE(n->Modified());
  EXPECT_EQ(changed.size(), 1u);
  n->SetValueInteger(14);
  EXPECT_TRUE(n->Modified());
  g.ClearModified();
  EXPECT_FALSE(n->Modified());

  std::vector<std::string> categoryEvents;
  g.OnCategoryCollapsed = [&](TPMGridModel&, TPMCategory* c) { categoryEvents.push_back("-" + c->Caption()); };
  g.OnCategoryExpanded = [&](TPMGridModel&, TPMCategory* c) { categoryEvents.push_back("+" + c->Caption()); };
  g.Cat->Collapse();
  // Collapsing a collapsed category raises no second event.
  g.Cat->Collapse();
  g.Cat->Expand();
  EXPECT_EQ(categoryEvents, (std::vector<std::string>{"-General", "+General"}));
}

TEST(PMGridModelTest, RowsFollowVisibilityAndExpansion) {
  TGrid g;
  TPMVariable* a = g.Add("a", pmdtString);
  TPMVariable* b = g.Add("b", pmdtString);
  TPMCategory* second = g.Categories().AddCategory("Second");
  TPMVariable* c = second->Variables().AddVar("c", "c", "", pmdtString);
  // Two category rows and three variable rows. With b hidden the order is General, a, Second, c,
  // which puts c in row 3.
  EXPECT_EQ(g.RowCount(), 5);
  b->SetVisible(false);
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.RowOfVariable(b), -1);
  EXPECT_EQ(g.RowOfVariable(c), 3);
  g.SetSelectedRow(3);
  second->Collapse();
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.SelectedRow(), 2);  // limited to the last row
  EXPECT_EQ(g.RowKind(2), rkCategory);
  EXPECT_EQ(g.VariableOfRow(1), a);
  EXPECT_EQ(g.CategoryOfRow(1), g.Cat);
  // Selecting a variable opens its collapsed category, but a hidden variable cannot be selected.
  EXPECT_TRUE(g.SelectVariable("Category1", "C"));
  EXPECT_TRUE(second->Expanded());
  EXPECT_EQ(g.SelectedVariable(), c);
  EXPECT_FALSE(g.SelectVariable("Category0", "b"));
}

}  // namespace
}  // namespace vexa
