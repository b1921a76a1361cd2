// The vexa program end to end: vexa info on real files, usage and exit codes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SvgTestSupport.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using TRun = vexa::test::TProgramRun;

// The process id keeps test processes running at the same time in separate folders. Tests inside
// one process share this root, so a test that needs a fresh one must delete it first.
const fs::path Root = fs::temp_directory_path() / ("vexa-info-root-" + std::to_string(::getpid()));

const std::string Sign = std::string(VEXA_EXAMPLES_DIR) + "/sign.svg";

// Each call starts the program anew with VEXA_ROOT set to Root, so tests share nothing but the
// files left in that folder.
TRun RunVexa(const std::vector<std::string>& args) {
  return vexa::test::RunProgram(VEXA_EXE, args, {{"VEXA_ROOT", Root.string()}});
}

TEST(VexaInfo, PrintsTheExampleSelection) {
  const std::string& sign = Sign;
  const TRun run = RunVexa({"info", sign});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // The whole output is compared, so order, indentation and three decimals all count. The y axis
  // points up and top is the larger y: letter-O has top 60 and height 40, so it ends at 20, and
  // its inner path starts 8 mm in on both axes (left 28, top 52). The three selected items are the
  // unindented lines; members of the group are not counted.
  const std::string expected =
      "document " + fs::absolute(sign).lexically_normal().string() + "\n"
      "page width=200.000 height=80.000 mm, 3 selected items\n"
      "path \"frame\" points=8 closed fill=none stroke=rgb(0,0,255) bounds(mm) left=5.000 top=75.000 width=190.000 height=70.000\n"
      "path \"dot\" points=4 closed fill=rgb(31,79,191) stroke=none bounds(mm) left=174.000 top=66.000 width=12.000 height=12.000\n"
      "group \"OPEN\" items=4 fill=rgb(255,0,0) stroke=none bounds(mm) left=20.000 top=60.000 width=140.000 height=40.000\n"
      "  compound \"letter-O\" paths=2 fill=rgb(255,0,0) stroke=none bounds(mm) left=20.000 top=60.000 width=40.000 height=40.000\n"
      "    path \"letter-O\" points=4 closed fill=rgb(255,0,0) stroke=none bounds(mm) left=20.000 top=60.000 width=40.000 height=40.000\n"
      "    path \"letter-O\" points=4 closed fill=rgb(255,0,0) stroke=none bounds(mm) left=28.000 top=52.000 width=24.000 height=24.000\n"
      "  compound \"letter-P\" paths=2 fill=rgb(255,0,0) stroke=none bounds(mm) left=66.000 top=60.000 width=28.000 height=40.000\n"
      "    path \"letter-P\" points=7 closed fill=rgb(255,0,0) stroke=none bounds(mm) left=66.000 top=60.000 width=28.000 height=40.000\n"
      "    path \"letter-P\" points=5 closed fill=rgb(255,0,0) stroke=none bounds(mm) left=74.000 top=53.000 width=13.000 height=10.000\n"
      "  path \"letter-E\" points=12 closed fill=rgb(255,0,0) stroke=none bounds(mm) left=100.000 top=60.000 width=24.000 height=40.000\n"
      "  path \"letter-N\" points=10 closed fill=rgb(255,0,0) stroke=none bounds(mm) left=130.000 top=60.000 width=30.000 height=40.000\n";
  EXPECT_EQ(run.Out, expected);
}

TEST(VexaInfo, SelectAndExitCodes) {
  const std::string& sign = Sign;
  // Code 1 stands for a document or id that cannot be used, code 2 for a command line that is
  // wrong in itself. InOut and InErr are fragments, not whole outputs.
  const struct {
    std::vector<std::string> Args;
    int Code;
    const char* InOut;
    const char* InErr;
  } cases[] = {
      {{"info", sign, "--select", "dot,letter-E"}, 0, "2 selected items\npath \"dot\"", ""},
      {{"info", sign, "--select=frame"}, 0, "1 selected item\npath \"frame\"", ""},
      {{"info", sign, "--select", "dot,nope"}, 1, "", "unknown id \"nope\""},
      {{"info", svgtest::DataPath("bad/malformed.svg")}, 1, "", "malformed.svg:3: malformed XML"},
      {{"info", svgtest::DataPath("bad/missing.svg")}, 1, "", "missing.svg: cannot be read"},
      {{"info"}, 2, "", "info needs exactly one document"},
      {{"info", sign, "--bogus"}, 2, "", "unknown option --bogus"},
      {{"info", sign, "--select"}, 2, "", "option --select needs a value"},
      {{"frobnicate"}, 2, "", "unknown command \"frobnicate\""},
      {{}, 2, "", "Usage: vexa COMMAND"},
      {{"--help"}, 0, "Usage: vexa COMMAND", ""},
      {{"help"}, 0, "vexa info DOC.svg [--select ID,...] [--job]", ""},
  };
  for (const auto& c : cases) {
    // The guard is needed because one case has no arguments, and Args[0] on an empty vector is
    // undefined. Other labels join the command and the third argument, as in "info --select".
    SCOPED_TRACE(c.Args.empty() ? std::string() : c.Args[0] + (c.Args.size() > 2 ? " " + c.Args[2] : std::string()));
    const TRun run = RunVexa(c.Args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    // An empty fragment is found at position 0 of any text, so such a case leaves that stream
    // unchecked.
    EXPECT_NE(run.Out.find(c.InOut), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find(c.InErr), std::string::npos) << run.Err;
  }
}

TEST(VexaInfo, CreatesTheWorkingFolders) {
  const fs::path& root = Root;
  // Folders left by an earlier test would satisfy the checks below even if this run created
  // nothing. Removing a missing folder is not an error.
  fs::remove_all(root);
  const TRun run = RunVexa({"info", Sign});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(fs::is_directory(root / "ini" / "AI"));
  EXPECT_TRUE(fs::is_directory(root / "temp"));
  fs::remove_all(root);
}

TEST(VexaInfo, JobShowsWhatWillBeCut) {
  TRun run = RunVexa({"info", Sign, "--select", "frame,dot", "--job"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  for (const char* part : {"Collected job\n", "  shapes: 2, subpaths: 2, nodes: 14, not curves: 0\n",
                           "Plot job (flattened at depth 4, tolerance 0)\n", "  records: 2, ",
                           "  colour groups: 2\n"}) {
    // Only fragments are matched, so the rest of the records line may change without breaking the
    // test.
    EXPECT_NE(run.Out.find(part), std::string::npos) << part << "\n" << run.Out;
  }
  // A job beyond the plotter's 32-bit range is refused, not wrapped.
  run = RunVexa({"info", std::string(VEXA_TEST_DATA_DIR) + "/host/far.svg", "--job"});
  EXPECT_EQ(run.Code, 1);
  // The limit is the largest signed 32-bit value divided by 10000: 2147483647 / 10000 =
  // 214748.3647 mm.
  EXPECT_NE(run.Err.find("214748.3647 mm"), std::string::npos) << run.Err;
}

}  // namespace
