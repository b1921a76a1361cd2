// Raw jobs through a private print server: the bytes that reach the device, the job names,
// and the failures a user meets (unknown printer, no server, a server lost during a job).
#include "platform/PrintSpooler.h"
#include "tests/support/CupsServer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace {

using vexa::test::TCupsServer;

// Multiplying by the odd number 7 gives each run of 256 bytes every value once, and i / 256 shifts
// each run by one against the run before it. Bytes 0, 1 and 2 are 0, 7 and 14, while byte 256 is
// 1. Neighbouring runs therefore differ, so a lost or swapped run shows in a comparison.
std::string AllByteValues(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

// The name of the newest job of a queue.
std::string JobTitle(const std::string& printer) {
  cups_job_t* jobs = nullptr;
  // Finished jobs are asked for too, since the job may be complete by now, and the 0 takes in the
  // jobs of all users. On failure the count is negative, the loop does not run and the title stays
  // empty.
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
  std::string title;
  int best = -1;
  for (int i = 0; i < n; ++i) {
    if (jobs[i].id > best) {
      best = jobs[i].id;
      title = jobs[i].title ? jobs[i].title : "";
    }
  }
  cupsFreeJobs(n, jobs);
  return title;
}

// One server with two queues serves all tests of this class, so they share the device file of
// Cutter1 and depend on it being cleared between them.
class PrintSpoolerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Server = new TCupsServer;
    ASSERT_TRUE(Server->Start()) << "private print server did not start: " << Server->ErrorLog();
    // CUPS keeps this setting per thread, so it is made on the thread that runs the tests.
    cupsSetServer(Server->Socket().c_str());
    CutterOut = Server->AddQueue("Cutter1");
    ASSERT_FALSE(CutterOut.empty());
    ASSERT_FALSE(Server->AddQueue("Plotter_B").empty());
  }
  static void TearDownTestSuite() {
    cupsSetServer(nullptr);
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    std::error_code ec;
    // Output left by an earlier test would satisfy WaitForFile with old bytes. The error_code form
    // does not throw if the removal fails.
    std::filesystem::remove(CutterOut, ec);
  }
  static TCupsServer* Server;
  static std::filesystem::path CutterOut;
};

TCupsServer* PrintSpoolerTest::Server = nullptr;
std::filesystem::path PrintSpoolerTest::CutterOut;

TEST_F(PrintSpoolerTest, ListsTheInstalledQueues) {
  auto names = vexa::InstalledPrinters();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Cutter1", "Plotter_B"}));
}

TEST_F(PrintSpoolerTest, SmallJobArrivesIdenticalUnderItsName) {
  const std::string data = "IN;PU0,0;PD400,0;\r\nPU0,0;\r\n";
  // The two names differ only in the trailing space, which the job title has to keep.
  for (const std::string name : {"VexaJob ", "VexaJob"}) {
    SCOPED_TRACE("document \"" + name + "\"");
    std::error_code ec;
    // SetUp runs once for both names, so the second pass must clear the first one's output itself.
    std::filesystem::remove(CutterOut, ec);
    const auto r = vexa::SendRawData("Cutter1", name, data);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    std::string got;
    ASSERT_TRUE(TCupsServer::WaitForFile(CutterOut, got));
    EXPECT_EQ(got, data);
    EXPECT_EQ(JobTitle("Cutter1"), name);
  }
}

TEST_F(PrintSpoolerTest, MultiBlockFileWithEveryByteValueArrivesIdentical) {
  const std::string data = AllByteValues(3 * 1024 * 1024 + 517);
  const auto file = Server->Dir() / "job.plt";
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before SendRawFile opens it.
  std::ofstream(file, std::ios::binary) << data;
  const auto r = vexa::SendRawFile("Cutter1", "VexaJob ", file.string());
  ASSERT_TRUE(r.Ok()) << r.Detail;
  std::string got;
  ASSERT_TRUE(TCupsServer::WaitForFile(CutterOut, got));
  ASSERT_EQ(got.size(), data.size());
  // A plain comparison keeps a mismatch from printing megabytes of binary data.
  EXPECT_TRUE(got == data);
}

TEST_F(PrintSpoolerTest, UnknownOrImpossiblePrinterNames) {
  for (const std::string name : {"NoSuchCutter", "", "Cutter1/../admin", "Cutter 1"}) {
    SCOPED_TRACE("printer \"" + name + "\"");
    const auto r = vexa::SendRawData(name, "VexaJob", "IN;");
    EXPECT_EQ(r.Status, vexa::TSpoolStatus::UnknownPrinter);
    EXPECT_EQ(r.ErrorCode, vexa::SpoolErrorInvalidPrinterName);
    EXPECT_TRUE(r.OpenError());
  }
}

TEST_F(PrintSpoolerTest, UnreadableJobFileSendsNothing) {
  const auto r = vexa::SendRawFile("Cutter1", "VexaJob ", (Server->Dir() / "missing.plt").string());
  EXPECT_EQ(r.Status, vexa::TSpoolStatus::FileUnreadable);
  EXPECT_FALSE(r.OpenError());
  std::string got;
  EXPECT_FALSE(TCupsServer::WaitForFile(CutterOut, got, 300));
}

// A server of its own that is stopped before or during a job.
TEST(PrintSpoolerServerLoss, StoppedServerIsNotAnUnknownPrinter) {
  TCupsServer server;
  ASSERT_TRUE(server.Start());
  cupsSetServer(server.Socket().c_str());
  ASSERT_FALSE(server.AddQueue("Cutter1").empty());
  // The queue was added first, so its name is valid and only the missing server can explain the
  // failure.
  server.Stop();
  const auto r = vexa::SendRawData("Cutter1", "VexaJob", "IN;");
  EXPECT_EQ(r.Status, vexa::TSpoolStatus::ServerUnavailable);
  EXPECT_EQ(r.ErrorCode, vexa::SpoolErrorServerUnavailable);
  EXPECT_TRUE(vexa::InstalledPrinters().empty());
  cupsSetServer(nullptr);
}

TEST(PrintSpoolerServerLoss, ServerLostDuringTheJobIsReported) {
  TCupsServer server;
  ASSERT_TRUE(server.Start());
  cupsSetServer(server.Socket().c_str());
  ASSERT_FALSE(server.AddQueue("Cutter1").empty());
  // The job comes through a pipe, so the server can be stopped while the job is open.
  const auto fifo = server.Dir() / "job.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening the pipe for writing blocks until SendRawFile opens it for reading, so the server
  // cannot stop before the job file is open. The second part is written after the stop, which
  // leaves data still to be sent to a server that is gone.
  std::thread writer([&] {
    const std::string part = AllByteValues(1024 * 1024);
    std::ofstream out(fifo, std::ios::binary);
    out.write(part.data(), static_cast<std::streamsize>(part.size()));
    out.flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.Stop();
    out.write(part.data(), static_cast<std::streamsize>(part.size()));
  });
  const auto r = vexa::SendRawFile("Cutter1", "VexaJob ", fifo.string());
  // The thread uses server and fifo by reference, and destroying a std::thread that was not joined
  // ends the process.
  writer.join();
  EXPECT_EQ(r.Status, vexa::TSpoolStatus::WriteFailed);
  EXPECT_EQ(r.ErrorCode, vexa::SpoolErrorWriteFault);
  cupsSetServer(nullptr);
}

}  // namespace
