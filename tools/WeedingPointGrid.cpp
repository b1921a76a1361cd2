// A uniform grid over points for the weeding candidate search.
#include "tools/WeedingPointGrid.h"

#include <cmath>

namespace vexa {

namespace {
constexpr std::int64_t MaxCellsPerAxis = 4096;

bool Finite(const TRectDbl& b) {
  return std::isfinite(b.Left) && std::isfinite(b.Right) && std::isfinite(b.Top) && std::isfinite(b.Bottom);
}
}  // namespace

void TWeedingPointGrid::Build(const std::vector<TNodeSimple>& Points, const TRectDbl& Extent) {
  FNx = FNy = 1;
  FMinX = FMinY = 0;
  FInvX = FInvY = FCellX = FCellY = 1;
  FMargin = 0;
  if (Finite(Extent) && Extent.Left <= Extent.Right && Extent.Bottom <= Extent.Top) {
    const double w = std::max(Extent.Right - Extent.Left, 1e-9);
    const double h = std::max(Extent.Top - Extent.Bottom, 1e-9);
    const double n = static_cast<double>(std::max<std::size_t>(Points.size(), 1));
    FNx = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::sqrt(n * w / h)), 1, MaxCellsPerAxis);
    FNy = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::sqrt(n * h / w)), 1, MaxCellsPerAxis);
    FMinX = Extent.Left;
    FMinY = Extent.Bottom;
    FInvX = static_cast<double>(FNx) / w;
    FInvY = static_cast<double>(FNy) / h;
    FCellX = w / static_cast<double>(FNx);
    FCellY = h / static_cast<double>(FNy);
    // Far beyond the few units in the last place that the cell assignment can be off by.
    FMargin = 1e-6 * std::min(FCellX, FCellY) + 1e-12 * (std::fabs(FMinX) + std::fabs(FMinY) + w + h);
  }
  // Cell lists in one array, ids in increasing order within a cell.
  const std::size_t cells = static_cast<std::size_t>(FNx * FNy);
  std::vector<std::int32_t> cellOf(Points.size());
  FStart.assign(cells + 1, 0);
  for (std::size_t i = 0; i < Points.size(); ++i) {
    cellOf[i] = static_cast<std::int32_t>(CellY(Points[i].Y) * FNx + CellX(Points[i].X));
    ++FStart[static_cast<std::size_t>(cellOf[i]) + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) FStart[c + 1] += FStart[c];
  FIds.resize(Points.size());
  std::vector<std::int32_t> fill(FStart.begin(), FStart.end() - 1);
  for (std::size_t i = 0; i < Points.size(); ++i)
    FIds[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf[i])]++)] = static_cast<std::int32_t>(i);
}

// Monotonic in v: a point at or beyond another never gets a lower cell.
std::int64_t TWeedingPointGrid::CellX(double v) const {
  const double c = (v - FMinX) * FInvX;
  if (!(c > 0)) return 0;
  if (c >= static_cast<double>(FNx - 1)) return FNx - 1;
  return static_cast<std::int64_t>(c);
}

std::int64_t TWeedingPointGrid::CellY(double v) const {
  const double c = (v - FMinY) * FInvY;
  if (!(c > 0)) return 0;
  if (c >= static_cast<double>(FNy - 1)) return FNy - 1;
  return static_cast<std::int64_t>(c);
}

double TWeedingPointGrid::Gap(double v, bool column, std::int64_t c) const {
  const std::int64_t n = column ? FNx : FNy;
  const double min = column ? FMinX : FMinY;
  const double size = column ? FCellX : FCellY;
  const double lo = c == 0 ? -Infinity : min + static_cast<double>(c) * size - FMargin;
  const double hi = c == n - 1 ? Infinity : min + static_cast<double>(c + 1) * size + FMargin;
  if (v < lo) return lo - v;
  if (v > hi) return v - hi;
  return 0;
}

}  // namespace vexa
