// The box grid of the weeding tools against a plain overlap loop: boxes of every size, from
// points to boxes wider than the extent, in every level of the grid, with and without widening
// and cutting.
#include "tools/WeedingGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace vexa {
namespace {

TEST(WeedingGrid, HandsOutEveryOverlappingBoxOnceAtEveryWidening) {
  const double inf = std::numeric_limits<double>::infinity();
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-10, 110), unit(0, 1);
    std::vector<TRectDbl> boxes;
    TWeedingGrid grid(TRectDbl{0, 100, 100, 0}, 400);
    for (int i = 0; i < 400; ++i) {
      const double x = pos(rng), y = pos(rng);
      // Mostly small, some across many cells, a few across everything; a point; a NaN side.
      const double r = unit(rng);
      const double w = r < 0.6 ? unit(rng) * 2 : r < 0.9 ? unit(rng) * 30 : unit(rng) * 150;
      const double h = r < 0.6 ? unit(rng) * 2 : r < 0.9 ? unit(rng) * 30 : unit(rng) * 150;
      TRectDbl b{x, y + h, x + w, y};
      if (i % 97 == 0) b = TRectDbl{x, y, x, y};
      if (i == 200) b.Right = std::nan("");
      if (i == 201) b.Left = -inf;
      boxes.push_back(b);
      grid.Insert(i, b);
    }
    // A grown box is inserted again under its id.
    boxes[5] = TRectDbl{boxes[5].Left - 40, boxes[5].Top + 40, boxes[5].Right + 40, boxes[5].Bottom - 40};
    grid.Insert(5, boxes[5]);
    for (int q = 0; q < 300; ++q) {
      const double x = pos(rng), y = pos(rng), w = unit(rng) * (q % 3 == 0 ? 60 : 4), h = unit(rng) * 4;
      const TRectDbl query{x, y + h, x + w, y};
      // Widened in proportion to the size of the boxes asked for (as the crossing slack grows).
      const double k = q % 2 == 0 ? 0 : unit(rng) * 0.1;
      std::vector<int> handed;
      // Cut to a box around the query, or not at all.
      const double c = unit(rng) * 3;
      const TRectDbl within = q % 4 < 2 ? TRectDbl{-inf, inf, inf, -inf}
                                        : TRectDbl{query.Left - c, query.Top + c, query.Right + c, query.Bottom - c};
      grid.QueryWidened(query, [&](double d) { return k * d; }, within,
                        [&](std::int32_t id) { handed.push_back(id); });
      std::vector<int> sorted = handed;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "an id handed out twice";
      for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
        const TRectDbl& b = boxes[static_cast<std::size_t>(i)];
        const double widen = k * std::hypot(b.Right - b.Left, b.Top - b.Bottom);
        const TRectDbl wide{std::max(query.Left - widen, within.Left), std::min(query.Top + widen, within.Top),
                            std::min(query.Right + widen, within.Right), std::max(query.Bottom - widen, within.Bottom)};
        const bool overlaps = !(b.Left > wide.Right) && !(wide.Left > b.Right) && !(b.Bottom > wide.Top) &&
                              !(wide.Bottom > b.Top);
        const bool odd = !std::isfinite(b.Left) || !std::isfinite(b.Right);
        if (overlaps || odd) {
          EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), i)) << "box " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vexa
