// The memory each command takes at its peak for each byte of its document's file.
#include "app/DocumentMemoryNeed.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/MemoryFit.h"

namespace vexa {

namespace {

// A command, or the command with one word among its arguments (an option, a window's code).
struct TMemoryFactor {
  const char* Command;
  const char* Word;  // nullptr: any arguments
  double Factor;
};

// Peak resident memory divided by the SVG file's size, measured on generated lettering of
// 100 000 glyphs (16 MB; the ratios of 1 000 000 glyphs are a little lower) and rounded up. A
// change that makes a command take less memory lowers its line here.
constexpr TMemoryFactor kFactors[] = {
    {"info", nullptr, 11},      {"info", "--job", 29},       {"cut", nullptr, 20},
    {"preview", nullptr, 30},   {"estimate", nullptr, 34},   {"weed", nullptr, 45},
    {"weed", "--boxes", 53},    {"open", nullptr, 41},       {"--command", nullptr, 11},
    {"--command", "1", 30},     {"--command", "5", 35},      {"--command", "6", 63},
    {"--command", "8", 63},  // the panel runs any of the windows
};

}  // namespace

double DocumentMemoryFactor(const std::vector<std::string>& args) {
  double factor = 0;
  if (args.empty()) return factor;
  for (const TMemoryFactor& f : kFactors) {
    if (args[0] != f.Command) continue;
    if (f.Word == nullptr || std::find(args.begin() + 1, args.end(), f.Word) != args.end())
      factor = std::max(factor, f.Factor);
  }
  return factor;
}

std::string WindowCommandMemoryRefusal(const std::string& fileName, int code) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
  if (ec) return std::string();
  const double beyond = DocumentMemoryFactor({"--command", std::to_string(code)}) - DocumentMemoryFactor({"--command"});
  const TMemoryFit fit = CheckMemoryFit(size, beyond, SystemMemoryFigures());
  if (fit.Fits()) return std::string();
  return fileName + ": " + MemoryRefusalText(size, fit);
}

}  // namespace vexa
