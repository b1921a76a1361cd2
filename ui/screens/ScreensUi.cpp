// screens_ui OUTDIR SCALE: draws the message dialogs every tool uses.
#include <QApplication>
#include <cstdio>

#include "ui/DialogFm.h"
#include "ui/screens/ScreenCapture.h"

// Opens an information box, a question and an input box in turn through CaptureWindowOf, which
// closes each once it is drawn, so the run needs no clicks.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: screens_ui OUTDIR SCALE\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString scale = QString::fromLocal8Bit(argv[2]);
  vexa::TQtDialogs dialogs;
  bool all = vexa::screens::CaptureWindowOf([&] { dialogs.ShowInfo("Select objects!"); }, out,
                                            QStringLiteral("dialog-info"), scale);
  // The capture stands left of && so that a failed earlier picture does not skip this one; the
  // exit code still becomes 1.
  all = vexa::screens::CaptureWindowOf(
            [&] { dialogs.ShowMessageDlg("The job is wider than the media. Cut anyway?", "Vexa", 2); }, out,
            QStringLiteral("dialog-question"), scale) && all;
  all = vexa::screens::CaptureWindowOf([&] { dialogs.InputValue("Vexa", "Enter profile name", "Vinyl 60 cm"); },
                                       out, QStringLiteral("dialog-input"), scale) && all;
  return all ? 0 : 1;
}
