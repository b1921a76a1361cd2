// A uniform grid over boxes for the weeding tools: hands out every inserted box that may
// overlap a query box, so that a line or a box only meets its neighbours. Boxes can be added
// after the grid is built (a box that grew is inserted again under the same id). Callers still
// run their exact test on every id handed out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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

  // Registers Id (>= 0) for every cell Box covers, in the finest of a few ever coarser grids
  // where it covers only a few cells; boxes with a NaN or infinite side are handed out by
  // every query. Reach is what QueryWidened hands to its widening for this box (its diagonal
  // unless given).
  void Insert(std::int32_t Id, const TRectDbl& Box) { Insert(Id, Box, std::hypot(Box.Right - Box.Left, Box.Top - Box.Bottom)); }
  void Insert(std::int32_t Id, const TRectDbl& Box, double Reach);
  // Whether Box would be placed in the finest grid.
  bool Fine(const TRectDbl& Box) const;

  // Size of one cell of the finest grid (1 when the extent was empty or not finite).
  double CellWidth() const { return 1.0 / FLayout.InvX; }
  double CellHeight() const { return 1.0 / FLayout.InvY; }

  // Calls f(Id) once for every inserted id whose box may overlap Query (sides included).
  template <typename F>
  void Query(const TRectDbl& Query, F&& f) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    QueryWidened(Query, [](double) { return 0.0; }, TRectDbl{-inf, inf, inf, -inf}, f);
  }
  // The same for Query widened on every side by Margin(D), where D is at least the reach of
  // every box that may be handed out with this widening, and then cut to Within.
  template <typename M, typename F>
  void QueryWidened(const TRectDbl& Query, M&& Margin, const TRectDbl& Within, F&& f) {
    NextStamp();
    auto visit = [&](std::int32_t id) {
      if (FSeen[static_cast<std::size_t>(id)] == FStamp) return;
      FSeen[static_cast<std::size_t>(id)] = FStamp;
      f(id);
    };
    for (std::int32_t id : FAlways) visit(id);
    for (std::size_t k = 0; k < FLevels.size(); ++k) {
      const TLevel& level = FLevels[k];
      if (level.Gridded.empty()) continue;
      const double m = Margin(level.MaxReach);
      const TRectDbl q{std::max(Query.Left - m, Within.Left), std::min(Query.Top + m, Within.Top),
                       std::min(Query.Right + m, Within.Right), std::max(Query.Bottom - m, Within.Bottom)};
      std::int64_t x0, x1, y0, y1;
      const int shift = 2 * static_cast<int>(k);
      if (!CellRange(q, x0, x1, y0, y1) ||
          ((x1 >> shift) - (x0 >> shift) + 1) * ((y1 >> shift) - (y0 >> shift) + 1) >
              static_cast<std::int64_t>(level.Gridded.size()) + 16) {
        for (std::int32_t id : level.Gridded) visit(id);
        continue;
      }
      // Boxes that overlap each other fill the same cells again and again: where the cells hold
      // more entries than the level has, its list is the shorter walk.
      std::size_t entries = 0;
      for (std::int64_t cy = y0 >> shift; cy <= y1 >> shift; ++cy)
        for (std::int64_t cx = x0 >> shift; cx <= x1 >> shift; ++cx)
          entries += level.Cells[static_cast<std::size_t>(cy * level.Nx + cx)].size();
      if (entries > level.Gridded.size() + 16) {
        for (std::int32_t id : level.Gridded) visit(id);
        continue;
      }
      for (std::int64_t cy = y0 >> shift; cy <= y1 >> shift; ++cy)
        for (std::int64_t cx = x0 >> shift; cx <= x1 >> shift; ++cx)
          for (std::int32_t id : level.Cells[static_cast<std::size_t>(cy * level.Nx + cx)]) visit(id);
    }
  }

 private:
  // One grid; level k has cells 4^k finest cells wide and high.
  struct TLevel {
    std::int64_t Nx = 1, Ny = 1;
    std::vector<std::vector<std::int32_t>> Cells;
    std::vector<std::int32_t> Gridded;  // every id placed in cells (once per insertion)
    double MaxReach = 0;                // of the boxes placed here
  };
  void NextStamp();
  // False for a box with a NaN or infinite side.
  bool CellRange(const TRectDbl& Box, std::int64_t& x0, std::int64_t& x1, std::int64_t& y0, std::int64_t& y1) const;

  TGridLayout FLayout;
  std::vector<TLevel> FLevels;
  std::vector<std::int32_t> FAlways;  // handed out by every query
  std::vector<std::uint32_t> FSeen;
  std::uint32_t FStamp = 0;
};

}  // namespace vexa
