// The HPGL writer and the placement steps, on plot jobs built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plot/PlotPLTGenerator.h"

namespace fs = std::filesystem;
using namespace vexa;

namespace {

using Path = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Binary mode keeps "\r\n" as it is. A file that cannot be opened gives an empty string, so
// callers that care check for it first.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with tests/data/plot/<name>.expected.txt; writes <name>.actual.txt on a mismatch.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const fs::path dir = fs::path(VEXA_TEST_DATA_DIR) / "plot";
  const fs::path expectedFile = dir / (name + ".expected.txt");
  const fs::path actualFile = dir / (name + ".actual.txt");
  // A failed ASSERT returns from this helper only; the calling test goes on with its next
  // statement.
  ASSERT_TRUE(fs::exists(expectedFile)) << expectedFile;
  const std::string expected = ReadBytes(expectedFile);
  if (expected != actual) {
    std::ofstream(actualFile, std::ios::binary) << actual;
    ADD_FAILURE() << "output differs from " << expectedFile << ", written to " << actualFile << "\nexpected:\n"
                  << expected << "\nactual:\n"
                  << actual;
  } else {
    // Clears the file that an earlier failing run may have left, so an actual file on disk belongs
    // to a current mismatch.
    fs::remove(actualFile);
  }
}

// Recomputes the bounding rectangle of each record from 1 on. A record without points keeps the
// inverted seed, with left above right, which marks it as empty.
void UpdateRects() {
  for (std::size_t r = 1; r < PlotJob.Sbp.size(); ++r) {
    TCMXOneRecord& rec = PlotJob.Sbp[r];
    rec.PointRect = TCMXRect{2147483647, -2147483647, 2147483647, -2147483647};
    for (const TPoint& p : rec.Point) {
      rec.PointRect.Left = std::min(rec.PointRect.Left, p.X);
      rec.PointRect.Right = std::max(rec.PointRect.Right, p.X);
      rec.PointRect.Bottom = std::min(rec.PointRect.Bottom, p.Y);
      rec.PointRect.Top = std::max(rec.PointRect.Top, p.Y);
    }
  }
}

// The plot code works on globals, so each test starts from a full reset. Tests that loop over
// cases call SetUp() again, since otherwise the paths and settings of the last case would still be
// in the job.
class PlotWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    PlotJob = TCMXRecords{};
    PlotJob.Sbp.resize(1);
    CutOrder = TOrderType{};
    PlotLayout = TPlotLayout{};
    JobRect = TJobRect{};
    StartPD = true;
    CutLength = 0;
    LastLogX = LastLogY = 0;
    PlotParams = TParameters{};
    // The expected texts rely on a comma between the numbers and on drawing X staying plotter X.
    PlotParams.HPGL.DEV = ",";
    PlotParams.RotateAxis = false;
  }

  // Appends a record with these points (internal units) to the job and to the order.
  static std::int32_t Add(const Path& points) {
    TCMXOneRecord rec;
    for (const auto& [x, y] : points) rec.Point.push_back(TPoint{x, y});
    rec.PointCount = static_cast<std::int32_t>(rec.Point.size());
    PlotJob.Sbp.push_back(rec);
    // Record 0 is a placeholder, so this value is the record count and also the index of the
    // record just added, which goes into the order and back to the caller.
    PlotJob.SbpCount = static_cast<std::int32_t>(PlotJob.Sbp.size()) - 1;
    CutOrder.Item.push_back(PlotJob.SbpCount);
    CutOrder.Count = PlotJob.SbpCount;
    return PlotJob.SbpCount;
  }

  // The placement steps in pipeline order.
  static void Place() {
    // The order matters: NormalizeLayout needs the measured job rectangle and changes the points,
    // which makes all rectangles stale. They are measured again, this time from the origin seed,
    // before PlaceOnMedia.
    UpdateRects();
    JobRect = EmptyJobRect();
    ComputeJobRect();
    NormalizeLayout();
    UpdateRects();
    JobRect = OriginJobRect();
    ComputeJobRect();
    PlaceOnMedia();
  }

  static std::string Write() {
    TPltStringSink sink;
    WritePlt(sink);
    return sink.Text();
  }

  static std::string PlaceAndWrite() {
    Place();
    return Write();
  }

  // Records count from 1 but points from 0. The reference points into the job's vectors, so do not
  // hold it across an Add.
  static const TPoint& PointOf(std::int32_t record, std::size_t i) { return PlotJob.Sbp[record].Point[i]; }
};

// A closed 10 mm square at 10000 units per millimetre; the fifth point repeats the first.
const Path Square10 = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}};

TEST_F(PlotWriter, SquareOnePointPerCommand) {
  Add(Square10);
  ExpectGolden("square_pd", PlaceAndWrite());
}

TEST_F(PlotWriter, SquareOneCommandPerPath) {
  // The first pen-down point opens a PD command, further points are appended to it after DEV, and
  // the next pen-up closes it.
  PlotParams.OneComandPerCurve = true;
  Add(Square10);
  ExpectGolden("square_ocpc", PlaceAndWrite());
}

TEST_F(PlotWriter, TwoPassesRepeatThePathWithoutLifting) {
  // The square ends where it starts, so the second pass begins at the current position and needs
  // no pen-up move.
  PlotLayout.PassCount = 2;
  Add(Square10);
  ExpectGolden("square_two_passes", PlaceAndWrite());
}

TEST_F(PlotWriter, NegativeCoordinatesTruncateTowardZero) {
  // The 1000 unit margin and this shift put the start at -300, and -300 / 250 gives -1; rounding
  // down would give -2.
  PlotLayout.ShiftX = -1300;
  PlotLayout.ShiftY = -1300;
  Add({{0, 0}, {100000, 0}});
  ExpectGolden("negative_shift", PlaceAndWrite());
}

TEST_F(PlotWriter, KnifeOffsetArcs) {
  struct Case {
    const char* golden;
    Path path;
  };
  // The 20 degree path stays below the turn limit of 30 degrees (pi/6), while the 90 and 180
  // degree paths go beyond it. Its last point is (100000 + 93969, 34202) after truncation.
  const double c20 = std::cos(20 * 3.141592653589793 / 180), s20 = std::sin(20 * 3.141592653589793 / 180);
  const std::vector<Case> cases = {
      {"knife_turn90", {{0, 0}, {100000, 0}, {100000, 100000}}},
      {"knife_turn180", {{0, 0}, {100000, 0}, {0, 0}}},
      {"knife_turn20",
       {{0, 0}, {100000, 0}, {100000 + static_cast<std::int32_t>(100000 * c20), static_cast<std::int32_t>(100000 * s20)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    SetUp();
    PlotParams.KnifeOffset = 0.25;
    PlotParams.ChangeFirstPointAngleCombo = 1;  // knife starts pointing along +X: no swivel at the start
    Add(c.path);
    ExpectGolden(c.golden, PlaceAndWrite());
  }
}

TEST_F(PlotWriter, FirstCornerAfterPenUpUsesReducedRadius) {
  PlotParams.KnifeOffset = 0.1;
  Add(Square10);
  ExpectGolden("knife_first_corner", PlaceAndWrite());
}

TEST_F(PlotWriter, CropMarkFileBytes) {
  PlotParams.CropMark = 1;
  // Must run after CropMark is set and before placement, because it changes the parameters that
  // the later steps read.
  ApplyCropMarkOverrides(PlotParams);
  Add({{0, 0}, {1000000, 0}, {1000000, 500000}, {0, 500000}, {0, 0}});
  // The centre of this square is 3 mm from the left and lower edges, inside the 6 mm zone both
  // ways. The next one is also 3 mm from the left but 25 mm up, so it is no corner.
  Add({{20000, 20000}, {40000, 20000}, {40000, 40000}, {20000, 40000}, {20000, 20000}});  // corner zone: dropped
  Add({{20000, 240000}, {40000, 240000}, {40000, 260000}, {20000, 260000}, {20000, 240000}});  // mid-height: kept
  ExpectGolden("cropmark", PlaceAndWrite());
}

TEST_F(PlotWriter, CropMarkPartsHaveTheirFixedSizes) {
  TJobRect r;
  r.Right = 1001000;
  r.Top = 501000;
  const std::string header = CropMarkHeader(r);
  // The last two numbers fit the 100 x 50 mm job: 4000 x 2000 plotter units less 200 on each side
  // is 3600 x 1600.
  const std::string frame = "200,200,3600,1600,4";
  ASSERT_NE(header.find(frame), std::string::npos);
  // The frame is the part whose length depends on the job, so the rest of the header has to add up
  // to a fixed 72 bytes.
  EXPECT_EQ(header.size(), 39u + frame.size() + 33u);
  // The E is spelled \x45 because a hex escape takes in every hex digit after it, and \x1BE would
  // be read as a single character.
  EXPECT_EQ(header.substr(0, 3), std::string("\x1B\x45\x1B"));
  EXPECT_EQ(header.substr(header.size() - 2), std::string("\x03;"));
  EXPECT_EQ(CropMarkTrailer().size(), 49u);
}

TEST_F(PlotWriter, KnifeLeadsPenDownPointsAlongTheSegment) {
  PlotParams.KnifeOffset = 0.25;
  // The knife already points along the segment, so no swivel points come between the start and the
  // end. The y value stays at (1000 + 2500) / 250 = 14, as a horizontal segment gets no lead
  // sideways.
  PlotParams.ChangeFirstPointAngleCombo = 1;
  Add({{0, 0}, {400000, 0}});
  const std::string text = PlaceAndWrite();
  // 40 mm + margin 0.35 mm + lead 0.25 mm = 406000 units = 1624 plotter units.
  EXPECT_NE(text.find("\r\nPD1624,14;\r\n"), std::string::npos) << text;
}

TEST_F(PlotWriter, WritePointForms) {
  struct Case {
    bool ocpc;
    bool startPD;
    bool penDown;
    std::int64_t x, y;
    const char* line;
    bool startAfter;
  };
  // Coordinates are divided by 250 and truncated toward zero: -300 gives -1, -249 gives 0 and 749
  // gives 2. With one command per curve a pen-up first ends the open PD, hence the leading ";".
  const std::vector<Case> cases = {
      {false, true, true, 1000, 2000, "PD4,8;\r\n", true},
      {false, false, false, -300, -249, "PU-1,0;\r\n", true},
      {false, true, false, -500, 749, "PU-2,2;\r\n", true},
      {true, true, true, 1000, 2000, "PD4,8\r\n", false},
      {true, false, true, 1000, -2000, ",4,-8\r\n", false},
      {true, false, false, 250, 250, ";PU1,1;\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PlotParams.OneComandPerCurve = c.ocpc;
    StartPD = c.startPD;
    TPltStringSink sink;
    TPltWriter w(sink, PlotParams);
    w.WritePoint(c.x, c.y, c.penDown);
    w.Flush();
    EXPECT_EQ(sink.Text(), c.line);
    // StartPD has a meaning only with one command per curve, so the last column of the other rows
    // is not checked.
    if (c.ocpc) {
      EXPECT_EQ(StartPD, c.startAfter);
    }
  }
}

TEST_F(PlotWriter, LongCommandsOverManyBlocksAreWrittenWhole) {
  // Commands far longer than a number and enough lines to fill several output blocks.
  PlotParams.HPGL.PD = std::string(300, 'D');
  // Lines of this length add up to several hundred kilobytes over 400 points, so commands also
  // fall across block boundaries.
  PlotParams.HPGL.PU = std::string(500, 'U');
  PlotParams.HPGL.DEV = std::string(200, ',');
  PlotParams.HPGL.TERM = std::string(400, ';');
  const THPGL& h = PlotParams.HPGL;
  for (bool ocpc : {false, true}) {
    SCOPED_TRACE(ocpc);
    PlotParams.OneComandPerCurve = ocpc;
    StartPD = true;
    TPltStringSink sink;
    TPltWriter w(sink, PlotParams);
    std::string want;
    bool start = true;
    for (std::int64_t i = 0; i < 400; ++i) {
      // Every seventh point is pen-up, beginning with the very first.
      const bool down = i % 7 != 0;
      const std::int64_t x = -9223372036854775807 + i * 250;  // the longest numbers a point gives
      const std::int64_t y = i * 2500;
      const std::string numbers = std::to_string(x / 250) + h.DEV + std::to_string(y / 250);
      if (!ocpc) {
        want += (down ? h.PD : h.PU) + numbers + h.TERM;
      } else if (down) {
        want += (start ? h.PD : h.DEV) + numbers;
        start = false;
      } else {
        // In this mode a pen-up is led by TERM even when no PD command is open, as happens at i =
        // 0.
        want += h.TERM + h.PU + numbers + h.TERM;
        start = true;
      }
      want += "\r\n";
      w.WritePoint(x, y, down);
    }
    // One line of 100000 characters in a single call, to cover text far longer than a point
    // command.
    w.Line(std::string(100000, 'L'));
    want += std::string(100000, 'L') + "\r\n";
    w.Flush();
    EXPECT_EQ(sink.Text(), want);
  }
}

TEST_F(PlotWriter, ConfiguredStringsAreWrittenAsTheyStand) {
  // The strings are IN_, PU, PD, END_, DEV and TERM in that order. An empty TERM leaves commands
  // without an ending, and the end string "@" gets a line of its own. The points are 1000 / 250 =
  // 4 and 101000 / 250 = 404.
  PlotParams.HPGL = THPGL{"IN", "U", "D", "@", " ", ""};
  Add({{0, 0}, {100000, 0}});
  Place();
  EXPECT_EQ(Write(), "IN\r\nU4 4\r\nD404 4\r\nU0 0\r\nU\r\n@\r\n");
}

TEST_F(PlotWriter, EmptyOrderStillGivesAValidFile) {
  // The end string adds a last line here; in the cases below it is empty and no line is written
  // for it.
  PlotParams.HPGL.END_ = "SP0;";
  EXPECT_EQ(PlaceAndWrite(), "IN;;\r\nPU0,0;\r\nPU;\r\nSP0;\r\n");
  // An empty job sits at the origin: the roll-down goes past the margin, not 214 m back.
  for (bool rotate : {false, true}) {
    SCOPED_TRACE(rotate);
    SetUp();
    PlotParams.RotateAxis = rotate;
    PlotParams.RollDown = true;
    PlotParams.RollDownValue = 10;
    // Margin 1000 plus shift -5000 plus 10 mm of roll-down is 96000 units, or 384 plotter units.
    // It goes into Y, or into X with rotation.
    PlotLayout.ShiftX = PlotLayout.ShiftY = -5000;
    EXPECT_EQ(PlaceAndWrite(), rotate ? "IN;;\r\nPU384,0;\r\nPU;\r\n" : "IN;;\r\nPU0,384;\r\nPU;\r\n");
  }
}

TEST_F(PlotWriter, OnePointPathsAreNotWrittenAndJoinedPathsAreNotLifted) {
  Add({{0, 0}, {100000, 0}});
  // Lies between two paths that meet at (100000, 0). If it changed the writer's last position, the
  // third path would start with a needless pen-up move.
  Add({{50000, 50000}});
  Add({{100000, 0}, {100000, 100000}});
  EXPECT_EQ(PlaceAndWrite(), "IN;;\r\nPU4,4;\r\nPD404,4;\r\nPD404,404;\r\nPU0,0;\r\nPU;\r\n");
}

TEST_F(PlotWriter, EndPositionRollDownAndDots) {
  struct Case {
    bool rotate, rollDown, dots;
    const char* tail;
  };
  // Job 10 x 20 mm; placed rectangle Right 101000 / Top 201000 without rotation, swapped with it.
  const std::vector<Case> cases = {
      {false, false, false, "PU0,0;\r\nPU;\r\n"},
      {false, true, false, "PU0,2804;\r\nPU;\r\n"},
      {true, true, false, "PU2804,0;\r\nPU;\r\n"},
      {false, true, true, "PU0,2804;\r\nPD0,2804;\r\nPU;\r\n"},
      {true, false, true, "PU0,0;\r\nPD0,0;\r\nPU;\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    SetUp();
    PlotParams.RotateAxis = c.rotate;
    PlotParams.RollDown = c.rollDown;
    PlotParams.RollDownValue = 50;
    PlotParams.DrawDots = c.dots;
    PlotParams.ScaleFactorX = PlotParams.ScaleFactorY = 150;  // the end position is not compensated
    Add({{0, 0}, {100000, 200000}});
    const std::string text = PlaceAndWrite();
    // For a text shorter than the tail the subtraction below would wrap round and substr would
    // throw.
    ASSERT_GE(text.size(), std::string(c.tail).size());
    EXPECT_EQ(text.substr(text.size() - std::string(c.tail).size()), c.tail) << text;
  }
}

TEST_F(PlotWriter, PlacementWithAndWithoutRotation) {
  struct Case {
    bool rotate, mirror;
    double ws, hs;
    std::int32_t shiftX, shiftY;
    double knife;
    TPoint first;     // placed first point
    TJobRect rect;    // placed job rectangle
  };
  // Job: (10, 20) -> (30, 60) mm in drawing space, so 20 x 40 mm.
  const std::vector<Case> cases = {
      {false, false, 100, 100, 0, 0, 0, {1000, 1000}, {0, 401000, 201000, 0}},
      {false, true, 100, 100, 0, 0, 0, {201000, 1000}, {0, 401000, 201000, 0}},
      {false, false, 50, 150, 7, 9, 0, {1007, 1009}, {0, 601009, 101007, 0}},
      {false, false, 100, 100, 0, 0, 0.25, {3500, 3500}, {0, 403500, 203500, 0}},
      {true, false, 100, 100, 7, 9, 0, {1009, 201007}, {0, 201007, 401009, 0}},
      {false, false, 33.3, 100, 0, 0, 0, {1000, 1000}, {0, 401000, 67599, 0}},  // 66599.99.. truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotate " << c.rotate << " mirror " << c.mirror << " ws " << c.ws);
    SetUp();
    PlotParams.RotateAxis = c.rotate;
    PlotParams.Mirror = c.mirror;
    PlotParams.KnifeOffset = c.knife;
    PlotLayout.WidthScale = c.ws;
    PlotLayout.HeightScale = c.hs;
    PlotLayout.ShiftX = c.shiftX;
    PlotLayout.ShiftY = c.shiftY;
    const std::int32_t r = Add({{100000, 200000}, {300000, 600000}});
    Place();
    EXPECT_EQ(PointOf(r, 0).X, c.first.X);
    EXPECT_EQ(PointOf(r, 0).Y, c.first.Y);
    // Left and bottom stay at 0 although the points start at the margin or beyond, because the
    // second measurement starts from the origin seed.
    EXPECT_EQ(JobRect.Left, 0);
    EXPECT_EQ(JobRect.Bottom, 0);
    EXPECT_EQ(JobRect.Right, c.rect.Right);
    EXPECT_EQ(JobRect.Top, c.rect.Top);
  }
}

TEST_F(PlotWriter, ScaleCompensationFollowsTheDrawingAxes) {
  for (bool rotate : {false, true}) {
    SCOPED_TRACE(rotate);
    SetUp();
    PlotParams.RotateAxis = rotate;
    PlotParams.ScaleFactorX = 50;
    PlotParams.ScaleFactorY = 200;
    // The values are chosen so that halving leaves a fraction: 1001 gives 500 and -999 gives -499,
    // which shows truncation toward zero for both signs.
    const std::int32_t r = Add({{1001, 1003}, {-999, 7}});
    ApplyScaleCompensation();
    // Without rotation X gets the X factor; with rotation plotter X carries drawing Y.
    EXPECT_EQ(PointOf(r, 0).X, rotate ? 2002 : 500);
    EXPECT_EQ(PointOf(r, 0).Y, rotate ? 501 : 2006);
    EXPECT_EQ(PointOf(r, 1).X, rotate ? -1998 : -499);
    EXPECT_EQ(PointOf(r, 1).Y, rotate ? 3 : 14);
  }
}

TEST_F(PlotWriter, ComputeJobRectGrowsOverOrderedRecordsAndSetsArea) {
  const std::int32_t a = Add({{0, 0}, {20000000, 5000000}});
  Add({{-10000, -20000}, {10000, 20000}});
  PlotJob.Sbp.push_back(TCMXOneRecord{});  // not ordered: ignored
  UpdateRects();
  // Set after UpdateRects, which would overwrite it. If the record took part despite being missing
  // from the order, the rectangle would grow far beyond the expected edges.
  PlotJob.Sbp.back().PointRect = TCMXRect{-99999999, 99999999, -99999999, 99999999};
  JobRect = EmptyJobRect();
  const double area = ComputeJobRect();
  EXPECT_EQ(JobRect.Left, -10000);
  EXPECT_EQ(JobRect.Right, PointOf(a, 1).X);
  EXPECT_EQ(JobRect.Bottom, -20000);
  EXPECT_EQ(JobRect.Top, 5000000);
  // The rectangle is 20010000 x 5020000 units, which is 2001 x 502 mm; dividing by a million gives
  // square metres.
  EXPECT_DOUBLE_EQ(area, 2001.0 * 502.0 / 1000000.0);
  EXPECT_EQ(area, JobArea);
}

TEST_F(PlotWriter, JobWithoutPointsHasNoArea) {
  // Both seeds the run uses; the seeds' span would log an area of thousands of square metres.
  Add({});
  UpdateRects();
  for (const TJobRect seed : {EmptyJobRect(), OriginJobRect()}) {
    SCOPED_TRACE(seed.Right);
    // A value other than zero shows that the call really stores its result in the global.
    JobArea = 1;
    JobRect = seed;
    EXPECT_EQ(ComputeJobRect(), 0.0);
    EXPECT_EQ(JobArea, 0.0);
  }
  // Second way to have no points: nothing is ordered at all, whereas above an empty record was.
  CutOrder = TOrderType{};
  JobRect = OriginJobRect();
  EXPECT_EQ(ComputeJobRect(), 0.0);
}

TEST_F(PlotWriter, CoordinatesOutsideTheRangeAreRefused) {
  PlotLayout.WidthScale = 200;
  // The path is 4000000000 units wide, beyond the 32-bit range even before it is doubled, so
  // placement must throw and not wrap.
  Add({{-2000000000, 0}, {2000000000, 0}});
  EXPECT_THROW(Place(), EPlotRangeError);
}

TEST_F(PlotWriter, CutLengthCountsPenDownTravel) {
  // The length is added up only while this setting is on. The second half runs with the defaults
  // and must stay at 0.
  PlotParams.WriteLOGS = true;
  Add(Square10);
  PlaceAndWrite();
  // Four 10 mm edges; the move to the start and back to the origin are pen-up.
  EXPECT_NEAR(CutLength, 40.0, 1e-9);
  CutLength = 0;
  SetUp();
  Add(Square10);
  PlaceAndWrite();
  EXPECT_EQ(CutLength, 0.0);
}

TEST(PlotAngles, SegmentAngleLengthAndDelta) {
  const double pi = 3.141592653589793;
  // A vertical segment has no slope to compute and is decided by the sign of dy; a segment of zero
  // length falls into the downward case.
  EXPECT_EQ(SegmentAngle(0, 0, 0, 5), pi / 2);
  EXPECT_EQ(SegmentAngle(0, 0, 0, -5), -pi / 2);
  EXPECT_EQ(SegmentAngle(3, 3, 3, 3), -pi / 2);
  EXPECT_EQ(SegmentAngle(0, 0, 5, 0), 0.0);
  EXPECT_EQ(SegmentAngle(0, 0, -5, 0), pi);
  EXPECT_EQ(SegmentAngle(0, 0, 1, 1), std::atan(1.0));
  EXPECT_EQ(SegmentAngle(0, 0, -1, 1), pi - std::atan(1.0));
  EXPECT_EQ(SegmentAngle(0, 0, 1, -1), -std::atan(1.0));
  EXPECT_EQ(SegmentAngle(0, 0, -1, -1), std::atan(1.0) - pi);
  EXPECT_EQ(SegmentLength(0, 0, 30000, 40000), 50000);
  EXPECT_EQ(SegmentLength(0, 0, 1, 1), 1);  // 1.41.. truncated
  EXPECT_EQ(SegmentLength(5, 5, 5, 5), 0);
  // The result is the turn from the first angle to the second, the short way round: from 0.1 to 2
  // pi - 0.1 is -0.2. For an exact half turn the sign depends on the order of the two angles.
  EXPECT_DOUBLE_EQ(AngleDelta(0, -pi / 2), -pi / 2);
  EXPECT_EQ(AngleDelta(-pi / 2, pi / 2), -pi);  // exactly -pi is not folded
  EXPECT_EQ(AngleDelta(pi / 2, -pi / 2), pi);
  EXPECT_NEAR(AngleDelta(0.1, 2 * pi - 0.1), -0.2, 1e-12);
  EXPECT_NEAR(AngleDelta(2 * pi - 0.1, 0.1), 0.2, 1e-12);
}

TEST(PlotAngles, TurnLimitIsOneUlpAbovePiOverSix) {
  // With the limit one step above pi/6, a turn of exactly pi/6 stays below it, which the next test
  // checks on both sides.
  EXPECT_EQ(KnifeTurnLimit, std::nextafter(3.141592653589793 / 6.0, 1.0));
}

TEST_F(PlotWriter, TurnKnifeBorderlines) {
  PlotParams.KnifeOffset = 0.5;
  struct Case {
    double in, out;
    std::int64_t segLen;
    bool afterPenUp;
    std::size_t lines;
  };
  const double pi = 3.141592653589793;
  // Points are written every 30 degrees and then once at the new direction, so 90 degrees gives 3
  // lines. Right at the limit no step fits in between, and the length of the segment decides
  // whether the final point is written.
  const std::vector<Case> cases = {
      {0, 0, 100000, false, 0},                 // straight on: nothing
      {0, pi / 6.0, 100000, false, 0},          // exactly pi/6 is below the limit
      {0, KnifeTurnLimit, 100000, false, 1},    // at the limit, long segment: final point only
      {0, KnifeTurnLimit, 20000, false, 0},     // at the limit, short segment: nothing
      {0, pi / 2, 100000, false, 3},            // 30, 60, final 90
      {0, pi, 100000, false, 6},                // 30 .. 150, final 180
      {pi / 2, 0, 100000, true, 3},             // clockwise, reduced radius
      {-pi / 2, pi / 2, 100000, false, 6},      // a reversal through negative angles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
    TPltStringSink sink;
    TPltWriter w(sink, PlotParams);
    w.AfterPenUp = c.afterPenUp;
    w.TurnKnife(1000000, 1000000, c.in, c.out, c.segLen);
    w.Flush();
    // The mark for the reduced radius applies to one turn; if it stayed set, the next corner would
    // be cut with the wrong radius too.
    EXPECT_FALSE(w.AfterPenUp);
    std::size_t lines = 0;
    // Each arc point is one output line, so line ends count the points.
    for (char ch : sink.Text()) lines += ch == '\n';
    EXPECT_EQ(lines, c.lines) << sink.Text();
  }
}

class PlotFileSink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side apart; a folder left under the same
    // id is removed first.
    dir = fs::temp_directory_path() / ("vexa_plot_sink_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Gives the owner full access back before the removal, because a folder without write
    // permission cannot be emptied.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(PlotFileSink, ReplacesTheTargetOnlyOnCommit) {
  const fs::path target = dir / "temp.plt";
  std::ofstream(target, std::ios::binary) << "old";
  {
    TPltFileSink sink(target.string());
    sink.Write("new ");
    sink.Write(std::string(200000, 'x'));  // larger than the buffer
    // More than a buffer has been written by now, yet the target still holds its old content until
    // Commit.
    EXPECT_EQ(ReadBytes(target), "old");
    sink.Commit();
  }
  EXPECT_EQ(ReadBytes(target).size(), 4u + 200000u);
  {
    TPltFileSink sink(target.string());
    // The sink goes out of scope without Commit, so this text must not reach the target.
    sink.Write("abandoned");
  }
  EXPECT_EQ(ReadBytes(target).size(), 4u + 200000u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}

// Pieces that end inside the buffer, fill it exactly, pass it by one or span several buffers
// reach the file whole and in order.
TEST_F(PlotFileSink, PiecesOfEverySizeArriveInOrder) {
  const fs::path target = dir / "temp.plt";
  const std::size_t block = 1 << 15;
  // The pieces 1 and block - 1 end exactly on a block boundary; the following 1 and block end one
  // byte past the next one.
  const std::size_t sizes[] = {0, 1, block - 1, 1, block, 5, block - 5, 2 * block + 1, 3, 100000, block, 0, 7};
  std::string expected;
  {
    TPltFileSink sink(target.string());
    for (const std::size_t size : sizes) {
      std::string piece;
      // The letter depends on the position in the whole output. The pattern repeats every 6526
      // bytes, which does not divide a block of 32768, so lost or swapped blocks show up.
      for (std::size_t at = expected.size(); piece.size() < size; ++at) piece += static_cast<char>('a' + (at + at / 251) % 26);
      sink.Write(piece);
      expected += piece;
    }
    sink.Commit();
  }
  EXPECT_EQ(ReadBytes(target), expected);
}

TEST_F(PlotFileSink, FailureNamesTheFile) {
  // The parent folder does not exist, so the constructor itself must throw, before anything is
  // written.
  const fs::path target = dir / "missing" / "temp.plt";
  try {
    TPltFileSink sink(target.string());
    FAIL() << "no error";
  } catch (const EPltFileError& e) {
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
}

TEST_F(PlotFileSink, WritePltToAFile) {
  const fs::path target = dir / "job.plt";
  // This fixture does not reset the plot globals, so the job, order and parameters are set here;
  // otherwise an earlier test's paths could end up in the file.
  PlotJob = TCMXRecords{};
  PlotJob.Sbp.resize(1);
  CutOrder = TOrderType{};
  PlotParams = TParameters{};
  PlotParams.HPGL.DEV = ",";
  WritePlt(target.string());
  EXPECT_EQ(ReadBytes(target), "IN;;\r\nPU0,0;\r\nPU;\r\n");
}

}  // namespace
