// The fixed-decimal numbers of the commands' messages: the digits printf's "%.*f" gives, for
// values of every size.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/Commands.h"

namespace vexa {
namespace {

std::string Printf(double v, int decimals) {
  std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, v)), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, v);
  return text;
}

TEST(FixedText, GivesPrintfsDigitsForValuesOfEverySize) {
  struct TCase {
    double Value;
    int Decimals;
  };
  const TCase cases[] = {{0.0, 3},         {-0.0, 3},       {0.0005, 3},     {0.0015, 3},   {2.5, 0},
                         {-2.5, 0},        {4327990.587, 3}, {19.165979, 6},  {1e-300, 3},   {-123.4565, 3},
                         {1e15 + 0.5, 2},  {1e300, 2},      {-1.7e308, 6}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(Printf(c.Value, c.Decimals));
    EXPECT_EQ(FixedText(c.Value, c.Decimals), Printf(c.Value, c.Decimals));
  }
  // A price of 1e300 is written out whole, not cut at some length.
  EXPECT_EQ(FixedText(1e300, 2).size(), 304u);
}

}  // namespace
}  // namespace vexa
