// vexa estimate end to end: the program run on real SVG documents, its output and exit codes.
#include <gtest/gtest.h>

#ifdef VEXA_PROGRAM

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using TRun = vexa::test::TProgramRun;

// Gives each test its own folder, named after the test, so that tests run in parallel processes do
// not delete each other's files.
class EstimateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("vexa-estimate-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(Dir);
  }
  void TearDown() override {
    // The error code overload keeps a failed removal from throwing out of the clean-up, so it
    // cannot fail the test.
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // Runs vexa with the arguments, the root folder in the test's own directory.
  TRun Vexa(const std::vector<std::string>& args) {
    // SetUp creates Dir but not "root" below it, so the program starts with a root folder that
    // does not exist yet.
    return vexa::test::RunProgram(VEXA_PROGRAM, args, {{"VEXA_ROOT", (Dir / "root").string()}});
  }
  static std::string Data(const std::string& name) { return std::string(VEXA_TEST_DATA_DIR) + "/tools/" + name; }
  // The value after "Caption: " on its own line of the output.
  static std::string Row(const std::string& out, const std::string& caption) {
    // The first match anywhere in the output wins, so a caption must not also be the tail of an
    // earlier one.
    const std::string key = caption + ": ";
    const std::size_t at = out.find(key);
    // The marker shows up in a failed text comparison. Where a number is expected, std::stod
    // throws on it, which also fails the test.
    if (at == std::string::npos) return "<missing " + caption + ">";
    const std::size_t end = out.find('\n', at);
    // If the last line has no newline, end is npos and the count becomes huge; substr then stops
    // at the end of the text.
    return out.substr(at + key.size(), end - at - key.size());
  }
  fs::path Dir;
};

// Seconds to draw a line of L mm: the length divided by a speed that grows with it towards about
// 400 mm/s. For L = 10 the speed is about 131 mm/s and the result about 0.076 s. L must not be 0,
// which would give 0 / 0.
double LineTerm(double L) { return L / (std::atan(L / 25 + std::atan(L) / 9) * 800 / 3.14); }

TEST_F(EstimateCommand, PlotterEstimateOfTheTenMillimetreSquare) {
  const TRun run = Vexa({"estimate", Data("est_square.svg"), "--select", "square"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // Four sides, four corners of 0.03 s weighted by 0.3 / 0.35, and one up/down of 0.15 s: about
  // 0.306 + 0.103 + 0.15 = 0.559 s.
  const double expected = LineTerm(10) * 4 + 0.12 * (0.3 / 0.35) + 0.15;
  EXPECT_NEAR(std::stod(Row(run.Out, "Seconds")), expected, 1e-9);
  EXPECT_EQ(Row(run.Out, "Method"), "Plotter");
  EXPECT_EQ(Row(run.Out, "Estimated processing time"), "0h. 0m. 0s. ");
  // Efficiency is the share of time not spent on the up/down: 1 - 0.15 / 0.559 is about 0.73, cut
  // to 73%.
  const int efficiency = static_cast<int>(std::trunc((1 - 0.15 / expected) * 100));
  EXPECT_EQ(Row(run.Out, "Efficiency ratio"), std::to_string(efficiency) + "%");
  EXPECT_EQ(Row(run.Out, "Length up (mm)"), "0");
  EXPECT_NEAR(std::stod(Row(run.Out, "Length down (mm)")), 40, 1e-9);
  EXPECT_NEAR(std::stod(Row(run.Out, "Bound box area (mm2)")), 100, 1e-9);
  EXPECT_EQ(Row(run.Out, "Price per hour"), "100.00");
  // 100 per hour over the time, per square metre of the box, truncated to cents. The printed
  // seconds and area read back as the very doubles the program used, so the chain is exact.
  const double seconds = std::stod(Row(run.Out, "Seconds"));
  const double area = std::stod(Row(run.Out, "Bound box area (mm2)"));
  const double price = 100.0 / 3600 * seconds;
  const std::string cost = Row(run.Out, "Cost");
  const std::string unit = " $/m2";
  // Sizes are unsigned, so a cost shorter than the unit would wrap in the subtraction below; the
  // assertion stops the test first.
  ASSERT_GT(cost.size(), unit.size());
  EXPECT_EQ(cost.substr(cost.size() - unit.size()), unit);
  // Dividing by 1000000 turns mm2 into m2. A price near 0.0155 over 0.0001 m2 gives about 155
  // $/m2.
  EXPECT_EQ(std::stod(cost.substr(0, cost.size() - unit.size())), std::trunc(price / (area / 1000000) * 100) / 100);
  char total[64];
  std::snprintf(total, sizeof total, "%.2f", price);
  EXPECT_EQ(Row(run.Out, "Total"), total);
}

TEST_F(EstimateCommand, LaserMovesFromTheStartOfThePreviousLine) {
  const TRun run = Vexa({"estimate", Data("est_square.svg"), "--select", "line1,line2", "--method", "laser",
                         "--speed", "10", "--up-speed", "40", "--laser-updown", "0.5", "--cost", "0"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const double up = std::sqrt(20.0 * 20.0 + 5.0 * 5.0);
  EXPECT_NEAR(std::stod(Row(run.Out, "Length up (mm)")), up, 1e-9);
  // Speeds are given in cm/s, so 40 and 10 become 400 and 100 mm/s. The sum is about 0.052 s of
  // moves, 0.2 s for 20 mm of lines and 1 s for two up/downs.
  EXPECT_NEAR(std::stod(Row(run.Out, "Seconds")), up / 400 + 20.0 / 100 + 2 * 0.5, 1e-9);
  EXPECT_EQ(Row(run.Out, "Method"), "Laser");
  EXPECT_EQ(Row(run.Out, "Total"), "0.00");
  EXPECT_EQ(Row(run.Out, "Price per hour"), "0.00");
}

TEST_F(EstimateCommand, BadInputGivesAClearMessage) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Exit;
    const char* Message;
  };
  // Exit code 2 marks a faulty command line, 1 a selection that yields nothing to estimate. The
  // factor 0 lies just below the allowed minimum of 0.001.
  const TCase cases[] = {
      {"nothing selected", {"estimate", Data("est_empty.svg")}, 1, "Select shapes."},
      {"unknown method", {"estimate", Data("est_square.svg"), "--method", "water"}, 2, "plotter or laser"},
      {"factor out of range", {"estimate", Data("est_square.svg"), "--up-factor", "0"}, 2, "between 0.001 and 1000"},
      {"not a number", {"estimate", Data("est_square.svg"), "--cost", "cheap"}, 2, "needs a number"},
      {"no document", {"estimate"}, 2, "exactly one document"},
      {"unknown id", {"estimate", Data("est_square.svg"), "--select", "ghost"}, 1, "ghost"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun run = Vexa(c.Args);
    EXPECT_EQ(run.Code, c.Exit) << run.Out << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // A refused run must not print a result next to its message.
    EXPECT_EQ(run.Out.find("Estimated processing time"), std::string::npos);
  }
}

TEST_F(EstimateCommand, ShapesWithoutSizeAreEstimatedWithANote) {
  // A horizontal line: no area, and the price per square metre uses 1e-10 m2.
  const TRun run = Vexa({"estimate", Data("est_square.svg"), "--select", "line1"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // The note goes to the error stream although the exit code is 0, so the result rows on standard
  // output stay readable by Row.
  EXPECT_NE(run.Err.find("no area"), std::string::npos) << run.Err;
  EXPECT_EQ(Row(run.Out, "Bound box area (mm2)"), "0");
  EXPECT_EQ(Row(run.Out, "Paths"), "1");
}

}  // namespace

#endif  // VEXA_PROGRAM
