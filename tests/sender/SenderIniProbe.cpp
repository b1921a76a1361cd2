// A program that updates one of the sender's settings files as the sender does, for the tests
// with several writers at once or a writer killed half-way.
//   sender_ini_probe FILE PREFIX COUNT
//     COUNT updates, each one key PREFIX<i>=<i> in section S through a new settings object;
//     a COUNT of 0 goes on until the program is killed
#include <cstdlib>
#include <string>

#include "sender/SenderIni.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string file = argv[1];
  const long count = std::atol(argv[3]);
  for (long i = 0; count == 0 || i < count; ++i) {
    const std::string key = argv[2] + std::to_string(count == 0 ? i % 50 : i);
    if (!lintel::TSenderIni(file).WriteInteger("S", key, static_cast<int>(i))) return 1;
  }
  return 0;
}
