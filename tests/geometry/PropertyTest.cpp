// Properties on seeded random data, and the box-indexed whole-list queries checked
// against the plain nested loops they replace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>

#include "GeometryTestUtil.h"

namespace vexa {
namespace {

// Deterministic numbers independent of the standard library's distributions.
class TRandom {
 public:
  // The C++ standard fixes the output of mt19937 for a given seed, so a failing trial can be
  // repeated.
  explicit TRandom(std::uint32_t seed) : FGen(seed) {}
  // A 32-bit draw divided by 2^32 lies in [0, 1). For Uniform(-5, 5) a draw of 2147483648 gives
  // 0.5 and so the value 0.
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(FGen()) / 4294967296.0); }
  // Both ends can occur: Int(0, 2) takes the remainder by 3 and yields 0, 1 or 2. The caller must
  // keep hi at or above lo, since hi == lo - 1 would make the divisor zero.
  int Int(int lo, int hi) { return lo + static_cast<int>(FGen() % static_cast<std::uint32_t>(hi - lo + 1)); }
  // Coordinates on a coarse lattice make shared nodes, collinear and touching edges common.
  double Lattice(double lo, double hi, double step) { return lo + step * Int(0, static_cast<int>((hi - lo) / step)); }

 private:
  std::mt19937 FGen;
};

TNodeSimple RandomPoint(TRandom& r, double size, bool lattice) {
  // Braced lists are evaluated left to right, so X is drawn before Y. Lattice points lie in
  // 0..size, the others in -size..size.
  if (lattice) return {r.Lattice(0, size, 1), r.Lattice(0, size, 1)};
  return {r.Uniform(-size, size), r.Uniform(-size, size)};
}

// An open chain of lines and curves.
std::unique_ptr<TVexaOnePath> RandomChain(TRandom& r, int segments, double size, bool lattice) {
  auto p = std::make_unique<TVexaOnePath>();
  TNodeSimple a = RandomPoint(r, size, lattice);
  for (int i = 0; i < segments; ++i) {
    const TNodeSimple b = RandomPoint(r, size, lattice);
    TVexaOneSegment s;
    // One draw in three makes a curve, and its control points come from the same range as the
    // anchors.
    if (r.Int(0, 2) == 0) {
      const TNodeSimple c1 = RandomPoint(r, size, lattice), c2 = RandomPoint(r, size, lattice);
      s.MakeCurve(a.X, a.Y, c1.X, c1.Y, c2.X, c2.Y, b.X, b.Y);
    } else {
      s.MakeLine(a.X, a.Y, b.X, b.Y);
    }
    p->AddSegment(s);
    // The next segment starts at this end, which keeps the chain connected.
    a = b;
  }
  return p;
}

// A star-shaped closed polygon around (cx, cy), either orientation.
std::unique_ptr<TVexaOnePath> RandomStar(TRandom& r, double cx, double cy, double radius, bool lattice) {
  const int n = r.Int(3, 12);
  std::vector<TNodeSimple> v;
  for (int i = 0; i < n; ++i) {
    // With at least 3 vertices the angle step is at most 120 degrees, so the unrounded outline
    // winds once around the centre without crossing itself.
    const double angle = 2 * std::numbers::pi * i / n;
    const double rr = radius * r.Uniform(0.3, 1.0);
    TNodeSimple q{cx + rr * std::cos(angle), cy + rr * std::sin(angle)};
    // Rounding can merge neighbouring vertices of a small star, which brings zero-length edges
    // into the data.
    if (lattice) q = TNodeSimple{std::round(q.X), std::round(q.Y)};
    v.push_back(q);
  }
  if (r.Int(0, 1) == 0) std::reverse(v.begin(), v.end());
  // The first vertex is repeated to close the path. This comes after the reversal, so the copy
  // matches whichever vertex is now first.
  v.push_back(v.front());
  return test::Polygon(v);
}

// The crossings exactly as the nested loops over segments and node pairs give them.
TNodeSimpleArr PlainIntersections(TVexaOnePath& a, TVexaOnePath& b) {
  TNodeSimpleArr result;
  // Only a path without an approximation gets one here. A path from GetParallelPath carries its
  // offset in the nodes alone, and approximating it again would lose that offset.
  if (!a.Approximated()) a.ApproximatePath(4, 0.001);
  if (!b.Approximated()) b.ApproximatePath(4, 0.001);
  // The loop order is part of the expected result: segments of a, then segments of b, then edges
  // of a, then edges of b. ExpectSameBits compares by index, so the same crossings in another
  // order would fail.
  for (std::int32_t i = 0; i < a.SegmentCount(); ++i) {
    const TVexaOneSegment& si = *a.Segments(i);
    for (std::int32_t k = 0; k < b.SegmentCount(); ++k) {
      const TVexaOneSegment& sk = *b.Segments(k);
      // Fewer than two nodes make no edge.
      if (si.ApproxNodeCount() < 2 || sk.ApproxNodeCount() < 2) continue;
      // The box test belongs to the rule and is no mere shortcut. Where boxes lag behind shifted
      // nodes, it drops pairs whose edges do cross, and the indexed query must drop the same ones.
      if (!BoxesOverlap(si.BoundBox(), sk.BoundBox(), 0.00001)) continue;
      const auto& na = si.ApproxNodeList();
      const auto& nb = sk.ApproxNodeList();
      for (std::size_t j = 1; j < na.size(); ++j)
        for (std::size_t m = 1; m < nb.size(); ++m) {
          double x = 0, y = 0;
          if (SegmentIntersection(na[j - 1].X, na[j - 1].Y, na[j].X, na[j].Y, nb[m - 1].X, nb[m - 1].Y,
                                  nb[m].X, nb[m].Y, x, y, 0.00001))
            result.push_back({x, y});
        }
    }
  }
  return result;
}

void ExpectSameBits(const TNodeSimpleArr& got, const TNodeSimpleArr& want) {
  // A size mismatch leaves this helper at once, so the loop below cannot index past the end of
  // want.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Comparing bytes is stricter than ==: it tells 0.0 from -0.0 and shows a difference in the
    // last bit.
    EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof(TNodeSimple)), 0) << i << ": " << got[i] << " vs " << want[i];
  }
}

TEST(Property, ApproximationEndsAndNodeBounds) {
  TRandom r(1234);
  const double tolerances[] = {0, 0.001, 0.1, 10};
  for (int trial = 0; trial < 2000; ++trial) {
    TVexaOneSegment s;
    TNodeSimple p[4];
    for (TNodeSimple& q : p) {
      // Every third trial uses size 5, and even trials use the lattice. Together they make
      // coinciding anchors and control points frequent.
      q = RandomPoint(r, trial % 3 == 0 ? 5 : 500, trial % 2 == 0);
    }
    if (trial % 7 == 0) p[1] = p[0];  // a corner
    // The end control point goes to the middle of the chord. This uses p[3] as drawn, before the
    // next line may move it onto p[0]; in trial 143 both steps apply.
    if (trial % 11 == 0) p[2] = TNodeSimple{(p[0].X + p[3].X) / 2, (p[0].Y + p[3].Y) / 2};
    if (trial % 13 == 0) p[3] = p[0];  // a loop
    s.MakeCurve(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, p[3].X, p[3].Y);
    const std::int32_t depth = r.Int(0, 6);
    s.ApproximateSegment(depth, tolerances[r.Int(0, 3)]);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " depth " << depth);
    ASSERT_GE(s.ApproxNodeCount(), 2);
    // The ends must equal the anchors exactly, although random coordinates are rarely whole units:
    // the anchors are not truncated as the inner nodes are.
    EXPECT_EQ(s.ApproxNodes(0), s.StartNode());
    EXPECT_EQ(s.ApproxNodes(s.ApproxNodeCount() - 1), s.EndNode());
    // Full subdivision yields 2 << depth inner nodes plus the two anchors: 6 at depth 1 and 130 at
    // depth 6. At depth 0 the formula allows 4, so the exact count is checked separately.
    EXPECT_LE(s.ApproxNodeCount(), (2 << depth) + 2);
    if (depth == 0) {
      EXPECT_EQ(s.ApproxNodeCount(), 2);
    }
    // A second call replaces the nodes of the first. Even after depth 6 the limit is (2 << 4) + 2
    // = 34.
    s.ApproximateSegment(4, 0.001);
    EXPECT_LE(s.ApproxNodeCount(), 34);
  }
}

TEST(Property, MirrorAboutZeroMirrorsNodesExactly) {
  TRandom r(77);
  for (int trial = 0; trial < 500; ++trial) {
    TVexaOneSegment s;
    TNodeSimple p[4];
    for (TNodeSimple& q : p) q = RandomPoint(r, 300, false);
    s.MakeCurve(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, p[3].X, p[3].Y);
    auto m = s.GetCopy();
    // Mirroring about x = 0 only changes the sign of X, which is exact in floating point; another
    // axis could round. Flip approximates again, so equal nodes show that the subdivision treats
    // both signs alike. Rounding down would not: 429.5 would become 429 but -429.5 would become
    // -430.
    m->Flip(0, 0, 1);
    ASSERT_EQ(m->ApproxNodeCount(), s.ApproxNodeCount()) << trial;
    for (std::int32_t i = 0; i < s.ApproxNodeCount(); ++i) {
      EXPECT_EQ(m->ApproxNodes(i).X, -s.ApproxNodes(i).X) << trial << "/" << i;
      EXPECT_EQ(m->ApproxNodes(i).Y, s.ApproxNodes(i).Y) << trial << "/" << i;
    }
  }
}

TEST(Property, AreaSignFlipsUnderFlipAndReverse) {
  TRandom r(99);
  for (int trial = 0; trial < 300; ++trial) {
    auto p = RandomStar(r, r.Uniform(-50, 50), r.Uniform(-50, 50), r.Uniform(1, 40), false);
    if (trial % 2 == 0) {  // bend the edges into curves
      auto c = std::make_unique<TVexaOnePath>();
      for (std::int32_t i = 0; i < p->SegmentCount(); ++i) {
        const TVexaOneSegment& s = *p->Segments(i);
        TVexaOneSegment b;
        // Only the control points move off the straight edge. The anchors stay shared with the
        // neighbouring segments, so the path remains closed.
        b.MakeCurve(s.StartNode().X, s.StartNode().Y, s.StartNode().X + 0.5, s.StartNode().Y, s.EndNode().X,
                    s.EndNode().Y + 0.5, s.EndNode().X, s.EndNode().Y);
        c->AddSegment(b);
      }
      // This frees the old path, so it has to wait until the loop has finished reading segments
      // from it.
      p = std::move(c);
    }
    const double area = p->Area();
    // The checks below look for a negative product, which an area of zero could never give.
    ASSERT_GT(std::fabs(area), 1e-6) << trial;
    auto f = p->GetCopy();
    // Mode 1 mirrors X about the first argument and mode 2 mirrors Y about the second. A single
    // mirroring turns the orientation round wherever its axis lies.
    f->Flip(r.Uniform(-10, 10), 0, 1);
    EXPECT_LT(f->Area() * area, 0) << trial;
    auto g = p->GetCopy();
    g->Flip(0, r.Uniform(-10, 10), 2);
    EXPECT_LT(g->Area() * area, 0) << trial;
    // Reversal changes p itself, so it comes after the copies that need the original direction.
    p->ReverseDirection();
    EXPECT_LT(p->Area() * area, 0) << trial;
  }
}

TEST(IndexedQueries, IntersectionsMatchThePlainLoops) {
  TRandom r(2024);
  std::size_t crossings = 0;
  for (int trial = 0; trial < 120; ++trial) {
    const bool lattice = trial % 2 == 0;
    const double size = trial % 3 == 0 ? 20 : 200;
    auto a = RandomChain(r, r.Int(1, 60), size, lattice);
    auto b = RandomChain(r, r.Int(1, 60), size, lattice);
    if (trial % 5 == 0) b = a->GetParallelPath(r.Uniform(0.1, 3), trial % 2 == 0);  // boxes lag the nodes
    // This overrides the parallel path when a trial is a multiple of both 5 and 7, such as 35.
    if (trial % 7 == 0) b = a->GetCopy();  // every edge on itself
    SCOPED_TRACE(trial);
    // The plain loops run first and approximate the paths that need it, so both methods work on
    // the same nodes.
    const TNodeSimpleArr want = PlainIntersections(*a, *b);
    ExpectSameBits(a->GetIntersections(*b, 0.00001), want);
    crossings += want.size();
  }
  // Two empty lists would also compare equal, so the total guards against data that tests nothing.
  EXPECT_GT(crossings, 5000u);  // the data really crosses
}

TEST(IndexedQueries, IntersectionsOfLongAndDenseEdges) {
  // Long edges beside short ones, far from the origin, nearly parallel neighbours.
  TRandom r(5);
  auto a = std::make_unique<TVexaOnePath>();
  auto b = std::make_unique<TVexaOnePath>();
  for (int i = 0; i < 400; ++i) {
    TVexaOneSegment s;
    const double x = 100000 + r.Uniform(0, 50);
    // These edges reach up to 30000 to either side of the start, while the edges made below are
    // only 10 wide.
    s.MakeLine(x, 200000 + r.Uniform(0, 50), x + r.Uniform(-30000, 30000), 200000 + r.Uniform(-20, 70));
    (i % 2 ? a : b)->AddSegment(s);
    // The far end rises by 1e-7 per step, about 4e-5 at i = 399, so these edges are almost
    // parallel. The alternation gives a and b 200 long and 200 short edges each.
    s.MakeLine(x, 200020, x + 10, 200020 + 1e-7 * i);
    (i % 2 ? b : a)->AddSegment(s);
  }
  const TNodeSimpleArr want = PlainIntersections(*a, *b);
  EXPECT_GT(want.size(), 100u);
  // The tolerance passed is 0 while the plain loops use 0.00001, and the hits must still agree.
  ExpectSameBits(a->GetIntersections(*b, 0), want);
}

// Rounding makes SegmentIntersection report these nearly parallel edges as touching
// although their boxes lie 9e-9 mm apart: the box test must leave room for that.
TEST(IndexedQueries, CrossingReportedBetweenSeparateBoxes) {
  auto a = test::Polygon({{36.415529568789381, 45.699855184694975}, {273.31542603531221, -134.05952713730565}});
  auto b = test::Polygon({{273.31542604433594, -134.05952714415284}, {309.6300057469328, -161.61498611741803}});
  const TNodeSimpleArr want = PlainIntersections(*a, *b);
  ASSERT_EQ(want.size(), 1u);
  // Confirms the premise of the case: the edges only probe the margin while a gap lies between
  // their boxes.
  EXPECT_LT(a->Segments(0)->BoundBox().Right, b->Segments(0)->BoundBox().Left);
  ExpectSameBits(a->GetIntersections(*b, 0), want);
}

TEST(IndexedQueries, ParentCountsAndNestingMatchThePlainLoops) {
  TRandom r(31);
  for (int trial = 0; trial < 12; ++trial) {
    TVexaShapes list;
    const bool lattice = trial % 2 == 0;
    for (int s = 0; s < 8; ++s) {
      TVexaOneShape shape;
      const int paths = r.Int(1, 30);
      for (int i = 0; i < paths; ++i) {
        // About one path in ten is a chain of two segments. Unless it happens to close, it must
        // get parent count 0 and type 0 and be no parent to others.
        if (r.Int(0, 9) == 0) {
          shape.Curve()->AddPath(*RandomChain(r, 2, 50, lattice));
          continue;
        }
        // About one star in five has radius 60 and can enclose many of the small ones, which gives
        // several levels of nesting.
        const double radius = r.Int(0, 4) == 0 ? 60 : r.Uniform(0.5, 10);
        auto star = RandomStar(r, r.Lattice(0, 100, 1), r.Lattice(0, 100, 1), radius, lattice);
        if (r.Int(0, 4) == 0) star->Move(0.5, 0);  // start nodes on other paths' edges
        shape.Curve()->AddPath(*star);
      }
      list.AddShape(shape, false);
    }
    list.CalculateParentCount();
    // Parent counts run across all shapes of the list, so the paths are gathered from every curve.
    // The type check further down stays within one curve.
    std::vector<TVexaOnePath*> all;
    for (std::int32_t s = 0; s < list.ShapeCount(); ++s)
      for (std::int32_t i = 0; i < list.Shapes(s)->Curve()->PathCount(); ++i)
        all.push_back(list.Shapes(s)->Curve()->Paths(i));
    for (TVexaOnePath* p : all) {
      std::int32_t expected = 0;
      if (p->Closed()) {
        // The start node of the first segment stands for the whole path in the inside test, so a
        // path that only partly overlaps another is judged by that one point.
        const TNodeSimple st = p->Segments(0)->StartNode();
        for (TVexaOnePath* q : all)
          if (q != p && q->Closed() && q->IsPointInsidePath(st.X, st.Y)) ++expected;
      }
      EXPECT_EQ(p->ParentCount(), expected) << trial;
    }
    // Nesting classes within each curve by the plain rule.
    for (std::int32_t s = 0; s < list.ShapeCount(); ++s) {
      TVexaOneCurve* c = list.Shapes(s)->Curve();
      for (std::int32_t i = 0; i < c->PathCount(); ++i) {
        TVexaOnePath* p = c->Paths(i);
        // An open path keeps type 0. A closed one starts at 1 and changes sign for each path
        // around it: two containers give 1, -1, 1, so even depth is 1 and odd depth is -1.
        std::int8_t type = 0;
        if (p->Closed()) {
          type = 1;
          const TNodeSimple st = p->Segments(0)->StartNode();
          for (std::int32_t j = 0; j < c->PathCount(); ++j)
            if (j != i && c->Paths(j)->Closed() && c->Paths(j)->IsPointInsidePath(st.X, st.Y)) type = static_cast<std::int8_t>(-type);
        }
        EXPECT_EQ(p->Type_(), type) << trial << "/" << s << "/" << i;
      }
    }
  }
}

// The orientation fix as the plain loops over the paths of each curve do it.
void PlainFixDirections(TVexaShapes& list) {
  for (std::int32_t si = 0; si < list.ShapeCount(); ++si) {
    TVexaOneCurve* c = list.Shapes(si)->Curve();
    for (std::int32_t i = 0; i < c->PathCount(); ++i) {
      TVexaOnePath* p = c->Paths(i);
      if (!p->Closed()) continue;
      // The reversed segments are written into p while the originals are still being read. Without
      // the copy, writing segment 0 would destroy the data needed for the last one.
      auto copy = p->GetCopy();
      const TNodeSimple st = copy->Segments(0)->StartNode();
      // The flag is 1 at even depth and 0 at odd depth.
      int flag = 1;
      for (std::int32_t j = 0; j < c->PathCount(); ++j)
        if (j != i && c->Paths(j)->Closed() && c->Paths(j)->IsPointInsidePath(st.X, st.Y)) flag = 1 - flag;
      // Even depth calls for a positive area and odd depth for a negative one. A product below
      // zero means the path runs the wrong way, and a path of zero area is left alone.
      if (copy->Area() * (flag == 1 ? 1 : -1) < 0) {
        const std::int32_t n = copy->SegmentCount();
        for (std::int32_t k = 0; k < n; ++k) {
          // With three segments, position 0 receives old segment 2, position 1 old segment 1 and
          // position 2 old segment 0. Each also has its anchors and control points swapped end for
          // end.
          auto s = copy->Segments(n - 1 - k)->GetCopy();
          s->MakeCurve(s->EndNode().X, s->EndNode().Y, s->EndControlNode().X, s->EndControlNode().Y,
                       s->StartControlNode().X, s->StartControlNode().Y, s->StartNode().X, s->StartNode().Y);
          p->SetSegments(k, *s);
        }
      }
    }
  }
  // Runs once after the replacements, so that the nodes compared later belong to the new segments.
  list.ApproximateShapes(4, 0.001, true);
}

TEST(IndexedQueries, FixDirectionsMatchesThePlainLoops) {
  TRandom r(8);
  for (int trial = 0; trial < 6; ++trial) {
    TVexaShapes list;
    for (int s = 0; s < 3; ++s) {
      TVexaOneShape shape;
      for (int i = 0; i < 40; ++i) {
        // About one star in four has radius 40 on a field of 60 by 60, so it surrounds many of the
        // others.
        const double radius = r.Int(0, 3) == 0 ? 40 : r.Uniform(0.5, 8);
        shape.Curve()->AddPath(*RandomStar(r, r.Lattice(0, 60, 1), r.Lattice(0, 60, 1), radius, trial % 2 == 0));
      }
      list.AddShape(shape, false);
    }
    if (trial % 3 != 0) list.ApproximateShapes(4, 0.001, true);  // else the plain loop runs
    // The copy is taken before the fix, so both methods start from the same directions.
    auto plain = list.GetCopy();
    list.FixDirections();
    PlainFixDirections(*plain);
    for (std::int32_t s = 0; s < list.ShapeCount(); ++s)
      for (std::int32_t i = 0; i < list.Shapes(s)->Curve()->PathCount(); ++i) {
        SCOPED_TRACE(testing::Message() << trial << "/" << s << "/" << i);
        TVexaOnePath* got = list.Shapes(s)->Curve()->Paths(i);
        TVexaOnePath* want = plain->Shapes(s)->Curve()->Paths(i);
        ExpectSameBits(test::AllNodes(*got), test::AllNodes(*want));
        // Equal nodes would not reveal a segment that changed between line and curve.
        EXPECT_EQ(got->Segments(0)->Type_(), want->Segments(0)->Type_());
      }
  }
}

}  // namespace
}  // namespace vexa
