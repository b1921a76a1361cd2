// The window program: vexa's commands with windows (the document window, the library's windows
// and the preview drawing), started by vexa in its place; it runs the batch commands as well.
#include "app/Commands.h"
#include "svghost/SvgDocument.h"

VEXA_DEFINE_AUTOMATION_SERVER()

namespace {

int RunWindowCommand(const char* name, vexa::TCommandContext& context, std::vector<std::string> args) {
  const std::string command = name;
  if (command == "open") return vexa::RunOpen(context, std::move(args));
  if (command == "preview") return vexa::RunPreview(context, std::move(args));
  return vexa::RunCommandWindow(context, std::move(args));
}

}  // namespace

int main(int argc, char** argv) {
  vexa::InstallWindowCommands(&RunWindowCommand);
  return vexa::ProgramMain(argc, argv);
}
