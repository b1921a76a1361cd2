// Handing a command with windows over to the window program beside vexa.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/Commands.h"
#include "platform/ProcessStart.h"

namespace vexa {

namespace {

// The pointer is null until InstallWindowCommands has run. As a static inside the function it is
// ready on the first call, whichever file that comes from.
TWindowCommandRun& Installed() {
  static TWindowCommandRun run = nullptr;
  return run;
}

}  // namespace

void InstallWindowCommands(TWindowCommandRun run) { Installed() = run; }

TWindowCommandRun InstalledWindowCommands() { return Installed(); }

int StartWindowProgram(const std::vector<std::string>& args) {
  const std::string folder = ExecutableFolder();
  const std::string program = (folder.empty() ? std::string(".") : folder) + "/" + kWindowProgramName;
  // All strings must be in place before their addresses are taken below, because a growing vector
  // moves them. The program's path comes first, as argv[0].
  std::vector<std::string> storage{program};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  // execv replaces the process without flushing its streams, so buffered output would be lost.
  std::cout.flush();
  std::cerr.flush();
  ::execv(program.c_str(), argv.data());
  // Reached only when execv failed, since it does not return on success.
  std::cerr << "vexa: cannot start the window program " << program << ": " << std::strerror(errno) << "\n";
  return kExitRefused;
}

}  // namespace vexa
