// The plot job: loading, flattening, simplification, bounds and colour groups.
#include "host/PlotCMXLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/CollectorForm.h"

namespace vexa {
namespace {

// Builds a node whose two handles sit on the node itself, so a segment between two corners is a
// straight line. The values are millimetres; the loader turns them into integer units of 1/10000
// mm.
TBezierNodeData Corner(double x, double y) {
  TBezierNodeData n;
  n.X = n.plx = n.prx = x;
  n.Y = n.ply = n.pry = y;
  return n;
}

// Wraps nodes as a curve subpath, the kind the loader turns into a record. The count must agree
// with the vector.
TSbpData CurveSbp(std::vector<TBezierNodeData> nodes, bool closed = false) {
  TSbpData s;
  s.IsCurve = true;
  s.Closed = closed;
  // The size has to be read before the move on the next line, which may leave the vector empty.
  s.BezierCount = static_cast<std::int32_t>(nodes.size());
  s.Bezier = std::move(nodes);
  return s;
}

// Replaces CollectedJob with one shape per entry (colour, subpaths).
void SetJob(const std::vector<std::pair<std::int32_t, std::vector<TSbpData>>>& shapes) {
  // Starts from an empty job, so no shape of an earlier case or loop pass is left in the global.
  CollectedJob = TShapeData{};
  for (const auto& [color, sbps] : shapes) {
    TOneShapeData shape;
    shape.Color = color;
    shape.Sbp = sbps;
    shape.SbpCount = static_cast<std::int32_t>(sbps.size());
    CollectedJob.Shape.push_back(shape);
  }
  CollectedJob.count = static_cast<std::int32_t>(CollectedJob.Shape.size());
}

// Repeats the first corner as a fifth node, so the closing edge is an ordinary fourth segment. The
// control polygon then has 1 + 4 * 3 = 13 nodes.
TSbpData ClosedSquare(double x, double y, double side) {
  return CurveSbp({Corner(x, y), Corner(x + side, y), Corner(x + side, y + side),
                   Corner(x, y + side), Corner(x, y)},
                  true);
}

// One cubic segment with its handles off the chord (a quarter-circle-like arc), in mm.
TSbpData Arc() {
  // Only the right handle of the first node and the left handle of the second shape the segment.
  // It rises from (0, 0) and arrives level at (10, 10), close to a circle of radius 10 around (10,
  // 0).
  TBezierNodeData a = Corner(0, 0);
  a.prx = 0;
  a.pry = 5.5228;
  TBezierNodeData b = Corner(10, 10);
  b.plx = 4.4772;
  b.ply = 10;
  return CurveSbp({a, b});
}

TPoint P(std::int32_t x, std::int32_t y) {
  TPoint p;
  p.X = x;
  p.Y = y;
  return p;
}

// Records are numbered from 1 and entry 0 of the vector is only a filler, so the vector is one
// longer than SbpCount. The reference refers into the global job and must not be used after the
// job is loaded or assigned again.
const TCMXOneRecord& Rec(int i) { return PlotJob.Sbp[static_cast<std::size_t>(i)]; }

TEST(LoadPlotJob, ControlPolygonInIntegerUnits) {
  TBezierNodeData a = Corner(1.23456789, -1.23456789);
  a.prx = 2.00005;
  a.pry = -0.00009;  // truncates toward zero, to 0
  TBezierNodeData b = Corner(3, 4);
  b.plx = 2.5;
  b.ply = 3.5;
  b.prx = 99;  // the last node's right handle is not part of the polygon
  SetJob({{0x0000FF, {CurveSbp({a, b})}}});

  ASSERT_TRUE(LoadPlotJob());
  ASSERT_EQ(PlotJob.SbpCount, 1);
  ASSERT_EQ(PlotJob.Sbp.size(), 2u);
  const TCMXOneRecord& r = Rec(1);
  EXPECT_EQ(r.ColorFill, 0x0000FF);
  EXPECT_EQ(r.ColorOut, 0x0000FF);
  ASSERT_EQ(r.NodeCount, 4);
  const std::vector<std::pair<int, int>> want = {
      {12345, -12345}, {20000, 0}, {25000, 35000}, {30000, 40000}};
  // The sizes must match before the loop, because it indexes both lists with the same i.
  ASSERT_EQ(r.Node.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.Node[i].X, want[i].first);
    EXPECT_EQ(r.Node[i].Y, want[i].second);
  }
}

TEST(LoadPlotJob, ClosedSquareGivesThirteenNodesAndFivePoints) {
  SetJob({{0, {ClosedSquare(0, 0, 10)}}});
  ASSERT_TRUE(LoadPlotJob());
  ASSERT_EQ(PlotJob.SbpCount, 1);
  EXPECT_EQ(Rec(1).NodeCount, 13);
  // The arguments are the depth limit, the tolerance, whether to measure the length, and the
  // record number, with -1 for all records.
  ASSERT_TRUE(FlattenRecords(4, 0, true, -1));
  ASSERT_EQ(Rec(1).PointCount, 5);
  const std::vector<std::pair<int, int>> want = {
      {0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Rec(1).Point[i].X, want[i].first);
    EXPECT_EQ(Rec(1).Point[i].Y, want[i].second);
  }
  // The length is in millimetres, four sides of 10, although the points and the box are in integer
  // units.
  EXPECT_DOUBLE_EQ(Rec(1).Length, 40.0);
  EXPECT_EQ(Rec(1).BoundBox.Left, 0);
  EXPECT_EQ(Rec(1).BoundBox.Right, 100000);
  EXPECT_EQ(Rec(1).BoundBox.Bottom, 0);
  EXPECT_EQ(Rec(1).BoundBox.Top, 100000);
  // Flattening again without measuring sets the length to 0 instead of leaving the 40 from the
  // previous run.
  ASSERT_TRUE(FlattenRecords(4, 0, false, -1));
  EXPECT_EQ(Rec(1).Length, 0);
}

TEST(LoadPlotJob, SkipsRectanglesAndSubpathsWithoutNodes) {
  TSbpData rect = ClosedSquare(0, 0, 5);
  rect.IsCurve = false;
  rect.IsOutside = true;
  TSbpData empty = CurveSbp({});
  // Of the five subpaths only the square beside the empty one can become a record. Its colour 2
  // shows that skipped subpaths neither leave gaps in the numbering nor pass on their colour.
  SetJob({{1, {rect}}, {2, {empty, ClosedSquare(1, 1, 1)}}, {3, {rect}}});
  ASSERT_TRUE(LoadPlotJob());
  ASSERT_EQ(PlotJob.SbpCount, 1);
  EXPECT_EQ(Rec(1).ColorFill, 2);

  SetJob({{1, {rect, rect}}});  // a selection of text items only
  // A job without records still loads successfully. It is the flattening that reports there is
  // nothing to do, and the colour order simply comes out empty.
  ASSERT_TRUE(LoadPlotJob());
  EXPECT_EQ(PlotJob.SbpCount, 0);
  EXPECT_FALSE(FlattenRecords(4, 0, false, -1));
  BuildColorOrder();
  EXPECT_EQ(ColorOrder.Count, 0);
}

TEST(LoadPlotJob, RefusesCoordinatesBeyondThe32BitRange) {
  struct Case {
    double x;
    bool fits;
  };
  // At 10000 units per millimetre the 32-bit limits are 214748.3647 and -214748.3648, and both
  // must still load. 214748.3649 would need 2147483649. NaN is refused too, which a test written
  // only as "greater than the limit" would let through.
  const Case cases[] = {{214748.3647, true}, {-214748.3648, true}, {214748.3649, false},
                        {-214748.3650, false}, {1e300, false}, {NAN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The first shape is always valid, so a failure in the second also shows what happens to a
    // record that was already converted.
    SetJob({{0, {ClosedSquare(0, 0, 1)}}, {0, {CurveSbp({Corner(0, 0), Corner(c.x, 1)})}}});
    if (c.fits) {
      ASSERT_TRUE(LoadPlotJob());
      EXPECT_EQ(PlotJob.SbpCount, 2);
    } else {
      try {
        LoadPlotJob();
        ADD_FAILURE() << "no error";
      } catch (const EJobRangeError& e) {
        EXPECT_NE(std::string(e.what()).find("214748.3647 mm"), std::string::npos) << e.what();
      }
      // After the error no partial job remains: the good first record is gone and only the filler
      // entry 0 is left.
      EXPECT_EQ(PlotJob.SbpCount, 0);
      EXPECT_EQ(PlotJob.Sbp.size(), 1u);
    }
  }
}

TEST(FlattenRecords, StraightSegmentAddsOnlyItsEnd) {
  // With both handles on the nodes a segment counts as straight whatever the tolerance, even 0.
  // Three nodes therefore give the start plus two segment ends.
  for (double tolerance : {0.0, 1.0, 1e12}) {
    SCOPED_TRACE(tolerance);
    SetJob({{0, {CurveSbp({Corner(0, 0), Corner(3, 4), Corner(-2, 7)})}}});
    ASSERT_TRUE(LoadPlotJob());
    ASSERT_TRUE(FlattenRecords(4, tolerance, false, -1));
    EXPECT_EQ(Rec(1).PointCount, 3);
  }
}

// The curve is halved once before the depth limit counts, so limit 4 gives 2^5 = 32 pieces. Each
// piece contributes its midpoint, not its ends; only the start and end of the whole segment are
// added as they are.
TEST(FlattenRecords, CurvedSegmentGivesThirtyTwoPointsAlongTheCurvePlusItsEnd) {
  SetJob({{0, {Arc()}}});
  ASSERT_TRUE(LoadPlotJob());
  ASSERT_TRUE(FlattenRecords(4, 0, false, -1));
  const TCMXOneRecord& r = Rec(1);
  ASSERT_EQ(r.PointCount, 34);  // start, 32 midpoints, end
  EXPECT_EQ(r.Point[0].X, 0);
  EXPECT_EQ(r.Point[33].X, 100000);
  EXPECT_EQ(r.Point[33].Y, 100000);
  // The midpoints of the 32 final pieces lie on the curve at t = (2i + 1) / 64; integer halving
  // loses at most a few units.
  const double px[4] = {0, 0, 44772, 100000};
  const double py[4] = {0, 55228, 100000, 100000};
  for (int i = 0; i < 32; ++i) {
    SCOPED_TRACE(i);
    const double t = (2.0 * i + 1) / 64;
    const double u = 1 - t;
    const double x = u * u * u * px[0] + 3 * u * u * t * px[1] + 3 * u * t * t * px[2] + t * t * t * px[3];
    const double y = u * u * u * py[0] + 3 * u * u * t * py[1] + 3 * u * t * t * py[2] + t * t * t * py[3];
    // Point 0 is the start of the segment, so piece i is found at i + 1. For i = 0 the parameter
    // is 1/64, for i = 31 it is 63/64.
    EXPECT_NEAR(r.Point[static_cast<std::size_t>(i + 1)].X, x, 10);
    EXPECT_NEAR(r.Point[static_cast<std::size_t>(i + 1)].Y, y, 10);
  }
  EXPECT_EQ(r.BoundBox.Left, 0);
  EXPECT_EQ(r.BoundBox.Top, 100000);
}

TEST(FlattenRecords, ToleranceStopsTheDivisionEarly) {
  SetJob({{0, {Arc()}}});
  ASSERT_TRUE(LoadPlotJob());
  // A huge tolerance accepts both halves of the first division: their midpoints plus the end.
  ASSERT_TRUE(FlattenRecords(4, 1e9, false, -1));
  EXPECT_EQ(Rec(1).PointCount, 1 + 2 + 1);
  // A deeper limit with no tolerance doubles the points per level.
  ASSERT_TRUE(FlattenRecords(5, 0, false, -1));
  EXPECT_EQ(Rec(1).PointCount, 1 + 64 + 1);
  // Even limit 0 halves the curve once, so the fewest points for a curved segment are its start,
  // two midpoints and its end.
  ASSERT_TRUE(FlattenRecords(0, 0, false, -1));
  EXPECT_EQ(Rec(1).PointCount, 1 + 2 + 1);
}

// Sets PlotJob to one record with the given control polygon in integer units.
void SetNodes(const std::vector<TPoint>& nodes) {
  PlotJob = TCMXRecords{};
  PlotJob.Sbp.resize(2);
  PlotJob.SbpCount = 1;
  PlotJob.Sbp[1].Node = nodes;
  PlotJob.Sbp[1].NodeCount = static_cast<std::int32_t>(nodes.size());
}

// A wrong count ends only this helper, not the calling test, but it does keep the loop from
// reading past the points.
void ExpectPoints(const std::vector<std::pair<int, int>>& want) {
  const TCMXOneRecord& r = Rec(1);
  ASSERT_EQ(r.PointCount, static_cast<std::int32_t>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.Point[i].X, want[i].first);
    EXPECT_EQ(r.Point[i].Y, want[i].second);
  }
}

TEST(FlattenRecords, HalvingTruncatesTowardZero) {
  // Odd negative sums: halving by an arithmetic shift would round them down and give
  // (-6, -1) and (-8, 0) instead.
  SetNodes({P(0, 0), P(-7, -3), P(-13, 9), P(-1, -5)});
  // The first halving splits at (-7, 1). The left half is (0, 0), (-3, -1), (-6, 1), (-7, 1) with
  // midpoint (-3, 0); the right half is (-7, 1), (-8, 2), (-7, 2), (-1, -5) with midpoint (-6, 0).
  // Every single halving is cut toward zero, so errors build up in a fixed way that the expected
  // points pin down.
  ASSERT_TRUE(FlattenRecords(0, 0, false, -1));
  ExpectPoints({{0, 0}, {-3, 0}, {-6, 0}, {-1, -5}});
}

TEST(FlattenRecords, WithoutToleranceOnlyAnExactMidpointEndsAStraightPiece) {
  // Evenly spaced controls: each half's midpoint is exactly the middle of its chord.
  SetNodes({P(0, 0), P(30000, 0), P(60000, 0), P(90000, 0)});
  ASSERT_TRUE(FlattenRecords(4, 0, false, -1));
  // The curve splits at 45000, and the halves have their midpoints at 22500 and 67500. The split
  // point itself is not added to the list.
  ExpectPoints({{0, 0}, {22500, 0}, {67500, 0}, {90000, 0}});
  // Uneven controls on the same line: no midpoint is exact, so every piece halves to the limit.
  SetNodes({P(0, 0), P(10000, 0), P(20000, 0), P(90000, 0)});
  ASSERT_TRUE(FlattenRecords(4, 0, false, -1));
  EXPECT_EQ(Rec(1).PointCount, 1 + 32 + 1);
}

TEST(FlattenRecords, PiecesBelowTheUnitStopDividingAfterDepthFive) {
  // A segment one unit long: its left halves collapse onto the start and are taken at once,
  // the right halves keep dividing until depth 6, where a collapsed piece adds nothing.
  SetNodes({P(0, 0), P(0, 0), P(0, 0), P(1, 0)});
  ASSERT_TRUE(FlattenRecords(15, 0, false, -1));
  ExpectPoints({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}});
  // With a lower depth limit the limit ends the division first, and both last halves count.
  ASSERT_TRUE(FlattenRecords(4, 0, false, -1));
  ExpectPoints({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}});
  // Limit 2 allows three halvings: three left halves and the last right half each add a (0, 0)
  // between the start and the end.
  ASSERT_TRUE(FlattenRecords(2, 0, false, -1));
  ExpectPoints({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}});
}

TEST(FlattenRecords, OneRecordOnlyAndErrors) {
  SetJob({{0, {Arc(), Arc()}}});
  ASSERT_TRUE(LoadPlotJob());
  // A positive record number restricts the work to that record; record 1 keeps its count of 0.
  // Numbers past the last record, and 0 for the filler entry, are refused.
  ASSERT_TRUE(FlattenRecords(4, 0, false, 2));
  EXPECT_EQ(Rec(1).PointCount, 0);
  EXPECT_EQ(Rec(2).PointCount, 34);
  EXPECT_FALSE(FlattenRecords(4, 0, false, 3));
  EXPECT_FALSE(FlattenRecords(4, 0, false, 0));

  // A damaged record stops the work; the records before it keep their points.
  PlotJob.Sbp[2].NodeCount = 0;
  PlotJob.Sbp[2].Node.clear();
  // The 7 is a marker: finding it unchanged later shows that the failing record was not written
  // to.
  PlotJob.Sbp[2].PointCount = 7;
  EXPECT_FALSE(FlattenRecords(4, 0, false, -1));
  EXPECT_EQ(Rec(1).PointCount, 34);
  EXPECT_EQ(Rec(2).PointCount, 7);
}

// The rectangles alone are those of the full preview flattening, up to the first record that
// cannot be flattened; every record keeps the points it holds.
TEST(FlattenRecordRects, GivesThePreviewRectanglesAndKeepsThePoints) {
  // Builds the same four-record job for both runs, because the flattening under comparison changes
  // the global job.
  auto load = [] {
    SetJob({{1, {Arc(), ClosedSquare(2, 3, 4)}}, {2, {Arc(), Arc()}}});
    ASSERT_TRUE(LoadPlotJob());
    // Record 3 is damaged and holds points; record 4 after it holds points too.
    PlotJob.Sbp[3].NodeCount = 0;
    PlotJob.Sbp[3].Node.clear();
    for (const std::size_t r : {3u, 4u}) {
      PlotJob.Sbp[r].Point = {P(-5, 1), P(7, -2)};
      PlotJob.Sbp[r].PointCount = 2;
    }
  };
  load();
  // This is the number of the first record that cannot be flattened, so records 1 and 2 are the
  // ones to be handled.
  EXPECT_EQ(FlattenedRecordsEnd(), 3);
  EXPECT_FALSE(FlattenRecords(4, 0, false, -1));
  UpdatePointRects();
  // Has to be a copy, since the next load replaces the global job.
  const TCMXRecords full = PlotJob;
  load();
  FlattenRecordRects(4);
  for (std::size_t r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    const TCMXOneRecord& want = full.Sbp[r];
    const TCMXOneRecord& got = Rec(static_cast<int>(r));
    for (const auto side : {&TCMXRect::Left, &TCMXRect::Right, &TCMXRect::Bottom, &TCMXRect::Top}) {
      EXPECT_EQ(got.PointRect.*side, want.PointRect.*side);
      EXPECT_EQ(got.BoundBox.*side, want.BoundBox.*side);
    }
    EXPECT_EQ(got.Length, want.Length);
    // Records 1 and 2 had no points before the call and gain none. Records 3 and 4 keep the two
    // points they were given.
    EXPECT_EQ(got.PointCount, r < 3 ? 0 : 2);
    EXPECT_EQ(got.Point.size(), r < 3 ? 0u : 2u);
  }
  EXPECT_EQ(full.Sbp[1].PointCount, 34);
  // From record 3 on, the rectangles come from the points already held: the smaller X of -5 and 7,
  // and below the larger Y of 1 and -2.
  EXPECT_EQ(Rec(3).PointRect.Left, -5);
  EXPECT_EQ(Rec(4).PointRect.Top, 1);
}

TEST(FlattenRecords, CoordinatesNearThe32BitLimitDoNotWrap) {
  // 214748 mm is 2147480000 units, only 3647 below the 32-bit maximum. Adding two such values
  // before halving overflows 32 bits, so the sums need a wider type.
  const double far = 214748.0;
  TBezierNodeData a = Corner(far - 10, far - 10);
  a.prx = far;
  a.pry = far - 10;
  TBezierNodeData b = Corner(far, far);
  b.plx = far;
  b.ply = far;
  SetJob({{0, {CurveSbp({a, b})}}});
  ASSERT_TRUE(LoadPlotJob());
  ASSERT_TRUE(FlattenRecords(4, 0, false, -1));
  const TCMXOneRecord& r = Rec(1);
  ASSERT_EQ(r.PointCount, 34);
  for (const TPoint& p : r.Point) {
    // The bound is the start of the segment, (214748 - 10) * 10000. All controls lie at or above
    // it, so a smaller value can only come from a wrapped sum.
    EXPECT_GE(p.X, 2147380000);
    EXPECT_GE(p.Y, 2147380000);
  }
  EXPECT_GE(r.BoundBox.Left, 2147380000);
}

TEST(AddFlatPoint, BufferGrowsInStepsOfAThousand) {
  TFlatBuffer buffer;
  buffer.StartRecord();
  AddFlatPoint(buffer, 5, -5);
  // The vector's size is the room reserved, not the number of points; Count tells how many entries
  // are in use.
  EXPECT_EQ(buffer.Points.size(), 1001u);
  for (int i = 2; i <= 999; ++i) AddFlatPoint(buffer, i, i);
  EXPECT_EQ(buffer.Points.size(), 1001u);
  AddFlatPoint(buffer, 1000, 1000);  // needs 1002 entries
  EXPECT_EQ(buffer.Points.size(), 2000u);
  EXPECT_EQ(buffer.Count, 1000);
  // X took the values 5, then 2 to 999, then 1000, so the smallest is 2 and not the first one
  // added.
  EXPECT_EQ(buffer.MinX, 2);
  EXPECT_EQ(buffer.MaxX, 1000);
  EXPECT_EQ(buffer.MinY, -5);
  // Starting a record clears the count and turns the extents inside out, so the first point sets
  // all of them. The storage is kept for reuse.
  buffer.StartRecord();
  EXPECT_EQ(buffer.Count, 0);
  EXPECT_EQ(buffer.MinX, 2147483647);
  EXPECT_EQ(buffer.MaxY, -2147483647);
  EXPECT_EQ(buffer.Points.size(), 2000u);
}

TEST(LineDistance2, SquaredDistanceInMillimetres) {
  EXPECT_DOUBLE_EQ(LineDistance2(P(0, 10000), P(0, 0), P(10000, 0)), 1.0);
  // The point lies 5 mm along and 2 mm below, beyond the end at 1 mm. The result is 2 * 2 = 4, so
  // the distance is to the endless line and not to the segment.
  EXPECT_DOUBLE_EQ(LineDistance2(P(50000, -20000), P(0, 0), P(10000, 0)), 4.0);
  // Both line points are the same, so there is no direction to measure from; the result is 0
  // instead of a division by zero.
  EXPECT_DOUBLE_EQ(LineDistance2(P(123, 456), P(7, 7), P(7, 7)), 0.0);
  // The point is 1 / sqrt(2) mm away from the diagonal, which squares to 0.5.
  EXPECT_NEAR(LineDistance2(P(0, 10000), P(0, 0), P(10000, 10000)), 0.5, 1e-12);
}

TEST(SimplifyRecord, Cases) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> points;  // mm
    double v;
    std::vector<std::pair<double, double>> kept;
  };
  // In each case the first point, the last point and the one before the last survive. That is why
  // a straight run of ten points shrinks to three and not to two.
  const std::vector<Case> cases = {
      {"three collinear points keep the middle one", {{0, 0}, {1, 0}, {2, 0}}, 1, {{0, 0}, {1, 0}, {2, 0}}},
      {"four collinear points lose the second", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.1,
       {{0, 0}, {2, 0}, {3, 0}}},
      {"a long straight run keeps the point before the end",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}, 0.1,
       {{0, 0}, {8, 0}, {9, 0}}},
      {"a corner is kept", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}, {30, 30}}, 0.1,
       {{0, 0}, {30, 0}, {30, 20}, {30, 30}}},
      {"a zigzag wider than the band stays", {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, 0.5,
       {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}},
      {"the same zigzag inside a wide band", {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, 10,
       {{0, 0}, {3, 1}, {4, 0}}},
      {"two points", {{0, 0}, {5, 5}}, 10, {{0, 0}, {5, 5}}},
      // (2, 0.5) lies exactly V / 2 off the line through the first two points: still inside.
      {"a point on the band edge is inside", {{0, 0}, {1, 0}, {2, 0.5}, {3, 0}}, 1,
       {{0, 0}, {2, 0.5}, {3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotJob = TCMXRecords{};
    PlotJob.Sbp.resize(2);
    PlotJob.SbpCount = 1;
    for (const auto& [x, y] : c.points) {
      PlotJob.Sbp[1].Point.push_back(
          P(static_cast<std::int32_t>(x * 10000), static_cast<std::int32_t>(y * 10000)));
    }
    PlotJob.Sbp[1].PointCount = static_cast<std::int32_t>(c.points.size());
    SimplifyRecord(1, c.v);
    const TCMXOneRecord& r = Rec(1);
    ASSERT_EQ(r.PointCount, static_cast<std::int32_t>(c.kept.size()));
    // The vector is shortened along with the count, so no dropped points remain behind the kept
    // ones.
    ASSERT_EQ(r.Point.size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      SCOPED_TRACE(i);
      // The expected value goes through the same cast as the input, so rounding in the conversion
      // cannot cause a difference.
      EXPECT_EQ(r.Point[i].X, static_cast<std::int32_t>(c.kept[i].first * 10000));
      EXPECT_EQ(r.Point[i].Y, static_cast<std::int32_t>(c.kept[i].second * 10000));
    }
  }
  SimplifyRecord(2, 1);  // no such record: nothing happens
}

TEST(UpdatePointRects, BoundsAndTheEmptyRecord) {
  PlotJob = TCMXRecords{};
  PlotJob.Sbp.resize(3);
  PlotJob.SbpCount = 2;
  PlotJob.Sbp[1].Point = {P(5, -3), P(-7, 9), P(2, 2)};
  PlotJob.Sbp[1].PointCount = 3;
  UpdatePointRects();
  EXPECT_EQ(Rec(1).PointRect.Left, -7);
  EXPECT_EQ(Rec(1).PointRect.Right, 5);
  EXPECT_EQ(Rec(1).PointRect.Bottom, -3);
  EXPECT_EQ(Rec(1).PointRect.Top, 9);
  // A record without points gets an inside-out rectangle. Joining it to another one by minimum and
  // maximum changes nothing.
  EXPECT_EQ(Rec(2).PointRect.Left, 2147483647);
  EXPECT_EQ(Rec(2).PointRect.Bottom, 2147483647);
  EXPECT_EQ(Rec(2).PointRect.Right, -2147483647);
  EXPECT_EQ(Rec(2).PointRect.Top, -2147483647);
}

TEST(BuildColorOrder, GroupsInOrderOfFirstColour) {
  const std::int32_t red = 0x0000FF;
  SetJob({{red, {ClosedSquare(0, 0, 1)}}, {0, {ClosedSquare(10, 10, 2)}}, {red, {ClosedSquare(-5, 3, 1)}}});
  ASSERT_TRUE(LoadPlotJob());
  // The order of these steps matters: flattening makes the points, the rectangles are taken from
  // the points, and the grouping runs last on finished records.
  ASSERT_TRUE(FlattenRecords(4, 0, false, -1));
  UpdatePointRects();
  BuildColorOrder();
  ASSERT_EQ(ColorOrder.Count, 2);
  // Groups, like records, are counted from 1, so two groups need three entries. The shape numbers
  // inside a group start at index 1 as well.
  ASSERT_EQ(ColorOrder.Item.size(), 3u);
  const TCMXColorOneRec& g1 = ColorOrder.Item[1];
  EXPECT_EQ(g1.Color, red);
  ASSERT_EQ(g1.ShapeCount, 2);
  EXPECT_EQ(g1.Shape[1], 1);
  EXPECT_EQ(g1.Shape[2], 3);
  EXPECT_TRUE(g1.Enable);
  // The red group joins the squares at (0, 0) and (-5, 3), each 1 mm wide: X runs from -5 to 1 and
  // Y from 0 to 4.
  EXPECT_EQ(g1.Rect.Left, -50000);
  EXPECT_EQ(g1.Rect.Right, 10000);
  EXPECT_EQ(g1.Rect.Bottom, 0);
  EXPECT_EQ(g1.Rect.Top, 40000);
  const TCMXColorOneRec& g2 = ColorOrder.Item[2];
  EXPECT_EQ(g2.Color, 0);
  ASSERT_EQ(g2.ShapeCount, 1);
  EXPECT_EQ(g2.Shape[1], 2);
  EXPECT_EQ(g2.Rect.Left, 100000);
  EXPECT_EQ(g2.Rect.Top, 120000);

  // With no fill colour the outline colour is the key.
  PlotJob.Sbp[2].ColorOut = red;
  BuildColorOrder();
  ASSERT_EQ(ColorOrder.Count, 1);
  EXPECT_EQ(ColorOrder.Item[1].ShapeCount, 3);
}

}  // namespace
}  // namespace vexa
