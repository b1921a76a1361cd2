// The selection collector on items built in code: colours, the path readers, the fallbacks and
// the error paths with their messages and the restored coordinate-system setting.
#include "host/SelectionCollector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FakeAutomation.h"
#include "host/CollectorForm.h"
#include "host/ShapeWriter.h"
#include "ui/VexaDialogs.h"

namespace vexa {
namespace {

// Gives each test its own application, document and dialog recorder, and installs them in the
// globals the collector works with. Tests add items to the document, collect, and then look at the
// shapes and at the recorded dialogs.
class SelectionCollectorFake : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogs = std::make_shared<TRecordingDialogs>();
    SetDialogBackend(Dialogs);
    App = std::make_shared<fake::Application>();
    App->Doc = std::make_shared<fake::Document>();
    // An arbitrary setting to recognise later: finding 7 again after a collection shows that the
    // collector restored the old value and did not just write a default.
    App->Coords = 7;
    SetHostApplication(App);
  }
  void TearDown() override {
    // The globals outlive the test, so they must let go of this fixture's objects before the next
    // test runs.
    SetHostApplication(nullptr);
    SetDialogBackend(std::make_shared<TConsoleDialogs>());
  }
  // The document and the caller share the item, so a test can go on filling it in after it has
  // been added to the selection.
  template <typename T>
  std::shared_ptr<T> Add() {
    auto item = std::make_shared<T>();
    App->Doc->Items.push_back(item);
    return item;
  }

  std::shared_ptr<TRecordingDialogs> Dialogs;
  std::shared_ptr<fake::Application> App;
};

// Has four corners and no repeated first one; the closing edge follows from IsClosed alone. Y
// points up and the position is the top-left corner, hence y + side.
std::shared_ptr<fake::Path> Square(double x, double y, double side) {
  auto p = std::make_shared<fake::Path>();
  p->Corner(x, y).Corner(x, y + side).Corner(x + side, y + side).Corner(x + side, y);
  p->IsClosed = true;
  p->Pos = {x, y + side};
  p->W = side;
  p->H = side;
  return p;
}

TEST_F(SelectionCollectorFake, ColoursOfFillAndStroke) {
  struct TCase {
    const char* Name;
    bool Filled;
    ai::Color Color;
    std::int32_t Expected;
  };
  // Colours are packed with red in the lowest byte, so pure blue is 0x00FF0000. A component of 300
  // is held at 255 and 10.75 is cut to 10. The result -1 means not painted and differs from 0,
  // which is black and also the answer for a gradient.
  const TCase cases[] = {
      {"blue RGB", true, ai::Color::MakeRGB(0, 0, 255), 0x00FF0000},
      {"mixed RGB", true, ai::Color::MakeRGB(1, 2, 3), 1 + 2 * 256 + 3 * 65536},
      {"components above 255", true, ai::Color::MakeRGB(300, 0, 0), 255},
      {"fractions truncated", true, ai::Color::MakeRGB(10.75, 0, 0), 10},
      {"CMYK white", true, ai::Color::MakeCMYK(0, 0, 0, 0), 16777215},
      {"CMYK values passed unchanged", true, ai::Color::MakeCMYK(0, 0, 0, 100), CmykToColor(0, 0, 0, 100)},
      {"gradient", true, ai::Color::MakeOther(), 0},
      {"not filled", false, ai::Color::MakeRGB(0, 0, 255), -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fake::Other item;
    item.IsFilled = c.Filled;
    item.Fill = c.Color;
    // Fill and stroke are set alike, so one expected value checks both kinds.
    item.IsStroked = c.Filled;
    item.Stroke = c.Color;
    EXPECT_EQ(GetObjcetColor(item, TObjectColorKind::Fill), c.Expected);
    EXPECT_EQ(GetObjcetColor(item, TObjectColorKind::Stroke), c.Expected);
  }
  // An item that cannot report the property at all gives 0.
  fake::Other broken;
  broken.Fails = {fake::TFail::Filled};
  // A failed read gives 0 and not -1, so such an item counts as painted black rather than as
  // unpainted.
  EXPECT_EQ(GetObjcetColor(broken, TObjectColorKind::Fill), 0);
}

TEST_F(SelectionCollectorFake, ClosedRectangleBecomesFourSegmentsBackToTheStart) {
  auto sq = Square(10, 20, 30);
  sq->IsFilled = true;
  sq->Fill = ai::Color::MakeRGB(0, 0, 255);
  App->Doc->Items.push_back(sq);
  TVexaShapes shapes;
  CollectDataFromSelection(shapes, true, false);
  ASSERT_EQ(shapes.ShapeCount(), 1);
  TVexaOneShape& shape = *shapes.Shapes(0);
  ASSERT_EQ(shape.Curve()->PathCount(), 1);
  TVexaOnePath& path = *shape.Curve()->Paths(0);
  // Four corners give three segments; the fourth is the closing edge from (40, 20) back to (10,
  // 20).
  ASSERT_EQ(path.SegmentCount(), 4);
  // The expected values repeat the multiplication by this factor, so exact comparison is possible
  // without a tolerance.
  const double mm = MMPerPoint;
  EXPECT_EQ(path.Segments(0)->StartNode(), (TNodeSimple{10 * mm, 20 * mm}));
  EXPECT_EQ(path.Segments(3)->StartNode(), (TNodeSimple{40 * mm, 20 * mm}));
  EXPECT_EQ(path.Segments(3)->EndNode(), path.Segments(0)->StartNode());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(path.Segments(i)->Type_(), 0) << i;
  EXPECT_TRUE(path.Closed());
  EXPECT_EQ(shape.Color().Fill, 0x00FF0000);
  // The square has no stroke, so the outline is -1.
  EXPECT_EQ(shape.Color().Outline, -1);
  EXPECT_EQ(path.Color().Fill, 0x00FF0000);
  EXPECT_EQ(path.Color().Width, 1);
  EXPECT_EQ(shapes.FileName(), "/tmp/fake.svg");
  EXPECT_EQ(OriginalItem(shape), sq);
  // The reference position is the centre of the item's box: (10 + 40) / 2 = 25 and (20 + 50) / 2 =
  // 35 points.
  EXPECT_DOUBLE_EQ(shape.OriginalPointerPosition().X, 25 * mm);
  EXPECT_DOUBLE_EQ(shape.OriginalPointerPosition().Y, 35 * mm);
  // The order is left, top, right, bottom. With Y pointing up, the top value 50 is greater than
  // the bottom value 20.
  EXPECT_EQ(shapes.BoundBox(), (TRectDbl{10 * mm, 50 * mm, 40 * mm, 20 * mm}));
  EXPECT_EQ(App->Coords, 7) << "the coordinate-system setting is put back";
  EXPECT_TRUE(Dialogs->Calls.empty());
}

TEST_F(SelectionCollectorFake, OpenPathOfOnePointBecomesATenthMillimetreSquare) {
  auto dot = Add<fake::Path>();
  dot->Corner(100, 200);
  // The position is set by hand, because the small square is placed from it and not from the
  // path's only point.
  dot->Pos = {100, 200};
  TVexaShapes shapes;
  CollectDataFromSelection(shapes, true, false);
  ASSERT_EQ(shapes.ShapeCount(), 1);
  TVexaOnePath& path = *shapes.Shapes(0)->Curve()->Paths(0);
  ASSERT_EQ(path.SegmentCount(), 4);
  const double x = 100 * MMPerPoint;
  const double y = 200 * MMPerPoint;
  EXPECT_TRUE(path.Closed());
  // The top-left corner is the path's position.
  EXPECT_EQ(path.Segments(0)->EndNode(), (TNodeSimple{x, y}));
  EXPECT_EQ(path.Segments(1)->EndNode(), (TNodeSimple{x + 0.1, y}));
  EXPECT_EQ(path.Segments(2)->EndNode(), (TNodeSimple{x + 0.1, y - 0.1}));
  // Repeats the sum in this form to get the same rounding. Adding 0.1 to a coordinate of tens of
  // millimetres and subtracting again does not give exactly 0.1, so a plain 0.4 would be too
  // strict here.
  EXPECT_DOUBLE_EQ(path.LengthFromCDR(), ((x + 0.1 - x) + (y - (y - 0.1))) * 2);
  EXPECT_NEAR(path.Length(), 0.4, 1e-12);
}

TEST_F(SelectionCollectorFake, OtherItemsBecomeTheirBoxAndEmptyGroupsAPointAtTheCentre) {
  auto text = Add<fake::Other>();
  text->Type = ai::aiTextFrame;
  text->Pos = {72, 144};
  text->W = 36;
  text->H = 18;
  // This group has no members, so there is no path to read and only its box is known.
  auto group = Add<fake::Group>();
  group->Pos = {0, 72};
  group->W = 72;
  group->H = 144;
  TVexaShapes shapes;
  CollectDataFromSelection(shapes, true, false);
  ASSERT_EQ(shapes.ShapeCount(), 2);

  TVexaOnePath& box = *shapes.Shapes(0)->Curve()->Paths(0);
  ASSERT_EQ(box.SegmentCount(), 4);
  EXPECT_TRUE(box.Closed());
  EXPECT_DOUBLE_EQ(box.LengthFromCDR(), (36 * MMPerPoint + 18 * MMPerPoint) * 2);
  // The box runs from 72 to 108 points in X and from 144 down to 126 in Y. It begins at the bottom
  // left, and its second segment ends at the top right.
  EXPECT_EQ(box.Segments(0)->StartNode(), (TNodeSimple{72 * MMPerPoint, 144 * MMPerPoint - 18 * MMPerPoint}));
  EXPECT_EQ(box.Segments(1)->EndNode(), (TNodeSimple{72 * MMPerPoint + 36 * MMPerPoint, 144 * MMPerPoint}));

  TVexaOneCurve& empty = *shapes.Shapes(1)->Curve();
  ASSERT_EQ(empty.PathCount(), 1);
  ASSERT_EQ(empty.Paths(0)->SegmentCount(), 1);
  // In points the centre is X = (0 + 72) / 2 = 36 and Y = (72 + (72 - 144)) / 2 = 0. The shape
  // becomes a single segment that starts and ends there.
  const TNodeSimple c{(0 + 72 * MMPerPoint) / 2, (72 * MMPerPoint + (72 * MMPerPoint - 144 * MMPerPoint)) / 2};
  EXPECT_EQ(empty.Paths(0)->Segments(0)->StartNode(), c);
  EXPECT_EQ(empty.Paths(0)->Segments(0)->EndNode(), c);
}

TEST_F(SelectionCollectorFake, CompoundPathTakesTheColoursOfItsLastMember) {
  auto compound = Add<fake::Compound>();
  auto first = Square(0, 0, 10);
  first->IsFilled = true;
  first->Fill = ai::Color::MakeRGB(255, 0, 0);
  auto second = Square(2, 2, 5);
  second->IsStroked = true;
  second->Stroke = ai::Color::MakeRGB(0, 255, 0);
  // The order of the members matters: the second one is green in outline and unfilled, and these
  // are the colours the whole shape receives.
  compound->Members->Items = {first, second};
  TVexaShapes shapes;
  CollectDataFromSelection(shapes, true, false);
  ASSERT_EQ(shapes.ShapeCount(), 1);
  TVexaOneShape& shape = *shapes.Shapes(0);
  EXPECT_EQ(shape.Curve()->PathCount(), 2);
  EXPECT_EQ(shape.Color().Fill, -1);
  EXPECT_EQ(shape.Color().Outline, 0x0000FF00);
  // Each path keeps the colour of its own member, so the red fill of the first is still found here
  // although the shape as a whole has none.
  EXPECT_EQ(shape.Curve()->Paths(0)->Color().Fill, 0x000000FF);
  // Nesting classes come from approximating the shape: the inner square is a hole.
  EXPECT_EQ(shape.Curve()->Paths(0)->Type_(), 1);
  EXPECT_EQ(shape.Curve()->Paths(1)->Type_(), -1);
}

TEST_F(SelectionCollectorFake, NestedGroupsAddToOneCurve) {
  auto outer = Add<fake::Group>();
  auto inner = std::make_shared<fake::Group>();
  inner->Members->Items = {Square(20, 0, 5), Square(30, 0, 5)};
  // One direct member and two in the inner group make three paths. The grouping levels themselves
  // leave no trace in the curve.
  outer->Members->Items = {Square(0, 0, 5), inner};
  TVexaShapes shapes;
  CollectDataFromSelection(shapes, true, false);
  ASSERT_EQ(shapes.ShapeCount(), 1);
  EXPECT_EQ(shapes.Shapes(0)->Curve()->PathCount(), 3);
}

TEST_F(SelectionCollectorFake, AMemberThatFailsFallsBackToThePointAtTheCentre) {
  auto group = Add<fake::Group>();
  group->Pos = {0, 10};
  group->W = 20;
  group->H = 10;
  auto broken = Square(0, 0, 5);
  broken->Fails = {fake::TFail::PathPoints};
  // The readable member comes first, so its path is already in the curve when the second one
  // fails.
  group->Members->Items = {Square(0, 0, 5), broken};
  TVexaShapes shapes;
  CollectDataFromSelection(shapes, true, false);
  ASSERT_EQ(shapes.ShapeCount(), 1);
  TVexaOneCurve& curve = *shapes.Shapes(0)->Curve();
  ASSERT_EQ(curve.PathCount(), 1) << "the paths read before the error are dropped";
  // The box starts at (0, 10) and is 20 wide and 10 high, so its centre is (10, 5) points.
  EXPECT_EQ(curve.Paths(0)->Segments(0)->StartNode(), (TNodeSimple{10 * MMPerPoint, 5 * MMPerPoint}));
  // Falling back is not treated as an error of the collection, so no message appears.
  EXPECT_TRUE(Dialogs->Calls.empty());
}

TEST_F(SelectionCollectorFake, AnUnreadableItemEmptiesTheListWithTheStepInTheMessage) {
  auto unreadable = std::make_shared<fake::Other>();
  unreadable->Fails = {fake::TFail::Position};
  struct TCase {
    const char* Name;
    std::shared_ptr<ai::PageItem> Item;
  };
  // A null entry fails in the same step as an item whose position cannot be read, so both cases
  // share one expected message.
  const TCase cases[] = {{"position cannot be read", unreadable}, {"empty selection entry", nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The recorder and the document last for the whole test, so both are emptied before each case.
    Dialogs->Calls.clear();
    App->Doc->Items.clear();
    // A good path comes before the bad item, to show that shapes already read are given up too.
    Add<fake::Path>()->Corner(0, 0).Corner(10, 0);
    App->Doc->Items.push_back(c.Item);
    TVexaShapes shapes;
    CollectDataFromSelection(shapes, true, false);
    EXPECT_EQ(shapes.ShapeCount(), 0);
    ASSERT_EQ(Dialogs->Calls.size(), 1u);
    EXPECT_EQ(Dialogs->Calls[0].Caption, "Vexa");
    // The lines of the message are separated by carriage returns.
    EXPECT_EQ(Dialogs->Calls[0].Text,
              "Bad shapes or parameters! Can not process.\r"
              "Try to create new document and paste your shapes in it.\r"
              "Debug: CollectDataFromSelectionCheckPosition");
    EXPECT_EQ(App->Coords, 7);
  }
}

TEST_F(SelectionCollectorFake, ActivatingTheDocumentMustSucceedReadingItsNameNeedNot) {
  // One document for two failures that are handled differently: reading the name always fails
  // here, activating only once the flag is set.
  struct TDocument : fake::Document {
    bool FailActivate = false;
    void Activate() override {
      if (FailActivate) throw ai::AutomationError("cannot activate");
    }
    std::string FullName() const override { throw ai::AutomationError("no name"); }
  };
  auto doc = std::make_shared<TDocument>();
  App->Doc = doc;
  Add<fake::Path>()->Corner(0, 0).Corner(10, 0);
  TVexaShapes shapes;
  shapes.SetFileName("before");
  CollectDataFromSelection(shapes, true, false);
  ASSERT_EQ(shapes.ShapeCount(), 1) << "an unreadable file name is ignored";
  // The name set earlier stays, because the failed read does not replace it with an empty one.
  EXPECT_EQ(shapes.FileName(), "before");

  // With a second path selected, a completed collection would give two shapes. The count of 1
  // below therefore proves that the list was not touched.
  Add<fake::Path>()->Corner(0, 5).Corner(10, 5);
  doc->FailActivate = true;
  EXPECT_THROW(CollectDataFromSelection(shapes, true, false), ai::AutomationError);
  EXPECT_EQ(shapes.ShapeCount(), 1) << "the list keeps its previous content";
  EXPECT_EQ(App->Coords, 7);
  EXPECT_TRUE(Dialogs->Calls.empty());
}

TEST_F(SelectionCollectorFake, APathWithoutPointsEmptiesTheListSilently) {
  Add<fake::Path>()->Corner(0, 0).Corner(10, 0);
  Add<fake::Path>();  // no points: a path without segments
  // Also where the shapes keep no segments once approximated (the usable ones then have none).
  for (const bool keepsSegments : {true, false}) {
    TVexaShapes shapes;
    // With this setting a path has no segments after approximation even when it is usable. The
    // check for paths without segments therefore cannot rely on what the finished shape still
    // holds.
    shapes.SetKeepsSegments(keepsSegments);
    CollectDataFromSelection(shapes, true, false);
    EXPECT_EQ(shapes.ShapeCount(), 0);
  }
  EXPECT_TRUE(Dialogs->Calls.empty());
  // Takes away the path without points, so only the usable line remains selected.
  App->Doc->Items.pop_back();
  TVexaShapes boxes;
  boxes.SetKeepsSegments(false);
  CollectDataFromSelection(boxes, true, false);
  ASSERT_EQ(boxes.ShapeCount(), 1);
  // The segments are gone, but the bounds found from them stay: the right edge is still at 10
  // points.
  EXPECT_EQ(boxes.Shapes(0)->Curve()->Paths(0)->SegmentCount(), 0);
  EXPECT_NEAR(boxes.Shapes(0)->Curve()->Paths(0)->BoundBox().Right, 10 * MMPerPoint, 1e-12);
}

TEST_F(SelectionCollectorFake, NothingSelectedLeavesTheListAlone) {
  TVexaShapes shapes;
  // Gives the list some content, so that leaving it alone can be told apart from emptying it.
  shapes.AddShapeLine(0, 0, 1, 1, true);
  CollectDataFromSelection(shapes, true, false);
  EXPECT_EQ(shapes.ShapeCount(), 1);
  ASSERT_EQ(Dialogs->Calls.size(), 1u);
  EXPECT_EQ(Dialogs->Calls[0].Text, "Select shapes.");
  EXPECT_EQ(Dialogs->Calls[0].Caption, "Vexa");
  // The step name has not moved past the first one, since the collection ended before any item was
  // read.
  EXPECT_EQ(CurrentStep, "CollectDataFromSelection");
}

TEST_F(SelectionCollectorFake, ASelectionThatCannotBeReadEscapesAndRestoresTheSetting) {
  Add<fake::Path>()->Corner(0, 0).Corner(10, 0);
  TVexaShapes shapes;
  CollectDataFromSelection(shapes, true, false);
  ASSERT_EQ(shapes.ShapeCount(), 1);
  // CheckSelection reads the selection too; fail only the collector's own read.
  struct TFlakyDocument : fake::Document {
    // Has to be mutable, because the overridden Selection is const but still counts its calls.
    mutable int Reads = 0;
    std::vector<std::shared_ptr<ai::PageItem>> Selection() const override {
      if (++Reads > 1) throw ai::AutomationError("selection failed");
      return Items;
    }
  };
  auto flaky = std::make_shared<TFlakyDocument>();
  flaky->Items = App->Doc->Items;
  App->Doc = flaky;
  EXPECT_THROW(CollectDataFromSelection(shapes, true, false), ai::AutomationError);
  EXPECT_EQ(shapes.ShapeCount(), 1) << "the list keeps its previous content";
  EXPECT_EQ(App->Coords, 7);
  // Counting from zero lets the first read succeed again, so the second call fails at the same
  // point as the one before.
  flaky->Reads = 0;
  CollectShapesWithoutWindow(shapes);  // swallows the same error
  EXPECT_EQ(shapes.ShapeCount(), 1);
  EXPECT_TRUE(Dialogs->Calls.empty());
}

TEST_F(SelectionCollectorFake, AShapeThatCannotBeWrittenStopsTheList) {
  // A layer whose new paths refuse points: the first shape fails, the second is never tried.
  struct TLayer : ai::Layer {
    // Counts the attempts to create a path, which shows how many shapes the writer tried.
    int Paths = 0;
    std::shared_ptr<ai::PathItem> AddPath() override {
      ++Paths;
      return std::make_shared<fake::Path>();
    }
    std::shared_ptr<ai::CompoundPathItem> AddCompoundPath() override { throw ai::AutomationError("no compound"); }
  };
  struct TDocument : fake::Document {
    std::shared_ptr<TLayer> Layer = std::make_shared<TLayer>();
    std::shared_ptr<ai::Layer> ActiveLayer() override { return Layer; }
  };
  auto doc = std::make_shared<TDocument>();
  App->Doc = doc;
  TVexaShapes shapes;
  shapes.AddShapeLine(0, 0, 10, 0, true);
  shapes.AddShapeLine(0, 5, 10, 5, true);
  std::string error;
  EXPECT_FALSE(CreateShapeInDocument(shapes, &error));
  EXPECT_EQ(error, "cannot add");
  // One attempt for two shapes: the writer stopped at the first failure and reported it through
  // the return value and the text.
  EXPECT_EQ(doc->Layer->Paths, 1);
  // One shape on its own swallows the error.
  EXPECT_EQ(CreateShapeInDocument(*shapes.Shapes(1)), nullptr);
  EXPECT_EQ(doc->Layer->Paths, 2);
}

// Everything the collection puts into a shape, numbers bit for bit.
std::string Describe(TVexaOneShape& shape) {
  std::string text;
  auto number = [&text](double v) {
    char buffer[32];
    // The %a format writes the exact binary value, so results that differ only in the last bit
    // give different text. The longest finite double takes 24 characters, which fits the buffer
    // with the space and the terminator.
    std::snprintf(buffer, sizeof buffer, "%a ", v);
    text += buffer;
  };
  auto box = [&](const TRectDbl& b) {
    for (double v : {b.Left, b.Top, b.Right, b.Bottom}) number(v);
  };
  text += std::to_string(shape.Color().Fill) + " " + std::to_string(shape.Color().Outline) + " ";
  box(shape.BoundBox());
  number(shape.OriginalPointerPosition().X);
  number(shape.OriginalPointerPosition().Y);
  TVexaOneCurve& curve = *shape.Curve();
  for (std::int32_t i = 0; i < curve.PathCount(); ++i) {
    TVexaOnePath& path = *curve.Paths(i);
    text += "| " + std::to_string(path.Type_()) + " " + std::to_string(path.Color().Fill) + " ";
    number(path.Length());
    number(path.LengthFromCDR());
    box(path.BoundBox());
    for (std::int32_t j = 0; j < path.SegmentCount(); ++j) {
      const TVexaOneSegment& s = *path.Segments(j);
      for (const TNodeSimple& p : {s.StartNode(), s.StartControlNode(), s.EndControlNode(), s.EndNode()}) {
        number(p.X);
        number(p.Y);
      }
      // Only the number of approximated nodes is written, not their positions.
      text += std::to_string(s.ApproxNodeList().size()) + " ";
    }
  }
  return text;
}

// A document whose items may be read on several threads at once.
struct TPreparedDocument : fake::Document {
  // Answering true allows the collector to use several threads. The tests use a plain fake
  // document for the item-by-item case.
  bool PrepareSelectionReading() override { return true; }
};

// Items of every kind the collector reads, many of them, so that they span blocks and threads.
void AddManyItems(std::vector<std::shared_ptr<ai::PageItem>>& items, int count) {
  for (int i = 0; i < count; ++i) {
    // Places the items on a grid of 50 columns, 20 points apart. The row uses integer division: i
    // = 123 gives x = 23 * 20 = 460 and y = 2 * 20 = 40.
    const double x = i % 50 * 20, y = i / 50 * 20;
    switch (i % 4) {
      case 0: {
        auto p = Square(x, y, 5 + i % 7);
        p->IsFilled = i % 3 == 0;
        p->Fill = ai::Color::MakeRGB(i % 256, 0, 9);
        // This is the true perimeter of the square, four times the side of 5 + i % 7.
        p->HostLength = 20 + i % 7 * 4;
        items.push_back(p);
        break;
      }
      case 1: {
        auto p = std::make_shared<fake::Path>();
        p->Smooth({x, y}, {x - 3, y}, {x + 3, y + 1}).Smooth({x + 8, y + 6}, {x + 5, y + 8}, {x + 11, y + 4});
        // Here i % 8 is either 1 or 5, so every second curve is closed.
        p->IsClosed = i % 8 == 1;
        items.push_back(p);
        break;
      }
      case 2: {
        auto g = std::make_shared<fake::Group>();
        // The position is the top-left corner, so it lies 9 points above the grid point. The box
        // is slightly larger than the two member squares.
        g->Pos = {x, y + 9};
        g->W = 9;
        g->H = 9;
        g->Members->Items = {Square(x, y, 3), Square(x + 4, y + 4, 2)};
        items.push_back(g);
        break;
      }
      default: {
        auto o = std::make_shared<fake::Other>();
        o->Pos = {x, y + 4};
        o->W = 6;
        o->H = 4;
        items.push_back(o);
        break;
      }
    }
  }
}

TEST_F(SelectionCollectorFake, ReadOnSeveralCoresTheListIsTheSameAsItemByItem) {
  AddManyItems(App->Doc->Items, 9000);
  TVexaShapes single;
  CollectDataFromSelection(single, true, false);
  auto prepared = std::make_shared<TPreparedDocument>();
  // Both documents hold the very same items, so a difference in the results can only come from the
  // way they are read.
  prepared->Items = App->Doc->Items;
  App->Doc = prepared;
  TVexaShapes parallel;
  CollectDataFromSelection(parallel, true, false);
  ASSERT_EQ(single.ShapeCount(), 9000);
  ASSERT_EQ(parallel.ShapeCount(), 9000);
  for (std::int32_t i = 0; i < single.ShapeCount(); ++i) {
    // Stops at the first difference, which would otherwise be followed by thousands of similar
    // messages.
    ASSERT_EQ(Describe(*parallel.Shapes(i)), Describe(*single.Shapes(i))) << "shape " << i;
  }
  EXPECT_EQ(parallel.BoundBox().Left, single.BoundBox().Left);
  EXPECT_EQ(parallel.BoundBox().Top, single.BoundBox().Top);
  EXPECT_EQ(CurrentStep, "CollectDataFromSelectionCalculateBoundBox");
  EXPECT_TRUE(Dialogs->Calls.empty());
}

// Keeps what the intake is given: the description of every shape, checking the slots' use.
struct TRecordingIntake final : TShapeListIntake {
  static constexpr std::size_t kSlots = 512;  // the cores take runs of two shapes of 9000
  std::vector<std::string> Shapes;  // in join order
  std::string Slot[kSlots];
  // The value -1 marks a free slot, which no index can be mistaken for.
  std::vector<long> Held = std::vector<long>(kSlots, -1);  // the index each slot holds
  std::mutex Lock;
  std::size_t Slots() const override { return kSlots; }
  void Take(std::size_t index, std::size_t slot, TVexaOneShape& shape) override {
    // The description is made before the lock is taken, so threads do not wait for each other
    // during the slow part.
    std::string text = Describe(shape);
    const std::lock_guard<std::mutex> hold(Lock);
    // Index 512 maps to slot 0 again, so it may only be taken once shape 0 has been joined.
    EXPECT_EQ(slot, index % kSlots);
    EXPECT_EQ(Held[slot], -1) << "slot " << slot << " taken while still held";
    Held[slot] = static_cast<long>(index);
    Slot[slot] = std::move(text);
  }
  void Join(std::size_t index, std::size_t slot) override {
    const std::lock_guard<std::mutex> hold(Lock);
    // Each join adds exactly one entry, so the number of shapes so far is also the index that has
    // to come next.
    EXPECT_EQ(index, Shapes.size()) << "joined in selection order";
    EXPECT_EQ(Held[slot], static_cast<long>(index));
    // Frees the slot for the index that lies kSlots further on.
    Held[slot] = -1;
    Shapes.push_back(std::move(Slot[slot]));
  }
};

TEST_F(SelectionCollectorFake, AnIntakeIsHandedEveryShapeOnceWithoutItsNodes) {
  AddManyItems(App->Doc->Items, 9000);
  for (const bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "several cores" : "item by item");
    if (prepared) {
      // The second pass moves the same items into a document that permits threads; the first pass
      // runs on the fixture's plain one.
      auto doc = std::make_shared<TPreparedDocument>();
      doc->Items = App->Doc->Items;
      App->Doc = doc;
    }
    TRecordingIntake intake;
    ASSERT_TRUE(CollectShapesInto(intake));
    ASSERT_EQ(intake.Shapes.size(), 9000u);
    // The same list, but with the host's path lengths unread (a host that reports none).
    std::vector<std::pair<std::shared_ptr<fake::Path>, double>> lengths;
    for (auto& item : App->Doc->Items) {
      // Sets the length to 0 and remembers the old value in one step. The list has to be collected
      // without host lengths to match what the intake received.
      if (auto path = std::dynamic_pointer_cast<fake::Path>(item)) lengths.emplace_back(path, std::exchange(path->HostLength, 0));
    }
    TVexaShapes list;
    // The descriptions contain the number of approximated nodes, so the list must drop its nodes
    // just as the shapes given to the intake do.
    list.SetKeepsNodes(false);
    CollectDataFromSelection(list, true, false);
    for (std::int32_t i = 0; i < list.ShapeCount(); ++i) {
      ASSERT_EQ(intake.Shapes[static_cast<std::size_t>(i)], Describe(*list.Shapes(i))) << "shape " << i;
    }
    // The items are shared with the next pass, which must start with the original lengths.
    for (auto& [path, length] : lengths) path->HostLength = length;
    EXPECT_TRUE(Dialogs->Calls.empty());
  }
}

TEST_F(SelectionCollectorFake, AnIntakeLearnsOfEveryWayTheListWouldStayEmpty) {
  // The document is still empty here, so the intake is refused before any shape reaches it, with
  // the same message as for a list.
  TRecordingIntake none;
  EXPECT_FALSE(CollectShapesInto(none)) << "nothing selected";
  ASSERT_EQ(Dialogs->Calls.size(), 1u);
  EXPECT_EQ(Dialogs->Calls[0].Text, "Select shapes.");

  for (const bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "several cores" : "item by item");
    App->Doc = prepared ? std::make_shared<TPreparedDocument>() : std::make_shared<fake::Document>();
    AddManyItems(App->Doc->Items, 9000);
    // The path without points sits in the middle, so usable shapes lie before and after it. One
    // such path is enough to make the whole collection fail.
    App->Doc->Items[5000] = std::make_shared<fake::Path>();  // no points: a path without segments
    Dialogs->Calls.clear();
    TRecordingIntake unusable;
    EXPECT_FALSE(CollectShapesInto(unusable));
    EXPECT_TRUE(Dialogs->Calls.empty()) << "an unusable shape is dropped silently";

    // Two unreadable items: the message, once, names the step of the first.
    auto unreadable = std::make_shared<fake::Other>();
    unreadable->Fails = {fake::TFail::Position};
    // On several cores item 4700 may well be met before 4501, yet the message must name the
    // earlier one in selection order. The null entry is also there to show that two failures give
    // one message.
    App->Doc->Items[4501] = unreadable;
    App->Doc->Items[4700] = nullptr;
    TRecordingIntake failing;
    EXPECT_FALSE(CollectShapesInto(failing));
    ASSERT_EQ(Dialogs->Calls.size(), 1u);
    EXPECT_EQ(Dialogs->Calls[0].Text,
              "Bad shapes or parameters! Can not process.\r"
              "Try to create new document and paste your shapes in it.\r"
              "Debug: CollectDataFromSelectionCheckPosition");
    // Items 0 to 4500 are readable, which makes 4501 shapes. Nothing from the failing index onward
    // may be joined, even if another thread has already read it.
    EXPECT_EQ(failing.Shapes.size(), 4501u) << "the shapes before the first failing one are joined";
    EXPECT_EQ(App->Coords, 7);

    Dialogs->Calls.clear();
    // The ordinary list is collected from the same selection for comparison: it stays empty and
    // also shows exactly one message.
    TVexaShapes list;
    CollectDataFromSelection(list, true, false);
    EXPECT_EQ(list.ShapeCount(), 0);
    EXPECT_EQ(Dialogs->Calls.size(), 1u);
  }
}

}  // namespace
}  // namespace vexa
