// Cut order, sorting bands, the greedy chain with its ring relocation, start points and the
// closing overlap, on small hand-made jobs and on random jobs against the plain loops.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "CutOrderReference.h"
#include "plot/PlotCutOrder.h"

namespace vexa {
namespace {

using TPts = std::vector<std::pair<std::int64_t, std::int64_t>>;

constexpr std::int32_t U(double mm) { return static_cast<std::int32_t>(mm * 10000); }

void ResetJob() {
  PlotJob = TCMXRecords{};
  PlotJob.Sbp.resize(1);
  ColorOrder = TCMXColorOrder{};
  ColorOrder.Item.resize(1);
  CutOrder = TOrderType{};
  PlotParams = TParameters{};
  PlotLayout = TPlotLayout{};
  JobRect = TJobRect{};
}

std::int32_t AddRecord(const TPts& pts) {
  TCMXOneRecord r;
  for (const auto& [x, y] : pts) {
    TPoint p;
    p.X = static_cast<std::int32_t>(x);
    p.Y = static_cast<std::int32_t>(y);
    r.Point.push_back(p);
  }
  r.PointCount = static_cast<std::int32_t>(r.Point.size());
  PlotJob.Sbp.push_back(r);
  PlotJob.SbpCount = static_cast<std::int32_t>(PlotJob.Sbp.size()) - 1;
  return PlotJob.SbpCount;
}

void AddGroup(const std::vector<std::int32_t>& records, bool enable = true) {
  TCMXColorOneRec g;
  g.Shape.push_back(0);
  for (const std::int32_t r : records) g.Shape.push_back(r);
  g.ShapeCount = static_cast<std::int32_t>(records.size());
  g.Enable = enable;
  ColorOrder.Item.push_back(g);
  ColorOrder.Count = static_cast<std::int32_t>(ColorOrder.Item.size()) - 1;
}

// One group of every record, CutOrder filled, rectangles and JobRect from the points.
void PrepareAll() {
  std::vector<std::int32_t> all;
  for (std::int32_t r = 1; r <= PlotJob.SbpCount; ++r) all.push_back(r);
  AddGroup(all);
  InitCutOrder();
  UpdatePointRects();
  JobRect = EmptyJobRect();
  ComputeJobRect();
}

std::vector<std::int32_t> Order() {
  return std::vector<std::int32_t>(CutOrder.Item.begin() + 1, CutOrder.Item.begin() + 1 + CutOrder.Count);
}

TPts Points(std::int32_t r) {
  TPts out;
  const TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(r)];
  for (std::int32_t i = 0; i < rec.PointCount; ++i) out.emplace_back(rec.Point[static_cast<std::size_t>(i)].X, rec.Point[static_cast<std::size_t>(i)].Y);
  return out;
}

// A small closed square whose lower left corner is at (x, y) mm.
TPts Square(double x, double y, double side = 2) {
  return {{U(x), U(y)}, {U(x + side), U(y)}, {U(x + side), U(y + side)}, {U(x), U(y + side)}, {U(x), U(y)}};
}

// -------------------------------------------------------------------------------------------

TEST(CutOrderInit, EnabledGroupsInGroupOrderAndQualityTolerance) {
  ResetJob();
  for (int i = 0; i < 5; ++i) AddRecord(Square(i * 10, 0));
  AddGroup({4, 2});
  AddGroup({1}, false);
  AddGroup({5, 3});
  StartPD = false;
  SortFailed = true;
  JobRect = TJobRect{1, 2, 3, 4};
  PlotParams.CurveQualityCombo = 3;
  InitCutOrder();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{4, 2, 5, 3}));
  EXPECT_EQ(CutOrder.Item[0], 0);
  EXPECT_TRUE(StartPD);
  EXPECT_FALSE(SortFailed);
  EXPECT_EQ(JobRect.Left, 2147483647);
  EXPECT_EQ(JobRect.Top, -2147483647);
  EXPECT_EQ(PlotParams.CurveQualityVal, 0.5);

  const double expected[5] = {0.025, 0.05, 0.1, 0.5, 1.0};
  for (int q = 0; q < 5; ++q) {
    PlotParams.CurveQualityCombo = q;
    InitCutOrder();
    EXPECT_EQ(PlotParams.CurveQualityVal, expected[q]) << q;
  }

  for (std::size_t g = 1; g < ColorOrder.Item.size(); ++g) ColorOrder.Item[g].Enable = false;
  InitCutOrder();
  EXPECT_EQ(CutOrder.Count, 0);
  EXPECT_EQ(CutOrder.Item.size(), 1u);
}

TEST(CutOrderSort, BlockOrdersByBandKeepingOrderInsideABand) {
  struct TCase {
    const char* Name;
    std::vector<double> Bottoms;  // mm, one square per entry
    double BandMM;
    std::int32_t Mode;
    std::vector<std::int32_t> Expected;
  };
  const std::vector<TCase> cases = {
      {"three bands", {50, 250, 120}, 100, 1, {1, 3, 2}},
      {"one band keeps order", {150, 120, 50}, 100, 1, {3, 1, 2}},
      {"band height zero", {250, 50}, 0, 1, {1, 2}},
      {"sorting off", {250, 50}, 100, 0, {1, 2}},
      {"single record", {250}, 100, 1, {1}},
      {"band boundary belongs upward", {100, 99.9999, 0}, 100, 1, {2, 3, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetJob();
    for (std::size_t i = 0; i < c.Bottoms.size(); ++i) AddRecord(Square(static_cast<double>(i) * 3, c.Bottoms[i]));
    PrepareAll();
    PlotParams.SortCombo = c.Mode;
    PlotLayout.BlockHeight = c.BandMM * 10000;
    SortCutOrder();
    EXPECT_EQ(Order(), c.Expected);
  }
}

TEST(CutOrderSort, OptimizedBandsKeepPairsAndChainFromThePreviousEnd) {
  ResetJob();
  // Band 0: two records, kept as they are although the second is nearer to the origin.
  AddRecord(Square(50, 10));  // 1
  AddRecord(Square(1, 10));   // 2
  // Band 1 (100 .. 200 mm): three open records; the chain starts nearest to the origin because
  // a band of two moves nothing, then follows the ends.
  AddRecord({{U(80), U(150)}, {U(90), U(150)}});   // 3
  AddRecord({{U(10), U(110)}, {U(70), U(150)}});   // 4: nearest to (0, 0), ends near 3's start
  AddRecord({{U(95), U(150)}, {U(5), U(190)}});    // 5
  // Band 2: three records; the chain starts nearest to the end of 5 (the last greedy choice).
  AddRecord({{U(100), U(210)}, {U(101), U(210)}});  // 6
  AddRecord({{U(6), U(205)}, {U(7), U(205)}});      // 7
  AddRecord({{U(50), U(205)}, {U(51), U(205)}});    // 8
  PrepareAll();
  PlotParams.SortCombo = 2;
  PlotLayout.BlockHeight = 100 * 10000;
  SortCutOrder();
  EXPECT_FALSE(SortFailed);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2, 4, 3, 5, 7, 8, 6}));
}

TEST(CutOrderSort, GreedyTieGoesToTheLaterMember) {
  ResetJob();
  // Three starts at the same distance from the origin; the last in band order wins, then the
  // nearest to its end.
  AddRecord({{U(3), U(4)}, {U(3), U(4.5)}});    // 1, distance 5
  AddRecord({{U(4), U(3)}, {U(4.5), U(3)}});    // 2, distance 5
  AddRecord({{U(5), U(0)}, {U(5.5), U(0)}});    // 3, distance 5: chosen first
  AddRecord({{U(5), U(20)}, {U(5), U(21)}});    // 4
  std::vector<std::int32_t> members = {1, 2, 3, 4};
  std::int64_t px = 0, py = 0;
  const std::vector<std::int32_t> chain = GreedyChain(members, px, py);
  EXPECT_EQ(chain, (std::vector<std::int32_t>{3, 2, 1, 4}));
  EXPECT_EQ(px, U(5));
  EXPECT_EQ(py, U(21));
}

TEST(CutOrderSort, RecordOutsideTheBandsLeavesTheOrder) {
  ResetJob();
  AddRecord(Square(0, 150));
  AddRecord(Square(0, 10));
  AddRecord(Square(10, 10));
  PrepareAll();
  PlotParams.SortCombo = 2;
  PlotLayout.BlockHeight = 100 * 10000;
  JobRect.Top = U(50);  // the first record's band lies beyond the last band
  SortCutOrder();
  EXPECT_TRUE(SortFailed);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2, 3}));
  // A record listed twice is not placed exactly once: the order stays although the chain
  // would start at record 3, the nearest to the origin.
  ResetJob();
  AddRecord(Square(20, 10));
  AddRecord(Square(10, 10));
  AddRecord(Square(0, 10));
  AddGroup({1, 2, 1, 3});
  InitCutOrder();
  UpdatePointRects();
  JobRect = EmptyJobRect();
  ComputeJobRect();
  PlotParams.SortCombo = 2;
  PlotLayout.BlockHeight = 100 * 10000;
  SortCutOrder();
  EXPECT_TRUE(SortFailed);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2, 1, 3}));
  // A band height below one unit has no bands: nothing changes.
  ResetJob();
  AddRecord(Square(0, 150));
  AddRecord(Square(0, 10));
  PrepareAll();
  PlotParams.SortCombo = 2;
  PlotLayout.BlockHeight = 0.5;
  SortCutOrder();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
}

TEST(CutOrderSort, RelocationMovesAStrayRecordNextToItsNeighbour) {
  ResetJob();
  // Short strokes along a row; the chain took stroke 4 last although it fits between 2 and 3.
  AddRecord({{U(0), U(1)}, {U(1), U(1)}});    // 1
  AddRecord({{U(2), U(1)}, {U(3), U(1)}});    // 2
  AddRecord({{U(6), U(1)}, {U(7), U(1)}});    // 3
  AddRecord({{U(4), U(1)}, {U(5), U(1)}});    // 4
  AddRecord({{U(8), U(1)}, {U(9), U(1)}});    // 5
  AddRecord({{U(10), U(1)}, {U(11), U(1)}});  // 6
  const std::vector<std::int32_t> chain = {1, 2, 3, 5, 6, 4};
  const std::vector<std::int32_t> ring = OptimizeRing(chain);
  EXPECT_EQ(ring, (std::vector<std::int32_t>{1, 2, 4, 3, 5, 6}));
  EXPECT_EQ(ring, reference::RingOrder(chain));
  // Two records and fewer come back as they are.
  EXPECT_EQ(OptimizeRing({6, 1}), (std::vector<std::int32_t>{6, 1}));
  // At the limit the greedy order stays.
  std::vector<std::int32_t> big;
  for (int i = 0; i < RelocationLimit; ++i) big.push_back(AddRecord({{U(i % 7), U(i % 5)}, {U(i % 3), U(i % 11)}}));
  EXPECT_EQ(OptimizeRing(big), big);
  big.pop_back();
  EXPECT_NE(OptimizeRing(big), big);
}

// Random jobs on a coarse grid, so that equal distances and equal start points are common.
void RandomJob(std::mt19937& rng, int records, int grid, std::int32_t cell) {
  ResetJob();
  std::uniform_int_distribution<int> coord(0, grid);
  std::uniform_int_distribution<int> len(1, 4);
  std::uniform_int_distribution<int> coin(0, 3);
  for (int i = 0; i < records; ++i) {
    TPts pts;
    const int n = len(rng) + 1;
    for (int k = 0; k < n; ++k) pts.emplace_back(static_cast<std::int64_t>(coord(rng)) * cell, static_cast<std::int64_t>(coord(rng)) * cell);
    if (coin(rng) == 0) pts.push_back(pts.front());
    AddRecord(pts);
  }
  std::vector<std::int32_t> a, b;
  for (std::int32_t r = 1; r <= PlotJob.SbpCount; ++r) (r % 3 == 0 ? b : a).push_back(r);
  AddGroup(a);
  AddGroup(b);
  InitCutOrder();
  UpdatePointRects();
  JobRect = EmptyJobRect();
  ComputeJobRect();
}

TEST(CutOrderSort, FastOrdersEqualThePlainLoopsOnRandomJobs) {
  struct TCase {
    int Records, Grid;
    std::int32_t Cell;
    double BandMM;
  };
  // Small bands (relocated), bands around the 400 limit, one huge band, duplicates galore, far
  // more bands than records.
  const std::vector<TCase> cases = {{30, 6, 10000, 2}, {200, 40, 5000, 5}, {900, 20, 10000, 500},
                                    {1500, 300, 1000, 7}, {800, 3, 20000, 100}, {2500, 1000, 137, 0.9},
                                    {40, 1000, 137, 0.01}};
  std::mt19937 rng(20261222);
  for (const TCase& c : cases) {
    for (int mode = 1; mode <= 2; ++mode) {
      for (int rep = 0; rep < 3; ++rep) {
        SCOPED_TRACE(testing::Message() << c.Records << " records, band " << c.BandMM << " mm, mode " << mode << ", rep " << rep);
        RandomJob(rng, c.Records, c.Grid, c.Cell);
        PlotParams.SortCombo = mode;
        PlotLayout.BlockHeight = c.BandMM * 10000;
        const TOrderType start = CutOrder;
        reference::SortCutOrderPlain();
        const std::vector<std::int32_t> plain = Order();
        CutOrder = start;
        SortCutOrder();
        EXPECT_FALSE(SortFailed);
        ASSERT_EQ(Order(), plain);
      }
    }
  }
}

// Many small bands of points on coarse grids (duplicate starts, equal distances, records that
// end where others start), also far out where the squared distances round: the chain and the
// relocation through the point tree pick what the scans pick, ties included.
TEST(CutOrderSort, TreeSearchesEqualTheScansOnSmallRandomBands) {
  struct TCase {
    int Grid;
    std::int64_t Cell, Offset;
  };
  const std::vector<TCase> cases = {{2, 10000, 0}, {5, 3000, 0}, {40, 700, 0}, {6, 715827882, -2147483647},
                                    {30, 3, 2147483600LL - 90}};
  std::mt19937 rng(20261225);
  std::uniform_int_distribution<int> size(1, 300);
  for (const TCase& c : cases) {
    std::uniform_int_distribution<int> coord(0, c.Grid);
    auto at = [&] { return c.Offset + coord(rng) * c.Cell; };
    for (int rep = 0; rep < 60; ++rep) {
      SCOPED_TRACE(testing::Message() << "grid " << c.Grid << " cell " << c.Cell << " rep " << rep);
      ResetJob();
      const int n = size(rng);
      std::vector<std::int32_t> members;
      for (int i = 0; i < n; ++i) {
        TPts pts = {{at(), at()}, {at(), at()}};
        if (i % 4 == 0) pts.push_back(pts.front());
        members.push_back(AddRecord(pts));
      }
      std::shuffle(members.begin(), members.end(), rng);
      std::int64_t px = at(), py = at();
      std::int64_t rx = px, ry = py;
      const std::vector<std::int32_t> chain = GreedyChain(members, px, py);
      ASSERT_EQ(chain, reference::GreedyScan(members, rx, ry));
      EXPECT_EQ(px, rx);
      EXPECT_EQ(py, ry);
      if (n > 2) {
        ASSERT_EQ(OptimizeRing(chain), reference::RingOrder(chain));
      }
    }
  }
}

// -------------------------------------------------------------------------------------------

// Starts chosen block by block on the cores equal the record-by-record loop: closed outlines
// of random edges (many of one direction, some shorter than the shift needs), open paths, closed
// records of one and two points, records cut twice, in every mode and on one core and on all.
TEST(CutOrderStartPoints, ChosenInBlocksEqualsTheLoopOverRecords) {
  std::mt19937 rng(20261225);
  std::uniform_int_distribution<int> kind(0, 9), edges(3, 40), step(-4, 4), unit(1, 30000);
  auto job = [&](int records, bool twice) {
    ResetJob();
    for (int i = 0; i < records; ++i) {
      const std::int64_t x0 = U((i % 60) * 12.0), y0 = U((i / 60) * 15.0);
      TPts pts{{x0, y0}};
      const int k = kind(rng);
      if (k == 0) {
        pts.push_back({x0, y0});
      } else if (k > 1) {
        for (int e = edges(rng); e > 0; --e) {
          // Steps of whole directions make many edges point the same way.
          const std::int64_t len = k == 2 ? 3000 : unit(rng);
          pts.push_back({pts.back().first + step(rng) * len, pts.back().second + step(rng) * len});
        }
        if (k != 3) pts.push_back(pts.front());
      }
      AddRecord(pts);
    }
    PrepareAll();
    if (twice) {
      for (std::int32_t r = 5; r <= PlotJob.SbpCount; r += 97) CutOrder.Item.push_back(r);
      CutOrder.Count = static_cast<std::int32_t>(CutOrder.Item.size()) - 1;
    }
    std::shuffle(CutOrder.Item.begin() + 1, CutOrder.Item.end(), rng);
    // A record cut twice comes first: its first cut takes the starting reference.
    if (twice) std::iter_swap(CutOrder.Item.begin() + 1, std::find(CutOrder.Item.begin() + 1, CutOrder.Item.end(), 5));
  };
  for (const int records : {40, 3000}) {
    for (const bool twice : {false, true}) {
      for (int mode = 0; mode < 6; ++mode) {
        for (const bool allCores : {false, true}) {
          SCOPED_TRACE(testing::Message() << records << " records, twice " << twice << ", mode " << mode << ", all cores " << allCores);
          job(records, twice);
          const TCMXRecords before = PlotJob;
          const TOrderType order = CutOrder;
          PlotParams.ChangeFirstPointCombo = mode < 4 ? 1 : 2;
          PlotParams.ChangeFirstPointAngleCombo = mode % 3;
          PlotParams.RotateAxis = mode != 3;
          reference::ChooseStartPointsPlain();
          const TCMXRecords plain = PlotJob;
          PlotJob = before;
          CutOrder = order;
          cpu_set_t all, one;
          sched_getaffinity(0, sizeof all, &all);
          CPU_ZERO(&one);
          CPU_SET(sched_getcpu(), &one);
          if (!allCores) sched_setaffinity(0, sizeof one, &one);
          ChooseStartPoints();
          sched_setaffinity(0, sizeof all, &all);
          for (std::int32_t r = 1; r <= PlotJob.SbpCount; ++r) {
            ASSERT_EQ(Points(r), [&] {
              TPts out;
              const TCMXOneRecord& rec = plain.Sbp[static_cast<std::size_t>(r)];
              for (std::int32_t i = 0; i < rec.PointCount; ++i) out.emplace_back(rec.Point[static_cast<std::size_t>(i)].X, rec.Point[static_cast<std::size_t>(i)].Y);
              return out;
            }()) << "record " << r;
          }
        }
      }
    }
  }
}

TEST(CutOrderStartPoints, ByAngleRotatesToTheEdgeAlongTheReferenceAndShiftsTheStart) {
  ResetJob();
  // Counter-clockwise 20 x 10 mm rectangle from its lower left corner.
  const std::int32_t r = AddRecord({{0, 0}, {U(20), 0}, {U(20), U(10)}, {0, U(10)}, {0, 0}});
  const std::int32_t open = AddRecord({{U(40), 0}, {U(40), U(30)}});
  PrepareAll();
  PlotParams.ChangeFirstPointCombo = 1;
  PlotParams.RotateAxis = false;  // reference pi/2: the right edge runs upward
  ChooseStartPoints();
  // Lower right corner first, then half way up the right edge (E = 100001, G = 50000).
  EXPECT_EQ(Points(r), (TPts{{U(20), 49999}, {U(20), U(10)}, {0, U(10)}, {0, 0}, {U(20), 0}, {U(20), 49999}}));
  EXPECT_EQ(Points(open), (TPts{{U(40), 0}, {U(40), U(30)}}));
}

TEST(CutOrderStartPoints, ByAngleShiftDependsOnTheFirstSegment) {
  struct TCase {
    std::int32_t Side;  // internal units
    std::int64_t ExpectedX;  // new start on the bottom edge
    bool Shifted;
  };
  const std::vector<TCase> cases = {
      {10000, 0, false},      // exactly 1 mm: not longer than 1 mm
      {200000, 49999, true},  // 20 mm: at most 5 mm, truncated
      {40000, 19999, true},   // 4 mm: G / E just below one half
      {10001, 5000, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Side);
    ResetJob();
    const std::int32_t s = c.Side;
    const std::int32_t r = AddRecord({{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}});
    PrepareAll();
    PlotParams.ChangeFirstPointCombo = 1;
    PlotParams.RotateAxis = true;  // reference 0: the bottom edge already starts
    ChooseStartPoints();
    const TPts pts = Points(r);
    if (!c.Shifted) {
      EXPECT_EQ(pts.size(), 5u);
      EXPECT_EQ(pts.front(), (std::pair<std::int64_t, std::int64_t>{0, 0}));
    } else {
      ASSERT_EQ(pts.size(), 6u);
      EXPECT_EQ(pts.front(), (std::pair<std::int64_t, std::int64_t>{c.ExpectedX, 0}));
      EXPECT_EQ(pts.back(), pts.front());
      EXPECT_EQ(pts[4], (std::pair<std::int64_t, std::int64_t>{0, 0}));
    }
  }
}

TEST(CutOrderStartPoints, ByAngleOneMillimetreDiagonalAwayFromTheOriginIsNotShifted) {
  // A 0.6 x 0.8 mm first segment: its length is taken from the coordinate differences, exactly
  // 1 mm wherever it lies (the difference of the two positions in mm would come out longer).
  ResetJob();
  const std::int64_t x = 123457, y = 98765;
  const TPts path = {{x, y}, {x + 6000, y + 8000}, {x - 20000, y + 8000}, {x, y}};
  const std::int32_t r = AddRecord(path);
  PrepareAll();
  PlotParams.ChangeFirstPointCombo = 1;
  PlotParams.RotateAxis = false;  // reference pi/2: the first segment is the nearest direction
  ChooseStartPoints();
  EXPECT_EQ(Points(r), path);
}

TEST(CutOrderStartPoints, ByAngleReferenceFollowsTheMode) {
  // Two identical clockwise squares from their lower left corner (up, right, down, left).
  // The first uses the start reference; the second the reference the mode leaves behind.
  struct TCase {
    const char* Name;
    std::int32_t AngleMode;
    bool Rotate;
    std::pair<std::int64_t, std::int64_t> FirstStart, SecondStart;
  };
  const std::int32_t s = U(1);  // 1 mm sides: no start shift, only the rotation shows
  const std::vector<TCase> cases = {
      {"auto follows the last segment", 0, true, {0, s}, {0, 0}},
      {"fixed 0", 1, true, {0, s}, {0, s}},
      {"fixed 90", 2, true, {0, s}, {0, 0}},
      {"fixed 90 from pi/2", 2, false, {0, 0}, {0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetJob();
    const std::int32_t a = AddRecord({{0, 0}, {0, s}, {s, s}, {s, 0}, {0, 0}});
    const std::int32_t b = AddRecord({{0, 0}, {0, s}, {s, s}, {s, 0}, {0, 0}});
    PrepareAll();
    PlotParams.ChangeFirstPointCombo = 1;
    PlotParams.ChangeFirstPointAngleCombo = c.AngleMode;
    PlotParams.RotateAxis = c.Rotate;
    ChooseStartPoints();
    EXPECT_EQ(Points(a).front(), c.FirstStart);
    EXPECT_EQ(Points(b).front(), c.SecondStart);
    EXPECT_EQ(Points(a).back(), c.FirstStart);
  }
}

TEST(CutOrderStartPoints, ByDistanceStartsNearestThePreviousEndWithoutShift) {
  ResetJob();
  const std::int32_t open = AddRecord({{0, 0}, {U(45), U(25)}});
  const std::int32_t r = AddRecord({{0, 0}, {U(20), 0}, {U(20), U(10)}, {0, U(10)}, {0, 0}});
  const std::int32_t q = AddRecord({{U(30), U(30)}, {U(32), U(30)}, {U(32), U(32)}, {U(30), U(30)}});
  PrepareAll();
  PlotParams.ChangeFirstPointCombo = 2;
  ChooseStartPoints();
  EXPECT_EQ(Points(open), (TPts{{0, 0}, {U(45), U(25)}}));
  // Nearest corner to (45, 25): the upper right one.
  EXPECT_EQ(Points(r), (TPts{{U(20), U(10)}, {0, U(10)}, {0, 0}, {U(20), 0}, {U(20), U(10)}}));
  // From the rectangle's end (20, 10) the triangle's nearest point is its first: unchanged.
  EXPECT_EQ(Points(q), (TPts{{U(30), U(30)}, {U(32), U(30)}, {U(32), U(32)}, {U(30), U(30)}}));
}

TEST(CutOrderStartPoints, ByDistanceRotationKeepsThePathForEveryStart) {
  const TPts ring = {{0, 0}, {U(9), U(1)}, {U(14), U(6)}, {U(12), U(13)}, {U(5), U(15)}, {U(-2), U(11)}, {U(-4), U(4)}, {0, 0}};
  for (std::int32_t c = 0; c + 1 < static_cast<std::int32_t>(ring.size()); ++c) {
    SCOPED_TRACE(c);
    ResetJob();
    AddRecord({{U(50), U(50)}, ring[static_cast<std::size_t>(c)]});  // ends on vertex c
    const std::int32_t r = AddRecord(ring);
    PrepareAll();
    PlotParams.ChangeFirstPointCombo = 2;
    ChooseStartPoints();
    TPts expected;
    for (std::size_t k = static_cast<std::size_t>(c); k < ring.size(); ++k) expected.push_back(ring[k]);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(c); ++k) expected.push_back(ring[k]);
    EXPECT_EQ(Points(r), c == 0 ? ring : expected);
  }
}

TEST(CutOrderOverlap, RunsPastTheStartByTheOverlapLength) {
  struct TCase {
    const char* Name;
    TPts Path;
    double Overlap;
    std::int32_t Passes;
    bool Close;
    TPts Appended;
  };
  const TPts square = {{0, 0}, {U(10), 0}, {U(10), U(10)}, {0, U(10)}, {0, 0}};
  // A closed path of 1 mm steps.
  const TPts steps = {{0, 0}, {U(1), 0}, {U(2), 0}, {U(3), 0}, {U(3), U(5)}, {0, 0}};
  const std::vector<TCase> cases = {
      {"3 mm on a 10 mm side", square, 3, 1, true, {{U(3), 0}}},
      {"two passes", square, 3, 2, true, {}},
      {"switched off", square, 3, 1, false, {}},
      {"zero length", square, 0, 1, true, {}},
      {"across whole segments", steps, 2.5, 1, true, {{U(1), 0}, {U(2), 0}, {U(2.5), 0}}},
      {"one segment short past 1/1.1", steps, 2.1, 1, true, {{U(1), 0}, {U(2), 0}}},
      {"open path", {{0, 0}, {U(10), 0}}, 3, 1, true, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetJob();
    const std::int32_t r = AddRecord(c.Path);
    PrepareAll();
    PlotParams.CloseCurve = c.Close;
    PlotParams.CloseCurveVal = c.Overlap;
    PlotLayout.PassCount = c.Passes;
    AddClosingOverlap();
    TPts expected = c.Path;
    expected.insert(expected.end(), c.Appended.begin(), c.Appended.end());
    EXPECT_EQ(Points(r), expected);
    EXPECT_EQ(PlotJob.Sbp[static_cast<std::size_t>(r)].PointCount, static_cast<std::int32_t>(expected.size()));
  }
}

TEST(CutOrderTravel, MeasuresFromLastPointToFirstPointInMM) {
  ResetJob();
  const std::int32_t a = AddRecord({{0, 0}, {U(3), 0}});
  const std::int32_t b = AddRecord({{U(3), U(4)}, {U(10), U(10)}});
  EXPECT_DOUBLE_EQ(TravelDistance(a, b), 4.0);
  EXPECT_NEAR(TravelDistance(b, a), std::sqrt(200.0), 1e-12);
  EXPECT_TRUE(IsClosedRecord(PlotJob.Sbp[static_cast<std::size_t>(AddRecord(Square(0, 0)))]));
  EXPECT_FALSE(IsClosedRecord(PlotJob.Sbp[static_cast<std::size_t>(a)]));
}

}  // namespace
}  // namespace vexa
