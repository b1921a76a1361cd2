// The memory each command takes at its peak for each byte of its document's file.
#include "app/DocumentMemoryNeed.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/MemoryFit.h"

namespace vexa {

namespace {

// A command, or the command with one word among its arguments (an option, also as --name=VALUE,
// or a window's code).
struct TMemoryFactor {
  const char* Command;
  const char* Word;  // nullptr: any arguments
  double Factor;
};

// Peak resident memory divided by the SVG file's size, measured on generated lettering of
// 100 000 glyphs (16 MB) and rounded up; the ratios of 1 000 000 glyphs (160 MB) are a little
// lower (bench/memory-factors.sh prints them). A window's figure holds its heaviest button. A
// change that makes a command take less memory lowers its line here.
constexpr TMemoryFactor kFactors[] = {
    {"info", nullptr, 11},      // 10.1 (1 000 000 glyphs: 9.0)
    {"info", "--job", 29},      // 28.3 (27.0)
    {"cut", nullptr, 20},       // 19.7 (18.4), every sorting and start point
    {"cut", "--align", 29},     // 28.4: the groups' boxes are flattened first
    {"cut", "--size", 29},      // 28.4
    {"preview", nullptr, 30},   // 28.8, with the knife way 29.4 (27.1, 27.7)
    {"estimate", nullptr, 34},  // 33.3 (32.0)
    {"weed", nullptr, 45},      // lines 44.4 (42.6)
    {"weed", "--boxes", 53},    // 52.4 (50.3)
    {"open", nullptr, 41},      // the drawn document 40.5 (38.0)
    {"--command", nullptr, 11}, // the settings window 10.9
    {"--command", "1", 38},     // Print/Cut from the plot window 37.9
    {"--command", "5", 35},     // the time and cost window 34.4
    {"--command", "6", 75},     // the weeding window with lines 62.8, then boxes 74.2
    {"--command", "8", 75},     // the panel runs any of the windows
};

bool HasWord(const std::vector<std::string>& args, const std::string& word) {
  return std::any_of(args.begin() + 1, args.end(), [&word](const std::string& a) {
    return a == word || (a.size() > word.size() && a.compare(0, word.size(), word) == 0 && a[word.size()] == '=');
  });
}

}  // namespace

double DocumentMemoryFactor(const std::vector<std::string>& args) {
  double factor = 0;
  if (args.empty()) return factor;
  for (const TMemoryFactor& f : kFactors) {
    if (args[0] != f.Command) continue;
    if (f.Word == nullptr || HasWord(args, f.Word))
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
