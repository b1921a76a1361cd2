// Sending one job file to the plotter: line by line, byte by byte, waiting while the plotter
// holds CTS low, with the per-line delay, progress and stop. Free of the window, so that it can
// be driven by a stand-in view and port.
#pragma once

#include <string>

#include "sender/SerialLink.h"

namespace lintel {

enum class TPanelColor { Blue, Black, Red };

// What the transfer shows and how it waits; the window implements it.
class TTransferView {
 public:
  virtual ~TTransferView() = default;
  virtual void ClearMemo() = 0;
  virtual void AddMemo(const std::string& line) = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  virtual void SetPanelColor(TPanelColor color) = 0;
  virtual void SetPanelText(const std::string& text) = 0;
  virtual std::string PanelText() const = 0;
  virtual void SetProgress(int percent) = 0;
  virtual void SetLineLabel(const std::string& text) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void ProcessMessages() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

enum class TTransferOutcome { Done, Stopped, Failed };

class TLintelTransfer {
 public:
  TLintelTransfer(TTransferView& view, TSerialLink& link);
  ~TLintelTransfer();
  TLintelTransfer(const TLintelTransfer&) = delete;
  TLintelTransfer& operator=(const TLintelTransfer&) = delete;

  // Sends a file with the port settings given; returns when done, stopped or failed.
  TTransferOutcome Run(const std::string& fileName, const TComSettings& settings);
  // Takes effect at the next byte or CTS wait.
  void Stop() { FStopRequested = true; }

  bool Busy() const { return FBusy; }
  bool StopRequested() const { return FStopRequested; }
  bool CtsReady() const { return FCtsReady; }
  int LineDelay() const { return FLineDelay; }
  void SetLineDelay(int value) { FLineDelay = value < 0 ? 0 : (value > 500 ? 500 : value); }
  // Lines sent and lines in the job of the last transfer.
  long long SentLines() const { return FSent; }
  long long TotalLines() const { return FTotal; }
  // Why the last transfer failed; empty when it did not.
  const std::string& LastError() const { return FLastError; }

  // Port events: a line in the memo; CTS changes set CtsReady.
  void HandlePortEvent(const TPortEventInfo& e);

 private:
  enum class TByteResult { Sent, Stop, Error };
  TByteResult SendByte(char c);
  std::string LinesText() const;
  void Fail(const std::string& message);

  TTransferView& FView;
  TSerialLink& FLink;
  bool FBusy = false;
  bool FStopRequested = false;
  bool FCtsReady = false;
  int FLineDelay = 0;
  long long FSent = 0;
  long long FTotal = 0;
  long long FMessagesAt = 0;  // clock of the last message processing, ms
  std::string FLastError;
};

// Percentage shown while line q of p is sent: trunc(q / p * 100) + 1, at most 100.
int ProgressPercent(long long q, long long p);

}  // namespace lintel
