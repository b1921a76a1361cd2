// End-to-end runs of `vexa roll-down` and `vexa origin`: the built program with a root folder of
// its own, delivering to a file, to a queue of a private print server and to the serial sender.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/CupsServer.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using vexa::test::ReadWholeFile;
using vexa::test::TCupsServer;

using TRun = vexa::test::TProgramRun;
using vexa::test::VexaExe;

// Each test gets a new root folder: Plotters writes the plotter settings into it, Run starts the
// program against it, and Plt names the job file to check afterwards.
class ServiceCommand : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(VexaExe())) GTEST_FAIL() << "the vexa program is not built at " << VexaExe();
    // mkdtemp replaces the six X characters in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "vexa-service-XXXXXX").string();
    Root = mkdtemp(pattern.data());
    fs::create_directories(Root / "ini" / "AI" / "Plot");
    // Nothing reaches a print server unless a test starts its own.
    CupsServer = (Root / "no-server.sock").string();
  }
  void TearDown() override {
    // The serial sender test sets this variable in the test process itself, where it would
    // otherwise outlast the test.
    unsetenv("VEXA_LINTEL");
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  // Each call replaces the whole settings file, and the stream is closed on return, before a
  // following Run reads it.
  void Plotters(const std::string& ini) const {
    std::ofstream(Root / "ini" / "AI" / "Plot" / "DARED4.ini", std::ios::binary) << ini;
  }
  fs::path Plt() const { return Root / "temp" / "temp.plt"; }

  // CupsServer is read at each call, so a test that assigns its own server's socket affects the
  // runs after that.
  TRun Run(const std::vector<std::string>& args) const {
    return vexa::test::RunProgram(VexaExe(), args, {{"VEXA_ROOT", Root.string()}, {"CUPS_SERVER", CupsServer}});
  }

  fs::path Root;
  std::string CupsServer;
};

TEST_F(ServiceCommand, FilePlotterKeepsTheCommandInTheJobFile) {
  // FILE never configured: a blank divider; a plotter with print to file ticked and its own axis.
  Plotters(
      "[Sheet]\nHPGLDEV=,\nRotateAxis=0\nScaleFactorLock=0\nScaleFactorY=150\nSaveToFile=1\n"
      "HPGLEND=!PG;\nWriteEndOnRollDown=1\n");
  struct TCase {
    std::vector<std::string> Args;
    const char* Job;
  };
  // One unit of the argument is 40 plotter units, so 10 gives 400. For Sheet, 12.9 counts as 12,
  // and 12 * 40 * 150 / 100 gives 720; the distance goes into the second coordinate and the
  // HPGLEND text follows. FILE has no section, hence the blank between its coordinates and no end
  // text.
  const TCase cases[] = {
      {{"roll-down", "--plotter", "FILE", "10"}, "IN;;PU400 0;\r\n"},
      {{"origin", "--plotter", "FILE"}, "IN;;PU0 0;\r\n"},
      {{"roll-down", "--plotter", "Sheet", "12.9"}, "IN;;PU0,720;!PG;\r\n"},
      {{"origin", "--plotter", "Sheet"}, "IN;;PU0,0;!PG;\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args[2]);
    const TRun r = Run(c.Args);
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(ReadWholeFile(Plt()), c.Job);
    EXPECT_NE(r.Out.find("Job: " + Plt().string()), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Delivery: kept as a file (print to file)"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Err, "");
  }
}

TEST_F(ServiceCommand, PrinterQueueGetsTheLineWithoutItsEnd) {
  TCupsServer server;
  ASSERT_TRUE(server.Start()) << "private print server did not start: " << server.ErrorLog();
  const fs::path device = server.AddQueue("Cutter1");
  ASSERT_FALSE(device.empty());
  // This has to come before the first Run, which would otherwise point the program at the socket
  // path without a server.
  CupsServer = server.Socket();
  Plotters("[Cutter1]\nHPGLDEV=,\nHPGLEND=!PG;\nWriteEndOnRollDown=1\n");

  TRun r = Run({"roll-down", "--plotter", "Cutter1", "250"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("Delivery: sent to the printer \"Cutter1\""), std::string::npos) << r.Out;
  std::string got;
  ASSERT_TRUE(TCupsServer::WaitForFile(device, got));
  // 250 * 40 gives 10000. The queue receives the line without the closing CR LF that the job file
  // keeps.
  EXPECT_EQ(got, "IN;;PU10000,0;!PG;");
  EXPECT_EQ(ReadWholeFile(Plt()), "IN;;PU10000,0;!PG;\r\n");

  // Without this, WaitForFile could return the output of the first job.
  fs::remove(device);
  r = Run({"origin", "--plotter", "Cutter1"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  ASSERT_TRUE(TCupsServer::WaitForFile(device, got));
  EXPECT_EQ(got, "IN;;PU0,0;!PG;");

  // The spooler's refusals end non-zero with the service job's message; the file is written.
  r = Run({"origin", "--plotter", "NoSuchCutter"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("ERROR 1801"), std::string::npos) << r.Err;
  // NoSuchCutter has no section in the settings, so its line has the blank divider and no end
  // text. Finding it here shows that the file is written even though the printer is refused.
  EXPECT_EQ(ReadWholeFile(Plt()), "IN;;PU0 0;\r\n");
  // Cutter1 is still a configured name, so the next run fails for the lost server, with a
  // different error number from the unknown printer.
  server.Stop();
  r = Run({"roll-down", "--plotter", "Cutter1", "1"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("ERROR 1722"), std::string::npos) << r.Err;
}

TEST_F(ServiceCommand, SerialSenderTakesTheJobFile) {
  // Both UseLINTEL and SaveToFile are on, and the delivery message expected below shows that the
  // serial sender takes precedence.
  Plotters("[Serial]\nHPGLDEV=,\nUseLINTEL=1\nSaveToFile=1\n");
  const fs::path args = Root / "lintel.args";
  const fs::path fake = Root / "bin" / "lintel";
  fs::create_directories(fake.parent_path());
  std::ofstream(fake, std::ios::binary) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << args.string()
                                        << ".part\"\nmv \"" << args.string() << ".part\" \"" << args.string()
                                        << "\"\n";
  chmod(fake.c_str(), 0755);

  // Without the program the command is refused, after it replaced the job file.
  setenv("VEXA_LINTEL", (Root / "nowhere").c_str(), 1);
  TRun r = Run({"roll-down", "--plotter", "Serial", "10"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("serial sender"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadWholeFile(Plt()), "IN;;PU400,0;\r\n");
  // The script has not run yet, so the list can only come from the next command.
  EXPECT_FALSE(fs::exists(args));

  setenv("VEXA_LINTEL", fake.c_str(), 1);
  r = Run({"origin", "--plotter", "Serial"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("Delivery: handed to the serial sender"), std::string::npos) << r.Out;
  std::string got;
  // The list is the count, a newline, the path and a newline. For one argument, substr(2, size -
  // 3) drops the leading "1" with its newline and the final newline, which leaves the bare path.
  ASSERT_TRUE(TCupsServer::WaitForFile(args, got));
  // The sender gets the command's own copy, in a folder of its own under temp.
  const fs::path sent = got.substr(2, got.size() - 3);
  EXPECT_EQ(sent.filename(), "temp.plt");
  EXPECT_EQ(sent.parent_path().parent_path(), Root / "temp");
  // rfind with position 0 matches only at the start, so this tests for the prefix "job-".
  EXPECT_EQ(sent.parent_path().filename().string().rfind("job-", 0), 0u) << got;
  EXPECT_EQ(ReadWholeFile(sent), "IN;;PU0,0;\r\n");
  EXPECT_EQ(ReadWholeFile(Plt()), "IN;;PU0,0;\r\n");
}

// The lines lack the plotter or the distance, give a distance that is negative, too large or
// followed by text, or give origin a distance it does not take. Exit code 2 sets them apart from
// failed deliveries, which end with 1, and no job file may appear. The first list element spells
// out its type because nested braces alone give the loop nothing to deduce it from.
TEST_F(ServiceCommand, WrongCommandLines) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"roll-down", "10"}, {"roll-down", "--plotter", "FILE"},
        {"roll-down", "--plotter", "FILE", "-1"}, {"roll-down", "--plotter", "FILE", "25001"},
        {"roll-down", "--plotter", "FILE", "10mm"}, {"origin", "--plotter", "FILE", "10"},
        {"origin"}}) {
    SCOPED_TRACE(args.back());
    const TRun r = Run(args);
    EXPECT_EQ(r.Code, 2) << r.Err;
    EXPECT_FALSE(fs::exists(Plt()));
  }
}

}  // namespace
