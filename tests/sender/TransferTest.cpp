// The transfer loop against a stand-in port and view: CTS waits, stop, per-line delay, the
// progress rule, port events and the error path.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sender/LintelTransfer.h"

namespace {

using namespace lintel;
namespace fs = std::filesystem;

// Records what the transfer shows, so tests can check the order of updates as well as the final
// state. Sleep only writes to the trace, so delays cost no real time. OnProcess lets a test act in
// the middle of a run, for instance to raise CTS or to stop, at the point where a window would
// handle its messages.
class TFakeView : public TTransferView {
 public:
  std::vector<std::string> Memo;
  std::vector<std::string> Panels;  // panel texts in the order shown
  std::vector<std::string> Titles;
  std::vector<std::string> Trace;   // "sleep N" and "process", in order
  TPanelColor Color = TPanelColor::Blue;
  std::string Text = "0";
  std::string Label = "0/0";
  int Progress = 0;
  bool StartEnabled = true;
  // Color keeps just the latest value, so a black phase in the middle of a run would be lost
  // without this flag.
  bool BlackSeen = false;
  std::function<void()> OnProcess;

  void ClearMemo() override { Memo.clear(); }
  void AddMemo(const std::string& line) override { Memo.push_back(line); }
  void SetStartEnabled(bool enabled) override { StartEnabled = enabled; }
  void SetPanelColor(TPanelColor color) override {
    Color = color;
    if (color == TPanelColor::Black) BlackSeen = true;
  }
  void SetPanelText(const std::string& text) override {
    Text = text;
    Panels.push_back(text);
  }
  std::string PanelText() const override { return Text; }
  void SetProgress(int percent) override { Progress = percent; }
  void SetLineLabel(const std::string& text) override { Label = text; }
  void SetTitle(const std::string& title) override { Titles.push_back(title); }
  void ProcessMessages() override {
    Trace.push_back("process");
    if (OnProcess) OnProcess();
  }
  void Sleep(int ms) override { Trace.push_back("sleep " + std::to_string(ms)); }
};

// A port in memory that reports CTS from within Open, fails on request and logs each byte together
// with the panel text at that moment. OnWrite runs inside WriteByte, so a test can change CTS or
// stop the transfer at an exact byte.
class TFakeLink : public TSerialLink {
 public:
  bool CtsOnOpen = true;
  bool OpenFails = false;
  // The default of -1 equals no byte count, so no write fails.
  int FailAtByte = -1;  // the write of this byte (0-based) fails
  std::string Written;
  std::vector<std::string> LineOfByte;  // panel text seen when each byte was written
  bool Opened = false;
  int Polls = 0;
  std::function<void(std::size_t)> OnWrite;  // after byte n was written
  TFakeView* View = nullptr;

  void Configure(const TComSettings&) override {}
  bool Open(std::string& error) override {
    if (OpenFails) {
      error = "Cannot open port ttyS9: No such file or directory";
      return false;
    }
    Opened = true;
    // With CtsOnOpen off the transfer finds the port open but not ready, and waits until the test
    // raises CTS.
    if (CtsOnOpen) RaiseCts(true);
    return true;
  }
  bool IsOpen() const override { return Opened; }
  void Close() override { Opened = false; }
  TWriteResult WriteByte(char c, const std::function<bool()>&, std::string& error) override {
    // Checked before the byte is stored: a failure at byte 12 leaves exactly 12 bytes, 0 to 11, in
    // Written.
    if (static_cast<int>(Written.size()) == FailAtByte) {
      error = "Input/output error";
      return TWriteResult::Failed;
    }
    Written.push_back(c);
    // One entry per stored byte, so an offset into Written is also the index here.
    if (View) LineOfByte.push_back(View->Text);
    if (OnWrite) OnWrite(Written.size() - 1);
    return TWriteResult::Written;
  }
  void PollLines() override { ++Polls; }
  void RaiseCts(bool on) {
    TPortEventInfo e;
    e.Kind = TPortEvent::Cts;
    e.On = on;
    if (OnEvent) OnEvent(e);
  }
};

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vexa-lintel-XXXXXX";
    Dir = mkdtemp(tmpl);
    Link.View = &View;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  std::string Job(const std::vector<std::string>& lines, const char* end = "\r\n") {
    const fs::path p = Dir / "job.plt";
    // Each call overwrites the same job.plt. The stream closes on return, so the file is complete
    // when the caller gets the path.
    std::ofstream out(p, std::ios::binary);
    for (const auto& l : lines) out << l << end;
    return p.string();
  }
  static std::vector<std::string> Lines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("PU" + std::to_string(i) + ",0;");
    return lines;
  }
  fs::path Dir;
  TFakeView View;
  TFakeLink Link;
  // Built on View and Link, so it is declared after them and destroyed before them.
  TLintelTransfer Transfer{View, Link};
};

TEST(ProgressRule, PercentOfLines) {
  // The values fit the whole percentage plus one, capped at 100: 10 of 25 is 40 + 1 = 41, and 10
  // of 30 is 33 + 1 = 34. An empty job counts as complete.
  EXPECT_EQ(ProgressPercent(10, 25), 41);
  EXPECT_EQ(ProgressPercent(20, 25), 81);
  EXPECT_EQ(ProgressPercent(10, 30), 34);
  EXPECT_EQ(ProgressPercent(10, 10), 100);  // never past the end
  EXPECT_EQ(ProgressPercent(0, 0), 100);
}

TEST_F(TransferTest, SendsEveryByteWithoutLineEndsAndShowsProgress) {
  const auto lines = Lines(25);
  ASSERT_EQ(Transfer.Run(Job(lines), TComSettings()), TTransferOutcome::Done);
  std::string expected;
  for (const auto& l : lines) expected += l;
  EXPECT_EQ(Link.Written, expected);
  EXPECT_EQ(View.Panels, (std::vector<std::string>{"41", "81", "100"}));
  EXPECT_EQ(View.Titles, (std::vector<std::string>{"Lintel 41%", "Lintel 81%", "Lintel"}));
  EXPECT_EQ(View.Progress, 100);
  EXPECT_EQ(View.Label, "25/25 lines");
  EXPECT_EQ(View.Color, TPanelColor::Blue);
  EXPECT_TRUE(View.StartEnabled);
  EXPECT_FALSE(Link.Opened);
  EXPECT_FALSE(Transfer.Busy());
  // The memo: the port event, then a copy of every line.
  ASSERT_EQ(View.Memo.size(), 26u);
  EXPECT_EQ(View.Memo[0], "CTS good");
  EXPECT_EQ(View.Memo[10], "PU10,0;");
  // 41 % is on the panel while line 10 is sent, 81 % while line 20 is.
  const std::size_t line10 = expected.find("PU10,0;");
  EXPECT_EQ(Link.LineOfByte[line10 + 1], "41");
  EXPECT_EQ(Link.LineOfByte[expected.find("PU20,0;") + 1], "81");
}

TEST_F(TransferTest, EmptyTenthLineLeavesTheDisplayAlone) {
  auto lines = Lines(25);
  lines[9].clear();
  ASSERT_EQ(Transfer.Run(Job(lines, "\n"), TComSettings()), TTransferOutcome::Done);
  EXPECT_EQ(View.Panels, (std::vector<std::string>{"81", "100"}));
  EXPECT_EQ(Transfer.TotalLines(), 25);
}

TEST_F(TransferTest, LineEndsOfEveryKindAndALastLineWithoutEnd) {
  const fs::path p = Dir / "mixed.plt";
  // Five lines, ended by CR LF, CR, LF, LF and nothing. The fourth is empty. CR LF must count as
  // one end, or the total would be 6.
  std::ofstream(p, std::ios::binary) << "IN;\r\nPU0,0;\rPD1,1;\n\nPU9,9;";
  ASSERT_EQ(Transfer.Run(p.string(), TComSettings()), TTransferOutcome::Done);
  EXPECT_EQ(Link.Written, "IN;PU0,0;PD1,1;PU9,9;");
  EXPECT_EQ(Transfer.TotalLines(), 5);
}

TEST_F(TransferTest, NothingIsSentBeforeCtsAndTheWaitShowsBlack) {
  Link.CtsOnOpen = false;
  int processed = 0;
  // With three lines and no line delay, messages are processed only while waiting for CTS, so
  // nothing may have been written at any call. The third call ends the wait.
  View.OnProcess = [&] {
    EXPECT_TRUE(Link.Written.empty());
    if (++processed == 3) Link.RaiseCts(true);
  };
  ASSERT_EQ(Transfer.Run(Job(Lines(3)), TComSettings()), TTransferOutcome::Done);
  EXPECT_TRUE(View.BlackSeen);
  EXPECT_GE(Link.Polls, 3);
  EXPECT_EQ(Link.Written, "PU1,0;PU2,0;PU3,0;");
  // The wait showed the lines, then the end shows the whole job done.
  EXPECT_EQ(View.Text, "100");
  EXPECT_EQ(View.Color, TPanelColor::Blue);
}

TEST_F(TransferTest, CtsDroppedMidJobWaitsAgain) {
  Link.OnWrite = [&](std::size_t n) {
    if (n == 4) Link.RaiseCts(false);
  };
  int processed = 0;
  View.OnProcess = [&] {
    // Counts only calls made while CTS is low. The second raises it again; without that the run
    // would not end.
    if (!Transfer.CtsReady() && ++processed == 2) Link.RaiseCts(true);
  };
  ASSERT_EQ(Transfer.Run(Job(Lines(3)), TComSettings()), TTransferOutcome::Done);
  EXPECT_EQ(Link.Written, "PU1,0;PU2,0;PU3,0;");
  EXPECT_EQ(View.Memo[0], "CTS good");
  EXPECT_EQ(View.Memo[2], "CTS low");
  EXPECT_EQ(View.Memo[3], "CTS good");
}

TEST_F(TransferTest, StopWhileWaitingForCts) {
  Link.CtsOnOpen = false;
  int processed = 0;
  View.OnProcess = [&] {
    // The port never raises CTS here, so Stop is the only way out of the wait.
    if (++processed == 5) Transfer.Stop();
  };
  EXPECT_EQ(Transfer.Run(Job(Lines(25)), TComSettings()), TTransferOutcome::Stopped);
  EXPECT_TRUE(Link.Written.empty());
  EXPECT_EQ(View.Color, TPanelColor::Red);
  EXPECT_EQ(View.Text, "0");  // the percentage stays where it was
  EXPECT_EQ(View.Label, "1/25 lines");
  EXPECT_TRUE(View.StartEnabled);
  EXPECT_FALSE(Link.Opened);
  EXPECT_FALSE(Transfer.Busy());
}

TEST_F(TransferTest, StopDuringSendingEndsAtTheNextByte) {
  Link.OnWrite = [&](std::size_t n) {
    if (n == 7) Transfer.Stop();
  };
  EXPECT_EQ(Transfer.Run(Job(Lines(25)), TComSettings()), TTransferOutcome::Stopped);
  EXPECT_EQ(Link.Written.size(), 8u);
  EXPECT_EQ(View.Color, TPanelColor::Red);
  EXPECT_TRUE(View.Panels.empty());
  EXPECT_EQ(View.Titles, std::vector<std::string>{});
}

TEST_F(TransferTest, PerLineDelaySleepsAndKeepsTheWindowAlive) {
  struct TCase {
    int Delay;
    int Sleeps;     // 1 ms sleeps before each line
    int Processes;  // message processing among them
  };
  // The figures fit a count from 0 up to the delay with messages processed at each multiple of
  // ten: delay 25 gives 26 sleeps and processing at 0, 10 and 20. A delay of 0 skips the loop
  // altogether.
  for (const TCase c : {TCase{0, 0, 0}, TCase{5, 6, 1}, TCase{25, 26, 3}}) {
    SCOPED_TRACE("delay " + std::to_string(c.Delay));
    // The view is shared by the cases, so the trace must start empty for the counts to belong to
    // one run.
    View.Trace.clear();
    Transfer.SetLineDelay(c.Delay);
    // Lines 1 to 3 are not tenth lines: no other processing happens between them.
    ASSERT_EQ(Transfer.Run(Job(Lines(3)), TComSettings()), TTransferOutcome::Done);
    int sleeps = 0, processes = 0;
    for (const auto& t : View.Trace) {
      if (t == "sleep 1") ++sleeps;
      if (t == "process") ++processes;
    }
    EXPECT_EQ(sleeps, 3 * c.Sleeps);
    EXPECT_EQ(processes, 3 * c.Processes);
    // The port settles for 100 ms before and after it is opened.
    EXPECT_EQ(std::count(View.Trace.begin(), View.Trace.end(), "sleep 100"), 2);
  }
  Transfer.SetLineDelay(900);
  // Larger delays are cut to 500.
  EXPECT_EQ(Transfer.LineDelay(), 500);
}

TEST_F(TransferTest, ErrorsShowInTheMemoAndNeverAsDone) {
  struct TCase {
    const char* Name;
    bool OpenFails;
    bool MissingFile;
    int FailAtByte;
    std::size_t Written;
  };
  const TCase cases[] = {
      {"port cannot be opened", true, false, -1, 0},
      {"file cannot be read", false, true, -1, 0},
      {"write fails", false, false, 12, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new view, link and transfer for each case, so that bytes, memo rows or colours from one
    // failure cannot satisfy the checks of the next.
    TFakeView view;
    TFakeLink link;
    link.OpenFails = c.OpenFails;
    link.FailAtByte = c.FailAtByte;
    TLintelTransfer transfer(view, link);
    const std::string file = c.MissingFile ? (Dir / "none.plt").string() : Job(Lines(25));
    EXPECT_EQ(transfer.Run(file, TComSettings()), TTransferOutcome::Failed);
    EXPECT_EQ(link.Written.size(), c.Written);
    // Stops the test before back() would be called on an empty memo.
    ASSERT_FALSE(view.Memo.empty());
    EXPECT_EQ(view.Memo.back().rfind("Error: ", 0), 0u) << view.Memo.back();
    EXPECT_EQ(view.Color, TPanelColor::Red);
    EXPECT_NE(view.Text, "100");
    EXPECT_NE(view.Progress, 100);
    EXPECT_TRUE(view.StartEnabled);
    EXPECT_FALSE(link.Opened);
    EXPECT_FALSE(transfer.Busy());
  }
}

TEST_F(TransferTest, PortEventsInTheMemo) {
  struct TCase {
    TPortEvent Kind;
    bool On, Held;
    long long Count;
    const char* Text;
  };
  const TCase cases[] = {
      {TPortEvent::Break, false, false, 0, "Break"},
      {TPortEvent::Cts, true, false, 0, "CTS good"},
      {TPortEvent::Cts, false, true, 0, "CTS low, transmission waiting"},
      {TPortEvent::Cts, false, false, 0, "CTS low"},
      {TPortEvent::Dsr, true, false, 0, "DSR good"},
      {TPortEvent::Dsr, false, true, 0, "DSR low, transmission waiting"},
      {TPortEvent::Dsr, false, false, 0, "DSR low"},
      {TPortEvent::Error, false, false, 0, "Error"},
      {TPortEvent::Ring, false, false, 0, "Ring"},
      {TPortEvent::Rlsd, true, false, 0, "RLSD good"},
      {TPortEvent::Rlsd, false, false, 0, "RLSD bad"},
      {TPortEvent::RxChar, false, false, 17, "RxChar 17"},
  };
  // Events go straight to the handler without a run. Held matters only while a line is low, where
  // it adds the note about waiting.
  for (const auto& c : cases) {
    TPortEventInfo e;
    e.Kind = c.Kind;
    e.On = c.On;
    e.Held = c.Held;
    e.Count = c.Count;
    Transfer.HandlePortEvent(e);
    EXPECT_EQ(View.Memo.back(), c.Text);
  }
  // The last CTS event in the table was low, and the DSR and RLSD events after it did not make the
  // transfer ready.
  EXPECT_FALSE(Transfer.CtsReady());
  TPortEventInfo unsupported;
  unsupported.Kind = TPortEvent::LinesUnsupported;
  Transfer.HandlePortEvent(unsupported);
  // A device without modem lines can never report CTS, so the event counts as ready; otherwise a
  // job would wait for ever.
  EXPECT_TRUE(Transfer.CtsReady());
}

}  // namespace
