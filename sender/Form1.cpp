/*
 * Shows the sender's window and runs transfers from it. The constructor builds the widgets, the
 * link and the transfer, then starts a one-shot timer whose FirstTick sends the command-line job,
 * if there is one. StartTransfer blocks inside TLintelTransfer::Run, which draws and waits through
 * the TTransferView methods of this window. Its ProcessMessages calls let clicks arrive in the
 * middle of a transfer, which is why the commands and closeEvent test Busy(). The result is kept
 * in FOutcome for the exit code.
 */
#include "sender/Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <filesystem>

#include "sender/ComSetupDialog.h"
#include "sender/SenderFiles.h"
#include "sender/SenderIni.h"

namespace lintel {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Blue leaves the switch and shares the last return, so a value outside the enum gets a style too.
const char* ColorStyle(TPanelColor color) {
  switch (color) {
    case TPanelColor::Black:
      return "background-color: black; color: white;";
    case TPanelColor::Red:
      return "background-color: red; color: white;";
    case TPanelColor::Blue:
      break;
  }
  return "background-color: blue; color: white;";
}

}  // namespace

std::string HelpText() {
  return "Recomended Port Options\n\n\n"
         "BoundRate           9600\n"
         "DataBits            8   \n"
         "StopBits            1   \n"
         "Parity              None\n"
         "FlowControl         None\n";
}

// The hints ask for a title bar, system menu, minimize and close buttons but no maximize button,
// in keeping with the fixed size set below. FTitle already has its default here, since member
// initialisers run before the body.
TForm1::TForm1(const std::string& argument, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      FArgument(argument) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Q(ProgramCaption));
  QGuiApplication::setApplicationDisplayName(Q(FTitle));

  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = MainMenu1->addMenu(QStringLiteral("File"));
  file->addAction(QStringLiteral("Open"), this, &TForm1::FileOpen)->setObjectName(QStringLiteral("Open1"));
  file->addAction(QStringLiteral("Exit"), this, &TForm1::FileExit)->setObjectName(QStringLiteral("Exit1"));
  QMenu* options = MainMenu1->addMenu(QStringLiteral("Options"));
  options->addAction(QStringLiteral("COM port"), this, &TForm1::ComPortSetup)
      ->setObjectName(QStringLiteral("COMport1"));
  options->addAction(QStringLiteral("Help"), this, &TForm1::ShowHelp)->setObjectName(QStringLiteral("Help1"));
  MainMenu1->addAction(QStringLiteral("?"), this, &TForm1::ShowAbout)->setObjectName(QStringLiteral("About1"));

  auto* client = new QWidget(this);
  client->setFixedSize(550, 232);
  setCentralWidget(client);

  DelayLabel = new QLabel(QStringLiteral("Delay, mks"), client);
  DelayLabel->setGeometry(8, 10, 70, 20);
  DelayTrack = new QSpinBox(client);
  DelayTrack->setObjectName(QStringLiteral("DelayTrack"));
  DelayTrack->setGeometry(80, 8, 70, 24);
  // Must come before a stored value is set: a spin box clamps to its range, so 700 from the
  // settings becomes 500. The limits are the same as in SetLineDelay.
  DelayTrack->setRange(0, 500);
  DelayTrack->setSingleStep(5);
  DelayTrack->setValue(0);

  Label1 = new QLabel(QStringLiteral("File"), client);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 44, 30, 20);
  Edit1 = new QLineEdit(client);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(40, 42, 330, 24);
  Edit1->setReadOnly(true);
  Label2 = new QLabel(QStringLiteral("0/0"), client);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(376, 44, 80, 20);

  PPB1 = new QLabel(QStringLiteral("0"), client);
  PPB1->setObjectName(QStringLiteral("PPB1"));
  PPB1->setGeometry(8, 76, 60, 24);
  PPB1->setAlignment(Qt::AlignCenter);
  PPB1->setAutoFillBackground(true);
  // Has to agree with the initial FPanelColor, because SetPanelColor does nothing when asked for
  // the colour that field already holds.
  PPB1->setStyleSheet(QString::fromLatin1(ColorStyle(TPanelColor::Blue)));
  PB1 = new QProgressBar(client);
  PB1->setObjectName(QStringLiteral("PB1"));
  PB1->setGeometry(76, 76, 380, 24);
  PB1->setRange(0, 100);
  PB1->setValue(0);

  Button1 = new QPushButton(QStringLiteral("Start"), client);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(464, 8, 78, 26);
  Button2 = new QPushButton(QStringLiteral("STOP"), client);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(464, 74, 78, 26);

  Memo1 = new QPlainTextEdit(client);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 108, 534, 116);
  Memo1->setReadOnly(true);

  // The link comes first, as the transfer keeps a reference to it and installs its event handler
  // in the constructor.
  ComPort = std::make_unique<TQtSerialLink>(this);
  FTransfer = std::make_unique<TLintelTransfer>(*this, *ComPort);

  connect(Button1, &QPushButton::clicked, this, &TForm1::StartTransfer);
  // Only raises a flag. The click is delivered while Run processes messages, and Run ends at its
  // next check of the flag.
  connect(Button2, &QPushButton::clicked, this, [this] { FTransfer->Stop(); });

  // Start-up: the default job file, the delay of the last run.
  SetCurrentFile(DefaultJobFile());
  const int delay = TSenderIni(ComcIniPath()).ReadInteger("Form", "Delay", 0);
  DelayTrack->setValue(delay);
  // Taken from the spin box rather than from delay, so the transfer gets the clamped number that
  // is on the screen.
  FTransfer->SetLineDelay(DelayTrack->value());

  adjustSize();
  setFixedSize(sizeHint());
  // Without a screen the pointer is null and the window is not moved.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  // The shot fires from event processing, not from this constructor, so the caller can still use
  // SetUnattended before FirstTick reads the flag.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, &TForm1::FirstTick);
  Timer1->start();
}

// The transfer goes first because its destructor clears OnEvent in the link, which must still
// exist at that point. RemoveHandedOverJob leaves an empty argument or a user's own file alone.
TForm1::~TForm1() {
  FTransfer.reset();
  ComPort.reset();
  // A handed-over job that could not be sent is left for a retry while the window is open.
  RemoveHandedOverJob(FArgument);
}

void TForm1::SetCurrentFile(const std::string& fileName) {
  FFileName = fileName;
  Edit1->setText(Q(fileName));
  ShowFileSize();
}

// Gives the size in bytes, such as "0/1200 bytes", until a transfer replaces it with line counts.
// A missing file leaves the label as it was.
void TForm1::ShowFileSize() {
  std::error_code ec;
  if (!std::filesystem::exists(FFileName, ec)) return;
  const auto size = std::filesystem::file_size(FFileName, ec);
  Label2->setText(ec ? QStringLiteral("0/0") : Q("0/" + std::to_string(size) + " bytes"));
}

// Without an argument the window just waits for the user. An unreadable argument does the same
// when someone can see the window, with the default job still selected.
void TForm1::FirstTick() {
  std::error_code ec;
  if (FArgument.empty()) return;
  if (!std::filesystem::is_regular_file(FArgument, ec)) {
    if (!FUnattended) return;
    // Set by hand because Run was never started; otherwise ExitCode() would still return 0 from
    // the initial Done.
    FOutcome = TTransferOutcome::Failed;
    ReportFailure(FArgument, "the job file cannot be read");
    close();
    return;
  }
  SetCurrentFile(FArgument);
  showMinimized();
  // Returns once the transfer is over, so FOutcome can be tested right after. A job that was sent
  // or stopped closes the window.
  StartTransfer();
  // A failed job stays on the screen with its error, where there is a screen.
  if (FOutcome == TTransferOutcome::Failed && !FUnattended) {
    showNormal();
    return;
  }
  close();
}

void TForm1::StartTransfer() {
  if (FTransfer->Busy()) return;
  // A copy, so that the report and the removal concern the file that was sent even if FFileName
  // changes while Run processes messages.
  const std::string file = FFileName;
  FOutcome = FTransfer->Run(file, LoadComSettings(ComIniPath()));
  if (FOutcome == TTransferOutcome::Failed)
    ReportFailure(file, FTransfer->LastError());
  else if (FOutcome == TTransferOutcome::Done)
    RemoveHandedOverJob(file);
}

void TForm1::ReportFailure(const std::string& fileName, const std::string& reason) {
  std::string text = fileName + ": " + reason;
  if (FTransfer->TotalLines() > 0)
    text += " (in line " + std::to_string(FTransfer->SentLines()) + " of " + std::to_string(FTransfer->TotalLines()) + ")";
  std::fprintf(stderr, "lintel: %s\n", text.c_str());
  std::fflush(stderr);
  AppendSenderLog(text);
}

void TForm1::FileOpen() {
  if (FTransfer->Busy()) return;
  QFileDialog dialog(this, QString(), QString(), QStringLiteral("HPGL (*.plt *.PLT)"));
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.selectFile(Q(FFileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SetCurrentFile(dialog.selectedFiles().first().toStdString());
}

void TForm1::FileExit() {
  if (FTransfer->Busy()) return;
  close();
}

void TForm1::ComPortSetup() {
  if (FTransfer->Busy()) return;
  std::error_code ec;
  std::filesystem::create_directories(RootFolder() + "/ini", ec);
  TComSettings settings = LoadComSettings(ComIniPath());
  TComSetupDialog dialog(settings, this);
  // Cancel leaves settings as loaded, and those are what gets written back.
  if (dialog.exec() == QDialog::Accepted) settings = dialog.Settings();
  // Stored in any case, so a first visit leaves a complete settings file.
  StoreComSettings(ComIniPath(), settings);
}

void TForm1::ShowHelp() {
  if (FTransfer->Busy()) return;
  QMessageBox::information(this, Q(ProgramCaption), Q(HelpText()));
}

void TForm1::ShowAbout() {
  if (FTransfer->Busy()) return;
  QMessageBox::about(this, Q(ProgramCaption),
                     QStringLiteral("Lintel v1.0\nSends HPGL files to cutting plotters on a serial port."));
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Comes before the Busy() test, so the delay is saved even when the close is refused.
  TSenderIni(ComcIniPath()).WriteInteger("Form", "Delay", DelayTrack->value());
  if (FTransfer->Busy()) {
    event->ignore();
    return;
  }
  event->accept();
}

void TForm1::ClearMemo() { Memo1->clear(); }
void TForm1::AddMemo(const std::string& line) { Memo1->appendPlainText(Q(line)); }
void TForm1::SetStartEnabled(bool enabled) { Button1->setEnabled(enabled); }

void TForm1::SetPanelColor(TPanelColor color) {
  // SendByte asks for a colour on each pass of its CTS wait and for each byte of some lines; the
  // test spares the label a new style sheet each time.
  if (color == FPanelColor) return;
  FPanelColor = color;
  PPB1->setStyleSheet(QString::fromLatin1(ColorStyle(color)));
}

void TForm1::SetPanelText(const std::string& text) { PPB1->setText(Q(text)); }
// SendByte compares this text with the new percentage, so the label also serves as the record of
// what was last shown.
std::string TForm1::PanelText() const { return PPB1->text().toStdString(); }
void TForm1::SetProgress(int percent) { PB1->setValue(percent); }
void TForm1::SetLineLabel(const std::string& text) { Label2->setText(Q(text)); }

void TForm1::SetTitle(const std::string& title) {
  FTitle = title;
  QGuiApplication::setApplicationDisplayName(Q(title));
}

// Handlers for buttons, menus and closing can run inside this call, in the middle of Run.
void TForm1::ProcessMessages() { QCoreApplication::processEvents(); }
// Blocks the window's thread without handling events, so long waits have to be cut into short
// sleeps with ProcessMessages between them.
void TForm1::Sleep(int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

}  // namespace lintel
