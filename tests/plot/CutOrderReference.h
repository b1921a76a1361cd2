// Plain loops of the cut-order sorting, kept as the reference the fast code must match: a
// bubble sort over bands, a scan of every band number, the greedy choice by a full scan, and the
// ring relocation transcribed on its own.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "plot/PlotCutOrder.h"

namespace vexa::reference {

inline double Travel(std::int32_t a, std::int32_t b) {
  const TCMXOneRecord& ra = PlotJob.Sbp[static_cast<std::size_t>(a)];
  const TCMXOneRecord& rb = PlotJob.Sbp[static_cast<std::size_t>(b)];
  const TPoint& last = ra.Point[static_cast<std::size_t>(ra.PointCount - 1)];
  const TPoint& first = rb.Point[0];
  const double dx = first.X / 10000.0 - last.X / 10000.0;
  const double dy = first.Y / 10000.0 - last.Y / 10000.0;
  return std::sqrt(dx * dx + dy * dy);
}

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

inline std::vector<std::int32_t> RingOrder(const std::vector<std::int32_t>& chain) {
  const int n = static_cast<int>(chain.size());
  std::vector<TGreedOrder> g(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const int nx = (k + 1) % n;
    g[k].Curr = {k, chain[k], false, 0};
    g[k].Next = {nx, chain[nx], false, Travel(chain[k], chain[nx])};
  }
  for (int k = 0; k < n; ++k) {
    const int pv = (k + n - 1) % n;
    g[k].Prev = {pv, chain[pv], false, g[pv].Next.Dist};
  }
  if (n < 400) {
    for (int q = 0; q < n; ++q) {
      const double K = g[q].Prev.Dist, L = g[q].Next.Dist, M = K < L ? K : L;
      int v = -1;
      double Mv = M;
      for (int i = 0; i < n; ++i) {
        if (g[i].Curr.CMX == g[q].Curr.CMX || g[i].Curr.CMX == g[q].Next.CMX || g[i].Curr.CMX == g[q].Prev.CMX)
          continue;
        if (!(g[i].Next.Locked == false || g[i].Prev.Locked == false)) continue;
        const double t = Travel(g[i].Curr.CMX, g[q].Curr.CMX);
        if (t < Mv) {
          Mv = t;
          v = i;
        }
      }
      if (v == -1) continue;
      const double C = g[v].Prev.Locked ? 2147483647 : Travel(g[v].Prev.CMX, g[q].Curr.CMX);
      const double D = g[v].Next.Locked ? 2147483647 : Travel(g[v].Next.CMX, g[q].Curr.CMX);
      const double O = Travel(g[q].Next.CMX, g[q].Prev.CMX);
      const double Pv = g[v].Prev.Dist, Qv = g[v].Next.Dist;
      const double A = Pv + Mv + D, B = C + Mv + Qv;
      const double best = A > B ? B : A;
      const double maxKL = K > L ? K : L;
      if (K + L + Pv + Qv > O + best || Mv < maxKL / 10) {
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
        g[a].Next = {q, g[q].Curr.CMX, true, da};
        g[q].Prev = {a, g[a].Curr.CMX, true, da};
        g[q].Next = {b, g[b].Curr.CMX, true, db};
        g[b].Prev = {q, g[q].Curr.CMX, true, db};
      }
    }
  }
  std::vector<std::int32_t> out;
  int e = 0;
  for (int k = 0; k < n; ++k) {
    out.push_back(g[e].Curr.CMX);
    e = g[e].Next.ShN;
  }
  return out;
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
    if (members.size() <= 2) {
      order.insert(order.end(), members.begin(), members.end());
      continue;
    }
    std::vector<bool> used(members.size(), false);
    std::vector<std::int32_t> chain;
    for (std::size_t step = 0; step < members.size(); ++step) {
      double best = 1.7976931348623157e308;
      std::size_t pick = 0;
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (used[i]) continue;
        const TPoint& f = PlotJob.Sbp[static_cast<std::size_t>(members[i])].Point[0];
        const double dx = static_cast<double>(f.X) - static_cast<double>(px);
        const double dy = static_cast<double>(f.Y) - static_cast<double>(py);
        const double d = dx * dx + dy * dy;
        if (d <= best) {
          best = d;
          pick = i;
        }
      }
      used[pick] = true;
      chain.push_back(members[pick]);
      const TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(members[pick])];
      px = rec.Point[static_cast<std::size_t>(rec.PointCount - 1)].X;
      py = rec.Point[static_cast<std::size_t>(rec.PointCount - 1)].Y;
    }
    const std::vector<std::int32_t> ring = RingOrder(chain);
    order.insert(order.end(), ring.begin(), ring.end());
  }
  if (static_cast<std::int32_t>(order.size()) != CutOrder.Count) return;
  for (std::int32_t k = 1; k <= CutOrder.Count; ++k) CutOrder.Item[static_cast<std::size_t>(k)] = order[static_cast<std::size_t>(k - 1)];
}

// SortCutOrder by the plain loops.
inline void SortCutOrderPlain() {
  if (CutOrder.Count <= 1 || !(PlotLayout.BlockHeight > 0)) return;
  if (PlotParams.SortCombo == 1) BubbleBands();
  if (PlotParams.SortCombo == 2) OptimizedBands();
}

}  // namespace vexa::reference
