// Weeding lines and boxes: the worked cases, the crossing and separator rules, and the
// spatial indexes checked against plain loops on random sheets.
#include "tools/WeedingLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/ShapesClass.h"

namespace vexa {
namespace {

// Checks the computing of weeding lines and boxes in two ways: small layouts with coordinates
// worked out by hand, and random sheets on which the indexed searches must agree with plain loops
// written out here. A test fills SelectionList, runs ApplyWeedingLines or ApplyWeedingBoxes, and
// reads LinesList or BoxesList; some tests call single steps instead, after PrepareRun. For the
// obstacle search two objects get the same sheet and one has OnCollectLinePaths replaced by the
// plain loop. Results are compared index by index, so order is part of what is checked. Counters
// at the end of random tests make sure that the interesting cases really occurred.
struct TSeg {
  double x1, y1, x2, y2;
};

// Seventeen significant digits are enough to tell any two doubles apart, so lines that differ in
// the last bit also print differently.
std::string Describe(const TSeg& s) {
  std::ostringstream o;
  o.precision(17);
  o << "(" << s.x1 << ", " << s.y1 << ") -> (" << s.x2 << ", " << s.y2 << ")";
  return o.str();
}

// A closed rectangle of four lines, corner (x, y), w wide, h high.
std::unique_ptr<TVexaOnePath> Rect(double x, double y, double w, double h) {
  auto p = std::make_unique<TVexaOnePath>();
  TVexaOneSegment s;
  // The corners run up, right, down and back, clockwise with y up; the fifth repeats the first so
  // that the last line closes the path.
  const double px[5] = {x, x, x + w, x + w, x};
  const double py[5] = {y, y + h, y + h, y, y};
  for (int i = 0; i < 4; ++i) {
    s.MakeLine(px[i], py[i], px[i + 1], py[i + 1]);
    p->AddSegment(s);
  }
  return p;
}

std::unique_ptr<TVexaOnePath> Square(double x, double y, double a) { return Rect(x, y, a, a); }

// The order of the vector becomes the order of the paths in the shape, and the tests rely on it
// when they ask for a path by index.
void AddShape(TVexaShapes& list, const std::vector<TVexaOnePath*>& paths) {
  TVexaOneShape shape;
  for (TVexaOnePath* p : paths) shape.Curve()->AddPath(*p);
  list.AddShape(shape, true);
}

// The lines of one result shape, as start and end points.
std::vector<TSeg> Lines(TVexaShapes& list, std::int32_t shape) {
  // Reads the first segment of each path, which is the whole path for a line. The shape must
  // exist, so callers check the count or expect lines first.
  std::vector<TSeg> r;
  TVexaOneCurve& c = *list.Shapes(shape)->Curve();
  for (std::int32_t p = 0; p < c.PathCount(); ++p) {
    const TVexaOneSegment& s = *c.Paths(p)->Segments(0);
    r.push_back(TSeg{s.StartNode().X, s.StartNode().Y, s.EndNode().X, s.EndNode().Y});
  }
  return r;
}

void ExpectLines(const std::vector<TSeg>& actual, const std::vector<TSeg>& expected, double tol = 1e-9) {
  // Has to be fatal: the loop below indexes both vectors by the size of the first. Lines are
  // matched by position and direction, not as a set.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i) + ": " + Describe(actual[i]) + " expected " + Describe(expected[i]));
    EXPECT_NEAR(actual[i].x1, expected[i].x1, tol);
    EXPECT_NEAR(actual[i].y1, expected[i].y1, tol);
    EXPECT_NEAR(actual[i].x2, expected[i].x2, tol);
    EXPECT_NEAR(actual[i].y2, expected[i].y2, tol);
  }
}

// Three squares of side 10, 5 apart, in one shape: in a row, or stacked.
void ThreeSquares(TWeedingLines& w, bool stacked) {
  // The squares cover 0..10, 15..25 and 30..40 along the row or the column and 0..10 across it, so
  // a gap of 5 gives a frame from -5 to 45 by -5 to 15.
  auto a = Square(0, 0, 10);
  auto b = stacked ? Square(0, 15, 10) : Square(15, 0, 10);
  auto c = stacked ? Square(0, 30, 10) : Square(30, 0, 10);
  AddShape(w.SelectionList(), {a.get(), b.get(), c.get()});
}

TEST(WeedingLines, ThreeSquaresWithMarginsGiveFourLines) {
  TWeedingLines w;
  ThreeSquares(w, false);
  TWeedingOptions o;
  o.WLA_gap = 5;
  w.ApplyWeedingLines(o);
  EXPECT_TRUE(w.CrossPathShapes[0].HorizontalDirection);
  // Rectangles are written left, top, right, bottom: the selection 0..40 by 0..10 widened by 5 on
  // each side.
  EXPECT_EQ(w.WeedingFrame, (TRectDbl{-5, 15, 45, -5}));
  ASSERT_EQ(w.LinesList().ShapeCount(), 1);
  // Lines to the right come first, path by path, and the line from the first square to the left
  // frame edge comes last. The former stay 0.01 clear of both ends, the latter 0.02.
  ExpectLines(Lines(w.LinesList(), 0), {{10 + 0.01, 5, 15 - 0.01, 5},
                                        {25 + 0.01, 5, 30 - 0.01, 5},
                                        {40 + 0.01, 5, 45 - 0.01, 5},
                                        {-0.02, 5, -5 + 0.02, 5}});
  EXPECT_EQ(w.BoxesList().ShapeCount(), 0);
  // Red hairlines, on the shape and on every path: the document writer takes the paths' colour.
  TVexaOneShape& lines = *w.LinesList().Shapes(0);
  EXPECT_EQ(lines.Color().Outline, 255);
  EXPECT_EQ(lines.Color().Fill, 255);
  EXPECT_EQ(lines.Color().Width, 0.001);
  for (std::int32_t p = 0; p < lines.Curve()->PathCount(); ++p) {
    EXPECT_EQ(lines.Curve()->Paths(p)->Color().Outline, 255);
    EXPECT_EQ(lines.Curve()->Paths(p)->Color().Width, 0.001);
  }
}

TEST(WeedingLines, WithoutMarginsTinyLinesRemainAtTheFrame) {
  TWeedingLines w;
  ThreeSquares(w, false);
  // With default options the frame coincides with the selection, 0..40. The same clearances are
  // applied as with margins, so the right line runs from 40 + 0.01 to 40 - 0.01 and is kept
  // although it points backwards.
  w.ApplyWeedingLines(TWeedingOptions{});
  // The frame lines start beyond their end: 0.02 mm on the right, 0.04 mm on the left.
  ExpectLines(Lines(w.LinesList(), 0), {{10.01, 5, 14.99, 5},
                                        {25.01, 5, 29.99, 5},
                                        {40.01, 5, 39.99, 5},
                                        {-0.02, 5, 0.02, 5}});
}

TEST(WeedingLines, DirectionFollowsTheOverlapsAndTheBias) {
  // The requested direction is a bias on the overlap counts and does not force the result: a stack
  // asked for horizontal lines still gets vertical ones, and a row asked for vertical lines stays
  // horizontal.
  const struct {
    bool Stacked;
    std::int32_t Direction;
    bool Horizontal;
  } cases[] = {
      {false, WeedDirectionAuto, true},        {true, WeedDirectionAuto, false},
      {true, WeedDirectionHorizontal, false},  // 3 * 1 row overlap is still below 7 column overlaps
      {false, WeedDirectionVertical, true},    // 7 / 3 > 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Stacked ? "stacked" : "row") + " direction " + std::to_string(c.Direction));
    TWeedingLines w;
    ThreeSquares(w, c.Stacked);
    TWeedingOptions o;
    o.WLA_gap = 5;
    o.WLA_Direction = c.Direction;
    w.ApplyWeedingLines(o);
    EXPECT_EQ(w.CrossPathShapes[0].HorizontalDirection, c.Horizontal);
    for (const TSeg& s : Lines(w.LinesList(), 0)) {
      // Compared exactly: both ends of a line along an axis must carry the very same coordinate,
      // not merely a close one.
      if (c.Horizontal) EXPECT_EQ(s.y1, s.y2) << Describe(s);
      else EXPECT_EQ(s.x1, s.x2) << Describe(s);
    }
  }
  TWeedingLines w;
  ThreeSquares(w, true);
  TWeedingOptions o;
  o.WLA_gap = 5;
  w.ApplyWeedingLines(o);
  // The lines of the row with x and y exchanged: right becomes up, left becomes down, and the
  // order stays the same.
  ExpectLines(Lines(w.LinesList(), 0), {{5, 10.01, 5, 14.99},
                                        {5, 25.01, 5, 29.99},
                                        {5, 40.01, 5, 44.99},
                                        {5, -0.02, 5, -4.98}});
}

TEST(WeedingLines, EqualOverlapsDecideByTheShapeBox) {
  // One square: i = j = 1, a wide box is horizontal, a tall one vertical.
  for (bool wide : {true, false}) {
    TWeedingLines w;
    TVexaOnePath p;
    TVexaOneSegment s;
    const double W = wide ? 20 : 5, H = wide ? 5 : 20;
    const double px[5] = {0, 0, W, W, 0}, py[5] = {0, H, H, 0, 0};
    for (int i = 0; i < 4; ++i) {
      s.MakeLine(px[i], py[i], px[i + 1], py[i + 1]);
      p.AddSegment(s);
    }
    AddShape(w.SelectionList(), {&p});
    w.ApplyWeedingLines(TWeedingOptions{});
    EXPECT_EQ(w.CrossPathShapes[0].HorizontalDirection, wide);
  }
}

TEST(WeedingLines, LetterWithCounterAndIsland) {
  // Outer contour, its counter (a hole) and a small island inside the counter.
  TWeedingLines w;
  // The counter spans 10..30 by 10..20 and the island 17..23 by 13..17. All three have their
  // middle at y = 15, so all lines run at that height.
  auto outer = Rect(0, 0, 40, 30), hole = Rect(10, 10, 20, 10), island = Rect(17, 13, 6, 4);
  AddShape(w.SelectionList(), {outer.get(), hole.get(), island.get()});
  TWeedingOptions o;
  o.WLA_gap = 5;
  w.ApplyWeedingLines(o);
  TVexaOneCurve& sel = *w.SelectionList().Shapes(0)->Curve();
  // The expected lines depend on the second path being taken as a hole, so the test stops here if
  // it is not.
  ASSERT_EQ(sel.Paths(1)->Type_(), -1);
  // The island runs to the counter's inner wall; the counter starts no line; the island's
  // left line stops at the wall it meets.
  ExpectLines(Lines(w.LinesList(), 0), {{40.01, 15, 44.99, 15},
                                        {23.01, 15, 29.99, 15},
                                        {-0.02, 15, -4.98, 15},
                                        {16.98, 15, 10, 15}});
}

TEST(WeedingLines, BlockedNeighbourLineStillMarksItsTarget) {
  // A and B in one shape, a tall bar of another shape between them. A's line to B is blocked
  // and becomes a frame line that stops at the bar; B still counts as touched on its left,
  // so it gets no line from pass 2 (that line would run from B's left back to the bar).
  TWeedingLines w;
  // The bar covers 15..17 by 2..8 and so stands across y = 5, the height at which A would reach B.
  // Being taller than wide, it gets vertical lines of its own at x = 16.
  auto a = Square(0, 0, 10), b = Square(30, 0, 10), bar = Rect(15, 2, 2, 6);
  AddShape(w.SelectionList(), {a.get(), b.get()});
  AddShape(w.SelectionList(), {bar.get()});
  TWeedingOptions o;
  o.WLA_gap = 5;
  w.ApplyWeedingLines(o);
  // The expected coordinates hold for just this pair of directions, so a different choice ends the
  // test before the lines are compared.
  ASSERT_TRUE(w.CrossPathShapes[0].HorizontalDirection);
  ASSERT_FALSE(w.CrossPathShapes[1].HorizontalDirection);
  EXPECT_TRUE(w.CrossPathShapes[0].CurveNeighbor[1].Left.Exist);
  // Lines to the right and up come first, shape by shape, then those to the left and down. A's
  // line ends exactly on the bar at 15, and no line starts at B's left side near x = 30.
  ExpectLines(Lines(w.LinesList(), 0), {{10.01, 5, 15, 5},
                                        {40.01, 5, 44.99, 5},
                                        {16, 8.01, 16, 14.99},
                                        {-0.02, 5, -4.98, 5},
                                        {16, 1.98, 16, -4.98}});
}

TEST(WeedingLines, MakeLinesShorterTrimsDropsAndLengthens) {
  // Squares 4 mm apart: the line between them is 3.98 mm long.
  const struct {
    double Shorter;
    std::vector<TSeg> Expected;
  } cases[] = {
      {2, {{26.01, 5, 26.99, 5}, {-2.02, 5, -2.98, 5}}},
      {-2, {{8.01, 5, 15.99, 5}, {22.01, 5, 30.99, 5}, {1.98, 5, -6.98, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("shorter " + std::to_string(c.Shorter));
    TWeedingLines w;
    auto a = Square(0, 0, 10), b = Square(14, 0, 10);
    AddShape(w.SelectionList(), {a.get(), b.get()});
    TWeedingOptions o;
    o.WLA_gap = 5;
    o.WLA_shorter = c.Shorter;
    w.ApplyWeedingLines(o);
    ExpectLines(Lines(w.LinesList(), 0), c.Expected);
  }
}

// A lines list holding one shape of the given lines, as BuildWeedingLines leaves it.
void PutLines(TWeedingLines& w, const std::vector<TSeg>& lines) {
  TVexaOneShape shape;
  for (const TSeg& s : lines) shape.Curve()->AddPathLine(s.x1, s.y1, s.x2, s.y2);
  shape.ApproximateShape(4, 0.001);
  w.LinesList().AddShape(shape, true);
}

TEST(WeedingLines, CrossingLinesCutTheLongerOneAtItsNearestCrossing) {
  // The start of a line stays and its end moves to the crossing. In the equal case both diagonals
  // are 4 times the root of 2 long and meet at (2, 2), so the later path gives way.
  const struct {
    const char* Name;
    std::vector<TSeg> In;
    std::vector<TSeg> Out;
  } cases[] = {
      {"longer ends at the crossing", {{0, 5, 20, 5}, {10, 0, 10, 8}}, {{0, 5, 10, 5}, {10, 0, 10, 8}}},
      {"longer is the later path", {{10, 0, 10, 8}, {0, 5, 20, 5}}, {{10, 0, 10, 8}, {0, 5, 10, 5}}},
      {"two crossings, the nearer wins", {{0, 5, 30, 5}, {20, 0, 20, 8}, {10, 0, 10, 8}},
       {{0, 5, 10, 5}, {20, 0, 20, 8}, {10, 0, 10, 8}}},
      {"equal lengths cut the later one", {{0, 0, 4, 4}, {0, 4, 4, 0}}, {{0, 0, 4, 4}, {0, 4, 2, 2}}},
      {"lines that do not cross stay", {{0, 0, 10, 0}, {0, 1, 10, 1}}, {{0, 0, 10, 0}, {0, 1, 10, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWeedingLines w;
    // The step is run on its own: PrepareRun sets the object up with default options, and PutLines
    // supplies what building the lines would have left in the list.
    w.PrepareRun(TWeedingOptions{});
    PutLines(w, c.In);
    w.ResolveCrossings();
    ExpectLines(Lines(w.LinesList(), 0), c.Out, 1e-12);
  }
}

TEST(WeedingLines, BoundBoxAndSeparatorsOnATwoByTwoGrid) {
  TWeedingLines w;
  for (double x : {0.0, 20.0})
    for (double y : {0.0, 20.0}) {
      // Each square is a shape of its own, so the separators here come from bands formed across
      // shapes, not from paths within one.
      auto p = Square(x, y, 10);
      AddShape(w.SelectionList(), {p.get()});
    }
  TWeedingOptions o;
  o.WLA_gap = 2;
  o.WLA_Separators = WeedSeparatorsBoth;
  o.WLA_BB = true;
  w.ApplyWeedingLines(o);
  // The list holds the lines first, then the frame, then the separators; the indexes below depend
  // on this order.
  ASSERT_EQ(w.LinesList().ShapeCount(), 3);
  // The frame is the selection 0..30 widened by 2, as four separate lines from the lower left
  // corner round counterclockwise. Tolerance 0 asks for exact values.
  ExpectLines(Lines(w.LinesList(), 1), {{-2, -2, 32, -2}, {32, -2, 32, 32}, {32, 32, -2, 32}, {-2, 32, -2, -2}}, 0);
  // Both gaps are 10..20, so both separators lie at 15 and run from one frame edge to the other,
  // the horizontal one first.
  ExpectLines(Lines(w.LinesList(), 2), {{-2, 15, 32, 15}, {15, -2, 15, 32}}, 0);
  TVexaOneShape& frame = *w.LinesList().Shapes(1);
  EXPECT_EQ(frame.Color().Outline, 255);
  EXPECT_EQ(frame.Curve()->Paths(0)->Color().Outline, 255);
  TVexaOneShape& separators = *w.LinesList().Shapes(2);
  EXPECT_EQ(separators.Color().Fill, -1);
  EXPECT_EQ(separators.Color().Outline, 65280);
  EXPECT_EQ(separators.Color().Width, 0.001);
  EXPECT_EQ(separators.Curve()->Paths(1)->Color().Outline, 65280);
}

TEST(WeedingLines, SeparatorsSkipGapsThatAnotherBandReaches) {
  // Rows 0..10 and 20..30, and a tall item 5..25 merged into the first band: its top lies
  // inside the other row's band, and the second row is the last band: no separator.
  TWeedingLines w;
  auto a = Square(0, 0, 10), b = Square(0, 20, 10);
  TVexaOnePath tall;
  TVexaOneSegment s;
  const double px[5] = {30, 30, 32, 32, 30}, py[5] = {5, 25, 25, 5, 5};
  for (int i = 0; i < 4; ++i) {
    s.MakeLine(px[i], py[i], px[i + 1], py[i + 1]);
    tall.AddSegment(s);
  }
  AddShape(w.SelectionList(), {a.get()});
  AddShape(w.SelectionList(), {b.get()});
  // The order of adding matters: a box joins the first band it overlaps, so the bands end as 0..25
  // and 20..30. Added before the second row, the tall item would have drawn all three into one
  // band, 0..30.
  AddShape(w.SelectionList(), {&tall});
  TWeedingOptions o;
  o.WLA_Separators = WeedSeparatorsHorizontal;
  w.ApplyWeedingLines(o);
  // Just the weeding lines: when no separator is found, no empty shape is added for them.
  EXPECT_EQ(w.LinesList().ShapeCount(), 1);
}

TEST(WeedingLines, EmptySelectionAndZeroSizeShapes) {
  TWeedingLines w;
  // An empty selection is a valid run that leaves its result list without a shape, so a reader
  // must check ShapeCount before it asks for shape 0.
  w.ApplyWeedingLines(TWeedingOptions{});
  EXPECT_EQ(w.LinesList().ShapeCount(), 0);
  w.ApplyWeedingBoxes(TWeedingOptions{});
  EXPECT_EQ(w.BoxesList().ShapeCount(), 0);
  // A point (as the collector makes for an item without geometry) still gets lines and a box.
  TVexaOnePath point;
  point.CreatePathFromTwoPoints(3, 4, 3, 4);
  AddShape(w.SelectionList(), {&point});
  TWeedingOptions o;
  o.WLA_gap = 5;
  o.WLA_Separators = WeedSeparatorsBoth;
  w.ApplyWeedingLines(o);
  // Separators are requested too, but one point forms a single band, which has no gap to put a
  // line in.
  ASSERT_EQ(w.LinesList().ShapeCount(), 1);
  for (const TSeg& s : Lines(w.LinesList(), 0)) {
    // The coordinates are left open; what counts is that a box of zero width and height does not
    // lead to infinite or undefined ones.
    EXPECT_TRUE(std::isfinite(s.x1) && std::isfinite(s.y1) && std::isfinite(s.x2) && std::isfinite(s.y2));
  }
  w.ApplyWeedingBoxes(o);
  EXPECT_EQ(w.LinesList().ShapeCount(), 0);
  ASSERT_EQ(w.BoxesList().ShapeCount(), 1);
  EXPECT_EQ(w.BoxesList().Shapes(0)->Curve()->PathCount(), 1);
}

// ---- boxes

std::vector<TRectDbl> Boxes(TWeedingLines& w) {
  // Expects the boxes in shape 0 of the list, one path for each box, and keeps their order.
  std::vector<TRectDbl> r;
  TVexaOneCurve& c = *w.BoxesList().Shapes(0)->Curve();
  for (std::int32_t p = 0; p < c.PathCount(); ++p) r.push_back(c.Paths(p)->BoundBox());
  return r;
}

TEST(WeedingBoxes, GrowAndMerge) {
  // The width is added on both sides. Across the 4 mm gap, W = 2 brings both boxes to x = 12, and
  // touching is enough to merge; W = 1.9 leaves 11.9 and 12.1 apart. In the last case the box
  // 20..30 passes over 40..50 and 0..10 at first and can take them in only after it has grown
  // through its neighbours.
  const struct {
    const char* Name;
    std::vector<double> Xs;  // squares of side 10 at (x, 0), each its own shape
    double W;
    std::vector<TRectDbl> Expected;
  } cases[] = {
      {"separate squares", {0, 15}, 0, {{0, 10, 10, 0}, {15, 10, 25, 0}}},
      {"touching squares", {0, 10}, 0, {{0, 10, 20, 0}}},
      {"4 mm apart, W = 2", {0, 14}, 2, {{-2, 10, 26, 0}}},
      {"4 mm apart, W = 1.9", {0, 14}, 1.9, {{-1.9, 10, 11.9, 0}, {12.1, 10, 25.9, 0}}},
      {"chain A-B-C", {0, 10, 20}, 0, {{0, 10, 30, 0}}},
      {"chain found from its far end", {20, 40, 0, 10, 30}, 0, {{0, 10, 50, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWeedingLines w;
    for (double x : c.Xs) {
      auto p = Square(x, 0, 10);
      AddShape(w.SelectionList(), {p.get()});
    }
    TWeedingOptions o;
    o.WBA_width = c.W;
    w.ApplyWeedingBoxes(o);
    ASSERT_EQ(w.BoxesList().ShapeCount(), 1);
    const std::vector<TRectDbl> got = Boxes(w);
    // Fatal, because the loop below uses the size of the result to index the expected boxes.
    ASSERT_EQ(got.size(), c.Expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].Left, c.Expected[i].Left, 1e-12);
      EXPECT_NEAR(got[i].Top, c.Expected[i].Top, 1e-12);
      EXPECT_NEAR(got[i].Right, c.Expected[i].Right, 1e-12);
      EXPECT_NEAR(got[i].Bottom, c.Expected[i].Bottom, 1e-12);
    }
    TVexaOneShape& boxes = *w.BoxesList().Shapes(0);
    EXPECT_EQ(boxes.Color().Outline, 255);
    EXPECT_EQ(boxes.Curve()->Paths(0)->Color().Outline, 255);
    EXPECT_EQ(boxes.Curve()->Paths(0)->SegmentCount(), 4);
  }
}

TEST(WeedingBoxes, BestDirectionTurnsTheMarginsOfAColumn) {
  // A column of three squares 5 apart in one shape; W = 1 (width), H = 3 (height).
  for (bool best : {false, true}) {
    SCOPED_TRACE(best ? "best direction" : "always horizontal");
    TWeedingLines w;
    ThreeSquares(w, true);
    TWeedingOptions o;
    o.WBA_width = 1;
    o.WBA_height = 3;
    o.WBA_Auto = best;
    w.ApplyWeedingBoxes(o);
    const std::vector<TRectDbl> got = Boxes(w);
    // The squares start at y = 0, 15 and 30. Vertical use swaps the margins, so the middle box is
    // 15 - 1 to 25 + 1 high and stays separate. Horizontal use grows them to -3..13, 12..28 and
    // 27..43, which overlap and merge to -3..43.
    if (best) {
      // Vertical: 3 sideways, 1 up and down, the 5 mm gaps stay open.
      ASSERT_EQ(got.size(), 3u);
      EXPECT_EQ(got[1], (TRectDbl{-3, 26, 13, 14}));
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0], (TRectDbl{-1, 43, 11, -3}));
    }
  }
}

TEST(WeedingBoxes, CounterMergesIntoItsLetterAndRunsReplaceEachOther) {
  TWeedingLines w;
  // The counter's box lies wholly inside that of the outer square, so even without margins the two
  // merge and the result is the outer box alone.
  auto outer = Square(0, 0, 30), hole = Square(10, 10, 10);
  AddShape(w.SelectionList(), {outer.get(), hole.get()});
  w.ApplyWeedingLines(TWeedingOptions{});
  // Lines and boxes exclude each other: a run of one kind leaves the list of the other empty. The
  // calls below check the change in both directions on the same object.
  EXPECT_EQ(w.BoxesList().ShapeCount(), 0);
  w.ApplyWeedingBoxes(TWeedingOptions{});
  EXPECT_EQ(w.LinesList().ShapeCount(), 0);
  const std::vector<TRectDbl> got = Boxes(w);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (TRectDbl{0, 30, 30, 0}));
  w.ApplyWeedingLines(TWeedingOptions{});
  EXPECT_EQ(w.BoxesList().ShapeCount(), 0);
  EXPECT_EQ(w.LinesList().ShapeCount(), 1);
}

// ---- the indexes against plain loops

// A random sheet: shapes of one to four paths (squares, rectangles, circles, letters with a
// counter), scattered with overlaps and near misses.
// On a raster, shapes touch and share edges, so that crossings tie exactly.
void RandomSheet(TVexaShapes& list, unsigned seed, int shapes, double spread = 120, bool raster = false) {
  // The seed fixes the sheet completely, so two calls with the same arguments fill two lists
  // alike. The comparing tests are built on that.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0, spread), size(1, 12), unit(0, 1);
  for (int s = 0; s < shapes; ++s) {
    TVexaOneShape shape;
    const int paths = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < paths; ++k) {
      double x = pos(rng), y = pos(rng) * 0.6, a = size(rng);
      // Snaps corners down to multiples of 4 and sides to 4 or 8: x = 13.7 with a = 7 becomes x =
      // 12 with a = 8. The random numbers are drawn before this, so the raster does not change how
      // many are used.
      if (raster) x = std::floor(x / 4) * 4, y = std::floor(y / 4) * 4, a = a < 6 ? 4 : 8;
      const double kind = unit(rng);
      if (kind < 0.35) {
        shape.Curve()->AddPath(*Square(x, y, a));
      } else if (kind < 0.6) {
        TVexaOnePath p;
        p.CreatePathCircle(x, y, a / 2);
        shape.Curve()->AddPath(p);
      } else if (kind < 0.8) {
        shape.Curve()->AddPath(*Square(x, y, a));
        // Inset by a quarter and half as wide, the counter sits in the middle: for a = 8 it spans
        // 2..6 of the square.
        shape.Curve()->AddPath(*Square(x + a / 4, y + a / 4, a / 2));
      } else {
        TVexaOnePath p;
        p.CreatePathRectangle(x, y + a / 3, x + a, y);
        shape.Curve()->AddPath(p);
      }
    }
    list.AddShape(shape, true);
  }
}

// The plain obstacle search: every path of every shape whose box overlaps the line.
void PlainLinePaths(TWeedingLines& w, const TRectDbl& box, std::vector<TWeedPathRef>& paths) {
  TVexaShapes& sel = w.SelectionList();
  for (std::int32_t s = 0; s < sel.ShapeCount(); ++s) {
    // Tests the box of the shape alone and then hands out all its paths, including some far from
    // the line. The paths come in order of shape and path, which matters because ties between
    // obstacles go by that order.
    if (!BoxesOverlap(sel.Shapes(s)->BoundBox(), box, 0)) continue;
    for (std::int32_t p = 0; p < sel.Shapes(s)->Curve()->PathCount(); ++p) paths.emplace_back(s, p);
  }
}

// Crossing resolution written out plainly: every pair, the path query for the crossings.
void PlainResolve(TVexaOneCurve& c) {
  // Each cut takes effect at once, so later pairs see the shortened line. A crossing that an
  // earlier cut has removed no longer counts, and visiting the pairs in another order could give
  // other lines.
  for (std::int32_t k = 0; k < c.PathCount(); ++k)
    for (std::int32_t m = k + 1; m < c.PathCount(); ++m) {
      TNodeSimpleArr x = c.Paths(k)->GetIntersections(*c.Paths(m), 0.00001);
      if (x.empty()) continue;
      auto len = [&](std::int32_t i) {
        const TVexaOneSegment& s = *c.Paths(i)->Segments(0);
        return PointDistance(s.StartNode().X, s.StartNode().Y, s.EndNode().X, s.EndNode().Y);
      };
      // The comparison is strict, so of two equally long lines the later one, m, is cut.
      TVexaOnePath& cut = *c.Paths(len(k) > len(m) ? k : m);
      TVexaOneSegment& s = *cut.Segments(0);
      const double end = PointDistance(s.StartNode().X, s.StartNode().Y, s.EndNode().X, s.EndNode().Y);
      int best = -1;
      double bd = 0;
      for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = PointDistance(s.StartNode().X, s.StartNode().Y, x[i].X, x[i].Y);
        // A crossing must be nearer to the start than the present end, so a line that merely ends
        // on another is left alone. Among equally near crossings the first one found is kept.
        if (d < end && (best < 0 || d < bd)) best = static_cast<int>(i), bd = d;
      }
      if (best < 0) continue;
      s.MakeLine(s.StartNode().X, s.StartNode().Y, x[static_cast<std::size_t>(best)].X, x[static_cast<std::size_t>(best)].Y);
      // Done right after the line has changed, before the next pair asks this path for crossings.
      cut.ApproximatePath(4, 0.001);
    }
}

void ExpectSameLines(const std::vector<TSeg>& a, const std::vector<TSeg>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // No tolerance: an index may change which candidates are looked at, but not the arithmetic on
    // them, so the results must be equal. A coordinate that is not a number fails as well, since
    // it does not equal itself.
    ASSERT_TRUE(a[i].x1 == b[i].x1 && a[i].y1 == b[i].y1 && a[i].x2 == b[i].x2 && a[i].y2 == b[i].y2)
        << "line " << i << ": " << Describe(a[i]) << " vs " << Describe(b[i]);
  }
}

TEST(WeedingIndexes, LinesMatchThePlainObstacleLoopOnRandomSheets) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The seed mixes the options so that they meet in different combinations. Seed 18, for
    // example, has gap 0, direction 0, no shortening, 70 shapes and the raster, which is on from
    // seed 13.
    TWeedingOptions o;
    o.WLA_gap = seed % 3 == 0 ? 0 : 4;
    o.WLA_Direction = static_cast<std::int32_t>(seed % 3);
    o.WLA_shorter = seed % 4 == 0 ? 0.5 : 0;
    TWeedingLines fast, plain;
    const bool raster = seed > 12;
    RandomSheet(fast.SelectionList(), seed, 40 + static_cast<int>(seed % 12) * 5, 120, raster);
    RandomSheet(plain.SelectionList(), seed, 40 + static_cast<int>(seed % 12) * 5, 120, raster);
    // The callback holds a reference to the object it belongs to and reads its selection at the
    // time of the call.
    plain.OnCollectLinePaths = [&plain](const TRectDbl& box, std::vector<TWeedPathRef>& paths) {
      PlainLinePaths(plain, box, paths);
    };
    fast.ApplyWeedingLines(o);
    plain.ApplyWeedingLines(o);
    ASSERT_EQ(fast.LinesList().ShapeCount(), plain.LinesList().ShapeCount());
    const std::vector<TSeg> lines = Lines(fast.LinesList(), 0);
    // Two empty results would also be equal, so the comparison has to cover a fair number of
    // lines.
    EXPECT_GT(lines.size(), 40u);
    ExpectSameLines(lines, Lines(plain.LinesList(), 0));
  }
}

TEST(WeedingIndexes, AnObstacleMetLaterStillWinsATieByItsOrder) {
  // A frame line from a bar meets a square (shape 1) and, at exactly the same point on an
  // identical edge, a larger path (shape 2) whose box begins far earlier along the line. The
  // plain loop reports shape 1 as the obstacle, which decides the square's own left line.
  auto build = [](TWeedingLines& w) {
    auto bar = Rect(0, 4, 4, 2);
    // The bar's middle is at y = 5, so its line to the right runs at that height and meets the
    // square's left edge at (60, 5).
    auto square = Square(60, 0, 10);
    TVexaOnePath hook;
    TVexaOneSegment s;
    // The first segment, (60, 0) to (60, 10), is exactly the square's left edge. The arm at y
    // 11..12 stretches the box of the hook back to x = 10, so a search moving along the line can
    // come upon the hook long before the square, whose box starts at 60.
    const double px[] = {60, 60, 60, 10, 10, 80, 80, 60};
    const double py[] = {0, 10, 12, 12, 11, 11, 0, 0};
    for (int i = 0; i + 1 < 8; ++i) {
      s.MakeLine(px[i], py[i], px[i + 1], py[i + 1]);
      hook.AddSegment(s);
    }
    AddShape(w.SelectionList(), {bar.get()});
    AddShape(w.SelectionList(), {square.get()});
    AddShape(w.SelectionList(), {&hook});
    // Small marks far above make the index cells small.
    for (int i = 0; i < 30; ++i)
      for (int j = 0; j < 30; ++j) {
        auto mark = Square(i * 10.0, 100 + j * 10.0, 1);
        AddShape(w.SelectionList(), {mark.get()});
      }
  };
  TWeedingLines fast, plain;
  build(fast);
  build(plain);
  plain.OnCollectLinePaths = [&plain](const TRectDbl& box, std::vector<TWeedPathRef>& paths) {
    PlainLinePaths(plain, box, paths);
  };
  TWeedingOptions o;
  o.WLA_gap = 5;
  fast.ApplyWeedingLines(o);
  plain.ApplyWeedingLines(o);
  // Shows that the square was recorded as the obstacle. Had the hook won the tie, the square's
  // left side would have remained unmarked.
  EXPECT_TRUE(fast.CrossPathShapes[1].CurveNeighbor[0].Left.Exist);
  ExpectSameLines(Lines(fast.LinesList(), 0), Lines(plain.LinesList(), 0));
}

// Few shapes whose paths lie scattered over the whole sheet on a raster (lines to a path of
// the same shape run far and slanted, crossings tie), with strokes, long bars and frames
// across many index cells.
void SpreadCompoundSheet(TVexaShapes& list, unsigned seed) {
  std::mt19937 rng(seed);
  for (int s = 0; s < 4; ++s) {
    TVexaOneShape shape;
    for (int k = 0; k < 60; ++k) {
      // All corners lie on multiples of 4, x from 0 to 196 and y from 0 to 116, so shared edges
      // and exactly equal distances are common.
      const double x = static_cast<double>(rng() % 50) * 4, y = static_cast<double>(rng() % 30) * 4;
      switch (rng() % 6) {
        case 0:
          shape.Curve()->AddPath(*Square(x, y, 4));
          break;
        case 1:
          shape.Curve()->AddPath(*Square(x, y, 8));
          shape.Curve()->AddPath(*Square(x + 2, y + 2, 4));
          break;
        case 2: {
          TVexaOnePath c;
          c.CreatePathCircle(x, y, 2);
          shape.Curve()->AddPath(c);
          break;
        }
        case 3:
          shape.Curve()->AddPathLine(x, y, x + 8, y + 4);
          break;
        case 4:
          // Bars are 4, 64 or 124 long and 2 high, so some fit a small area and others pass
          // through much of the sheet.
          shape.Curve()->AddPath(*Rect(x, y, 4 + static_cast<double>(rng() % 3) * 60, 2));
          break;
        default:
          shape.Curve()->AddPath(*Rect(x, y, 1, 1));
          break;
      }
    }
    list.AddShape(shape, true);
  }
  // The frame is added last and becomes shape 4 with one path. Its box overlaps nearly any line on
  // the sheet although its edges lie far out, so a box test alone says little about it.
  TVexaOneShape frame;
  frame.Curve()->AddPath(*Rect(-6, -6, 220, 136));
  list.AddShape(frame, true);
}

// One more shape of paths whose boxes cover much of that sheet: strokes fanning out from a
// corner, strokes all but parallel to an axis, large circles.
void AddLongStrokes(TVexaShapes& list, unsigned seed) {
  std::mt19937 rng(seed);
  TVexaOneShape shape;
  for (int k = 0; k < 30; ++k) {
    const double x = static_cast<double>(rng() % 50) * 4, y = static_cast<double>(rng() % 30) * 4;
    switch (rng() % 3) {
      case 0:
        // The far ends fall on a small patch near the origin, x from -4 to 4 and y from 0 to 8, so
        // the strokes fan out from there over the sheet.
        shape.Curve()->AddPathLine(x, y, static_cast<double>(rng() % 3) * 4 - 4, static_cast<double>(rng() % 3) * 4);
        break;
      case 1:
        // A rise of 1e-7 over a length of 150 is close to parallel without being so; the other
        // half of these strokes is exactly parallel.
        shape.Curve()->AddPathLine(x, y, x + 150, y + (rng() % 2 == 0 ? 1e-7 : 0));
        break;
      default: {
        TVexaOnePath c;
        c.CreatePathCircle(x, y, 40);
        shape.Curve()->AddPath(c);
        break;
      }
    }
  }
  list.AddShape(shape, true);
}

TEST(WeedingIndexes, LinesMatchThePlainObstacleLoopInScatteredCompoundShapes) {
  std::size_t slanted = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TWeedingOptions o;
    // A negative gap moves the frame inside the selection, so some paths reach beyond it.
    o.WLA_gap = seed % 3 == 0 ? -2 : 3;
    o.WLA_Direction = static_cast<std::int32_t>(seed % 3);
    TWeedingLines fast, plain;
    SpreadCompoundSheet(fast.SelectionList(), seed);
    SpreadCompoundSheet(plain.SelectionList(), seed);
    if (seed % 4 == 0) {
      AddLongStrokes(fast.SelectionList(), seed);
      AddLongStrokes(plain.SelectionList(), seed);
    }
    plain.OnCollectLinePaths = [&plain](const TRectDbl& box, std::vector<TWeedPathRef>& paths) {
      PlainLinePaths(plain, box, paths);
    };
    fast.ApplyWeedingLines(o);
    plain.ApplyWeedingLines(o);
    const std::vector<TSeg> lines = Lines(fast.LinesList(), 0);
    ExpectSameLines(lines, Lines(plain.LinesList(), 0));
    // Counts the lines that follow neither axis. The check at the end demands more than 100 of
    // them, since lines along an axis would leave the slanted search untried.
    for (const TSeg& l : lines) slanted += l.x1 != l.x2 && l.y1 != l.y2;
    // The marks on the four sides are compared as well, because they decide which sides still get
    // a line: a wrong mark can go unnoticed in the lines of one sheet and show in another.
    for (std::size_t s = 0; s < fast.CrossPathShapes.size(); ++s)
      for (std::size_t p = 0; p < fast.CrossPathShapes[s].CurveNeighbor.size(); ++p) {
        const TCrossPathNeighbors& a = fast.CrossPathShapes[s].CurveNeighbor[p];
        const TCrossPathNeighbors& b = plain.CrossPathShapes[s].CurveNeighbor[p];
        ASSERT_TRUE(a.Left.Exist == b.Left.Exist && a.Right.Exist == b.Right.Exist && a.Top.Exist == b.Top.Exist &&
                    a.Bottom.Exist == b.Bottom.Exist)
            << "shape " << s << " path " << p;
      }
  }
  EXPECT_GT(slanted, 100u);
}

TEST(WeedingIndexes, TracedLinesMatchThePlainObstacleLoop) {
  // Random lines, slanted and along the axes, both ways, from and to random paths: the
  // start, the end, the obstacle and the result as the plain loop finds them.
  std::size_t blocked = 0, ends = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TWeedingLines fast, plain;
    SpreadCompoundSheet(fast.SelectionList(), seed);
    SpreadCompoundSheet(plain.SelectionList(), seed);
    if (seed % 2 == 0) {
      AddLongStrokes(fast.SelectionList(), seed);
      AddLongStrokes(plain.SelectionList(), seed);
    }
    // The last seeds far from the origin, where the rounding of the coordinates counts.
    const double away = seed >= 5 ? 3e6 : 0;
    for (TVexaShapes* list : {&fast.SelectionList(), &plain.SelectionList()})
      for (std::int32_t s = 0; s < list->ShapeCount() && away != 0; ++s) list->Shapes(s)->Move(away, -away);
    plain.OnCollectLinePaths = [&plain](const TRectDbl& box, std::vector<TWeedPathRef>& paths) {
      PlainLinePaths(plain, box, paths);
    };
    // TraceLine is called directly below, without a full run, so both objects are prepared here,
    // once their sheets are complete and moved.
    fast.PrepareRun(TWeedingOptions{});
    plain.PrepareRun(TWeedingOptions{});
    std::mt19937 rng(seed);
    for (int i = 0; i < 3000; ++i) {
      // Lines start from the four compound shapes and the frame. The long strokes of even seeds
      // are shape 5, so they can stand in the way but are not chosen as a source.
      const std::int32_t shape = static_cast<std::int32_t>(rng() % 5);
      const std::int32_t count = fast.SelectionList().Shapes(shape)->Curve()->PathCount();
      // One line in three has -1 in place of a source path, and one in two has it in place of a
      // target.
      const std::int32_t from = rng() % 3 == 0 ? -1 : static_cast<std::int32_t>(rng() % static_cast<unsigned>(count));
      const std::int32_t to = rng() % 2 == 0 ? -1 : static_cast<std::int32_t>(rng() % static_cast<unsigned>(count));
      const bool horizontal = rng() % 2 == 0, backward = rng() % 4 == 0;
      // On the raster (ties) or anywhere; along an axis, or slanted by up to twice the length.
      auto coordinate = [&](double scale) {
        // Half of the values are multiples of 4, up to 236, and hit the corners and edges of the
        // sheet exactly; the others come in steps of 0.0024 up to just below 240.
        return rng() % 2 == 0 ? static_cast<double>(rng() % 60) * 4 * scale : (rng() % 100000) * 0.0024 * scale;
      };
      TNodeSimple P{coordinate(1) + away, coordinate(0.6) - away};
      // Runs from -100 to 299 before the sign is turned, so a good part of the lines point against
      // their stated direction, and a length of zero can occur.
      const double run = (static_cast<double>(rng() % 400) - 100) * (backward ? -1 : 1);
      const double rise = rng() % 3 == 0 ? 0 : (static_cast<double>(rng() % 400) - 200) * 0.01 * run;
      TNodeSimple Q = horizontal ? TNodeSimple{P.X + run, P.Y + rise} : TNodeSimple{P.X + rise, P.Y + run};
      // TraceLine may move both end points, so each object works on its own copies and the moved
      // points are compared too.
      TNodeSimple P2 = P, Q2 = Q;
      std::int32_t bs = 0, bp = 0, bs2 = 0, bp2 = 0;
      const bool r = fast.TraceLine(shape, from, to, horizontal, backward, P, Q, bs, bp);
      const bool r2 = plain.TraceLine(shape, from, to, horizontal, backward, P2, Q2, bs2, bp2);
      ASSERT_TRUE(r == r2 && P == P2 && Q == Q2 && bs == bs2 && bp == bp2) << "line " << i;
      // Of the 18000 lines traced in all, enough must return false and enough must give back a
      // shape index; otherwise the agreement would rest mostly on lines that met nothing.
      blocked += !r;
      ends += bs >= 0;
    }
  }
  EXPECT_GT(blocked, 3000u);
  EXPECT_GT(ends, 2000u);
}

TEST(WeedingIndexes, CrossingResolutionMatchesThePlainPairLoop) {
  std::size_t cut = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TWeedingLines w;
    RandomSheet(w.SelectionList(), seed, 60);
    TWeedingOptions o;
    o.WLA_gap = 3;
    o.WLA_shorter = -3;  // longer lines cross more often
    // The steps of a run are called one by one, from preparing to building the lines, and stop
    // short of resolving the crossings, so that the uncut lines can be copied first.
    w.LastDirection = static_cast<std::int32_t>(seed % 3);
    w.PrepareRun(o);
    w.ComputeCrossPoints();
    w.ChooseDirections(true);
    w.BuildWeedingLines();
    // Copied before anything is cut; from here on both sides receive the same strokes in the same
    // order, which decides ties between equal lengths.
    std::unique_ptr<TVexaOneShape> reference = w.LinesList().Shapes(0)->GetCopy();
    // Random long strokes across the sheet as well.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> p(-5, 125);
    for (int i = 0; i < 40; ++i) {
      const double x1 = p(rng), y1 = p(rng) * 0.6, x2 = p(rng), y2 = p(rng) * 0.6;
      w.LinesList().Shapes(0)->Curve()->AddPathLine(x1, y1, x2, y2);
      reference->Curve()->AddPathLine(x1, y1, x2, y2);
    }
    w.LinesList().Shapes(0)->ApproximateShape(4, 0.001);
    reference->ApproximateShape(4, 0.001);
    const std::vector<TSeg> before = Lines(w.LinesList(), 0);
    w.ResolveCrossings();
    PlainResolve(*reference->Curve());
    // A list is needed merely because Lines reads its shape from one.
    TVexaShapes ref;
    ref.AddShape(*reference, false);
    const std::vector<TSeg> after = Lines(w.LinesList(), 0);
    ExpectSameLines(after, Lines(ref, 0));
    // Cutting moves the end of a line and leaves its start, so comparing the ends is enough to
    // count the cut lines.
    for (std::size_t i = 0; i < after.size(); ++i) cut += after[i].x2 != before[i].x2 || after[i].y2 != before[i].y2;
  }
  EXPECT_GT(cut, 50u);
}

TEST(WeedingIndexes, BoxesMatchThePlainSweep) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TWeedingLines w;
    RandomSheet(w.SelectionList(), seed, 150, 400);
    TWeedingOptions o;
    // Widths are 0, 0.3, 0.6 or 0.9 and heights 0, 0.2 or 0.4. Seed 5, for example, gives 0.3 and
    // 0.4 with the automatic direction off.
    o.WBA_width = 0.3 * (seed % 4);
    o.WBA_height = 0.2 * (seed % 3);
    o.WBA_Auto = seed % 2 == 0;
    w.ApplyWeedingBoxes(o);
    // The sweep as written: for every enabled box, sweep all others until nothing changes.
    std::vector<TCrossRect> boxes;
    for (std::int32_t s = 0; s < w.SelectionList().ShapeCount(); ++s) {
      // The direction is taken over from the run itself, so this test is about growing and
      // merging, not about how the direction is chosen.
      const bool h = w.CrossPathShapes[static_cast<std::size_t>(s)].HorizontalDirection;
      TVexaOneCurve& c = *w.SelectionList().Shapes(s)->Curve();
      for (std::int32_t p = 0; p < c.PathCount(); ++p) {
        TRectDbl b = c.Paths(p)->BoundBox();
        // A vertical shape swaps the two margins: the height goes sideways and the width goes up
        // and down.
        const double dx = h ? o.WBA_width : o.WBA_height, dy = h ? o.WBA_height : o.WBA_width;
        b.Left -= dx, b.Right += dx, b.Bottom -= dy, b.Top += dy;
        boxes.push_back(TCrossRect{b, true});
      }
    }
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      if (!boxes[a].Enable) continue;
      // Another sweep is needed after each change, since a box that was passed over may touch the
      // widened one.
      bool changed = true;
      while (changed) {
        changed = false;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
          if (b == a || !boxes[b].Enable || !BoxesOverlap(boxes[a].BoundBox, boxes[b].BoundBox, 0)) continue;
          // The box taken in is switched off, and the one that grew keeps its place, so the
          // results come in the order of their first member.
          boxes[b].Enable = false;
          WidenBox(boxes[a].BoundBox, boxes[b].BoundBox);
          changed = true;
        }
      }
    }
    std::vector<TRectDbl> expected;
    for (const TCrossRect& r : boxes)
      if (r.Enable) expected.push_back(r.BoundBox);
    const std::vector<TRectDbl> got = Boxes(w);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_GT(got.size(), 3u);
    // Exact equality is possible because both sides widen the same boxes by plain minimum and
    // maximum.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "box " << i;
  }
}

// The candidate rule written out plainly: every other path of the shape, in order.
TWeedingLines::TWeedCandidates PlainCandidates(TWeedingLines& w, std::int32_t s, std::int32_t r) {
  TVexaOneCurve& curve = *w.SelectionList().Shapes(s)->Curve();
  const TCrossPathShape& cs = w.CrossPathShapes[static_cast<std::size_t>(s)];
  const TCrossPathPoints& a = cs.CurveCP[static_cast<std::size_t>(r)];
  const TRectDbl rb = curve.Paths(r)->BoundBox();
  const TNodeSimple start = curve.Paths(r)->Segments(0)->StartNode();
  TWeedingLines::TWeedCandidates out;
  // The search starts with the squared distance to the frame edge, so a path farther away than the
  // frame is not chosen.
  out.H = (w.WeedingFrame.Right - a.Right.X) * (w.WeedingFrame.Right - a.Right.X);
  out.L = (w.WeedingFrame.Top - a.Top.Y) * (w.WeedingFrame.Top - a.Top.Y);
  for (std::int32_t c = 0; c < curve.PathCount(); ++c) {
    if (c == r) continue;
    TVexaOnePath& pc = *curve.Paths(c);
    // A hole can be a target just for paths inside it, judged by the start point of path r; a
    // counter elsewhere in the shape is passed over.
    if (pc.Type_() < 0 && !pc.IsPointInsidePath(start.X, start.Y)) continue;
    const TCrossPathPoints& cc = cs.CurveCP[static_cast<std::size_t>(c)];
    // From inside a hole the line runs to its far wall, so the right or top point is the target;
    // for an outer path it is the near side, left or bottom. An island in a counter 10..30 aims at
    // 30, while a square beside another at 15..25 aims at 15.
    const TNodeSimple rt = pc.Type_() <= 0 ? cc.Right : cc.Left;
    const TNodeSimple ut = pc.Type_() <= 0 ? cc.Top : cc.Bottom;
    // A target that lies both to the left and below would fail the two tests further down as well;
    // this just leaves earlier.
    if (rt.X < a.Right.X && a.Top.Y > ut.Y) continue;
    const TRectDbl cb = pc.BoundBox();
    double dx = rt.X - a.Right.X, dy = rt.Y - a.Right.Y;
    // The two boxes must share some height, or the target may be at most twice as far up or down
    // as it is to the right: with dx = 10 a dy of 20 is accepted and 21 is not. The distance is
    // compared strictly, so of equally near paths the first one stays.
    if (dx > 0 && ((!(cb.Bottom > rb.Top) && !(rb.Bottom > cb.Top)) || std::fabs(dy) <= 2 * std::fabs(dx)) &&
        dx * dx + dy * dy < out.H) {
      out.Right = c, out.H = dx * dx + dy * dy, out.RightTarget = rt;
    }
    dx = ut.X - a.Top.X, dy = ut.Y - a.Top.Y;
    if (ut.Y > a.Top.Y && ((!(cb.Left > rb.Right) && !(rb.Left > cb.Right)) || std::fabs(dx) <= 2 * std::fabs(dy)) &&
        dx * dx + dy * dy < out.L) {
      out.Up = c, out.L = dx * dx + dy * dy, out.UpTarget = ut;
    }
  }
  return out;
}

TEST(WeedingIndexes, CandidatesMatchThePlainLoopInLargeShapes) {
  std::size_t found = 0, outer = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TWeedingLines w;
    // Few shapes of many paths: squares, letters with a counter and an island, circles on a
    // coarse raster (equal distances happen), and open strokes.
    std::mt19937 rng(seed);
    for (int s = 0; s < 3; ++s) {
      TVexaOneShape shape;
      for (int k = 0; k < 120; ++k) {
        // Corners on multiples of 3 make equal distances frequent, which tests that the index
        // breaks ties by path order just as the loop does.
        const double x = static_cast<double>(rng() % 40) * 3, y = static_cast<double>(rng() % 25) * 3;
        switch (rng() % 4) {
          case 0:
            shape.Curve()->AddPath(*Square(x, y, 2));
            break;
          case 1:
            shape.Curve()->AddPath(*Square(x, y, 8));
            shape.Curve()->AddPath(*Square(x + 2, y + 2, 4));
            shape.Curve()->AddPath(*Square(x + 3, y + 3, 2));
            break;
          case 2: {
            TVexaOnePath c;
            c.CreatePathCircle(x, y, 1.5);
            shape.Curve()->AddPath(c);
            break;
          }
          default:
            shape.Curve()->AddPathLine(x, y, x + 2, y + 3);
            break;
        }
      }
      w.SelectionList().AddShape(shape, true);
    }
    // A regular sheet of glyphs in one shape, far more rows than a column search should walk:
    // equal distances everywhere, a few letters far away.
    TVexaOneShape sheet;
    for (int row = 0; row < 30; ++row)
      for (int col = 0; col < 30; ++col) {
        const double x = col * 4.0, y = row * 5.0;
        // Glyphs of side 3 repeat every 4 across and every 5 up, so the gaps are 1 and 2 wide and
        // the same all over the sheet.
        sheet.Curve()->AddPath(*Square(x, y, 3));
        if ((row + col + static_cast<int>(seed)) % 3 == 0) sheet.Curve()->AddPath(*Square(x + 1, y + 1, 1));
      }
    // These two stretch the extent of the shape to many times the size of the sheet, so that cells
    // sized by the extent would crowd the glyphs together.
    sheet.Curve()->AddPath(*Square(1000, -500, 3));
    sheet.Curve()->AddPath(*Square(-700, 40, 3));
    w.SelectionList().AddShape(sheet, true);
    w.PrepareRun(TWeedingOptions{});
    // Both searches read the points in CurveCP, so these have to be computed before either is
    // asked.
    w.ComputeCrossPoints();
    for (std::int32_t s = 0; s < w.SelectionList().ShapeCount(); ++s) {
      TVexaOneCurve& curve = *w.SelectionList().Shapes(s)->Curve();
      for (std::int32_t r = 0; r < curve.PathCount(); ++r) {
        // Holes and paths of type 0 start no search here, though they can still be targets of the
        // others.
        if (curve.Paths(r)->Type_() <= 0) continue;
        ++outer;
        const TWeedingLines::TWeedCandidates fast = w.FindCandidates(s, r);
        const TWeedingLines::TWeedCandidates plain = PlainCandidates(w, s, r);
        ASSERT_EQ(fast.Right, plain.Right) << "shape " << s << " path " << r;
        ASSERT_EQ(fast.Up, plain.Up) << "shape " << s << " path " << r;
        ASSERT_EQ(fast.H, plain.H);
        ASSERT_EQ(fast.L, plain.L);
        ASSERT_EQ(fast.RightTarget, plain.RightTarget);
        ASSERT_EQ(fast.UpTarget, plain.UpTarget);
        // A path adds 0, 1 or 2. The final check asks for more than one found neighbour per path
        // on average.
        found += (fast.Right >= 0) + (fast.Up >= 0);
      }
    }
  }
  EXPECT_GT(found, outer);
}

// Separator positions written out plainly: first overlapping band, bubble sort, all pairs.
std::vector<double> PlainSeparators(const std::vector<std::pair<double, double>>& boxes) {
  std::vector<std::pair<double, double>> bands;  // (low, high)
  for (const auto& b : boxes) {
    bool merged = false;
    // A box joins the first band it overlaps, and the widened band is not compared with the rest.
    // Boxes 0..10, 20..30 and 5..25 therefore end as the overlapping bands 0..25 and 20..30, and
    // the order of the input matters.
    for (auto& band : bands)
      if (band.second >= b.first && b.second >= band.first) {
        band.second = std::max(band.second, b.second);
        band.first = std::min(band.first, b.first);
        merged = true;
        break;
      }
    if (!merged) bands.push_back(b);
  }
  std::vector<double> out;
  if (bands.size() <= 1) return out;
  // Just neighbours with a strictly greater low end are swapped, so bands that start at the same
  // height keep their order.
  for (std::size_t i = 0; i + 1 < bands.size(); ++i)
    for (std::size_t j = 0; j + 1 < bands.size() - i; ++j)
      if (bands[j].first > bands[j + 1].first) std::swap(bands[j], bands[j + 1]);
  for (std::size_t j = 0; j + 1 < bands.size(); ++j) {
    bool inside = false, any = false;
    double g = 0;
    for (std::size_t o = 0; o < bands.size(); ++o) {
      if (o == j) continue;
      // No separator goes above a band whose top lies inside another band, because the line would
      // run through that other band's items.
      if (bands[o].first < bands[j].second && bands[j].second < bands[o].second) inside = true;
      if (bands[o].first > bands[j].second) {
        const double d = bands[o].first - bands[j].second;
        if (!any || d < g) g = d, any = true;
      }
    }
    // Half of the smallest gap is added to the top of the band: 10 below and 20 above give 15.
    // Where nothing lies higher there is no gap and no separator.
    if (!inside && any) out.push_back(bands[j].second + g / 2);
  }
  return out;
}

TEST(WeedingIndexes, SeparatorsMatchThePlainBandLoops) {
  std::size_t total = 0;
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TWeedingLines w;
    RandomSheet(w.SelectionList(), seed, 30 + static_cast<int>(seed) * 10, 400, seed % 2 == 0);
    TWeedingOptions o;
    o.WLA_Separators = WeedSeparatorsBoth;
    w.ApplyWeedingLines(o);
    std::vector<std::pair<double, double>> ys, xs;
    // The bands are formed from the boxes of single paths, not of whole shapes, so a separator may
    // pass between two paths of one shape.
    for (std::int32_t s = 0; s < w.SelectionList().ShapeCount(); ++s) {
      TVexaOneCurve& c = *w.SelectionList().Shapes(s)->Curve();
      for (std::int32_t p = 0; p < c.PathCount(); ++p) {
        const TRectDbl b = c.Paths(p)->BoundBox();
        ys.emplace_back(b.Bottom, b.Top);
        xs.emplace_back(b.Left, b.Right);
      }
    }
    std::vector<TSeg> expected;
    const TRectDbl f = w.WeedingFrame;
    // Horizontal separators come first and then the vertical ones, each from edge to edge of the
    // frame; the expected list has to follow that order.
    for (double y : PlainSeparators(ys)) expected.push_back(TSeg{f.Left, y, f.Right, y});
    for (double x : PlainSeparators(xs)) expected.push_back(TSeg{x, f.Bottom, x, f.Top});
    const std::int32_t last = w.LinesList().ShapeCount() - 1;
    ASSERT_FALSE(expected.empty());
    // The separators are the last shape of the list. The colour confirms that, since without any
    // separators the last shape would be the red weeding lines.
    ASSERT_EQ(w.LinesList().Shapes(last)->Color().Outline, 65280);
    ExpectSameLines(Lines(w.LinesList(), last), expected);
    total += expected.size();
  }
  EXPECT_GT(total, 30u);
}

TEST(WeedingIndexes, LineCrossingsAreThePathQueryCrossings) {
  TVexaShapes sheet;
  RandomSheet(sheet, 99, 30);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> p(-5, 125);
  std::size_t total = 0;
  for (int i = 0; i < 1000; ++i) {
    const TNodeSimple a{p(rng), p(rng) * 0.6}, b{p(rng), p(rng) * 0.6};
    TVexaOnePath line;
    line.CreatePathFromTwoPoints(a.X, a.Y, b.X, b.Y);
    // Goes through the shapes in turn and takes the first path of each, which may be a square, a
    // circle or a rectangle.
    TVexaOnePath& target = *sheet.Shapes(i % sheet.ShapeCount())->Curve()->Paths(0);
    TNodeSimpleArr mine;
    LineCrossings(a, b, target, mine);
    // The same tolerance as in PlainResolve, so the two ways of finding crossings are held to one
    // rule.
    TNodeSimpleArr query = line.GetIntersections(target, 0.00001);
    // Same points in the same order: ties between equally near crossings go by this order.
    EXPECT_EQ(mine, query);
    total += mine.size();
  }
  EXPECT_GT(total, 50u);
}

}  // namespace
}  // namespace vexa
