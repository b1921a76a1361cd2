// The vexa program: the SVG document host and batch front end.
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "svghost/SvgDocument.h"
#include "ui/VexaDialogs.h"

VEXA_DEFINE_AUTOMATION_SERVER()

int main(int argc, char** argv) {
  vexa::SetDialogBackend(std::make_shared<vexa::TConsoleDialogs>(false));
  std::vector<std::string> args(argv + 1, argv + argc);
  return vexa::RunCommandLine(args);
}
