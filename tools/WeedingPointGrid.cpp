// A uniform grid over points for the weeding candidate search.
#include "tools/WeedingPointGrid.h"

#include <cmath>

namespace vexa {

void TWeedingPointGrid::Build(const std::vector<TNodeSimple>& Points, const TRectDbl& Extent) {
  FLayout = TGridLayout(Extent, Points.size());
  FCellX = 1.0 / FLayout.InvX;
  FCellY = 1.0 / FLayout.InvY;
  // Far beyond the few units in the last place that the cell assignment can be off by.
  FMargin = 1e-6 * std::min(FCellX, FCellY) +
            1e-12 * (std::fabs(FLayout.MinX) + std::fabs(FLayout.MinY) + FCellX * static_cast<double>(FLayout.Nx) +
                     FCellY * static_cast<double>(FLayout.Ny));
  // Cell lists in one array, ids in increasing order within a cell.
  const std::size_t cells = static_cast<std::size_t>(FLayout.Nx * FLayout.Ny);
  std::vector<std::int32_t> cellOf(Points.size());
  FStart.assign(cells + 1, 0);
  FMaxX = FMaxY = -Infinity;
  for (std::size_t i = 0; i < Points.size(); ++i) {
    if (Points[i].X > FMaxX) FMaxX = Points[i].X;
    if (Points[i].Y > FMaxY) FMaxY = Points[i].Y;
    cellOf[i] = static_cast<std::int32_t>(FLayout.CellY(Points[i].Y) * FLayout.Nx + FLayout.CellX(Points[i].X));
    ++FStart[static_cast<std::size_t>(cellOf[i]) + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) FStart[c + 1] += FStart[c];
  FIds.resize(Points.size());
  std::vector<std::int32_t> fill(FStart.begin(), FStart.end() - 1);
  for (std::size_t i = 0; i < Points.size(); ++i)
    FIds[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf[i])]++)] = static_cast<std::int32_t>(i);
}

double TWeedingPointGrid::Gap(double v, bool column, std::int64_t c) const {
  const std::int64_t n = column ? FLayout.Nx : FLayout.Ny;
  const double min = column ? FLayout.MinX : FLayout.MinY;
  const double size = column ? FCellX : FCellY;
  const double lo = c == 0 ? -Infinity : min + static_cast<double>(c) * size - FMargin;
  const double hi = c == n - 1 ? Infinity : min + static_cast<double>(c + 1) * size + FMargin;
  if (v < lo) return lo - v;
  if (v > hi) return v - hi;
  return 0;
}

}  // namespace vexa
