// The memory check through figures given by the test: the machine's available memory, control
// group limits, process limits, the setting, and figures that cannot be read.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/MemoryFit.h"

namespace vexa {
namespace {

// Stands in for the real machine: what the memory check asks for is looked up in three maps that
// the test fills. A missing entry comes back as nullopt, which is how a case plays an unreadable
// file, an absent limit or an unset variable. Nothing is read from the host, so the results don't
// depend on where the test runs.
class TGivenFigures : public TMemoryFigureSource {
 public:
  std::optional<std::string> ReadText(const std::string& path) const override { return Find(Files, path); }
  std::optional<std::uint64_t> SoftLimit(int resource) const override {
    const auto found = Limits.find(resource);
    if (found == Limits.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> Environment(const char* name) const override { return Find(Variables, name); }

  std::map<std::string, std::string> Files;
  std::map<int, std::uint64_t> Limits;
  std::map<std::string, std::string> Variables;

 private:
  static std::optional<std::string> Find(const std::map<std::string, std::string>& map, const std::string& key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    return found->second;
  }
};

constexpr std::uint64_t kKb = 1024;
constexpr std::uint64_t kMb = 1024 * kKb;

// 8388608 kB is 8192 MB. The total and free figures differ from it, so taking the wrong line would
// change the results.
const std::string kMemInfo8Gb = "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    8388608 kB\n";
// The root mount has no optional field before the dash and the cgroup2 mount has one (shared:9),
// so the file system type can't be found by counting fields from the left.
const std::string kUnifiedMount = "25 1 0:23 / / rw - ext4 /dev/vda rw\n"
                                  "30 25 0:26 / /sys/fs/cgroup rw,nosuid shared:9 - cgroup2 cgroup2 rw\n";
const std::string kGroup = "/sys/fs/cgroup/user.slice/app.scope";
const std::string kParent = "/sys/fs/cgroup/user.slice";

// A machine with 8 GB available, in the group user.slice/app.scope of a unified hierarchy.
TGivenFigures Machine() {
  TGivenFigures f;
  f.Files["/proc/meminfo"] = kMemInfo8Gb;
  f.Files["/proc/self/cgroup"] = "0::/user.slice/app.scope\n";
  f.Files["/proc/self/mountinfo"] = kUnifiedMount;
  // In use are 200 MB of address space (204800 kB) and 20 MB of data (20480 kB); the process limit
  // cases subtract these.
  f.Files["/proc/self/status"] = "Name:\tvexa\nVmSize:\t  204800 kB\nVmData:\t   20480 kB\n";
  return f;
}

TEST(MemoryFit, AvailableIsTheSmallestFigureThatCanBeRead) {
  struct TCase {
    const char* Name;
    std::function<void(TGivenFigures&)> Change;
    // nullopt means that no figure is known, which is not the same as 0, a known figure with
    // nothing left.
    std::optional<std::uint64_t> Available;
  };
  const TCase cases[] = {
      {"only the machine's figure", [](TGivenFigures&) {}, 8192 * kMb},
      {"nothing readable", [](TGivenFigures& f) { f.Files.clear(); }, std::nullopt},
      {"no MemAvailable line (an old kernel)",
       [](TGivenFigures& f) { f.Files["/proc/meminfo"] = "MemTotal: 16000000 kB\nMemFree: 100 kB\n"; }, std::nullopt},
      {"MemAvailable not a number", [](TGivenFigures& f) { f.Files["/proc/meminfo"] = "MemAvailable: lots\n"; },
       std::nullopt},
      {"the group's limit, its droppable page cache not counted as used",
       [](TGivenFigures& f) {
         // Limit 1024 MB, charged 512 MB, of which 128 + 256 MB is file cache. That leaves 128 MB
         // really used, and 1024 - 128 = 896 MB.
         f.Files[kGroup + "/memory.max"] = "1073741824\n";
         f.Files[kGroup + "/memory.current"] = "536870912\n";
         f.Files[kGroup + "/memory.stat"] = "anon 134217728\nactive_file 134217728\ninactive_file 268435456\n";
       },
       896 * kMb},
      {"no limit on the group, one on its parent",
       [](TGivenFigures& f) {
         // "max" sets no limit here, so the parent decides: 2048 MB less 1024 MB in use.
         f.Files[kGroup + "/memory.max"] = "max\n";
         f.Files[kGroup + "/memory.current"] = "1\n";
         f.Files[kGroup + "/memory.stat"] = "anon 1\n";
         f.Files[kParent + "/memory.max"] = "2147483648\n";
         f.Files[kParent + "/memory.current"] = "1073741824\n";
         f.Files[kParent + "/memory.stat"] = "anon 1073741824\n";
       },
       1024 * kMb},
      {"memory.high below memory.max",
       [](TGivenFigures& f) {
         // The lower of the two limits counts: 1024 MB from memory.high rather than 2048 MB from
         // memory.max.
         f.Files[kGroup + "/memory.max"] = "2147483648\n";
         f.Files[kGroup + "/memory.high"] = "1073741824\n";
         f.Files[kGroup + "/memory.current"] = "0\n";
         f.Files[kGroup + "/memory.stat"] = "anon 0\n";
       },
       1024 * kMb},
      {"a group already over its limit",
       [](TGivenFigures& f) {
         // 1 MB allowed and 2 MB used must stop at 0; a plain unsigned subtraction would wrap
         // round to a huge amount.
         f.Files[kGroup + "/memory.max"] = "1048576\n";
         f.Files[kGroup + "/memory.current"] = "2097152\n";
         f.Files[kGroup + "/memory.stat"] = "anon 2097152\n";
       },
       0},
      {"a limit whose use cannot be read",
       [](TGivenFigures& f) { f.Files[kGroup + "/memory.max"] = "1048576\n"; }, 8192 * kMb},
      {"a limit whose page cache cannot be read",
       [](TGivenFigures& f) {
         // Without memory.stat the droppable part of the 2 MB is unknown, so the group's limit is
         // left out instead of giving 0.
         f.Files[kGroup + "/memory.max"] = "1048576\n";
         f.Files[kGroup + "/memory.current"] = "2097152\n";
       },
       8192 * kMb},
      {"the unified hierarchy mounted beside the memory controller (no memory files)",
       [](TGivenFigures& f) {
         // The process is at the root of the unified hierarchy, and no memory files are given
         // below that mount, so only the machine's figure remains.
         f.Files["/proc/self/cgroup"] = "4:memory:/user.slice\n0::/\n";
         f.Files["/proc/self/mountinfo"] = "46 36 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n";
       },
       8192 * kMb},
      {"a group mounted from below its root (a container)",
       [](TGivenFigures& f) {
         // The mount shows the hierarchy from /machine down, so that prefix has to come off the
         // group's path: /machine/box is found at /sys/fs/cgroup/box.
         f.Files["/proc/self/cgroup"] = "0::/machine/box\n";
         f.Files["/proc/self/mountinfo"] = "30 25 0:26 /machine /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
         f.Files["/sys/fs/cgroup/box/memory.max"] = "536870912\n";
         f.Files["/sys/fs/cgroup/box/memory.current"] = "0\n";
         f.Files["/sys/fs/cgroup/box/memory.stat"] = "anon 0\n";
       },
       512 * kMb},
      {"the data limit less the data in use",
       [](TGivenFigures& f) { f.Limits[RLIMIT_DATA] = 100 * kMb; }, 80 * kMb},
      {"the address space limit less the address space in use",
       [](TGivenFigures& f) { f.Limits[RLIMIT_AS] = 300 * kMb; }, 100 * kMb},
      {"a process limit whose use cannot be read",
       [](TGivenFigures& f) {
         // The limit is known but the address space in use is not, so no remainder can be worked
         // out and the limit is left out.
         f.Limits[RLIMIT_AS] = 300 * kMb;
         f.Files.erase("/proc/self/status");
       },
       8192 * kMb},
      {"the setting in kilobytes", [](TGivenFigures& f) { f.Variables[kMemoryLimitVariable] = "64k"; }, 64 * kKb},
      {"the setting in bytes, above the machine's figure",
       [](TGivenFigures& f) { f.Variables[kMemoryLimitVariable] = "99999999999"; }, 8192 * kMb},
      {"a setting that is no size is not used",
       [](TGivenFigures& f) { f.Variables[kMemoryLimitVariable] = "4GB"; }, 8192 * kMb},
      {"unlimited turns the check off",
       [](TGivenFigures& f) {
         // The data limit of 1 byte would leave nothing available; the nullopt result shows that
         // "unlimited" overrides the other figures as well.
         f.Variables[kMemoryLimitVariable] = "unlimited";
         f.Limits[RLIMIT_DATA] = 1;
       },
       std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case starts from a fresh machine, so one case's changes can't reach the next.
    TGivenFigures figures = Machine();
    c.Change(figures);
    EXPECT_EQ(AvailableMemory(figures), c.Available);
  }
}

TEST(MemoryFit, AJobIsRefusedOnlyWhenItsNeedIsAboveWhatIsKnownToBeAvailable) {
  TGivenFigures figures = Machine();
  // 1000 bytes is far below the machine's 8 GB, so the setting is the smallest figure and fixes
  // what is available for every row.
  figures.Variables[kMemoryLimitVariable] = "1000";
  struct TCase {
    std::uint64_t FileBytes;
    double Factor;
    std::uint64_t Needed;
    bool Fits;
  };
  // Need is file size times factor, rounded up: 3 x 2.5 = 7.5 becomes 8. Need equal to the
  // available amount still fits. The last row, 2 GB x 63, goes well past 32 bits and must not be
  // cut short.
  const TCase cases[] = {
      {50, 20, 1000, true},   // exactly what is available
      {51, 20, 1020, false},
      {3, 2.5, 8, true},      // a part of a byte is a whole byte
      {0, 53, 0, true},
      {std::uint64_t(2) << 30, 63, 135291469824, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.FileBytes) + " bytes at " + std::to_string(c.Factor));
    const TMemoryFit fit = CheckMemoryFit(c.FileBytes, c.Factor, figures);
    EXPECT_EQ(fit.Needed, c.Needed);
    EXPECT_EQ(fit.Available, 1000u);
    EXPECT_EQ(fit.Fits(), c.Fits);
  }
  // Figures that cannot be read never refuse.
  EXPECT_TRUE(CheckMemoryFit(std::uint64_t(2) << 30, 63, TGivenFigures()).Fits());
}

TEST(MemoryFit, AmountsReadAsPeopleReadThem) {
  // The units step by 1024, with one decimal from kB upwards: 160061212 / 1048576 is about 152.65
  // and shows as 152.6 MB. Below 1024 the count is exact, and 1 takes the singular.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 bytes"},          {1, "1 byte"},
      {1023, "1023 bytes"},    {1024, "1.0 kB"},
      {1536, "1.5 kB"},        {160061212, "152.6 MB"},
      {3 * (kMb << 10), "3.0 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(MemoryAmountText(bytes), text) << bytes;
}

}  // namespace
}  // namespace vexa
