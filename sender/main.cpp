// The serial sender: sends an HPGL file to a cutting plotter on a serial port.
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "sender/Form1.h"

namespace {

bool HasSetting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char* argv[]) {
  // Answered before any window exists, so that they work without a display.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << "Usage: lintel [FILE.plt]\n"
                 "Sends an HPGL file to a cutting plotter on a serial port, byte by byte with hardware\n"
                 "handshake. The window shows the file, the port settings and the progress; the port\n"
                 "settings live in <root>/ini/COM.ini.\n\n"
                 "  --help     show this text\n"
                 "  --version  show the version\n";
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "lintel " << VEXA_VERSION << "\n";
    return 0;
  }
  // Started by a batch cut on a machine without a display: send the job without a screen.
  const bool unattended = argc > 1 && !HasSetting("QT_QPA_PLATFORM") && !HasSetting("DISPLAY") && !HasSetting("WAYLAND_DISPLAY");
  if (unattended) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lintel"));
  const std::string argument = argc > 1 ? std::string(argv[1]) : std::string();
  lintel::TForm1 form(argument);
  form.SetUnattended(unattended);
  form.show();
  const int code = app.exec();
  return code != 0 ? code : form.ExitCode();
}
