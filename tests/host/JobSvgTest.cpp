// The job collection and the plot job on real SVG documents served by the SVG host.
#ifdef VEXA_HAVE_SVGHOST
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "host/CollectorForm.h"
#include "host/JobReport.h"
#include "host/PlotCMXLoader.h"
#include "svghost/SvgDocument.h"
#include "ui/VexaDialogs.h"

namespace vexa {
namespace {

class JobSvg : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogs = std::make_shared<TRecordingDialogs>();
    SetDialogBackend(Dialogs);
  }
  void TearDown() override {
    SetHostApplication(nullptr);
    svg::ServeApplication(nullptr);
    SetDialogBackend(std::make_shared<TConsoleDialogs>());
  }
  // Opens a fixture, serves it as the host does and lets the collection find the server itself.
  void Open(const std::string& name, const std::vector<std::string>& ids = {}) {
    svg::TSvgLoadResult result;
    Doc = svg::TSvgDocument::Open(std::string(VEXA_TEST_DATA_DIR) + "/host/" + name, result);
    ASSERT_TRUE(Doc) << result.Description();
    if (!ids.empty()) {
      ASSERT_TRUE(Doc->SelectIds(ids)) << "ids";
    }
    auto app = std::make_shared<svg::TSvgApplication>();
    app->SetActiveDocument(Doc);
    svg::ServeApplication(app);
    SetHostApplication(nullptr);
  }
  static void ExpectNode(const TBezierNodeData& n, double x, double y) {
    EXPECT_NEAR(n.X, x, 1e-9);
    EXPECT_NEAR(n.Y, y, 1e-9);
  }
  std::shared_ptr<svg::TSvgDocument> Doc;
  std::shared_ptr<TRecordingDialogs> Dialogs;
};

TEST_F(JobSvg, CollectsEveryKindOfItem) {
  Open("job.svg");
  const SelectionState state = CheckSelection();
  EXPECT_TRUE(state.AppReady);
  EXPECT_TRUE(state.HasDocument);
  EXPECT_EQ(state.SelectionCount, 6);  // the lone move-to draws nothing and is no item
  CollectJobFromSelection();
  EXPECT_TRUE(Dialogs->Calls.empty());
  const TShapeData& job = CollectedJob;
  ASSERT_EQ(job.count, 6);
  EXPECT_EQ(job.FileName, std::string(VEXA_TEST_DATA_DIR) + "/host/job.svg");
  EXPECT_NEAR(job.PageSizeX, 100, 1e-9);
  EXPECT_NEAR(job.PageSizeY, 100, 1e-9);
  EXPECT_NEAR(job.PageOriginX, 0, 1e-9);
  EXPECT_NEAR(job.PageOriginY, 0, 1e-9);
  EXPECT_EQ(job.NotCurves, 2);  // the text in the group and the image

  // A closed path of four points: five nodes, the last repeating the first.
  const TOneShapeData& closed = job.Shape[0];
  EXPECT_EQ(closed.Name, "closed");
  EXPECT_EQ(closed.Color, 0x0000FF);
  ASSERT_EQ(closed.SbpCount, 1);
  ASSERT_EQ(closed.Sbp[0].BezierCount, 5);
  EXPECT_TRUE(closed.Sbp[0].Closed);
  EXPECT_TRUE(closed.Sbp[0].Evenodd);
  ExpectNode(closed.Sbp[0].Bezier[0], 10, 90);
  ExpectNode(closed.Sbp[0].Bezier[2], 20, 80);
  EXPECT_EQ(closed.Sbp[0].Bezier[4].X, closed.Sbp[0].Bezier[0].X);
  EXPECT_EQ(closed.Sbp[0].Bezier[4].Y, closed.Sbp[0].Bezier[0].Y);
  EXPECT_NEAR(closed.BoundBox.Left, 10, 1e-9);
  EXPECT_NEAR(closed.BoundBox.Top, 90, 1e-9);
  EXPECT_NEAR(closed.BoundBox.Bottom, 80, 1e-9);

  const TOneShapeData& open = job.Shape[1];
  EXPECT_EQ(open.Color, 0xFF0000);  // stroke only
  ASSERT_EQ(open.Sbp[0].BezierCount, 4);
  EXPECT_FALSE(open.Sbp[0].Closed);

  const TOneShapeData& compound = job.Shape[2];
  ASSERT_EQ(compound.SbpCount, 3);
  EXPECT_EQ(compound.Color, 0x0000FF);  // device-cmyk(0 1 1 0)
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(compound.Sbp[static_cast<std::size_t>(i)].IsCurve);
    ExpectNode(compound.Sbp[static_cast<std::size_t>(i)].Bezier[0], 10.0 * i, 70);
  }

  const TOneShapeData& group = job.Shape[3];
  EXPECT_EQ(group.Name, "group");
  ASSERT_EQ(group.SbpCount, 2);
  EXPECT_FALSE(group.Sbp[0].IsCurve);
  EXPECT_EQ(group.Sbp[0].BezierCount, 5);
  EXPECT_TRUE(group.Sbp[1].IsCurve);
  EXPECT_EQ(group.Color, 0x00FF00);
  ExpectNode(group.Sbp[1].Bezier[0], 60, 20);
  EXPECT_NEAR(group.Sbp[1].Bezier[0].pry, 30, 1e-9);

  const TOneShapeData& photo = job.Shape[4];
  ASSERT_EQ(photo.SbpCount, 1);
  const TSbpData& rect = photo.Sbp[0];
  EXPECT_FALSE(rect.IsCurve);
  EXPECT_TRUE(rect.IsOutside);
  const double corners[5][2] = {{80, 15}, {90, 15}, {90, 20}, {80, 20}, {80, 15}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ExpectNode(rect.Bezier[static_cast<std::size_t>(i)], corners[i][0], corners[i][1]);
  }

  EXPECT_EQ(job.Shape[5].Color, 0);  // neither fill nor stroke
  EXPECT_NEAR(job.BoundBox.Left, 0, 1e-9);
  EXPECT_NEAR(job.BoundBox.Right, 90, 1e-9);
  EXPECT_NEAR(job.BoundBox.Top, 90, 1e-9);
}

TEST_F(JobSvg, PlotJobFromTheDocument) {
  Open("job.svg");
  CollectJobFromSelection();
  ASSERT_TRUE(LoadPlotJob());
  ASSERT_TRUE(FlattenRecords(4, 0, false, -1));
  UpdatePointRects();
  BuildColorOrder();
  // closed, open, three compound members, the group's path, plain; no rectangles, and no
  // record for the path without points.
  ASSERT_EQ(PlotJob.SbpCount, 7);
  const TCMXOneRecord& closed = PlotJob.Sbp[1];
  EXPECT_EQ(closed.NodeCount, 13);
  EXPECT_EQ(closed.PointCount, 5);
  EXPECT_NEAR(closed.Point[0].X, 100000, 1);
  EXPECT_NEAR(closed.Point[0].Y, 900000, 1);
  EXPECT_EQ(PlotJob.Sbp[2].PointCount, 4);
  // The curve of the group: 32 points plus its end after its start.
  EXPECT_EQ(PlotJob.Sbp[6].NodeCount, 4);
  EXPECT_EQ(PlotJob.Sbp[6].PointCount, 34);
  // The highest emitted point is at t = 31/64, just below the arc's top at y = 27.5 mm.
  EXPECT_NEAR(PlotJob.Sbp[6].PointRect.Top, 274927, 5);
  EXPECT_EQ(PlotJob.Sbp[6].ColorFill, 0x00FF00);
  // Colours in order of first use: red, blue, green, black (0).
  ASSERT_EQ(ColorOrder.Count, 4);
  EXPECT_EQ(ColorOrder.Item[1].Color, 0x0000FF);
  ASSERT_EQ(ColorOrder.Item[1].ShapeCount, 4);  // closed and the compound's members
  EXPECT_EQ(ColorOrder.Item[1].Shape[4], 5);
  EXPECT_EQ(ColorOrder.Item[2].Color, 0xFF0000);
  EXPECT_EQ(ColorOrder.Item[3].Color, 0x00FF00);
  EXPECT_EQ(ColorOrder.Item[4].Color, 0);
  EXPECT_EQ(ColorOrder.Item[4].Shape[1], 7);
}

// Rectangles drawn on a 0.1 mm grid keep their exact sizes and places in the plot job, whatever
// float noise the y flip and the unit conversions leave.
TEST_F(JobSvg, DrawnSizesLandOnWholeUnits) {
  const std::string file = ::testing::TempDir() + "vexa-grid-sizes.svg";
  struct TRect {
    int X, Y, W, H;  // tenths of a mm, SVG coordinates (y down)
  };
  std::vector<TRect> rects;
  std::uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  std::string svgText =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" height=\"300mm\" viewBox=\"0 0 300 300\">";
  for (int i = 0; i < 300; ++i) {
    const TRect r{next(2000), next(2000), 1 + next(900), 1 + next(900)};
    rects.push_back(r);
    char path[160];
    std::snprintf(path, sizeof path, "<path d=\"M %d.%d %d.%d h %d.%d v %d.%d h -%d.%d Z\"/>", r.X / 10, r.X % 10,
                  r.Y / 10, r.Y % 10, r.W / 10, r.W % 10, r.H / 10, r.H % 10, r.W / 10, r.W % 10);
    svgText += path;
  }
  svgText += "</svg>";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(svgText.c_str(), f);
    std::fclose(f);
  }
  svg::TSvgLoadResult result;
  Doc = svg::TSvgDocument::Open(file, result);
  ASSERT_TRUE(Doc) << result.Description();
  auto app = std::make_shared<svg::TSvgApplication>();
  app->SetActiveDocument(Doc);
  svg::ServeApplication(app);
  SetHostApplication(nullptr);
  CollectJobFromSelection();
  ASSERT_TRUE(LoadPlotJob());
  ASSERT_EQ(PlotJob.SbpCount, static_cast<std::int32_t>(rects.size()));
  int wrong = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const TRect& r = rects[i];
    const TCMXOneRecord& rec = PlotJob.Sbp[i + 1];
    std::int32_t left = INT32_MAX, right = INT32_MIN, bottom = INT32_MAX, top = INT32_MIN;
    for (const TPoint& p : rec.Node) {
      left = std::min(left, p.X);
      right = std::max(right, p.X);
      bottom = std::min(bottom, p.Y);
      top = std::max(top, p.Y);
    }
    // 1000 units per tenth of a mm; the host's y runs up from the page's foot.
    const bool exact = left == r.X * 1000 && right - left == r.W * 1000 && top == (3000 - r.Y) * 1000 &&
                       top - bottom == r.H * 1000;
    if (!exact && ++wrong <= 5)
      ADD_FAILURE() << "rect " << i << " (" << r.X << ", " << r.Y << ", " << r.W << ", " << r.H << ") gives "
                    << left << ".." << right << " x " << bottom << ".." << top;
  }
  EXPECT_EQ(wrong, 0);
  std::remove(file.c_str());
}

TEST_F(JobSvg, ColourGroupsRedBlackRed) {
  Open("colours.svg", {"red1", "black", "red2", "words"});
  CollectJobFromSelection();
  ASSERT_EQ(CollectedJob.count, 4);
  EXPECT_EQ(CollectedJob.NotCurves, 1);
  ASSERT_TRUE(LoadPlotJob());
  ASSERT_TRUE(FlattenRecords(4, 0, false, -1));
  UpdatePointRects();
  BuildColorOrder();
  ASSERT_EQ(PlotJob.SbpCount, 3);
  ASSERT_EQ(ColorOrder.Count, 2);
  EXPECT_EQ(ColorOrder.Item[1].Color, 0x0000FF);
  ASSERT_EQ(ColorOrder.Item[1].ShapeCount, 2);
  EXPECT_EQ(ColorOrder.Item[1].Shape[1], 1);
  EXPECT_EQ(ColorOrder.Item[1].Shape[2], 3);
  EXPECT_NEAR(ColorOrder.Item[1].Rect.Left, 100000, 1);
  EXPECT_NEAR(ColorOrder.Item[1].Rect.Right, 600000, 1);
  EXPECT_EQ(ColorOrder.Item[2].Color, 0);
  EXPECT_EQ(ColorOrder.Item[2].ShapeCount, 1);
  EXPECT_EQ(ColorOrder.Item[2].Shape[1], 2);
}

TEST_F(JobSvg, OnlyTextGivesNoRecords) {
  Open("textonly.svg");
  CollectJobFromSelection();
  EXPECT_EQ(CollectedJob.count, 2);
  EXPECT_EQ(CollectedJob.NotCurves, 2);
  ASSERT_TRUE(LoadPlotJob());
  EXPECT_EQ(PlotJob.SbpCount, 0);
}

TEST_F(JobSvg, SelectionOrderIsKept) {
  Open("job.svg", {"plain", "closed"});
  CollectJobFromSelection();
  ASSERT_EQ(CollectedJob.count, 2);
  EXPECT_EQ(CollectedJob.Shape[0].Name, "plain");
  EXPECT_EQ(CollectedJob.Shape[1].Name, "closed");
}

TEST_F(JobSvg, FarAwayJobIsRefused) {
  Open("far.svg");
  CollectJobFromSelection();
  ASSERT_EQ(CollectedJob.count, 2);
  EXPECT_THROW(LoadPlotJob(), EJobRangeError);
  EXPECT_EQ(PlotJob.SbpCount, 0);
  std::ostringstream report;
  EXPECT_THROW(PrintJobReport(report), EJobRangeError);
}

TEST_F(JobSvg, Report) {
  Open("colours.svg");
  CollectJobFromSelection();
  std::ostringstream out;
  PrintJobReport(out);
  const std::string text = out.str();
  for (const char* line :
       {"  shapes: 4, subpaths: 4, nodes: 16, not curves: 1\n",
        "    subpath 1: rectangle, closed, nodes 5\n",
        "  records: 3, nodes: 27, points: 43\n",
        "  colour groups: 2\n",
        "  group 1: colour 0x000000FF, records 2 (1, 3), box left 10.0000 right 60.0000"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  }
}

}  // namespace
}  // namespace vexa
#endif
