// vexa_gen_lettering N OUT.svg [--seed S] [--style compact|drawing]: writes an SVG of N glyph-like
// lettering paths, compact or written the way a drawing program writes text converted to paths.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/LetteringGenerator.h"

namespace {

int Usage() {
  std::fprintf(stderr, "Usage: vexa_gen_lettering N OUT.svg [--seed S] [--style compact|drawing]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) return Usage();
  char* end = nullptr;
  const long count = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || count < 1) {
    std::fprintf(stderr, "vexa_gen_lettering: N must be a positive integer\n");
    return 2;
  }
  unsigned long long seed = 1;
  auto style = vexa::bench::TLetteringStyle::Compact;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--seed") {
      seed = std::strtoull(value.c_str(), &end, 10);
      if (*end != '\0' || value.empty()) {
        std::fprintf(stderr, "vexa_gen_lettering: the seed must be an integer\n");
        return 2;
      }
    } else if (option == "--style" && (value == "compact" || value == "drawing")) {
      style = value == "drawing" ? vexa::bench::TLetteringStyle::DrawingProgram : vexa::bench::TLetteringStyle::Compact;
    } else {
      return Usage();
    }
  }
  if (!vexa::bench::WriteLettering(argv[2], count, seed, style)) {
    std::fprintf(stderr, "vexa_gen_lettering: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
