// screens_entry OUTDIR SCALE: draws the settings window and the launcher panel of the plug-in
// library, hosted as vexa --command hosts them, on the bundled example document at the given
// window scale (screens_plot and screens_tools draw the tools' windows in their states).
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Commands.h"
#include "app/HostApplication.h"
#include "app/PlotterLibrary.h"
#include "platform/IniFile.h"
#include "platform/VexaRoot.h"
#include "svghost/SvgDocument.h"
#include "ui/VexaForm.h"
#include "ui/screens/ScreenCapture.h"

VEXA_DEFINE_AUTOMATION_SERVER()

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: screens_entry OUTDIR SCALE\n");
    return 2;
  }
  try {
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString scale = QString::fromLocal8Bit(argv[2]);
    vexa::EnsureWorkingFolders();
    vexa::TIniFile(vexa::MainConfigFile())
        .WriteInteger("Position", "FormScaleFactor", std::atoi(argv[2]));
    vexa::TCommandContext context;
    context.OpenDocument(VEXA_EXAMPLE_DOCUMENT, "");
    const auto library = vexa::TPlotterLibrary::Require();
    const auto app = vexa::CreateHostApplication();
    const struct {
      int Code;
      const char* Name;
    } windows[] = {{0, "settings"}, {8, "panel"}};
    bool all = true;
    for (const auto& w : windows)
      all = vexa::screens::CaptureWindowOf([&] { library->Call(w.Code, -1); }, out, QString::fromLatin1(w.Name),
                                           scale) && all;
    return all ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screens_entry: %s\n", e.what());
    return 1;
  }
}
