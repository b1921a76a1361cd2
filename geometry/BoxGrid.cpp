// Internal uniform grid over boxes.
#include "geometry/BoxGrid.h"

#include <algorithm>
#include <cmath>

namespace vexa {

namespace {
// A box covering more cells than this is handed out on every query instead, which bounds the size
// of FItems.
constexpr std::int64_t MaxCellsPerBox = 64;

// A NaN side makes a comparison false, so such a box is dropped here.
bool Usable(const TRectDbl& b) { return b.Left <= b.Right && b.Bottom <= b.Top; }
bool Finite(const TRectDbl& b) {
  return std::isfinite(b.Left) && std::isfinite(b.Right) && std::isfinite(b.Top) &&
         std::isfinite(b.Bottom);
}
}  // namespace

TBoxGrid::TBoxGrid(const std::vector<TRectDbl>& Boxes) : FSeen(Boxes.size(), 0) {
  bool any = false;
  for (const TRectDbl& b : Boxes) {
    // An infinite side would make the extent, and with it the cell size, meaningless.
    if (!Usable(b) || !Finite(b)) continue;
    if (!any) {
      FMinX = b.Left, FMaxX = b.Right, FMinY = b.Bottom, FMaxY = b.Top;
      any = true;
    }
    FMinX = std::min(FMinX, b.Left);
    FMaxX = std::max(FMaxX, b.Right);
    FMinY = std::min(FMinY, b.Bottom);
    FMaxY = std::max(FMaxY, b.Top);
  }
  std::vector<std::int32_t> gridded;
  for (std::size_t i = 0; i < Boxes.size(); ++i) {
    const TRectDbl& b = Boxes[i];
    if (!Usable(b)) continue;
    if (!Finite(b)) FAlways.push_back(static_cast<std::int32_t>(i));
    else gridded.push_back(static_cast<std::int32_t>(i));
  }
  // FNx stays 0, which the queries read as having no grid; the unbounded boxes are already in
  // FAlways.
  if (!any) return;
  // The floor avoids a division by zero when all boxes lie on one line or point.
  const double w = std::max(FMaxX - FMinX, 1e-9);
  const double h = std::max(FMaxY - FMinY, 1e-9);
  const double n = static_cast<double>(std::max<std::size_t>(gridded.size(), 1));
  // Aims at about one nearly square cell per box: 100 boxes over 200 x 50 give 20 columns and 5
  // rows.
  FNx = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::sqrt(n * w / h)), 1, 2048);
  FNy = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::sqrt(n * h / w)), 1, 2048);
  FCellCount = FNx * FNy;
  FInvX = static_cast<double>(FNx) / w;
  FInvY = static_cast<double>(FNy) / h;
  // Two passes: count per cell, then fill.
  std::vector<std::int32_t> count(static_cast<std::size_t>(FCellCount) + 1, 0);
  auto cells = [&](const TRectDbl& b, auto&& visit) {
    const std::int64_t x0 = CellX(b.Left), x1 = CellX(b.Right);
    const std::int64_t y0 = CellY(b.Bottom), y1 = CellY(b.Top);
    for (std::int64_t cy = y0; cy <= y1; ++cy)
      for (std::int64_t cx = x0; cx <= x1; ++cx) visit(cy * FNx + cx);
  };
  for (std::int32_t i : gridded) {
    const TRectDbl& b = Boxes[static_cast<std::size_t>(i)];
    // Cell ranges include both ends, so a box over 9 x 8 cells counts 72 and goes to FAlways.
    const std::int64_t area = (CellX(b.Right) - CellX(b.Left) + 1) * (CellY(b.Top) - CellY(b.Bottom) + 1);
    if (area > MaxCellsPerBox) {
      FAlways.push_back(i);
      continue;
    }
    FGridded.push_back(i);
    cells(b, [&](std::int64_t c) { ++count[static_cast<std::size_t>(c)]; });
  }
  FStart.assign(static_cast<std::size_t>(FCellCount) + 1, 0);
  // Running sums: counts 2, 0, 3 give starts 0, 2, 2, 5, and cell c owns the items from FStart[c]
  // up to, not including, FStart[c + 1].
  for (std::int64_t c = 0; c < FCellCount; ++c) FStart[static_cast<std::size_t>(c + 1)] = FStart[static_cast<std::size_t>(c)] + count[static_cast<std::size_t>(c)];
  FItems.resize(static_cast<std::size_t>(FStart[static_cast<std::size_t>(FCellCount)]));
  // A moving write position per cell; FStart itself must stay intact for the queries.
  std::vector<std::int32_t> fill(FStart.begin(), FStart.end() - 1);
  for (std::int32_t i : FGridded) {
    cells(Boxes[static_cast<std::size_t>(i)], [&](std::int64_t c) {
      FItems[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] = i;
    });
  }
  // Oversized boxes were appended after the unbounded ones, so index order is restored.
  std::sort(FAlways.begin(), FAlways.end());
}

// Monotonic in v, so a box's cell range always holds the cells of its inner points.
std::int64_t TBoxGrid::CellX(double v) const {
  // The negated test also sends NaN to column 0.
  if (!(v > FMinX)) return 0;
  // Handles infinite and far values before the cast, which could not represent them.
  if (v >= FMaxX) return FNx - 1;
  // Rounding in the product could reach FNx for a value just below FMaxX.
  return std::min<std::int64_t>(static_cast<std::int64_t>((v - FMinX) * FInvX), FNx - 1);
}

std::int64_t TBoxGrid::CellY(double v) const {
  if (!(v > FMinY)) return 0;
  if (v >= FMaxY) return FNy - 1;
  return std::min<std::int64_t>(static_cast<std::int64_t>((v - FMinY) * FInvY), FNy - 1);
}

}  // namespace vexa
