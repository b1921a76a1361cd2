// The selection collector and the shape writer on real SVG documents through the SVG host:
// items read into the model, shapes written back, saved, opened again and collected again.
#include <gtest/gtest.h>

#ifdef VEXA_HAVE_SVGHOST

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/CollectorForm.h"
#include "host/SelectionCollector.h"
#include "host/ShapeWriter.h"
#include "svghost/SvgDocument.h"
#include "ui/VexaDialogs.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;

std::string DataFile(const std::string& name) { return std::string(VEXA_TEST_DATA_DIR) + "/host/" + name; }

// Tests compare millimetres against this bound; where a test reads path points directly, in
// points, it writes the same 1e-9 out.
constexpr double kMM = 1e-9;  // what survives the conversion to points and back

// Uses the non-fatal EXPECT form on both axes, so one call can report a wrong X and a wrong Y
// together, each labelled with the point it belongs to.
void ExpectNear(const TNodeSimple& actual, double x, double y, const char* what) {
  EXPECT_NEAR(actual.X, x, kMM) << what;
  EXPECT_NEAR(actual.Y, y, kMM) << what;
}

// The host application and the dialog backend are global, so each test installs its own and
// TearDown takes them out again. Open is what connects a document to the host: until a test calls
// it, directly or through Collect, the collector and the writer have no active document from this
// fixture.
class SelectionSvg : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogs = std::make_shared<TRecordingDialogs>();
    SetDialogBackend(Dialogs);
    App = std::make_shared<svg::TSvgApplication>();
    // The test name in the folder name keeps tests of this fixture apart when they run at the same
    // time.
    TempDir = fs::temp_directory_path() /
              ("vexa-sel-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(TempDir);
  }
  void TearDown() override {
    // Both globals are replaced before the fixture goes away, so no later test sees this test's
    // application or records into its dialogs.
    SetHostApplication(nullptr);
    SetDialogBackend(std::make_shared<TConsoleDialogs>());
    // The error_code overload keeps a failed removal from throwing out of TearDown; leftovers in
    // the temporary folder do not fail a test.
    std::error_code ec;
    fs::remove_all(TempDir, ec);
  }
  // Opens a document, makes it the active one and selects ids (all items when empty).
  std::shared_ptr<svg::TSvgDocument> Open(const std::string& file, const std::vector<std::string>& ids = {}) {
    svg::TSvgLoadResult result;
    auto doc = svg::TSvgDocument::Open(file, result);
    // An ASSERT cannot be used here because the function returns a value. The failure is recorded
    // and a null pointer goes back before App is touched, so the previously active document stays
    // active.
    EXPECT_TRUE(doc) << result.Description();
    if (!doc) return nullptr;
    if (!ids.empty()) {
      // A failed selection is recorded as a test failure but the document is still made active.
      // Tests that expect a selection to fail must therefore call SelectIds themselves.
      const svg::TSvgLoadResult selected = doc->SelectIds(ids);
      EXPECT_TRUE(selected) << selected.Description();
    }
    App->SetActiveDocument(doc);
    SetHostApplication(App);
    return doc;
  }
  // Returns the fixture's own Shapes, not a new list: references from an earlier call see the
  // content of the later one.
  TVexaShapes& Collect(const std::vector<std::string>& ids, bool ignoreClipped = false) {
    Open(DataFile("sel_items.svg"), ids);
    CollectDataFromSelection(Shapes, true, ignoreClipped);
    return Shapes;
  }
  // A copy of a fixture in the temporary folder, so that it can be saved.
  std::string Copy(const std::string& name) {
    const fs::path target = TempDir / name;
    // Overwriting matters when one test copies the same fixture twice: the second copy starts from
    // the blank sheet again instead of from what was written before.
    fs::copy_file(DataFile(name), target, fs::copy_options::overwrite_existing);
    return target.string();
  }

  std::shared_ptr<TRecordingDialogs> Dialogs;
  std::shared_ptr<svg::TSvgApplication> App;
  TVexaShapes Shapes;
  fs::path TempDir;
};

TEST_F(SelectionSvg, ClosedSquareWithItsFill) {
  // A setting the collector has to leave as it found it; it is read again after the collection.
  App->SetCoordinateSystem(3);
  TVexaShapes& shapes = Collect({"square"});
  ASSERT_EQ(shapes.ShapeCount(), 1);
  TVexaOnePath& path = *shapes.Shapes(0)->Curve()->Paths(0);
  ASSERT_EQ(path.SegmentCount(), 4);
  // User units are millimetres; the host's y axis points up from the bottom of the page.
  ExpectNear(path.Segments(0)->StartNode(), 10, 90, "first point");
  // The corners run top-left, top-right, bottom-right, bottom-left with a side of 20 mm, hence the
  // length of 4 * 20 = 80 below.
  ExpectNear(path.Segments(1)->StartNode(), 30, 90, "second point");
  ExpectNear(path.Segments(3)->StartNode(), 10, 70, "last point");
  // Closure is checked with the nodes' own equality, not with the kMM tolerance.
  EXPECT_EQ(path.Segments(3)->EndNode(), path.Segments(0)->StartNode());
  EXPECT_NEAR(path.LengthFromCDR(), 80, kMM);
  // Colours hold red in the low byte and blue in the third, so this value is pure blue. A value of
  // -1 means that there is no such paint.
  EXPECT_EQ(shapes.Shapes(0)->Color().Fill, 0x00FF0000);
  EXPECT_EQ(shapes.Shapes(0)->Color().Outline, -1);
  EXPECT_EQ(App->CoordinateSystem(), 3);
  EXPECT_NEAR(shapes.BoundBox().Left, 10, kMM);
  // With y pointing up, Top is the larger y of the box: 90, not 70.
  EXPECT_NEAR(shapes.BoundBox().Top, 90, kMM);
  EXPECT_EQ(shapes.FileName(), fs::absolute(DataFile("sel_items.svg")).string());
}

TEST_F(SelectionSvg, CompoundPathCurveAndText) {
  TVexaShapes& shapes = Collect({"ring", "curve", "label"});
  ASSERT_EQ(shapes.ShapeCount(), 3);

  TVexaOneCurve& ring = *shapes.Shapes(0)->Curve();
  ASSERT_EQ(ring.PathCount(), 2);
  // The two contours of the ring must come out with opposite signs, the first one positive.
  EXPECT_EQ(ring.Paths(0)->Type_(), 1);
  EXPECT_EQ(ring.Paths(1)->Type_(), -1);
  EXPECT_EQ(shapes.Shapes(0)->Color().Outline, 0x000000FF);
  EXPECT_EQ(shapes.Shapes(0)->Color().Fill, -1);

  TVexaOnePath& curve = *shapes.Shapes(1)->Curve()->Paths(0);
  ASSERT_EQ(curve.SegmentCount(), 1);
  const TVexaOneSegment& s = *curve.Segments(0);
  // Type 1 is a curve, the kind whose control nodes carry meaning.
  EXPECT_EQ(s.Type_(), 1);
  ExpectNear(s.StartNode(), 10, 20, "start");
  ExpectNear(s.StartControlNode(), 20, 30, "start control");
  ExpectNear(s.EndControlNode(), 30, 10, "end control");
  ExpectNear(s.EndNode(), 40, 20, "end");
  // Red 0, green 128 and blue 255 packed from the low byte up: 32768 + 16711680 = 0xFF8000.
  EXPECT_EQ(shapes.Shapes(1)->Color().Outline, 0 + 128 * 256 + 255 * 65536);

  // The text stands in with the rectangle of its box.
  const std::shared_ptr<ai::PageItem> label = OriginalItem(*shapes.Shapes(2));
  // Fatal, because the item is dereferenced right below.
  ASSERT_TRUE(label);
  EXPECT_EQ(label->PageItemType(), ai::aiTextFrame);
  // The item measures in points while the collected shape is in millimetres, so the expected sizes
  // are converted first.
  const double w = label->Width() * MMPerPoint;
  const double h = label->Height() * MMPerPoint;
  TVexaOnePath& box = *shapes.Shapes(2)->Curve()->Paths(0);
  ASSERT_EQ(box.SegmentCount(), 4);
  EXPECT_TRUE(box.Closed());
  EXPECT_NEAR(box.LengthFromCDR(), (w + h) * 2, kMM);
  // The item's position is its top-left corner, and the outline reaches it only at segment 1,
  // since it starts from another corner.
  ExpectNear(box.Segments(1)->StartNode(), label->Position()[0] * MMPerPoint, label->Position()[1] * MMPerPoint,
             "top-left corner");
}

TEST_F(SelectionSvg, ClippedGroupReadsOnlyItsFirstMemberWhenAsked) {
  struct TCase {
    bool IgnoreClipped;
    int Paths;
  };
  // Without the flag both members of the group are read as paths of one shape; with it only one
  // path remains. The shape count is 1 either way.
  for (const TCase& c : {TCase{false, 2}, TCase{true, 1}}) {
    SCOPED_TRACE(c.IgnoreClipped);
    // Both cases fill the same fixture list, so it is emptied to keep the first case out of the
    // second.
    Shapes.Clear();
    TVexaShapes& shapes = Collect({"clipped"}, c.IgnoreClipped);
    ASSERT_EQ(shapes.ShapeCount(), 1);
    EXPECT_EQ(shapes.Shapes(0)->Curve()->PathCount(), c.Paths);
  }
}

TEST_F(SelectionSvg, ElementsThatDrawNothingAreNotItems) {
  // An empty group and a path of only a moveto: not in the selection, not selectable by id,
  // and the rest of the sheet is collected as if they were absent.
  TVexaShapes& shapes = Collect({});
  EXPECT_EQ(shapes.ShapeCount(), 5);  // square, label, ring, clipped, curve
  // The skipped elements must not raise a message to the user either.
  EXPECT_TRUE(Dialogs->Calls.empty());
  svg::TSvgLoadResult result;
  // Opened directly and not through Open, which would report the expected selection failure as a
  // test failure.
  auto doc = svg::TSvgDocument::Open(DataFile("sel_items.svg"), result);
  ASSERT_TRUE(doc) << result.Description();
  for (const char* id : {"empty", "dot"}) {
    const svg::TSvgLoadResult selected = doc->SelectIds({id});
    EXPECT_FALSE(selected);
    EXPECT_NE(selected.Reason.find("names no visible item"), std::string::npos) << selected.Reason;
  }
}

// Shapes the writer tests put into the document.
std::unique_ptr<TVexaOneShape> SquareShape(double left, double bottom, double side, std::int32_t outline) {
  TVexaOnePath path;
  // The arguments are left, top, right, bottom with y up: SquareShape(20, 30, 10, ...) gives 20,
  // 40, 30, 30. The outline starts at the bottom-left corner, which the test of the written square
  // relies on.
  path.CreatePathRectangle(left, bottom + side, left + side, bottom);
  path.ColorSet(-1, outline, 1);
  auto shape = std::make_unique<TVexaOneShape>();
  shape->AddPath(path);
  return shape;
}

TEST_F(SelectionSvg, WrittenSquareIsAnOpenStrokedPathOfFivePoints) {
  const std::string file = Copy("sel_blank.svg");
  auto doc = Open(file);
  TVexaShapes shapes;
  shapes.AddShape(*SquareShape(20, 30, 10, 0x0000FF), true);
  ASSERT_TRUE(CreateShapeInDocument(shapes));
  EXPECT_TRUE(doc->Modified());
  std::string reason;
  ASSERT_TRUE(doc->Save(reason)) << reason;

  // Reading the file again checks what was really saved, not the state in memory. With no ids
  // given, Selection() returns all items, the sheet's own frame included.
  auto again = Open(file);
  const auto items = again->Selection();
  ASSERT_EQ(items.size(), 2u) << "the frame stays, the square follows";
  EXPECT_EQ(items[0]->Name(), "frame");
  ai::PathItem& path = items[1]->AsPath();
  EXPECT_FALSE(path.Filled());
  EXPECT_TRUE(path.Stroked());
  EXPECT_EQ(path.StrokeColor().Red(), 255);
  EXPECT_EQ(path.StrokeColor().Green(), 0);
  EXPECT_EQ(path.StrokeColor().Blue(), 0);
  EXPECT_FALSE(path.Closed());
  const auto points = path.PathPoints();
  // Four segments need five points because the path is left open: the last point repeats the first
  // instead of a closing flag.
  ASSERT_EQ(points->Count(), 5);
  // PathPoints counts from 1, unlike the shape, path and segment lists, which count from 0.
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const auto p = points->Item(i);
    EXPECT_EQ(p->PointType(), 2);
    // Both handles lying on the anchor is what makes the sides straight.
    EXPECT_NEAR(p->LeftDirection()[0], p->Anchor()[0], 1e-9);
    EXPECT_NEAR(p->LeftDirection()[1], p->Anchor()[1], 1e-9);
    EXPECT_NEAR(p->RightDirection()[0], p->Anchor()[0], 1e-9);
    EXPECT_NEAR(p->RightDirection()[1], p->Anchor()[1], 1e-9);
  }
  EXPECT_NEAR(points->Item(5)->Anchor()[0], points->Item(1)->Anchor()[0], 1e-9);
  EXPECT_NEAR(points->Item(5)->Anchor()[1], points->Item(1)->Anchor()[1], 1e-9);
  // Back to points: 20 mm is about 56.69 pt and 30 mm about 85.04 pt.
  EXPECT_NEAR(points->Item(1)->Anchor()[0], 20 / MMPerPoint, 1e-9);
  EXPECT_NEAR(points->Item(1)->Anchor()[1], 30 / MMPerPoint, 1e-9);
}

TEST_F(SelectionSvg, ShapeOfTwoPathsIsOneCompoundPath) {
  const std::string file = Copy("sel_blank.svg");
  auto doc = Open(file);
  auto shape = SquareShape(10, 10, 50, 0x00FF00);
  TVexaOnePath inner;
  // A square of 30 mm from (20, 20) to (50, 50), wholly inside the outer one, which spans 10 to
  // 60.
  inner.CreatePathRectangle(20, 50, 50, 20);
  inner.ColorSet(-1, 0x00FF00, 1);
  shape->AddPath(inner);
  // The overload for a single shape yields the compound path it made, so the result is true only
  // for a shape of several paths.
  EXPECT_TRUE(CreateShapeInDocument(*shape));
  std::string reason;
  ASSERT_TRUE(doc->Save(reason)) << reason;
  auto again = Open(file);
  const auto items = again->Selection();
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[1]->PageItemType(), ai::aiCompoundPath);
  EXPECT_EQ(items[1]->AsCompoundPath().PathItems()->Count(), 2);
}

TEST_F(SelectionSvg, ShapesMovedIntoTheDocumentAreWrittenAsCopiedOnesAndLetGo) {
  // Two shapes of several paths and one of a single path, written both ways.
  auto build = [](TVexaShapes& shapes) {
    for (int k = 0; k < 3; ++k) {
      // Squares of 30 mm at a step of 40 leave gaps of 10. The factor gives each shape its own
      // outline, 0x00FF00, 0x01FE00 and 0x02FD00, so that swapped shapes would change the text.
      auto shape = SquareShape(10 + 40 * k, 10, 30, 0x00FF00 * (k + 1));
      // The middle shape gets no inner paths; the outer two get two each, three paths in all. This
      // covers both the compound and the single path way of writing.
      for (int m = 0; m < (k == 1 ? 0 : 2); ++m) {
        TVexaOnePath inner;
        // For k = 0 the inner rectangles span x from 12 to 19 and from 21 to 28, so they neither
        // touch each other nor leave the square.
        inner.CreatePathRectangle(12 + 40 * k + m * 9, 30, 19 + 40 * k + m * 9, 12.5);
        inner.ColorSet(-1, 0x0000FF, 1);
        shape->AddPath(inner);
      }
      shapes.AddShape(std::move(shape), true);
    }
  };
  std::string texts[2];
  for (int moved = 0; moved < 2; ++moved) {
    auto doc = Open(Copy("sel_blank.svg"));
    TVexaShapes shapes;
    build(shapes);
    ASSERT_TRUE(moved ? MoveShapesIntoDocument(shapes) : CreateShapeInDocument(shapes));
    // The texts are compared in memory, so neither run saves its document.
    texts[moved] = doc->Text();
    for (std::int32_t i = 0; i < shapes.ShapeCount(); ++i) {
      TVexaOneCurve& curve = *shapes.Shapes(i)->Curve();
      // Moving empties the paths but leaves them in the curve: the path counts stay 3, 1, 3 and
      // only the segments are gone. A caller cannot use the geometry after the move.
      EXPECT_EQ(curve.PathCount(), i == 1 ? 1 : 3);
      for (std::int32_t p = 0; p < curve.PathCount(); ++p)
        EXPECT_EQ(curve.Paths(p)->SegmentCount(), moved ? 0 : 4);
    }
  }
  EXPECT_EQ(texts[1], texts[0]);
  // Guards the comparison above against passing on two texts that hold no path at all.
  EXPECT_NE(texts[0].find("<path"), std::string::npos);
}

TEST_F(SelectionSvg, APathWithoutSegmentsIsSkipped) {
  // Nothing to anchor such a path on: only the square is written.
  const std::string file = Copy("sel_blank.svg");
  auto doc = Open(file);
  auto shape = SquareShape(10, 10, 20, 0);
  TVexaOnePath empty;
  // Goes in through the curve, so the shape has two paths, one of them without segments.
  shape->Curve()->AddPath(empty);
  TVexaShapes shapes;
  shapes.AddShape(*shape, true);
  ASSERT_TRUE(CreateShapeInDocument(shapes));
  std::string reason;
  ASSERT_TRUE(doc->Save(reason)) << reason;
  auto again = Open(file);
  const auto items = again->Selection();
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[1]->PageItemType(), ai::aiPath) << "a compound path of one member reads back as a path";
  EXPECT_EQ(items[1]->AsPath().PathPoints()->Count(), 5);
}

TEST_F(SelectionSvg, CurvedSegmentAndEmptyShape) {
  const std::string file = Copy("sel_blank.svg");
  auto doc = Open(file);
  TVexaOneShape empty;
  EXPECT_FALSE(CreateShapeInDocument(empty));
  EXPECT_FALSE(doc->Modified()) << "a shape without paths writes nothing";

  TVexaOnePath path;
  TVexaOneSegment seg;
  // The order is start, start control, end control, end. The end x of 25.4 mm is exactly 72
  // points, the value expected after reading back.
  seg.MakeCurve(0, 0, 5, 10, 20, 10, 25.4, 0);
  path.AddSegment(seg);
  TVexaOneShape shape;
  shape.AddPath(path);
  // The false result is no failure here: the path is written all the same, as the second item
  // after reopening shows.
  EXPECT_FALSE(CreateShapeInDocument(shape)) << "one path: no compound path to return";
  std::string reason;
  ASSERT_TRUE(doc->Save(reason)) << reason;
  auto again = Open(file);
  const auto items = again->Selection();
  ASSERT_EQ(items.size(), 2u);
  const auto points = items[1]->AsPath().PathPoints();
  ASSERT_EQ(points->Count(), 2);
  EXPECT_NEAR(points->Item(1)->Anchor()[0], 0, 1e-9);
  EXPECT_NEAR(points->Item(2)->Anchor()[0], 72, 1e-9);
  // The start control node becomes the right handle of the first point, the end control node the
  // left handle of the second.
  EXPECT_NEAR(points->Item(1)->RightDirection()[0], 5 / MMPerPoint, 1e-9);
  EXPECT_NEAR(points->Item(2)->LeftDirection()[0], 20 / MMPerPoint, 1e-9);
}

TEST_F(SelectionSvg, WrittenShapesCollectBackToTheSameAnchorsAndHandles) {
  TVexaShapes original;
  original.AddShape(*SquareShape(20, 30, 10, 0x0000FF), true);
  {
    TVexaOnePath wave;
    TVexaOneSegment seg;
    // The wave mixes curve, line and curve, each starting where the one before ends, so points
    // with a handle on one side only are covered too.
    seg.MakeCurve(40, 40, 45, 60, 55, 20, 60, 40);
    wave.AddSegment(seg);
    seg.MakeLine(60, 40, 80, 45);
    wave.AddSegment(seg);
    seg.MakeCurve(80, 45, 85, 50, 90, 50, 95, 45);
    wave.AddSegment(seg);
    wave.ColorSet(-1, 0x123456, 1);
    TVexaOnePath ring;
    // A second, closed contour makes this shape a compound path, next to the plain path of the
    // square.
    ring.CreatePathCircle(120, 120, 15);
    ring.ColorSet(-1, 0x123456, 1);
    TVexaOneShape shape;
    shape.AddPath(wave);
    shape.AddPath(ring);
    original.AddShape(shape, true);
  }
  const std::string file = Copy("sel_blank.svg");
  auto doc = Open(file);
  ASSERT_TRUE(CreateShapeInDocument(original));
  std::string reason;
  ASSERT_TRUE(doc->Save(reason)) << reason;

  auto again = Open(file);
  const auto items = again->Selection();
  ASSERT_EQ(items.size(), 3u);
  // Select the written items only (the frame is item 0); without ids they are the selection.
  TVexaShapes collected;
  CollectDataFromSelection(collected, true, false);
  // Three shapes, because the frame is collected as well; this is why the comparison below pairs
  // original s with collected s + 1.
  ASSERT_EQ(collected.ShapeCount(), 3);
  for (int s = 0; s < original.ShapeCount(); ++s) {
    TVexaOneCurve& want = *original.Shapes(s)->Curve();
    TVexaOneCurve& got = *collected.Shapes(s + 1)->Curve();
    ASSERT_EQ(got.PathCount(), want.PathCount()) << "shape " << s;
    // The original colour was set on the paths, while the collector reports it on the shape, so
    // the first path stands for the whole.
    EXPECT_EQ(collected.Shapes(s + 1)->Color().Outline, original.Shapes(s)->Curve()->Paths(0)->Color().Outline);
    for (int p = 0; p < want.PathCount(); ++p) {
      TVexaOnePath& w = *want.Paths(p);
      TVexaOnePath& g = *got.Paths(p);
      // Fatal, since the loop below indexes both paths by the same k. The segments must come back
      // in the same order and direction, not merely cover the same line.
      ASSERT_EQ(g.SegmentCount(), w.SegmentCount()) << "shape " << s << " path " << p;
      for (int k = 0; k < w.SegmentCount(); ++k) {
        SCOPED_TRACE("shape " + std::to_string(s) + " path " + std::to_string(p) + " segment " + std::to_string(k));
        const TVexaOneSegment& a = *w.Segments(k);
        const TVexaOneSegment& b = *g.Segments(k);
        EXPECT_EQ(b.Type_(), a.Type_());
        ExpectNear(b.StartNode(), a.StartNode().X, a.StartNode().Y, "start");
        ExpectNear(b.EndNode(), a.EndNode().X, a.EndNode().Y, "end");
        // Control nodes are compared for curves only; for lines the end nodes are enough.
        if (a.Type_() == 1) {
          ExpectNear(b.StartControlNode(), a.StartControlNode().X, a.StartControlNode().Y, "start control");
          ExpectNear(b.EndControlNode(), a.EndControlNode().X, a.EndControlNode().Y, "end control");
        }
      }
    }
  }
}

}  // namespace
}  // namespace vexa

#endif  // VEXA_HAVE_SVGHOST
