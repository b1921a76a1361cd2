// End-to-end runs of `vexa cut`: the built program on SVG fixtures with a root folder holding a
// file plotter and profiles; the job file is compared with golden files.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/sender/PtyPair.h"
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
  // The profile is used as stored, the plotter stores its use.
  EXPECT_EQ(ReadWholeFile(root.Ini("RIVOPROFILESR4.ini")),
            ReadWholeFile(DataDir / "cut_root" / "ini" / "AI" / "Plot" / "RIVOPROFILESR4.ini"));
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
  EXPECT_NE(rows.find("cut_square.svg;40;0.0001;"), std::string::npos) << rows;
}

// A profile reaches the run as the parameters load it: a missing key takes the loader's
// default, a number that is not whole is no integer. The profile file keeps every byte.
TEST_F(CutCommand, UsesTheProfileAsStoredAndLeavesItUntouched) {
  const TRoot drawing;  // a folder of this run's own: others may run these tests at the same time
  const fs::path svg = drawing.Path() / "curve.svg";
  std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                        "viewBox=\"0 0 100 100\"><path d=\"M 10 50 C 10 10 90 10 90 50 Z\"/></svg>";
  struct TCase {
    const char* Name;
    const char* Section;  // the profile under test
    const char* Same;     // a profile that must give the same job
  };
  const std::vector<TCase> cases = {
      {"missing quality is good", "[Sparse]\r\nSortCombo=0\r\n", "[Same]\r\nCurveQualityCombo=1\r\n"},
      {"roll-down 25.0 is no whole number", "[Sparse]\nCurveQualityCombo=1\nRollDown=1\nRollDownVal=25.0\n",
       "[Same]\nCurveQualityCombo=1\nRollDown=1\nRollDownVal=0\n"},
      {"1e1 is no whole number", "[Sparse]\nCurveQualityCombo=1e1\nRollDown=1\nRollDownVal=1e1\n",
       "[Same]\nRollDown=1\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRoot root;
    const std::string profiles = std::string(c.Section) + c.Same;
    std::ofstream(root.Ini("RIVOPROFILESR4.ini"), std::ios::binary) << profiles;
    TRun r = root.Run({"cut", svg.string(), "--plotter", "FILE", "--profile", "Sparse"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const std::string sparse = ReadWholeFile(root.Plt());
    EXPECT_EQ(ReadWholeFile(root.Ini("RIVOPROFILESR4.ini")), profiles);
    r = root.Run({"cut", svg.string(), "--plotter", "FILE", "--profile", "Same"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(sparse, ReadWholeFile(root.Plt()));
  }
  // The quality default differs from "high": the test above sees the difference.
  const TRoot root;
  std::ofstream(root.Ini("RIVOPROFILESR4.ini"), std::ios::binary) << "[High]\nCurveQualityCombo=0\n[Good]\n";
  ASSERT_EQ(root.Run({"cut", svg.string(), "--plotter", "FILE", "--profile", "High"}).Code, 0);
  const std::string high = ReadWholeFile(root.Plt());
  ASSERT_EQ(root.Run({"cut", svg.string(), "--plotter", "FILE", "--profile", "Good"}).Code, 0);
  EXPECT_NE(high, ReadWholeFile(root.Plt()));
}

// Float noise of the y flip and the unit conversions never costs a plotter step: a 10 mm square
// at the top of a 100 mm page cuts 10 x 10 mm.
TEST_F(CutCommand, ASquareAtTheTopOfThePageCutsExactly) {
  const TRoot root;
  const fs::path svg = root.Path() / "top.svg";
  std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                        "viewBox=\"0 0 100 100\"><path d=\"M 20 90 L 30 90 L 30 100 L 20 100 Z\"/></svg>";
  const TRun r = root.Run({"cut", svg.string(), "--plotter", "FILE", "--profile", "Plain"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(ReadWholeFile(root.Plt()), "IN;;\r\nPU4,404;\r\nPD404,404;\r\nPD404,4;\r\nPD4,4;\r\nPD4,404;\r\nPU0,0;\r\nPU;\r\n");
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
  // Under a limit on the size of the files the process writes: a job larger than it fails
  // part-way, as on a full disk (the old temp.plt stays, no copy is made and no job folder is
  // left); a job within it is written whole, room reserved past the limit or not.
  const struct {
    const char* Limit;
    bool Fits;
  } limits[] = {{"4000", false}, {"1000000", true}};
  for (const auto& l : limits) {
    SCOPED_TRACE(l.Limit);
    const TRoot root;
    fs::create_directories(root.Path() / "temp");
    std::ofstream(root.Plt()) << "the old job";
    const fs::path copy = root.Path() / "copy.plt";
    // A write beyond the limit fails instead of ending the process where the signal is ignored.
    const std::string limited = std::string(l.Fits ? "" : "trap '' XFSZ; ") + "exec prlimit --fsize=" + l.Limit +
                                " \"$0\" \"$@\"";
    const TRun r = vexa::test::RunProgram("/bin/sh",
                                          {"-c", limited, VexaExe().string(), "cut", Doc("cut_sign.svg"), "--plotter",
                                           "FILE", "--profile", "Plain", "--out", copy.string()},
                                          {{"VEXA_ROOT", root.Path().string()}});
    if (l.Fits) {
      EXPECT_EQ(r.Code, 0) << r.Err;
      EXPECT_EQ(ReadWholeFile(root.Plt()).rfind("IN;", 0), 0u);
      EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(root.Plt()));
    } else {
      EXPECT_EQ(r.Code, 1);
      EXPECT_NE(r.Err.find("(write failed: File too large)"), std::string::npos) << r.Err;
      EXPECT_EQ(r.Out.find("Delivery"), std::string::npos) << r.Out;
      EXPECT_EQ(ReadWholeFile(root.Plt()), "the old job");
      EXPECT_FALSE(fs::exists(copy));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root.Path() / "temp"), fs::directory_iterator()), 1);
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

  // A name that is neither configured, nor a queue, nor FILE is refused before anything is
  // written; with no server to ask, the message says so.
  const std::string plotters = ReadWholeFile(root.Ini("DARED4.ini"));
  const std::string job = ReadWholeFile(root.Plt());
  r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "Nobody", "--profile", "Plain"}, server.Socket());
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("Wrong Plotter name\nThere is no print queue of this name: lpstat -e"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out.find("Delivery"), std::string::npos) << r.Out;
  EXPECT_EQ(ReadWholeFile(root.Ini("DARED4.ini")), plotters);
  EXPECT_EQ(ReadWholeFile(root.Plt()), job);
  server.Stop();
  r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "Nobody", "--profile", "Plain"}, server.Socket());
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("WinAPI error 1722\nNo print server answers: is CUPS running?"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadWholeFile(root.Ini("DARED4.ini")), plotters);
}

// A plotter file that cannot be read is named, and FILE still prints to a file.
TEST_F(CutCommand, UnreadablePlotterFileIsNamedAndFileStillPrintsToAFile) {
  const TRoot root;
  fs::remove(root.Ini("DARED4.ini"));
  fs::create_directory(root.Ini("DARED4.ini"));
  const TRun r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"},
                          (root.Path() / "no-cups.sock").string());
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Err.find("The settings file cannot be read; its settings are not used: " + root.Ini("DARED4.ini").string()),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Out.find("Delivery: kept as a file"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Err.find("WinAPI"), std::string::npos) << r.Err;
  EXPECT_TRUE(fs::is_directory(root.Ini("DARED4.ini")));
}

// Runs on one root at the same time: each delivers the bytes it wrote, to the spooler and in its
// copy, whatever the other runs write into temp.plt meanwhile.
TEST_F(CutCommand, ConcurrentRunsDeliverTheirOwnJobs) {
  vexa::test::TCupsServer server;
  ASSERT_TRUE(server.Start()) << server.ErrorLog();
  const fs::path device = server.AddQueue("Cutter1");
  const TRoot root;
  const std::vector<std::string> sign = {"cut", Doc("cut_sign.svg"), "--plotter", "Cutter1", "--profile", "Optimal"};
  const std::vector<std::string> square = {"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"};
  ASSERT_EQ(root.Run(sign, server.Socket()).Code, 0);
  const std::string signJob = ReadWholeFile(root.Plt());
  ASSERT_EQ(root.Run(square).Code, 0);
  const std::string squareJob = ReadWholeFile(root.Plt());
  ASSERT_NE(signJob, squareJob);

  constexpr int Rounds = 8;
  std::vector<std::thread> runs;
  std::vector<int> codes(4 * Rounds, -1);
  for (int t = 0; t < 4; ++t) {
    runs.emplace_back([&, t] {
      for (int i = 0; i < Rounds; ++i) {
        std::vector<std::string> args = t < 2 ? sign : square;
        args.insert(args.end(), {"--out", (root.Path() / ("copy" + std::to_string(t) + "_" + std::to_string(i))).string()});
        codes[static_cast<std::size_t>(t * Rounds + i)] = root.Run(args, server.Socket()).Code;
      }
    });
  }
  for (std::thread& r : runs) r.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < Rounds; ++i) {
      SCOPED_TRACE("run " + std::to_string(t) + "_" + std::to_string(i));
      EXPECT_EQ(codes[static_cast<std::size_t>(t * Rounds + i)], 0);
      EXPECT_TRUE(ReadWholeFile(root.Path() / ("copy" + std::to_string(t) + "_" + std::to_string(i))) ==
                  (t < 2 ? signJob : squareJob));
    }
  }
  // Every job that reached the queue is the sign (the runs before included).
  std::string last;
  ASSERT_TRUE(vexa::test::TCupsServer::WaitForFile(device, last));
  int jobs = 0;
  for (int waited = 0; waited < 10000 && jobs < 2 * Rounds + 1; waited += 20) {
    jobs = 0;
    for (const auto& e : fs::directory_iterator(device.parent_path()))
      if (e.path().filename().string().rfind(device.filename().string() + ".", 0) == 0 &&
          e.path().extension() != ".part")
        ++jobs;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(jobs, 2 * Rounds + 1);
  for (const auto& e : fs::directory_iterator(device.parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind(device.filename().string() + ".", 0) != 0 || e.path().extension() == ".part") continue;
    EXPECT_TRUE(ReadWholeFile(e.path()) == signJob) << name;
  }
  // No run leaves a job folder behind.
  for (const auto& e : fs::directory_iterator(root.Path() / "temp"))
    EXPECT_EQ(e.path().filename(), "temp.plt") << e.path();
}

// The serial sender reads its job late (it starts up, opens the port, waits); a run that writes
// temp.plt meanwhile must not change what it sends. The sender removes its job once sent.
TEST_F(CutCommand, TheSerialSenderSendsItsOwnJob) {
  const fs::path lintel = VexaExe().parent_path() / "lintel";
  if (!fs::exists(lintel)) FAIL() << "the lintel program is not built at " << lintel;
  const TRoot root;
  lintel::test::TPtyPair pty(root.Path());
  ASSERT_TRUE(pty.Ready());
  std::ofstream(root.Path() / "ini" / "COM.ini") << "[ComPort]\nPort=" << pty.Near() << "\nBaudRate=115200\n";
  std::ofstream(root.Ini("DARED4.ini"), std::ios::app) << "\n[Serial]\nHPGLDEV=,\nRotateAxis=0\nUseLINTEL=1\n";
  fs::create_directories(root.Path() / "run");
  chmod((root.Path() / "run").c_str(), 0700);
  const std::vector<std::pair<std::string, std::string>> env = {
      {"VEXA_ROOT", root.Path().string()},
      {"VEXA_LINTEL", lintel.string()},
      {"QT_QPA_PLATFORM", "offscreen"},
      {"XDG_RUNTIME_DIR", (root.Path() / "run").string()}};
  TRun r = vexa::test::RunProgram(VexaExe(), {"cut", Doc("cut_sign.svg"), "--plotter", "Serial", "--profile", "Optimal"}, env);
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("Delivery: handed to the serial sender"), std::string::npos) << r.Out;
  const std::string signJob = ReadWholeFile(root.Plt());
  // A second job replaces temp.plt while the sender is still starting.
  r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  ASSERT_NE(ReadWholeFile(root.Plt()), signJob);

  std::string payload;
  for (std::size_t at = 0; at < signJob.size(); ++at)
    if (signJob[at] != '\r' && signJob[at] != '\n') payload += signJob[at];
  EXPECT_EQ(pty.WaitFor(payload.size()), payload);
  // Once sent, the sender removes the job and its folder.
  bool gone = false;
  for (int waited = 0; waited < 10000 && !gone; waited += 20) {
    gone = std::distance(fs::directory_iterator(root.Path() / "temp"), fs::directory_iterator()) == 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(gone);
}

// temp.plt is saved as every file is: a link named temp.plt gives its job to the file it points
// to and stays, and a temp.plt without write permission is never replaced.
TEST_F(CutCommand, TheJobFileIsSavedThroughALinkAndNeverOverAProtectedOne) {
  const TRoot root;
  fs::create_directories(root.Path() / "temp");
  fs::create_directories(root.Path() / "jobs");
  std::ofstream(root.Path() / "jobs" / "current.plt") << "an older job";
  fs::create_symlink("../jobs/current.plt", root.Plt());
  TRun r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(fs::is_symlink(root.Plt()));
  const std::string job = ReadWholeFile(root.Path() / "jobs" / "current.plt");
  EXPECT_EQ(job.rfind("IN;", 0), 0u) << job;
  EXPECT_EQ(std::distance(fs::directory_iterator(root.Path() / "jobs"), fs::directory_iterator()), 1);

  fs::remove(root.Plt());
  std::ofstream(root.Plt()) << "a job kept on purpose";
  chmod(root.Plt().c_str(), 0444);
  r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"});
  EXPECT_NE(r.Code, 0);
  EXPECT_NE(r.Err.find("Cannot write the file " + root.Plt().string() + " (the file is read-only"), std::string::npos)
      << r.Err;
  EXPECT_EQ(ReadWholeFile(root.Plt()), "a job kept on purpose");
  EXPECT_EQ(std::distance(fs::directory_iterator(root.Path() / "temp"), fs::directory_iterator()), 1);
}

// A copy never replaces a pipe or a device named as its file.
TEST_F(CutCommand, ACopyNeverReplacesAPipe) {
  const TRoot root;
  const fs::path pipe = root.Path() / "pipe.plt";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const TRun r = root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain", "--out", pipe.string()});
  EXPECT_NE(r.Code, 0);
  EXPECT_NE(r.Err.find("cannot write the copy " + pipe.string()), std::string::npos) << r.Err;
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// The job folders under temp, by name.
std::vector<std::string> JobFolders(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root / "temp", ec))
    if (e.path().filename().string().rfind("job-", 0) == 0) names.push_back(e.path().filename().string());
  return names;
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int waited = 0; waited < 20000; waited += 5) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// The processes whose command line holds text; the serial sender is no child of the test.
std::vector<pid_t> ProcessesWith(const std::string& text) {
  std::vector<pid_t> pids;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (ReadWholeFile(e.path() / "cmdline").find(text) != std::string::npos) pids.push_back(std::stoi(name));
  }
  return pids;
}

// Gone, or a zombie whose other threads have ended too: only then are its files (and the locks
// held through them) closed, as the first thread of a killed program turns zombie before the rest.
bool Ended(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string stat = ReadWholeFile(proc + "/stat");
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return true;
  if (stat.compare(end, 4, ") Z ") != 0) return false;
  std::error_code ec;
  std::size_t threads = 0;
  for (fs::directory_iterator it(proc + "/task", ec), last; !ec && it != last; it.increment(ec)) ++threads;
  return threads <= 1;
}

// A run killed half-way, or a serial sender killed before it sent its job, leaves a job folder
// that the next run removes; a folder a live sender still needs stays.
TEST_F(CutCommand, JobFoldersOfKilledRunsAndSendersGoAndThoseInUseStay) {
  const fs::path lintel = VexaExe().parent_path() / "lintel";
  if (!fs::exists(lintel)) FAIL() << "the lintel program is not built at " << lintel;
  const TRoot root;
  std::ofstream(root.Ini("DARED4.ini"), std::ios::app)
      << "\n[Queue]\nHPGLDEV=,\nRotateAxis=0\n\n[Serial]\nHPGLDEV=,\nRotateAxis=0\nUseLINTEL=1\n";
  std::ofstream(root.Path() / "ini" / "COM.ini") << "[ComPort]\nPort=" << (root.Path() / "no-such-tty").string() << "\n";

  // A print server that takes the connection and never answers holds the run in its delivery.
  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(server, 8), 0);
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string silent = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  {
    vexa::test::TStartedProgram run(
        VexaExe(), {"cut", Doc("cut_sign.svg"), "--plotter", "Queue", "--profile", "Plain"},
        {{"VEXA_ROOT", root.Path().string()}, {"CUPS_SERVER", silent}});
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(root.Plt()); }));
    const std::vector<std::string> held = JobFolders(root.Path());
    ASSERT_EQ(held.size(), 1u);
    // Another run leaves the folder of a run still delivering.
    ASSERT_EQ(root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"}).Code, 0);
    EXPECT_EQ(JobFolders(root.Path()), held);
    EXPECT_TRUE(fs::exists(root.Path() / "temp" / held[0] / "temp.plt"));
    kill(run.Pid(), SIGKILL);
    EXPECT_EQ(run.Finish().Code, -1);
  }
  close(server);
  const std::vector<std::string> killedRun = JobFolders(root.Path());
  ASSERT_EQ(killedRun.size(), 1u);

  // A sender whose port cannot be opened keeps its job for a retry while its window is open.
  fs::create_directories(root.Path() / "run");
  chmod((root.Path() / "run").c_str(), 0700);
  const TRun handed = vexa::test::RunProgram(
      VexaExe(), {"cut", Doc("cut_square.svg"), "--plotter", "Serial", "--profile", "Plain"},
      {{"VEXA_ROOT", root.Path().string()},
       {"VEXA_LINTEL", lintel.string()},
       {"QT_QPA_PLATFORM", "offscreen"},
       {"XDG_RUNTIME_DIR", (root.Path() / "run").string()}});
  ASSERT_EQ(handed.Code, 0) << handed.Err;
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(root.Path() / "logs" / "lintel.log"); }));
  const std::vector<pid_t> senders = ProcessesWith(root.Path().string());
  struct TKiller {
    const std::vector<pid_t>& Pids;
    ~TKiller() {
      for (pid_t pid : Pids) kill(pid, SIGKILL);
    }
  } killer{senders};
  ASSERT_EQ(senders.size(), 1u);
  // The handing-over run removed the killed run's folder.
  const std::vector<std::string> sendersJob = JobFolders(root.Path());
  ASSERT_EQ(sendersJob.size(), 1u);
  EXPECT_NE(sendersJob, killedRun);

  ASSERT_EQ(root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"}).Code, 0);
  EXPECT_EQ(JobFolders(root.Path()), sendersJob);
  EXPECT_TRUE(fs::exists(root.Path() / "temp" / sendersJob[0] / "temp.plt"));

  kill(senders[0], SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return Ended(senders[0]); }));
  ASSERT_EQ(root.Run({"cut", Doc("cut_square.svg"), "--plotter", "FILE", "--profile", "Plain"}).Code, 0);
  EXPECT_TRUE(JobFolders(root.Path()).empty());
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
