// bench_cut [--sizes N,N,...] [--work DIR] [--repeat R] [--vexa PROGRAM] [--style compact|drawing]: runs
// `vexa cut` on generated sign lettering (compact, or written as a drawing program writes it) of
// 1 000, 10 000 and 100 000 glyph paths in every sorting and start-point mode and prints the
// wall time and peak memory of each run (the child's ru_maxrss), beside the parse floor (the
// file read at once, parsed in place by pugixml and every path's numbers scanned) and the host's
// own open-and-walk (vexa info). With --repeat the fastest of R runs is shown. Run it under
// taskset to measure on fewer cores: the children inherit the affinity. --vexa measures another
// build of the program on the same files.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TChild {
  int Code = -1;
  double Seconds = 0;
  double CpuSeconds = 0;  // user + system time of the child
  double PeakMB = 0;
};

// Runs a program with its output thrown away; the time and peak memory are the child's own.
TChild Run(const std::vector<std::string>& args, const std::string& root) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("VEXA_ROOT=", 0) != 0) env.emplace_back(*e);
  }
  env.push_back("VEXA_ROOT=" + root);
  std::vector<char*> cenv, cargs;
  for (std::string& s : env) cenv.push_back(s.data());
  cenv.push_back(nullptr);
  std::vector<std::string> a = args;
  for (std::string& s : a) cargs.push_back(s.data());
  cargs.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  TChild c;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data()) != 0) return c;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  c.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  c.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  c.PeakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  c.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  posix_spawn_file_actions_destroy(&actions);
  return c;
}

struct TMode {
  const char* Name;
  const char* Profile;
};

// Sums every number of a path's data, as the least a reader of the file must do with it.
double ScanNumbers(const char* d) {
  double sum = 0;
  const char* end = d + std::char_traits<char>::length(d);
  while (d < end) {
    const char c = *d;
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
      double v = 0;
      const auto r = std::from_chars(d + (c == '+'), end, v);
      if (r.ec == std::errc() && r.ptr > d) {
        sum += v;
        d = r.ptr;
        continue;
      }
    }
    ++d;
  }
  return sum;
}

// The parse floor: the file read with one read, parsed in place, every path's numbers scanned.
// Returns the seconds taken; checksum keeps the scan from being optimised away.
double ParseFloor(const fs::path& svg, double& checksum) {
  const auto start = Clock::now();
  std::FILE* f = std::fopen(svg.c_str(), "rb");
  if (!f) return -1;
  const std::size_t size = static_cast<std::size_t>(fs::file_size(svg));
  void* buffer = pugi::get_memory_allocation_function()(size);
  const std::size_t got = std::fread(buffer, 1, size, f);
  std::fclose(f);
  pugi::xml_document doc;
  if (got != size || !doc.load_buffer_inplace_own(buffer, size)) return -1;
  checksum = 0;
  for (pugi::xml_node n = doc.first_child(); n;) {
    if (std::strcmp(n.name(), "path") == 0) checksum += ScanNumbers(n.attribute("d").value());
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling()) n = n.parent();
    if (n) n = n.next_sibling();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* Profiles =
    "[none]\nCurveQualityCombo=1\n"
    "[block]\nCurveQualityCombo=1\nSortCombo=1\nSortBlockHeight=100\n"
    "[optimized]\nCurveQualityCombo=1\nSortCombo=2\nSortBlockHeight=100\n"
    "[angle]\nCurveQualityCombo=1\nChangeFirstPointCombo=1\n"
    "[distance]\nCurveQualityCombo=1\nChangeFirstPointCombo=2\n"
    "[everything]\nCurveQualityCombo=1\nSortCombo=2\nSortBlockHeight=100\nChangeFirstPointCombo=1\n"
    "CloseCurve=1\nCloseCurveVal=1\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {1000, 10000, 100000};
  fs::path work = fs::temp_directory_path() / "vexa-bench-cut";
  int repeat = 1;
  std::string vexa = VEXA_EXE;
  std::string style = "compact";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--sizes") {
      sizes.clear();
      std::string list = argv[i + 1];
      std::size_t pos = 0;
      while (pos <= list.size()) {
        const std::size_t comma = std::min(list.find(',', pos), list.size());
        sizes.push_back(std::atol(list.substr(pos, comma - pos).c_str()));
        pos = comma + 1;
      }
    } else if (opt == "--work") {
      work = argv[i + 1];
    } else if (opt == "--vexa") {
      vexa = argv[i + 1];
    } else if (opt == "--style" && (std::string(argv[i + 1]) == "compact" || std::string(argv[i + 1]) == "drawing")) {
      style = argv[i + 1];
    } else if (opt == "--repeat") {
      repeat = std::max(1, std::atoi(argv[i + 1]));
    } else {
      std::fprintf(stderr, "Usage: bench_cut [--sizes N,N,...] [--work DIR] [--repeat R] [--vexa PROGRAM] "
                           "[--style compact|drawing]\n");
      return 2;
    }
  }
  const fs::path root = work / "root";
  fs::create_directories(root / "ini" / "AI" / "Plot");
  std::ofstream(root / "ini" / "AI" / "Plot" / "DARED4.ini") << "[FILE]\nHPGLDEV=,\nRotateAxis=0\nMediaWidth=3000\n";
  std::ofstream(root / "ini" / "AI" / "Plot" / "RIVOPROFILESR4.ini") << Profiles;

  const std::vector<TMode> modes = {{"no sorting, start unchanged", "none"},
                                    {"block", "block"},
                                    {"block with optimization", "optimized"},
                                    {"first point by angle", "angle"},
                                    {"first point by distance", "distance"},
                                    {"optimized + angle + overlap", "everything"}};
  std::printf("vexa cut on generated lettering, %s (FILE plotter, quality \"good\", band 100 mm)\n", style.c_str());
  for (const long n : sizes) {
    const fs::path svg = work / ("lettering_" + (style == "compact" ? "" : style + "_") + std::to_string(n) + ".svg");
    const TChild gen = Run({VEXA_GEN, std::to_string(n), svg.string(), "--style", style}, root.string());
    if (gen.Code != 0) {
      std::fprintf(stderr, "bench_cut: the generator failed for %ld paths\n", n);
      return 1;
    }
    double parse = 1e300;
    double checksum = 0;
    for (int k = 0; k < std::max(3, repeat); ++k) {
      const double t = ParseFloor(svg, checksum);
      if (t < 0) {
        std::fprintf(stderr, "bench_cut: cannot parse %s\n", svg.c_str());
        return 1;
      }
      parse = std::min(parse, t);
    }
    const double svgMB = static_cast<double>(fs::file_size(svg)) / 1e6;
    std::printf("\n%ld glyph paths (%.1f MB of SVG); parse floor %.3f s (checksum %.6g)\n", n, svgMB, parse,
                checksum);
    // The fastest of the repeated runs: the least disturbed by other work on the machine.
    auto best = [repeat, &root](const std::vector<std::string>& args) {
      TChild b = Run(args, root.string());
      for (int k = 1; k < repeat; ++k) {
        const TChild c = Run(args, root.string());
        if (c.Seconds < b.Seconds) b = c;
      }
      return b;
    };
    const TChild info = best({vexa, "info", svg.string()});
    std::printf("  %-30s %8.3f s wall %8.3f s cpu %8.1f MB peak  %6.1f x floor\n", "vexa info (open and walk)",
                info.Seconds, info.CpuSeconds, info.PeakMB, info.Seconds / parse);
    for (const TMode& m : modes) {
      const TChild c = best({vexa, "cut", svg.string(), "--plotter", "FILE", "--profile", m.Profile});
      std::printf("  %-30s %8.3f s wall %8.3f s cpu %8.1f MB peak (%4.1f x SVG)  %6.1f x floor  %5.2f x info%s\n",
                  m.Name, c.Seconds, c.CpuSeconds, c.PeakMB, c.PeakMB * 1048576.0 / 1e6 / svgMB,
                  c.Seconds / parse, c.Seconds / info.Seconds, c.Code == 0 ? "" : "  (FAILED)");
    }
  }
  return 0;
}
