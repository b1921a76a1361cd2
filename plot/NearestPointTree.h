// A 2-d tree of points in small buckets for nearest-point searches that must pick exactly what a
// scan over every point picks: the search only leaves out boxes that cannot hold a better point,
// and the caller keeps its own best and tie rule.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vexa {

class TNearestPointTree {
 public:
  struct TPointXY {
    double X = 0;
    double Y = 0;
  };

  // Point i is member i.
  explicit TNearestPointTree(const std::vector<TPointXY>& points);

  // Takes a live member out; the boxes above it shrink to the points left.
  void Remove(std::int32_t member);

  // Offers the live points to Offer(member, distance), nearer boxes first, leaving out every box
  // whose distance is above limit. Dist(x, y) is the distance of a point from the query; it must
  // not grow as the point moves toward the query on either axis, so that its value at a box's
  // point nearest the query is no more than that of any point in the box. Offer sees only points
  // at distance limit or less and may lower limit.
  template <typename D, typename O>
  void Search(double qx, double qy, const double& limit, D&& dist, O&& offer) const {
    if (!FNodes.empty() && HasPoints(FNodes[0])) Visit(0, qx, qy, limit, dist, offer);
  }

  // The same search, begun in the bucket that holds or held member near and widened from there
  // to the rest of the tree: when near is close to the query, most of the tree is left out
  // after one box each.
  template <typename D, typename O>
  void SearchFrom(std::int32_t near, double qx, double qy, const double& limit, D&& dist, O&& offer) const {
    if (FNodes.empty() || !HasPoints(FNodes[0])) return;
    std::int32_t node = FBucketOf[static_cast<std::size_t>(near)];
    Visit(node, qx, qy, limit, dist, offer);
    while (node > 0) {
      const TNode& t = FNodes[static_cast<std::size_t>(node)];
      const TNode& s = FNodes[static_cast<std::size_t>(t.Sibling)];
      if (HasPoints(s) && BoxDistance(s, qx, qy, dist) <= limit) Visit(t.Sibling, qx, qy, limit, dist, offer);
      node = t.Parent;
    }
  }

 private:
  // A box of points; without points it is empty, its minima above its maxima.
  struct TBox {
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    bool operator==(const TBox&) const = default;
  };
  struct TNode {
    TBox Box;  // the live points' box
    std::int32_t Lo = 0;       // a bucket's first slot
    std::int32_t Live = 0;     // a bucket's live points
    std::int32_t Right = -1;   // an inner node's right child (the left one follows it); -1: a bucket
    std::int32_t Parent = -1;
    std::int32_t Sibling = -1;
  };
  struct TSlot {
    double X = 0;
    double Y = 0;
    std::int32_t Member = 0;
  };

  std::int32_t Build(std::int32_t lo, std::int32_t hi, std::int32_t parent);
  // Sets a bucket's box from its live points; true when it changed.
  bool FitBucket(TNode& t);
  static bool HasPoints(const TNode& t) { return t.Box.MinX <= t.Box.MaxX; }
  // The box of count slots from lo.
  TBox BoxOf(std::int32_t lo, std::int32_t count) const;
  static bool SetBox(TNode& t, const TBox& box);
  // Sets an inner node's box from its children's; true when it changed.
  bool JoinChildren(std::int32_t node);

  template <typename D>
  double BoxDistance(const TNode& t, double qx, double qy, D& dist) const {
    return dist(std::clamp(qx, t.Box.MinX, t.Box.MaxX), std::clamp(qy, t.Box.MinY, t.Box.MaxY));
  }

  template <typename D, typename O>
  void Visit(std::int32_t node, double qx, double qy, const double& limit, D& dist, O& offer) const {
    const TNode& t = FNodes[static_cast<std::size_t>(node)];
    if (t.Right < 0) {
      const TSlot* s = FSlots.data() + t.Lo;
      for (std::int32_t i = 0; i < t.Live; ++i) {
        const double d = dist(s[i].X, s[i].Y);
        if (d <= limit) offer(s[i].Member, d);
      }
      return;
    }
    std::int32_t a = node + 1, b = t.Right;
    const TNode& ta = FNodes[static_cast<std::size_t>(a)];
    const TNode& tb = FNodes[static_cast<std::size_t>(b)];
    const bool liveA = HasPoints(ta), liveB = HasPoints(tb);
    double da = liveA ? BoxDistance(ta, qx, qy, dist) : 0;
    double db = liveB ? BoxDistance(tb, qx, qy, dist) : 0;
    if (!liveA || (liveB && db < da)) {
      if (liveB && db <= limit) Visit(b, qx, qy, limit, dist, offer);
      if (liveA && da <= limit) Visit(a, qx, qy, limit, dist, offer);
    } else {
      if (da <= limit) Visit(a, qx, qy, limit, dist, offer);
      if (liveB && db <= limit) Visit(b, qx, qy, limit, dist, offer);
    }
  }

  std::vector<TNode> FNodes;
  std::vector<TSlot> FSlots;
  std::vector<std::int32_t> FSlotOf;    // by member
  std::vector<std::int32_t> FBucketOf;  // by member
};

}  // namespace vexa
