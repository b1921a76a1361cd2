// Path data of a large document read on several cores before the tree walk, which takes each
// element's result in its own order. Private to the SVG host.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "svghost/PathData.h"
#include "svghost/SvgModel.h"

namespace vexa::svg {

class TParsedPaths {
 public:
  // Fewer paths than this per core are read as the walk meets them.
  static constexpr std::size_t kPathsPerWorker = 1024;

  // Reads the path data of every element (its raw "d"; data with entity references is left to
  // the walk) on up to `workers` threads, each a fixed run of the list, into an arena of its
  // own from arenas; reads nothing when one would do.
  void Read(const std::vector<std::pair<const void*, const char*>>& paths, unsigned workers,
            TGeometryArenas& arenas);
  // Moves the geometry read for element out, with the parse's outcome; false when nothing was
  // read ahead for it (or it was taken already).
  bool Take(const void* element, std::shared_ptr<TGeometry>& geometry, TPathDataResult& result);
  // Frees what the walk did not take.
  void Clear();

 private:
  using TError = std::pair<std::size_t, TPathDataResult>;  // path index -> what stopped it
  std::vector<std::shared_ptr<TGeometry>> FParsed;  // null once taken
  std::vector<TError> FErrors;  // by path index
  std::vector<const void*> FElements;  // in document order, as the walk mostly asks
  std::size_t FNext = 0;  // where the walk is expected to ask next
  std::unordered_map<const void*, std::size_t> FIndex;  // built when the walk leaves that order
};

}  // namespace vexa::svg
