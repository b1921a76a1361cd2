// The stroke font text builder.
#include <gtest/gtest.h>

#include <string>

#include "GeometryTestUtil.h"

namespace vexa {
namespace {

// First node of every path, in order.
std::vector<TNodeSimple> PathStarts(TVexaOneCurve& c) {
  std::vector<TNodeSimple> v;
  // Reads segment 0 of each path, so it relies on every path having at least one segment.
  for (std::int32_t i = 0; i < c.PathCount(); ++i) v.push_back(c.Paths(i)->Segments(0)->StartNode());
  return v;
}

TEST(StrokeFont, DigitOne) {
  TVexaOneCurve c;
  // At height 9 one glyph unit equals one drawing unit, so the expected nodes can be read directly
  // as glyph coordinates.
  c.AddPathText("1", 9, 0, 0);
  ASSERT_EQ(c.PathCount(), 1);
  TVexaOnePath* p = c.Paths(0);
  ASSERT_EQ(p->SegmentCount(), 2);
  EXPECT_EQ(p->Segments(0)->StartNode(), (TNodeSimple{1, 6}));
  EXPECT_EQ(p->Segments(0)->EndNode(), (TNodeSimple{3, 9}));
  EXPECT_EQ(p->Segments(1)->EndNode(), (TNodeSimple{3, 0}));
  EXPECT_EQ(p->Segments(1)->Type_(), SegmentTypeLine);
  EXPECT_FALSE(p->Approximated());
  EXPECT_FALSE(p->Closed());
}

TEST(StrokeFont, SpaceAdvancesWithoutStrokes) {
  TVexaOneCurve c;
  c.AddPathText("a b", 9, 0, 0);
  ASSERT_EQ(c.PathCount(), 4);  // two for "a", none for " ", two for "b"
  EXPECT_EQ(c.Paths(2)->Segments(0)->StartNode(), (TNodeSimple{12, 9}));  // pen at 11
}

TEST(StrokeFont, CarriageReturnAndUnknownCharacters) {
  TVexaOneCurve c;
  c.AddPathText("1\r1", 18, 5, 100);
  ASSERT_EQ(c.PathCount(), 2);
  // Height 18 doubles the glyph, so its start (1, 6) becomes (2, 12). The carriage return sends
  // the pen back to x = 5 and down by 30, which gives (7, 82).
  EXPECT_EQ(c.Paths(1)->Segments(0)->StartNode(), (TNodeSimple{5 + 2, 100 + 12 - 30}));
  TVexaOneCurve plain, odd;
  plain.AddPathText("11", 9, 0, 0);
  // The question mark, the line feed and the two UTF-8 bytes draw nothing and do not move the pen.
  // The literal is split because the final 1 would otherwise be read as part of the hex escape.
  odd.AddPathText("1?\n\xC3\xA9" "1", 9, 0, 0);
  EXPECT_EQ(PathStarts(odd), PathStarts(plain));
}

TEST(StrokeFont, ListedGlyphs) {
  const struct {
    const char* text;
    std::int32_t paths;
    TNodeSimple firstStart, lastEnd;
  } cases[] = {
      {"0", 1, {2, 0}, {2, 0}},   {"O", 1, {2, 0}, {2, 0}},  {"4", 2, {3, 9}, {5, 5}},
      {"A", 2, {1, 0}, {6, 4}},   {"H", 3, {1, 0}, {6, 5}},  {"M", 1, {1, 0}, {7, 0}},
      {"g", 2, {5, 5}, {1, -2}},  {"y", 2, {1, 6}, {1, -2}}, {".", 1, {1, 0}, {1, 1}},
      {",", 1, {1, 0}, {1, -1}},  {"-", 1, {1, 4}, {5, 4}},  {"%", 3, {1, 1}, {4, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TVexaOneCurve curve;
    curve.AddPathText(c.text, 9, 0, 0);
    ASSERT_EQ(curve.PathCount(), c.paths);
    EXPECT_EQ(curve.Paths(0)->Segments(0)->StartNode(), c.firstStart);
    TVexaOnePath* last = curve.Paths(c.paths - 1);
    EXPECT_EQ(last->Segments(last->SegmentCount() - 1)->EndNode(), c.lastEnd);
  }
  TVexaOneCurve g;
  g.AddPathText("g", 9, 0, 0);
  EXPECT_EQ(g.Paths(1)->SegmentCount(), 4);
  // The hook of the g goes below the baseline, so negative y values are expected here.
  EXPECT_EQ(g.Paths(1)->Segments(1)->StartNode(), (TNodeSimple{5, -2}));
  EXPECT_EQ(g.Paths(1)->Segments(1)->EndNode(), (TNodeSimple{4, -3}));
}

TEST(StrokeFont, EveryCharacterStaysInItsCell) {
  const std::string all =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.! ,=+-/*%";
  ASSERT_EQ(all.size(), 72u);  // and one empty entry that never matches
  for (char ch : all) {
    SCOPED_TRACE(std::string(1, ch));
    TVexaOneCurve one;
    one.AddPathText(std::string(1, ch), 9, 0, 0);
    // A space only moves the pen, so it has to be skipped before the check for at least one path.
    if (ch == ' ') {
      EXPECT_EQ(one.PathCount(), 0);
      continue;
    }
    ASSERT_GE(one.PathCount(), 1);
    TVexaOneCurve two;
    two.AddPathText(std::string(1, ch) + "1", 9, 0, 0);
    // The digit 1 starts one unit to the right of the pen. Subtracting 1 from its start gives the
    // advance of the character before it: a start at x = 8 would mean an advance of 7.
    const double advance = two.Paths(two.PathCount() - 1)->Segments(0)->StartNode().X - 1;
    EXPECT_GE(advance, 3);
    for (std::int32_t i = 0; i < one.PathCount(); ++i) {
      TVexaOnePath* p = one.Paths(i);
      EXPECT_GE(p->SegmentCount(), 1);
      // Approximating first puts nodes along the arcs too, so a curve that bulges out of the cell
      // is caught, not just an end point outside it.
      p->ApproximatePath(4, 0.001);
      for (const TNodeSimple& n : test::AllNodes(*p)) {
        EXPECT_GE(n.X, 0);
        EXPECT_LE(n.X, advance);
        // Descenders may reach 3 units below the baseline; the upper limit is the full height of
        // 9.
        EXPECT_GE(n.Y, -3);
        EXPECT_LE(n.Y, 9);
      }
    }
  }
}

}  // namespace
}  // namespace vexa
