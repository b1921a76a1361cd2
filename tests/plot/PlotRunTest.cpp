// The Print/Cut pipeline without windows: selection box, the "Objects shifted!" refusal,
// progress steps, check before cut, crop-mark overrides and the restored preview geometry.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/CollectorForm.h"
#include "plot/PlotRun.h"
#include "svghost/SvgDocument.h"
#include "tests/support/CoreAffinity.h"
#include "ui/VexaDialogs.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;

// A closed straight polygon subpath in mm.
TSbpData Polygon(const std::vector<std::pair<double, double>>& pts) {
  TSbpData s;
  s.Closed = true;
  s.IsCurve = true;
  for (const auto& [x, y] : pts) {
    TBezierNodeData n;
    n.X = n.plx = n.prx = x;
    // Both handles sit on the node itself, which makes every side a straight line.
    n.Y = n.ply = n.pry = y;
    s.Bezier.push_back(n);
  }
  // The closing node repeats the first, so a square has five nodes. Its flattened record has five
  // points too, which the preview test relies on.
  s.Bezier.push_back(s.Bezier.front());
  s.BezierCount = static_cast<std::int32_t>(s.Bezier.size());
  return s;
}

// The corner x, y is the lower left one; the perimeter of 4 * side is what the cut length checks
// count on.
TSbpData Square(double x, double y, double side) {
  return Polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

// Fixture that runs the pipeline with its outer ends replaced: dialogs are recorded and answered
// from a list, and sent jobs, log writes and frame tours end in FSent, FLogs and FFrames. The job
// file is still written under the scratch root, where Plt reads it.
class PlotRun : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vexa-run-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    FRoot = mkdtemp(pattern.data());
    setenv("VEXA_ROOT", FRoot.c_str(), 1);
    fs::create_directories(FRoot / "temp");
    FDialogs = std::make_shared<TRecordingDialogs>();
    SetDialogBackend(FDialogs);
    // The parameters and the two run flags are globals that earlier tests change, a busy flag left
    // set would make PrintCut refuse.
    PlotParams = TParameters{};
    PlotParams.PrinterName = "FILE";
    PlotParams.SaveToFile = true;
    PlotRunFailed = false;
    PlotRunBusy = false;
    ResetPlotOutputChannels();
    // These lambdas hold a pointer to the fixture, so TearDown has to reset the channels before
    // the object is destroyed.
    PlotOutputChannels().SendPlt = [this](const std::string& name, TPltJobFile&) { FSent.push_back(name); };
    PlotOutputChannels().WriteJobLog = [this] { ++FLogs; };
    PlotOutputChannels().TraceJobFrame = [this](const std::string& name, std::int64_t w, std::int64_t h, bool dots,
                                                bool toFile) {
      // One frame becomes one string: name, width, height, dots and file flag, with the flags as 0
      // or 1.
      FFrames.push_back(name + " " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(dots) + " " +
                        std::to_string(toFile));
    };
  }
  void TearDown() override {
    ResetPlotOutputChannels();
    SetDialogBackend(std::make_shared<TConsoleDialogs>());
    std::error_code ec;
    fs::remove_all(FRoot, ec);
  }

  // A job of squares (mm) in one shape, loaded as the command's start does.
  void Load(const std::vector<TSbpData>& subpaths) {
    CollectedJob = TShapeData{};
    TOneShapeData shape;
    shape.Color = 255;
    shape.Sbp = subpaths;
    shape.SbpCount = static_cast<std::int32_t>(subpaths.size());
    CollectedJob.Shape.push_back(shape);
    CollectedJob.count = 1;
    // Starts inverted, so the first node sets all four sides. Only nodes count, not handles, so a
    // bulging curve can reach beyond this box.
    TBoundRect box{1e300, -1e300, 1e300, -1e300};
    for (const TSbpData& s : subpaths) {
      for (const TBezierNodeData& n : s.Bezier) {
        box.Left = std::min(box.Left, n.X);
        box.Right = std::max(box.Right, n.X);
        box.Bottom = std::min(box.Bottom, n.Y);
        box.Top = std::max(box.Top, n.Y);
      }
    }
    CollectedJob.BoundBox = box;
    CollectJobBounds();
    LoadPlotJob();
    BuildColorOrder();
  }

  // The sign with three colour groups, as the host's active document.
  void OpenSign() {
    svg::TSvgLoadResult result;
    // The ASSERT below leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    auto doc = svg::TSvgDocument::Open(std::string(VEXA_TEST_DATA_DIR) + "/plot/cut_sign.svg", result);
    ASSERT_TRUE(doc) << result.Description();
    auto app = std::make_shared<svg::TSvgApplication>();
    app->SetActiveDocument(doc);
    SetHostApplication(app);
  }

  std::string Plt() const {
    std::ifstream in(FRoot / "temp" / "temp.plt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path FRoot;
  std::shared_ptr<TRecordingDialogs> FDialogs;
  std::vector<std::string> FSent;
  std::vector<std::string> FFrames;
  int FLogs = 0;
};

TEST_F(PlotRun, SelectionBoxIsRoundedAndCountsItemsThatAreNotCurves) {
  CollectedJob = TShapeData{};
  TOneShapeData shape;
  shape.Sbp.push_back(Square(0, 0, 1));
  TSbpData rect = Square(0, 0, 1);
  rect.IsCurve = false;
  shape.Sbp.push_back(rect);
  shape.Sbp.push_back(rect);
  CollectedJob.Shape.push_back(shape);
  CollectedJob.count = 1;
  // Halves go to the even neighbour.
  CollectedJob.BoundBox = TBoundRect{0.00005, 0.00035, -0.00025, 0.00045};
  // The return value is the number of subpaths that are not curves, here the two rectangles. At
  // 10000 units per mm the sides are 0.5, 3.5, -2.5 and 4.5, which round to 0, 4, -2 and 4.
  EXPECT_EQ(CollectJobBounds(), 2);
  EXPECT_EQ(SelectionRect.Left, 0);
  EXPECT_EQ(SelectionRect.Right, 4);
  EXPECT_EQ(SelectionRect.Bottom, -2);
  EXPECT_EQ(SelectionRect.Top, 4);
  CollectedJob.BoundBox = TBoundRect{0, 300000, 0, 1};  // 300 m
  // 300000 mm are 3,000,000,000 units, more than a signed 32-bit number holds (2,147,483,647), so
  // the call must throw instead of wrapping round.
  EXPECT_THROW(CollectJobBounds(), EJobRangeError);
  // An inverted box at the limits of a double, with Left far above Right, must be refused too.
  CollectedJob.BoundBox = TBoundRect{1.7976931348623157e308, -1.7976931348623157e308, 0, 1};
  EXPECT_THROW(CollectJobBounds(), EJobRangeError);
}

TEST_F(PlotRun, StartGivesTheColourGroupsTheBoxesOfTheFlattenedRecords) {
  ASSERT_NO_FATAL_FAILURE(OpenSign());
  const bool started = StartPlotJob();
  // Cleared before the assertion, because a failing ASSERT returns at once and would leave the
  // document active for later tests.
  SetHostApplication(nullptr);
  ASSERT_TRUE(started) << (FDialogs->Calls.empty() ? std::string() : FDialogs->Calls[0].Text);
  ASSERT_EQ(ColorOrder.Count, 3);
  // A copy, since BuildColorOrder below fills the same global again.
  const TCMXColorOrder groups = ColorOrder;
  // What the window lists and aligns by: the groups of the preview geometry.
  FlattenRecords(4, 0, false, -1);
  UpdatePointRects();
  BuildColorOrder();
  // Groups are counted from 1; element 0 of Item is not a group.
  for (std::int32_t g = 1; g <= ColorOrder.Count; ++g) {
    SCOPED_TRACE(g);
    const TCMXRect& got = groups.Item[static_cast<std::size_t>(g)].Rect;
    const TCMXRect& want = ColorOrder.Item[static_cast<std::size_t>(g)].Rect;
    EXPECT_EQ(got.Left, want.Left);
    EXPECT_EQ(got.Right, want.Right);
    EXPECT_EQ(got.Bottom, want.Bottom);
    EXPECT_EQ(got.Top, want.Top);
    EXPECT_LT(got.Left, got.Right);
  }
  // The blue group: the T from 85 mm and the dot up to 135 mm across.
  EXPECT_EQ(groups.Item[3].Rect.Left, 850000);
  EXPECT_EQ(groups.Item[3].Rect.Right, 1350000);
}

// A batch start keeps only the records' boxes; its run gives the records of a disabled group the
// preview's points and writes the job a window start writes.
TEST_F(PlotRun, ABatchStartKeepsOnlyTheBoxesAndTheRunFlattensTheLeftOutRecords) {
  ASSERT_NO_FATAL_FAILURE(OpenSign());
  TPrintCutOptions options;
  options.CheckMedia = false;
  // Keeps the placed job in PlotJob after the run, so that the records can be compared as the run
  // left them.
  options.RestorePreview = false;
  options.SaveProfile = false;
  // Starts (a batch start when batch), disables group 2 and cuts.
  auto cut = [&](bool batch) {
    EXPECT_TRUE(batch ? StartPlotJob(nullptr, true, [] {}) : StartPlotJob());
    EXPECT_EQ(ColorOrder.Count, 3);
    // Start state and groups are copied before the run changes them, and before group 2 is
    // switched off. The tuple also takes the job file's text now, because the next cut writes to
    // the same path.
    const TCMXRecords start = PlotJob;
    const TCMXColorOrder groups = ColorOrder;
    ColorOrder.Item[2].Enable = false;
    options.PreviewLeftOut = batch;
    options.ReleaseNodes = batch;
    EXPECT_EQ(PrintCut("FILE", "P", TPlotProfile{}, true, TPlotRunLayout{}, options), TPrintCutResult::Cut);
    return std::make_tuple(start, groups, PlotJob, Plt());
  };
  // The window run comes first and serves as the reference for the batch run.
  const auto [windowStart, windowGroups, windowRun, windowPlt] = cut(false);
  const auto [batchStart, batchGroups, batchRun, batchPlt] = cut(true);
  SetHostApplication(nullptr);
  EXPECT_EQ(batchPlt, windowPlt);
  auto expectSame = [](const TCMXRect& got, const TCMXRect& want) {
    // Goes through the four sides by member pointer, so one line compares whole rectangles.
    for (const auto side : {&TCMXRect::Left, &TCMXRect::Right, &TCMXRect::Bottom, &TCMXRect::Top})
      EXPECT_EQ(got.*side, want.*side);
  };
  for (std::size_t g = 1; g <= 3; ++g) expectSame(batchGroups.Item[g].Rect, windowGroups.Item[g].Rect);
  ASSERT_EQ(batchStart.SbpCount, windowStart.SbpCount);
  for (std::size_t r = 1; r < batchStart.Sbp.size(); ++r) {
    SCOPED_TRACE(r);
    // The batch start has flattened nothing that it keeps, yet its boxes must equal those of the
    // window start, which holds the points.
    EXPECT_EQ(batchStart.Sbp[r].PointCount, 0);
    EXPECT_GT(windowStart.Sbp[r].PointCount, 0);
    expectSame(batchStart.Sbp[r].PointRect, windowStart.Sbp[r].PointRect);
    expectSame(batchStart.Sbp[r].BoundBox, windowStart.Sbp[r].BoundBox);
  }
  // After the run the left-out records hold the preview's points, as after a window start.
  const std::vector<std::int32_t>& leftOut = windowGroups.Item[2].Shape;
  // Element 0 of Shape is a filler, so a size above 1 means at least one real record. Without this
  // check the loops below could pass without comparing anything.
  ASSERT_GT(leftOut.size(), 1u);
  // The batch run let the ordered records' control polygons go, and only theirs.
  for (std::size_t r = 1; r < batchRun.Sbp.size(); ++r) {
    // The search skips the filler at element 0. Records of the disabled group must keep their
    // nodes, and the others must have lost them.
    const bool left = std::find(leftOut.begin() + 1, leftOut.end(), static_cast<std::int32_t>(r)) != leftOut.end();
    EXPECT_EQ(batchRun.Sbp[r].Node.empty(), !left) << r;
    EXPECT_EQ(windowRun.Sbp[r].Node.size(), windowStart.Sbp[r].Node.size()) << r;
  }
  for (std::size_t k = 1; k < leftOut.size(); ++k) {
    const TCMXOneRecord& got = batchRun.Sbp[static_cast<std::size_t>(leftOut[k])];
    const TCMXOneRecord& want = windowRun.Sbp[static_cast<std::size_t>(leftOut[k])];
    SCOPED_TRACE(leftOut[k]);
    EXPECT_EQ(got.PointCount, want.PointCount);
    EXPECT_EQ(got.PointCount, windowStart.Sbp[static_cast<std::size_t>(leftOut[k])].PointCount);
    // Must stop the test on a mismatch, because the loop below indexes both vectors with one
    // counter.
    ASSERT_EQ(got.Point.size(), want.Point.size());
    for (std::size_t i = 0; i < got.Point.size(); ++i) {
      EXPECT_EQ(got.Point[i].X, want.Point[i].X);
      EXPECT_EQ(got.Point[i].Y, want.Point[i].Y);
    }
    expectSame(got.PointRect, want.PointRect);
    expectSame(got.BoundBox, want.BoundBox);
  }
}

TEST_F(PlotRun, RefusesAJobBeyondTheSelectionBoxByMoreThanFiveMM) {
  // The square's right side lies at 300000 units. Narrowing the selection by 50000 (5 mm) still
  // passes, 60000 does not, and 50001 on the other axis shows that the limit is exact to one unit.
  struct TCase {
    const char* Name;
    std::int32_t Narrower, Lower;  // internal units the selection box is smaller by
    bool Refused;
  };
  const std::vector<TCase> cases = {
      {"exact", 0, 0, false},
      {"5 mm wider", 50000, 0, false},
      {"6 mm wider", 60000, 0, true},
      {"5.0001 mm higher", 0, 50001, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FSent.clear();
    FDialogs->Calls.clear();
    fs::remove(FRoot / "temp" / "temp.plt");
    // Loaded again for each case, because the previous one shrank SelectionRect.
    Load({Square(10, 10, 20)});
    SelectionRect.Right -= c.Narrower;
    SelectionRect.Top -= c.Lower;
    PlotRunFailed = false;
    const bool done = RunPlotJob(TPlotRunLayout{});
    EXPECT_EQ(done, !c.Refused);
    EXPECT_EQ(PlotRunFailed, c.Refused);
    // A refusal must come before any output: nothing sent and no job file.
    EXPECT_EQ(FSent.size(), c.Refused ? 0u : 1u);
    EXPECT_EQ(fs::exists(FRoot / "temp" / "temp.plt"), !c.Refused);
    if (c.Refused) {
      ASSERT_EQ(FDialogs->Calls.size(), 1u);
      EXPECT_EQ(FDialogs->Calls[0].Text, "Objects shifted!\nUnable to output");
    }
  }
}

// The layout shift keeps its last unit against float noise (0.57 mm x 10000 is 5699.999...).
TEST_F(PlotRun, LayoutShiftIsExactForDecimalPositions) {
  struct TCase {
    double X, Y;
    std::int32_t ShiftX, ShiftY;
  };
  // The shift is cut, not rounded: 12.34567 mm is 123456.7 units and gives 123456. Yet 0.57 mm,
  // which floating point turns into slightly less than 5700, must still give 5700.
  const std::vector<TCase> cases = {{4.35, 0.57, 43500, 5700}, {1.13, 2.01, 11300, 20100}, {12.34567, 0, 123456, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.X);
    Load({Square(0, 0, 1)});
    TPlotRunLayout layout;
    layout.PositionX = c.X;
    layout.PositionY = c.Y;
    ASSERT_TRUE(RunPlotJob(layout));
    EXPECT_EQ(PlotLayout.ShiftX, c.ShiftX);
    EXPECT_EQ(PlotLayout.ShiftY, c.ShiftY);
  }
}

TEST_F(PlotRun, ProgressStepsAndCutLength) {
  std::vector<TSbpData> squares;
  for (int i = 0; i < 26; ++i) squares.push_back(Square(i * 3.0, 0, 2));
  Load(squares);
  // The last record in a colour group of its own, switched off: 25 ordered records.
  TCMXColorOneRec off = ColorOrder.Item[1];
  // Record numbers start at 1 and element 0 is a filler, so this group holds just record 26. Shape
  // and ShapeCount have to be changed together, here and for the first group below.
  off.Shape = {0, 26};
  off.ShapeCount = 1;
  off.Enable = false;
  ColorOrder.Item[1].Shape.pop_back();
  ColorOrder.Item[1].ShapeCount = 25;
  ColorOrder.Item.push_back(off);
  ColorOrder.Count = 2;
  std::vector<int> steps;
  PlotParams.WriteLOGS = false;
  ASSERT_TRUE(RunPlotJob(TPlotRunLayout{}, [&steps](int p) { steps.push_back(p); }, true));
  // The first two stages cover 30 steps each and report at records 1, 11 and 21. For 25 records, 1
  // * 30 / 25 is 1.2, 11 gives 13.2 and 21 gives 25.2, hence 1, 13 and 25; adding 30 gives 31, 43
  // and 55. From 60 on it goes in fives, and the final 0 resets the bar.
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 13, 25, 31, 43, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 0}));
  // 25 squares of 2 mm have a perimeter of 8 mm each, 200 mm in all; the disabled record 26 adds
  // nothing.
  EXPECT_NEAR(CutLength, 25 * 8.0, 1e-9);
  // Every record ordered: the same steps at records 1, 11 and 21 of 26.
  Load(squares);
  ColorOrder.Item[1].Enable = true;
  steps.clear();
  ASSERT_TRUE(RunPlotJob(TPlotRunLayout{}, [&steps](int p) { steps.push_back(p); }, true));
  // With 26 records, 11 * 30 / 26 is 12.7 and becomes 13, while 21 gives 24.2 and becomes 24, so
  // the steps are rounded.
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 13, 24, 31, 43, 54, 60, 65, 70, 75, 80, 85, 90, 95, 100, 0}));
  // Leaves 25 squares, so the later length check expects 200 mm again.
  squares.pop_back();
  EXPECT_FALSE(PlotParams.WriteLOGS);
  EXPECT_EQ(FLogs, 0);

  // Without the measurement the length counts only for the log.
  Load(squares);
  ASSERT_TRUE(RunPlotJob(TPlotRunLayout{}));
  EXPECT_EQ(CutLength, 0);
  Load(squares);
  PlotParams.WriteLOGS = true;
  ASSERT_TRUE(RunPlotJob(TPlotRunLayout{}));
  EXPECT_NEAR(CutLength, 25 * 8.0, 1e-9);
  EXPECT_EQ(FLogs, 1);
}

TEST_F(PlotRun, CheckBeforeCutTracesTheFrameAndAsks) {
  TPlotProfile profile;
  profile.CheckMedia = true;
  profile.DrawDots = true;
  TPlotRunLayout layout;
  layout.PositionX = 12.5;
  layout.PositionY = 3;
  TPrintCutOptions options;
  options.RestorePreview = false;

  Load({Square(10, 10, 20)});
  // One answer for each question: the first PrintCut is declined, the second accepted.
  FDialogs->MessageAnswers = {mrNo, mrYes};
  EXPECT_EQ(PrintCut("FILE", "P", profile, true, layout, options), TPrintCutResult::NotConfirmed);
  ASSERT_EQ(FFrames.size(), 1u);
  // The frame reaches from the origin to the far corner of the placed job: 12.5 + 20 mm is 325000
  // units and 3 + 20 mm is 230000. The square's own offset of 10 mm does not count.
  EXPECT_EQ(FFrames[0], "FILE 325000 230000 1 1");
  ASSERT_EQ(FDialogs->Calls.size(), 1u);
  EXPECT_EQ(FDialogs->Calls[0].Text, "Continue?");
  EXPECT_EQ(FDialogs->Calls[0].Caption, "Vexa");
  EXPECT_EQ(FDialogs->Calls[0].DlgKind, 2);
  EXPECT_TRUE(FSent.empty());
  // A declined run has to clear the busy flag, or the second PrintCut below would be refused.
  EXPECT_FALSE(PlotRunBusy);

  EXPECT_EQ(PrintCut("FILE", "P", profile, true, layout, options), TPrintCutResult::Cut);
  EXPECT_EQ(FSent, (std::vector<std::string>{"FILE"}));

  // Not asked for: no tour, no question.
  Load({Square(10, 10, 20)});
  options.CheckMedia = false;
  FFrames.clear();
  FDialogs->Calls.clear();
  EXPECT_EQ(PrintCut("FILE", "P", profile, true, layout, options), TPrintCutResult::Cut);
  EXPECT_TRUE(FFrames.empty());
  EXPECT_TRUE(FDialogs->Calls.empty());

  // A run under way ignores another.
  PlotRunBusy = true;
  FSent.clear();
  EXPECT_EQ(PrintCut("FILE", "P", profile, true, layout, options), TPrintCutResult::Refused);
  EXPECT_TRUE(FSent.empty());
  PlotRunBusy = false;
}

TEST_F(PlotRun, SavesTheProfileAppliesCropMarksAndRestoresThePreview) {
  TPlotProfile profile;
  profile.CropMarkCB = 1;
  // A fraction on purpose: the stored profile must keep it, although the run's own parameter
  // accepts whole numbers only.
  profile.SortBlockHeight = 12.5;
  Load({Square(10, 10, 20), Square(40, 10, 5)});
  FlattenRecords(4, 0, false, -1);
  UpdatePointRects();
  // The box of the drawing before the run, copied because placing the job changes the record.
  const TCMXRect before = PlotJob.Sbp[1].PointRect;
  ASSERT_EQ(PrintCut("FILE", "Marks", profile, true, TPlotRunLayout{}, TPrintCutOptions{}), TPrintCutResult::Cut);
  EXPECT_FALSE(PlotParams.RotateAxis);
  EXPECT_EQ(PlotParams.HPGL.IN_, "IN;EC0;");
  // rfind with position 0 tests whether the text starts with this prefix. The literal is split
  // after \x1B because a hex escape takes in every following hex digit, and the E would become
  // part of it.
  EXPECT_EQ(Plt().rfind("\x1B" "E\x1B%-12345X@PJL RESET\n@PJL DO CROPMARK 200,200,", 0), 0u);
  // The preview again shows the drawing, not the placed job.
  EXPECT_EQ(PlotJob.Sbp[1].PointRect.Left, before.Left);
  EXPECT_EQ(PlotJob.Sbp[1].PointRect.Top, before.Top);
  EXPECT_EQ(PlotJob.Sbp[1].PointCount, 5);
  // The profile and the plotter's use were stored.
  const TPlotProfile stored = LoadProfile(ProfileIniPath(), "Marks");
  EXPECT_EQ(stored.CropMarkCB, 1);
  EXPECT_EQ(stored.SortBlockHeight, 12.5);
  EXPECT_EQ(ReadPlotterProfileName(PlotterIniPath(), "FILE"), "Marks");
  EXPECT_TRUE(ReadPlotterSaveToFile(PlotterIniPath(), "FILE"));
}

// Flattening, thinning, placement and overlaps run on every core the process may use; the job
// must not change.
TEST_F(PlotRun, SameBytesOnOneCoreAndOnAll) {
  // A fixed seed gives the same curves on each run of the test, so a difference can be reproduced.
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> off(-3, 3);
  std::vector<TSbpData> curves;
  // Enough records for several threads.
  for (int i = 0; i < 9000; ++i) {
    TSbpData s = Square((i % 90) * 9.0, (i / 90) * 9.0, 5);
    for (TBezierNodeData& n : s.Bezier) {
      // Handles move by at most 3 mm on each axis. The curves may therefore leave the box of the
      // nodes, but by less than the 5 mm at which a job is refused.
      n.plx += off(rng), n.ply += off(rng);
      n.prx += off(rng), n.pry += off(rng);
    }
    curves.push_back(s);
  }
  PlotParams.SortCombo = 2;
  PlotParams.ChangeFirstPointCombo = 1;
  PlotParams.KnifeOffset = 0.25;
  PlotParams.CloseCurve = true;
  PlotParams.CloseCurveVal = 1;
  TCoreSets cores;
  ASSERT_TRUE(ReadCoreSets(cores));
  const cpu_set_t& all = cores.All;
  const cpu_set_t& one = cores.One;
  std::vector<std::string> jobs;
  std::vector<double> lengths;
  // On all cores also with each control polygon let go once flattened.
  for (const auto& [set, releaseNodes] : {std::pair{&one, false}, std::pair{&all, false}, std::pair{&all, true}}) {
    ASSERT_EQ(sched_setaffinity(0, sizeof *set, set), 0);
    // Loaded anew for each setting, since a run changes the records and the last one also drops
    // their nodes.
    Load(curves);
    // A record listed twice is done twice, one time after the other.
    ColorOrder.Item[1].Shape.push_back(64);
    ++ColorOrder.Item[1].ShapeCount;
    const bool done = RunPlotJob(TPlotRunLayout{}, nullptr, true, false, releaseNodes);
    // The full core set is restored before the assertion, so that a failure does not leave later
    // tests on a single core.
    sched_setaffinity(0, sizeof all, &all);
    ASSERT_TRUE(done);
    jobs.push_back(Plt());
    lengths.push_back(CutLength);
  }
  EXPECT_GT(jobs[0].size(), 100000u);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two jobs of more than 100000 bytes.
  EXPECT_TRUE(jobs[0] == jobs[1]);
  EXPECT_TRUE(jobs[0] == jobs[2]);
  // Exact equality on purpose: floating-point sums depend on the order of adding, so the length
  // must be summed in the same order however the work is split.
  EXPECT_EQ(lengths[0], lengths[1]);
  EXPECT_EQ(lengths[0], lengths[2]);
}

}  // namespace
}  // namespace vexa
