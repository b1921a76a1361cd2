// A grid over straight edges for the weeding lines: an id is registered in the cells its edges
// pass through, not in every cell of its box, so that a line only meets the ids of edges that
// come near it (long slanted edges cover few cells of their box). Callers still run their
// exact test on every id handed out.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/VexaGeometry.h"
#include "tools/WeedingGrid.h"

namespace vexa {

class TWeedingEdgeGrid {
 public:
  // Cells over Extent, about one per expected box; edges beyond it fall into the border cells.
  TWeedingEdgeGrid(const TRectDbl& Extent, std::size_t ExpectedCount) : FLayout(Extent, ExpectedCount) {
    FCells.resize(static_cast<std::size_t>(FLayout.Nx * FLayout.Ny));
  }

  // Registers Id (>= 0) in every cell that the edge A-B passes through; an edge with a NaN or
  // infinite end, or one whose steps cannot follow it cell by cell, is handed out by every query.
  void Insert(std::int32_t Id, const TNodeSimple& A, const TNodeSimple& B);

  // Size of one cell (1 when the extent was empty or not finite).
  double CellWidth() const { return 1.0 / FLayout.InvX; }
  double CellHeight() const { return 1.0 / FLayout.InvY; }

  // Calls f(Id) for every id with an edge that may pass through Query (sides included); an id
  // may come more than once.
  template <typename F>
  void Query(const TRectDbl& Query, F&& f) const {
    for (std::int32_t id : FAlways) f(id);
    std::int64_t x0, x1, y0, y1;
    if (!CellRange(Query, x0, x1, y0, y1)) {
      for (const std::vector<std::int32_t>& cell : FCells)
        for (std::int32_t id : cell) f(id);
      return;
    }
    for (std::int64_t cy = y0; cy <= y1; ++cy)
      for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int32_t id : FCells[static_cast<std::size_t>(cy * FLayout.Nx + cx)]) f(id);
  }

 private:
  // False for a box with a NaN or infinite side.
  bool CellRange(const TRectDbl& Box, std::int64_t& x0, std::int64_t& x1, std::int64_t& y0, std::int64_t& y1) const;
  void Always(std::int32_t Id);

  TGridLayout FLayout;
  std::vector<std::vector<std::int32_t>> FCells;
  std::vector<std::int32_t> FAlways;  // handed out by every query
};

}  // namespace vexa
