// The memory each command takes at its peak for each byte of its document's file.
#include "app/DocumentMemoryNeed.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/MemoryFit.h"

namespace vexa {

namespace {

// A command's own line, or the line of one word among its arguments (an option, also as
// --name=VALUE, or a window's code), which replaces the own line when the word is given.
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
    {"info", nullptr, 8},       // 7.4 (1 000 000 glyphs: 7.1)
    {"info", "--job", 22},      // 21.6 (21.1)
    {"cut", nullptr, 10},       // 9.2 (8.6), every sorting and start point, also with --align
                                // or --size (8.5, 8.7; 7.2): the groups' boxes keep no points
    {"preview", nullptr, 24},   // 22.9, with the knife way 23.8 (21.3, 22.0)
    {"estimate", nullptr, 8},   // 7.4 (5.8): each shape is measured as it is read
    {"weed", nullptr, 22},      // the larger of its two ways
    {"weed", "--lines", 22},    // 20.9 (19.9)
    {"weed", "--boxes", 11},    // 10.3 (9.5), the selection read on the cores
    {"open", nullptr, 41},      // the drawn document 40.0 (37.5)
    {"--command", nullptr, 11}, // the settings window 10.4 (8.4)
    {"--command", "1", 35},     // the plot window 29.1, with its Print/Cut 34.6
    {"--command", "5", 25},     // the time and cost window 24.1
    {"--command", "6", 57},     // the weeding window with lines 50.7, then boxes 56.9
    {"--command", "8", 57},     // the panel runs any of the windows
};

bool HasWord(const std::vector<std::string>& args, const std::string& word) {
  return std::any_of(args.begin() + 1, args.end(), [&word](const std::string& a) {
    return a == word || (a.size() > word.size() && a.compare(0, word.size(), word) == 0 && a[word.size()] == '=');
  });
}

}  // namespace

double DocumentMemoryFactor(const std::vector<std::string>& args) {
  // The lines of the words given, the largest of them, else the command's own line.
  double own = 0;
  double words = 0;
  if (args.empty()) return own;
  for (const TMemoryFactor& f : kFactors) {
    if (args[0] != f.Command) continue;
    if (f.Word == nullptr) own = f.Factor;
    else if (HasWord(args, f.Word)) words = std::max(words, f.Factor);
  }
  return words > 0 ? words : own;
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
