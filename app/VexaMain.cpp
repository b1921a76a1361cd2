// The vexa program: the SVG document host and batch front end.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "svghost/SvgDocument.h"
#include "ui/VexaDialogs.h"

VEXA_DEFINE_AUTOMATION_SERVER()

int main(int argc, char** argv) {
  // The heaps of worker threads grow in steps of 4 MB instead of 128 KB: every step is a
  // system call that makes the other threads' page faults wait.
  mallopt(M_TOP_PAD, 4 << 20);
  vexa::SetDialogBackend(std::make_shared<vexa::TConsoleDialogs>(false));
  std::vector<std::string> args(argv + 1, argv + argc);
  // The windows run the library, which frees what it holds as in any host.
  if (!args.empty() && args[0] == "--command") return vexa::RunCommandLine(args);
  std::unique_ptr<vexa::TCommandContext> kept;
  const int code = vexa::RunCommandLine(args, &kept);
  // A batch command has written and closed every file by now; freeing the document and the
  // plot job piece by piece would only cost time that the operating system saves at once.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
