// Internal uniform grid over boxes: hands out the boxes that may contain a point or
// overlap a box, so that whole-list queries skip the pairs a box test rules out.
// Callers still run their exact test on every candidate.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geometry/VexaGeometry.h"

namespace vexa {

class TBoxGrid {
 public:
  // Boxes whose Left > Right or Bottom > Top, or with a NaN side, are never handed out.
  explicit TBoxGrid(const std::vector<TRectDbl>& Boxes);

  // Every box that may contain (x, y), each once (a superset of the boxes that do).
  template <typename F>
  void ForEachAt(double x, double y, F&& f) const {
    for (std::int32_t b : FAlways) f(b);
    if (FNx == 0) return;
    const std::int64_t c = CellY(y) * FNx + CellX(x);
    for (std::int32_t k = FStart[c]; k < FStart[c + 1]; ++k) f(FItems[k]);
  }

  // Every box that may overlap Query (sides included), each once.
  template <typename F>
  void ForEachOverlapping(const TRectDbl& Query, F&& f) {
    if (++FStamp == 0) {
      std::fill(FSeen.begin(), FSeen.end(), 0u);
      FStamp = 1;
    }
    for (std::int32_t b : FAlways) f(b);
    if (FNx == 0) return;
    const std::int64_t x0 = CellX(Query.Left), x1 = CellX(Query.Right);
    const std::int64_t y0 = CellY(Query.Bottom), y1 = CellY(Query.Top);
    if (x0 > x1 || y0 > y1) return;
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 256) {
      for (std::int32_t b : FGridded) f(b);
      return;
    }
    for (std::int64_t cy = y0; cy <= y1; ++cy)
      for (std::int64_t cx = x0; cx <= x1; ++cx) {
        const std::int64_t c = cy * FNx + cx;
        for (std::int32_t k = FStart[c]; k < FStart[c + 1]; ++k) {
          const std::int32_t b = FItems[k];
          if (FSeen[b] == FStamp) continue;
          FSeen[b] = FStamp;
          f(b);
        }
      }
  }

 private:
  std::int64_t CellX(double v) const;
  std::int64_t CellY(double v) const;

  double FMinX = 0, FMinY = 0, FMaxX = 0, FMaxY = 0, FInvX = 0, FInvY = 0;
  std::int64_t FNx = 0, FNy = 0, FCellCount = 0;
  std::vector<std::int32_t> FStart;    // per cell, into FItems (one extra entry)
  std::vector<std::int32_t> FItems;
  std::vector<std::int32_t> FAlways;   // boxes too large or unbounded for the grid
  std::vector<std::int32_t> FGridded;  // boxes placed in cells
  std::vector<std::uint32_t> FSeen;
  std::uint32_t FStamp = 0;
};

}  // namespace vexa
