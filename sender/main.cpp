// The serial sender: sends an HPGL file to a cutting plotter on a serial port.
#include <QApplication>

#include <cstring>
#include <iostream>

#include "sender/Form1.h"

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
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lintel"));
  const std::string argument = argc > 1 ? std::string(argv[1]) : std::string();
  lintel::TForm1 form(argument);
  form.show();
  const int code = app.exec();
  return code != 0 ? code : form.ExitCode();
}
