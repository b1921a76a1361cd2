// Plain loops of the cut-order sorting, kept as the reference the fast code must match: a
// bubble sort over bands, a scan of every band number, the greedy choice by a full scan, the
// ring relocation transcribed on its own, and the start points chosen and applied record after
// record.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "plot/PlotCutOrder.h"

namespace vexa::reference {

// Result is in mm, from the last point of a to the first point of b, so swapping the arguments
// generally changes it. Both records need at least one point. Each coordinate is divided before
// subtracting, and another order could round differently.
inline double Travel(std::int32_t a, std::int32_t b) {
  const TCMXOneRecord& ra = PlotJob.Sbp[static_cast<std::size_t>(a)];
  const TCMXOneRecord& rb = PlotJob.Sbp[static_cast<std::size_t>(b)];
  const TPoint& last = ra.Point[static_cast<std::size_t>(ra.PointCount - 1)];
  const TPoint& first = rb.Point[0];
  const double dx = first.X / 10000.0 - last.X / 10000.0;
  const double dy = first.Y / 10000.0 - last.Y / 10000.0;
  return std::sqrt(dx * dx + dy * dy);
}

// Items count from 1. Only a strictly larger band is swapped, so records of one band keep their
// order: bottoms at 50, 250 and 120 mm with 100 mm bands give 0, 2, 1 and the order 1, 3, 2.
inline void BubbleBands() {
  auto band = [](std::int32_t r) {
    return std::trunc(PlotJob.Sbp[static_cast<std::size_t>(r)].PointRect.Bottom / PlotLayout.BlockHeight);
  };
  std::vector<std::int32_t>& it = CutOrder.Item;
  for (std::int32_t sweep = 0; sweep < CutOrder.Count; ++sweep) {
    for (std::int32_t q = 1; q <= CutOrder.Count - 1; ++q) {
      if (band(it[static_cast<std::size_t>(q)]) > band(it[static_cast<std::size_t>(q + 1)])) {
        std::swap(it[static_cast<std::size_t>(q)], it[static_cast<std::size_t>(q + 1)]);
      }
    }
  }
}

// Nodes are addressed by chain position (ShN) and carry the record number (CMX). The last node
// links back to the first. Moves only relink nodes, and the result is read off at the end.
inline std::vector<std::int32_t> RingOrder(const std::vector<std::int32_t>& chain) {
  const int n = static_cast<int>(chain.size());
  std::vector<TGreedOrder> g(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const int nx = (k + 1) % n;
    g[k].Curr = {k, chain[k], false, 0};
    g[k].Next = {nx, chain[nx], false, Travel(chain[k], chain[nx])};
  }
  // A second pass is needed because node 0 takes its distance from node n - 1, whose Next is set
  // last in the first pass.
  for (int k = 0; k < n; ++k) {
    const int pv = (k + n - 1) % n;
    g[k].Prev = {pv, chain[pv], false, g[pv].Next.Dist};
  }
  // A chain of 400 or more skips the relocation and comes back unchanged.
  if (n < 400) {
    for (int q = 0; q < n; ++q) {
      const double K = g[q].Prev.Dist, L = g[q].Next.Dist, M = K < L ? K : L;
      int v = -1;
      double Mv = M;
      for (int i = 0; i < n; ++i) {
        // q and its two neighbours are no targets, so a ring of three never changes.
        if (g[i].Curr.CMX == g[q].Curr.CMX || g[i].Curr.CMX == g[q].Next.CMX || g[i].Curr.CMX == g[q].Prev.CMX)
          continue;
        if (!(g[i].Next.Locked == false || g[i].Prev.Locked == false)) continue;
        const double t = Travel(g[i].Curr.CMX, g[q].Curr.CMX);
        // Starting from the shorter of q's own links, only a strictly nearer node counts, and the
        // first of equals stays.
        if (t < Mv) {
          Mv = t;
          v = i;
        }
      }
      if (v == -1) continue;
      // A locked link gets a huge distance, so the other side of v wins below. The filter above
      // left at least one side open.
      const double C = g[v].Prev.Locked ? 2147483647 : Travel(g[v].Prev.CMX, g[q].Curr.CMX);
      const double D = g[v].Next.Locked ? 2147483647 : Travel(g[v].Next.CMX, g[q].Curr.CMX);
      const double O = Travel(g[q].Next.CMX, g[q].Prev.CMX);
      const double Pv = g[v].Prev.Dist, Qv = g[v].Next.Dist;
      // A puts q after v, B puts it before v. On a tie A is taken.
      const double A = Pv + Mv + D, B = C + Mv + Qv;
      const double best = A > B ? B : A;
      const double maxKL = K > L ? K : L;
      // For chain 1, 2, 3, 5, 6, 4 of the stroke test, record 4 has K = 7, L = 5 and v = record 2
      // with Pv = 1, Qv = 3. The old 16 exceeds O + best = 9 + 5, so 4 moves between 2 and 3. The
      // second condition moves q whatever the sums say: K = 2, L = 30, Mv = 1.5 is below 3.
      if (K + L + Pv + Qv > O + best || Mv < maxKL / 10) {
        // Copies are taken first because q's links are overwritten below. The link closing the gap
        // is open, even if q's old links were locked.
        const TGreedRec qp = g[q].Prev, qn = g[q].Next;
        g[qp.ShN].Next = {qn.ShN, qn.CMX, false, O};
        g[qn.ShN].Prev = {qp.ShN, qp.CMX, false, O};
        int a, b;
        double da, db;
        if (A > B) {
          a = g[v].Prev.ShN;
          b = v;
          da = C;
          db = Mv;
        } else {
          a = v;
          b = g[v].Next.ShN;
          da = Mv;
          db = D;
        }
        // Both new links are locked, so no later node is inserted into them.
        g[a].Next = {q, g[q].Curr.CMX, true, da};
        g[q].Prev = {a, g[a].Curr.CMX, true, da};
        g[q].Next = {b, g[b].Curr.CMX, true, db};
        g[b].Prev = {q, g[q].Curr.CMX, true, db};
      }
    }
  }
  std::vector<std::int32_t> out;
  // Position 0 leads the output, so the first record of the chain stays first.
  int e = 0;
  for (int k = 0; k < n; ++k) {
    out.push_back(g[e].Curr.CMX);
    e = g[e].Next.ShN;
  }
  return out;
}

// The greedy chain of one band by a scan of every member left at each step.
inline std::vector<std::int32_t> GreedyScan(const std::vector<std::int32_t>& members, std::int64_t& px, std::int64_t& py) {
  std::vector<bool> used(members.size(), false);
  std::vector<std::int32_t> chain;
  for (std::size_t step = 0; step < members.size(); ++step) {
    double best = 1.7976931348623157e308;
    std::size_t pick = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (used[i]) continue;
      const TPoint& f = PlotJob.Sbp[static_cast<std::size_t>(members[i])].Point[0];
      // Widening to double before subtracting avoids integer overflow for far apart coordinates.
      const double dx = static_cast<double>(f.X) - static_cast<double>(px);
      const double dy = static_cast<double>(f.Y) - static_cast<double>(py);
      const double d = dx * dx + dy * dy;
      // With <= the later of equally near members wins.
      if (d <= best) {
        best = d;
        pick = i;
      }
    }
    used[pick] = true;
    chain.push_back(members[pick]);
    const TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(members[pick])];
    // The end point goes back to the caller through the references, so the next band's chain
    // starts there.
    px = rec.Point[static_cast<std::size_t>(rec.PointCount - 1)].X;
    py = rec.Point[static_cast<std::size_t>(rec.PointCount - 1)].Y;
  }
  return chain;
}

inline void OptimizedBands() {
  const std::int64_t H = static_cast<std::int64_t>(std::trunc(PlotLayout.BlockHeight));
  std::vector<std::int32_t> order;
  std::int64_t px = 0, py = 0;
  for (std::int64_t b = 0; b <= JobRect.Top / H; ++b) {
    std::vector<std::int32_t> members;
    for (std::int32_t k = 1; k <= CutOrder.Count; ++k) {
      const std::int32_t r = CutOrder.Item[static_cast<std::size_t>(k)];
      if (PlotJob.Sbp[static_cast<std::size_t>(r)].PointRect.Bottom / H == b) members.push_back(r);
    }
    // One or two records keep their order and leave px, py alone, so the next larger band starts
    // from the last greedy end.
    if (members.size() <= 2) {
      order.insert(order.end(), members.begin(), members.end());
      continue;
    }
    const std::vector<std::int32_t> ring = RingOrder(GreedyScan(members, px, py));
    order.insert(order.end(), ring.begin(), ring.end());
  }
  // A record whose band lies outside the loop is missing here, and CutOrder stays untouched. With
  // 100 mm bands and Top at 50 mm, a record at 150 mm is in band 1, but only band 0 is visited.
  if (static_cast<std::int32_t>(order.size()) != CutOrder.Count) return;
  for (std::int32_t k = 1; k <= CutOrder.Count; ++k) CutOrder.Item[static_cast<std::size_t>(k)] = order[static_cast<std::size_t>(k - 1)];
}

// SortCutOrder by the plain loops.
inline void SortCutOrderPlain() {
  // The negated test also turns away a NaN height.
  if (CutOrder.Count <= 1 || !(PlotLayout.BlockHeight > 0)) return;
  if (PlotParams.SortCombo == 1) BubbleBands();
  if (PlotParams.SortCombo == 2) OptimizedBands();
}

// A closed list turned to start at point c, closed again there.
inline void TurnClosed(TCMXOneRecord& r, std::int32_t c) {
  std::vector<TPoint> turned(r.Point.begin() + c, r.Point.begin() + r.PointCount);
  // Point 0 is skipped because it equals the last point, already copied. A B C D A with c = 2
  // becomes C D A B C, with the same count.
  turned.insert(turned.end(), r.Point.begin() + 1, r.Point.begin() + c + 1);
  r.Point = turned;
}

// A single point counts as closed, an empty record does not.
inline bool Closed(const TCMXOneRecord& r) {
  return r.PointCount > 0 && r.Point[0].X == r.Point[static_cast<std::size_t>(r.PointCount - 1)].X &&
         r.Point[0].Y == r.Point[static_cast<std::size_t>(r.PointCount - 1)].Y;
}

// ChooseStartPoints, one record after the other in cut order.
inline void ChooseStartPointsPlain() {
  constexpr double Pi = std::numbers::pi;
  double reference = PlotParams.RotateAxis ? 0.0 : Pi / 2;
  double px = 0, py = 0;
  for (std::int32_t k = 1; k <= CutOrder.Count; ++k) {
    // Records are changed in place, so one listed twice is handled the second time with its
    // already changed points.
    TCMXOneRecord& r = PlotJob.Sbp[static_cast<std::size_t>(CutOrder.Item[static_cast<std::size_t>(k)])];
    const std::int32_t n = r.PointCount;
    if (PlotParams.ChangeFirstPointCombo == 1) {
      if (Closed(r)) {
        std::int32_t c = 0;
        double best = 2147483647.0;
        for (std::int32_t i = 0; n >= 3 && i <= n - 2; ++i) {
          const TPoint& a = r.Point[static_cast<std::size_t>(i)];
          const TPoint& b = r.Point[static_cast<std::size_t>(i + 1)];
          double u = SegmentAngle(a.X, a.Y, b.X, b.Y);
          if (u < 0) u += 2 * Pi;
          const double delta = std::fabs(AngleDelta(reference, u));
          // The first of equally good edges wins. Closed records under three points skip the
          // search and keep c = 0.
          if (delta < best) {
            best = delta;
            c = i;
          }
        }
        if (c > 0) TurnClosed(r, c);
        if (n > 1) {
          const TPoint p0 = r.Point[0];
          const TPoint p1 = r.Point[1];
          // Subtracting before dividing keeps a 0.6 by 0.8 mm segment at exactly 1 mm, which is
          // not shifted.
          const double dx = (static_cast<double>(p1.X) - p0.X) / 10000.0;
          const double dy = (static_cast<double>(p1.Y) - p0.Y) / 10000.0;
          if (std::sqrt(dx * dx + dy * dy) > 1.0) {
            // The start moves half the edge, at most 5 mm. A 4 mm edge gives e = 40001, g = 20000
            // and 19999.5, truncated to 19999.
            const std::int64_t e = SegmentLength(p0.X, p0.Y, p1.X, p1.Y) + 1;
            const double g = static_cast<double>(std::min<std::int64_t>(e / 2, 50000));
            TPoint start;
            start.X = static_cast<std::int32_t>(std::trunc(p0.X + (static_cast<double>(p1.X) - p0.X) * g / static_cast<double>(e)));
            start.Y = static_cast<std::int32_t>(std::trunc(p0.Y + (static_cast<double>(p1.Y) - p0.Y) * g / static_cast<double>(e)));
            // The old corner remains as the former closing point, so the list grows by one and
            // still ends where it starts.
            r.Point[0] = start;
            r.Point.push_back(start);
          }
        }
        r.PointCount = static_cast<std::int32_t>(r.Point.size());
      }
      // Read again because the shift may have added a point, which makes n stale.
      const std::int32_t m = r.PointCount;
      if (PlotParams.ChangeFirstPointAngleCombo == 1) {
        reference = 0;
      } else if (PlotParams.ChangeFirstPointAngleCombo == 2) {
        reference = Pi / 2;
      } else if (m >= 2) {
        // The last segment sets the reference for the next record, also for open paths. With fewer
        // than two points the old reference stays.
        const TPoint& a = r.Point[static_cast<std::size_t>(m - 2)];
        const TPoint& b = r.Point[static_cast<std::size_t>(m - 1)];
        reference = SegmentAngle(a.X, a.Y, b.X, b.Y);
      }
    } else if (PlotParams.ChangeFirstPointCombo == 2) {
      if (Closed(r)) {
        std::int32_t c = 0;
        double best = 2147483647.0;
        // The closing point is left out as it repeats point 0. The first of equally near points
        // wins.
        for (std::int32_t i = 0; n >= 3 && i <= n - 2; ++i) {
          const double dx = r.Point[static_cast<std::size_t>(i)].X / 10000.0 - px;
          const double dy = r.Point[static_cast<std::size_t>(i)].Y / 10000.0 - py;
          if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            c = i;
          }
        }
        if (c > 0) TurnClosed(r, c);
      }
      // n still holds here because turning keeps the count. Open records move the position too,
      // empty ones leave it.
      if (n > 0) {
        px = r.Point[static_cast<std::size_t>(n - 1)].X / 10000.0;
        py = r.Point[static_cast<std::size_t>(n - 1)].Y / 10000.0;
      }
    }
  }
}

}  // namespace vexa::reference
