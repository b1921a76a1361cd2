// Path data read ahead in parallel; each path is parsed alone, so the result is the same on any
// number of cores.
#include "svghost/ParsedPaths.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/ParallelFor.h"
#include "svghost/GeometryBuilder.h"

namespace vexa::svg {

void TParsedPaths::Read(const std::vector<std::pair<const void*, const char*>>& paths, unsigned workers,
                        TModelArenas& arenas) {
  workers = static_cast<unsigned>(std::min<std::size_t>(workers, paths.size() / kPathsPerWorker));
  if (workers < 2) return;
  FParsed.resize(paths.size());
  FElements.reserve(paths.size());
  FData.reserve(paths.size());
  for (const auto& path : paths) {
    FElements.push_back(path.first);
    FData.push_back(path.second);
  }
  const std::size_t run = (paths.size() + workers - 1) / workers;
  std::vector<std::vector<TError>> errors(workers);
  std::vector<std::pmr::memory_resource*> arena(workers);
  for (auto& a : arena) a = arenas.Add();
  // One item per run: each run is a thread's share.
  ParallelFor(
      workers,
      [&](std::size_t w) {
        TGeometryScratch scratch;
        const std::size_t end = std::min(paths.size(), (w + 1) * run);
        for (std::size_t i = w * run; i < end; ++i) {
          // Entity references are the walk's to expand, as it charges them against its bound.
          const std::string_view data = paths[i].second;
          if (data.empty() || data.find('&') != std::string_view::npos) continue;
          FParsed[i] = TModelArenas::NewGeometry(arena[w]);
          TPathDataResult result = ParsePathGeometry(data, *FParsed[i], scratch);
          if (!result) errors[w].emplace_back(i, std::move(result));
        }
      },
      1, 1);
  FAhead.reserve(FParsed.size());
  for (const auto& geometry : FParsed) FAhead.push_back(geometry.get());
  // The runs are in order, so the errors are too.
  for (std::vector<TError>& found : errors) {
    for (TError& error : found) FErrors.push_back(std::move(error));
  }
}

bool TParsedPaths::Take(const void* element, std::size_t& cursor, std::shared_ptr<TGeometry>& geometry,
                        TPathDataResult& result) {
  if (FElements.empty()) return false;
  // Mostly the next one; what the walk skips (hidden content, <defs>) lies a little ahead.
  constexpr std::size_t kLookAhead = 64;
  std::size_t i = cursor;
  const std::size_t end = std::min(FElements.size(), i + kLookAhead);
  while (i < end && FElements[i] != element) ++i;
  if (i == end) {
    // Further, or behind (<use>): look the element up.
    std::call_once(FIndexBuilt, [this] {
      FIndex.reserve(FElements.size());
      for (std::size_t k = 0; k < FElements.size(); ++k) FIndex.emplace(FElements[k], k);
    });
    const auto found = FIndex.find(element);
    if (found == FIndex.end()) return false;
    i = found->second;
  }
  cursor = i + 1;
  // The walk looks at each geometry it takes, which another core wrote: fetch a few ahead.
  constexpr std::size_t kAhead = 8;
  if (i + kAhead < FAhead.size() && FAhead[i + kAhead]) __builtin_prefetch(FAhead[i + kAhead]);
  if (!FParsed[i]) return false;
  geometry = std::move(FParsed[i]);
  const auto error = std::lower_bound(FErrors.begin(), FErrors.end(), i,
                                      [](const TError& e, std::size_t index) { return e.first < index; });
  result = error != FErrors.end() && error->first == i ? error->second : TPathDataResult{};
  return true;
}

std::size_t TParsedPaths::IndexAtOrAfter(const char* text) const {
  return static_cast<std::size_t>(
      std::partition_point(FData.begin(), FData.end(), [text](const char* d) { return std::less<const char*>()(d, text); }) -
      FData.begin());
}

void TParsedPaths::Clear() {
  FParsed = {};
  FData = {};
  FAhead = {};
  FErrors = {};
  FElements = {};
  FIndex = {};
}

}  // namespace vexa::svg
