/*
 * Keeps the port settings as INI text and drives a QSerialPort with them. Configure only stores a
 * copy; Open applies it, finds out whether the device reports modem lines, then either starts the
 * polling timer or sends one LinesUnsupported event. WriteByte blocks until its byte has drained
 * or the wait ends. Line changes, received data and port errors reach the owner through OnEvent,
 * called directly, so a handler can run inside Open or a write.
 */
#include "sender/SerialLink.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "sender/SenderIni.h"

namespace lintel {

namespace {

const char* const Section = "ComPort";

// Unlisted text gives one stop bit. LoadComSettings has replaced such text already, but Configure
// takes settings unchecked.
QSerialPort::StopBits StopBitsOf(const std::string& s) {
  if (s == "1.5") return QSerialPort::OneAndHalfStop;
  if (s == "2") return QSerialPort::TwoStop;
  return QSerialPort::OneStop;
}

QSerialPort::Parity ParityOf(const std::string& s) {
  if (s == "Even") return QSerialPort::EvenParity;
  if (s == "Odd") return QSerialPort::OddParity;
  if (s == "Mark") return QSerialPort::MarkParity;
  if (s == "Space") return QSerialPort::SpaceParity;
  return QSerialPort::NoParity;
}

QSerialPort::FlowControl FlowOf(const std::string& s) {
  if (s == "Hardware") return QSerialPort::HardwareControl;
  if (s == "Software") return QSerialPort::SoftwareControl;
  return QSerialPort::NoFlowControl;
}

}  // namespace

TComSettings LoadComSettings(const std::string& fileName) {
  const TSenderIni ini(fileName);
  TComSettings s;
  // Stays untouched, to supply the default both for a missing key and for a value refused below.
  const TComSettings def;
  s.Port = ini.ReadString(Section, "Port", def.Port);
  if (s.Port.empty()) s.Port = def.Port;
  s.BaudRate = ini.ReadInteger(Section, "BaudRate", def.BaudRate);
  if (s.BaudRate <= 0) s.BaudRate = def.BaudRate;
  s.DataBits = ini.ReadInteger(Section, "DataBits", def.DataBits);
  // Out of range means the default, not the nearest limit: 4 becomes 8, not 5. Open casts this
  // number straight to a Qt enum.
  if (s.DataBits < 5 || s.DataBits > 8) s.DataBits = def.DataBits;
  s.StopBits = ini.ReadString(Section, "StopBits", def.StopBits);
  if (s.StopBits != "1" && s.StopBits != "1.5" && s.StopBits != "2") s.StopBits = def.StopBits;
  s.Parity = ini.ReadString(Section, "Parity", def.Parity);
  // Compared by exact case, so "even" is refused and becomes "None".
  if (s.Parity != "None" && s.Parity != "Even" && s.Parity != "Odd" && s.Parity != "Mark" &&
      s.Parity != "Space")
    s.Parity = def.Parity;
  s.FlowControl = ini.ReadString(Section, "FlowControl", def.FlowControl);
  if (s.FlowControl != "None" && s.FlowControl != "Hardware" && s.FlowControl != "Software")
    s.FlowControl = def.FlowControl;
  return s;
}

bool StoreComSettings(const std::string& fileName, const TComSettings& s) {
  return TSenderIni(fileName).WriteStrings(Section, {{"Port", s.Port},
                                                     {"BaudRate", std::to_string(s.BaudRate)},
                                                     {"DataBits", std::to_string(s.DataBits)},
                                                     {"StopBits", s.StopBits},
                                                     {"Parity", s.Parity},
                                                     {"FlowControl", s.FlowControl}});
}

TQtSerialLink::TQtSerialLink(QObject* parent) : QObject(parent) {
  FPoll.setInterval(20);
  connect(&FPoll, &QTimer::timeout, this, &TQtSerialLink::PollLines);
  connect(&FPort, &QSerialPort::readyRead, this, &TQtSerialLink::OnReadyRead);
  connect(&FPort, &QSerialPort::errorOccurred, this, &TQtSerialLink::OnPortError);
}

TQtSerialLink::~TQtSerialLink() { Close(); }

// The port takes these at the next Open, but PollLines reads FlowControl from them at once.
void TQtSerialLink::Configure(const TComSettings& settings) { FSettings = settings; }

bool TQtSerialLink::Open(std::string& error) {
  Close();
  FPort.setPortName(QString::fromStdString(FSettings.Port));
  FPort.setBaudRate(FSettings.BaudRate);
  FPort.setDataBits(static_cast<QSerialPort::DataBits>(FSettings.DataBits));
  FPort.setStopBits(StopBitsOf(FSettings.StopBits));
  FPort.setParity(ParityOf(FSettings.Parity));
  FPort.setFlowControl(FlowOf(FSettings.FlowControl));
  // open() emits errorOccurred before it returns, so the flag must be up around the call for
  // OnPortError to ignore it.
  FOpening = true;
  const bool opened = FPort.open(QIODevice::ReadWrite);
  FOpening = false;
  if (!opened) {
    // Built before clearError, which resets the error text.
    error = "Cannot open port " + FSettings.Port + ": " + FPort.errorString().toStdString();
    FPort.clearError();
    return false;
  }
  int lines = 0;
  const int fd = static_cast<int>(FPort.handle());
  // isatty alone is not enough: on Linux a pseudo-terminal passes it yet has no modem lines to
  // read.
  FLinesKnown = fd >= 0 && ::isatty(fd) && ::ioctl(fd, TIOCMGET, &lines) == 0;
  FPort.clearError();
  // Under hardware flow control the driver owns RTS, and Qt refuses to set it by hand.
  if (FSettings.FlowControl != "Hardware") {
    // DTR and RTS stay off, as the plotter cable expects; devices without them refuse quietly.
    FPort.setDataTerminalReady(false);
    FPort.setRequestToSend(false);
    FPort.clearError();
  }
  // Must be set before PollLines runs, so that lines already on are reported afresh after a
  // reopen.
  FFirstPoll = true;
  FLastLines = 0;
  if (FLinesKnown) {
    PollLines();
    FPoll.start();
  } else {
    TPortEventInfo e;
    e.Kind = TPortEvent::LinesUnsupported;
    Emit(e);
  }
  return true;
}

void TQtSerialLink::Close() {
  FPoll.stop();
  if (FPort.isOpen()) FPort.close();
  FPort.clearError();
}

TWriteResult TQtSerialLink::WriteByte(char c, const std::function<bool()>& keepWaiting,
                                      std::string& error) {
  if (!FPort.isOpen()) {
    error = "Port closed";
    return TWriteResult::Failed;
  }
  if (FPort.write(&c, 1) != 1) {
    error = FPort.errorString().toStdString();
    return TWriteResult::Failed;
  }
  // A successful wait can still leave bytes behind; the byte has left only when none remain.
  while (FPort.isOpen() && FPort.bytesToWrite() > 0) {
    // True only means some data moved, so the loop checks the buffer again.
    if (FPort.waitForBytesWritten(50)) continue;
    // A timeout is normal while the plotter holds the line; other errors end the write.
    const auto e = FPort.error();
    if (e != QSerialPort::TimeoutError && e != QSerialPort::NoError) {
      error = FPort.errorString().toStdString();
      return TWriteResult::Failed;
    }
    FPort.clearError();
    // Asked only after a slice of up to 50 ms has passed without progress. Abandoning does not
    // take the byte back out of the port's buffer.
    if (keepWaiting && !keepWaiting()) return TWriteResult::Abandoned;
  }
  // OnPortError can close the port during a wait, which also ends the loop; the byte must not
  // count as written then.
  if (!FPort.isOpen()) {
    error = "Port closed";
    return TWriteResult::Failed;
  }
  return TWriteResult::Written;
}

void TQtSerialLink::PollLines() {
  if (!FLinesKnown || !FPort.isOpen()) return;
  int lines = 0;
  // A failed read leaves the remembered state alone, so the next good one compares with the last
  // known lines.
  if (::ioctl(static_cast<int>(FPort.handle()), TIOCMGET, &lines) != 0) return;
  // XOR keeps the lines that differ: CTS and DSR before, DSR alone now, leaves CTS, reported as
  // off. The first poll reports only lines that are on.
  const int changed = FFirstPoll ? lines : (lines ^ FLastLines);
  FFirstPoll = false;
  // Stored before any event goes out, so a handler that polls again does not get the same change
  // twice.
  FLastLines = lines;
  const bool hardware = FSettings.FlowControl == "Hardware";
  if (changed & TIOCM_CTS) {
    TPortEventInfo e;
    e.Kind = TPortEvent::Cts;
    e.On = (lines & TIOCM_CTS) != 0;
    e.Held = !e.On && hardware && FPort.bytesToWrite() > 0;
    Emit(e);
  }
  if (changed & TIOCM_DSR) {
    TPortEventInfo e;
    e.Kind = TPortEvent::Dsr;
    e.On = (lines & TIOCM_DSR) != 0;
    Emit(e);
  }
  if (changed & TIOCM_CAR) {
    TPortEventInfo e;
    e.Kind = TPortEvent::Rlsd;
    e.On = (lines & TIOCM_CAR) != 0;
    Emit(e);
  }
  // Only the start of a ring is reported; its end passes silently.
  if ((changed & TIOCM_RNG) && (lines & TIOCM_RNG)) {
    TPortEventInfo e;
    e.Kind = TPortEvent::Ring;
    Emit(e);
  }
}

void TQtSerialLink::OnReadyRead() {
  // The bytes are dropped after counting; the event carries only their number.
  const QByteArray data = FPort.readAll();
  if (data.isEmpty()) return;
  TPortEventInfo e;
  e.Kind = TPortEvent::RxChar;
  e.Count = data.size();
  Emit(e);
}

void TQtSerialLink::OnPortError(QSerialPort::SerialPortError error) {
  // A failed open is reported by Open itself.
  if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || FOpening) return;
  TPortEventInfo e;
  e.Kind = TPortEvent::Error;
  e.Text = FPort.errorString().toStdString();
  Emit(e);
  // A vanished device keeps reporting errors until the port is closed.
  if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
    // The event went out first, so its handler may have closed the port already.
    FPoll.stop();
    if (FPort.isOpen()) FPort.close();
  }
}

}  // namespace lintel
