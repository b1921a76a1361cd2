// Path data of a large document read on several cores ahead of the tree walk, which takes each
// element's result in its own order. Private to the SVG host.
#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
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
  // Paths are read ahead a piece of this many at a time, as a walk first asks for one of them:
  // the walk's other work and freeing behind it come between the pieces.
  static constexpr std::size_t kPiecePaths = 64 * 1024;

  // Notes the path data of every element (element, its raw "d"; data with entity references is
  // left to the walk) in document order, to be read on up to `workers` threads into arenas of
  // their own from arenas; notes nothing when one would do. textFreedBehind: the walk frees the
  // text behind it, so a piece is read from the path asked for on, not from its start.
  void Note(std::vector<std::pair<const void*, const char*>> paths, unsigned workers, TModelArenas& arenas,
            bool textFreedBehind);
  // How many paths were noted (none when one core would have done).
  std::size_t Count() const { return FPaths.size(); }
  // The index of the first path noted whose data lies at or after text, a place in the
  // document's text (the data of the paths lies there in order).
  std::size_t IndexAtOrAfter(const char* text) const;
  // Moves the geometry read for element out, with the parse's outcome; false when it was not
  // read (or was taken already): the caller reads it then. cursor is where the caller expects
  // the element among the paths noted (a walk in document order asks for the next); it is left
  // after it. With readAhead, the piece the element lies in is read first unless it was read
  // already; only a walk that runs alone may read ahead. Walks on
  // several threads may take at once, each with its own cursor and its own elements.
  bool Take(const void* element, std::size_t& cursor, bool readAhead, std::shared_ptr<TGeometry>& geometry,
            TPathDataResult& result);
  // Frees what the walk did not take.
  void Clear();

 private:
  using TError = std::pair<std::size_t, TPathDataResult>;  // path index -> what stopped it
  struct TPiece {
    bool Read = false;
    std::size_t From = 0;  // the first path read
    std::vector<std::shared_ptr<TGeometry>> Parsed;  // from From on; null once taken
    std::vector<const TGeometry*> Ahead;  // the same, never changed: for fetching ahead
    std::vector<TError> Errors;  // by path index
  };
  void ReadPiece(TPiece& piece, std::size_t from, std::size_t end);
  std::vector<std::pair<const void*, const char*>> FPaths;  // element, its data: document order
  std::vector<TPiece> FPieces;
  std::vector<std::pmr::memory_resource*> FArenas;  // one for each worker
  bool FTextFreedBehind = false;
  std::once_flag FIndexBuilt;
  std::unordered_map<const void*, std::size_t> FIndex;  // built when a walk leaves that order
};

}  // namespace vexa::svg
