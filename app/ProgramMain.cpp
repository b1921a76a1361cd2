// The body of the vexa programs: the batch commands and, in the window program, the windows.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "ui/VexaDialogs.h"

namespace vexa {

int ProgramMain(int argc, char** argv) {
  // A worker thread's heap is made writable 4 MB at once when it is made, not a page at a time:
  // every step is a system call that makes the other threads' page faults wait.
  mallopt(M_TOP_PAD, 4 << 20);
  SetDialogBackend(std::make_shared<TConsoleDialogs>(false));
  std::vector<std::string> args(argv + 1, argv + argc);
  // The windows run the library, which frees what it holds as in any host.
  if (!args.empty() && args[0] == "--command") return RunCommandLine(args);
  std::unique_ptr<TCommandContext> kept;
  const int code = RunCommandLine(args, &kept);
  // A batch command has written and closed every file by now; freeing the document and the
  // plot job piece by piece would only cost time that the operating system saves at once.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace vexa
