// A uniform grid over points for the weeding candidate search: the points ahead of a probe
// (to its right, or above it) are handed out ring by ring outward, until a ring lies farther
// than the best squared distance found so far. Callers keep their exact test on every point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/VexaGeometry.h"
#include "tools/WeedingGrid.h"

namespace vexa {

class TWeedingPointGrid {
 public:
  // Point i of Points gets id i. Extent sizes the cells (about one point per cell); points
  // outside it fall into the border cells, whose outer sides reach to infinity.
  void Build(const std::vector<TNodeSimple>& Points, const TRectDbl& Extent);

  // Calls Visit(id) for every point that may lie ahead of From (x > From.X when Rightward,
  // else y > From.Y) with a squared distance to From of at most Best, and for some more; Best
  // may shrink while the search runs. Ids of one cell come in increasing order.
  template <typename F>
  void SearchAhead(const TNodeSimple& From, bool Rightward, const double& Best, F&& Visit) const {
    // No point lies ahead at all (a shape of one row of letters, searched upward).
    if (!((Rightward ? FMaxX : FMaxY) > (Rightward ? From.X : From.Y))) return;
    const std::int64_t qx = FLayout.CellX(From.X), qy = FLayout.CellY(From.Y);
    for (std::int64_t k = 0;; ++k) {
      // Every cell of ring k lies in column qx + k or in row qy - k or qy + k (with
      // Rightward), or in row qy + k or column qx - k or qx + k: its points are at least
      // the gap of that column or row away.
      double bound = Infinity;
      bool any = false;
      auto line = [&](bool column, std::int64_t c) {
        if (c < 0 || c >= (column ? FLayout.Nx : FLayout.Ny)) return;
        any = true;
        const double g = Gap(column ? From.X : From.Y, column, c);
        if (g * g < bound) bound = g * g;
      };
      if (Rightward) {
        line(true, qx + k);
        line(false, qy - k);
        line(false, qy + k);
      } else {
        line(false, qy + k);
        line(true, qx - k);
        line(true, qx + k);
      }
      if (!any || bound > Best) return;
      auto cells = [&](std::int64_t cx0, std::int64_t cx1, std::int64_t cy0, std::int64_t cy1) {
        for (std::int64_t cy = std::max<std::int64_t>(cy0, 0); cy <= std::min(cy1, FLayout.Ny - 1); ++cy)
          for (std::int64_t cx = std::max<std::int64_t>(cx0, 0); cx <= std::min(cx1, FLayout.Nx - 1); ++cx) {
            const std::size_t cell = static_cast<std::size_t>(cy * FLayout.Nx + cx);
            for (std::int32_t i = FStart[cell]; i < FStart[cell + 1]; ++i) Visit(FIds[static_cast<std::size_t>(i)]);
          }
      };
      if (k == 0) {
        cells(qx, qx, qy, qy);
      } else if (Rightward) {
        cells(qx, qx + k, qy - k, qy - k);
        cells(qx, qx + k, qy + k, qy + k);
        cells(qx + k, qx + k, qy - k + 1, qy + k - 1);
      } else {
        cells(qx - k, qx + k, qy + k, qy + k);
        cells(qx - k, qx - k, qy, qy + k - 1);
        cells(qx + k, qx + k, qy, qy + k - 1);
      }
    }
  }

 private:
  static constexpr double Infinity = std::numeric_limits<double>::infinity();
  // Distance from v to the extent of column (or row) c, widened by a margin beyond any
  // rounding of the cell assignment; 0 inside.
  double Gap(double v, bool column, std::int64_t c) const;

  TGridLayout FLayout;
  double FCellX = 1, FCellY = 1, FMargin = 0;
  double FMaxX = -Infinity, FMaxY = -Infinity;  // largest coordinates of the points
  std::vector<std::int32_t> FStart;  // per cell, first index into FIds; one more at the end
  std::vector<std::int32_t> FIds;
};

}  // namespace vexa
