// Path data read ahead in parallel; each path is parsed alone, so the result is the same on any
// number of cores.
#include "svghost/ParsedPaths.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <thread>

#include "svghost/GeometryBuilder.h"

namespace vexa::svg {

unsigned AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

void TParsedPaths::Read(const std::vector<std::pair<const void*, std::string_view>>& paths, unsigned workers) {
  workers = static_cast<unsigned>(std::min<std::size_t>(workers, paths.size() / kPathsPerWorker));
  if (workers < 2) return;
  FParsed.resize(paths.size());
  const std::size_t run = (paths.size() + workers - 1) / workers;
  std::vector<std::exception_ptr> failures(workers);
  auto readRun = [&](unsigned w) {
    try {
      std::vector<TNode> scratch;
      const std::size_t end = std::min(paths.size(), (w + 1) * run);
      for (std::size_t i = w * run; i < end; ++i) {
        FParsed[i].Geometry = std::make_shared<TGeometry>();
        FParsed[i].Result = ParsePathGeometry(paths[i].second, *FParsed[i].Geometry, scratch);
      }
    } catch (...) {
      failures[w] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back(readRun, w);
  FIndex.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) FIndex.emplace(paths[i].first, i);
  readRun(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

bool TParsedPaths::Take(const void* element, std::shared_ptr<TGeometry>& geometry, TPathDataResult& result) {
  if (FIndex.empty()) return false;
  const auto found = FIndex.find(element);
  if (found == FIndex.end() || !FParsed[found->second].Geometry) return false;
  TParsed& parsed = FParsed[found->second];
  geometry = std::move(parsed.Geometry);
  result = std::move(parsed.Result);
  return true;
}

void TParsedPaths::Clear() {
  FParsed = {};
  FIndex = {};
}

}  // namespace vexa::svg
