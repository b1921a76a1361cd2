// A program that writes files through the platform layer as a run of the product would, for the
// tests that need several processes at once or a process killed half-way.
//   platform_file_probe ini FILE direct|memory PREFIX COUNT
//     COUNT updates, each one key PREFIX<i>=<i> in section S through a new INI object
//   platform_file_probe hold FILE READY
//     starts a new content of FILE, writes part of it, creates READY and waits to be killed
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "ini" && argc == 6) {
    const std::string file = argv[2];
    const bool direct = std::string(argv[3]) == "direct";
    const int count = std::atoi(argv[5]);
    for (int i = 0; i < count; ++i) {
      const std::string key = argv[4] + std::to_string(i);
      if (direct) {
        vexa::TIniFile(file).WriteInteger("S", key, i);
      } else {
        vexa::TMemIniFile ini(file);
        ini.WriteInteger("S", key, i);
        if (!ini.UpdateFile()) return 1;
      }
    }
    return 0;
  }
  if (mode == "hold" && argc == 4) {
    vexa::TAtomicFile file(argv[2]);
    if (!file.Write("a new content, half written")) return 1;
    std::ofstream(argv[3]) << "ready";
    while (true) ::pause();
  }
  return 2;
}
