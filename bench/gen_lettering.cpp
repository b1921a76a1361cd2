// vexa_gen_lettering N OUT.svg [--seed S]: writes an SVG of N glyph-like lettering paths.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/LetteringGenerator.h"

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--seed")) {
    std::fprintf(stderr, "Usage: vexa_gen_lettering N OUT.svg [--seed S]\n");
    return 2;
  }
  char* end = nullptr;
  const long count = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || count < 1) {
    std::fprintf(stderr, "vexa_gen_lettering: N must be a positive integer\n");
    return 2;
  }
  unsigned long long seed = 1;
  if (argc == 5) {
    seed = std::strtoull(argv[4], &end, 10);
    if (*end != '\0') {
      std::fprintf(stderr, "vexa_gen_lettering: the seed must be an integer\n");
      return 2;
    }
  }
  if (!vexa::bench::WriteLettering(argv[2], count, seed)) {
    std::fprintf(stderr, "vexa_gen_lettering: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
