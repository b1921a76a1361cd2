// Numbers as text: the fixed-decimal form the number fields show.
#include "platform/NumberText.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(NumberText, FixedDecimalsRoundTheFifteenDigitsHalfAwayFromZero) {
  struct Case {
    double Value;
    int Decimals;
    const char* Text;
  };
  // 0.15 is stored slightly below 0.15, yet gives 0.2 because the rounding works on its
  // fifteen-digit form. A negative value that rounds to zero loses its sign, and 1e15, too long
  // for fifteen digits, falls back to exponent form.
  const Case cases[] = {{1.26, 1, "1.3"},   {1.25, 1, "1.3"},  {0.15, 1, "0.2"},     {-0.15, 1, "-0.2"},
                        {9.96, 1, "10.0"},  {0.5, 0, "1"},     {2.5, 0, "3"},        {0.04, 1, "0.0"},
                        {-0.001, 2, "0.00"}, {0, 3, "0.000"},  {123.456, 0, "123"},  {1e-9, 2, "0.00"},
                        {0.9, 1, "0.9"},    {100, 2, "100.00"}, {1e15, 2, "1.00000000000000E+15"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(FixedDecimalText(c.Value, c.Decimals), c.Text);
  }
}

}  // namespace
}  // namespace vexa
