// A grid over straight edges for the weeding lines.
#include "tools/WeedingEdgeGrid.h"

#include <algorithm>
#include <cmath>

namespace vexa {

namespace {
// A step of an edge covers at most this many cells across each axis (its box, widened by the
// guard, may reach into the next cell on both sides); beyond that the edge is handed out always.
constexpr std::int64_t MaxCellsPerStep = 4;
}  // namespace

bool TWeedingEdgeGrid::CellRange(const TRectDbl& Box, std::int64_t& x0, std::int64_t& x1, std::int64_t& y0,
                                 std::int64_t& y1) const {
  if (!(std::isfinite(Box.Left) && std::isfinite(Box.Right) && std::isfinite(Box.Top) && std::isfinite(Box.Bottom)))
    return false;
  x0 = FLayout.CellX(std::min(Box.Left, Box.Right));
  x1 = FLayout.CellX(std::max(Box.Left, Box.Right));
  y0 = FLayout.CellY(std::min(Box.Bottom, Box.Top));
  y1 = FLayout.CellY(std::max(Box.Bottom, Box.Top));
  return true;
}

void TWeedingEdgeGrid::Always(std::int32_t Id) {
  if (FAlways.empty() || FAlways.back() != Id) FAlways.push_back(Id);
}

void TWeedingEdgeGrid::Insert(std::int32_t Id, const TNodeSimple& A, const TNodeSimple& B) {
  if (Id < 0) return;
  if (!(std::isfinite(A.X) && std::isfinite(A.Y) && std::isfinite(B.X) && std::isfinite(B.Y))) {
    Always(Id);
    return;
  }
  // Steps no longer than a cell along either axis; each step's box, widened by far more than
  // the rounding of the points computed on the edge, covers the edge's part between them.
  const std::int64_t steps =
      std::max(std::abs(FLayout.CellX(B.X) - FLayout.CellX(A.X)), std::abs(FLayout.CellY(B.Y) - FLayout.CellY(A.Y))) + 1;
  const double guard = 1e-12 * std::max({std::fabs(A.X), std::fabs(A.Y), std::fabs(B.X), std::fabs(B.Y)});
  TNodeSimple from = A;
  for (std::int64_t i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(steps);
    const TNodeSimple to = i == steps ? B : TNodeSimple{A.X + (B.X - A.X) * t, A.Y + (B.Y - A.Y) * t};
    const TRectDbl box{std::min(from.X, to.X) - guard, std::max(from.Y, to.Y) + guard, std::max(from.X, to.X) + guard,
                       std::min(from.Y, to.Y) - guard};
    std::int64_t x0, x1, y0, y1;
    if (!CellRange(box, x0, x1, y0, y1) || x1 - x0 >= MaxCellsPerStep || y1 - y0 >= MaxCellsPerStep) {
      Always(Id);
      return;
    }
    for (std::int64_t cy = y0; cy <= y1; ++cy)
      for (std::int64_t cx = x0; cx <= x1; ++cx) {
        std::vector<std::int32_t>& cell = FCells[static_cast<std::size_t>(cy * FLayout.Nx + cx)];
        if (cell.empty() || cell.back() != Id) cell.push_back(Id);
      }
    from = to;
  }
}

}  // namespace vexa
