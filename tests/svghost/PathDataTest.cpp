// The path data parser on its own, through a recording sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "svghost/PathData.h"

namespace {

// Writes every call as text with numbers rounded to 6 decimals.
class TRecorder final : public vexa::svg::TPathSink {
 public:
  // The calls so far, parted by single spaces with none at either end, so a whole path compares as
  // one string.
  std::string Text;
  void moveTo(double x, double y) override { Add("M", {x, y}); }
  void lineTo(double x, double y) override { Add("L", {x, y}); }
  void curveTo(double x1, double y1, double x2, double y2, double x, double y) override {
    Add("C", {x1, y1, x2, y2, x, y});
  }
  void closePath() override { Text += Text.empty() ? "Z" : " Z"; }

 private:
  void Add(const char* c, std::initializer_list<double> values) {
    if (!Text.empty()) Text += ' ';
    Text += c;
    for (double v : values) {
      char buffer[40];
      // Rounding comes first so that tiny residues vanish: -0.0000001 becomes -0, and the test
      // against 0.0 below then prints it as 0 instead of "-0". The format keeps six significant
      // digits, so larger values show fewer decimals.
      const double r = std::round(v * 1e6) / 1e6;
      std::snprintf(buffer, sizeof buffer, " %.6g", r == 0.0 ? 0.0 : r);
      Text += buffer;
    }
  }
};

// A refusal replaces whatever was recorded before it, so a case that fails unexpectedly shows its
// offset and reason in the comparison.
std::string Parse(const std::string& d) {
  TRecorder recorder;
  const auto result = vexa::svg::ParsePathData(d, recorder);
  if (!result) return "error at " + std::to_string(result.Offset) + ": " + result.Reason;
  return recorder.Text;
}

// Expected values are worked out by hand. S mirrors the last control point: 2 1 about 3 0 gives 4
// -1. Q 3 3 6 0 becomes a cubic with controls two thirds of the way to 3 3, which are 2 2 and 4 2.
// T mirrors 3 3 about 6 0 to 9 -3, giving 8 -2 and 10 -2. With no curve before it, T takes the
// current point as its control.
TEST(PathData, CommandsAndNumberForms) {
  const struct {
    const char* D;
    const char* Expected;
  } cases[] = {
      {"M 1 2 3 4 5 6", "M 1 2 L 3 4 L 5 6"},
      {"m 1 2 3 4 l 1 1", "M 1 2 L 4 6 L 5 7"},
      {"M0 0H10V5h-2v-1", "M 0 0 L 10 0 L 10 5 L 8 5 L 8 4"},
      {"M.5.5L-1-2l1e-3,2E1", "M 0.5 0.5 L -1 -2 L -0.999 18"},
      {"M 0 0 C 1 1 2 1 3 0 S 5 -1 6 0", "M 0 0 C 1 1 2 1 3 0 C 4 -1 5 -1 6 0"},
      {"M 0 0 L 1 0 S 2 1 3 0", "M 0 0 L 1 0 C 1 0 2 1 3 0"},
      {"M 0 0 Q 3 3 6 0", "M 0 0 C 2 2 4 2 6 0"},
      {"M 0 0 Q 3 3 6 0 T 12 0", "M 0 0 C 2 2 4 2 6 0 C 8 -2 10 -2 12 0"},
      {"M 0 0 t 6 0", "M 0 0 C 0 0 2 0 6 0"},
      {"M 0 0 L 1 0 Z L 0 1", "M 0 0 L 1 0 Z M 0 0 L 0 1"},
      {"M 0 0 L 1 0 z m 2 2 l 1 0", "M 0 0 L 1 0 Z M 2 2 L 3 2"},
      {"M 0 0 A 0 5 0 0 1 10 0", "M 0 0 L 10 0"},
      {"M 0 0 A 5 5 0 0 1 0 0", "M 0 0"},
      {"M 1 0 A 1 1 0 0 1 0 1", "M 1 0 C 1 0.552285 0.552285 1 0 1"},
      {"M 1 0 a1 1 0 00-1 1", "M 1 0 C 0.447715 0 0 0.447715 0 1"},
      {"M 46 0 A 12 1e-312 0 0 1 62 24", "M 46 0 L 62 24"},  // radius squares underflow
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.D);
    EXPECT_EQ(Parse(c.D), c.Expected);
  }
}

// One curve covers at most 90 degrees, so 180 degrees takes two and 270 takes three. Radius 1
// cannot span a chord of 20, so it grows to 10 and gives a half circle again.
TEST(PathData, ArcsSplitIntoQuarterPieces) {
  const struct {
    const char* D;
    int Pieces;
  } cases[] = {
      {"M 10 0 A 10 10 0 0 1 -10 0", 2},  // half circle
      {"M 10 0 A 10 10 0 1 1 0 -10", 3},  // three quarters
      {"M 10 0 A 10 10 0 0 1 0 10", 1},   // exactly a quarter stays one piece
      {"M 10 0 A 1 1 0 0 1 -10 0", 2},    // radii too small are scaled up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.D);
    const std::string text = Parse(c.D);
    int count = 0;
    for (char ch : text) count += ch == 'C';
    EXPECT_EQ(count, c.Pieces) << text;
  }
  // The arc ends exactly on its end point.
  EXPECT_EQ(Parse("M 10 0 A 10 10 0 0 1 -10 0").substr(Parse("M 10 0 A 10 10 0 0 1 -10 0").size() - 6), " -10 0");
}

// Offsets count characters from 0 and point at the offending token, or at the end when data runs
// out: "M 1" gives 3. 1e999 does not fit a double, while 1e11 does and is refused for its size.
TEST(PathData, BrokenDataIsRefusedWithOffset) {
  const struct {
    const char* D;
    std::size_t Offset;
    const char* Reason;
  } cases[] = {
      {"L 1 2", 0, "path data must begin with a moveto"},
      {"10 10", 0, "path data must begin with a moveto"},
      {"M 1", 3, "missing number for 'M'"},
      {"M 1 2 X 3", 6, "unknown command 'X'"},
      {"M 1 2 L 1e999 0", 8, "number out of range"},
      {"M 1 2 L 1e11 0", 8, "number too large"},
      {"M 1 2 A 1 1 0 2 0 3 3", 14, "an arc flag must be 0 or 1"},
      {"M 1,,2", 4, "missing number for 'M'"},
      {"M 1 2 Z 3", 8, "numbers after a closepath"},
      {"M 1 2 L - 3", 8, "a sign or point without digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.D);
    // Only the result is compared; calls recorded before the error are not checked.
    TRecorder recorder;
    const auto result = vexa::svg::ParsePathData(c.D, recorder);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Offset, c.Offset);
    EXPECT_EQ(result.Reason, c.Reason);
  }
}


// Every number must come out bit for bit as the correctly rounded conversion gives it, whatever
// route the reader takes: short decimals, 15 and 16 digits, leading zeros, exponents, signs.
TEST(PathData, NumbersReadExactlyAsConverted) {
  std::vector<std::string> texts = {"0",      "-0",        "+7",       ".5",         "5.",
                                    "0.1",    "0.3",       "9.37289",  "0.627109",   "-1234.5678",
                                    "007.25", "0.000001",  "1e-7",     "2.5E+3",     "1e",
                                    "12345678.9012345",    "1234567.890123456",      "0.123456789012345",
                                    "9999999999.99999",    "0.0000000000000000000000001"};
  // A fixed seed makes the same texts on every run, so a failure can be repeated.
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of this generator repeat quickly (the lowest two every four steps), which would
    // spoil the remainders taken below; the shift keeps the upper 31 bits.
    return state >> 33;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string t = next() % 4 == 0 ? "-" : "";
    // Up to 8 whole and 9 fraction digits give as many as 17, more than a double's 53 bits can
    // always hold exactly.
    const int whole = static_cast<int>(next() % 9);
    const int fraction = static_cast<int>(next() % 10);
    for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + next() % 10);
    // Without whole digits a point and at least one fraction digit are forced, so a bare "-" or
    // "." is never made.
    if (fraction > 0 || whole == 0) t += '.';
    for (int k = 0; k < std::max(fraction, whole == 0 ? 1 : 0); ++k) t += static_cast<char>('0' + next() % 10);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    std::size_t pos = 0;
    double got = 0;
    std::string reason;
    ASSERT_TRUE(vexa::svg::ReadSvgNumber(t, pos, got, &reason)) << reason;
    // An exponent mark without digits is not part of the number: "1e" reads as 1 and leaves the
    // position on the e.
    const std::size_t used = t == "1e" ? 1 : t.size();
    EXPECT_EQ(pos, used);
    // std::from_chars takes no leading plus, so either sign is skipped and a minus is applied
    // afterwards, which also turns "-0" into negative zero.
    const std::size_t skip = t[0] == '-' || t[0] == '+' ? 1 : 0;
    double want = 0;
    std::from_chars(t.data() + skip, t.data() + used, want);
    if (t[0] == '-') want = -want;
    EXPECT_EQ(std::signbit(got), std::signbit(want));
    // Comparing bytes tells 0 from -0, which == would accept as equal.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " " << want;
  }
}

}  // namespace
