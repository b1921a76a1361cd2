/*
 * Sends a job over a serial link and keeps the view up to date, all on the calling thread. Run
 * opens the link, reads and splits the file, and passes each character of each line to SendByte,
 * which waits for CTS, writes and refreshes the display. Port events come in through
 * HandlePortEvent and set FCtsReady, and Stop sets FStopRequested; both are noticed because the
 * waits process messages. FSent is raised before a line's bytes go out, so it is the number of the
 * line in progress.
 */
#include "sender/LintelTransfer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace lintel {

namespace {

// A steady clock, so changing the system time cannot upset the keep-alive interval. Only
// differences between two readings mean anything.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The window is kept alive at least this often, also inside a long line.
constexpr long long KeepAliveMs = 100;

// Lines end at LF, CR LF or a lone CR; the ends are not part of the line. A last line without
// an end counts.
std::vector<std::string> SplitLines(const std::string& text) {
  // For "A\r\nB" the CR at index 1 yields "A", the LF is skipped and start becomes 3, so the rest
  // yields "B". Without the skip the LF would add an empty line and raise the total.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(text, start, i - start);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text, start, text.size() - start);
  return lines;
}

bool ReadJobFile(const std::string& fileName, std::string& text) {
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) return false;
  char buffer[64 * 1024];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart, so a
  // partly read job is not taken for a whole one.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

int ProgressPercent(long long q, long long p) {
  if (p <= 0) return 100;
  const double pct = std::trunc(static_cast<double>(q) / static_cast<double>(p) * 100) + 1;
  return pct > 100 ? 100 : static_cast<int>(pct);
}

// The handler captures this object, so the destructor has to remove it, and both view and link
// must outlive the transfer.
TLintelTransfer::TLintelTransfer(TTransferView& view, TSerialLink& link) : FView(view), FLink(link) {
  FLink.OnEvent = [this](const TPortEventInfo& e) { HandlePortEvent(e); };
}

TLintelTransfer::~TLintelTransfer() { FLink.OnEvent = nullptr; }

std::string TLintelTransfer::LinesText() const {
  return std::to_string(FSent) + "/" + std::to_string(FTotal) + " lines";
}

// Records and shows the reason only; the caller still has to return or set the failed outcome.
void TLintelTransfer::Fail(const std::string& message) {
  FLastError = message;
  FView.AddMemo("Error: " + message);
  FView.SetPanelColor(TPanelColor::Red);
}

// Only the CTS and LinesUnsupported cases touch FCtsReady, so a low DSR is noted in the memo but
// does not make SendByte wait.
void TLintelTransfer::HandlePortEvent(const TPortEventInfo& e) {
  switch (e.Kind) {
    case TPortEvent::Break:
      FView.AddMemo("Break");
      break;
    case TPortEvent::Cts:
      if (e.On) {
        FView.AddMemo("CTS good");
        FCtsReady = true;
      } else {
        FView.AddMemo(e.Held ? "CTS low, transmission waiting" : "CTS low");
        FCtsReady = false;
      }
      break;
    case TPortEvent::Dsr:
      FView.AddMemo(e.On ? "DSR good" : (e.Held ? "DSR low, transmission waiting" : "DSR low"));
      break;
    case TPortEvent::Error:
      FView.AddMemo(e.Text.empty() ? std::string("Error") : "Error: " + e.Text);
      break;
    case TPortEvent::Ring:
      FView.AddMemo("Ring");
      break;
    case TPortEvent::Rlsd:
      FView.AddMemo(e.On ? "RLSD good" : "RLSD bad");
      break;
    case TPortEvent::RxChar:
      FView.AddMemo("RxChar " + std::to_string(e.Count));
      break;
    case TPortEvent::LinesUnsupported:
      // Nothing would ever raise CTS on such a device: it is taken as on.
      FView.AddMemo("CTS not reported by the device, taken as good");
      FCtsReady = true;
      break;
  }
}

TLintelTransfer::TByteResult TLintelTransfer::SendByte(char c) {
  // FCtsReady turns true only in HandlePortEvent, so the loop polls the link and processes
  // messages to let that event in. The same messages deliver a click on STOP, the other way out.
  while (!FCtsReady) {
    FView.SetLineLabel(LinesText());
    FView.Sleep(50);
    FView.SetPanelColor(TPanelColor::Black);
    FLink.PollLines();
    FView.ProcessMessages();
    FMessagesAt = NowMs();
    if (FStopRequested) {
      FView.SetPanelColor(TPanelColor::Red);
      return TByteResult::Stop;
    }
  }
  std::string error;
  // The callback keeps the window alive during the write and returns false once a stop is
  // requested.
  const TWriteResult written = FLink.WriteByte(
      c,
      [this] {
        FView.ProcessMessages();
        FMessagesAt = NowMs();
        return !FStopRequested;
      },
      error);
  // Tested before the stop flag, so a write error is reported even if the user pressed STOP at the
  // same time.
  if (written == TWriteResult::Failed) {
    Fail(error);
    return TByteResult::Error;
  }
  if (FStopRequested || written == TWriteResult::Abandoned) {
    FView.SetPanelColor(TPanelColor::Red);
    return TByteResult::Stop;
  }
  if (FSent % 10 == 0) {
    const std::string pct = std::to_string(ProgressPercent(FSent, FTotal));
    if (FView.PanelText() != pct) {
      FView.SetTitle("Lintel " + pct + "%");
      FView.SetPanelText(pct);
      FView.SetProgress(ProgressPercent(FSent, FTotal));
      FView.ProcessMessages();
    }
    FView.SetPanelColor(TPanelColor::Blue);
    FView.SetLineLabel(LinesText());
    FView.ProcessMessages();
    FMessagesAt = NowMs();
  } else if (NowMs() - FMessagesAt >= KeepAliveMs) {
    FView.ProcessMessages();
    FMessagesAt = NowMs();
  }
  return TByteResult::Sent;
}

TTransferOutcome TLintelTransfer::Run(const std::string& fileName, const TComSettings& settings) {
  FView.ClearMemo();
  FView.SetStartEnabled(false);
  FView.SetPanelColor(TPanelColor::Blue);
  FBusy = true;
  FSent = 0;
  FTotal = 0;
  FLastError.clear();
  FCtsReady = false;  // the port reports its lines afresh when opened
  TTransferOutcome outcome = TTransferOutcome::Done;

  FLink.Configure(settings);
  FView.Sleep(100);
  std::string error;
  if (!FLink.Open(error)) {
    Fail(error);
    outcome = TTransferOutcome::Failed;
  } else {
    FView.Sleep(100);
    // STOP pressed while idle leaves the flag set, and without this reset the first byte would end
    // the new job.
    FStopRequested = false;
    FMessagesAt = NowMs();
    // Read once: the plot program may replace the file while it is being sent.
    std::string text;
    if (!ReadJobFile(fileName, text)) {
      Fail("Cannot read file " + fileName);
      outcome = TTransferOutcome::Failed;
    } else {
      const std::vector<std::string> lines = SplitLines(text);
      text.clear();
      text.shrink_to_fit();
      FTotal = static_cast<long long>(lines.size());
      for (const std::string& line : lines) {
        FView.AddMemo(line);
        if (FLineDelay > 0) {
          // Sleeps in 1 ms steps and processes messages at i = 0, 10, 20 and so on, so the window
          // still answers during a delay of 500.
          for (int i = 0; i <= FLineDelay; ++i) {
            FView.Sleep(1);
            if (i % 10 == 0) {
              FView.ProcessMessages();
              FMessagesAt = NowMs();
            }
          }
        }
        ++FSent;
        // The line ends were dropped by SplitLines and are not sent. An empty line sends nothing
        // but still counts in FSent.
        for (const char c : line) {
          const TByteResult r = SendByte(c);
          if (r == TByteResult::Sent) continue;
          outcome = r == TByteResult::Stop ? TTransferOutcome::Stopped : TTransferOutcome::Failed;
          break;
        }
        if (outcome != TTransferOutcome::Done) break;
      }
    }
  }
  // Done, stopped and failed jobs all leave through here, so the port is closed and Start enabled
  // again in each case.
  if (FLink.IsOpen()) FLink.Close();
  FView.SetStartEnabled(true);
  if (outcome == TTransferOutcome::Done) {
    FView.SetProgress(100);
    FView.SetPanelColor(TPanelColor::Blue);
    FView.SetPanelText("100");
    FView.SetLineLabel(LinesText());
    FView.SetTitle("Lintel");
  }
  FBusy = false;
  return outcome;
}

}  // namespace lintel
