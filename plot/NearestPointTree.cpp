// A 2-d tree of points in small buckets for exact nearest-point searches.
#include "plot/NearestPointTree.h"

#include <limits>

namespace vexa {

namespace {
// Points per bucket: a few compared in a row cost less than the nodes that would part them.
constexpr std::int32_t BucketSize = 32;
}  // namespace

TNearestPointTree::TNearestPointTree(const std::vector<TPointXY>& points) {
  const std::int32_t n = static_cast<std::int32_t>(points.size());
  FSlots.resize(points.size());
  for (std::int32_t i = 0; i < n; ++i) FSlots[static_cast<std::size_t>(i)] = {points[static_cast<std::size_t>(i)].X, points[static_cast<std::size_t>(i)].Y, i};
  FSlotOf.resize(points.size());
  FBucketOf.resize(points.size());
  if (n > 0) {
    FNodes.reserve(static_cast<std::size_t>(4 * (n / BucketSize) + 1));
    Build(0, n, -1);
  }
}

std::int32_t TNearestPointTree::Build(std::int32_t lo, std::int32_t hi, std::int32_t parent) {
  const std::int32_t node = static_cast<std::int32_t>(FNodes.size());
  FNodes.emplace_back();
  FNodes.back().Parent = parent;
  if (hi - lo <= BucketSize) {
    TNode& t = FNodes.back();
    t.Lo = lo;
    t.Live = hi - lo;
    FitBucket(t);
    for (std::int32_t i = lo; i < hi; ++i) {
      const std::int32_t m = FSlots[static_cast<std::size_t>(i)].Member;
      FSlotOf[static_cast<std::size_t>(m)] = i;
      FBucketOf[static_cast<std::size_t>(m)] = node;
    }
    return node;
  }
  // Parted at the median of the wider side of the points' box.
  const TBox box = BoxOf(lo, hi - lo);
  const bool byX = box.MaxX - box.MinX >= box.MaxY - box.MinY;
  const std::int32_t mid = lo + (hi - lo) / 2;
  std::nth_element(FSlots.begin() + lo, FSlots.begin() + mid, FSlots.begin() + hi,
                   [byX](const TSlot& a, const TSlot& b) { return byX ? a.X < b.X : a.Y < b.Y; });
  const std::int32_t left = Build(lo, mid, node);
  const std::int32_t right = Build(mid, hi, node);
  FNodes[static_cast<std::size_t>(node)].Right = right;
  FNodes[static_cast<std::size_t>(left)].Sibling = right;
  FNodes[static_cast<std::size_t>(right)].Sibling = left;
  JoinChildren(node);
  return node;
}

TNearestPointTree::TBox TNearestPointTree::BoxOf(std::int32_t lo, std::int32_t count) const {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  TBox box{Inf, -Inf, Inf, -Inf};
  const TSlot* s = FSlots.data() + lo;
  for (std::int32_t i = 0; i < count; ++i) {
    box.MinX = std::min(box.MinX, s[i].X);
    box.MaxX = std::max(box.MaxX, s[i].X);
    box.MinY = std::min(box.MinY, s[i].Y);
    box.MaxY = std::max(box.MaxY, s[i].Y);
  }
  return box;
}

bool TNearestPointTree::FitBucket(TNode& t) { return SetBox(t, BoxOf(t.Lo, t.Live)); }

bool TNearestPointTree::JoinChildren(std::int32_t node) {
  TNode& t = FNodes[static_cast<std::size_t>(node)];
  const TBox& a = FNodes[static_cast<std::size_t>(node + 1)].Box;
  const TBox& b = FNodes[static_cast<std::size_t>(t.Right)].Box;
  // An empty box's infinities drop out of the minima and maxima.
  return SetBox(t, {std::min(a.MinX, b.MinX), std::max(a.MaxX, b.MaxX), std::min(a.MinY, b.MinY), std::max(a.MaxY, b.MaxY)});
}

bool TNearestPointTree::SetBox(TNode& t, const TBox& box) {
  const bool changed = !(box == t.Box);
  t.Box = box;
  return changed;
}

void TNearestPointTree::Remove(std::int32_t member) {
  const std::int32_t bucket = FBucketOf[static_cast<std::size_t>(member)];
  TNode& t = FNodes[static_cast<std::size_t>(bucket)];
  // The bucket's last live point takes the slot.
  const std::int32_t slot = FSlotOf[static_cast<std::size_t>(member)];
  const std::int32_t last = t.Lo + t.Live - 1;
  TSlot& s = FSlots[static_cast<std::size_t>(slot)];
  const double x = s.X, y = s.Y;
  s = FSlots[static_cast<std::size_t>(last)];
  FSlotOf[static_cast<std::size_t>(s.Member)] = slot;
  --t.Live;
  // A point inside its bucket's box leaves every box as it is; the boxes above change only as
  // far as the one below them did.
  if (x > t.Box.MinX && x < t.Box.MaxX && y > t.Box.MinY && y < t.Box.MaxY) return;
  bool changed = FitBucket(t);
  for (std::int32_t node = t.Parent; changed && node >= 0; node = FNodes[static_cast<std::size_t>(node)].Parent)
    changed = JoinChildren(node);
}

}  // namespace vexa
