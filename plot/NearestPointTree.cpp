// A 2-d tree of points in small buckets for exact nearest-point searches.
#include "plot/NearestPointTree.h"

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
  double minX = FSlots[static_cast<std::size_t>(lo)].X, maxX = minX;
  double minY = FSlots[static_cast<std::size_t>(lo)].Y, maxY = minY;
  for (std::int32_t i = lo + 1; i < hi; ++i) {
    const TSlot& s = FSlots[static_cast<std::size_t>(i)];
    minX = std::min(minX, s.X);
    maxX = std::max(maxX, s.X);
    minY = std::min(minY, s.Y);
    maxY = std::max(maxY, s.Y);
  }
  const bool byX = maxX - minX >= maxY - minY;
  const std::int32_t mid = lo + (hi - lo) / 2;
  std::nth_element(FSlots.begin() + lo, FSlots.begin() + mid, FSlots.begin() + hi,
                   [byX](const TSlot& a, const TSlot& b) { return byX ? a.X < b.X : a.Y < b.Y; });
  const std::int32_t left = Build(lo, mid, node);
  const std::int32_t right = Build(mid, hi, node);
  FNodes[static_cast<std::size_t>(node)].Right = right;
  FNodes[static_cast<std::size_t>(left)].Sibling = right;
  FNodes[static_cast<std::size_t>(right)].Sibling = left;
  FNodes[static_cast<std::size_t>(node)].Live = hi - lo;
  JoinChildren(node);
  return node;
}

void TNearestPointTree::FitBucket(TNode& t) {
  if (t.Live == 0) return;
  const TSlot* s = FSlots.data() + t.Lo;
  t.MinX = t.MaxX = s[0].X;
  t.MinY = t.MaxY = s[0].Y;
  for (std::int32_t i = 1; i < t.Live; ++i) {
    t.MinX = std::min(t.MinX, s[i].X);
    t.MaxX = std::max(t.MaxX, s[i].X);
    t.MinY = std::min(t.MinY, s[i].Y);
    t.MaxY = std::max(t.MaxY, s[i].Y);
  }
}

bool TNearestPointTree::JoinChildren(std::int32_t node) {
  TNode& t = FNodes[static_cast<std::size_t>(node)];
  const TNode& a = FNodes[static_cast<std::size_t>(node + 1)];
  const TNode& b = FNodes[static_cast<std::size_t>(t.Right)];
  const TNode& only = a.Live == 0 ? b : a;
  double minX = only.MinX, maxX = only.MaxX, minY = only.MinY, maxY = only.MaxY;
  if (a.Live > 0 && b.Live > 0) {
    minX = std::min(a.MinX, b.MinX);
    maxX = std::max(a.MaxX, b.MaxX);
    minY = std::min(a.MinY, b.MinY);
    maxY = std::max(a.MaxY, b.MaxY);
  }
  const bool changed = minX != t.MinX || maxX != t.MaxX || minY != t.MinY || maxY != t.MaxY;
  t.MinX = minX;
  t.MaxX = maxX;
  t.MinY = minY;
  t.MaxY = maxY;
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
  bool shrinks = !(x > t.MinX && x < t.MaxX && y > t.MinY && y < t.MaxY);
  if (shrinks) FitBucket(t);
  for (std::int32_t node = t.Parent; node >= 0; node = FNodes[static_cast<std::size_t>(node)].Parent) {
    TNode& u = FNodes[static_cast<std::size_t>(node)];
    --u.Live;
    if (shrinks && u.Live > 0) shrinks = JoinChildren(node);
  }
}

}  // namespace vexa
