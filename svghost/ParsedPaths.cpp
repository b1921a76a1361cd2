// Path data read ahead in parallel; each path is parsed alone, so the result is the same on any
// number of cores.
#include "svghost/ParsedPaths.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/ParallelFor.h"
#include "svghost/GeometryBuilder.h"

namespace vexa::svg {

void TParsedPaths::Note(std::vector<std::pair<const void*, const char*>> paths, unsigned workers,
                        TModelArenas& arenas, bool textFreedBehind) {
  workers = static_cast<unsigned>(std::min<std::size_t>(workers, paths.size() / kPathsPerWorker));
  if (workers < 2) return;
  FPaths = std::move(paths);
  FPieces.resize((FPaths.size() + kPiecePaths - 1) / kPiecePaths);
  FTextFreedBehind = textFreedBehind;
  FArenas.resize(workers);
  for (auto& a : FArenas) a = arenas.Add();
}

void TParsedPaths::ReadPiece(TPiece& piece, std::size_t from, std::size_t end) {
  piece.Read = true;
  piece.From = from;
  piece.Parsed.resize(end - from);
  const std::size_t workers =
      std::clamp<std::size_t>((end - from) / kPathsPerWorker, 1, FArenas.size());
  const std::size_t run = (end - from + workers - 1) / workers;
  std::vector<std::vector<TError>> errors(workers);
  // One item per run: each run is a thread's share, in the worker's own arena.
  ParallelFor(
      workers,
      [&](std::size_t w) {
        TGeometryScratch scratch;
        const std::size_t last = std::min(end, from + (w + 1) * run);
        for (std::size_t i = from + w * run; i < last; ++i) {
          // Entity references are the walk's to expand, as it charges them against its bound.
          const std::string_view data = FPaths[i].second;
          if (data.empty() || data.find('&') != std::string_view::npos) continue;
          std::shared_ptr<TGeometry>& geometry = piece.Parsed[i - from];
          geometry = TModelArenas::NewGeometry(FArenas[w]);
          TPathDataResult result = ParsePathGeometry(data, *geometry, scratch);
          if (!result) errors[w].emplace_back(i, std::move(result));
        }
      },
      1, 1);
  piece.Ahead.reserve(piece.Parsed.size());
  for (const auto& geometry : piece.Parsed) piece.Ahead.push_back(geometry.get());
  // The runs are in order, so the errors are too.
  for (std::vector<TError>& found : errors) {
    for (TError& error : found) piece.Errors.push_back(std::move(error));
  }
}

bool TParsedPaths::Take(const void* element, std::size_t& cursor, bool readAhead,
                        std::shared_ptr<TGeometry>& geometry, TPathDataResult& result) {
  if (FPaths.empty()) return false;
  // Mostly the next one; what the walk skips (hidden content, <defs>) lies a little ahead.
  constexpr std::size_t kLookAhead = 64;
  std::size_t i = cursor;
  const std::size_t end = std::min(FPaths.size(), i + kLookAhead);
  while (i < end && FPaths[i].first != element) ++i;
  if (i == end) {
    // Further, or behind (<use>): look the element up.
    std::call_once(FIndexBuilt, [this] {
      FIndex.reserve(FPaths.size());
      for (std::size_t k = 0; k < FPaths.size(); ++k) FIndex.emplace(FPaths[k].first, k);
    });
    const auto found = FIndex.find(element);
    if (found == FIndex.end()) return false;
    i = found->second;
  }
  cursor = i + 1;
  const std::size_t p = i / kPiecePaths;
  TPiece& piece = FPieces[p];
  if (!piece.Read) {
    if (!readAhead) return false;
    // The paths before this one in its piece are behind the walk, their text perhaps freed.
    ReadPiece(piece, FTextFreedBehind ? i : p * kPiecePaths, std::min(FPaths.size(), (p + 1) * kPiecePaths));
  }
  if (i < piece.From) return false;
  const std::size_t k = i - piece.From;
  // The walk looks at each geometry it takes, which another core wrote: fetch a few ahead.
  constexpr std::size_t kAhead = 8;
  if (k + kAhead < piece.Ahead.size() && piece.Ahead[k + kAhead]) __builtin_prefetch(piece.Ahead[k + kAhead]);
  if (!piece.Parsed[k]) return false;
  geometry = std::move(piece.Parsed[k]);
  const auto error = std::lower_bound(piece.Errors.begin(), piece.Errors.end(), i,
                                      [](const TError& e, std::size_t index) { return e.first < index; });
  result = error != piece.Errors.end() && error->first == i ? error->second : TPathDataResult{};
  return true;
}

std::size_t TParsedPaths::IndexAtOrAfter(const char* text) const {
  return static_cast<std::size_t>(
      std::partition_point(FPaths.begin(), FPaths.end(),
                           [text](const auto& path) { return std::less<const char*>()(path.second, text); }) -
      FPaths.begin());
}

void TParsedPaths::Clear() {
  FPaths = {};
  FPieces = {};
  FIndex = {};
}

}  // namespace vexa::svg
