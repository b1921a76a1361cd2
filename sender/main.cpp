// The serial sender: sends an HPGL file to a cutting plotter on a serial port.
#include <QApplication>

#include "sender/Form1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lintel"));
  const std::string argument = argc > 1 ? std::string(argv[1]) : std::string();
  lintel::TForm1 form(argument);
  form.show();
  const int code = app.exec();
  return code != 0 ? code : form.ExitCode();
}
