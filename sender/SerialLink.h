// The serial port behind a small interface, so the transfer can be driven by a real port or
// by a stand-in; and the port settings kept in COM.ini.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <functional>
#include <string>

namespace lintel {

// Port settings as stored in COM.ini, section "ComPort".
struct TComSettings {
  std::string Port = "ttyS0";       // a name under /dev or a full device path
  int BaudRate = 9600;
  int DataBits = 8;                 // 5 .. 8
  std::string StopBits = "1";       // "1", "1.5", "2"
  std::string Parity = "None";      // "None", "Even", "Odd", "Mark", "Space"
  std::string FlowControl = "None"; // "None", "Hardware", "Software"
};

// Missing or invalid values give the defaults above.
TComSettings LoadComSettings(const std::string& fileName);
bool StoreComSettings(const std::string& fileName, const TComSettings& settings);

enum class TPortEvent { Break, Cts, Dsr, Error, Ring, Rlsd, RxChar, LinesUnsupported };

struct TPortEventInfo {
  TPortEvent Kind = TPortEvent::Error;
  bool On = false;    // CTS, DSR, RLSD: the new line state
  bool Held = false;  // CTS, DSR off: transmission is held for that line
  long long Count = 0;  // RxChar: bytes received
  std::string Text;     // Error: what happened
};

enum class TWriteResult { Written, Abandoned, Failed };

class TSerialLink {
 public:
  virtual ~TSerialLink() = default;
  // Line changes and other port events.
  std::function<void(const TPortEventInfo&)> OnEvent;

  virtual void Configure(const TComSettings& settings) = 0;
  // Opens the port; false with the reason.
  virtual bool Open(std::string& error) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  // Writes one byte and waits until it has left. Between wait slices keepWaiting is asked;
  // false abandons the byte.
  virtual TWriteResult WriteByte(char c, const std::function<bool()>& keepWaiting,
                                 std::string& error) = 0;
  // Reads the modem lines now and reports changes.
  virtual void PollLines() = 0;
};

// The real port through Qt SerialPort. Modem lines are polled (every 20 ms while open and on
// request); a device that cannot report them counts as CTS on.
class TQtSerialLink : public QObject, public TSerialLink {
  Q_OBJECT
 public:
  explicit TQtSerialLink(QObject* parent = nullptr);
  ~TQtSerialLink() override;

  void Configure(const TComSettings& settings) override;
  bool Open(std::string& error) override;
  bool IsOpen() const override { return FPort.isOpen(); }
  void Close() override;
  TWriteResult WriteByte(char c, const std::function<bool()>& keepWaiting, std::string& error) override;
  void PollLines() override;

 private:
  void Emit(const TPortEventInfo& e) {
    if (OnEvent) OnEvent(e);
  }
  void OnReadyRead();
  void OnPortError(QSerialPort::SerialPortError error);

  QSerialPort FPort;
  QTimer FPoll;
  TComSettings FSettings;
  bool FLinesKnown = false;       // the device reports modem lines
  bool FFirstPoll = true;
  bool FOpening = false;
  int FLastLines = 0;
};

}  // namespace lintel
