// Delivery of jobs: the printer queue through a private print server, copies in user files,
// the serial sender route, the service commands and the monthly job log.
#include "plot/PlotOutput.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/CollectorForm.h"
#include "tests/support/CupsServer.h"
#include "ui/VexaDialogs.h"

namespace {

namespace fs = std::filesystem;
using vexa::PlotParams;
using vexa::test::ReadWholeFile;
using vexa::test::TCupsServer;

// Runs job delivery against a throwaway root folder and checks what each route leaves behind:
// files, dialog calls, bytes at a queue or rows in a log. The base fixture points the program at
// that root, resets the global parameters and swaps in dialogs that record their calls and answer
// from a list. SendJob sends a job the way a run does, and the tests then read the folders and the
// recorded calls. The spool fixture adds a private CUPS server, so it sets up the base first and
// takes it down last.
void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A root folder of its own, default parameters and recorded dialogs.
class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vexa-out-XXXXXX";
    Root = mkdtemp(tmpl);
    setenv("VEXA_ROOT", Root.c_str(), 1);
    // An inherited path would win over the sender looked up in the root folder.
    unsetenv("VEXA_LINTEL");
    vexa::LoadMessageTable();
    // The parameters are one global for the whole process; without this a SaveToFile or UseLINTEL
    // set by an earlier test would stay on.
    PlotParams = vexa::TParameters();
    // The fixture keeps its own pointer to the recorder it hands over, so a test can queue answers
    // and read the calls on that same object.
    Dialogs = std::make_shared<vexa::TRecordingDialogs>();
    vexa::SetDialogBackend(Dialogs);
    Job = "IN;\r\nPU0,0;\r\nPD400,0;\r\n";
    WriteFile(Root / "temp" / "temp.plt", Job);
  }
  void TearDown() override {
    vexa::SetDialogBackend(std::make_shared<vexa::TConsoleDialogs>());
    unsetenv("VEXA_ROOT");
    unsetenv("VEXA_LINTEL");
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  std::vector<std::string> Infos() const {
    std::vector<std::string> texts;
    for (const auto& c : Dialogs->Calls)
      if (c.Kind == "ShowInfo") texts.push_back(c.Text);
    return texts;
  }
  // Delivers Job as a run does: from its own job file, published as temp.plt.
  vexa::TPltDelivery SendJob(const std::string& printerName) {
    // The job object lives only until this function returns, so its clean-up is over before the
    // caller looks at JobFolders. Publish comes after the write because it is the written file
    // that becomes temp.plt.
    vexa::TPltJobFile job;
    WriteFile(job.FileName(), Job);
    job.Publish();
    return vexa::SendPlt(printerName, job);
  }
  // The private job folders left in the temp folder.
  std::vector<fs::path> JobFolders() const {
    std::vector<fs::path> folders;
    for (const auto& e : fs::directory_iterator(Root / "temp"))
      if (e.path().filename().string().rfind(vexa::JobFolderPrefix, 0) == 0) folders.push_back(e.path());
    return folders;
  }
  // A stand-in serial sender that records its arguments.
  fs::path FakeLintel() {
    // The script prints its argument count and then the arguments, one to a line, so a call with
    // one path gives "1" and the path. It writes to a .part file and renames it, because
    // WaitForFile could otherwise pick up lintel.args while it is half written.
    const fs::path script = Root / "bin" / "lintel";
    WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + (Root / "lintel.args").string() +
                          ".part\"\nmv \"" + (Root / "lintel.args").string() + ".part\" \"" +
                          (Root / "lintel.args").string() + "\"\n");
    chmod(script.c_str(), 0755);
    return script;
  }
  fs::path Root;
  std::string Job;
  std::shared_ptr<vexa::TRecordingDialogs> Dialogs;
};

// ---------------------------------------------------------------------------------------------
// Service command texts

TEST_F(OutputTest, RollDownCommandFollowsThePlotterAxis) {
  struct TCase {
    const char* Name;
    std::int32_t Mm;
    bool Rotate;
    double Sx, Sy;
    bool End;
    const char* Expected;
  };
  // The length is scaled and cut to whole millimetres first, then multiplied by 40 plotter units:
  // 7 mm at 99.9 % is 6.993, cut to 6, which gives 240 and not 279. With RotateAxis the move goes
  // to the first coordinate and takes ScaleFactorX, without it to the second with ScaleFactorY: 10
  // mm at 150 % is 15 mm, so 600.
  const TCase cases[] = {
      {"10 mm rotated", 10, true, 100, 100, false, "IN;;PU400,0;"},
      {"origin rotated", 0, true, 100, 100, false, "IN;;PU0,0;"},
      {"origin upright", 0, false, 100, 100, false, "IN;;PU0,0;"},
      {"10 mm upright uses Y", 10, false, 50, 150, false, "IN;;PU0,600;"},
      {"rotated uses X, truncated", 7, true, 99.9, 100, false, "IN;;PU240,0;"},
      {"end appended", 10, true, 100, 100, true, "IN;;PU400,0;!PG;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    vexa::TParameters p;
    p.HPGL.DEV = ",";
    p.HPGL.END_ = "!PG;";
    p.RotateAxis = c.Rotate;
    p.ScaleFactorX = c.Sx;
    p.ScaleFactorY = c.Sy;
    p.WriteEndOnRollDown = c.End;
    EXPECT_EQ(vexa::RollDownText(p, c.Mm), c.Expected);
  }
}

TEST_F(OutputTest, JobFrameVisitsTheCorners) {
  vexa::TParameters p;
  p.HPGL.DEV = ",";
  p.RotateAxis = false;
  // Sizes are in 1/10000 mm, so 250 of them make one plotter unit: 1000000 gives 4000 and 500000
  // gives 2000. The pen stays up and returns to the start to close the frame. With RotateAxis the
  // two coordinates change places.
  EXPECT_EQ(vexa::JobFrameText(p, 1000000, 500000, false),
            "IN;;PU0,0;PU4000,0;PU4000,2000;PU0,2000;PU0,0;");
  p.RotateAxis = true;
  EXPECT_EQ(vexa::JobFrameText(p, 1000000, 500000, false),
            "IN;;PU0,0;PU0,4000;PU2000,4000;PU2000,0;PU0,0;");
  // Dots at each corner, the factors along the drawing's axes, product before the division.
  p.RotateAxis = false;
  p.ScaleFactorX = 50;
  p.ScaleFactorY = 200;
  p.WriteEndOnRollDown = true;
  p.HPGL.END_ = "@";
  // 1000 at 50 % is 2 units. 999 at 200 % is 7.992, cut to 7; dividing in whole numbers before
  // scaling would give 3 and then 6. The dots flag adds a PD and a PU at every stop, the return to
  // the start included.
  EXPECT_EQ(vexa::JobFrameText(p, 1000, 999, true),
            "IN;;PU0,0;PD0,0;PU0,0;PU2,0;PD2,0;PU2,0;PU2,7;PD2,7;PU2,7;PU0,7;PD0,7;PU0,7;"
            "PU0,0;PD0,0;PU0,0;@");
}

// ---------------------------------------------------------------------------------------------
// Print to file

TEST_F(OutputTest, PrintToFileAnswers) {
  PlotParams.SaveToFile = true;
  const fs::path out = Root / "jobs" / "sign.plt";
  fs::create_directories(out.parent_path());
  struct TCase {
    std::string Answer;
    std::vector<std::string> Messages;
    bool Copied;
  };
  const std::string def = (Root / "temp" / "temp.plt").string();
  // The answers that leave no copy fall into two kinds. The job's own temp.plt, an empty answer
  // and a bare name without a folder end silently; a folder that doesn't exist and a path ending
  // in a slash are reported to the user.
  const TCase cases[] = {
      {def, {}, false},
      {"", {}, false},
      {"sign.plt", {}, false},
      {(Root / "missing" / "sign.plt").string(), {"No Such Directory!"}, false},
      {(Root / "jobs").string() + "/", {"Wrong FileName!"}, false},
      {out.string(), {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("answer \"" + c.Answer + "\"");
    std::error_code ec;
    fs::remove(out, ec);
    *Dialogs = vexa::TRecordingDialogs();
    Dialogs->InputAnswers = {c.Answer};
    SendJob("Cutter1");
    ASSERT_FALSE(Dialogs->Calls.empty());
    EXPECT_EQ(Dialogs->Calls[0].Kind, "InputValue");
    EXPECT_EQ(Dialogs->Calls[0].Caption, "Vexa");
    EXPECT_EQ(Dialogs->Calls[0].Text, "path");
    EXPECT_EQ(Infos(), c.Messages);
    EXPECT_EQ(fs::exists(out), c.Copied);
    if (c.Copied) {
      EXPECT_EQ(ReadWholeFile(out), Job);
    }
    EXPECT_EQ(ReadWholeFile(Root / "temp" / "temp.plt"), Job);
    EXPECT_FALSE(fs::exists(Root / "missing"));
  }
}

TEST_F(OutputTest, PrintToFileReplacesAnOldFileAndKeepsItWhenTheCopyFails) {
  PlotParams.SaveToFile = true;
  const fs::path out = Root / "jobs" / "sign.plt";
  WriteFile(out, "old job");
  chmod(out.c_str(), 0640);
  Dialogs->InputAnswers = {out.string()};
  SendJob("Cutter1");
  EXPECT_TRUE(Infos().empty());
  EXPECT_EQ(ReadWholeFile(out), Job);
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // No job to copy: the message, and the user's file as it was, with no temporary left over.
  WriteFile(out, "old job");
  *Dialogs = vexa::TRecordingDialogs();
  Dialogs->InputAnswers = {out.string()};
  {
    // This job is never written. temp.plt still holds the earlier one, so the error shows that the
    // copy is taken from the run's own file and not from the published one.
    vexa::TPltJobFile job;
    vexa::SendPlt("Cutter1", job);
  }
  EXPECT_EQ(Infos(), std::vector<std::string>{"Error copying file"});
  EXPECT_EQ(ReadWholeFile(out), "old job");
  EXPECT_EQ(std::distance(fs::directory_iterator(out.parent_path()), fs::directory_iterator()), 1);
}

// ---------------------------------------------------------------------------------------------
// Serial sender route

TEST_F(OutputTest, SerialSenderTakesPrecedenceOverPrintToFile) {
  PlotParams.UseLINTEL = true;
  PlotParams.SaveToFile = true;
  setenv("VEXA_LINTEL", FakeLintel().c_str(), 1);
  SendJob("Cutter1");
  std::string args;
  ASSERT_TRUE(TCupsServer::WaitForFile(Root / "lintel.args", args));
  EXPECT_TRUE(Dialogs->Calls.empty());
  // The sender gets the run's own job in a folder of its own, which is left to it.
  const std::vector<fs::path> folders = JobFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(args, "1\n" + (folders[0] / "temp.plt").string() + "\n");
  EXPECT_EQ(ReadWholeFile(folders[0] / "temp.plt"), Job);
  EXPECT_EQ(ReadWholeFile(Root / "temp" / "temp.plt"), Job);
}

TEST_F(OutputTest, WhereTheSerialSenderIsFound) {
  const fs::path fake = FakeLintel();
  EXPECT_EQ(vexa::LintelPath(), "");  // nothing in the root, nothing beside the test program
  fs::copy_file(fake, Root / "lintel");
  EXPECT_EQ(vexa::LintelPath(), (Root / "lintel").string());
  setenv("VEXA_LINTEL", fake.c_str(), 1);
  EXPECT_EQ(vexa::LintelPath(), fake.string());
  // The variable decides alone: even with a usable copy in the root, a path that leads nowhere
  // gives no sender.
  setenv("VEXA_LINTEL", (Root / "nowhere").c_str(), 1);
  EXPECT_EQ(vexa::LintelPath(), "");

  // A missing program is silent, and the run removes the job folder nobody took.
  PlotParams.UseLINTEL = true;
  EXPECT_FALSE(SendJob("Cutter1").Delivered);
  EXPECT_TRUE(Dialogs->Calls.empty());
  EXPECT_TRUE(JobFolders().empty());
}

// ---------------------------------------------------------------------------------------------
// Printer queue through a private print server

class OutputSpoolTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    Server = std::make_unique<TCupsServer>();
    ASSERT_TRUE(Server->Start()) << "private print server did not start: " << Server->ErrorLog();
    cupsSetServer(Server->Socket().c_str());
    // AddQueue returns the file in which the queue leaves what it prints; an empty path means the
    // queue could not be made.
    Device = Server->AddQueue("Cutter1");
    ASSERT_FALSE(Device.empty());
  }
  void TearDown() override {
    // The default server is restored before the private one goes, so libcups is not left pointing
    // at a dead socket.
    cupsSetServer(nullptr);
    Server.reset();
    OutputTest::TearDown();
  }
  std::unique_ptr<TCupsServer> Server;
  fs::path Device;
};

TEST_F(OutputSpoolTest, PlotJobReachesThePlotter) {
  SendJob("Cutter1");
  EXPECT_TRUE(Dialogs->Calls.empty());
  std::string got;
  ASSERT_TRUE(TCupsServer::WaitForFile(Device, got));
  EXPECT_EQ(got, Job);
}

TEST_F(OutputSpoolTest, ServiceJobsReachThePlotterWithoutLineEnd) {
  PlotParams.HPGL.DEV = ",";
  vexa::SendRollDown("Cutter1", 10, false);
  std::string got;
  ASSERT_TRUE(TCupsServer::WaitForFile(Device, got));
  EXPECT_EQ(got, "IN;;PU400,0;");
  EXPECT_EQ(ReadWholeFile(Root / "temp" / "temp.plt"), "IN;;PU400,0;\r\n");

  // The old output has to go first, or the next wait would be satisfied by it at once.
  fs::remove(Device);
  PlotParams.RotateAxis = false;
  vexa::TraceJobFrame("Cutter1", 1000000, 500000, false, false);
  ASSERT_TRUE(TCupsServer::WaitForFile(Device, got));
  EXPECT_EQ(got, "IN;;PU0,0;PU4000,0;PU4000,2000;PU0,2000;PU0,0;");
  EXPECT_TRUE(Dialogs->Calls.empty());

  // To file only: temp.plt changes, nothing is queued.
  fs::remove(Device);
  vexa::SendRollDown("Cutter1", 0, true);
  vexa::TraceJobFrame("Cutter1", 1000000, 500000, false, true);
  vexa::TraceJobFrame("", 1000000, 500000, false, false);
  EXPECT_FALSE(TCupsServer::WaitForFile(Device, got, 300));
  EXPECT_TRUE(Dialogs->Calls.empty());
}

TEST_F(OutputSpoolTest, FailuresShowTheirMessages) {
  SendJob("NoSuchCutter");
  vexa::SendRollDown("NoSuchCutter", 10, false);
  // The server is stopped only after the unknown name was tried, since it has to answer for a
  // missing queue to be told from a missing server.
  Server->Stop();
  SendJob("Cutter1");
  vexa::TraceJobFrame("Cutter1", 1000, 1000, false, false);
  // Each code is followed by a line that says what it means here and what to do.
  const std::string unknown = "\nThere is no print queue of this name: lpstat -e lists the queues.";
  const std::string noServer = "\nNo print server answers: is CUPS running? (systemctl status cups)";
  EXPECT_EQ(Infos(), (std::vector<std::string>{"WinAPI error \rWrong Plotter name" + unknown, "ERROR 1801" + unknown,
                                               "WinAPI error 1722" + noServer, "ERROR 1722" + noServer}));
}

TEST_F(OutputSpoolTest, AQueueThatRefusesTheUserSaysSo) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  ASSERT_TRUE(vexa::test::RunProgram(
      {"lpadmin", "-h", Server->Socket(), "-p", "Cutter1", "-u", std::string("deny:") + user->pw_name}));
  SendJob("Cutter1");
  EXPECT_EQ(Infos(), (std::vector<std::string>{
                         "WinAPI error 5\nThe print server does not allow this job: ask its administrator for "
                         "access to the queue."}));
}

// ---------------------------------------------------------------------------------------------
// Job log

// Noon of 5 March 2026, local time.
std::time_t NoonOfMarchFifth() {
  // tm counts years from 1900 and months from 0, so 2 is March. With tm_isdst at -1 mktime works
  // out summer time itself; a fixed value could shift the hour the log test looks for.
  std::tm tm {};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST_F(OutputTest, JobLogOfOneMonthHasOneHeader) {
  const std::string folder = (Root / "logs").string();
  const std::time_t first = NoonOfMarchFifth();
  ASSERT_TRUE(vexa::AppendJobLog(folder, "Cutter 1", "/home/u/a;b.svg", 1234.5, 0.02, first));
  ASSERT_TRUE(vexa::AppendJobLog(folder, "Cutter 1", "/home/u/c\r\nd.svg", 10, 1.5, first + 86400));
  const fs::path file = Root / "logs" / "2026_03_[Cutter 1].csv";
  ASSERT_TRUE(fs::exists(file));
  const std::string text = ReadWholeFile(file);
  const std::string header = "Date and Time; File name; Length (mm);Area(m2);\r\n";
  ASSERT_EQ(text.rfind(header, 0), 0u);
  EXPECT_EQ(text.find("Date and Time", 1), std::string::npos);
  // A semicolon would split the column and a line break the row, so the first becomes a colon, and
  // CR and LF become a space each.
  EXPECT_NE(text.find("  12:00:00;/home/u/a:b.svg;1234.5;0.02;\r\n"), std::string::npos);
  EXPECT_NE(text.find(";/home/u/c  d.svg;10;1.5;\r\n"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(OutputTest, JobLogNumbersAreShortestPlainDecimals) {
  struct TCase {
    double CutLength, JobArea;
    const char* Row;  // the end of the logged row
  };
  // A number is written with the fewest digits that read back to the same value, which is why 0.1
  // + 0.2 shows its last digit. 100000 stays plain, and only the last case goes over to an
  // exponent.
  const TCase cases[] = {
      {40, 0.0001, ";40;0.0001;\r\n"},  // a 10 mm square
      {100000, 0.0002, ";100000;0.0002;\r\n"},
      {1234567.125, 0.00001, ";1234567.125;0.00001;\r\n"},
      {0.1 + 0.2, 12.5, ";0.30000000000000004;12.5;\r\n"},
      {0, 0, ";0;0;\r\n"},
      {1e15, 1e-6, ";1e+15;1e-06;\r\n"},  // beyond ordinary magnitudes
  };
  const std::string folder = (Root / "logs").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    fs::remove_all(folder);
    ASSERT_TRUE(vexa::AppendJobLog(folder, "Cutter1", "a.svg", c.CutLength, c.JobArea, std::time(nullptr)));
    const std::string text = ReadWholeFile(fs::directory_iterator(folder)->path());
    const std::string row = std::string("a.svg") + c.Row;
    // Guards the subtraction below, which is unsigned and would wrap for a shorter text.
    ASSERT_GE(text.size(), row.size());
    EXPECT_EQ(text.substr(text.size() - row.size()), row);
  }
}

TEST_F(OutputTest, JobLogStaysInsideItsFolder) {
  const std::string folder = (Root / "logs").string();
  for (const std::string name : {"../../escape", "a/../../b", "..", "x\\..\\y", "/etc/passwd"}) {
    SCOPED_TRACE("plotter \"" + name + "\"");
    const fs::path file = vexa::JobLogFileName(folder, 2026, 3, name);
    EXPECT_EQ(file.parent_path(), fs::path(folder));
    ASSERT_TRUE(vexa::AppendJobLog(folder, name, "doc.svg", 1, 1, std::time(nullptr)));
  }
  std::size_t files = 0;
  // The walk covers the whole root to find a file that got out of the folder. One that landed
  // outside the root is missed by the walk but shows up as a count below five, as would two names
  // that share one file.
  for (const auto& entry : fs::recursive_directory_iterator(Root)) {
    if (entry.path().extension() == ".csv") {
      ++files;
      EXPECT_EQ(entry.path().parent_path(), fs::path(folder)) << entry.path();
    }
  }
  EXPECT_EQ(files, 5u);
}

TEST_F(OutputTest, JobLogNeverFollowsALink) {
  const std::string folder = (Root / "logs").string();
  const fs::path victim = Root / "victim.txt";
  WriteFile(victim, "not a log");
  fs::create_directories(folder);
  fs::create_symlink(victim, vexa::JobLogFileName(folder, 2026, 3, "Linked"));
  fs::create_symlink(Root / "created.txt", vexa::JobLogFileName(folder, 2026, 3, "Dangling"));
  // Nor is a pipe written: without a reader it would block the run for ever.
  const std::string pipe = vexa::JobLogFileName(folder, 2026, 3, "Piped");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The time has to fall in March 2026, the month used for the file names above; any other would
  // log to a fresh file and miss the links and the pipe.
  const std::time_t when = NoonOfMarchFifth();
  EXPECT_FALSE(vexa::AppendJobLog(folder, "Linked", "doc.svg", 1, 1, when));
  EXPECT_FALSE(vexa::AppendJobLog(folder, "Dangling", "doc.svg", 1, 1, when));
  EXPECT_FALSE(vexa::AppendJobLog(folder, "Piped", "doc.svg", 1, 1, when));
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(ReadWholeFile(victim), "not a log");
  EXPECT_FALSE(fs::exists(Root / "created.txt"));
}

TEST_F(OutputTest, WriteJobLogUsesTheJobJustSent) {
  PlotParams.PrinterName = "Cutter1";
  vexa::CollectedJob.FileName = "/home/u/sign.svg";
  vexa::CutLength = 250.25;
  vexa::JobArea = 0.5;
  vexa::WriteJobLog();
  EXPECT_FALSE(fs::exists(Root / "logs"));  // switched off
  PlotParams.WriteLOGS = true;
  vexa::WriteJobLog();
  std::size_t rows = 0;
  for (const auto& entry : fs::directory_iterator(Root / "logs")) {
    EXPECT_NE(entry.path().filename().string().find("_[Cutter1].csv"), std::string::npos);
    const std::string text = ReadWholeFile(entry.path());
    EXPECT_NE(text.find(";/home/u/sign.svg;250.25;0.5;\r\n"), std::string::npos);
    ++rows;
  }
  EXPECT_EQ(rows, 1u);
  // An unwritable log folder is silent.
  fs::remove_all(Root / "logs");
  // A plain file of that name keeps the folder from being made, even for a user whom permissions
  // would not stop.
  WriteFile(Root / "logs", "not a folder");
  vexa::WriteJobLog();
  EXPECT_TRUE(Dialogs->Calls.empty());
}

}  // namespace
