// The sender on real pseudo-terminals: the port, the window, the command-line start.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "sender/Form1.h"
#include "sender/SenderIni.h"
#include "tests/sender/PtyPair.h"
#include "tests/support/ProgramRun.h"

namespace {

using namespace lintel;
namespace fs = std::filesystem;

// Every byte value but the line ends, in lines of varying length.
std::string JobWithEveryByte(int lines, std::string& payload) {
  std::string text;
  // Runs on across lines, so short lines still cover all byte values. Line lengths cycle from 20
  // to 36; 40 lines give 1087 bytes, over four rounds of 256.
  int value = 0;
  for (int i = 0; i < lines; ++i) {
    std::string line;
    for (int k = 0; k < 20 + i % 17; ++k) {
      char c = static_cast<char>(value++ % 256);
      // A line end inside the data would split the line. The replacement goes into the payload
      // too, so both stay equal.
      if (c == '\r' || c == '\n') c = 'x';
      line.push_back(c);
    }
    // The payload leaves out the line ends added to the text below, because the sender does not
    // transmit them.
    payload += line;
    text += line + "\r\n";
  }
  return text;
}

// Gives each test its own root folder, a fresh terminal pair and stored settings that name the
// near end as the port. VEXA_ROOT is set before the settings are stored and before a form is made.
// A test that needs another port stores new settings before creating its form.
class SenderPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vexa-lintel-pty-XXXXXX";
    Root = mkdtemp(tmpl);
    setenv("VEXA_ROOT", Root.c_str(), 1);
    Pty = std::make_unique<test::TPtyPair>(Root);
    // A failure here skips the test body, but TearDown still runs and removes the folder.
    ASSERT_TRUE(Pty->Ready());
    TComSettings s;
    s.Port = Pty->Near();
    s.BaudRate = 115200;
    ASSERT_TRUE(StoreComSettings(ComIniPath(), s));
  }
  void TearDown() override {
    // The pair goes first, since its links lie in the folder removed below.
    Pty.reset();
    unsetenv("VEXA_ROOT");
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  std::string WriteJob(const std::string& text, const char* name = "job.plt") {
    const fs::path p = Root / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path Root;
  std::unique_ptr<test::TPtyPair> Pty;
};

TEST_F(SenderPtyTest, StartSendsEveryByteWithTheLineDelay) {
  std::string payload;
  const std::string file = WriteJob(JobWithEveryByte(40, payload));
  TForm1 form;
  form.SetCurrentFile(file);
  // Before a start the label counts the bytes of the file, line ends included; after the run it
  // counts lines.
  EXPECT_EQ(form.Label2->text().toStdString(), "0/" + std::to_string(fs::file_size(file)) + " bytes");
  form.DelayTrack->setValue(5);
  form.Transfer().SetLineDelay(5);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_EQ(Pty->WaitFor(payload.size()), payload);
  EXPECT_EQ(form.PPB1->text(), QStringLiteral("100"));
  EXPECT_EQ(form.PB1->value(), 100);
  EXPECT_EQ(form.Label2->text(), QStringLiteral("40/40 lines"));
  EXPECT_EQ(form.ApplicationTitle(), "Lintel");
  EXPECT_EQ(form.PanelColor(), TPanelColor::Blue);
  EXPECT_TRUE(form.Button1->isEnabled());
  // A pseudo-terminal has no modem lines: noted once, then sending goes ahead.
  const QStringList memo = form.Memo1->toPlainText().split(QLatin1Char('\n'));
  EXPECT_EQ(memo.count(QStringLiteral("CTS not reported by the device, taken as good")), 1);
}

TEST_F(SenderPtyTest, CommandLineStartSendsAndCloses) {
  const std::string text = "IN;\r\nPU0,0;\r\nPD400,0;\r\nPU0,0;\r\n";
  const std::string file = WriteJob(text, "from the plotter.plt");
  // A file given to the constructor is sent without a click, and the window closes itself
  // afterwards.
  TForm1 form(file);
  form.DelayTrack->setValue(15);
  form.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 20000));
  EXPECT_EQ(Pty->WaitFor(20), "IN;PU0,0;PD400,0;PU0,0;");
  EXPECT_EQ(form.CurrentFile(), file);
  EXPECT_EQ(form.Edit1->text().toStdString(), file);
  // Closing keeps the delay for the next start.
  EXPECT_EQ(TSenderIni(ComcIniPath()).ReadInteger("Form", "Delay", -1), 15);
  // A second form picks up the stored 15 for both the slider and the transfer, with no call to
  // SetLineDelay.
  TForm1 next;
  EXPECT_EQ(next.DelayTrack->value(), 15);
  EXPECT_EQ(next.Transfer().LineDelay(), 15);
}

// Standard error of this process while it lives, read back by Text().
class TStderrCapture {
 public:
  TStderrCapture() : FFile(std::tmpfile()), FSaved(::dup(2)) {
    // Flushing before the switch keeps text buffered earlier out of the capture.
    std::fflush(stderr);
    ::dup2(::fileno(FFile), 2);
  }
  ~TStderrCapture() {
    Restore();
    std::fclose(FFile);
  }
  // Ends the capture: whatever is written to standard error later goes to the original target.
  // Descriptor 2 shared its file position with FFile, so the rewind is needed to read from the
  // start.
  std::string Text() {
    Restore();
    std::rewind(FFile);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, FFile)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  // Runs from both Text() and the destructor. FSaved becomes -1 after the first call, so the
  // second does nothing and no descriptor is closed twice.
  void Restore() {
    if (FSaved < 0) return;
    std::fflush(stderr);
    ::dup2(FSaved, 2);
    ::close(FSaved);
    FSaved = -1;
  }
  std::FILE* FFile;
  int FSaved;
};

// A job handed over by the plot program, in a folder of its own under the temp folder.
std::string HandOver(const fs::path& root, const std::string& text, const char* folder = "job-Ab12Cd") {
  const fs::path p = root / "temp" / folder / "temp.plt";
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

TEST_F(SenderPtyTest, AHandedOverJobIsRemovedOnceSent) {
  const std::string file = HandOver(Root, "IN;\r\nPU0,0;\r\n");
  {
    TForm1 form(file);
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 20000));
    EXPECT_EQ(Pty->WaitFor(9), "IN;PU0,0;");
    EXPECT_EQ(form.ExitCode(), 0);
    // Checked while the form still exists: the job's whole folder is gone by the time the window
    // has hidden, not only when the form is destroyed.
    EXPECT_FALSE(fs::exists(fs::path(file).parent_path()));
  }
  // Any other file stays where it is once sent.
  for (const std::string& other : {WriteJob("IN;\r\n"), HandOver(Root, "IN;\r\n", "jobs")}) {
    // The first file lies directly under the root. The second is also a temp/…/temp.plt and
    // differs from a handed-over job only in its folder name, "jobs" instead of "job-Ab12Cd".
    TForm1 form(other);
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 20000));
    EXPECT_TRUE(fs::exists(other)) << other;
  }
}

// A port that vanishes mid-job fails the transfer loudly: the window stays open with its red
// error, the error goes to standard error and to the sender's log, the exit code is not 0, and
// the job stays for a retry until the window closes.
TEST_F(SenderPtyTest, CommandLineJobWhosePortVanishesStaysOnScreenWithItsError) {
  std::string payload;
  const std::string file = HandOver(Root, JobWithEveryByte(400, payload));
  TStderrCapture err;
  auto form = std::make_unique<TForm1>(file);
  // With 1 ms per line, 400 lines last at least 400 ms, so the timer at 150 ms falls inside the
  // job.
  form->Transfer().SetLineDelay(1);
  // With the form as context, the timer is dropped if the form is destroyed first. Resetting the
  // pair ends socat, and both terminals go with it.
  QTimer::singleShot(150, form.get(), [&] { Pty.reset(); });
  form->show();
  // The form also looks idle before the job starts, so the wait requires the pair to be gone as
  // well as the transfer to be finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Pty && !form->Transfer().Busy() && form->Button1->isEnabled(); }, 20000));
  // Runs events a little longer, so that a close or minimize queued after the failure would show
  // in the checks below.
  QTest::qWait(50);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isMinimized());
  EXPECT_EQ(form->PanelColor(), TPanelColor::Red);
  EXPECT_TRUE(form->Memo1->toPlainText().contains(QStringLiteral("Error: "))) << form->Memo1->toPlainText().toStdString();
  EXPECT_EQ(form->ExitCode(), 1);
  const std::string said = err.Text();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(said.rfind("lintel: " + file + ": ", 0), 0u) << said;
  EXPECT_NE(said.find(" of 400)"), std::string::npos) << said;
  const std::string log = vexa::test::ReadWholeFile(Root / "logs" / "lintel.log");
  EXPECT_NE(log.find("  " + file + ": "), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(file));
  form.reset();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SenderPtyTest, CommandLineWithAMissingFileStaysOpenAndIdle) {
  TForm1 form((Root / "missing.plt").string());
  form.show();
  // Gives an automatic start time to happen before the checks that nothing was sent.
  QTest::qWait(100);
  EXPECT_TRUE(form.isVisible());
  // The missing path is not kept: the form falls back to temp/temp.plt under the root.
  EXPECT_EQ(form.CurrentFile(), (Root / "temp" / "temp.plt").string());
  EXPECT_EQ(form.Label2->text(), QStringLiteral("0/0"));
  EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
  EXPECT_TRUE(Pty->Received().empty());
}

TEST_F(SenderPtyTest, PortThatCannotBeOpenedIsShown) {
  TComSettings s;
  s.Port = (Root / "no-such-tty").string();
  // Replaces the settings from SetUp, and must come before the form is made.
  ASSERT_TRUE(StoreComSettings(ComIniPath(), s));
  TForm1 form;
  form.SetCurrentFile(WriteJob("IN;\r\n"));
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_TRUE(form.Memo1->toPlainText().startsWith(QStringLiteral("Error: Cannot open port ")))
      << form.Memo1->toPlainText().toStdString();
  EXPECT_EQ(form.PanelColor(), TPanelColor::Red);
  EXPECT_NE(form.PPB1->text(), QStringLiteral("100"));
  EXPECT_TRUE(form.Button1->isEnabled());
}

TEST_F(SenderPtyTest, VanishedPeerFailsTheTransfer) {
  std::string payload;
  const std::string file = WriteJob(JobWithEveryByte(400, payload));
  TForm1 form;
  form.SetCurrentFile(file);
  // The far end goes away while the job is being sent.
  bool gone = false;
  QTimer::singleShot(150, &form, [&] {
    Pty.reset();
    gone = true;
  });
  form.Transfer().SetLineDelay(1);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  // The click returns only when the run is over, so the timer must have fired from the messages
  // processed during sending. Otherwise the checks below would say nothing about a lost peer.
  ASSERT_TRUE(gone);
  EXPECT_NE(form.PPB1->text(), QStringLiteral("100"));
  EXPECT_EQ(form.PanelColor(), TPanelColor::Red);
  EXPECT_FALSE(form.Transfer().Busy());
}

}  // namespace

namespace {

TEST_F(SenderPtyTest, CloseAndMenusAreRefusedWhileSending) {
  std::string payload;
  const std::string file = WriteJob(JobWithEveryByte(100, payload));
  TForm1 form;
  form.show();
  form.SetCurrentFile(file);
  form.Transfer().SetLineDelay(2);
  bool visibleAfterClose = false, startDisabled = false;
  std::string fileDuring;
  // Runs within the click below, from the transfer's message processing. The results go into
  // locals and are checked once the click has returned.
  QTimer::singleShot(50, &form, [&] {
    startDisabled = !form.Button1->isEnabled();
    form.close();
    visibleAfterClose = form.isVisible();
    form.FileExit();
    form.FileOpen();  // ignored: no dialog comes up
    fileDuring = form.CurrentFile();
  });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_TRUE(startDisabled);
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_EQ(fileDuring, file);
  EXPECT_EQ(Pty->WaitFor(payload.size()), payload);
  EXPECT_TRUE(form.isVisible());
  // The same call that was refused during sending now closes the window.
  form.close();
  EXPECT_FALSE(form.isVisible());
}

}  // namespace

namespace {

// The real program started as a batch cut starts it on a machine without a display.
vexa::test::TProgramRun RunLintelWithoutDisplay(const std::string& job) {
  const fs::path lintel = vexa::test::VexaExe().parent_path() / "lintel";
  // The empty values take away every display, including the offscreen platform that the test main
  // puts into the environment. VEXA_ROOT is left alone, since the program needs it to find the
  // settings and log folder of the test.
  return vexa::test::RunProgram(lintel, {job}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
}

}  // namespace

TEST_F(SenderPtyTest, WithoutADisplayTheJobIsSentAndTheProgramEnds) {
  const vexa::test::TProgramRun run = RunLintelWithoutDisplay(WriteJob("IN;\r\nPU0,0;\r\nPD400,0;\r\n"));
  EXPECT_EQ(run.Code, 0) << run.Err;
  // The three lines without their ends are 3 + 6 + 8 = 17 bytes.
  EXPECT_EQ(Pty->WaitFor(17), "IN;PU0,0;PD400,0;");
}

// Nobody can see a window there, so a job that cannot be sent ends the program with its error.
TEST_F(SenderPtyTest, WithoutADisplayAFailedJobEndsTheProgramWithItsError) {
  const struct {
    const char* Case;
    bool PortMissing;
    bool JobMissing;
  } cases[] = {{"port that cannot be opened", true, false}, {"job file missing", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    if (c.PortMissing) {
      TComSettings s;
      s.Port = (Root / "no-such-tty").string();
      ASSERT_TRUE(StoreComSettings(ComIniPath(), s));
    }
    const std::string job = c.JobMissing ? (Root / "missing.plt").string() : WriteJob("IN;\r\n");
    const vexa::test::TProgramRun run = RunLintelWithoutDisplay(job);
    EXPECT_EQ(run.Code, 1);
    // The error must open the output, so a Qt message about the display printed ahead of it would
    // fail this check.
    EXPECT_EQ(run.Err.rfind("lintel: " + job + ": ", 0), 0u) << run.Err;
    EXPECT_NE(vexa::test::ReadWholeFile(Root / "logs" / "lintel.log").find(job), std::string::npos);
  }
}
