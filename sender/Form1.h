// The sender's main window: delay, file, progress, start and stop, the memo of sent lines and
// port events, and the menus.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <memory>
#include <string>

#include "sender/LintelTransfer.h"
#include "sender/SerialLink.h"

namespace lintel {

inline constexpr const char* ProgramCaption = "Lintel v1.0";

// The text of "Help".
std::string HelpText();

class TForm1 : public QMainWindow, public TTransferView {
  Q_OBJECT
 public:
  // argument: the first command-line argument (empty when none).
  explicit TForm1(const std::string& argument = std::string(), QWidget* parent = nullptr);
  ~TForm1() override;

  QSpinBox* DelayTrack;
  QLabel* DelayLabel;
  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label2;
  QLabel* PPB1;
  QProgressBar* PB1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPlainTextEdit* Memo1;
  QMenuBar* MainMenu1;
  QTimer* Timer1;

  const std::string& CurrentFile() const { return FFileName; }
  void SetCurrentFile(const std::string& fileName);
  TLintelTransfer& Transfer() { return *FTransfer; }
  TPanelColor PanelColor() const { return FPanelColor; }
  // The application title ("Lintel", "Lintel 41%").
  const std::string& ApplicationTitle() const { return FTitle; }

  // Menu commands (ignored while a transfer runs).
  void FileOpen();
  void FileExit();
  void ComPortSetup();
  void ShowHelp();
  void ShowAbout();
  // "Start". A failed transfer is also reported on standard error and in <root>/logs/lintel.log;
  // a job the plot program handed over is removed once it has been sent.
  void StartTransfer();
  // The program's exit code: not 0 when the last transfer failed.
  int ExitCode() const { return FOutcome == TTransferOutcome::Failed ? 1 : 0; }
  // Without a display nobody sees the window: a job given on the command line that cannot be
  // sent (or read) then ends the program with its error instead of waiting on the screen.
  void SetUnattended(bool unattended) { FUnattended = unattended; }

  // TTransferView
  void ClearMemo() override;
  void AddMemo(const std::string& line) override;
  void SetStartEnabled(bool enabled) override;
  void SetPanelColor(TPanelColor color) override;
  void SetPanelText(const std::string& text) override;
  std::string PanelText() const override;
  void SetProgress(int percent) override;
  void SetLineLabel(const std::string& text) override;
  void SetTitle(const std::string& title) override;
  void ProcessMessages() override;
  void Sleep(int milliseconds) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FirstTick();
  void ShowFileSize();
  void ReportFailure(const std::string& fileName, const std::string& reason);

  std::string FArgument;
  std::string FFileName;
  std::string FTitle = "Lintel";
  TPanelColor FPanelColor = TPanelColor::Blue;
  TTransferOutcome FOutcome = TTransferOutcome::Done;
  bool FUnattended = false;
  std::unique_ptr<TQtSerialLink> ComPort;
  std::unique_ptr<TLintelTransfer> FTransfer;
};

}  // namespace lintel
