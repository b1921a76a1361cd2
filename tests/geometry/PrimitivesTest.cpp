// Value types and numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeometryTestUtil.h"
#include "geometry/NumberRules.h"
#include "geometry/VexaGeometry.h"

namespace vexa {
namespace {

// Feeds literal inputs to the free geometry functions and compares the results with values worked
// out by hand. The tests share no state. Functions that compute a point write it through their
// trailing reference arguments, so a test sets x and y first when it must show that a failed call
// leaves them alone. EXPECT_EQ marks results that must match exactly, while the other checks allow
// for rounding.
constexpr double pi = std::numbers::pi;

TEST(PointAngle, CaseRule) {
  // With equal x only a strictly positive y difference gives pi/2, so coincident points fall to
  // -pi/2, where atan2 would return 0.
  struct Case {
    double x2, y2, expected;
  } cases[] = {
      {0, 0, -pi / 2},      {0, 5, pi / 2},       {0, -5, -pi / 2},    {3, 0, 0.0},
      {-1, 0, pi},          {1, 1, pi / 4},       {-1, 1, 3 * pi / 4}, {1, -1, -pi / 4},
      {-1, -1, -3 * pi / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to (" << c.x2 << ", " << c.y2 << ")");
    EXPECT_DOUBLE_EQ(PointAngle(0, 0, c.x2, c.y2), c.expected);
  }
  // Exact values where the rule gives them without rounding.
  EXPECT_EQ(PointAngle(2, 2, 2, 2), -pi / 2);
  EXPECT_EQ(PointAngle(0, 0, -1, 0), pi);
}

// Millimetres to internal units: truncated, except where float noise sits within 1e-6 of a
// whole number of units.
TEST(TruncUnits, WholeUnitsSurviveFloatNoise) {
  // 9.999999999999993 mm is 99999.99999999993 units, near enough to count as 100000, but 0.00019
  // mm is 1.9 units and is cut to 1.
  struct Case {
    double mm, units;
  } cases[] = {
      {9.999999999999993, 100000},  {-9.999999999999993, -100000}, {0.57, 5700},      {1.13, 11300},
      {4.35, 43500},                {100 - 90.0000000000001, 100000}, {0.00019, 1},   {0.000099, 0},
      {-0.00019, -1},               {1.00009, 10000},             {214748.3647, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mm << " mm");
    EXPECT_EQ(TruncUnits(c.mm), c.units);
  }
  EXPECT_TRUE(std::isnan(TruncUnits(std::nan(""))));
  // 1e308 times 10000 exceeds the range of double, and the infinity is passed on.
  EXPECT_TRUE(std::isinf(TruncUnits(1e308)));
}

TEST(PointDistance, SquaredAndPlain) {
  EXPECT_EQ(PointDistance(0, 0, 3, 4, true), 25.0);
  EXPECT_EQ(PointDistance(0, 0, 3, 4, false), 5.0);
}

TEST(RotatePoint, PolarFormAboutCentre) {
  double x = 0, y = 0;
  // The offset (2, 0) from the centre turns into (0, 2), giving (1, 3).
  RotatePoint(1, 1, 3, 1, pi / 2, x, y);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 3, 1e-12);
  RotatePoint(0, 0, 0, 0, 1.0, x, y);  // the centre stays
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
}

TEST(LineIntersection, CrossingAndParallelThreshold) {
  double x = 7, y = 7;
  ASSERT_TRUE(LineIntersection(0, 0, 10, 10, 0, 10, 10, 0, x, y));
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 5);
  // Beyond the ends of the given points: infinite lines.
  ASSERT_TRUE(LineIntersection(0, 0, 1, 0, 5, 1, 5, 2, x, y));
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 0);
  // Perpendicular but short direction vectors: cross product 1e-4 < 0.001.
  x = y = 7;
  EXPECT_FALSE(LineIntersection(0, 0, 0.01, 0, 1, 0, 1, 0.01, x, y));
  // Both directions are (1, 1), so the cross product is 0.
  EXPECT_FALSE(LineIntersection(0, 0, 1, 1, 0, 1, 1, 2, x, y));
  EXPECT_EQ(x, 7);  // untouched
  EXPECT_EQ(y, 7);
}

TEST(SegmentIntersection, EndsIncludedCollinearIgnored) {
  double x = 0, y = 0;
  ASSERT_TRUE(SegmentIntersection(0, 0, 10, 0, 10, 0, 10, 5, x, y, 0.00001));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  ASSERT_TRUE(SegmentIntersection(0, 0, 10, 10, 0, 10, 10, 0, x, y, 0.00001));
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_FALSE(SegmentIntersection(0, 0, 10, 0, 5, 0, 15, 0, x, y, 0.00001));  // collinear overlap
  EXPECT_FALSE(SegmentIntersection(0, 0, 10, 0, 11, -1, 11, 1, x, y, 0.00001));  // misses the end
}

TEST(BoxesOverlap, TouchingAndMargin) {
  // The order is Left, Top, Right, Bottom, with Top the larger y.
  const TRectDbl a{0, 10, 10, 0};
  EXPECT_TRUE(BoxesOverlap(a, TRectDbl{10, 10, 20, 0}, 0));   // shares an edge
  EXPECT_TRUE(BoxesOverlap(a, TRectDbl{2, 8, 5, 3}, 0));      // inside
  EXPECT_FALSE(BoxesOverlap(a, TRectDbl{10.5, 10, 20, 0}, 0));
  // The gap of 0.5 equals the margin, and the comparison includes equality.
  EXPECT_TRUE(BoxesOverlap(a, TRectDbl{10.5, 10, 20, 0}, 0.5));
  EXPECT_FALSE(BoxesOverlap(a, TRectDbl{0, 30, 10, 20}, 1));  // apart in y only
}

TEST(EmptyBox, WidenedByNothingStaysEmpty) {
  // The limits start inverted, so the first point replaces all four.
  TRectDbl b = EmptyBox();
  EXPECT_EQ(b.Left, 2147483647.0);
  EXPECT_EQ(b.Bottom, 2147483647.0);
  EXPECT_EQ(b.Right, -2147483647.0);
  EXPECT_EQ(b.Top, -2147483647.0);
  WidenBox(b, TNodeSimple{1, 2});
  WidenBox(b, TNodeSimple{-1, 5});
  // Point (1, 2) sets Right and Bottom, then (-1, 5) sets Left and Top.
  EXPECT_EQ(b, (TRectDbl{-1, 5, 1, 2}));
}

TEST(CmykToColor, WhiteBlackAndPrimaries) {
  EXPECT_EQ(CmykToColor(0, 0, 0, 0), 16777215);
  EXPECT_EQ(CmykToColor(0, 0, 0, 255), 0);
  // Full black gives 0 whatever the other inks are.
  EXPECT_EQ(CmykToColor(100, 30, 200, 255), 0);
  // Red sits in the low byte, so cyan leaves that byte 0.
  EXPECT_EQ(CmykToColor(255, 0, 0, 0), 0xFFFF00);  // cyan: no red
  EXPECT_EQ(CmykToColor(0, 255, 255, 0), 255);     // red
}

}  // namespace
}  // namespace vexa
