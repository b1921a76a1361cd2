// A sign maker at the plot window: `vexa --command 1` on the example sign, driven from inside the
// program by a preloaded session (tests/plot/driver), on a root of its own and with no print
// server. The job cut from the window equals `vexa cut` with the same choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/platform/TestFolder.h"
#include "tests/support/ProgramRun.h"

#ifdef VEXA_SESSION_DRIVER

namespace {

namespace fs = std::filesystem;
using vexa::test::ReadAll;

std::map<std::string, std::string> SessionLog(const std::string& path) {
  std::map<std::string, std::string> facts;
  std::istringstream in(ReadAll(path));
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return facts;
}

TEST(PlotSession, ExampleSignCutFromThePlotWindow) {
  const vexa::test::TTestFolder root;
  const std::string log = root / "session.log";
  const std::string sign = std::string(VEXA_EXAMPLES_DIR) + "/sign.svg";
  const std::vector<std::pair<std::string, std::string>> env{{"VEXA_ROOT", root.Path()},
                                                             {"CUPS_SERVER", root / "no-cups.sock"},
                                                             {"QT_QPA_PLATFORM", "offscreen"}};
  auto session = env;
  session.insert(session.end(), {{"LD_PRELOAD", VEXA_SESSION_DRIVER}, {"VEXA_SESSION_LOG", log}});
  const vexa::test::TProgramRun run = vexa::test::RunProgram(vexa::test::VexaExe(), {"--command", "1", sign}, session);
  ASSERT_EQ(run.Code, 0) << run.Err << ReadAll(log);
  std::map<std::string, std::string> f = SessionLog(log);
  EXPECT_EQ(f.count("timeout"), 0u);
  // No print server: FILE only, and printing to a file is forced.
  EXPECT_EQ(f["plotters"], "FILE");
  EXPECT_EQ(f["print-to-file"], "ticked disabled");
  EXPECT_EQ(f["profiles"], "New Profile");
  // A name with "]" is refused with a message and changes nothing; a good one is added and chosen.
  EXPECT_EQ(f["asked"], "path");  // the last question: where the job goes
  EXPECT_NE(f["message1"].find("The profile name cannot be used"), std::string::npos) << f["message1"];
  EXPECT_EQ(f["profiles-after-refused-name"], "New Profile");
  EXPECT_EQ(f["profiles-after-add"], "Shop Sign");
  EXPECT_EQ(f["profile"], "Shop Sign");
  EXPECT_EQ(f["size"], "190x70");
  // Far beyond the sheet's lower left corner: the origin is on the right, so x grows to its
  // field's end and y stops at 0; the alignment becomes "no".
  EXPECT_EQ(f["drag-position"], "2000,0");
  EXPECT_EQ(f["drag-align"], "no");
  EXPECT_EQ(f.count("message2"), 0u) << f["message2"];
  const std::string fromWindow = ReadAll(root / "temp/temp.plt");
  ASSERT_FALSE(fromWindow.empty());
  EXPECT_NE(ReadAll(root / "ini/AI/Plot/RIVOPROFILESR4.ini").find("[Shop Sign]"), std::string::npos);

  const vexa::test::TProgramRun cut = vexa::test::RunProgram(
      vexa::test::VexaExe(), {"cut", sign, "--plotter", "FILE", "--profile", "Shop Sign", "--x", "25", "--y", "40"}, env);
  ASSERT_EQ(cut.Code, 0) << cut.Err;
  EXPECT_EQ(ReadAll(root / "temp/temp.plt"), fromWindow);
}

}  // namespace

#endif
