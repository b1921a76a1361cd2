// Path data of a large document read on several cores before the tree walk, which takes each
// element's result in its own order. Private to the SVG host.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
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
            TModelArenas& arenas);
  // How many paths were read ahead (none when one core would have done).
  std::size_t Count() const { return FElements.size(); }
  // The index of the first path read ahead whose data lies at or after text, a place in the
  // document's text (the data of the paths lies there in order).
  std::size_t IndexAtOrAfter(const char* text) const;
  // Moves the geometry read for element out, with the parse's outcome; false when nothing was
  // read ahead for it (or it was taken already). cursor is where the caller expects the element
  // in Elements() (a walk in document order asks for the next); it is left after it. Walks on
  // several threads may take at once, each with its own cursor and its own elements.
  bool Take(const void* element, std::size_t& cursor, std::shared_ptr<TGeometry>& geometry,
            TPathDataResult& result);
  // Frees what the walk did not take.
  void Clear();

 private:
  using TError = std::pair<std::size_t, TPathDataResult>;  // path index -> what stopped it
  std::vector<std::shared_ptr<TGeometry>> FParsed;  // null once taken
  std::vector<const TGeometry*> FAhead;  // the same, never changed: for fetching ahead
  std::vector<TError> FErrors;  // by path index
  std::vector<const void*> FElements;  // in document order, as the walk mostly asks
  std::vector<const char*> FData;  // their data
  std::once_flag FIndexBuilt;
  std::unordered_map<const void*, std::size_t> FIndex;  // built when a walk leaves that order
};

}  // namespace vexa::svg
