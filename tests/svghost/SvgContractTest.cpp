// Finer points of reading SVG: containers that draw like groups, style sheets, symbols and
// nested viewports, inherited visibility, page size from one side and the viewBox, character
// references in attributes, and the exact arithmetic of raising quadratics.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "svghost/PathData.h"
#include "svghost/SvgDocument.h"
#include "SvgTestSupport.h"
#include "tests/platform/TestFolder.h"

using namespace svgtest;

namespace {

constexpr double kPtPerMM = 72.0 / 25.4;

TEST(SvgContract, LinksAndSwitchesDrawTheirChildrenAsGroups) {
  auto document = Open("containers.svg");
  ASSERT_TRUE(document);

  auto link = ById(*document, "link");
  ASSERT_TRUE(link);
  ASSERT_EQ(link->PageItemType(), ai::aiGroup);
  auto linkItems = link->AsGroup().PageItems();
  ASSERT_EQ(linkItems->Count(), 1);
  EXPECT_EQ(linkItems->Item(1)->PageItemType(), ai::aiPath);
  ExpectBounds(*link, 10, 90, 20, 10);

  // Only the first child whose tests hold is drawn: no extension is supported, the
  // language is English, and descriptions do not count.
  auto sw = ById(*document, "sw");
  ASSERT_TRUE(sw);
  ASSERT_EQ(sw->PageItemType(), ai::aiGroup);
  auto swItems = sw->AsGroup().PageItems();
  ASSERT_EQ(swItems->Count(), 1);
  EXPECT_EQ(swItems->Item(1)->Name(), "chosen");
  ExpectBounds(*sw, 40, 60, 10, 10);
  for (const char* id : {"german", "fallback"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(document->SelectIds({id}));
  }
}

TEST(SvgContract, SymbolViewBoxFitsTheViewportOfItsUse) {
  auto document = Open("containers.svg");
  ASSERT_TRUE(document);
  const struct {
    const char* Id;
    double Left, Top, Width, Height;
  } cases[] = {
      {"symSized", 50, 100, 20, 20},     // 10 x 10 into 20 x 20 at x 50
      {"symDefault", 0, 100, 100, 100},  // no size: the whole viewport
      {"symWide", 10, 100, 20, 20},      // meet: scale 2, centred in 40 x 20
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    auto item = ById(*document, c.Id);
    ASSERT_TRUE(item);
    ExpectBounds(*item, c.Left, c.Top, c.Width, c.Height);
  }
}

TEST(SvgContract, NestedViewportsFillTheirParentAndScalePercentages) {
  auto document = Open("nested.svg");
  ASSERT_TRUE(document);
  const struct {
    const char* Id;
    double Left, Top, Width, Height;
  } cases[] = {
      {"nestedFull", 0, 100, 50, 50},     // no size: the whole page, viewBox scale 10
      {"nestedPercent", 20, 80, 20, 10},  // 50% of a 40 x 20 viewport
      {"deferred", 0, 100, 10, 10},       // "defer" is only a prefix of the alignment
      {"after", 0, 100, 10, 10},          // the page's viewport again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    auto item = ById(*document, c.Id);
    ASSERT_TRUE(item);
    ExpectBounds(*item, c.Left, c.Top, c.Width, c.Height);
  }
}

TEST(SvgContract, HiddenGroupKeepsChildrenThatAreVisibleAgain) {
  auto document = Open("containers.svg");
  ASSERT_TRUE(document);
  auto group = ById(*document, "hiddenGroup");
  ASSERT_TRUE(group);
  auto items = group->AsGroup().PageItems();
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->Item(1)->Name(), "shown");
  ExpectBounds(*group, 0, 20, 10, 10);
  // A hidden group with nothing visible in it is no item; display:none hides everything.
  for (const char* id : {"gone", "allHidden", "hiddenChild", "noneGroup", "noneChild"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(document->SelectIds({id}));
  }
  // The selection is the top-level items in order, without the hidden ones.
  std::vector<std::string> names;
  vexa::svg::TSvgLoadResult result;
  auto fresh = vexa::svg::TSvgDocument::Open(DataPath("containers.svg"), result);
  ASSERT_TRUE(fresh);
  for (const auto& item : fresh->Selection()) names.push_back(item->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"link", "sw", "symSized", "symDefault", "symWide",
                                             "hiddenGroup", "autoEllipse", "photo", "html"}));
}

TEST(SvgContract, CharacterReferencesInAttributesAreResolvedForReadingOnly) {
  const vexa::test::TTestFolder folder;
  const std::string copy = folder / "references.svg";
  std::filesystem::copy_file(DataPath("references.svg"), copy,
                             std::filesystem::copy_options::overwrite_existing);
  {
    auto document = OpenFile(copy);
    ASSERT_TRUE(document);
    auto item = ById(*document, "p");
    ASSERT_TRUE(item);
    ai::PathItem& path = item->AsPath();
    ASSERT_EQ(path.PathPoints()->Count(), 3);
    EXPECT_POINT(Anchor(path, 3), 20, 90);
    EXPECT_EQ(path.FillColor().Green(), 255);
    EXPECT_EQ(path.StrokeColor().Blue(), 255);
    path.SetStrokeColor(ai::Color::MakeRGB(255, 0, 0));
    std::string reason;
    ASSERT_TRUE(document->Save(reason)) << reason;
  }
  std::ifstream in(copy, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(R"(d="M 0 0&#10;L 10 0&#x9;L 10 10")"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find(R"(viewBox="0 0 100&#32;100")"), std::string::npos);
}

TEST(SvgContract, LengthsWithUnitsAndAutoInShapesAndImages) {
  auto document = Open("containers.svg");
  ASSERT_TRUE(document);
  {
    SCOPED_TRACE("an ellipse radius auto takes the other one");
    auto ellipse = ById(*document, "autoEllipse");
    ASSERT_TRUE(ellipse);
    ExpectBounds(*ellipse, 45, 55, 10, 10);
  }
  {
    SCOPED_TRACE("frames: 10% of 100, half an inch = 48, 72pt = 96, 24pt = 32 user units");
    auto image = ById(*document, "photo");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PageItemType(), ai::aiRaster);
    ExpectBounds(*image, 10, 52, 96, 32);
    auto other = ById(*document, "html");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->PageItemType(), ai::aiOtherItem);
    ExpectBounds(*other, 5, 90, 20, 0);
  }
}

TEST(SvgContract, MissingSideFollowsTheViewBoxAspectRatio) {
  const struct {
    const char* File;
    double PageW, PageH;
  } cases[] = {
      {"size_width_only.svg", 100 * kPtPerMM, 50 * kPtPerMM},
      {"size_height_only.svg", 432, 144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    auto document = Open(c.File);
    ASSERT_TRUE(document);
    EXPECT_NEAR(document->PageWidth(), c.PageW, 1e-9);
    EXPECT_NEAR(document->PageHeight(), c.PageH, 1e-9);
    auto item = ById(*document, "r");
    ASSERT_TRUE(item);
    // The artwork fills the page exactly.
    ExpectBounds(*item, 0, c.PageH, c.PageW, c.PageH);
  }
}

// Keeps the raw numbers the parser hands on.
class TCurveRecorder final : public vexa::svg::TPathSink {
 public:
  std::vector<std::vector<double>> Curves;
  void moveTo(double, double) override {}
  void lineTo(double, double) override {}
  void curveTo(double x1, double y1, double x2, double y2, double x, double y) override {
    Curves.push_back({x1, y1, x2, y2, x, y});
  }
  void closePath() override {}
};

TEST(SvgContract, QuadraticControlsAreTwoThirdsOfTheWayExactly) {
  // c1 = p0 + 2/3 (q - p0), c2 = p3 + 2/3 (q - p3), evaluated in that order; the numbers are
  // chosen so that other orders give other bits.
  const struct {
    const char* D;
    double P0x, P0y, Qx, Qy, P3x, P3y;
  } cases[] = {
      {"M 0 0 Q 5 5 10 0", 0, 0, 5, 5, 10, 0},
      {"M 0.30000000000000004 0 Q 1.123 1.123 0 1", 0.30000000000000004, 0, 1.123, 1.123, 0, 1},
      {"M 1 1 T 4 3 q 5 5 10 0", 1, 1, 1, 1, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.D);
    TCurveRecorder recorder;
    ASSERT_TRUE(vexa::svg::ParsePathData(c.D, recorder));
    ASSERT_FALSE(recorder.Curves.empty());
    const std::vector<double>& k = recorder.Curves.front();
    EXPECT_EQ(k[0], c.P0x + 2.0 / 3.0 * (c.Qx - c.P0x));
    EXPECT_EQ(k[1], c.P0y + 2.0 / 3.0 * (c.Qy - c.P0y));
    EXPECT_EQ(k[2], c.P3x + 2.0 / 3.0 * (c.Qx - c.P3x));
    EXPECT_EQ(k[3], c.P3y + 2.0 / 3.0 * (c.Qy - c.P3y));
  }
  {
    SCOPED_TRACE("relative quadratic after a smooth one");
    TCurveRecorder recorder;
    ASSERT_TRUE(vexa::svg::ParsePathData("M 1 1 T 4 3 q 5 5 10 0", recorder));
    ASSERT_EQ(recorder.Curves.size(), 2u);
    const std::vector<double>& k = recorder.Curves[1];
    EXPECT_EQ(k[0], 4 + 2.0 / 3.0 * (9.0 - 4));
    EXPECT_EQ(k[3], 3 + 2.0 / 3.0 * (8.0 - 3));
  }
}

TEST(SvgContract, StyleSheetRulesApplyByClassIdAndElement) {
  auto document = Open("stylesheet.svg");
  ASSERT_TRUE(document);
  const struct {
    const char* Id;
    int Fill;    // 0xRRGGBB, -1 none
    int Stroke;  // 0xRRGGBB, -1 none
  } cases[] = {
      {"byClass", 0xff0000, -1},        // the sheet beats the fill attribute
      {"twoClasses", -1, 0x00ff00},     // rect.cls-3 is more specific than .cls-3
      {"second", -1, 0x0000ff},         // child combinators and pseudo-classes are not applied
      {"special", 0x008000, -1},        // an id beats a class
      {"attributeWins", 0x123456, -1},  // the style attribute beats the sheet
      {"inherits", 0x000080, -1},       // a group's sheet fill is inherited
      {"plain", 0x000000, -1},          // @media blocks are skipped
  };
  auto rgb = [](const ai::Color& c) {
    if (c.Kind() == ai::TColorKind::None) return -1;
    return static_cast<int>(c.Red()) * 65536 + static_cast<int>(c.Green()) * 256 + static_cast<int>(c.Blue());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    auto item = ById(*document, c.Id);
    ASSERT_TRUE(item);
    EXPECT_EQ(rgb(item->FillColor()), c.Fill);
    EXPECT_EQ(item->Filled(), c.Fill >= 0);
    EXPECT_EQ(rgb(item->StrokeColor()), c.Stroke);
  }
  EXPECT_FALSE(document->SelectIds({"hidden"}));
}

}  // namespace

namespace {

// The points of a path read one by one through their handles.
std::vector<ai::TPathPointValues> PointsOneByOne(ai::PathItem& path) {
  std::vector<ai::TPathPointValues> points;
  const auto collection = path.PathPoints();
  for (int k = 1; k <= collection->Count(); ++k) {
    const auto point = collection->Item(k);
    points.push_back({point->Anchor(), point->LeftDirection(), point->RightDirection(), point->PointType(),
                      point->Selected()});
  }
  return points;
}

void ExpectSamePoints(ai::PathItem& path) {
  std::vector<ai::TPathPointValues> bulk(3);  // stale contents are replaced
  path.ReadPathPoints(bulk);
  const std::vector<ai::TPathPointValues> single = PointsOneByOne(path);
  ASSERT_EQ(bulk.size(), single.size());
  for (std::size_t k = 0; k < bulk.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(bulk[k].Anchor, single[k].Anchor);
    EXPECT_EQ(bulk[k].LeftDirection, single[k].LeftDirection);
    EXPECT_EQ(bulk[k].RightDirection, single[k].RightDirection);
    EXPECT_EQ(bulk[k].PointType, single[k].PointType);
    EXPECT_EQ(bulk[k].Selected, single[k].Selected);
  }
}

}  // namespace

TEST(SvgContract, PathPointsReadInOneGoMatchThePointHandles) {
  vexa::svg::TSvgLoadResult result;
  auto document = vexa::svg::TSvgDocument::OpenText(
      "points.svg",
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="100" height="100">
  <path id="smooth" transform="rotate(30) scale(2 1)" d="M10 10 C20 0 30 0 40 10 S60 20 70 10 L70 40"/>
  <path id="compound" d="M0 0 H20 V20 Z M5 5 Q10 15 15 5"/>
  <use id="copy" xlink:href="#smooth" x="5" y="5"/>
</svg>)svg",
      result);
  ASSERT_TRUE(result) << result.Description();
  for (const char* id : {"smooth", "copy"}) {
    SCOPED_TRACE(id);
    auto item = ById(*document, id);
    ASSERT_TRUE(item);
    if (item->PageItemType() == ai::aiGroup) item = item->AsGroup().PageItems()->Item(1);
    ASSERT_EQ(item->PageItemType(), ai::aiPath);
    ExpectSamePoints(item->AsPath());
  }
  auto compound = ById(*document, "compound");
  ASSERT_TRUE(compound);
  ASSERT_EQ(compound->PageItemType(), ai::aiCompoundPath);
  const auto members = compound->AsCompoundPath().PathItems();
  ASSERT_EQ(members->Count(), 2);
  for (int i = 1; i <= members->Count(); ++i) {
    SCOPED_TRACE(i);
    ExpectSamePoints(*members->Item(i));
  }

  // A point changed through its handle is what the next bulk read reports.
  auto smooth = ById(*document, "smooth");
  ASSERT_TRUE(smooth);
  smooth->AsPath().PathPoints()->Item(2)->SetAnchor({1.5, -2.5});
  std::vector<ai::TPathPointValues> points;
  smooth->AsPath().ReadPathPoints(points);
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points[1].Anchor, (ai::TPointArray{1.5, -2.5}));
  ExpectSamePoints(smooth->AsPath());
}
