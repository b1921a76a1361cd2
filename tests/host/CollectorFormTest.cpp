// The job collection on an in-memory document: readers, colours, the one-node rule, progress
// and the guarded error paths.
#include "host/CollectorForm.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <new>

#include "FakeAutomation.h"
#include "geometry/VexaGeometry.h"
#include "ui/VexaDialogs.h"
#ifdef VEXA_HAVE_SVGHOST
#include "svghost/SvgDocument.h"
#endif

namespace vexa {
namespace {

class CollectJob : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialog backend and the host application are global. Every test gets a new recorder and a
    // new document, so no messages or items carry over.
    Dialogs = std::make_shared<TRecordingDialogs>();
    SetDialogBackend(Dialogs);
    App = std::make_shared<fake::Application>();
    App->Doc = std::make_shared<fake::Document>();
    SetHostApplication(App);
  }
  void TearDown() override {
    // Puts the globals back, so that later tests outside this fixture do not use the fakes.
    SetHostApplication(nullptr);
    SetDialogBackend(std::make_shared<TConsoleDialogs>());
  }
  template <typename T>
  std::shared_ptr<T> Select(std::shared_ptr<T> item) {
    // The item is shared with the selection, so a test can go on changing it through the returned
    // pointer until it collects.
    App->Doc->Items.push_back(item);
    return item;
  }
  static std::shared_ptr<fake::Path> Square(bool closed, double x = 0, double y = 0) {
    auto p = std::make_shared<fake::Path>();
    // Closing is only a flag here. The path has four points, and the start is not repeated at the
    // end.
    p->IsClosed = closed;
    p->Corner(x, y).Corner(x + 10, y).Corner(x + 10, y + 10).Corner(x, y + 10);
    return p;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& c : Dialogs->Calls) texts.push_back(c.Text);
    return texts;
  }

  std::shared_ptr<TRecordingDialogs> Dialogs;
  std::shared_ptr<fake::Application> App;
};

TEST_F(CollectJob, ClosedAndOpenPathsInMillimetres) {
  auto closed = Select(Square(true));
  closed->IsEvenodd = true;
  // Replaces one corner with a point whose handles differ from its anchor, so a mix-up of anchor,
  // left handle and right handle would show in the checks below.
  closed->Points->Items[1] = std::make_shared<fake::Point>(ai::TPointArray{10, 0},
                                                           ai::TPointArray{8, -1},
                                                           ai::TPointArray{12, 1}, 1);
  Select(Square(false, 20, 0));
  CollectJobFromSelection();

  ASSERT_EQ(CollectedJob.count, 2);
  const TSbpData& c = CollectedJob.Shape[0].Sbp[0];
  EXPECT_TRUE(c.IsCurve);
  EXPECT_TRUE(c.Closed);
  EXPECT_TRUE(c.Evenodd);
  EXPECT_FALSE(c.IsOutside);
  EXPECT_EQ(c.OriginalPath.get(), closed.get());
  // A closed path gets its first node again at the end, so four points give five nodes. The open
  // path below keeps its four.
  ASSERT_EQ(c.BezierCount, 5);
  ASSERT_EQ(c.Bezier.size(), 5u);
  EXPECT_EQ(c.Bezier[4].X, c.Bezier[0].X);
  EXPECT_EQ(c.Bezier[4].Y, c.Bezier[0].Y);
  // Document points are converted to millimetres, 72 points being 25.4 mm.
  EXPECT_DOUBLE_EQ(c.Bezier[2].X, 10 * MMPerPoint);
  EXPECT_DOUBLE_EQ(c.Bezier[2].Y, 10 * MMPerPoint);
  EXPECT_DOUBLE_EQ(c.Bezier[1].plx, 8 * MMPerPoint);
  EXPECT_DOUBLE_EQ(c.Bezier[1].ply, -1 * MMPerPoint);
  EXPECT_DOUBLE_EQ(c.Bezier[1].prx, 12 * MMPerPoint);
  EXPECT_DOUBLE_EQ(c.Bezier[1].pry, 1 * MMPerPoint);
  EXPECT_EQ(c.Bezier[1].Type_, 1);
  EXPECT_EQ(c.Bezier[0].Type_, 2);

  const TSbpData& o = CollectedJob.Shape[1].Sbp[0];
  EXPECT_FALSE(o.Closed);
  EXPECT_EQ(o.BezierCount, 4);
  EXPECT_DOUBLE_EQ(o.Bezier[0].X, 20 * MMPerPoint);
  EXPECT_EQ(CollectedJob.NotCurves, 0);
  EXPECT_TRUE(Dialogs->Calls.empty());
}

// Keeps what a collection hands over.
struct TKeepingIntake final : TShapeIntake {
  std::vector<TOneShapeData> Shapes;
  // Sizing the vector up front lets Take store by index.
  void Expect(std::size_t count) override { Shapes.resize(count); }
  // Stores a copy, so the kept shapes do not depend on the reference after the call returns.
  void Take(std::size_t index, TOneShapeData& shape) override { Shapes[index] = shape; }
};

TEST_F(CollectJob, OnePointPathsGetASecondNode) {
  for (bool closed : {false, true}) {
    for (bool handedOver : {false, true}) {
      SCOPED_TRACE(testing::Message() << closed << handedOver);
      App->Doc->Items.clear();
      auto p = Select(std::make_shared<fake::Path>());
      p->IsClosed = closed;
      p->Corner(72, 36);
      // The open runs also select a path without points. It still counts as a shape, which is why
      // the expected count is 2 there and 1 in the closed runs.
      if (!closed) Select(std::make_shared<fake::Path>());  // no points at all: no nodes
      TKeepingIntake intake;
      CollectJobFromSelection(nullptr, handedOver ? &intake : nullptr);
      EXPECT_EQ(CollectedJob.count, closed ? 1 : 2);
      // With an intake, the shapes go there and the job's own list stays empty, but the job's
      // count is still set.
      EXPECT_EQ(CollectedJob.Shape.empty(), handedOver);
      const std::vector<TOneShapeData>& shapes = handedOver ? intake.Shapes : CollectedJob.Shape;
      ASSERT_EQ(shapes.size(), closed ? 1u : 2u);
      const TSbpData& s = shapes[0].Sbp[0];
      ASSERT_EQ(s.BezierCount, 2);
      ASSERT_EQ(s.Bezier.size(), 2u);
      // Open: the second node sits 0.01 mm right of and above the first (only the anchor moves);
      // closed: the repeated first node.
      const double offset = closed ? 0 : 0.01;
      EXPECT_EQ(s.Bezier[1].X, 72 * MMPerPoint + offset);
      EXPECT_EQ(s.Bezier[1].Y, 36 * MMPerPoint + offset);
      EXPECT_EQ(s.Bezier[1].plx, 72 * MMPerPoint);
      if (!closed) {
        EXPECT_EQ(shapes[1].Sbp[0].BezierCount, 0);
        EXPECT_TRUE(shapes[1].Sbp[0].Bezier.empty());
      }
    }
  }
}

TEST_F(CollectJob, CompoundPathIsOneShapeColouredLikeItsFirstMember) {
  auto compound = Select(std::make_shared<fake::Compound>());
  const ai::Color colors[3] = {ai::Color::MakeRGB(0, 255, 0), ai::Color::MakeRGB(255, 0, 0),
                               ai::Color::MakeRGB(0, 0, 255)};
  for (int i = 0; i < 3; ++i) {
    // The members start at x = 0, 20 and 40, so the positions checked below also prove that the
    // subpaths keep the members' order.
    auto m = Square(true, 20.0 * i);
    m->IsFilled = true;
    m->Fill = colors[i];
    compound->Members->Items.push_back(m);
  }
  CollectJobFromSelection();
  ASSERT_EQ(CollectedJob.count, 1);
  const TOneShapeData& s = CollectedJob.Shape[0];
  ASSERT_EQ(s.SbpCount, 3);
  // Only the first member is green. Taking the colour from a later one would give 0x0000FF or
  // 0xFF0000.
  EXPECT_EQ(s.Color, 0x00FF00);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(s.Sbp[static_cast<std::size_t>(i)].IsCurve);
    EXPECT_DOUBLE_EQ(s.Sbp[static_cast<std::size_t>(i)].Bezier[0].X, 20.0 * i * MMPerPoint);
  }
}

TEST_F(CollectJob, GroupWithTextAndPath) {
  auto group = Select(std::make_shared<fake::Group>());
  group->ItemName = "sign";
  // A text frame has no path points, so its position and size have to supply a rectangle instead.
  auto text = std::make_shared<fake::Other>();
  text->Type = ai::aiTextFrame;
  text->Pos = {72, 144};
  text->W = 72;
  text->H = 36;
  auto path = Square(false);
  path->IsStroked = true;
  path->Stroke = ai::Color::MakeRGB(0, 0, 255);
  auto inner = std::make_shared<fake::Group>();
  auto last = Square(true);
  last->IsFilled = true;
  last->Fill = ai::Color::MakeRGB(10, 20, 30);
  inner->Members->Items.push_back(last);
  // The nested group is flattened: the text, the path and the inner path become three subpaths of
  // one shape.
  group->Members->Items = {text, path, inner};
  CollectJobFromSelection();

  ASSERT_EQ(CollectedJob.count, 1);
  const TOneShapeData& s = CollectedJob.Shape[0];
  EXPECT_EQ(s.Name, "sign");
  // Counts the items that were replaced by a rectangle, here just the text.
  EXPECT_EQ(CollectedJob.NotCurves, 1);
  ASSERT_EQ(s.SbpCount, 3);
  const TSbpData& r = s.Sbp[0];
  EXPECT_FALSE(r.IsCurve);
  EXPECT_TRUE(r.IsOutside);
  EXPECT_TRUE(r.Closed);
  EXPECT_FALSE(r.OriginalPath);
  ASSERT_EQ(r.BezierCount, 5);
  // The position is the top left corner: x runs from 72 to 144 points, or 25.4 to 50.8 mm, and y
  // from 144 down to 108 points, or 50.8 to 38.1 mm. The nodes start at the lower left, go
  // counter-clockwise and end where they began.
  const double corners[5][2] = {{25.4, 38.1}, {50.8, 38.1}, {50.8, 50.8}, {25.4, 50.8}, {25.4, 38.1}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TBezierNodeData& n = r.Bezier[static_cast<std::size_t>(i)];
    EXPECT_NEAR(n.X, corners[i][0], 1e-12);
    EXPECT_NEAR(n.Y, corners[i][1], 1e-12);
    // Handles that sit on their anchor make the rectangle's sides straight.
    EXPECT_EQ(n.plx, n.X);
    EXPECT_EQ(n.pry, n.Y);
    EXPECT_EQ(n.Type_, 0);
  }
  EXPECT_TRUE(s.Sbp[1].IsCurve);
  EXPECT_TRUE(s.Sbp[2].IsCurve);
  // The colour of the last path read (in a nested group) wins.
  EXPECT_EQ(s.Color, 10 + 20 * 256 + 30 * 65536);
  // The job box is the group's own (empty) box: the member's rectangle does not widen it.
  EXPECT_EQ(CollectedJob.BoundBox.Left, 0);
  EXPECT_EQ(CollectedJob.BoundBox.Right, 0);
  EXPECT_EQ(CollectedJob.BoundBox.Top, 0);
}

TEST_F(CollectJob, ItemColours) {
  struct Case {
    const char* name;
    bool filled;
    ai::Color fill;
    bool stroked;
    ai::Color stroke;
    std::int32_t want;
  };
  // Colours are packed as red + green * 256 + blue * 65536, and fractions are dropped only after
  // packing. RGB (300, 256, 1.9) is clamped to (255, 255, 1.9) and packs to 190053.4, so 190053.
  // Half black makes each channel 127.5, which packs to 8388607.5, so 8388607.
  const Case cases[] = {
      {"RGB fill", true, ai::Color::MakeRGB(255, 0, 0), false, {}, 0x0000FF},
      {"CMYK fill", true, ai::Color::MakeCMYK(0, 100, 100, 0), false, {}, 0x0000FF},
      {"CMYK with black", true, ai::Color::MakeCMYK(0, 0, 0, 50), false, {}, 8388607},
      {"RGB above 255 is clamped", true, ai::Color::MakeRGB(300, 256, 1.9), false, {}, 190053},
      {"RGB stroke", false, {}, true, ai::Color::MakeRGB(0, 0, 255), 0xFF0000},
      {"CMYK stroke", false, {}, true, ai::Color::MakeCMYK(100, 0, 0, 0), 0xFFFF00},
      {"gradient fill falls to the stroke", true, ai::Color::MakeOther(), true, ai::Color::MakeRGB(1, 2, 3),
       1 + 2 * 256 + 3 * 65536},
      {"fill wins over stroke", true, ai::Color::MakeRGB(0, 255, 0), true, ai::Color::MakeRGB(0, 0, 255), 0x00FF00},
      {"neither fill nor stroke", false, {}, false, {}, 0},
      {"gradient only", true, ai::Color::MakeOther(), false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Path p;
    p.IsFilled = c.filled;
    p.Fill = c.fill;
    p.IsStroked = c.stroked;
    p.Stroke = c.stroke;
    EXPECT_EQ(ReadItemColor(p), c.want);
  }
  fake::Path failing;
  failing.IsFilled = true;
  // An error while reading the fill does not end the search: the stroke is tried next. Its full
  // yellow is red and green at 255, which packs to 0x00FFFF.
  failing.Fails = {fake::TFail::FillColor};
  failing.IsStroked = true;
  failing.Stroke = ai::Color::MakeCMYK(0, 0, 100, 0);
  EXPECT_EQ(ReadItemColor(failing), 0x00FFFF);
}

TEST_F(CollectJob, UnknownItemTypesGiveShapesWithoutSubpaths) {
  for (int type : {0, 13, 2, 4, 8, 12}) {
    SCOPED_TRACE(type);
    App->Doc->Items.clear();
    auto item = Select(std::make_shared<fake::Other>());
    item->Type = type;
    CollectJobFromSelection();
    ASSERT_EQ(CollectedJob.count, 1);
    // Types 0 and 13 give an enabled shape with no subpaths. The other types listed are drawn as a
    // rectangle and counted in NotCurves.
    const bool rectangle = type != 0 && type != 13;
    EXPECT_EQ(CollectedJob.Shape[0].SbpCount, rectangle ? 1 : 0);
    EXPECT_EQ(CollectedJob.NotCurves, rectangle ? 1 : 0);
    EXPECT_TRUE(CollectedJob.Shape[0].Enabled);
  }
}

TEST_F(CollectJob, FileNamePageAndBoxes) {
  App->Doc->Name = "/work/sign.svg";
  App->Doc->ThePages->List.push_back(std::make_shared<fake::Page>());
  // The page rectangle is left, top, right, bottom in points, so the size is 360 - 72 = 288 by 720
  // - 36 = 684 and the origin is the lower left corner (72, 36).
  App->Doc->ThePages->List[1]->R = {72, 720, 360, 36};
  // The second page is made active, so values taken from the first page would fail the checks.
  App->Doc->ThePages->Active = 1;
  auto a = Select(Square(true));
  a->Pos = {0, 72};
  a->W = 72;
  a->H = 36;
  auto b = Select(Square(true));
  b->Pos = {144, 36};
  b->W = 36;
  b->H = 72;
  auto broken = Select(Square(true));
  // The position lies far outside the other two items, so it would visibly stretch the job box if
  // it were used despite the failing width.
  broken->Pos = {-720, 720};
  broken->Fails = {fake::TFail::Width, fake::TFail::Name};
  CollectJobFromSelection();

  ASSERT_EQ(CollectedJob.count, 3);
  EXPECT_EQ(CollectedJob.FileName, "/work/sign.svg");
  EXPECT_DOUBLE_EQ(CollectedJob.PageSizeX, 288 * MMPerPoint);
  EXPECT_DOUBLE_EQ(CollectedJob.PageSizeY, 684 * MMPerPoint);
  EXPECT_DOUBLE_EQ(CollectedJob.PageOriginX, 72 * MMPerPoint);
  EXPECT_DOUBLE_EQ(CollectedJob.PageOriginY, 36 * MMPerPoint);
  EXPECT_DOUBLE_EQ(CollectedJob.Shape[0].BoundBox.Right, 25.4);
  EXPECT_DOUBLE_EQ(CollectedJob.Shape[0].BoundBox.Bottom, 72 * MMPerPoint - 36 * MMPerPoint);
  // A shape whose box cannot be read keeps a zero box and leaves the job box alone.
  EXPECT_EQ(CollectedJob.Shape[2].BoundBox.Left, 0);
  EXPECT_EQ(CollectedJob.Shape[2].BoundBox.Top, 0);
  EXPECT_EQ(CollectedJob.Shape[2].Name, "");
  // Failing to read the name or the box costs the shape only those values; its path is still
  // collected.
  EXPECT_EQ(CollectedJob.Shape[2].SbpCount, 1);
  EXPECT_DOUBLE_EQ(CollectedJob.BoundBox.Left, 0);
  // The job box joins the first two items: b reaches right to 144 + 36 = 180 and down to 36 - 72 =
  // -36, while a sets the left edge at 0 and the top at 72.
  EXPECT_DOUBLE_EQ(CollectedJob.BoundBox.Right, 180 * MMPerPoint);
  EXPECT_DOUBLE_EQ(CollectedJob.BoundBox.Bottom, -36 * MMPerPoint);
  EXPECT_DOUBLE_EQ(CollectedJob.BoundBox.Top, 72 * MMPerPoint);
}

TEST_F(CollectJob, ProgressRunsFromZeroTo99) {
  for (int i = 0; i < 100; ++i) Select(Square(true, i));
  std::vector<int> seen;
  CollectJobFromSelection([&seen](int position) { seen.push_back(position); });
  ASSERT_EQ(seen.size(), 100u);
  // Each item reports its index * 100 / count, rounded down, so 100 items give 0 to 99 and 100
  // itself is not reported.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
  seen.clear();
  App->Doc->Items.resize(3);
  CollectJobFromSelection([&seen](int position) { seen.push_back(position); });
  // Three items give 0, 33 and 66, from 0, 100 and 200 divided by 3.
  EXPECT_EQ(seen, (std::vector<int>{0, 33, 66}));
}

TEST_F(CollectJob, NothingToCollect) {
  Select(Square(true));
  // Fills the job first, so the zero counts below show that an old result is cleared and not
  // merely absent.
  CollectJobFromSelection();
  ASSERT_EQ(CollectedJob.count, 1);

  struct Case {
    const char* name;
    std::function<void(fake::Application&)> breakIt;
  };
  const Case cases[] = {
      {"no document", [](fake::Application& a) { a.Doc = nullptr; }},
      {"empty selection", [](fake::Application& a) { a.Doc->Items.clear(); }},
      {"selection fails", [](fake::Application& a) { a.Doc->FailSelection = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the fixture for each case, because the previous one damaged the document and left a
    // message in the recorder.
    SetUp();
    // Selects an item before the break, so an empty result can only come from the break itself.
    Select(Square(true));
    c.breakIt(*App);
    CollectJobFromSelection();
    EXPECT_EQ(CollectedJob.count, 0);
    EXPECT_TRUE(CollectedJob.Shape.empty());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Select objects!"});
  }
}

TEST_F(CollectJob, PageErrorLeavesTheJobEmptyWithoutMessage) {
  Select(Square(true));
  App->Doc->ThePages->Fail = true;
  CollectJobFromSelection();
  EXPECT_EQ(CollectedJob.count, 0);
  EXPECT_EQ(CollectedJob.FileName, "");
  // Unlike an empty selection, a page that cannot be read is not reported to the user.
  EXPECT_TRUE(Dialogs->Calls.empty());

  App->Doc->ThePages->Fail = false;
  // An active index without a matching page has the same outcome as a failing page list.
  App->Doc->ThePages->Active = 5;  // no such page
  CollectJobFromSelection();
  EXPECT_EQ(CollectedJob.count, 0);
  EXPECT_TRUE(Dialogs->Calls.empty());
}

TEST_F(CollectJob, AnItemErrorEmptiesTheWholeJob) {
  Select(Square(true));
  auto group = Select(std::make_shared<fake::Group>());
  auto bad = Square(true);
  // The error sits one level down in a group, between two good squares. A single unreadable member
  // still discards everything, the good items included.
  bad->Fails = {fake::TFail::PathPoints};
  group->Members->Items.push_back(bad);
  Select(Square(true));
  CollectJobFromSelection();
  EXPECT_EQ(CollectedJob.count, 0);
  EXPECT_TRUE(CollectedJob.Shape.empty());
  EXPECT_TRUE(Dialogs->Calls.empty());

  // Removing the bad member leaves the group's own type as the only thing that can fail in the
  // second run.
  group->Members->Items.clear();
  group->Fails = {fake::TFail::Type};
  CollectJobFromSelection();
  EXPECT_EQ(CollectedJob.count, 0);
}

// Running out of memory is no fault of the selection: it is not read as "nothing selected".
TEST_F(CollectJob, RunningOutOfMemoryIsPassedOnWithTheJobEmpty) {
  class TOutOfMemoryPath : public fake::Path {
   public:
    std::shared_ptr<ai::TPathPointCollection> PathPoints() override { throw std::bad_alloc(); }
  };
  // A good path comes first in the selection, so the empty job checked below is not simply a job
  // in which nothing could be read.
  Select(Square(true));
  Select(std::make_shared<TOutOfMemoryPath>());
  EXPECT_THROW(CollectJobFromSelection(), std::bad_alloc);
  EXPECT_EQ(CollectedJob.count, 0);
  EXPECT_TRUE(CollectedJob.Shape.empty());
  // The outer entry point must let the exception through as well, without turning it into a false
  // result or a message.
  EXPECT_THROW(RunJobCollection(), std::bad_alloc);
  EXPECT_TRUE(Dialogs->Calls.empty());
}

TEST_F(CollectJob, NoAutomationServer) {
#ifdef VEXA_HAVE_SVGHOST
  // This program exports a server: let it serve no application for the time of the test.
  auto* slot = static_cast<std::shared_ptr<ai::Application>*>(svg::ServedApplicationSlot());
  // Holds its own reference to the application, so it survives while the slot is empty.
  const std::shared_ptr<ai::Application> served = slot ? *slot : nullptr;
  svg::ServeApplication(nullptr);
  // A destructor does the restoring because a failed ASSERT returns from the test early, and later
  // tests still need the server.
  struct Restore {
    std::shared_ptr<ai::Application> app;
    ~Restore() { svg::ServeApplication(app); }
  } restore{served};
#else
  // Without the SVG host compiled in, only a lookup at run time can tell whether the program
  // exports a server. If it does, the missing-server state cannot be set up and the test is
  // skipped.
  if (dlsym(RTLD_DEFAULT, "VexaAutomationServer") != nullptr) {
    GTEST_SKIP() << "this test program serves an application itself";
  }
#endif
  SetHostApplication(nullptr);
  const SelectionState state = CheckSelection();
  EXPECT_FALSE(state.AppReady);
  EXPECT_FALSE(state.HasDocument);
  // Drops anything that CheckSelection may have recorded, so the two messages counted below come
  // from the collection alone.
  Dialogs->Calls.clear();
  CollectJobFromSelection();
  const auto texts = Messages();
  ASSERT_EQ(texts.size(), 2u);
  // Finding the prefix at position 0 means that the text starts with it. The size check after it
  // requires some error detail to follow.
  EXPECT_EQ(texts[0].rfind("Error place shapes: ", 0), 0u) << texts[0];
  EXPECT_GT(texts[0].size(), std::string("Error place shapes: ").size());
  EXPECT_EQ(texts[1], "Select objects!");
  EXPECT_FALSE(HostApplication());
}

TEST_F(CollectJob, CheckSelectionStates) {
  SelectionState s = CheckSelection();
  EXPECT_TRUE(s.AppReady);
  EXPECT_TRUE(s.HasDocument);
  EXPECT_FALSE(s.HasSelection);
  EXPECT_EQ(s.SelectionCount, 0);
  // Null items are enough because the selection is only counted. 65536 is one more than 16 bits
  // can hold, so a wrapped count would read as 0 and look like an empty selection.
  for (int i = 0; i < 65536; ++i) App->Doc->Items.push_back(nullptr);
  s = CheckSelection();
  EXPECT_TRUE(s.HasSelection);  // saturated, not wrapped to 0
  EXPECT_EQ(s.SelectionCount, 65535);
  App->Doc->Items.resize(3);
  EXPECT_EQ(CheckSelection().SelectionCount, 3);
  EXPECT_EQ(HostApplication().get(), App.get());
}

TEST_F(CollectJob, RunWithoutWindow) {
  Select(Square(true));
  // The result tells whether anything was collected, so the same call returns false once the
  // selection is empty.
  EXPECT_TRUE(RunJobCollection());
  App->Doc->Items.clear();
  EXPECT_FALSE(RunJobCollection());
}

}  // namespace
}  // namespace vexa
