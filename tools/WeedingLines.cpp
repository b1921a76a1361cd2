// Weeding lines: probe points per path, the preferred direction per shape, the three passes
// of line building, crossing resolution, frame and separators.
#include "tools/WeedingLines.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/WeedingEdgeGrid.h"
#include "tools/WeedingGrid.h"
#include "tools/WeedingPointGrid.h"

namespace vexa {

namespace {

constexpr double ProbeOverhang = 0.00001;
constexpr double CrossingTolerance = 0.00001;
// Widening of the index queries: well beyond the crossing tolerance, so that the index only
// ever hands out more candidates than the exact tests need.
constexpr double IndexMargin = 0.001;

TRectDbl LineBox(const TNodeSimple& A, const TNodeSimple& B) {
  TRectDbl r = EmptyBox();
  WidenBox(r, A);
  WidenBox(r, B);
  return r;
}

TRectDbl Widened(const TRectDbl& b, double m) { return TRectDbl{b.Left - m, b.Top + m, b.Right + m, b.Bottom - m}; }

bool Inside(const TRectDbl& inner, const TRectDbl& outer) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Bottom >= outer.Bottom &&
         inner.Top <= outer.Top;
}

// Every crossing of path a with path b in the order of the path query: own segment, target
// segment, own edge, target edge; points computed on a. Both must be approximated.
void PathCrossings(const TVexaOnePath& a, const TVexaOnePath& b, TNodeSimpleArr& result) {
  result.clear();
  // The nodes are read into plain lists once per segment, not once per edge pair.
  thread_local std::vector<TNodeSimple> na, nb;
  for (std::int32_t i = 0; i < a.SegmentCount(); ++i) {
    const TVexaOneSegment& si = *a.Segments(i);
    if (si.ApproxNodeCount() < 2) continue;
    si.ApproxNodeList().CopyTo(na);
    for (std::int32_t k = 0; k < b.SegmentCount(); ++k) {
      const TVexaOneSegment& sk = *b.Segments(k);
      if (sk.ApproxNodeCount() < 2 || !BoxesOverlap(si.BoundBox(), sk.BoundBox(), CrossingTolerance)) continue;
      sk.ApproxNodeList().CopyTo(nb);
      for (std::size_t j = 1; j < na.size(); ++j)
        for (std::size_t m = 1; m < nb.size(); ++m) {
          double x = 0, y = 0;
          if (SegmentIntersection(na[j - 1].X, na[j - 1].Y, na[j].X, na[j].Y, nb[m - 1].X, nb[m - 1].Y, nb[m].X,
                                  nb[m].Y, x, y, CrossingTolerance))
            result.push_back(TNodeSimple{x, y});
        }
    }
  }
}

double Square(double v) { return v * v; }

// Calls f(from, to) for every edge of an approximated path.
template <typename F>
void ForEachEdge(const TVexaOnePath& Path, F&& f) {
  for (std::int32_t k = 0; k < Path.SegmentCount(); ++k) {
    const TApproxNodeList n = Path.Segments(k)->ApproxNodeList();
    for (std::size_t m = 1; m < n.size(); ++m) f(n[m - 1], n[m]);
  }
}

// The place of a direction (an angle of atan2) in the half turn, in ranges of edge directions.
double DirectionRange(double Angle, std::int64_t Ranges) {
  const double a = Angle < 0 ? Angle + std::numbers::pi : Angle;
  return a / std::numbers::pi * static_cast<double>(Ranges);
}

// How far from an edge's box a crossing of a line of length L with an edge of length at most E
// can be reported: the quotients of the segment test lose about 1e-16 * (L + E) * E / 1e-5 of
// the line parameter when the edges are nearly parallel (the cross product is at least 1e-5;
// the differences of coordinates it is made of are exact to their last place), and the point
// found is that far off along the line, and as far beyond the edge's ends. Taken here with a
// safety factor of about a hundred.
double CrossingSlack(double L, double E) {
  const double R = L + E;
  return 0.001 + 1e-8 * R * R * E;
}

}  // namespace

void LineCrossings(const TNodeSimple& A, const TNodeSimple& B, const TVexaOnePath& Path, TNodeSimpleArr& Result) {
  Result.clear();
  const TRectDbl box = LineBox(A, B);
  for (std::int32_t k = 0; k < Path.SegmentCount(); ++k) {
    const TVexaOneSegment& sk = *Path.Segments(k);
    const TApproxNodeList n = sk.ApproxNodeList();
    if (n.size() < 2 || !BoxesOverlap(box, sk.BoundBox(), CrossingTolerance)) continue;
    TNodeSimple next = n[0];
    for (std::size_t m = 1; m < n.size(); ++m) {
      const TNodeSimple from = next;
      next = n[m];
      double x = 0, y = 0;
      if (SegmentIntersection(A.X, A.Y, B.X, B.Y, from.X, from.Y, next.X, next.Y, x, y, CrossingTolerance))
        Result.push_back(TNodeSimple{x, y});
    }
  }
}

// The paths of the selection in one flat list (shape by shape), their boxes and a grid over them.
struct TWeedingLines::TPathIndex {
  std::vector<TWeedPathRef> Refs;
  std::vector<TRectDbl> PathBoxes;
  std::vector<TRectDbl> ShapeBoxes;
  std::vector<std::int32_t> ShapeFirst;  // flat index of each shape's first path
  std::vector<double> Reach;             // per path: its longest edge, or more
  double MaxReach = 0, MaxFineReach = 0;  // of all paths, of those in Grid
  TRectDbl Extent = EmptyBox();          // union of the path boxes
  // Paths whose box covers few cells of the finest grid and whose edges are short are in
  // Grid; the others by their edges in EdgeGrid, and their edges longer than a cell again in
  // coarser grids, one per range of edge directions (Directions of the half turn).
  std::unique_ptr<TWeedingGrid> Grid;
  std::unique_ptr<TWeedingEdgeGrid> EdgeGrid;
  std::vector<TWeedingEdgeGrid> DirectionGrids;
  std::vector<double> EdgeReach;         // per direction: the longest edge
  double MaxEdgeReach = 0;              // of the edges longer than a cell
  double Cell = 0;                       // the shorter side of a cell of Grid
  static constexpr std::int64_t Directions = 1024;
  std::vector<std::int32_t> Hits;
  std::vector<std::uint32_t> Seen;  // per path: the trace that last listed it
  std::uint32_t Stamp = 0;

  // Paths listed for a line whose box is Box: those of shapes whose box overlaps it, whose own
  // box comes within the crossing tolerance.
  bool Listed(std::int32_t g, const TRectDbl& Box) const {
    const TWeedPathRef& r = Refs[static_cast<std::size_t>(g)];
    return BoxesOverlap(ShapeBoxes[static_cast<std::size_t>(r.first)], Box, 0) &&
           BoxesOverlap(PathBoxes[static_cast<std::size_t>(g)], Box, CrossingTolerance);
  }
  // A new stamp for Seen.
  void NextStamp() {
    if (++Stamp == 0) {
      std::fill(Seen.begin(), Seen.end(), 0u);
      Stamp = 1;
    }
  }
};

TWeedingLines::TWeedingLines()
    : FSelectionList(std::make_unique<TVexaShapes>()),
      FLinesList(std::make_unique<TVexaShapes>()),
      FBoxesList(std::make_unique<TVexaShapes>()) {}

TWeedingLines::~TWeedingLines() = default;

void TWeedingLines::ColorShapeAndPaths(TVexaOneShape& Shape, std::int32_t Fill, std::int32_t Outline, double Width) {
  Shape.ColorSet(Fill, Outline, Width);
  TVexaOneCurve& curve = *Shape.Curve();
  for (std::int32_t p = 0; p < curve.PathCount(); ++p) curve.Paths(p)->ColorSet(Fill, Outline, Width);
}

void TWeedingLines::ReleaseSelection() {
  FSelectionList = std::make_unique<TVexaShapes>();
  CrossPathShapes = {};
  FPathIndex.reset();
  FCandidateGrids.reset();
  // The selection is read on several threads: its memory lies in their heaps, where what the run
  // allocates next on this thread would not find it again. Given back, it is not held beside that.
  malloc_trim(0);
}

void TWeedingLines::SetSelectionHairlines() {
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    TVexaOneShape& shape = *FSelectionList->Shapes(s);
    shape.ColorSet(shape.Color().Fill, shape.Color().Outline, WeedLineWidth);
  }
}

void TWeedingLines::PrepareRun(const TWeedingOptions& options, bool ForBoxes) {
  if (SelectionApproximated) FSelectionList->UpdateBoundBox();
  else FSelectionList->ApproximateShapes(DefaultRecDivMaxLev, DefaultTolerance, true);
  FLinesList = std::make_unique<TVexaShapes>();
  FBoxesList = std::make_unique<TVexaShapes>();
  Options = options;
  const TRectDbl b = FSelectionList->BoundBox();
  const double gap = options.WLA_gap;
  WeedingFrame = TRectDbl{b.Left - gap, b.Top + gap, b.Right + gap, b.Bottom - gap};

  CrossPathShapes.assign(static_cast<std::size_t>(FSelectionList->ShapeCount()), TCrossPathShape{});
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    const auto n = static_cast<std::size_t>(FSelectionList->Shapes(s)->Curve()->PathCount());
    TCrossPathShape& c = CrossPathShapes[static_cast<std::size_t>(s)];
    if (ForBoxes) {
      c.CurveBoundBox.assign(n, TCrossRect{});
    } else {
      c.CurveCP.assign(n, TCrossPathPoints{});
      c.CurveNeighbor.assign(n, TCrossPathNeighbors{});
    }
  }
  FCandidateGrids.reset();
  FPathIndex.reset();  // built on first use: the boxes need none
}

void TWeedingLines::BuildPathIndex() {
  FPathIndex = std::make_unique<TPathIndex>();
  TPathIndex& x = *FPathIndex;
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    TVexaOneShape& shape = *FSelectionList->Shapes(s);
    x.ShapeBoxes.push_back(shape.BoundBox());
    x.ShapeFirst.push_back(static_cast<std::int32_t>(x.Refs.size()));
    TVexaOneCurve& curve = *shape.Curve();
    for (std::int32_t p = 0; p < curve.PathCount(); ++p) {
      x.Refs.emplace_back(s, p);
      x.PathBoxes.push_back(curve.Paths(p)->BoundBox());
    }
  }
  const TRectDbl all = FSelectionList->BoundBox();
  x.Grid = std::make_unique<TWeedingGrid>(all, x.PathBoxes.size());
  x.Reach.assign(x.PathBoxes.size(), 0.0);
  auto pathOf = [&](std::size_t g) -> const TVexaOnePath& {
    return *FSelectionList->Shapes(x.Refs[g].first)->Curve()->Paths(x.Refs[g].second);
  };
  // The direction range of an edge (a NaN or zero-length edge may go anywhere).
  auto direction = [](const TNodeSimple& p, const TNodeSimple& q) {
    const double d = DirectionRange(std::atan2(q.Y - p.Y, q.X - p.X), TPathIndex::Directions);
    return d >= 0 && d < static_cast<double>(TPathIndex::Directions) ? static_cast<std::size_t>(d) : std::size_t{0};
  };
  const double cell = x.Cell = std::min(x.Grid->CellWidth(), x.Grid->CellHeight());
  std::vector<std::int32_t> large;
  std::vector<std::size_t> edges(static_cast<std::size_t>(TPathIndex::Directions), 0);
  x.EdgeReach.assign(edges.size(), 0.0);
  for (std::size_t g = 0; g < x.PathBoxes.size(); ++g) {
    const TRectDbl& b = x.PathBoxes[g];
    // A path without nodes has the empty box and crosses nothing.
    if (b.Left > b.Right || b.Bottom > b.Top) continue;
    const auto id = static_cast<std::int32_t>(g);
    const TVexaOnePath& path = pathOf(g);
    // The diagonal bounds the edges of a box no larger than two cells (most paths of lettering).
    x.Reach[g] = PointDistance(b.Left, b.Bottom, b.Right, b.Top);
    if (!(x.Reach[g] <= 2 * cell)) {
      double longest = 0;  // squared
      ForEachEdge(path, [&](const TNodeSimple& p, const TNodeSimple& q) {
        longest = std::max(longest, Square(q.X - p.X) + Square(q.Y - p.Y));
      });
      x.Reach[g] = std::sqrt(longest);
    }
    WidenBox(x.Extent, b);
    x.MaxReach = std::max(x.MaxReach, x.Reach[g]);
    // A box over many cells, or an edge longer than two cells, would meet lines far from its edges.
    if (!x.Grid->Fine(b) || x.Reach[g] > 2 * cell) {
      large.push_back(id);
      continue;
    }
    x.Grid->Insert(id, b, x.Reach[g]);
    x.MaxFineReach = std::max(x.MaxFineReach, x.Reach[g]);
  }
  std::size_t allEdges = 0;
  double length = 0;  // of all edges of the large paths
  for (std::int32_t id : large)
    ForEachEdge(pathOf(static_cast<std::size_t>(id)), [&](const TNodeSimple& p, const TNodeSimple& q) {
      ++allEdges;
      const double l = PointDistance(p.X, p.Y, q.X, q.Y);
      if (std::isfinite(l)) length += l;
      if (!(l <= cell)) {
        const std::size_t d = direction(p, q);
        ++edges[d];
        x.EdgeReach[d] = std::max(x.EdgeReach[d], l);
      }
    });
  // Each direction's grid: about one cell per edge.
  for (std::size_t d = 0; d < edges.size(); ++d) {
    x.DirectionGrids.emplace_back(all, std::max<std::size_t>(edges[d], 1));
    x.MaxEdgeReach = std::max(x.MaxEdgeReach, x.EdgeReach[d]);
  }
  // About one cell per edge, but no more than give the edges about eight cells each.
  const double area = (all.Right - all.Left) * (all.Top - all.Bottom);
  const double side = 3 * length / (8 * static_cast<double>(std::max<std::size_t>(allEdges, 1)));
  const double cells = side > 0 ? area / (side * side) : INFINITY;
  x.EdgeGrid = std::make_unique<TWeedingEdgeGrid>(
      all, cells < static_cast<double>(allEdges) ? static_cast<std::size_t>(cells) + 1 : std::max<std::size_t>(allEdges, 1));
  for (std::int32_t id : large)
    ForEachEdge(pathOf(static_cast<std::size_t>(id)), [&](const TNodeSimple& p, const TNodeSimple& q) {
      x.EdgeGrid->Insert(id, p, q);
      if (!(PointDistance(p.X, p.Y, q.X, q.Y) <= cell)) x.DirectionGrids[direction(p, q)].Insert(id, p, q);
    });
  x.Seen.assign(x.PathBoxes.size(), 0u);
}

void TWeedingLines::ComputeCrossPoints() {
  FCandidateGrids.reset();
  TNodeSimpleArr hits;
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    TVexaOneCurve& curve = *FSelectionList->Shapes(s)->Curve();
    TCrossPathShape& cs = CrossPathShapes[static_cast<std::size_t>(s)];
    for (std::int32_t p = 0; p < curve.PathCount(); ++p) {
      TVexaOnePath& path = *curve.Paths(p);
      const TRectDbl b = path.BoundBox();
      const double xc = (b.Left + b.Right) / 2;
      const double yc = (b.Top + b.Bottom) / 2;
      TCrossPathPoints& cp = cs.CurveCP[static_cast<std::size_t>(p)];
      // Inverted extremes: a probe that crosses nothing leaves the midpoints of the box edges.
      cp.Left = MakeNode(b.Right, yc);
      cp.Right = MakeNode(b.Left, yc);
      cp.Top = MakeNode(xc, b.Bottom);
      cp.Bottom = MakeNode(xc, b.Top);
      cs.CurveNeighbor[static_cast<std::size_t>(p)] = TCrossPathNeighbors{};

      LineCrossings(MakeNode(b.Left - ProbeOverhang, yc), MakeNode(b.Right + ProbeOverhang, yc), path, hits);
      for (const TNodeSimple& h : hits) {
        cp.Left.X = std::min(cp.Left.X, h.X);
        cp.Right.X = std::max(cp.Right.X, h.X);
      }
      LineCrossings(MakeNode(xc, b.Top + ProbeOverhang), MakeNode(xc, b.Bottom - ProbeOverhang), path, hits);
      for (const TNodeSimple& h : hits) {
        cp.Bottom.Y = std::min(cp.Bottom.Y, h.Y);
        cp.Top.Y = std::max(cp.Top.Y, h.Y);
      }
      if (cp.Left.X > cp.Right.X) std::swap(cp.Left.X, cp.Right.X);
      if (cp.Bottom.Y > cp.Top.Y) std::swap(cp.Bottom.Y, cp.Top.Y);
    }
  }
}

void TWeedingLines::ChooseDirections(bool Analyse) {
  const double f = LastDirection == WeedDirectionHorizontal ? 3.0
                   : LastDirection == WeedDirectionVertical ? 1.0 / 3.0
                                                            : 1.0;
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    TVexaOneShape& shape = *FSelectionList->Shapes(s);
    TCrossPathShape& cs = CrossPathShapes[static_cast<std::size_t>(s)];
    if (!Analyse) {
      cs.HorizontalDirection = true;
      continue;
    }
    TVexaOneCurve& curve = *shape.Curve();
    const std::int32_t n = curve.PathCount();
    std::int64_t i = 1, j = 1;  // row overlaps, column overlaps
    for (std::int32_t a = 0; a < n; ++a) {
      const TRectDbl ba = curve.Paths(a)->BoundBox();
      for (std::int32_t b = std::max(0, a - 5); b <= std::min(n - 1, a + 5); ++b) {
        if (b == a) continue;
        const TRectDbl bb = curve.Paths(b)->BoundBox();
        if (bb.Right > ba.Left && ba.Right > bb.Left) ++j;
        if (bb.Top > ba.Bottom && ba.Top > bb.Bottom) ++i;
      }
    }
    if (i == j) {
      const TRectDbl box = shape.BoundBox();
      cs.HorizontalDirection = f * (box.Right - box.Left) > box.Top - box.Bottom;
    } else {
      cs.HorizontalDirection = f * static_cast<double>(i) > static_cast<double>(j);
    }
  }
}

bool TWeedingLines::TraceLine(std::int32_t ShapeIndex, std::int32_t FromPath, std::int32_t ToPath, bool Horizontal,
                              bool Backward, TNodeSimple& P, TNodeSimple& Q, std::int32_t& BlockShape,
                              std::int32_t& BlockPath) {
  BlockShape = -1;
  BlockPath = -1;
  const double sigma = Backward ? -2.0 : 1.0;
  if (Horizontal) {
    P.X += 0.01 * sigma;
    Q.X -= 0.01 * sigma;
  } else {
    P.Y += 0.01 * sigma;
    Q.Y -= 0.01 * sigma;
  }
  // The crossings belong to the line as built here; moving P and Q later does not rebuild it.
  const TNodeSimple A = P, B = Q;
  auto along = [&](const TNodeSimple& v) { return Horizontal ? v.X : v.Y; };
  auto beyond = [&](const TNodeSimple& x, const TNodeSimple& ref) {
    return Backward ? along(x) < along(ref) : along(x) > along(ref);
  };
  if (!OnCollectLinePaths) return TraceIndexed(ShapeIndex, FromPath, ToPath, Horizontal, Backward, A, B, P, Q, BlockShape, BlockPath);
  bool result = true;
  std::vector<TWeedPathRef> paths;
  OnCollectLinePaths(LineBox(A, B), paths);
  TNodeSimpleArr hits;
  for (const TWeedPathRef& ref : paths) {
    const bool own = ref.first == ShapeIndex;
    LineCrossings(A, B, *FSelectionList->Shapes(ref.first)->Curve()->Paths(ref.second), hits);
    for (const TNodeSimple& x : hits) {
      if (own && ref.second == FromPath) {
        if (beyond(x, P)) P = x;
        continue;
      }
      const bool target = own && ref.second == ToPath;
      if (!target) result = false;
      if (beyond(Q, x)) {
        Q = x;
        BlockShape = target ? -1 : ref.first;
        BlockPath = target ? -1 : ref.second;
      }
    }
  }
  return result;
}

// The line is walked through the path index in stretches along its longer axis, each stretch
// asked with its box widened by the crossing slack (a crossing is reported on the line, within
// that slack of the crossed path's box). The stretches come in the order in which Q can only
// move back, so the walk ends once an obstacle is known and the next stretch lies beyond Q.
// Paths come in another order than the plain loop's, so a tie between crossings equally far
// along is decided by the shape and path order, as the plain loop decides it.
bool TWeedingLines::TraceIndexed(std::int32_t ShapeIndex, std::int32_t FromPath, std::int32_t ToPath, bool Horizontal,
                                 bool Backward, const TNodeSimple& A, const TNodeSimple& B, TNodeSimple& P,
                                 TNodeSimple& Q, std::int32_t& BlockShape, std::int32_t& BlockPath) {
  if (!FPathIndex) BuildPathIndex();
  TPathIndex& x = *FPathIndex;
  const TRectDbl box = LineBox(A, B);
  const double dir = Backward ? -1.0 : 1.0;
  auto key = [&](double v) { return dir * v; };  // of a position along the line's own axis
  auto along = [&](const TNodeSimple& v) { return Horizontal ? v.X : v.Y; };
  const double lineLength = PointDistance(A.X, A.Y, B.X, B.Y);
  const bool majorX = std::fabs(B.X - A.X) >= std::fabs(B.Y - A.Y);
  const double a0 = majorX ? A.X : A.Y, a1 = majorX ? B.X : B.Y;
  const double c0 = majorX ? A.Y : A.X, c1 = majorX ? B.Y : B.X;
  const double size = std::max({std::fabs(a0), std::fabs(a1), std::fabs(c0), std::fabs(c1), std::fabs(x.Extent.Left),
                                std::fabs(x.Extent.Right), std::fabs(x.Extent.Top), std::fabs(x.Extent.Bottom)});
  // Rounding of the positions computed here, far below the slack's own floor.
  const double guard = 1e-12 * size;
  // Along a line parallel to an axis the cross product is a single rounded product, so a
  // crossing is reported within a few units of rounding of the coordinates (the guard) of the
  // crossed edge itself, however nearly parallel the edge.
  const bool axisParallel = c0 == c1;
  auto slack = [&](double diagonal) {
    return (axisParallel ? IndexMargin : std::max(IndexMargin, CrossingSlack(lineLength, diagonal))) + guard;
  };
  const double m = slack(x.MaxReach);

  bool result = true;
  std::int32_t qPath = -1;  // flat index of the path whose crossing Q is, -1 while none
  TNodeSimpleArr hits;
  auto process = [&](std::int32_t g) {
    const TWeedPathRef& r = x.Refs[static_cast<std::size_t>(g)];
    const bool own = r.first == ShapeIndex;
    const bool from = own && r.second == FromPath;
    TVexaOnePath& path = *FSelectionList->Shapes(r.first)->Curve()->Paths(r.second);
    if (!result && !from) {
      // Wholly beyond Q: Q only moves back, so it can change nothing more.
      const TRectDbl& b = x.PathBoxes[static_cast<std::size_t>(g)];
      const double s = slack(x.Reach[static_cast<std::size_t>(g)]);
      const double near = Backward ? (Horizontal ? b.Right : b.Top) : (Horizontal ? b.Left : b.Bottom);
      if (key(near) - s > key(along(Q))) return;
    }
    LineCrossings(A, B, path, hits);
    const bool target = own && r.second == ToPath;
    for (const TNodeSimple& v : hits) {
      if (from) {
        if (key(along(v)) > key(along(P))) P = v;
        continue;
      }
      if (!target) result = false;
      const double kv = key(along(v)), kq = key(along(Q));
      if (kv < kq || (kv == kq && qPath > g)) {
        Q = v;
        qPath = g;
        BlockShape = target ? -1 : r.first;
        BlockPath = target ? -1 : r.second;
      }
    }
  };
  x.NextStamp();
  // The start path first: its crossings may lie anywhere along the line.
  if (FromPath >= 0 && ShapeIndex >= 0 && ShapeIndex < FSelectionList->ShapeCount() &&
      FromPath < FSelectionList->Shapes(ShapeIndex)->Curve()->PathCount()) {
    const std::int32_t g = x.ShapeFirst[static_cast<std::size_t>(ShapeIndex)] + FromPath;
    x.Seen[static_cast<std::size_t>(g)] = x.Stamp;
    if (x.Listed(g, box)) process(g);
  }
  auto visit = [&](std::int32_t g) {
    if (x.Seen[static_cast<std::size_t>(g)] == x.Stamp) return;
    x.Seen[static_cast<std::size_t>(g)] = x.Stamp;
    if (x.Listed(g, box)) x.Hits.push_back(g);
  };
  auto processHits = [&] {
    std::sort(x.Hits.begin(), x.Hits.end());
    for (std::int32_t g : x.Hits) process(g);
    x.Hits.clear();
  };
  x.Hits.clear();
  // No path lies beyond the union of the path boxes.
  const double lo = std::max(std::min(a0, a1), (majorX ? x.Extent.Left : x.Extent.Bottom) - m);
  const double hi = std::min(std::max(a0, a1), (majorX ? x.Extent.Right : x.Extent.Top) + m);
  // Stretches no shorter than the widening, so that a large slack (huge coordinates) does not
  // make many stretches ask for the same cells.
  const double step = std::max(4 * (majorX ? x.Grid->CellWidth() : x.Grid->CellHeight()), slack(x.MaxFineReach));
  // Only paths whose box comes near the line's box are listed: the questions stop there.
  const TRectDbl within = Widened(box, IndexMargin);
  // The large paths by their edges. A crossing lies within the slack of the crossed edge
  // itself; for a slanted line the rounding of the quotients grows as the sine of the angle
  // between line and edge shrinks (about 1e-14 (L + E) / sine), so edges whose direction is
  // more than `apart` away from the line's are found by the walk with a narrow widening, and
  // so are the edges no longer than a cell, with the slack above. The longer edges of the
  // directions within `apart` are asked once, for the whole line, widened by that slack (or
  // by the bound at their range's own least angle, when smaller).
  double edgeMargin = slack(x.MaxReach);
  if (!axisParallel) {
    const double spread = 1e-12 * (lineLength + std::max(x.MaxEdgeReach, x.Cell));
    const double apart = spread < IndexMargin ? std::asin(spread / IndexMargin) + 1e-9 : std::numbers::pi;
    edgeMargin = std::min(edgeMargin, std::max(2 * IndexMargin + guard, slack(x.Cell)));
    const double lineAngle = std::atan2(B.Y - A.Y, B.X - A.X);
    const double range = std::numbers::pi / static_cast<double>(TPathIndex::Directions);
    const double at = DirectionRange(lineAngle, TPathIndex::Directions);
    const double reach = apart / range;
    const bool known = std::isfinite(at) && reach < static_cast<double>(TPathIndex::Directions);
    const std::int64_t first = known ? static_cast<std::int64_t>(std::floor(at - reach)) : 0;
    const std::int64_t last = known ? static_cast<std::int64_t>(std::floor(at + reach)) : TPathIndex::Directions;
    const std::int64_t count = std::min(last - first + 1, TPathIndex::Directions);
    const double lineAt = at * range;  // in [0, pi)
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int64_t d = ((first + k) % TPathIndex::Directions + TPathIndex::Directions) % TPathIndex::Directions;
      const double reachD = x.EdgeReach[static_cast<std::size_t>(d)];
      double md = slack(reachD);
      const double from = static_cast<double>(d) * range, to = from + range;
      auto turn = [](double a, double b) { return std::min(std::fabs(a - b), std::numbers::pi - std::fabs(a - b)); };
      const double off = lineAt >= from && lineAt <= to ? 0 : std::min(turn(lineAt, from), turn(lineAt, to));
      const double sine = std::sin(std::max(0.0, off - 1e-9));
      if (sine >= 1e-9) md = std::min(md, std::max(IndexMargin, 1e-12 * (lineLength + reachD) / sine) + guard);
      x.DirectionGrids[static_cast<std::size_t>(d)].Query(Widened(box, md), visit);
    }
    processHits();
  }
  const double walkMargin = std::max(slack(x.MaxFineReach), edgeMargin);
  auto ask = [&](const TRectDbl& q) {
    x.Grid->QueryWidened(q, slack, within, visit);
    x.EdgeGrid->Query(Widened(q, edgeMargin), visit);
    processHits();
  };
  if (!(std::isfinite(guard) && a0 != a1 && lo <= hi && step > 0) || (hi - lo) / step > 100000) {
    if (!(lo <= hi) && std::isfinite(guard)) return result;
    ask(box);
    return result;
  }
  const double slope = (c1 - c0) / (a1 - a0);
  auto across = [&](double a) { return c0 + (std::clamp(a, std::min(a0, a1), std::max(a0, a1)) - a0) * slope; };
  // The position along the line's own axis at a major position.
  auto own = [&](double a) { return majorX == Horizontal ? a : across(a); };
  // Walk from the end where the key is smaller, in stretches that grow from a quarter cell to
  // their full length: most lines meet their obstacle close to where they start.
  const bool fromHigh = key(own(hi)) < key(own(lo));
  double width = std::min(step, std::max(walkMargin, (majorX ? x.Grid->CellWidth() : x.Grid->CellHeight()) / 4));
  double walked = 0;
  for (double from = fromHigh ? hi : lo;;) {
    walked += width;
    width = std::min(2 * width, step);
    const bool last = !(walked < hi - lo);
    const double to = last ? (fromHigh ? lo : hi) : (fromHigh ? hi - walked : lo + walked);
    const double s0 = std::min(from, to), s1 = std::max(from, to);
    if (!result && std::min(key(own(s0)), key(own(s1))) - walkMargin > key(along(Q))) break;
    const double e0 = std::min(across(s0), across(s1)), e1 = std::max(across(s0), across(s1));
    ask(majorX ? TRectDbl{s0, e1, s1, e0} : TRectDbl{e0, s1, e1, s0});
    if (last) break;
    from = to;
  }
  return result;
}

bool TWeedingLines::ShortenLine(TNodeSimple& P, TNodeSimple& Q) const {
  const double s = Options.WLA_shorter;
  if (s == 0) return true;
  if (PointDistance(P.X, P.Y, Q.X, Q.Y) <= 2 * s) return false;
  const double a = PointAngle(P.X, P.Y, Q.X, Q.Y);
  const double b = PointAngle(Q.X, Q.Y, P.X, P.Y);
  P = MakeNode(P.X + s * std::cos(a), P.Y + s * std::sin(a));
  Q = MakeNode(Q.X + s * std::cos(b), Q.Y + s * std::sin(b));
  return true;
}

void TWeedingLines::AddTracedLine(TVexaOneCurve& Lines, std::int32_t ShapeIndex, bool Horizontal, bool Backward,
                                  TNodeSimple P, TNodeSimple Q, std::int32_t* BlockShape, std::int32_t* BlockPath) {
  std::int32_t bs = -1, bp = -1;
  TraceLine(ShapeIndex, -1, -1, Horizontal, Backward, P, Q, bs, bp);
  if (BlockShape) *BlockShape = bs;
  if (BlockPath) *BlockPath = bp;
  if (ShortenLine(P, Q)) Lines.AddPathLine(P.X, P.Y, Q.X, Q.Y);
}

// Per shape, the right and up targets of its paths in two point grids.
struct TWeedingLines::TCandidateGrids {
  std::int32_t Shape = -1;
  std::int32_t Paths = -1;
  TWeedingPointGrid Right, Up;
};

TWeedingLines::TWeedCandidates TWeedingLines::FindCandidates(std::int32_t ShapeIndex, std::int32_t Path) {
  TVexaOneCurve& curve = *FSelectionList->Shapes(ShapeIndex)->Curve();
  const TCrossPathShape& cs = CrossPathShapes[static_cast<std::size_t>(ShapeIndex)];
  const std::int32_t n = curve.PathCount();
  auto rightTarget = [&](std::int32_t c) {
    const TCrossPathPoints& cc = cs.CurveCP[static_cast<std::size_t>(c)];
    return curve.Paths(c)->Type_() <= 0 ? cc.Right : cc.Left;  // inner wall of a hole, or an open path
  };
  auto upTarget = [&](std::int32_t c) {
    const TCrossPathPoints& cc = cs.CurveCP[static_cast<std::size_t>(c)];
    return curve.Paths(c)->Type_() <= 0 ? cc.Top : cc.Bottom;
  };
  if (!FCandidateGrids) FCandidateGrids = std::make_unique<TCandidateGrids>();
  TCandidateGrids& o = *FCandidateGrids;
  if (o.Shape != ShapeIndex || o.Paths != n) {
    o.Shape = ShapeIndex;
    o.Paths = n;
    std::vector<TNodeSimple> rt(static_cast<std::size_t>(n)), ut(static_cast<std::size_t>(n));
    TRectDbl extent = EmptyBox();
    for (std::int32_t c = 0; c < n; ++c) {
      rt[static_cast<std::size_t>(c)] = rightTarget(c);
      ut[static_cast<std::size_t>(c)] = upTarget(c);
      const TRectDbl b = curve.Paths(c)->BoundBox();
      if (b.Left <= b.Right && b.Bottom <= b.Top) {
        WidenBox(extent, b.Left, b.Bottom);
        WidenBox(extent, b.Right, b.Top);
      }
    }
    o.Right.Build(rt, extent);
    o.Up.Build(ut, extent);
  }

  TVexaOnePath& pr = *curve.Paths(Path);
  const TCrossPathPoints& a = cs.CurveCP[static_cast<std::size_t>(Path)];
  const TRectDbl rb = pr.BoundBox();
  const TNodeSimple start = pr.SegmentCount() > 0 ? pr.Segments(0)->StartNode() : TNodeSimple{};
  TWeedCandidates result;
  result.H = Square(WeedingFrame.Right - a.Right.X);
  result.L = Square(WeedingFrame.Top - a.Top.Y);
  // The nearest target ahead wins, the first path among equally near ones: the grid hands out
  // the targets ring by ring until a ring lies beyond the best distance, and the choice does
  // not depend on the order they come in. A candidate counts when the boxes overlap across
  // the axis or the target lies within twice the distance; a hole only as the wall around the
  // path (the costly test last).
  auto nearest = [&](const TWeedingPointGrid& grid, const TNodeSimple& from, bool horizontal, auto target,
                     double& best, std::int32_t& bestPath, TNodeSimple& bestTarget) {
    grid.SearchAhead(from, horizontal, best, [&](std::int32_t c) {
      if (c == Path) return;
      const TNodeSimple t = target(c);
      const double along = horizontal ? t.X - from.X : t.Y - from.Y;
      if (!(along > 0)) return;
      const double across = horizontal ? t.Y - from.Y : t.X - from.X;
      const double d = along * along + across * across;
      if (!(d < best || (d == best && bestPath >= 0 && c < bestPath))) return;
      TVexaOnePath& pc = *curve.Paths(c);
      const TRectDbl cb = pc.BoundBox();
      const bool overlap = horizontal ? !(cb.Bottom > rb.Top) && !(rb.Bottom > cb.Top)
                                      : !(cb.Left > rb.Right) && !(rb.Left > cb.Right);
      if (!(overlap || std::fabs(across) <= 2 * std::fabs(along))) return;
      if (pc.Type_() < 0 && !pc.IsPointInsidePath(start.X, start.Y)) return;
      bestPath = c;
      best = d;
      bestTarget = t;
    });
  };
  nearest(o.Right, a.Right, true, rightTarget, result.H, result.Right, result.RightTarget);
  nearest(o.Up, a.Top, false, upTarget, result.L, result.Up, result.UpTarget);
  return result;
}

void TWeedingLines::BuildWeedingLines() {
  auto linesShape = std::make_unique<TVexaOneShape>();
  TVexaOneCurve& lines = *linesShape->Curve();
  const double Rf = WeedingFrame.Right, Tf = WeedingFrame.Top;
  const double Lf = WeedingFrame.Left, Bf = WeedingFrame.Bottom;

  // Pass 1: from every outer contour to its nearest neighbour on the right or above, else
  // to the frame.
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    TVexaOneCurve& curve = *FSelectionList->Shapes(s)->Curve();
    TCrossPathShape& cs = CrossPathShapes[static_cast<std::size_t>(s)];
    const bool horizontal = cs.HorizontalDirection;
    const std::int32_t n = curve.PathCount();
    for (std::int32_t r = 0; r < n; ++r) {
      TVexaOnePath& pr = *curve.Paths(r);
      if (pr.Type_() <= 0) continue;
      const TCrossPathPoints a = cs.CurveCP[static_cast<std::size_t>(r)];
      const TWeedCandidates cand = FindCandidates(s, r);
      const std::int32_t right = cand.Right, up = cand.Up;
      const double h = cand.H, l = cand.L;
      const TNodeSimple rightTarget = cand.RightTarget, upTarget = cand.UpTarget;

      TNodeSimple P, Q;
      std::int32_t target = -1;
      bool lineHorizontal = horizontal;
      std::int32_t bs = -1, bp = -1;
      if (right >= 0 || up >= 0) {
        const TNodeSimple frameRight = MakeNode(Rf, a.Right.Y);
        const TNodeSimple frameTop = MakeNode(a.Top.X, Tf);
        if (horizontal) {
          const bool keepRight = right >= 0 && (up < 0 || h < 10 * l);
          if (keepRight) {
            P = a.Right, Q = rightTarget, target = right, lineHorizontal = true;
          } else if (l > Square(Rf - a.Right.X)) {
            P = a.Right, Q = frameRight, target = -1, lineHorizontal = true;
          } else {
            P = a.Top, Q = upTarget, target = up, lineHorizontal = false;
          }
        } else {
          const bool keepUp = up >= 0 && (right < 0 || l < 10 * h);
          if (keepUp) {
            P = a.Top, Q = upTarget, target = up, lineHorizontal = false;
          } else if (h > Square(Tf - a.Top.Y)) {
            P = a.Top, Q = frameTop, target = -1, lineHorizontal = false;
          } else {
            P = a.Right, Q = rightTarget, target = right, lineHorizontal = true;
          }
        }
        if (!TraceLine(s, r, target, lineHorizontal, false, P, Q, bs, bp)) {
          // Something lies in the way: run to the frame in the shape's own direction instead.
          lineHorizontal = horizontal;
          P = horizontal ? a.Right : a.Top;
          Q = horizontal ? frameRight : frameTop;
          TraceLine(s, r, target, lineHorizontal, false, P, Q, bs, bp);
        }
      } else {
        P = horizontal ? a.Right : a.Top;
        Q = horizontal ? MakeNode(Rf, a.Right.Y) : MakeNode(a.Top.X, Tf);
        TraceLine(s, -1, -1, horizontal, false, P, Q, bs, bp);
        if (bs >= 0) {
          TCrossPathNeighbors& blocked =
              CrossPathShapes[static_cast<std::size_t>(bs)].CurveNeighbor[static_cast<std::size_t>(bp)];
          if (horizontal) blocked.Left.Exist = true;
          else blocked.Bottom.Exist = true;
        }
      }
      // The sides are marked even when the line is dropped by the trim below.
      TCrossPathNeighbors& nr = cs.CurveNeighbor[static_cast<std::size_t>(r)];
      if (lineHorizontal) {
        nr.Right.Exist = true;
        if (target >= 0) cs.CurveNeighbor[static_cast<std::size_t>(target)].Left.Exist = true;
      } else {
        nr.Top.Exist = true;
        if (target >= 0) cs.CurveNeighbor[static_cast<std::size_t>(target)].Bottom.Exist = true;
      }
      if (ShortenLine(P, Q)) lines.AddPathLine(P.X, P.Y, Q.X, Q.Y);
    }
  }

  // Pass 2: the side facing away from the lines of pass 1 goes to the frame.
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    TVexaOneCurve& curve = *FSelectionList->Shapes(s)->Curve();
    TCrossPathShape& cs = CrossPathShapes[static_cast<std::size_t>(s)];
    for (std::int32_t r = 0; r < curve.PathCount(); ++r) {
      if (curve.Paths(r)->Type_() <= 0) continue;
      const TCrossPathPoints& a = cs.CurveCP[static_cast<std::size_t>(r)];
      TCrossPathNeighbors& nr = cs.CurveNeighbor[static_cast<std::size_t>(r)];
      if (cs.HorizontalDirection && !nr.Left.Exist) {
        nr.Left.Exist = true;
        AddTracedLine(lines, s, true, true, a.Left, MakeNode(Lf, a.Left.Y), nullptr, nullptr);
      } else if (!cs.HorizontalDirection && !nr.Bottom.Exist) {
        nr.Bottom.Exist = true;
        AddTracedLine(lines, s, false, true, a.Bottom, MakeNode(a.Bottom.X, Bf), nullptr, nullptr);
      }
    }
  }

  // Pass 3: a contour touched on fewer than two sides gets one more line to the frame.
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    TVexaOneCurve& curve = *FSelectionList->Shapes(s)->Curve();
    TCrossPathShape& cs = CrossPathShapes[static_cast<std::size_t>(s)];
    for (std::int32_t r = 0; r < curve.PathCount(); ++r) {
      if (curve.Paths(r)->Type_() <= 0) continue;
      const TCrossPathPoints& a = cs.CurveCP[static_cast<std::size_t>(r)];
      TCrossPathNeighbors& nr = cs.CurveNeighbor[static_cast<std::size_t>(r)];
      const int sides = int{nr.Left.Exist} + int{nr.Top.Exist} + int{nr.Right.Exist} + int{nr.Bottom.Exist};
      if (sides >= 2) continue;
      if (cs.HorizontalDirection) {
        nr.Right.Exist = true;
        AddTracedLine(lines, s, true, false, a.Right, MakeNode(Rf, a.Right.Y), nullptr, nullptr);
      } else {
        nr.Top.Exist = true;
        AddTracedLine(lines, s, false, false, a.Top, MakeNode(a.Top.X, Tf), nullptr, nullptr);
      }
    }
  }

  linesShape->ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
  FLinesList->AddShape(std::move(linesShape), true);
}

void TWeedingLines::ResolveCrossings() {
  TNodeSimpleArr hits;
  for (std::int32_t sh = 0; sh < FLinesList->ShapeCount(); ++sh) {
    TVexaOneShape& shape = *FLinesList->Shapes(sh);
    TVexaOneCurve& curve = *shape.Curve();
    const std::int32_t n = curve.PathCount();
    for (std::int32_t p = 0; p < n; ++p) {
      if (!curve.Paths(p)->Approximated()) curve.Paths(p)->ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
    }
    // Candidates come from a grid over the boxes as they are now. A cut only shortens a
    // path, but its new end is computed on the other line; should rounding carry it outside
    // the registered box, the path is tested against every later one from then on.
    std::vector<TRectDbl> registered(static_cast<std::size_t>(n));
    std::vector<char> escaped(static_cast<std::size_t>(n), 0);
    std::vector<std::int32_t> escapedList;
    TRectDbl extent = EmptyBox();
    for (std::int32_t p = 0; p < n; ++p) {
      registered[static_cast<std::size_t>(p)] = Widened(curve.Paths(p)->BoundBox(), IndexMargin);
      WidenBox(extent, curve.Paths(p)->BoundBox());
    }
    TWeedingGrid grid(extent, static_cast<std::size_t>(n));
    for (std::int32_t p = 0; p < n; ++p) {
      const TRectDbl& b = registered[static_cast<std::size_t>(p)];
      if (b.Left > b.Right || b.Bottom > b.Top) continue;  // no nodes: crosses nothing
      grid.Insert(p, b);
    }
    auto firstLength = [](TVexaOnePath& path) {
      const TVexaOneSegment& s = *path.Segments(0);
      return PointDistance(s.StartNode().X, s.StartNode().Y, s.EndNode().X, s.EndNode().Y);
    };
    std::vector<std::int32_t> candidates;
    bool changed = false;
    for (std::int32_t k = 0; k + 1 < n; ++k) {
      candidates.clear();
      grid.Query(Widened(curve.Paths(k)->BoundBox(), IndexMargin), [&](std::int32_t m) {
        if (m > k) candidates.push_back(m);
      });
      for (std::int32_t m : escapedList)
        if (m > k) candidates.push_back(m);
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      for (std::int32_t m : candidates) {
        TVexaOnePath& pk = *curve.Paths(k);
        TVexaOnePath& pm = *curve.Paths(m);
        PathCrossings(pk, pm, hits);
        if (hits.empty() || pk.SegmentCount() == 0 || pm.SegmentCount() == 0) continue;
        const std::int32_t cutIndex = firstLength(pk) > firstLength(pm) ? k : m;
        TVexaOnePath& cut = *curve.Paths(cutIndex);
        TVexaOneSegment& seg = *cut.Segments(0);
        const TNodeSimple st = seg.StartNode();
        const double end = PointDistance(st.X, st.Y, seg.EndNode().X, seg.EndNode().Y);
        std::int32_t best = -1;
        double bestDistance = 0;
        for (std::size_t i = 0; i < hits.size(); ++i) {
          const double d = PointDistance(st.X, st.Y, hits[i].X, hits[i].Y);
          if (d < end && (best < 0 || d < bestDistance)) {
            best = static_cast<std::int32_t>(i);
            bestDistance = d;
          }
        }
        if (best < 0) continue;
        const TNodeSimple e = hits[static_cast<std::size_t>(best)];
        if (seg.Type_() == SegmentTypeLine) {
          seg.MakeLine(st.X, st.Y, e.X, e.Y);
        } else {
          seg.SetEndNode(e);
        }
        cut.ApproximatePath(DefaultRecDivMaxLev, DefaultTolerance);
        changed = true;
        const auto ci = static_cast<std::size_t>(cutIndex);
        if (!escaped[ci] && !Inside(cut.BoundBox(), registered[ci])) {
          escaped[ci] = 1;
          escapedList.push_back(cutIndex);
        }
      }
    }
    if (changed) shape.ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
  }
  FLinesList->UpdateBoundBox();

  if (Options.WLA_BB) {
    const TRectDbl f = WeedingFrame;
    TVexaOneShape frame;
    TVexaOneCurve& c = *frame.Curve();
    c.AddPathLine(f.Left, f.Bottom, f.Right, f.Bottom);
    c.AddPathLine(f.Right, f.Bottom, f.Right, f.Top);
    c.AddPathLine(f.Right, f.Top, f.Left, f.Top);
    c.AddPathLine(f.Left, f.Top, f.Left, f.Bottom);
    frame.ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
    FLinesList->AddShape(frame, true);
  }
  for (std::int32_t sh = 0; sh < FLinesList->ShapeCount(); ++sh)
    ColorShapeAndPaths(*FLinesList->Shapes(sh), WeedLineColor, WeedLineColor, WeedLineWidth);
}

namespace {

// One band of rows (Low = Bottom, High = Top) or of columns (Low = Left, High = Right).
struct TBand {
  double Low;
  double High;
};

// The separator positions between bands: bands merged in path order, sorted by their low
// side (stably, as a bubble sort would leave equal ones), then one position halfway across
// every gap that no other band reaches into.
// The bands in the order they were opened, with a tree of the smallest Low and the largest
// High over index ranges, so that the first band reaching a box is found without visiting
// every band: a range whose extremes cannot reach the box holds no such band.
class TBandList {
 public:
  explicit TBandList(std::size_t capacity) {
    while (FSize < capacity) FSize *= 2;
    FLow.assign(2 * FSize, INFINITY);
    FHigh.assign(2 * FSize, -INFINITY);
  }
  std::vector<TBand> Bands;

  // Index of the first band with High >= b.Low and b.High >= Low, or -1.
  std::int64_t FirstReaching(const TBand& b) const { return Find(1, 0, FSize, b); }

  void Set(std::size_t i, const TBand& band) {
    if (i == Bands.size()) Bands.push_back(band);
    else Bands[i] = band;
    std::size_t n = FSize + i;
    FLow[n] = band.Low;
    FHigh[n] = band.High;
    for (n /= 2; n >= 1; n /= 2) {
      FLow[n] = std::min(FLow[2 * n], FLow[2 * n + 1]);
      FHigh[n] = std::max(FHigh[2 * n], FHigh[2 * n + 1]);
    }
  }

 private:
  std::int64_t Find(std::size_t node, std::size_t from, std::size_t to, const TBand& b) const {
    if (from >= Bands.size() || !(FHigh[node] >= b.Low && b.High >= FLow[node])) return -1;
    if (to - from == 1) return static_cast<std::int64_t>(from);
    const std::size_t mid = (from + to) / 2;
    const std::int64_t left = Find(2 * node, from, mid, b);
    return left >= 0 ? left : Find(2 * node + 1, mid, to, b);
  }

  std::size_t FSize = 1;
  std::vector<double> FLow, FHigh;
};

std::vector<double> SeparatorPositions(const std::vector<TBand>& boxes) {
  TBandList list(boxes.size());
  for (const TBand& b : boxes) {
    const std::int64_t i = list.FirstReaching(b);
    if (i < 0) {
      list.Set(list.Bands.size(), b);
      continue;
    }
    TBand band = list.Bands[static_cast<std::size_t>(i)];
    band.High = std::max(band.High, b.High);
    band.Low = std::min(band.Low, b.Low);
    list.Set(static_cast<std::size_t>(i), band);
  }
  std::vector<TBand> bands = std::move(list.Bands);
  std::vector<double> result;
  if (bands.size() <= 1) return result;
  std::stable_sort(bands.begin(), bands.end(), [](const TBand& a, const TBand& b) { return a.Low < b.Low; });
  std::vector<double> lows(bands.size());
  std::vector<double> highPrefix(bands.size() + 1, -INFINITY);  // largest High among bands [0, i)
  for (std::size_t i = 0; i < bands.size(); ++i) {
    lows[i] = bands[i].Low;
    highPrefix[i + 1] = std::max(highPrefix[i], bands[i].High);
  }
  for (std::size_t j = 0; j + 1 < bands.size(); ++j) {
    const double edge = bands[j].High;
    // Some band holds the edge strictly inside (band j itself never does).
    const std::size_t below = static_cast<std::size_t>(std::lower_bound(lows.begin(), lows.end(), edge) - lows.begin());
    if (highPrefix[below] > edge) continue;
    const std::size_t next = static_cast<std::size_t>(std::upper_bound(lows.begin(), lows.end(), edge) - lows.begin());
    if (next >= bands.size()) continue;
    const double g = lows[next] - edge;
    result.push_back(edge + g / 2);
  }
  return result;
}

}  // namespace

void TWeedingLines::AddSeparators() {
  const std::int32_t mode = Options.WLA_Separators;
  const bool rows = mode == WeedSeparatorsHorizontal || mode == WeedSeparatorsBoth;
  const bool columns = mode == WeedSeparatorsVertical || mode == WeedSeparatorsBoth;
  if (!rows && !columns) return;
  std::vector<TBand> ys, xs;
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    TVexaOneCurve& curve = *FSelectionList->Shapes(s)->Curve();
    for (std::int32_t p = 0; p < curve.PathCount(); ++p) {
      const TRectDbl b = curve.Paths(p)->BoundBox();
      ys.push_back(TBand{b.Bottom, b.Top});
      xs.push_back(TBand{b.Left, b.Right});
    }
  }
  const TRectDbl f = WeedingFrame;
  TVexaOneShape separators;
  TVexaOneCurve& c = *separators.Curve();
  if (rows)
    for (double y : SeparatorPositions(ys)) c.AddPathLine(f.Left, y, f.Right, y);
  if (columns)
    for (double x : SeparatorPositions(xs)) c.AddPathLine(x, f.Bottom, x, f.Top);
  if (c.PathCount() == 0) return;
  ColorShapeAndPaths(separators, -1, WeedSeparatorColor, WeedLineWidth);
  separators.ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
  FLinesList->AddShape(separators, true);
}

void TWeedingLines::ApplyWeedingLines(const TWeedingOptions& options) {
  if (FSelectionList->ShapeCount() == 0) return;
  LastDirection = options.WLA_Direction;
  PrepareRun(options);
  ComputeCrossPoints();
  ChooseDirections(true);
  BuildWeedingLines();
  ResolveCrossings();
  AddSeparators();
  if (FreeSelectionAfterRun) ReleaseSelection();
}

}  // namespace vexa
