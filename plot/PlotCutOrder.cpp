// Cut order and start points of the plot job.
#include "plot/PlotCutOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "geometry/NumberRules.h"

namespace vexa {

bool SortFailed = false;

namespace {

constexpr double Pi = std::numbers::pi;

struct TXY {
  std::int64_t X = 0;
  std::int64_t Y = 0;
};

// Points a record really holds (PointCount, never more than the list).
std::int32_t PointsOf(const TCMXOneRecord& r) {
  return std::max<std::int32_t>(0, std::min<std::int32_t>(r.PointCount, static_cast<std::int32_t>(r.Point.size())));
}

// A record without points has nowhere to start or end; the origin stands in.
TXY FirstPoint(const TCMXOneRecord& r) {
  if (PointsOf(r) == 0) return {};
  return {r.Point[0].X, r.Point[0].Y};
}

TXY LastPoint(const TCMXOneRecord& r) {
  const std::int32_t n = PointsOf(r);
  if (n == 0) return {};
  return {r.Point[static_cast<std::size_t>(n - 1)].X, r.Point[static_cast<std::size_t>(n - 1)].Y};
}

const TCMXOneRecord& Record(std::int32_t index) { return PlotJob.Sbp[static_cast<std::size_t>(index)]; }
TCMXOneRecord& MutableRecord(std::int32_t index) { return PlotJob.Sbp[static_cast<std::size_t>(index)]; }

double Distance(const TXY& from, const TXY& to) {
  const double dx = static_cast<double>(to.X) / 10000.0 - static_cast<double>(from.X) / 10000.0;
  const double dy = static_cast<double>(to.Y) / 10000.0 - static_cast<double>(from.Y) / 10000.0;
  return std::sqrt(dx * dx + dy * dy);
}

// Length of P0 -> P1 in mm.
double SegmentMM(const TPoint& p0, const TPoint& p1) {
  const double dx = (static_cast<double>(p1.X) - static_cast<double>(p0.X)) / 10000.0;
  const double dy = (static_cast<double>(p1.Y) - static_cast<double>(p0.Y)) / 10000.0;
  return std::sqrt(dx * dx + dy * dy);
}

// Squared distance of the greedy choice, internal units.
double Dist2(std::int64_t x, std::int64_t y, std::int64_t px, std::int64_t py) {
  const double dx = static_cast<double>(x) - static_cast<double>(px);
  const double dy = static_cast<double>(y) - static_cast<double>(py);
  return dx * dx + dy * dy;
}

// Rotates a closed point list so that it starts at P[c] (0 < c < n - 1): the duplicate start
// point is dropped and the new closing point added.
void RotateClosed(TCMXOneRecord& r, std::int32_t c) {
  const std::int32_t n = PointsOf(r);
  // P[c] .. P[n-1], P[1] .. P[c]: P[1] .. P[n-1] turned to start at P[c], closed with P[c].
  r.Point.resize(static_cast<std::size_t>(n));
  std::rotate(r.Point.begin() + 1, r.Point.begin() + c, r.Point.end());
  std::rotate(r.Point.begin(), r.Point.begin() + 1, r.Point.end());
  r.Point[static_cast<std::size_t>(n - 1)] = r.Point[0];
  r.PointCount = n;
}

void AppendPoint(TCMXOneRecord& r, const TPoint& p) {
  r.Point.resize(static_cast<std::size_t>(PointsOf(r)));
  if (r.Point.capacity() == r.Point.size()) FitPointRoom(r, true);
  r.Point.push_back(p);
  r.PointCount = static_cast<std::int32_t>(r.Point.size());
}

// The box of some points of a 2-d tree.
template <typename C>
struct TBox {
  C MinX = std::numeric_limits<C>::max();
  C MaxX = std::numeric_limits<C>::lowest();
  C MinY = std::numeric_limits<C>::max();
  C MaxY = std::numeric_limits<C>::lowest();
};

// Both 2-d trees build a node the same way: the box of the points order[lo, hi), then the
// median along the box's wider side moved to the middle slot, which is returned.
template <typename C, typename P>
std::int32_t SplitAtMedian(const std::vector<P>& points, std::vector<std::int32_t>& order, std::int32_t lo,
                           std::int32_t hi, TBox<C>& box) {
  for (std::int32_t i = lo; i < hi; ++i) {
    const P& p = points[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
    box.MinX = std::min(box.MinX, p.X);
    box.MaxX = std::max(box.MaxX, p.X);
    box.MinY = std::min(box.MinY, p.Y);
    box.MaxY = std::max(box.MaxY, p.Y);
  }
  const bool byX = (box.MaxX - box.MinX) >= (box.MaxY - box.MinY);
  const std::int32_t mid = lo + (hi - lo) / 2;
  std::nth_element(order.begin() + lo, order.begin() + mid, order.begin() + hi, [&points, byX](std::int32_t a, std::int32_t b) {
    const P& pa = points[static_cast<std::size_t>(a)];
    const P& pb = points[static_cast<std::size_t>(b)];
    return byX ? pa.X < pb.X : pa.Y < pb.Y;
  });
  return mid;
}

// ---------------------------------------------------------------------------------------------
// A static 2-d tree over the first points of one band, with deletion. Each node keeps the box of
// its subtree, the number of live points and the largest live band position, so that a query
// finds exactly what the plain scan finds: the smallest distance, the later member on a tie.

class TStartTree {
 public:
  explicit TStartTree(const std::vector<TXY>& points) : FPoints(points) {
    const std::size_t n = points.size();
    FNodes.resize(n);
    std::vector<std::int32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::int32_t>(i);
    FOrder = std::move(order);
    FNodeOf.assign(n, -1);
    FRoot = Build(0, static_cast<std::int32_t>(n), -1);
  }

  // Removes member i.
  void Remove(std::int32_t member) {
    std::int32_t node = FNodeOf[static_cast<std::size_t>(member)];
    FNodes[static_cast<std::size_t>(node)].PointAlive = false;
    while (node >= 0) {
      TNode& t = FNodes[static_cast<std::size_t>(node)];
      --t.Alive;
      std::int32_t best = t.PointAlive ? t.Member : -1;
      if (t.Left >= 0) best = std::max(best, FNodes[static_cast<std::size_t>(t.Left)].MaxAlive);
      if (t.Right >= 0) best = std::max(best, FNodes[static_cast<std::size_t>(t.Right)].MaxAlive);
      t.MaxAlive = best;
      node = t.Parent;
    }
  }

  // The live member nearest to (px, py), the later one on equal distance; -1 when none is left.
  std::int32_t Nearest(std::int64_t px, std::int64_t py) {
    FQx = px;
    FQy = py;
    FBest = std::numeric_limits<double>::infinity();
    FBestMember = -1;
    if (FRoot >= 0) Search(FRoot);
    return FBestMember;
  }

 private:
  struct TNode {
    std::int32_t Member = -1;
    std::int32_t Left = -1;
    std::int32_t Right = -1;
    std::int32_t Parent = -1;
    std::int32_t Alive = 0;
    std::int32_t MaxAlive = -1;
    bool PointAlive = true;
    TBox<std::int64_t> Box;
  };

  std::int32_t Build(std::int32_t lo, std::int32_t hi, std::int32_t parent) {
    if (lo >= hi) return -1;
    TBox<std::int64_t> box;
    const std::int32_t mid = SplitAtMedian(FPoints, FOrder, lo, hi, box);
    // Nodes are stored at their median's slot, so the tree needs no further allocation.
    TNode& t = FNodes[static_cast<std::size_t>(mid)];
    t.Member = FOrder[static_cast<std::size_t>(mid)];
    t.Parent = parent;
    t.Box = box;
    t.Alive = hi - lo;
    FNodeOf[static_cast<std::size_t>(t.Member)] = mid;
    const std::int32_t left = Build(lo, mid, mid);
    const std::int32_t right = Build(mid + 1, hi, mid);
    TNode& u = FNodes[static_cast<std::size_t>(mid)];
    u.Left = left;
    u.Right = right;
    std::int32_t best = u.Member;
    if (left >= 0) best = std::max(best, FNodes[static_cast<std::size_t>(left)].MaxAlive);
    if (right >= 0) best = std::max(best, FNodes[static_cast<std::size_t>(right)].MaxAlive);
    u.MaxAlive = best;
    return mid;
  }

  // Lower bound of the distance from the query to a node's box, by the same formula as the
  // distance itself: rounding is monotone, so no point inside can compute a smaller value.
  double Bound(const TNode& t) const {
    const TBox<std::int64_t>& b = t.Box;
    const std::int64_t dx = FQx < b.MinX ? b.MinX - FQx : (FQx > b.MaxX ? FQx - b.MaxX : 0);
    const std::int64_t dy = FQy < b.MinY ? b.MinY - FQy : (FQy > b.MaxY ? FQy - b.MaxY : 0);
    const double ddx = static_cast<double>(dx);
    const double ddy = static_cast<double>(dy);
    return ddx * ddx + ddy * ddy;
  }

  bool CanImprove(const TNode& t, double bound) const {
    if (t.Alive == 0) return false;
    if (bound < FBest) return true;
    return bound == FBest && t.MaxAlive > FBestMember;
  }

  void Search(std::int32_t node) {
    const TNode& t = FNodes[static_cast<std::size_t>(node)];
    if (t.PointAlive) {
      const TXY& p = FPoints[static_cast<std::size_t>(t.Member)];
      const double d = Dist2(p.X, p.Y, FQx, FQy);
      if (d < FBest || (d == FBest && t.Member > FBestMember)) {
        FBest = d;
        FBestMember = t.Member;
      }
    }
    double bl = 0, br = 0;
    const bool hasL = t.Left >= 0 && FNodes[static_cast<std::size_t>(t.Left)].Alive > 0;
    const bool hasR = t.Right >= 0 && FNodes[static_cast<std::size_t>(t.Right)].Alive > 0;
    if (hasL) bl = Bound(FNodes[static_cast<std::size_t>(t.Left)]);
    if (hasR) br = Bound(FNodes[static_cast<std::size_t>(t.Right)]);
    std::int32_t first = t.Left, second = t.Right;
    double bFirst = bl, bSecond = br;
    bool hFirst = hasL, hSecond = hasR;
    if (hasL && hasR && br < bl) {
      std::swap(first, second);
      std::swap(bFirst, bSecond);
      std::swap(hFirst, hSecond);
    }
    if (hFirst && CanImprove(FNodes[static_cast<std::size_t>(first)], bFirst)) Search(first);
    if (hSecond && CanImprove(FNodes[static_cast<std::size_t>(second)], bSecond)) Search(second);
  }

  const std::vector<TXY>& FPoints;
  std::vector<std::int32_t> FOrder;
  std::vector<TNode> FNodes;
  std::vector<std::int32_t> FNodeOf;
  std::int32_t FRoot = -1;
  std::int64_t FQx = 0, FQy = 0;
  double FBest = 0;
  std::int32_t FBestMember = -1;
};

// A point in mm, as the travel distance reads it.
struct TXYmm {
  double X = 0;
  double Y = 0;
};

TXYmm InMM(const TXY& p) { return {static_cast<double>(p.X) / 10000.0, static_cast<double>(p.Y) / 10000.0}; }

// The travel distance from a record's last point to another's first point, both in mm.
double TravelMM(const TXYmm& from, const TXYmm& to) {
  const double dx = to.X - from.X;
  const double dy = to.Y - from.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// A static 2-d tree over the last points of the ring entries for the relocation's candidate
// search. A query finds what the plain scan over the entries finds: among the entries the
// caller accepts, the smallest distance strictly below the limit, the first entry on a tie.
class TRingEndTree {
 public:
  explicit TRingEndTree(const std::vector<TXYmm>& ends) : FEnds(ends) {
    const std::int32_t n = static_cast<std::int32_t>(ends.size());
    FOrder.resize(ends.size());
    for (std::int32_t i = 0; i < n; ++i) FOrder[static_cast<std::size_t>(i)] = i;
    FNodes.resize(ends.size());
    FRoot = Build(0, n);
  }

  // The accepted entry nearest to the query, or -1; best starts as the limit and ends as the
  // distance of the entry found.
  template <typename Accept>
  std::int32_t Nearest(const TXYmm& query, double& best, Accept&& accept) const {
    std::int32_t found = -1;
    if (FRoot >= 0) Search(FRoot, query, best, found, accept);
    return found;
  }

 private:
  struct TNode {
    std::int32_t Entry = -1;
    std::int32_t Left = -1;
    std::int32_t Right = -1;
    std::int32_t FirstEntry = 0;  // the smallest entry below this node
    TBox<double> Box;
  };

  std::int32_t Build(std::int32_t lo, std::int32_t hi) {
    if (lo >= hi) return -1;
    TBox<double> box;
    const std::int32_t mid = SplitAtMedian(FEnds, FOrder, lo, hi, box);
    TNode t;
    t.Box = box;
    t.Entry = FOrder[static_cast<std::size_t>(mid)];
    t.Left = Build(lo, mid);
    t.Right = Build(mid + 1, hi);
    t.FirstEntry = t.Entry;
    if (t.Left >= 0) t.FirstEntry = std::min(t.FirstEntry, FNodes[static_cast<std::size_t>(t.Left)].FirstEntry);
    if (t.Right >= 0) t.FirstEntry = std::min(t.FirstEntry, FNodes[static_cast<std::size_t>(t.Right)].FirstEntry);
    FNodes[static_cast<std::size_t>(mid)] = t;
    return mid;
  }

  // The distance to the nearest point of a node's box, by the same formula as the distance
  // itself: rounding is monotone, so no point inside can compute a smaller value.
  static double Bound(const TNode& t, const TXYmm& q) {
    return TravelMM({std::clamp(q.X, t.Box.MinX, t.Box.MaxX), std::clamp(q.Y, t.Box.MinY, t.Box.MaxY)}, q);
  }

  template <typename Accept>
  void Search(std::int32_t node, const TXYmm& q, double& best, std::int32_t& found, Accept& accept) const {
    const TNode& t = FNodes[static_cast<std::size_t>(node)];
    if (accept(t.Entry)) {
      const double d = TravelMM(FEnds[static_cast<std::size_t>(t.Entry)], q);
      if (d < best || (d == best && found >= 0 && t.Entry < found)) {
        best = d;
        found = t.Entry;
      }
    }
    std::int32_t first = t.Left, second = t.Right;
    double bFirst = first >= 0 ? Bound(FNodes[static_cast<std::size_t>(first)], q) : 0;
    double bSecond = second >= 0 ? Bound(FNodes[static_cast<std::size_t>(second)], q) : 0;
    if (first >= 0 && second >= 0 && bSecond < bFirst) {
      std::swap(first, second);
      std::swap(bFirst, bSecond);
    }
    auto worth = [&](std::int32_t child, double bound) {
      if (child < 0 || bound > best) return false;
      // On a tie only an earlier entry can win, and nothing at the limit itself.
      return bound < best || (found >= 0 && FNodes[static_cast<std::size_t>(child)].FirstEntry < found);
    };
    if (worth(first, bFirst)) Search(first, q, best, found, accept);
    if (worth(second, bSecond)) Search(second, q, best, found, accept);
  }

  const std::vector<TXYmm>& FEnds;
  std::vector<std::int32_t> FOrder;
  std::vector<TNode> FNodes;
  std::int32_t FRoot = -1;
};

// Stable sort by band: the same order as swapping neighbours whose bands are out of order.
void SortByBands() {
  const double h = PlotLayout.BlockHeight;
  const std::int32_t count = CutOrder.Count;
  std::vector<std::pair<double, std::int32_t>> keyed(static_cast<std::size_t>(count));
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t r = CutOrder.Item[static_cast<std::size_t>(k)];
    keyed[static_cast<std::size_t>(k - 1)] = {std::trunc(static_cast<double>(Record(r).PointRect.Bottom) / h), r};
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::int32_t k = 1; k <= count; ++k) CutOrder.Item[static_cast<std::size_t>(k)] = keyed[static_cast<std::size_t>(k - 1)].second;
}

void SortOptimized() {
  const std::int64_t h = Trunc(PlotLayout.BlockHeight);
  // A band height below one unit gives no bands to sort into; the order stays.
  if (h <= 0) return;
  const std::int32_t count = CutOrder.Count;
  const std::int64_t lastBand = static_cast<std::int64_t>(JobRect.Top) / h;

  // Records grouped by band, bands ascending, CutOrder's order inside a band.
  std::vector<std::pair<std::int64_t, std::int32_t>> keyed;
  keyed.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t r = CutOrder.Item[static_cast<std::size_t>(k)];
    const std::int64_t band = static_cast<std::int64_t>(Record(r).PointRect.Bottom) / h;
    // Records outside the bands 0 .. lastBand belong to no band.
    if (band >= 0 && band <= lastBand) keyed.emplace_back(band, r);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<std::int32_t> newOrder;
  newOrder.reserve(keyed.size());
  std::int64_t px = 0, py = 0;
  std::vector<std::int32_t> members;
  for (std::size_t i = 0; i < keyed.size();) {
    std::size_t j = i;
    members.clear();
    while (j < keyed.size() && keyed[j].first == keyed[i].first) members.push_back(keyed[j++].second);
    if (members.size() <= 2) {
      newOrder.insert(newOrder.end(), members.begin(), members.end());
    } else {
      const std::vector<std::int32_t> chain = GreedyChain(members, px, py);
      const std::vector<std::int32_t> ring = OptimizeRing(chain);
      newOrder.insert(newOrder.end(), ring.begin(), ring.end());
    }
    i = j;
  }

  // The new order must hold every record of the old one exactly once (a record listed twice
  // fails too).
  bool same = static_cast<std::int32_t>(newOrder.size()) == count;
  if (same) {
    // 0 not in the old order, 1 in it, 2 already placed.
    std::vector<std::uint8_t> state(static_cast<std::size_t>(PlotJob.SbpCount) + 1, 0);
    for (std::int32_t k = 1; k <= count; ++k) {
      const std::int32_t r = CutOrder.Item[static_cast<std::size_t>(k)];
      if (r >= 0 && r <= PlotJob.SbpCount) state[static_cast<std::size_t>(r)] = 1;
    }
    for (const std::int32_t r : newOrder) {
      if (r < 0 || r > PlotJob.SbpCount || state[static_cast<std::size_t>(r)] != 1) {
        same = false;
        break;
      }
      state[static_cast<std::size_t>(r)] = 2;
    }
  }
  if (!same) {
    SortFailed = true;
    return;
  }
  for (std::int32_t k = 1; k <= count; ++k) CutOrder.Item[static_cast<std::size_t>(k)] = newOrder[static_cast<std::size_t>(k - 1)];
}

// Angle of a segment taken into 0 .. 2pi.
double PositiveAngle(const TPoint& a, const TPoint& b) {
  double u = SegmentAngle(a.X, a.Y, b.X, b.Y);
  if (u < 0) u += 2 * Pi;
  return u;
}

void StartPointsByAngle() {
  double reference = PlotParams.RotateAxis ? 0.0 : Pi / 2;
  for (std::int32_t k = 1; k <= CutOrder.Count; ++k) {
    TCMXOneRecord& r = MutableRecord(CutOrder.Item[static_cast<std::size_t>(k)]);
    if (IsClosedRecord(r)) {
      std::int32_t n = PointsOf(r);
      std::int32_t c = 0;
      if (n >= 3) {
        double best = 2147483647.0;
        for (std::int32_t i = 0; i <= n - 2; ++i) {
          const double u = PositiveAngle(r.Point[static_cast<std::size_t>(i)], r.Point[static_cast<std::size_t>(i + 1)]);
          const double delta = std::fabs(AngleDelta(reference, u));
          if (delta < best) {
            best = delta;
            c = i;
          }
        }
      }
      if (c > 0 && c < n - 1) RotateClosed(r, c);
      n = PointsOf(r);
      if (n > 1) {
        const TPoint p0 = r.Point[0];
        const TPoint p1 = r.Point[1];
        const double length = SegmentMM(p0, p1);
        if (length > 1.0) {
          // E and G are whole units: halving an odd E leaves G / E just below one half.
          const std::int64_t e = SegmentLength(p0.X, p0.Y, p1.X, p1.Y) + 1;
          const std::int64_t g = std::min<std::int64_t>(e / 2, 50000);
          const double ge = static_cast<double>(g);
          const double ee = static_cast<double>(e);
          TPoint start = p0;
          start.X = static_cast<std::int32_t>(Trunc(static_cast<double>(p0.X) + (static_cast<double>(p1.X) - static_cast<double>(p0.X)) * ge / ee));
          start.Y = static_cast<std::int32_t>(Trunc(static_cast<double>(p0.Y) + (static_cast<double>(p1.Y) - static_cast<double>(p0.Y)) * ge / ee));
          r.Point[0] = start;
          AppendPoint(r, start);
        }
      }
    }
    const std::int32_t n = PointsOf(r);
    switch (PlotParams.ChangeFirstPointAngleCombo) {
      case 1: reference = 0.0; break;
      case 2: reference = Pi / 2; break;
      default:
        if (n >= 2) {
          const TPoint& a = r.Point[static_cast<std::size_t>(n - 2)];
          const TPoint& b = r.Point[static_cast<std::size_t>(n - 1)];
          reference = SegmentAngle(a.X, a.Y, b.X, b.Y);
        }
        break;
    }
  }
}

void StartPointsByDistance() {
  double px = 0, py = 0;  // mm
  for (std::int32_t k = 1; k <= CutOrder.Count; ++k) {
    TCMXOneRecord& r = MutableRecord(CutOrder.Item[static_cast<std::size_t>(k)]);
    const std::int32_t n = PointsOf(r);
    if (IsClosedRecord(r)) {
      std::int32_t c = 0;
      if (n >= 3) {
        double best = 2147483647.0;
        for (std::int32_t i = 0; i <= n - 2; ++i) {
          const double dx = static_cast<double>(r.Point[static_cast<std::size_t>(i)].X) / 10000.0 - px;
          const double dy = static_cast<double>(r.Point[static_cast<std::size_t>(i)].Y) / 10000.0 - py;
          const double d = dx * dx + dy * dy;
          if (d < best) {
            best = d;
            c = i;
          }
        }
      }
      if (c > 0) RotateClosed(r, c);
    }
    if (PointsOf(r) > 0) {
      const TXY last = LastPoint(r);
      px = static_cast<double>(last.X) / 10000.0;
      py = static_cast<double>(last.Y) / 10000.0;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void FitPointRoom(TCMXOneRecord& record, bool appends) {
  // A few points at most are appended: room for them, not a doubled list per record.
  const std::size_t room = record.Point.size() + (appends ? 8 : 0);
  if (record.Point.capacity() == room) return;
  std::vector<TPoint> fitted;
  fitted.reserve(room);
  fitted.assign(record.Point.begin(), record.Point.end());
  record.Point.swap(fitted);
}

bool IsClosedRecord(const TCMXOneRecord& record) {
  const std::int32_t n = PointsOf(record);
  if (n == 0) return false;
  const TPoint& a = record.Point[0];
  const TPoint& b = record.Point[static_cast<std::size_t>(n - 1)];
  return a.X == b.X && a.Y == b.Y;
}

double TravelDistance(std::int32_t a, std::int32_t b) { return Distance(LastPoint(Record(a)), FirstPoint(Record(b))); }

void InitCutOrder() {
  StartPD = true;
  SortFailed = false;
  JobRect = EmptyJobRect();

  static constexpr double Quality[5] = {25, 50, 100, 500, 1000};
  const std::int32_t q = std::clamp<std::int32_t>(PlotParams.CurveQualityCombo, 0, 4);
  PlotParams.CurveQualityVal = Quality[q] / 1000.0;

  std::int64_t total = 0;
  for (std::int32_t g = 1; g <= ColorOrder.Count && static_cast<std::size_t>(g) < ColorOrder.Item.size(); ++g) {
    const TCMXColorOneRec& group = ColorOrder.Item[static_cast<std::size_t>(g)];
    if (group.Enable) total += std::max<std::int32_t>(0, group.ShapeCount);
  }
  CutOrder.Count = 0;
  CutOrder.Item.assign(1, 0);
  CutOrder.Item.reserve(static_cast<std::size_t>(total) + 1);
  for (std::int32_t g = 1; g <= ColorOrder.Count && static_cast<std::size_t>(g) < ColorOrder.Item.size(); ++g) {
    const TCMXColorOneRec& group = ColorOrder.Item[static_cast<std::size_t>(g)];
    if (!group.Enable) continue;
    for (std::int32_t s = 1; s <= group.ShapeCount && static_cast<std::size_t>(s) < group.Shape.size(); ++s) {
      const std::int32_t r = group.Shape[static_cast<std::size_t>(s)];
      // A group entry naming no record would be read by every later step; it is left out.
      if (r < 1 || r > PlotJob.SbpCount || static_cast<std::size_t>(r) >= PlotJob.Sbp.size()) continue;
      CutOrder.Item.push_back(r);
      ++CutOrder.Count;
    }
  }
}

void SortCutOrder() {
  if (CutOrder.Count <= 1 || !(PlotLayout.BlockHeight > 0)) return;
  switch (PlotParams.SortCombo) {
    case 1: SortByBands(); break;
    case 2: SortOptimized(); break;
    default: break;
  }
}

std::vector<std::int32_t> GreedyChain(const std::vector<std::int32_t>& members, std::int64_t& px, std::int64_t& py) {
  std::vector<TXY> starts;
  starts.reserve(members.size());
  for (const std::int32_t r : members) starts.push_back(FirstPoint(Record(r)));
  TStartTree tree(starts);
  std::vector<std::int32_t> chain;
  chain.reserve(members.size());
  for (std::size_t step = 0; step < members.size(); ++step) {
    const std::int32_t pick = tree.Nearest(px, py);
    tree.Remove(pick);
    const std::int32_t r = members[static_cast<std::size_t>(pick)];
    chain.push_back(r);
    const TXY last = LastPoint(Record(r));
    px = last.X;
    py = last.Y;
  }
  return chain;
}

std::vector<std::int32_t> OptimizeRing(const std::vector<std::int32_t>& chain) {
  const std::int32_t n = static_cast<std::int32_t>(chain.size());
  if (n <= 2) return chain;
  auto at = [n](std::int32_t k) { return ((k % n) + n) % n; };
  std::vector<TGreedOrder> ring(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t next = at(k + 1);
    TGreedOrder& e = ring[static_cast<std::size_t>(k)];
    e.Curr = {k, chain[static_cast<std::size_t>(k)], false, 0};
    e.Next = {next, chain[static_cast<std::size_t>(next)], false,
              TravelDistance(chain[static_cast<std::size_t>(k)], chain[static_cast<std::size_t>(next)])};
  }
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t prev = at(k - 1);
    ring[static_cast<std::size_t>(k)].Prev = {prev, chain[static_cast<std::size_t>(prev)], false,
                                              ring[static_cast<std::size_t>(prev)].Next.Dist};
  }

  if (n < RelocationLimit) {
    constexpr double Blocked = 2147483647.0;
    // Every entry keeps its record, so its end points are read once.
    std::vector<TXYmm> firsts(static_cast<std::size_t>(n)), lasts(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
      const TCMXOneRecord& r = Record(chain[static_cast<std::size_t>(k)]);
      firsts[static_cast<std::size_t>(k)] = InMM(FirstPoint(r));
      lasts[static_cast<std::size_t>(k)] = InMM(LastPoint(r));
    }
    const TRingEndTree ends(lasts);
    for (std::int32_t qi = 0; qi < n; ++qi) {
      TGreedOrder& q = ring[static_cast<std::size_t>(qi)];
      const double kd = q.Prev.Dist;
      const double ld = q.Next.Dist;
      const double m = std::min(kd, ld);
      double mv = m;
      const std::int32_t vi = ends.Nearest(firsts[static_cast<std::size_t>(qi)], mv, [&](std::int32_t i) {
        const TGreedOrder& e = ring[static_cast<std::size_t>(i)];
        if (e.Curr.CMX == q.Curr.CMX || e.Curr.CMX == q.Next.CMX || e.Curr.CMX == q.Prev.CMX) return false;
        return !(e.Next.Locked && e.Prev.Locked);
      });
      if (vi < 0) continue;
      const TGreedOrder v = ring[static_cast<std::size_t>(vi)];
      const double c = v.Prev.Locked ? Blocked : TravelDistance(v.Prev.CMX, q.Curr.CMX);
      const double d = v.Next.Locked ? Blocked : TravelDistance(v.Next.CMX, q.Curr.CMX);
      const double o = TravelDistance(q.Next.CMX, q.Prev.CMX);
      const double pv = v.Prev.Dist;
      const double qv = v.Next.Dist;
      const double a = pv + mv + d;
      const double b = c + mv + qv;
      const double best = a > b ? b : a;
      if (!(kd + ld + pv + qv > o + best || mv < std::max(kd, ld) / 10)) continue;

      const TGreedRec qPrev = q.Prev;
      const TGreedRec qNext = q.Next;
      ring[static_cast<std::size_t>(qPrev.ShN)].Next = {qNext.ShN, qNext.CMX, false, o};
      ring[static_cast<std::size_t>(qNext.ShN)].Prev = {qPrev.ShN, qPrev.CMX, false, o};
      std::int32_t ai, bi;
      double da, db;
      if (a > b) {
        ai = v.Prev.ShN;
        bi = vi;
        da = c;
        db = mv;
      } else {
        ai = vi;
        bi = v.Next.ShN;
        da = mv;
        db = d;
      }
      TGreedOrder& ea = ring[static_cast<std::size_t>(ai)];
      TGreedOrder& eb = ring[static_cast<std::size_t>(bi)];
      TGreedOrder& eq = ring[static_cast<std::size_t>(qi)];
      ea.Next = {qi, eq.Curr.CMX, true, da};
      eq.Prev = {ai, ea.Curr.CMX, true, da};
      eq.Next = {bi, eb.Curr.CMX, true, db};
      eb.Prev = {qi, eq.Curr.CMX, true, db};
    }
  }

  std::vector<std::int32_t> order;
  order.reserve(static_cast<std::size_t>(n));
  std::int32_t e = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    order.push_back(ring[static_cast<std::size_t>(e)].Curr.CMX);
    e = ring[static_cast<std::size_t>(e)].Next.ShN;
  }
  return order;
}

void ChooseStartPoints() {
  switch (PlotParams.ChangeFirstPointCombo) {
    case 1: StartPointsByAngle(); break;
    case 2: StartPointsByDistance(); break;
    default: break;
  }
}

namespace {
// The closing overlap's preconditions.
bool OverlapApplies() {
  return PlotLayout.PassCount <= 1 && PlotParams.CloseCurve && PlotParams.CloseCurveVal > 0;
}
}  // namespace

bool StartPointsAppend() { return PlotParams.ChangeFirstPointCombo == 1 || OverlapApplies(); }

void AddClosingOverlap() {
  const double overlap = PlotParams.CloseCurveVal;
  if (!OverlapApplies()) return;
  // Each record runs past its own start: the order of the visits changes nothing, and records
  // are done several at a time.
  const std::vector<std::int32_t> stored = OrderedInStorage();
  EachStoredRecordInParallel(stored.data(), stored.size(), [overlap](std::int32_t index) {
    TCMXOneRecord& r = MutableRecord(index);
    const std::int32_t n = PointsOf(r);
    if (n <= 1 || !IsClosedRecord(r)) return;
    double a = 0;
    for (std::int32_t j = 0; j <= n - 2; ++j) {
      const TPoint p0 = r.Point[static_cast<std::size_t>(j)];
      const TPoint p1 = r.Point[static_cast<std::size_t>(j + 1)];
      const double h = SegmentMM(p0, p1);
      if (a + h >= overlap) {
        TPoint p = p0;
        p.X = static_cast<std::int32_t>(Trunc(static_cast<double>(p0.X) + (static_cast<double>(p1.X) - static_cast<double>(p0.X)) * (overlap - a) / h));
        p.Y = static_cast<std::int32_t>(Trunc(static_cast<double>(p0.Y) + (static_cast<double>(p1.Y) - static_cast<double>(p0.Y)) * (overlap - a) / h));
        AppendPoint(r, p);
        break;
      }
      AppendPoint(r, p1);
      a = a + h;
      if (a * 1.1 > overlap) break;
    }
  });
}

}  // namespace vexa
