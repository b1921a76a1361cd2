// Benchmarks of the geometry model. Usage: bench_geometry [approximate|parents|intersections|all]
// Prints wall time per workload and the peak resident memory after it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/ShapesClass.h"

using namespace vexa;

namespace {

using vexa::bench::Clock;
using vexa::bench::PeakKiB;
using vexa::bench::Seconds;

// Reads the peak at the moment of the call, so callers take their elapsed seconds first and build
// the detail text outside the timed stretch.
void Report(const char* what, double seconds, const std::string& detail) {
  std::printf("%-28s %9.3f s   peak %8ld KiB   %s\n", what, seconds, PeakKiB(), detail.c_str());
}

// A letter-like shape: an outer contour and a hole, each of eight curve segments.
void AddGlyphShape(TVexaShapes& list, double x, double y, double size) {
  TVexaOneShape shape;
  // Both contours run the same way round. The second, at 0.55 of the radius, lies wholly inside
  // the first and forms the hole.
  for (const double scale : {1.0, 0.55}) {
    TVexaOnePath path;
    const double r = size / 2 * scale;
    const int n = 8;
    for (int i = 0; i < n; ++i) {
      const double a0 = 2 * std::numbers::pi * i / n, a1 = 2 * std::numbers::pi * (i + 1) / n;
      // Length of the control arms that make a cubic curve follow a circular arc. With n = 8 each
      // arc spans 45 degrees, so k = r * 4/3 * tan(11.25°), about 0.265 r; a size of 20 gives r =
      // 10 and k of about 2.65.
      const double k = r * 4 / 3 * std::tan((a1 - a0) / 4);
      TVexaOneSegment s;
      s.SetType_(SegmentTypeCurve);
      s.SetStartNode({x + r * std::cos(a0), y + r * std::sin(a0) * 1.3});
      // Each control node lies k along the tangent from its anchor, forwards from a0 and backwards
      // from a1. The factor 1.3 stretches anchors and control nodes alike in y, which turns the
      // circle into an upright ellipse without kinks at the joints.
      s.SetStartControlNode({x + r * std::cos(a0) - k * std::sin(a0), y + (r * std::sin(a0) + k * std::cos(a0)) * 1.3});
      s.SetEndControlNode({x + r * std::cos(a1) + k * std::sin(a1), y + (r * std::sin(a1) - k * std::cos(a1)) * 1.3});
      s.SetEndNode({x + r * std::cos(a1), y + r * std::sin(a1) * 1.3});
      // The sine of 2 pi is not exactly zero in floating point, so the last end node is set to the
      // very coordinates of the first start node and the contour closes without a gap.
      if (i == n - 1) s.SetEndNode({x + r, y});
      path.AddSegment(s);
    }
    shape.Curve()->AddPath(path);
  }
  list.AddShape(shape, false);
}

void Approximate() {
  TVexaShapes list;
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> pos(0, 2000), size(2, 30);
  for (int i = 0; i < 100000; ++i) AddGlyphShape(list, pos(gen), pos(gen), size(gen));
  // The 0 is no measurement: this row shows the memory held by the input alone, as a base for the
  // next row. Its text is fixed and must follow the loop: 100000 shapes x 2 contours x 8 segments
  // = 1600000.
  Report("  input built", 0, "100000 shapes, 1600000 curve segments");
  const auto t0 = Clock::now();
  list.ApproximateShapes(4, 0.001, true);
  const double s = Seconds(t0);
  long nodes = 0;
  for (std::int32_t i = 0; i < list.ShapeCount(); ++i) {
    TVexaOneCurve* c = list.Shapes(i)->Curve();
    for (std::int32_t j = 0; j < c->PathCount(); ++j)
      for (std::int32_t k = 0; k < c->Paths(j)->SegmentCount(); ++k) nodes += c->Paths(j)->Segments(k)->ApproxNodeCount();
  }
  Report("ApproximateShapes 100000", s, std::to_string(nodes) + " nodes");
}

void Parents() {
  TVexaShapes list;
  std::mt19937 gen(2);
  std::uniform_real_distribution<double> pos(0, 1000), radius(1, 25);
  for (int i = 0; i < 1000; ++i) {
    TVexaOneShape shape;
    for (int j = 0; j < 10; ++j) {
      TVexaOnePath p;
      p.CreatePathCircle(pos(gen), pos(gen), radius(gen));
      shape.Curve()->AddPath(p);
    }
    list.AddShape(shape, false);
  }
  const auto t0 = Clock::now();
  // Works on 10000 circles spread over 1000 shapes. The printed sum stands beside that of the
  // plain loop below, but nothing compares the two in code.
  list.CalculateParentCount();
  const double s = Seconds(t0);
  long total = 0;
  for (std::int32_t i = 0; i < list.ShapeCount(); ++i)
    for (std::int32_t j = 0; j < list.Shapes(i)->Curve()->PathCount(); ++j)
      total += list.Shapes(i)->Curve()->Paths(j)->ParentCount();
  Report("CalculateParentCount 10000", s, "sum of counts " + std::to_string(total));
  // The plain loop over every pair, for comparison.
  std::vector<TVexaOnePath*> all;
  for (std::int32_t i = 0; i < list.ShapeCount(); ++i)
    for (std::int32_t j = 0; j < list.Shapes(i)->Curve()->PathCount(); ++j) all.push_back(list.Shapes(i)->Curve()->Paths(j));
  const auto t1 = Clock::now();
  long plain = 0;
  for (TVexaOnePath* p : all) {
    // One point stands for the whole path: q counts as a parent when it is closed and holds p's
    // first node. Every path therefore needs at least one segment. For 10000 paths this makes
    // 10000 x 9999 pairs, across shape borders too.
    const TNodeSimple st = p->Segments(0)->StartNode();
    for (TVexaOnePath* q : all)
      if (q != p && q->Closed() && q->IsPointInsidePath(st.X, st.Y)) ++plain;
  }
  Report("  plain pair loop", Seconds(t1), "sum of counts " + std::to_string(plain));
}

// A polyline of 10 000 nodes hatching a 100 mm square in 50 wavy passes, horizontal or vertical.
std::unique_ptr<TVexaOnePath> Hatch(bool vertical) {
  auto p = std::make_unique<TVexaOnePath>();
  TNodeSimple prev{};
  for (int i = 0; i < 10000; ++i) {
    const int pass = i / 200;
    // Odd passes run backwards so that the line stays connected: node 199 ends pass 0 at 99.5, and
    // node 200 starts pass 1 at 199 - 0 = 199 steps, again 99.5, two units further across.
    const double along = (pass % 2 == 0 ? (i % 200) : 199 - (i % 200)) * 0.5;
    const double across = pass * 2 + 0.3 * std::sin(along);
    const TNodeSimple q = vertical ? TNodeSimple{across, along} : TNodeSimple{along, across};
    if (i > 0) {
      TVexaOneSegment s;
      s.MakeLine(prev.X, prev.Y, q.X, q.Y);
      p->AddSegment(s);
    }
    prev = q;
  }
  // The plain loops in Intersections read the approximated nodes directly, so the path has to be
  // approximated before it is handed out.
  p->ApproximatePath(4, 0.001);
  return p;
}

void Intersections() {
  auto a = Hatch(false);
  auto b = Hatch(true);
  auto c = Hatch(false);
  // Shifted like this, the long runs of c stay about 0.7 beside those of a, and crossings arise
  // only near the turns. It is the opposite case to a and b, whose passes meet in roughly 50 x 50
  // = 2500 places.
  c->Move(0.05, 0.7);
  const auto t0 = Clock::now();
  const TNodeSimpleArr cross = a->GetIntersections(*b, 0);
  const double s1 = Seconds(t0);
  Report("GetIntersections crossing", s1, std::to_string(cross.size()) + " crossings");
  const auto tp = Clock::now();
  std::size_t plain = 0;
  for (std::int32_t i = 0; i < a->SegmentCount(); ++i)
    for (std::int32_t k = 0; k < b->SegmentCount(); ++k) {
      const TVexaOneSegment& si = *a->Segments(i);
      const TVexaOneSegment& sk = *b->Segments(k);
      // Nearly all of the 9999 x 9999 segment pairs lie apart, and this check spares them the node
      // loops.
      if (!BoxesOverlap(si.BoundBox(), sk.BoundBox(), 0.00001)) continue;
      const auto& na = si.ApproxNodeList();
      const auto& nb = sk.ApproxNodeList();
      for (std::size_t j = 1; j < na.size(); ++j)
        for (std::size_t m = 1; m < nb.size(); ++m) {
          double x = 0, y = 0;
          // Only the hit is counted; x and y are dropped, and no list is kept in which repeated
          // points could be found.
          if (SegmentIntersection(na[j - 1].X, na[j - 1].Y, na[j].X, na[j].Y, nb[m - 1].X, nb[m - 1].Y, nb[m].X, nb[m].Y, x, y, 0.00001)) ++plain;
        }
    }
  Report("  plain nested loops", Seconds(tp), std::to_string(plain) + " crossings");
  const auto t1 = Clock::now();
  const TNodeSimpleArr along = a->GetIntersections(*c, 0);
  const double s2 = Seconds(t1);
  Report("GetIntersections alongside", s2, std::to_string(along.size()) + " crossings");
}

}  // namespace

// Under "all" the workloads share one process, so a later row's peak can still stem from an
// earlier workload. Run one by name to see its own memory.
int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "all";
  if (what == "approximate" || what == "all") Approximate();
  if (what == "parents" || what == "all") Parents();
  if (what == "intersections" || what == "all") Intersections();
  return 0;
}
