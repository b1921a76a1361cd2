// Loads lettering documents of 1 000, 10 000 and 100 000 paths through the SVG host and walks
// every path point through the automation interface; compares with pugixml parsing alone.
// Each measurement runs in its own child process so that its peak memory is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bench/BenchSupport.h"
#include "bench/LetteringGenerator.h"
#include "svghost/SvgDocument.h"

namespace {

using vexa::bench::Seconds;

// What one walk has met. Sum is not printed; it only gives the coordinates that are read a place
// to go.
struct TWalk {
  long Items = 0;
  long Points = 0;
  double Sum = 0;
};

// Counts the item itself, then descends by its type, so a compound path of two paths adds three to
// Items. Items of other types are counted but add no points.
void Walk(ai::PageItem& item, TWalk& w) {
  ++w.Items;
  w.Sum += item.Width() + item.Position()[1];
  switch (item.PageItemType()) {
    case ai::aiGroup: {
      auto items = item.AsGroup().PageItems();
      // The automation collections count from 1, so the last index is Count() itself.
      for (int i = 1; i <= items->Count(); ++i) Walk(*items->Item(i), w);
      break;
    }
    case ai::aiCompoundPath: {
      auto paths = item.AsCompoundPath().PathItems();
      for (int i = 1; i <= paths->Count(); ++i) Walk(*paths->Item(i), w);
      break;
    }
    case ai::aiPath: {
      auto points = item.AsPath().PathPoints();
      const int n = points->Count();
      for (int i = 1; i <= n; ++i) {
        auto p = points->Item(i);
        w.Sum += p->Anchor()[0] + p->LeftDirection()[1] + p->RightDirection()[0];
        ++w.Points;
      }
      break;
    }
    default:
      break;
  }
}

// Runs body in a child process; prints its line with the child's peak memory.
template <typename F>
void Measure(const char* label, F body) {
  // Text still waiting in the output buffer would be copied into the child by fork and printed
  // twice, so it is flushed first.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    // _exit skips the usual flushing at the end of a process, so without this line the child's
    // text could be lost when the output goes to a file or pipe.
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  struct rusage usage{};
  // wait4 reports the usage of this one child, where a total over all children would carry the
  // largest peak into later rows. Linux gives ru_maxrss in KiB, hence the division by 1024.
  wait4(pid, &status, 0, &usage);
  std::printf("    %-12s peak memory %8.1f MB\n", label, usage.ru_maxrss / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {1000, 10000, 100000};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  }
  // The process number keeps the files of runs at the same time apart.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vexa-bench-svghost-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (long n : sizes) {
    const std::string file = (dir / ("lettering-" + std::to_string(n) + ".svg")).string();
    // The parent writes the file before forking, so generating it adds nothing to the measured
    // times.
    vexa::bench::WriteLettering(file, n, 1);
    std::printf("%ld paths, %.1f MB file\n", n, std::filesystem::file_size(file) / 1e6);
    Measure("pugixml", [&] {
      const auto start = std::chrono::steady_clock::now();
      pugi::xml_document doc;
      // parse_ws_pcdata also keeps text nodes made of white space only, which the default options
      // drop, so the tree holds the spacing between elements too.
      const auto result = doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
      std::printf("    pugixml parse only            %8.3f s%s\n", Seconds(start), result ? "" : " (failed)");
    });
    Measure("host", [&] {
      auto start = std::chrono::steady_clock::now();
      vexa::svg::TSvgLoadResult result;
      auto document = vexa::svg::TSvgDocument::Open(file, result);
      const double load = Seconds(start);
      if (!document) {
        std::printf("    host: %s\n", result.Description().c_str());
        // This leaves only the lambda: the child still ends normally and the parent prints its
        // peak memory.
        return;
      }
      start = std::chrono::steady_clock::now();
      TWalk walk;
      for (const auto& item : document->Selection()) Walk(*item, walk);
      const double first = Seconds(start);
      start = std::chrono::steady_clock::now();
      // The second walk uses the same open document and a fresh tally, so its time shows what
      // reading costs once the first walk has touched everything.
      TWalk again;
      for (const auto& item : document->Selection()) Walk(*item, again);
      std::printf("    host load                     %8.3f s\n", load);
      std::printf("    walk %ld items, %ld points  %8.3f s (again, cached: %.3f s)\n", walk.Items, walk.Points,
                  first, Seconds(start));
    });
  }
  std::filesystem::remove_all(dir);
  return 0;
}
