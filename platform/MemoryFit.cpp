// Whether a job fits the memory this process can take.
#include "platform/MemoryFit.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/NumberText.h"
#include "platform/RegularFile.h"

namespace vexa {

namespace {

// Gathers separate estimates of the memory still free, keeps the smallest and compares a job's
// need with it. AvailableMemory asks a figure source for the setting, the machine's figure, the
// control groups and the process limits, and passes each through TakeSmaller, so a figure that
// cannot be read drops out instead of counting as zero. CheckMemoryFit pairs that result with the
// need, and MemoryRefusalText puts a refusal into words. The parsing helpers return views into the
// text they are given, so their callers keep that text alive.
class TSystemFigures : public TMemoryFigureSource {
 public:
  std::optional<std::string> ReadText(const std::string& path) const override {
    std::string text;
    int error = 0;
    if (ReadRegularFile(path, std::uint64_t(4) << 20, text, error) != TFileRead::Done) return std::nullopt;
    return text;
  }
  std::optional<std::uint64_t> SoftLimit(int resource) const override {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
  }
  std::optional<std::string> Environment(const char* name) const override {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

// Reads the leading digits and ignores the rest, so "21384716 kB" and a number before a line end
// both parse. A limit file holding "max" has no digits and gives nullopt, as does a number too
// large for 64 bits.
std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// The parts of text between the separators, empty ones left out.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(separator, at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// The number after "name" at the start of a line ("MemAvailable:   21384716 kB").
std::optional<std::uint64_t> LineValue(std::string_view text, std::string_view name) {
  for (std::string_view line : Split(text, '\n')) {
    // A plain prefix match at the line start, so callers include the colon or blank that ends the
    // name. The first matching line decides, even when no number follows.
    if (line.substr(0, name.size()) != name) continue;
    line.remove_prefix(name.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return WholeNumber(line);
  }
  return std::nullopt;
}

// The kernel's kB are 1024 bytes: 21384716 kB gives 21897949184.
std::optional<std::uint64_t> KilobyteValue(std::string_view text, std::string_view name) {
  const std::optional<std::uint64_t> kb = LineValue(text, name);
  if (!kb) return std::nullopt;
  return *kb * 1024;
}

// An empty value leaves smallest alone, but 0 is a real figure and wins.
void TakeSmaller(std::optional<std::uint64_t>& smallest, std::optional<std::uint64_t> value) {
  if (value && (!smallest || *value < *smallest)) smallest = value;
}

// The folder of this process's unified control group and the mount point above it.
struct TCgroupFolder {
  std::string Folder;
  std::string Mount;
};

// Joins two files: the "0::" line gives the group's path in the hierarchy, and mountinfo tells
// where that hierarchy is visible. With group "/a/b", mount root "/a" and mount point
// "/sys/fs/cgroup", the root is cut off and the folder is "/sys/fs/cgroup/b".
std::optional<TCgroupFolder> UnifiedCgroup(const TMemoryFigureSource& source) {
  const std::optional<std::string> groups = source.ReadText("/proc/self/cgroup");
  const std::optional<std::string> mounts = source.ReadText("/proc/self/mountinfo");
  if (!groups || !mounts) return std::nullopt;
  std::optional<std::string_view> group;
  for (std::string_view line : Split(*groups, '\n')) {
    if (line.substr(0, 3) == "0::") group = line.substr(3);
  }
  if (!group) return std::nullopt;
  for (std::string_view line : Split(*mounts, '\n')) {
    // id parent device root mount-point options [optional fields] - type source options
    const std::vector<std::string_view> words = Split(line, ' ');
    // The number of optional fields varies, so the file system type is found from the dash; root
    // and mount point come before them at fixed places.
    const auto dash = std::find(words.begin(), words.end(), "-");
    if (words.size() < 5 || dash == words.end() || dash + 1 == words.end() || *(dash + 1) != "cgroup2") continue;
    const std::string_view root = words[3];
    std::string_view inside = *group;
    if (root != "/") {
      if (inside.substr(0, root.size()) != root) continue;
      inside.remove_prefix(root.size());
    }
    const std::string mount(words[4]);
    // A bare "/" is not appended, so Folder equals Mount for the top group and the climb in
    // CgroupsRoom ends after one round.
    return TCgroupFolder{inside == "/" || inside.empty() ? mount : mount + std::string(inside), mount};
  }
  return std::nullopt;
}

// The room under one group's limit: its page cache, which the kernel drops before it swaps, does
// not count as used (as in the machine's available memory).
std::optional<std::uint64_t> CgroupRoom(const TMemoryFigureSource& source, const std::string& folder) {
  std::optional<std::uint64_t> limit;
  for (const char* file : {"/memory.max", "/memory.high"}) {
    if (const std::optional<std::string> text = source.ReadText(folder + file)) TakeSmaller(limit, WholeNumber(*text));
  }
  if (!limit) return std::nullopt;
  const std::optional<std::string> current = source.ReadText(folder + "/memory.current");
  const std::optional<std::string> stat = source.ReadText(folder + "/memory.stat");
  const std::optional<std::uint64_t> used = current ? WholeNumber(*current) : std::nullopt;
  // A limit without the usage says nothing about the room left, so the group then gives no figure.
  if (!used || !stat) return std::nullopt;
  const std::uint64_t cache = LineValue(*stat, "active_file ").value_or(0) + LineValue(*stat, "inactive_file ").value_or(0);
  // The figures are read one after another and may disagree; the comparisons keep the unsigned
  // subtractions from wrapping. With limit 1000, used 700 and cache 300, working is 400 and the
  // room 600.
  const std::uint64_t working = *used > cache ? *used - cache : 0;
  return *limit > working ? *limit - working : 0;
}

// The smallest room under the limits of the group and of every group above it.
std::optional<std::uint64_t> CgroupsRoom(const TMemoryFigureSource& source) {
  const std::optional<TCgroupFolder> group = UnifiedCgroup(source);
  if (!group) return std::nullopt;
  std::optional<std::uint64_t> room;
  std::string folder = group->Folder;
  while (true) {
    TakeSmaller(room, CgroupRoom(source, folder));
    // Folder begins with Mount, so comparing lengths is enough to stop at the mount point, after
    // its own limits were read. From "/sys/fs/cgroup/a/b" the rounds visit that folder,
    // "/sys/fs/cgroup/a" and "/sys/fs/cgroup".
    if (folder.size() <= group->Mount.size()) break;
    folder.erase(folder.rfind('/'));
  }
  return room;
}

// The room under a process limit, given the process's use of what it counts.
std::optional<std::uint64_t> ProcessRoom(const TMemoryFigureSource& source, int resource, std::string_view use) {
  const std::optional<std::uint64_t> limit = source.SoftLimit(resource);
  if (!limit) return std::nullopt;
  const std::optional<std::string> status = source.ReadText("/proc/self/status");
  const std::optional<std::uint64_t> used = status ? KilobyteValue(*status, use) : std::nullopt;
  if (!used) return std::nullopt;
  // Use can exceed a limit that was lowered later; the room is then 0, not a wrapped huge number.
  return *limit > *used ? *limit - *used : 0;
}

// The setting as bytes; nullopt for a text that is no size.
std::optional<std::uint64_t> SizeSetting(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'k': case 'K': unit = std::uint64_t(1) << 10; break;
      case 'm': case 'M': unit = std::uint64_t(1) << 20; break;
      case 'g': case 'G': unit = std::uint64_t(1) << 30; break;
      default: break;
    }
  }
  if (unit != 1) text.remove_suffix(1);
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Unlike WholeNumber, this demands that the digits fill the whole text: "4GB" ends in no known
  // unit and is refused, and so is a lone "G". The division tests for overflow before the
  // multiplication: with G the largest value accepted is 17179869183.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value > UINT64_MAX / unit)
    return std::nullopt;
  return value * unit;
}

}  // namespace

// The object is built on the first call, and later calls return the same one.
const TMemoryFigureSource& SystemMemoryFigures() {
  static const TSystemFigures figures;
  return figures;
}

std::optional<std::uint64_t> AvailableMemory(const TMemoryFigureSource& source) {
  const std::optional<std::string> setting = source.Environment(kMemoryLimitVariable);
  if (setting && *setting == "unlimited") return std::nullopt;
  std::optional<std::uint64_t> available;
  // A text that is no size is ignored as if the variable were not set. A valid size can lower the
  // result but not raise it: "64G" with 8 GB available still gives 8 GB.
  if (setting) TakeSmaller(available, SizeSetting(*setting));
  if (const std::optional<std::string> meminfo = source.ReadText("/proc/meminfo"))
    TakeSmaller(available, KilobyteValue(*meminfo, "MemAvailable:"));
  TakeSmaller(available, CgroupsRoom(source));
  TakeSmaller(available, ProcessRoom(source, RLIMIT_AS, "VmSize:"));
  TakeSmaller(available, ProcessRoom(source, RLIMIT_DATA, "VmData:"));
  return available;
}

TMemoryFit CheckMemoryFit(std::uint64_t fileBytes, double bytesPerFileByte, const TMemoryFigureSource& source) {
  TMemoryFit fit;
  // Rounded up so that part of a byte counts as a whole one: 3 bytes at 1.5 each need 5.
  fit.Needed = static_cast<std::uint64_t>(std::ceil(static_cast<double>(fileBytes) * bytesPerFileByte));
  fit.Available = AvailableMemory(source);
  return fit;
}

std::string MemoryAmountText(std::uint64_t bytes) {
  static const struct { std::uint64_t Unit; const char* Name; } units[] = {
      {std::uint64_t(1) << 30, " GB"}, {std::uint64_t(1) << 20, " MB"}, {std::uint64_t(1) << 10, " kB"}};
  // Largest unit first, so the first match is the right one: 160000000 is below 1 GB and becomes
  // "152.6 MB".
  for (const auto& u : units) {
    if (bytes >= u.Unit) return FixedDecimalText(static_cast<double>(bytes) / static_cast<double>(u.Unit), 1) + u.Name;
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string MemoryRefusalText(std::uint64_t fileBytes, const TMemoryFit& fit) {
  // Fits is true without Available, so a fit that fails has a value here and the 0 is not shown
  // for it.
  return "is " + MemoryAmountText(fileBytes) + " and needs about " + MemoryAmountText(fit.Needed) +
         " of memory, but only " + MemoryAmountText(fit.Available.value_or(0)) + " is available (" +
         kMemoryLimitVariable + "=unlimited skips this check)";
}

}  // namespace vexa
