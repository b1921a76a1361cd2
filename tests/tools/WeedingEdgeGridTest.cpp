// The edge grid of the weeding lines against a plain loop: every edge with a point inside a
// query box is handed out, for short, long, slanted, axis-parallel, degenerate, out-of-extent
// and non-finite edges.
#include "tools/WeedingEdgeGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace vexa {
namespace {

struct TEdge {
  TNodeSimple A, B;
};

bool Inside(const TNodeSimple& p, const TRectDbl& b) {
  return p.X >= b.Left && p.X <= b.Right && p.Y >= b.Bottom && p.Y <= b.Top;
}

TEST(WeedingEdgeGrid, HandsOutEveryEdgeThatPassesThroughAQuery) {
  std::size_t found = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> at(-10, 110);
    const TRectDbl extent{0, 100, 100, 0};
    TWeedingEdgeGrid grid(extent, 300);
    std::vector<TEdge> edges;
    for (int i = 0; i < 300; ++i) {
      TNodeSimple a{at(rng), at(rng)}, b{at(rng), at(rng)};
      switch (rng() % 6) {
        case 0: b = TNodeSimple{a.X + at(rng) * 0.02, a.Y + at(rng) * 0.02}; break;  // short
        case 1: b.Y = a.Y; break;                                                       // along x
        case 2: b = TNodeSimple{a.X + 1e-9, b.Y}; break;                                // all but along y
        case 3: b = a; break;                                                           // a point
        case 4:
          if (rng() % 4 == 0) b.X = rng() % 2 ? std::numeric_limits<double>::infinity() : NAN;
          break;
        default: break;
      }
      edges.push_back(TEdge{a, b});
      grid.Insert(i / 2, a, b);  // two edges per id, as a path holds several
    }
    for (int q = 0; q < 250; ++q) {
      const double x = at(rng), y = at(rng);
      const double w = rng() % 3 == 0 ? 0 : at(rng) * 0.1, h = rng() % 3 == 0 ? 0 : at(rng) * 0.1;
      const TRectDbl box{x, y + std::fabs(h), x + std::fabs(w), y};
      std::set<std::int32_t> handed;
      grid.Query(box, [&](std::int32_t id) { handed.insert(id); });
      for (std::size_t e = 0; e < edges.size(); ++e) {
        const TEdge& d = edges[e];
        bool passes = false;
        for (int k = 0; k <= 400 && !passes; ++k) {
          const double t = k / 400.0;
          passes = Inside(TNodeSimple{d.A.X + (d.B.X - d.A.X) * t, d.A.Y + (d.B.Y - d.A.Y) * t}, box);
        }
        if (!passes) continue;
        ++found;
        ASSERT_TRUE(handed.count(static_cast<std::int32_t>(e / 2))) << "edge " << e << " query " << q;
      }
    }
  }
  EXPECT_GT(found, 500u);
}

}  // namespace
}  // namespace vexa
