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
#include "tests/support/CoreAffinity.h"
#include "ui/VexaDialogs.h"
#include "tests/platform/TestFolder.h"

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
  const vexa::test::TTestFolder folder;
  const std::string file = folder / "grid-sizes.svg";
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

// The message of the range error LoadPlotJob (or f) throws; empty when it throws none.
template <typename F>
std::string RangeErrorOf(F&& f) {
  try {
    f();
  } catch (const EJobRangeError& e) {
    return e.what();
  }
  return "";
}

TEST_F(JobSvg, FarAwayJobIsRefused) {
  Open("far.svg");
  CollectJobFromSelection();
  ASSERT_EQ(CollectedJob.count, 2);
  const std::string said = RangeErrorOf([] { LoadPlotJob(); });
  EXPECT_NE(said, "");
  EXPECT_EQ(PlotJob.SbpCount, 0);
  std::ostringstream report;
  EXPECT_THROW(PrintJobReport(report), EJobRangeError);
  // Built as the shapes are read, the job is refused with the same words, once it is loaded.
  TPlotJobIntake intake;
  CollectJobFromSelection(nullptr, &intake);
  ASSERT_EQ(CollectedJob.count, 2);
  EXPECT_TRUE(CollectedJob.Shape.empty());
  EXPECT_EQ(RangeErrorOf([&intake] { intake.LoadPlotJob(); }), said);
  EXPECT_EQ(PlotJob.SbpCount, 0);
  ASSERT_EQ(PlotJob.Sbp.size(), 1u);
}

// The same document seen without the host's preparation: the collection then reads one item
// after the other, as it does on every host that does not allow more.
class TOneItemAtATimeDocument final : public ai::Document {
 public:
  explicit TOneItemAtATimeDocument(std::shared_ptr<ai::Document> doc) : FDoc(std::move(doc)) {}
  std::vector<std::shared_ptr<ai::PageItem>> Selection() const override { return FDoc->Selection(); }
  std::string FullName() const override { return FDoc->FullName(); }
  void Activate() override { FDoc->Activate(); }
  std::shared_ptr<ai::Pages> Pages() override { return FDoc->Pages(); }
  ai::TPointArray PointPair() const override { return FDoc->PointPair(); }
  std::shared_ptr<ai::Layer> ActiveLayer() override { return FDoc->ActiveLayer(); }

 private:
  std::shared_ptr<ai::Document> FDoc;
};

// Serves one document as the active one.
struct TOneDocumentApplication final : ai::Application {
  std::shared_ptr<ai::Document> Doc;
  std::shared_ptr<ai::Document> ActiveDocument() override { return Doc; }
  int CoordinateSystem() const override { return 0; }
  void SetCoordinateSystem(int) override {}
  std::string Version() const override { return "test"; }
};

// Every kind of item the collection meets, enough of them for several threads: paths, compound
// paths with many members, nested and clipped groups, <use> copies that share their geometry,
// text, images, a transformed group, and a selection that holds a group and an item inside it.
std::string MixedSheet() {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"500mm\" height=\"500mm\" viewBox=\"0 0 500 500\">\n<defs><clipPath id=\"c\"><rect width=\"9\" "
      "height=\"9\"/></clipPath><g id=\"sym\"><path d=\"M 0 0 L 5 0 L 5 5 Z\"/><path fill-rule=\"evenodd\" "
      "d=\"M 1 1 C 2 0 3 0 4 1 Z M 2 2 L 3 2 L 3 3 Z\"/></g></defs>\n";
  for (int i = 0; i < 480; ++i) {
    const std::string id = "i" + std::to_string(i);
    const std::string x = std::to_string((i % 24) * 20 + 1.25 * (i % 7));
    const std::string y = std::to_string((i / 24) * 20 + 0.5 * (i % 5));
    switch (i % 8) {
      case 0:
        svg += "<path id=\"" + id + "\" fill=\"#c01020\" d=\"M " + x + " " + y + " c 3 -2 7 -2 9 1 s 1 6 -4 8 q -5 1 -5 -9 z\"/>\n";
        break;
      case 1: {
        svg += "<path id=\"" + id + "\" fill-rule=\"evenodd\" fill=\"device-cmyk(0.2 0.4 0 0.1)\" d=\"";
        for (int k = 0; k < 80; ++k)
          svg += "M " + x + " " + y + " m " + std::to_string(k % 9 * 2) + " " + std::to_string(k / 9 * 2) + " h 1.5 v 1.5 h -1.5 z ";
        svg += "\"/>\n";
        break;
      }
      case 2:
        svg += "<g id=\"" + id + "\" transform=\"rotate(15 " + x + " " + y + ")\" stroke=\"blue\" fill=\"none\"><path d=\"M " + x + " " + y +
               " l 4 0 0 4\"/><g><rect x=\"" + x + "\" y=\"" + y + "\" width=\"3\" height=\"2\"/><circle cx=\"" + x + "\" cy=\"" + y +
               "\" r=\"2\"/></g></g>\n";
        break;
      case 3:
        svg += "<use id=\"" + id + "\" xlink:href=\"#sym\" x=\"" + x + "\" y=\"" + y + "\"/>\n";
        break;
      case 4:
        svg += "<g id=\"" + id + "\"><text x=\"" + x + "\" y=\"" + y + "\" font-size=\"4\">T</text><path d=\"M " + x + " " + y + " h 6\"/></g>\n";
        break;
      case 5:
        svg += "<image id=\"" + id + "\" x=\"" + x + "\" y=\"" + y + "\" width=\"6\" height=\"4\" href=\"data:image/png;base64,AAAA\"/>\n";
        break;
      case 6:
        svg += "<g id=\"" + id + "\" clip-path=\"url(#c)\" transform=\"translate(" + x + " " + y + ")\"><path d=\"M 0 0 h 12 v 12 z\"/><ellipse cx=\"4\" cy=\"4\" rx=\"3\" ry=\"2\"/></g>\n";
        break;
      default:
        svg += "<g id=\"" + id + "\"><polyline id=\"in" + id + "\" points=\"" + x + "," + y + " 3,4 5,1\" stroke=\"black\"/><path d=\"M " + x +
               " " + y + " l 0 0\"/></g>\n";
        break;
    }
  }
  return svg + "</svg>\n";
}

void ExpectSamePlotJob(const TCMXRecords& a, const TCMXRecords& b) {
  ASSERT_EQ(a.SbpCount, b.SbpCount);
  ASSERT_EQ(a.Sbp.size(), b.Sbp.size());
  for (std::int32_t r = 1; r <= a.SbpCount; ++r) {
    const TCMXOneRecord& p = a.Sbp[static_cast<std::size_t>(r)];
    const TCMXOneRecord& q = b.Sbp[static_cast<std::size_t>(r)];
    EXPECT_EQ(p.ColorFill, q.ColorFill) << r;
    EXPECT_EQ(p.ColorOut, q.ColorOut) << r;
    ASSERT_EQ(p.NodeCount, q.NodeCount) << r;
    ASSERT_EQ(p.Node.size(), q.Node.size()) << r;
    for (std::size_t k = 0; k < p.Node.size(); ++k) {
      ASSERT_EQ(p.Node[k].X, q.Node[k].X) << r << "/" << k;
      ASSERT_EQ(p.Node[k].Y, q.Node[k].Y) << r << "/" << k;
    }
  }
}

bool SameBox(const TBoundRect& p, const TBoundRect& q) {
  return p.Left == q.Left && p.Right == q.Right && p.Bottom == q.Bottom && p.Top == q.Top;
}

// The collection on several cores and one item after the other give the same job, and the plot
// job built from it on one core and on all is the same too; so is the plot job a batch run
// builds as the shapes are read, without keeping them.
TEST_F(JobSvg, CollectionAndPlotJobAreTheSameOnEveryCoreCount) {
  const std::string text = MixedSheet();
  std::vector<std::string> ids;
  for (int i = 0; i < 480; ++i) ids.push_back("i" + std::to_string(i));
  ids.push_back("i3");  // a <use> copy twice
  ids.push_back("i6");  // a clipped group twice
  ids.push_back("ini7");  // a polyline inside a selected group
  TCoreSets cores;
  ASSERT_TRUE(ReadCoreSets(cores));
  const cpu_set_t& all = cores.All;
  const cpu_set_t& one = cores.One;
  struct TRun {
    TShapeData Job;
    std::vector<TLostItem> Lost;
    std::vector<int> Progress;
    TCMXRecords Plot;
  };
  std::vector<TRun> runs;
  for (const bool parallel : {true, false}) {
    svg::TSvgLoadResult result;
    auto doc = svg::TSvgDocument::OpenText("/sheets/mixed.svg", text, result);
    ASSERT_TRUE(doc) << result.Description();
    const svg::TSvgLoadResult selected = doc->SelectIds(ids);
    ASSERT_TRUE(selected) << selected.Description();
    auto host = std::make_shared<TOneDocumentApplication>();
    host->Doc = doc;
    if (!parallel) host->Doc = std::make_shared<TOneItemAtATimeDocument>(doc);
    SetHostApplication(host);
    TRun run;
    if (!parallel) {
      ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    }
    CollectJobFromSelection([&run](int position) { run.Progress.push_back(position); });
    run.Lost = CollectedLostItems;
    run.Job = CollectedJob;
    const bool loaded = LoadPlotJob();
    ASSERT_TRUE(loaded);
    run.Plot = PlotJob;

    TPlotJobIntake intake;
    std::vector<int> progress;
    CollectJobFromSelection([&progress](int position) { progress.push_back(position); }, &intake);
    EXPECT_EQ(progress, run.Progress);
    EXPECT_TRUE(CollectedJob.Shape.empty());
    EXPECT_EQ(CollectedJob.count, run.Job.count);
    EXPECT_EQ(CollectedJob.NotCurves, run.Job.NotCurves);
    EXPECT_TRUE(SameBox(CollectedJob.BoundBox, run.Job.BoundBox));
    ASSERT_EQ(CollectedLostItems.size(), run.Lost.size());
    std::int32_t notCurves = 0;
    for (const TOneShapeData& shape : run.Job.Shape)
      notCurves += static_cast<std::int32_t>(std::count_if(shape.Sbp.begin(), shape.Sbp.end(), [](const TSbpData& sbp) { return !sbp.IsCurve; }));
    EXPECT_EQ(intake.NotCurves(), notCurves);
    EXPECT_TRUE(intake.LoadPlotJob());
    sched_setaffinity(0, sizeof all, &all);
    ExpectSamePlotJob(PlotJob, run.Plot);
    runs.push_back(std::move(run));
  }
  const TRun& a = runs[0];
  const TRun& b = runs[1];
  EXPECT_TRUE(Dialogs->Calls.empty());
  EXPECT_EQ(a.Progress, b.Progress);
  ASSERT_EQ(a.Lost.size(), b.Lost.size());
  EXPECT_EQ(a.Lost.size(), 120u);  // the texts and the images
  for (std::size_t i = 0; i < a.Lost.size(); ++i) {
    EXPECT_EQ(a.Lost[i].Kind, b.Lost[i].Kind) << i;
    EXPECT_EQ(a.Lost[i].Name, b.Lost[i].Name) << i;
  }
  ASSERT_EQ(a.Job.count, 483);
  ASSERT_EQ(a.Job.count, b.Job.count);
  EXPECT_EQ(a.Job.NotCurves, b.Job.NotCurves);
  EXPECT_EQ(a.Job.FileName, b.Job.FileName);
  EXPECT_TRUE(SameBox(a.Job.BoundBox, b.Job.BoundBox));
  for (std::size_t i = 0; i < a.Job.Shape.size(); ++i) {
    const TOneShapeData& p = a.Job.Shape[i];
    const TOneShapeData& q = b.Job.Shape[i];
    EXPECT_EQ(p.Name, q.Name) << i;
    EXPECT_EQ(p.Color, q.Color) << i;
    EXPECT_TRUE(SameBox(p.BoundBox, q.BoundBox)) << i;
    ASSERT_EQ(p.SbpCount, q.SbpCount) << i;
    for (std::size_t k = 0; k < p.Sbp.size(); ++k) {
      const TSbpData& s = p.Sbp[k];
      const TSbpData& t = q.Sbp[k];
      EXPECT_EQ(s.IsCurve, t.IsCurve) << i << "/" << k;
      EXPECT_EQ(s.Closed, t.Closed) << i << "/" << k;
      EXPECT_EQ(s.Evenodd, t.Evenodd) << i << "/" << k;
      EXPECT_EQ(s.BezierCount, t.BezierCount) << i << "/" << k;
      EXPECT_EQ(s.IsCurve, s.OriginalPath != nullptr) << i << "/" << k;
      ASSERT_EQ(s.Bezier.size(), t.Bezier.size()) << i << "/" << k;
      for (std::size_t n = 0; n < s.Bezier.size(); ++n) {
        const TBezierNodeData& u = s.Bezier[n];
        const TBezierNodeData& v = t.Bezier[n];
        EXPECT_TRUE(u.X == v.X && u.Y == v.Y && u.plx == v.plx && u.ply == v.ply && u.prx == v.prx &&
                    u.pry == v.pry && u.Type_ == v.Type_)
            << i << "/" << k << "/" << n;
      }
    }
  }
  ASSERT_GT(a.Plot.SbpCount, 4096);  // enough records for the plot job to be built on several cores
  ExpectSamePlotJob(a.Plot, b.Plot);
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
