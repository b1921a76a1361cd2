// A uniform grid over boxes for the weeding tools.
#include "tools/WeedingGrid.h"

#include <algorithm>
#include <cmath>

namespace vexa {

namespace {
// Shared by Fine and Insert, so a box that Fine accepts is placed by Insert in level 0.
constexpr std::int64_t MaxCellsPerBox = 64;
constexpr std::int64_t MaxCellsPerAxis = 4096;

bool Finite(const TRectDbl& b) {
  return std::isfinite(b.Left) && std::isfinite(b.Right) && std::isfinite(b.Top) && std::isfinite(b.Bottom);
}
}  // namespace

TGridLayout::TGridLayout(const TRectDbl& Extent, std::size_t ExpectedCount) {
  if (Finite(Extent) && Extent.Left <= Extent.Right && Extent.Bottom <= Extent.Top) {
    // The floor keeps a flat extent, such as a single horizontal line, from dividing by zero
    // below.
    const double w = std::max(Extent.Right - Extent.Left, 1e-9);
    const double h = std::max(Extent.Top - Extent.Bottom, 1e-9);
    const double n = static_cast<double>(std::max<std::size_t>(ExpectedCount, 1));
    // Cells follow the extent's proportions: 100 items over 400 x 100 give sqrt(400) = 20 columns
    // and sqrt(25) = 5 rows.
    Nx = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::sqrt(n * w / h)), 1, MaxCellsPerAxis);
    Ny = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::sqrt(n * h / w)), 1, MaxCellsPerAxis);
    MinX = Extent.Left;
    MinY = Extent.Bottom;
    InvX = static_cast<double>(Nx) / w;
    InvY = static_cast<double>(Ny) / h;
  }
}

std::int64_t TGridLayout::CellX(double v) const {
  const double c = (v - MinX) * InvX;
  // Written negated so that NaN also lands in column 0. Both border checks must precede the cast,
  // since converting an out-of-range double to an integer is undefined.
  if (!(c > 0)) return 0;
  if (c >= static_cast<double>(Nx - 1)) return Nx - 1;
  return static_cast<std::int64_t>(c);
}

std::int64_t TGridLayout::CellY(double v) const {
  const double c = (v - MinY) * InvY;
  if (!(c > 0)) return 0;
  if (c >= static_cast<double>(Ny - 1)) return Ny - 1;
  return static_cast<std::int64_t>(c);
}

TWeedingGrid::TWeedingGrid(const TRectDbl& Extent, std::size_t ExpectedCount) : FLayout(Extent, ExpectedCount) {}

void TWeedingGrid::NextStamp() {
  // After the counter wraps, old marks could match a new stamp and hide ids. Zero is skipped
  // because it marks ids not yet seen.
  if (++FStamp == 0) {
    std::fill(FSeen.begin(), FSeen.end(), 0u);
    FStamp = 1;
  }
}

bool TWeedingGrid::CellRange(const TRectDbl& Box, std::int64_t& x0, std::int64_t& x1, std::int64_t& y0,
                             std::int64_t& y1) const {
  if (!Finite(Box)) return false;
  x0 = FLayout.CellX(std::min(Box.Left, Box.Right));
  x1 = FLayout.CellX(std::max(Box.Left, Box.Right));
  y0 = FLayout.CellY(std::min(Box.Bottom, Box.Top));
  y1 = FLayout.CellY(std::max(Box.Bottom, Box.Top));
  return true;
}

bool TWeedingGrid::Fine(const TRectDbl& Box) const {
  std::int64_t x0, x1, y0, y1;
  return CellRange(Box, x0, x1, y0, y1) && (x1 - x0 + 1) * (y1 - y0 + 1) <= MaxCellsPerBox;
}

void TWeedingGrid::Insert(std::int32_t Id, const TRectDbl& Box, double Reach) {
  if (Id < 0) return;
  // Must precede the early return below: queries look up FSeen for the ids in FAlways too.
  if (static_cast<std::size_t>(Id) >= FSeen.size()) FSeen.resize(static_cast<std::size_t>(Id) + 1, 0u);
  std::int64_t x0, x1, y0, y1;
  if (!CellRange(Box, x0, x1, y0, y1)) {
    FAlways.push_back(Id);
    return;
  }
  // The coarsest level has a single cell, so every box finds its level.
  std::size_t k = 0;
  // For example, columns and rows 0 to 39 make 1600 cells at level 0, 10 x 10 = 100 at level 1 and
  // 3 x 3 = 9 at level 2, which is taken.
  for (;; ++k) {
    const int shift = 2 * static_cast<int>(k);
    const bool single = ((FLayout.Nx - 1) >> shift) == 0 && ((FLayout.Ny - 1) >> shift) == 0;
    if (single || ((x1 >> shift) - (x0 >> shift) + 1) * ((y1 >> shift) - (y0 >> shift) + 1) <= MaxCellsPerBox) break;
  }
  // Skipped levels are created as well, so that a level's index gives its shift; they stay empty
  // until a box lands there.
  while (FLevels.size() <= k) {
    TLevel level;
    const int shift = 2 * static_cast<int>(FLevels.size());
    // Rounds up to keep a partial last column: 10 columns at shift 2 give (9 >> 2) + 1 = 3.
    level.Nx = ((FLayout.Nx - 1) >> shift) + 1;
    level.Ny = ((FLayout.Ny - 1) >> shift) + 1;
    level.Cells.resize(static_cast<std::size_t>(level.Nx * level.Ny));
    FLevels.push_back(std::move(level));
  }
  TLevel& level = FLevels[k];
  const int shift = 2 * static_cast<int>(k);
  // Inserting an id again leaves its earlier entries in place; the stamps in QueryWidened keep it
  // from being reported twice.
  level.Gridded.push_back(Id);
  level.MaxReach = std::max(level.MaxReach, Reach);
  for (std::int64_t cy = y0 >> shift; cy <= y1 >> shift; ++cy)
    for (std::int64_t cx = x0 >> shift; cx <= x1 >> shift; ++cx)
      level.Cells[static_cast<std::size_t>(cy * level.Nx + cx)].push_back(Id);
}

}  // namespace vexa
