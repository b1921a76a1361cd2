// A uniform grid over boxes for the weeding tools: hands out every inserted box that may
// overlap a query box, so that a line or a box only meets its neighbours. Boxes can be added
// after the grid is built (a box that grew is inserted again under the same id). Callers still
// run their exact test on every id handed out.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/VexaGeometry.h"

namespace vexa {

// The cells of a uniform grid over an extent, about one per expected item (one cell for an
// extent that is empty or not finite).
struct TGridLayout {
  TGridLayout() = default;
  TGridLayout(const TRectDbl& Extent, std::size_t ExpectedCount);
  // Column and row of a coordinate, monotonic in it (so a box's cell range holds the cells of
  // all its inner points); coordinates outside the extent fall into the border cells.
  std::int64_t CellX(double v) const;
  std::int64_t CellY(double v) const;

  double MinX = 0, MinY = 0, InvX = 1, InvY = 1;
  std::int64_t Nx = 1, Ny = 1;
};

class TWeedingGrid {
 public:
  // Cells over Extent, about one per expected box. Boxes outside Extent fall into the border
  // cells, so the answer stays complete for any box.
  TWeedingGrid(const TRectDbl& Extent, std::size_t ExpectedCount);

  // Registers Id (>= 0) for every cell Box covers; boxes with a NaN or infinite side, or
  // covering very many cells, are handed out by every query.
  void Insert(std::int32_t Id, const TRectDbl& Box);

  // Size of one cell (1 when the extent was empty or not finite).
  double CellWidth() const { return 1.0 / FLayout.InvX; }
  double CellHeight() const { return 1.0 / FLayout.InvY; }

  // Calls f(Id) once for every inserted id whose box may overlap Query (sides included).
  template <typename F>
  void Query(const TRectDbl& Query, F&& f) {
    NextStamp();
    auto visit = [&](std::int32_t id) {
      if (FSeen[static_cast<std::size_t>(id)] == FStamp) return;
      FSeen[static_cast<std::size_t>(id)] = FStamp;
      f(id);
    };
    for (std::int32_t id : FAlways) visit(id);
    std::int64_t x0, x1, y0, y1;
    if (!CellRange(Query, x0, x1, y0, y1)) {
      for (std::int32_t id : FGridded) visit(id);
      return;
    }
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<std::int64_t>(FGridded.size()) + 16) {
      for (std::int32_t id : FGridded) visit(id);
      return;
    }
    for (std::int64_t cy = y0; cy <= y1; ++cy)
      for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int32_t id : FCells[static_cast<std::size_t>(cy * FLayout.Nx + cx)]) visit(id);
  }

 private:
  void NextStamp();
  // False for a box with a NaN or infinite side.
  bool CellRange(const TRectDbl& Box, std::int64_t& x0, std::int64_t& x1, std::int64_t& y0, std::int64_t& y1) const;

  TGridLayout FLayout;
  std::vector<std::vector<std::int32_t>> FCells;
  std::vector<std::int32_t> FAlways;   // handed out by every query
  std::vector<std::int32_t> FGridded;  // every id placed in cells (once per insertion)
  std::vector<std::uint32_t> FSeen;
  std::uint32_t FStamp = 0;
};

}  // namespace vexa
