// Path queries: nearest point, node insertion, position and tangent at an offset,
// intersections and the parallel path. All work on the approximation polyline.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/BoxGrid.h"
#include "geometry/SegmentMath.h"
#include "geometry/ShapesClass.h"

namespace vexa {

// Measures the point against each edge of the polyline and keeps the closest candidate. Offset is
// the arc length from the path's start, SegmentOffset the one from the start of segment
// SegmentIndex. An empty path returns FarValue and leaves Xp, Yp and SegmentIndex untouched.
double TVexaOnePath::GetNearestPoint(double X, double Y, double& Xp, double& Yp, double& Offset,
                                     std::int32_t& SegmentIndex, double& SegmentOffset) {
  Offset = 0;
  SegmentOffset = 0;
  if (FSegments.empty()) return FarValue;
  EnsureApproximated();
  double best = FarValue;
  double a = 0.0;
  for (std::size_t k = 0; k < FSegments.size(); ++k) {
    const TApproxNodeList n = FSegments[k].ApproxNodeList();
    double b = 0.0;
    for (std::size_t i = 1; i < n.size(); ++i) {
      // Nodes are read by value; binding to a const reference keeps the temporary alive for the
      // loop body.
      const TNodeSimple& C = n[i - 1];
      const TNodeSimple& E = n[i];
      TNodeSimple cand = C;
      double dist = 0.0;
      double ca = a;
      double cb = b;
      // An edge of length zero has no direction and would divide by l below.
      if (!(C.X == E.X && C.Y == E.Y)) {
        const double g = PointDistance(C.X, C.Y, X, Y, false);
        const double h = PointDistance(E.X, E.Y, X, Y, false);
        const double l = PointDistance(C.X, C.Y, E.X, E.Y, false);
        // By Pythagoras the angle at E is 90 degrees or more, so the perpendicular misses the edge
        // beyond E and E is nearest. For the edge (0,0)-(10,0) and the point (13,4), g is 13.6
        // against 11.2, giving E at distance 5.
        if (g >= std::sqrt(h * h + l * l)) {
          cand = E;
          dist = h;
          ca = a + l;
          cb = b + l;
        } else if (h >= std::sqrt(g * g + l * l)) {
          dist = g;
        } else {
          const double hp = LineDistance(C, E, X, Y, l);
          // The distance from C to the foot of the perpendicular: for the edge (0,0)-(10,0) and
          // the point (3,4), g = 5 and hp = 4 give v = 3. fabs covers a difference that rounding
          // turns slightly negative.
          const double v = std::sqrt(std::fabs(g * g - hp * hp));
          cand = TNodeSimple{C.X + (E.X - C.X) * v / l, C.Y + (E.Y - C.Y) * v / l};
          dist = hp;
          ca = a + v;
          cb = b + v;
        }
        // The running lengths advance only after the candidate's offsets were taken from the
        // edge's start.
        a += l;
        b += l;
      } else {
        dist = PointDistance(C.X, C.Y, X, Y, false);
      }
      // Strictly less, so the first of equal candidates wins: a vertex shared by two segments is
      // reported as the end of the earlier one.
      if (dist < best) {
        best = dist;
        Xp = cand.X;
        Yp = cand.Y;
        Offset = ca;
        SegmentOffset = cb;
        SegmentIndex = static_cast<std::int32_t>(k);
      }
    }
  }
  return best;
}

// Puts a node at the path point nearest to (X, Y), or reuses one that is already there. NodeIndex
// counts nodes along the path: segment k starts at node k and ends at node k + 1. An empty path
// leaves the outputs untouched.
void TVexaOnePath::AddPoint(double X, double Y, double& RealX, double& RealY,
                            std::int32_t& NodeIndex) {
  if (FSegments.empty()) return;
  double xp = 0.0, yp = 0.0, offset = 0.0, s = 0.0;
  std::int32_t k = 0;
  GetNearestPoint(X, Y, xp, yp, offset, k, s);
  std::unique_ptr<TVexaOneSegment> S = FSegments[static_cast<std::size_t>(k)].GetCopy();
  // Close to an existing node nothing is split, which avoids a sliver segment; the path stays
  // unchanged.
  if (s < 0.01) {
    RealX = S->StartNode().X;
    RealY = S->StartNode().Y;
    NodeIndex = k;
    return;
  }
  if (s > S->ApproxLength() - 0.01) {
    RealX = S->EndNode().X;
    RealY = S->EndNode().Y;
    NodeIndex = k + 1;
    return;
  }
  std::unique_ptr<TVexaOneSegment> seg1, seg2;
  // The break position is passed as a fraction of the approximated length: 2.5 along a length of
  // 10 is 0.25.
  S->BreakAtPoint(seg1, seg2, s / S->ApproxLength());
  // The list is rebuilt from copies, so every segment comes back without its Tag.
  std::vector<TVexaOneSegment> rebuilt(FSegments.size() + 1);
  // With four segments and k = 1, segment 0 keeps its place, the halves take 1 and 2, and the old
  // 2 and 3 move to 3 and 4.
  for (std::int32_t i = 0; i < k; ++i) FSegments[static_cast<std::size_t>(i)].CopyInto(rebuilt[static_cast<std::size_t>(i)]);
  seg1->CopyInto(rebuilt[static_cast<std::size_t>(k)]);
  seg2->CopyInto(rebuilt[static_cast<std::size_t>(k) + 1]);
  for (std::size_t i = static_cast<std::size_t>(k) + 1; i < FSegments.size(); ++i) FSegments[i].CopyInto(rebuilt[i + 1]);
  FSegments = std::move(rebuilt);
  RealX = seg1->EndNode().X;
  RealY = seg1->EndNode().Y;
  NodeIndex = k + 1;
  // Set after the segments are replaced, so that stored path measurements no longer count as
  // current.
  FApproximated = false;
}

namespace {

// The node pair holding an arc-length offset, found by the walk along the segments.
struct TOffsetHit {
  // Stays false for an offset below zero or past the end; A and B are then not meaningful.
  bool Found = false;
  TNodeSimple A, B;
  double Within = 0.0;  // offset from A
  double PairLength = 0.0;
};

// Needs segments that are already approximated. Skips whole segments by their length, then walks
// the node pairs of the one that holds the offset. With lengths 10 and 5, offset 12 lies in the
// second segment, 2 from its start.
TOffsetHit FindOffset(const std::vector<TVexaOneSegment>& Segments, double Offset) {
  TOffsetHit hit;
  double start = 0.0;
  for (const auto& s : Segments) {
    const double len = s.ApproxLength();
    // Both ends are included, so an offset exactly on a joint belongs to the earlier segment.
    if (start <= Offset && Offset <= start + len) {
      const TApproxNodeList n = s.ApproxNodeList();
      double o = start;
      for (std::size_t i = 1; i < n.size(); ++i) {
        const double d = PointDistance(n[i - 1].X, n[i - 1].Y, n[i].X, n[i].Y, false);
        if (o <= Offset && Offset <= o + d) {
          hit.Found = true;
          hit.A = n[i - 1];
          hit.B = n[i];
          hit.Within = Offset - o;
          hit.PairLength = d;
          return hit;
        }
        o += d;
      }
    }
    start += len;
  }
  return hit;
}

}  // namespace

// Returns the point and also writes it to X and Y. An empty path hands back the caller's X and Y
// unchanged.
TNodeSimple TVexaOnePath::GetPointPositionAt_New(double& X, double& Y, double Offset) {
  if (FSegments.empty()) return TNodeSimple{X, Y};
  EnsureApproximated();
  const TOffsetHit hit = FindOffset(FSegments, Offset);
  TNodeSimple p;
  if (hit.Found) {
    // Two equal nodes would give 0 / 0 in the interpolation.
    if (hit.PairLength == 0.0) p = hit.A;
    else
      p = TNodeSimple{hit.A.X + (hit.B.X - hit.A.X) * hit.Within / hit.PairLength,
                      hit.A.Y + (hit.B.Y - hit.A.Y) * hit.Within / hit.PairLength};
  } else {
    // An offset that no node pair holds takes the path's last node.
    p = FSegments.back().ApproxNodes(FSegments.back().ApproxNodeCount() - 1);
  }
  X = p.X;
  Y = p.Y;
  return p;
}

// The direction in degrees of the node pair that holds the offset, so it jumps at polyline
// vertices instead of turning smoothly. An empty path gives 0.
double TVexaOnePath::GetTangentAt_New(double Offset) {
  if (FSegments.empty()) return 0.0;
  EnsureApproximated();
  TOffsetHit hit = FindOffset(FSegments, Offset);
  // Without a hit the last node pair of the path supplies the direction.
  if (!hit.Found) {
    const TVexaOneSegment& last = FSegments.back();
    const std::int32_t n = last.ApproxNodeCount();
    if (n < 2) return 0.0;
    hit.A = last.ApproxNodes(n - 2);
    hit.B = last.ApproxNodes(n - 1);
  }
  const double r = PointAngle(hit.A.X, hit.A.Y, hit.B.X, hit.B.Y) * 180 / std::numbers::pi;
  return std::isfinite(r) ? r : 0.0;
}

namespace {

// One polyline edge with its segment and its place in the segment.
struct TEdgeRef {
  std::int32_t Segment;
  // Index of the edge's first node within its segment; the second is Pair + 1.
  std::int32_t Pair;
};

// How far beyond an edge's box a crossing reported by SegmentIntersection can lie:
// rounding in its quotients grows with the edge lengths and the 0.00001 floor of
// the cross product; long or unbounded edges are always tested.
constexpr double AlwaysTestLength = 1e4;

TRectDbl EdgeBox(const TNodeSimple& a, const TNodeSimple& b, bool& always) {
  TRectDbl r{std::min(a.X, b.X), std::max(a.Y, b.Y), std::max(a.X, b.X), std::min(a.Y, b.Y)};
  const double len = PointDistance(a.X, a.Y, b.X, b.Y, false);
  always = !(len <= AlwaysTestLength);  // also NaN and infinite edges
  // The margin grows with the cube of the length: about 0.01 for an edge of 100 and about 10 for
  // one of 1000.
  const double m = 1e-5 + 1e-8 * len * len * len;
  if (!always) {
    r.Left -= m;
    r.Right += m;
    r.Bottom -= m;
    r.Top += m;
  }
  return r;
}

inline bool Overlap(const TRectDbl& a, const TRectDbl& b) {
  // Touching sides count as overlap.
  return a.Left <= b.Right && b.Left <= a.Right && a.Bottom <= b.Top && b.Bottom <= a.Top;
}

struct THit {
  std::int32_t K, J, M;
  TNodeSimple P;
};

}  // namespace

// Collects the crossings of the two polylines, ordered by this path's segments first. Equal points
// are not merged, and HotArea has no effect on the result.
TNodeSimpleArr TVexaOnePath::GetIntersections(TVexaOnePath& TargetPath, double HotArea) {
  (void)HotArea;
  constexpr double tol = 0.00001;
  TNodeSimpleArr result;
  EnsureApproximated();
  TargetPath.EnsureApproximated();

  // Every edge of the target, indexed by a grid over its (widened) box.
  std::vector<TEdgeRef> edges;
  std::vector<TRectDbl> boxes;
  for (std::size_t k = 0; k < TargetPath.FSegments.size(); ++k) {
    const TApproxNodeList n = TargetPath.FSegments[k].ApproxNodeList();
    if (n.size() < 2) continue;
    for (std::size_t m = 1; m < n.size(); ++m) {
      bool always = false;
      TRectDbl b = EdgeBox(n[m - 1], n[m], always);
      // An infinite box ends up in the grid's always list, so this edge is offered to every query.
      if (always) b = TRectDbl{-INFINITY, INFINITY, INFINITY, -INFINITY};
      // edges and boxes grow in step, because the grid hands out positions that index both.
      edges.push_back(TEdgeRef{static_cast<std::int32_t>(k), static_cast<std::int32_t>(m - 1)});
      boxes.push_back(b);
    }
  }
  if (edges.empty()) return result;
  TBoxGrid grid(boxes);

  std::vector<THit> hits;
  for (std::size_t i = 0; i < FSegments.size(); ++i) {
    const TVexaOneSegment& si = FSegments[i];
    const TApproxNodeList a = si.ApproxNodeList();
    if (a.size() < 2) continue;
    const TRectDbl boxI = si.BoundBox();
    hits.clear();
    for (std::size_t j = 1; j < a.size(); ++j) {
      bool always = false;
      TRectDbl q = EdgeBox(a[j - 1], a[j], always);
      if (always) q = TRectDbl{-INFINITY, INFINITY, INFINITY, -INFINITY};
      grid.ForEachOverlapping(q, [&](std::int32_t e) {
        // The grid only rules out by cells, so the boxes themselves are compared before the
        // costlier tests.
        if (!always && !Overlap(q, boxes[static_cast<std::size_t>(e)])) return;
        const TEdgeRef& ref = edges[static_cast<std::size_t>(e)];
        const TVexaOneSegment& sk = TargetPath.FSegments[static_cast<std::size_t>(ref.Segment)];
        // The boxes of the two whole segments must also meet within tol, or the edge pair is not
        // tested.
        if (!BoxesOverlap(boxI, sk.BoundBox(), tol)) return;
        const TNodeSimple c = sk.ApproxNodeList()[static_cast<std::size_t>(ref.Pair)];
        const TNodeSimple d = sk.ApproxNodeList()[static_cast<std::size_t>(ref.Pair) + 1];
        double x = 0.0, y = 0.0;
        if (SegmentIntersection(a[j - 1].X, a[j - 1].Y, a[j].X, a[j].Y, c.X, c.Y, d.X, d.Y, x, y, tol))
          hits.push_back(THit{ref.Segment, static_cast<std::int32_t>(j - 1), ref.Pair, TNodeSimple{x, y}});
      });
    }
    // The order of the plain nested loops: target segment, own edge, target edge.
    std::sort(hits.begin(), hits.end(), [](const THit& l, const THit& r) {
      // Each edge pair is offered once per query, so no two hits compare equal and the order does
      // not depend on the grid.
      if (l.K != r.K) return l.K < r.K;
      if (l.J != r.J) return l.J < r.J;
      return l.M < r.M;
    });
    for (const THit& h : hits) result.push_back(h.P);
  }
  return result;
}

// Shifts a copy of the path sideways by Offset, leaving this path's segments alone. The
// approximation nodes are joined into one vertex list V, each vertex is moved into W, and W is
// written back to the copied segments. With fewer than two vertices the copy is returned
// unshifted.
std::unique_ptr<TVexaOnePath> TVexaOnePath::GetParallelPath(double Offset, bool RightDirection) {
  constexpr double quarter = std::numbers::pi / 2;
  std::unique_ptr<TVexaOnePath> p = std::make_unique<TVexaOnePath>();
  p->FType = FType;
  p->FLength = FLength;
  p->FLengthFromCDR = FLengthFromCDR;
  p->FBoundBox = FBoundBox;
  p->FApproximated = FApproximated;
  for (const auto& s : FSegments) s.CopyInto(p->FSegments.emplace_back());
  if (p->FSegments.empty()) return p;
  p->EnsureApproximated();

  std::vector<TNodeSimple> V;
  for (std::size_t k = 0; k < p->FSegments.size(); ++k) {
    const TApproxNodeList n = p->FSegments[k].ApproxNodeList();
    const bool last = k + 1 == p->FSegments.size();
    // Each segment but the last leaves out its final node, which the next one repeats: two
    // segments of 3 nodes give 5 vertices.
    const std::size_t take = last ? n.size() : (n.empty() ? 0 : n.size() - 1);
    V.insert(V.end(), n.begin(), n.begin() + static_cast<std::ptrdiff_t>(take));
  }
  const std::size_t N = V.size();
  if (N < 2) return p;
  // Exact equality is required; ends that nearly meet are treated as open.
  const bool closed = V.front().X == V.back().X && V.front().Y == V.back().Y;
  std::vector<TNodeSimple> W(N);
  for (std::size_t k = 0; k < N; ++k) {
    const TNodeSimple D = V[k];
    // The wrap only keeps the index valid; the neighbours beyond both ends are replaced below.
    TNodeSimple G = V[(k + N - 1) % N];
    TNodeSimple J = V[(k + 1) % N];
    if (closed) {
      // On a closed path the last vertex repeats the first, so the true neighbour is one further
      // in.
      if (k == 0) G = V[N - 2];
      if (k == N - 1) J = V[1];
    } else {
      // An open end gets a mirrored neighbour that continues its edge straight, so the end moves
      // at right angles to the edge: D = (0,0) and J = (10,0) give G = (-10,0).
      if (k == 0) G = TNodeSimple{2 * D.X - J.X, 2 * D.Y - J.Y};
      if (k == N - 1) J = TNodeSimple{2 * D.X - G.X, 2 * D.Y - G.Y};
    }
    const double t1 = RightDirection ? PointAngle(G.X, G.Y, D.X, D.Y) + quarter
                                     : PointAngle(G.X, G.Y, D.X, D.Y) - quarter;
    // Measured from J back to D, half a turn from the direction of travel, so the opposite sign
    // shifts this edge to the same side as the first.
    const double t2 = RightDirection ? PointAngle(J.X, J.Y, D.X, D.Y) - quarter
                                     : PointAngle(J.X, J.Y, D.X, D.Y) + quarter;
    const double o1x = Offset * std::cos(t1), o1y = Offset * std::sin(t1);
    const double o2x = Offset * std::cos(t2), o2y = Offset * std::sin(t2);
    double x = 0.0, y = 0.0;
    // The corner moves to where the two shifted edge lines meet. For the corner (10,0) between
    // (0,0) and (10,10), shifted inward by 1, the lines y = 1 and x = 9 meet at (9,1).
    if (LineIntersection(G.X + o1x, G.Y + o1y, D.X + o1x, D.Y + o1y, J.X + o2x, J.Y + o2y,
                         D.X + o2x, D.Y + o2y, x, y)) {
      W[k] = TNodeSimple{x, y};
    } else {
      // Parallel lines, as on a straight run, have no single crossing, so the vertex takes the
      // shift of the incoming edge.
      W[k] = TNodeSimple{D.X + o1x, D.Y + o1y};
    }
  }
  // Back into the nodes: a segment's last node and the next one's first share a vertex.
  std::size_t v = 0;
  double len = 0.0;
  TRectDbl box = EmptyBox();
  for (std::size_t k = 0; k < p->FSegments.size(); ++k) {
    TVexaOneSegment& s = p->FSegments[k];
    const bool last = k + 1 == p->FSegments.size();
    for (std::size_t i = 0; i < s.FNodes.size(); ++i) s.SetApproxNodes(static_cast<std::int32_t>(i), W[std::min(v + i, N - 1)]);
    // Advances one less than the node count so that the joint is used twice: with 3 nodes each,
    // the segments take W[0..2] and W[2..4].
    if (!s.FNodes.empty()) v += last ? s.FNodes.size() : s.FNodes.size() - 1;
    const TRectDbl keep = s.FBoundBox;
    // Runs after all nodes of the segment have moved, since the length added below must be the
    // shifted one.
    s.MeasureNodes();
    s.FBoundBox = keep;  // the segment's own box keeps the unshifted geometry
    len += s.FApproxLength;
    for (const TNodeSimple& n : s.ApproxNodeList()) WidenBox(box, n);
  }
  // Replaces the length copied from the source path; the path's box likewise now encloses the
  // shifted nodes.
  p->FLength = len;
  p->FBoundBox = box;
  return p;
}

}  // namespace vexa
