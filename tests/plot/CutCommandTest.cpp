// End-to-end runs of `vexa cut`: the built program on SVG fixtures with a root folder holding a
// file plotter and profiles; the job file is compared with golden files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CupsServer.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

const fs::path DataDir = fs::path(VEXA_TEST_DATA_DIR) / "plot";

using TRun = vexa::test::TProgramRun;
using vexa::test::VexaExe;

using vexa::test::ReadWholeFile;

// A root folder with the fixture settings, removed afterwards.
class TRoot {
 public:
  TRoot() {
    std::string pattern = (fs::temp_directory_path() / "vexa-cut-XXXXXX").string();
    FPath = mkdtemp(pattern.data());
    fs::create_directories(FPath / "ini" / "AI" / "Plot");
    for (const char* f : {"DARED4.ini", "RIVOPROFILESR4.ini"})
      fs::copy_file(DataDir / "cut_root" / "ini" / "AI" / "Plot" / f, FPath / "ini" / "AI" / "Plot" / f);
  }
  ~TRoot() {
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  const fs::path& Path() const { return FPath; }
  fs::path Plt() const { return FPath / "temp" / "temp.plt"; }
  fs::path Ini(const char* name) const { return FPath / "ini" / "AI" / "Plot" / name; }

  TRun Run(const std::vector<std::string>& args, const std::string& cupsServer = std::string()) const {
    std::vector<std::pair<std::string, std::string>> env{{"VEXA_ROOT", FPath.string()}};
    if (!cupsServer.empty()) env.emplace_back("CUPS_SERVER", cupsServer);
    return vexa::test::RunProgram(VexaExe(), args, env);
  }

 private:
  fs::path FPath;
};

class CutCommand : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(VexaExe())) FAIL() << "the vexa program is not built at " << VexaExe();
  }
};

std::string Doc(const char* name) { return (DataDir / name).string(); }

// Compares with the golden file; writes X.actual.plt beside it on a mismatch (and the golden
// itself when VEXA_UPDATE_GOLDEN is set).
void ExpectGolden(const std::string& actual, const std::string& golden) {
  const fs::path expected = DataDir / (golden + ".expected.plt");
  if (std::getenv("VEXA_UPDATE_GOLDEN")) {
    std::ofstream(expected, std::ios::binary) << actual;
    return;
  }
  const std::string want = ReadWholeFile(expected);
  if (want != actual) {
    const fs::path a = DataDir / (golden + ".actual.plt");
    std::ofstream(a, std::ios::binary) << actual;
    ADD_FAILURE() << "job differs from " << expected << "; actual written to " << a;
  }
}

TEST_F(CutCommand, JobsMatchTheirGoldenFiles) {
  struct TCase {
    const char* Golden;
    const char* Svg;
    std::vector<std::string> Args;
  };
  const std::vector<TCase> cases = {
      {"cut_square", "cut_square.svg", {"--plotter", "FILE", "--profile", "Plain"}},
      {"cut_sign_plain", "cut_sign.svg", {"--plotter", "FILE", "--profile", "Plain"}},
      {"cut_sign_block", "cut_sign.svg", {"--plotter", "FILE", "--profile", "Block"}},
      {"cut_sign_optimal", "cut_sign.svg", {"--plotter", "FILE", "--profile", "Optimal"}},
      {"cut_sign_knife",
       "cut_sign.svg",
       {"--plotter", "Knife", "--profile", "Optimal", "--x", "10", "--y", "5.5", "--width-scale", "150",
        "--height-scale", "80", "--passes", "2"}},
      {"cut_sign_crop", "cut_sign.svg", {"--plotter", "FILE", "--profile", "Crop"}},
      {"cut_sign_select", "cut_sign.svg", {"--plotter", "FILE", "--profile", "Plain", "--select", "letterS,dot"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Golden);
    const TRoot root;
    std::vector<std::string> args = {"cut", Doc(c.Svg)};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun r = root.Run(args);
    ASSERT_EQ(r.Code, 0) << r.Err;
    ExpectGolden(ReadWholeFile(root.Plt()), c.Golden);
  }
}

TEST_F(CutCommand, ReportsTheJobWritesTheCopyAndSavesTheProfile) {
  const TRoot root;
  const fs::path copy = root.Path() / "out" / "job.plt";
  fs::create_directories(copy.parent_path());
  std::ofstream(copy) << "an older job";
  const TRun r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain", "--out", copy.string()});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(root.Plt()));
  EXPECT_NE(r.Out.find("Job: " + root.Plt().string()), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Copy: " + copy.string()), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Delivery: kept as a file"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Cut length: 40.000 mm"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Job area: 0.000100 m2"), std::string::npos) << r.Out;
  // The profile is stored with every Prepress key, the plotter with its use.
  const std::string profiles = ReadWholeFile(root.Ini("RIVOPROFILESR4.ini"));
  for (const char* key : {"SortCombo=0", "SortBlockHeight=100", "CloseCurveVal=0", "Mirror=0", "CropMarkCB=0"})
    EXPECT_NE(profiles.find(key), std::string::npos) << key;
  const std::string plotters = ReadWholeFile(root.Ini("DARED4.ini"));
  EXPECT_NE(plotters.find("ProfileName=Plain"), std::string::npos);
  EXPECT_NE(plotters.find("SaveToFile=1"), std::string::npos);
  EXPECT_FALSE(fs::exists(root.Path() / "logs"));
  // A second run on the saved profile writes the same job, and the job log when it is on.
  std::ofstream(root.Ini("confR4.ini")) << "[Logs]\nWriteLOGS=1\n";
  const std::string first = ReadWholeFile(root.Plt());
  ASSERT_EQ(root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"}).Code, 0);
  EXPECT_EQ(ReadWholeFile(root.Plt()), first);
  ASSERT_TRUE(fs::is_directory(root.Path() / "logs"));
  const fs::directory_entry log = *fs::directory_iterator(root.Path() / "logs");
  EXPECT_NE(log.path().filename().string().find("_[FILE].csv"), std::string::npos);
  const std::string rows = ReadWholeFile(log.path());
  EXPECT_NE(rows.find("cut_square.svg;40."), std::string::npos) << rows;
}

TEST_F(CutCommand, RefusesWhatItCannotCut) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    int Code;
    const char* Message;
  };
  const std::string sq = Doc("cut_square.svg");
  const std::vector<TCase> cases = {
      {"no plotter", {"cut", sq, "--profile", "Plain"}, 2, "--plotter"},
      {"no document", {"cut", "--plotter", "FILE", "--profile", "Plain"}, 2, "one document"},
      {"scale out of range", {"cut", sq, "--plotter", "FILE", "--profile", "Plain", "--width-scale", "300"}, 2, "width-scale"},
      {"passes out of range", {"cut", sq, "--plotter", "FILE", "--profile", "Plain", "--passes", "0"}, 2, "passes"},
      {"unknown profile", {"cut", sq, "--plotter", "FILE", "--profile", "Nope"}, 1, "no profile \"Nope\""},
      {"beyond 32 bits", {"cut", Doc("cut_huge.svg"), "--plotter", "FILE", "--profile", "Plain"}, 1, "coordinate range"},
      {"too long when scaled",
       {"cut", Doc("cut_wide.svg"), "--plotter", "FILE", "--profile", "Plain", "--width-scale", "200"}, 1, "coordinate range"},
      {"only text selected", {"cut", Doc("cut_lost.svg"), "--plotter", "FILE", "--profile", "Plain", "--select", "t1"}, 1,
       "Lost object not in curves: 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRoot root;
    const TRun r = root.Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(root.Plt()));
  }
}

TEST_F(CutCommand, EmptySelectionAndLostObjects) {
  const TRoot root;
  const fs::path empty = root.Path() / "empty.svg";
  std::ofstream(empty) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\"/>";
  TRun r = root.Run({"cut", empty.string(), "--plotter", "FILE", "--profile", "Plain"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("Select objects!"), std::string::npos) << r.Err;

  // Items that are not curves are reported and the rest is cut.
  r = root.Run({"cut", Doc("cut_lost.svg"), "--plotter", "FILE", "--profile", "Plain"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Err.find("Lost object not in curves: 2"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadWholeFile(root.Plt()), ReadWholeFile(DataDir / "cut_square.expected.plt"));
}

TEST_F(CutCommand, UnwritableJobFileFailsWithoutPassingAnOldJobOn) {
  {
    // The temp folder is a plain file: nothing can be written below it.
    const TRoot root;
    std::ofstream(root.Path() / "temp") << "not a folder";
    const TRun r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("temp.plt"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out.find("Delivery"), std::string::npos) << r.Out;
  }
  {
    // temp.plt cannot be replaced (a folder holds its name).
    const TRoot root;
    fs::create_directories(root.Plt() / "keep");
    const fs::path copy = root.Path() / "copy.plt";
    const TRun r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain", "--out", copy.string()});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("temp.plt"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::is_directory(root.Plt() / "keep"));
  }
}

TEST_F(CutCommand, CheckBeforeCutTracesTheFrameOnlyWhenAsked) {
  const std::string sq = Doc("cut_square.svg");
  const std::string frame = "IN;;PU0,0;PD0,0;PU0,0;PU800,0;PD800,0;PU800,0;PU800,400;";
  {
    // Without --check-media the profile's check is skipped.
    const TRoot root;
    const TRun r = root.Run({"cut", sq, "--plotter", "FILE", "--profile", "Check"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(ReadWholeFile(root.Plt()).rfind("IN;;\r\nPU4,4;", 0), 0u);
  }
  {
    // The frame tour is written and the question answered No.
    const TRoot root;
    const TRun r = root.Run({"cut", sq, "--plotter", "FILE", "--profile", "Check", "--x", "10"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    const TRun c = root.Run({"cut", sq, "--plotter", "FILE", "--profile", "Check", "--x", "10", "--check-media"});
    EXPECT_EQ(c.Code, 1);
    EXPECT_NE(c.Err.find("Continue?"), std::string::npos) << c.Err;
    EXPECT_EQ(ReadWholeFile(root.Plt()).rfind(frame, 0), 0u) << ReadWholeFile(root.Plt());
  }
  {
    // With --yes the job follows the tour.
    const TRoot root;
    const TRun r = root.Run({"cut", sq, "--plotter", "FILE", "--profile", "Check", "--check-media", "--yes"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(ReadWholeFile(root.Plt()).rfind("IN;;\r\nPU4,4;", 0), 0u);
  }
}

TEST_F(CutCommand, DeliversToAPrinterQueueAndReportsAnUnknownOne) {
  vexa::test::TCupsServer server;
  ASSERT_TRUE(server.Start()) << server.ErrorLog();
  const fs::path device = server.AddQueue("Cutter1");
  const TRoot root;
  TRun r = root.Run({"cut", Doc("cut_sign.svg"), "--plotter", "Cutter1", "--profile", "Optimal"}, server.Socket());
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("Delivery: sent to the printer \"Cutter1\""), std::string::npos) << r.Out;
  std::string got;
  ASSERT_TRUE(vexa::test::TCupsServer::WaitForFile(device, got));
  EXPECT_EQ(got, ReadWholeFile(root.Plt()));

  r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "Nobody", "--profile", "Plain"}, server.Socket());
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("Wrong Plotter name"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out.find("Delivery"), std::string::npos) << r.Out;
}

TEST_F(CutCommand, ProtectedSettingsFilesAreKeptAndReported) {
  const TRoot root;
  const fs::path plotters = root.Ini("DARED4.ini");
  const fs::path profiles = root.Ini("RIVOPROFILESR4.ini");
  const std::string plottersBefore = ReadWholeFile(plotters);
  const std::string profilesBefore = ReadWholeFile(profiles);
  chmod(plotters.c_str(), 0444);
  chmod(profiles.c_str(), 0444);
  // A plotter whose own section says print to file: the run needs nothing it could not store.
  const TRun r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "Knife", "--profile", "Plain"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Err.find("the settings were not stored: " + plotters.string() + " cannot be written"), std::string::npos)
      << r.Err;
  EXPECT_NE(r.Out.find("Delivery: kept as a file"), std::string::npos) << r.Out;
  EXPECT_EQ(ReadWholeFile(plotters), plottersBefore);
  EXPECT_EQ(ReadWholeFile(profiles), profilesBefore);
  for (const fs::path& file : {plotters, profiles}) {
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << file;
  }
  // Neither a lock file nor a temporary file was left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(plotters.parent_path()), fs::directory_iterator()), 2);
}

TEST_F(CutCommand, ConcurrentRunsKeepEveryPlotterUse) {
  const TRoot root;
  constexpr int Runs = 24;
  {
    std::ofstream plotters(root.Ini("DARED4.ini"), std::ios::app);
    for (int i = 0; i < Runs; ++i) plotters << "[P" << i << "]\nSaveToFile=1\n";
  }
  std::vector<std::unique_ptr<vexa::test::TStartedProgram>> runs;
  for (int i = 0; i < Runs; ++i)
    runs.push_back(std::make_unique<vexa::test::TStartedProgram>(
        VexaExe(), std::vector<std::string>{"cut", Doc("cut_square.svg"), "--plotter", "P" + std::to_string(i), "--profile", "Plain"},
        std::vector<std::pair<std::string, std::string>>{{"VEXA_ROOT", root.Path().string()}}));
  for (auto& run : runs) {
    const TRun r = run->Finish();
    EXPECT_EQ(r.Code, 0) << r.Err;
  }
  // Each run read, changed and wrote the plotter file; none of them lost another's change.
  const std::string plotters = ReadWholeFile(root.Ini("DARED4.ini"));
  int stored = 0;
  for (std::size_t at = 0; (at = plotters.find("ProfileName=Plain", at)) != std::string::npos; ++at) ++stored;
  EXPECT_EQ(stored, Runs) << plotters;
}

}  // namespace
