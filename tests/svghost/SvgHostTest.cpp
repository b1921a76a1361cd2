// Reading SVG documents through the automation interface: units, transforms, layers and
// selection, path points, shapes, colours, item types, bounds and refused input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "svghost/SvgDocument.h"
#include "SvgTestSupport.h"
#include "tests/platform/TestFolder.h"

// The test program hosts the interface the way the vexa program does.
VEXA_DEFINE_AUTOMATION_SERVER()

using namespace svgtest;

namespace {

constexpr double kPtPerMM = 72.0 / 25.4;
constexpr double kPi = 3.14159265358979323846;

TEST(SvgHost, UnitsAndViewBoxMapToPoints) {
  const struct {
    const char* File;
    const char* Id;
    double PageW, PageH, Left, Top, Width, Height;
  } cases[] = {
      {"units_mm.svg", "r", 100 * kPtPerMM, 50 * kPtPerMM, 10 * kPtPerMM, 40 * kPtPerMM, 20 * kPtPerMM, 10 * kPtPerMM},
      {"units_px.svg", "l", 72, 36, 0, 36, 72, 36},
      // 10 x 10 user units meet a 2 x 1 inch page: scale 7.2, centred horizontally.
      {"units_in_meet.svg", "p", 144, 72, 36, 72, 72, 72},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    auto document = Open(c.File);
    ASSERT_TRUE(document);
    const auto pages = document->Pages();
    ASSERT_EQ(pages->Count(), 1);
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    const auto rect = pages->Item(1)->Rect();
    EXPECT_NEAR(rect[0], 0, 1e-9);
    EXPECT_NEAR(rect[1], c.PageH, 1e-9);
    EXPECT_NEAR(rect[2], c.PageW, 1e-9);
    EXPECT_NEAR(rect[3], 0, 1e-9);
    auto item = ById(*document, c.Id);
    ASSERT_TRUE(item);
    ExpectBounds(*item, c.Left, c.Top, c.Width, c.Height);
  }
}

TEST(SvgHost, TransformsComposeWithAncestorsAndFlipY) {
  auto document = Open("transforms.svg");
  ASSERT_TRUE(document);
  const struct {
    const char* Id;
    double X1, Y1, X2, Y2;
  } cases[] = {
      {"translate", 10, 80, 11, 80},
      {"scale", 12, 77, 14, 74},
      {"rotate", 50, 40, 50, 30},
      {"skewX", 10, 90, 20, 80},
      {"skewY", 10, 90, 20, 80},
      {"matrix", 7, 92, 9, 92},
      {"nested", 10, 90, 30, 90},  // a nested viewport with its own viewBox
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    auto item = ById(*document, c.Id);
    ASSERT_TRUE(item);
    ai::PathItem& path = item->AsPath();
    ASSERT_EQ(path.PathPoints()->Count(), 2);
    EXPECT_POINT(Anchor(path, 1), c.X1, c.Y1);
    EXPECT_POINT(Anchor(path, 2), c.X2, c.Y2);
  }
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<ai::PageItem>>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item->Name());
  return names;
}

TEST(SvgHost, SelectionIsWhatLiesDirectlyInTheRootOrInALayer) {
  auto document = Open("layers.svg");
  ASSERT_TRUE(document);
  // The path beside the layers is cut too.
  EXPECT_EQ(Names(document->Selection()), (std::vector<std::string>{"outside", "a", "grp", "u", "us"}));

  auto group = document->Selection()[2];
  ASSERT_EQ(group->PageItemType(), ai::aiGroup);
  EXPECT_TRUE(group->AsGroup().Clipped());
  // The item hidden by visibility is not part of the group.
  auto members = group->AsGroup().PageItems();
  ASSERT_EQ(members->Count(), 1);
  EXPECT_EQ(members->Item(1)->Name(), "inner");
  EXPECT_THROW(members->Item(2), ai::AutomationError);
  EXPECT_THROW(members->Add(), ai::AutomationError);

  // A <use> shows its reference with the use transform and x/y, below the layer transform.
  auto use = document->Selection()[3];
  ASSERT_EQ(use->PageItemType(), ai::aiGroup);
  EXPECT_FALSE(use->AsGroup().Clipped());
  auto star = use->AsGroup().PageItems()->Item(1);
  EXPECT_EQ(star->Name(), "star");
  ai::PathItem& starPath = star->AsPath();
  ASSERT_EQ(starPath.PathPoints()->Count(), 3);
  EXPECT_POINT(Anchor(starPath, 1), 0.75 * 50, 75 - 0.75 * 60);
  EXPECT_POINT(Anchor(starPath, 2), 0.75 * 70, 75 - 0.75 * 60);
  EXPECT_TRUE(starPath.Closed());
  // What a <use> shows is a view of shared content and stays read-only.
  EXPECT_THROW(starPath.PathPoints()->Item(1)->SetAnchor({0, 0}), ai::AutomationError);

  // A symbol is drawn only where it is used.
  auto symbolUse = document->Selection()[4];
  auto inSymbol = symbolUse->AsGroup().PageItems()->Item(1);
  EXPECT_EQ(inSymbol->Name(), "inSymbol");
  EXPECT_POINT(Anchor(inSymbol->AsPath(), 1), 0.75 * 15, 75);
}

TEST(SvgHost, SelectingByIdAndItsErrors) {
  auto document = Open("layers.svg");
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->SelectIds({"inner", "outside", "a"}));
  EXPECT_EQ(Names(document->Selection()), (std::vector<std::string>{"inner", "outside", "a"}));
  const struct {
    const char* Id;
    const char* Reason;
  } cases[] = {
      {"nope", "unknown id \"nope\""},
      {"hidden", "id \"hidden\" names no visible item"},
      {"invisible", "id \"invisible\" names no visible item"},
      {"clip", "id \"clip\" names no visible item"},
      {"inSymbol", "id \"inSymbol\" names no visible item"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    const auto result = document->SelectIds({"a", c.Id});
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Reason, c.Reason);
    // A failed selection leaves the previous one.
    EXPECT_EQ(document->Selection().size(), 3u);
  }
}

TEST(SvgHost, WithoutLayersTheRootIsTheLayer) {
  auto document = Open("nolayers.svg");
  ASSERT_TRUE(document);
  EXPECT_EQ(Names(document->Selection()), (std::vector<std::string>{"first", "second"}));
}

TEST(SvgHost, PathPointsAndTheClosingRule) {
  auto document = Open("closing.svg");
  ASSERT_TRUE(document);
  {
    SCOPED_TRACE("merged");
    auto pathItem = ById(*document, "merged");
    ai::PathItem& path = pathItem->AsPath();
    EXPECT_TRUE(path.Closed());
    auto points = path.PathPoints();
    ASSERT_EQ(points->Count(), 2);
    EXPECT_POINT(points->Item(1)->Anchor(), 0, 100);
    EXPECT_POINT(points->Item(1)->LeftDirection(), 5, 90);  // taken over from the merged point
    EXPECT_POINT(points->Item(1)->RightDirection(), 0, 100);
    EXPECT_POINT(points->Item(2)->LeftDirection(), 10, 100);
    EXPECT_POINT(points->Item(2)->RightDirection(), 10, 95);
    EXPECT_EQ(points->Item(2)->PointType(), 2);
    EXPECT_EQ(points->Item(1)->Selected(), 0);
  }
  EXPECT_EQ(ById(*document, "kept")->AsPath().PathPoints()->Count(), 3);
  {
    SCOPED_TRACE("open path returning to its start keeps both points");
    auto pathItem = ById(*document, "open");
    ai::PathItem& path = pathItem->AsPath();
    EXPECT_FALSE(path.Closed());
    EXPECT_EQ(path.PathPoints()->Count(), 3);
    EXPECT_NEAR(path.Length(), 20, 1e-12);
  }
  {
    SCOPED_TRACE("quadratic raised to a cubic; bounds from the curve, not its controls");
    auto item = ById(*document, "quad");
    ai::PathItem& path = item->AsPath();
    ASSERT_EQ(path.PathPoints()->Count(), 2);
    EXPECT_POINT(path.PathPoints()->Item(1)->RightDirection(), 20, 80);
    EXPECT_POINT(path.PathPoints()->Item(2)->LeftDirection(), 40, 80);
    ExpectBounds(*item, 0, 100, 60, 15);
  }
  {
    SCOPED_TRACE("a half circle arc is two quarter pieces");
    auto item = ById(*document, "arc");
    ai::PathItem& path = item->AsPath();
    ASSERT_EQ(path.PathPoints()->Count(), 3);
    EXPECT_POINT(Anchor(path, 1), 10, 50);
    EXPECT_POINT(Anchor(path, 2), 50, 90);
    EXPECT_POINT(Anchor(path, 3), 90, 50);
    EXPECT_EQ(path.PathPoints()->Item(2)->PointType(), 1);
    ExpectBounds(*item, 10, 90, 80, 40, 1e-9);
    // A quarter of a cubic circle is 1.000 27 times the true arc.
    EXPECT_NEAR(path.Length(), 40 * kPi, 40 * kPi * 3e-4);
  }
}

TEST(SvgHost, BasicShapesArePaths) {
  auto document = Open("shapes.svg");
  ASSERT_TRUE(document);
  const struct {
    const char* Id;
    int Points;
    bool Closed;
    double Left, Top, Width, Height;
  } cases[] = {
      {"rounded", 8, true, 10, 90, 40, 20},
      {"clamped", 8, true, 0, 100, 10, 4},
      {"circle", 4, true, 40, 60, 20, 20},
      {"ellipse", 4, true, 30, 60, 40, 20},
      {"line", 2, false, 1, 98, 2, 2},
      {"polyline", 3, false, 0, 100, 10, 10},
      {"polygon", 3, true, 0, 100, 10, 10},
      {"percent", 4, true, 10, 100, 50, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    auto item = ById(*document, c.Id);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->PageItemType(), ai::aiPath);
    EXPECT_EQ(item->AsPath().PathPoints()->Count(), c.Points);
    EXPECT_EQ(item->AsPath().Closed(), c.Closed);
    ExpectBounds(*item, c.Left, c.Top, c.Width, c.Height, 1e-9);
  }
  auto circleItem = ById(*document, "circle");
    ai::PathItem& circle = circleItem->AsPath();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(circle.PathPoints()->Item(i)->PointType(), 1);
  EXPECT_NEAR(circle.Length(), 2 * kPi * 10, 2 * kPi * 10 * 3e-4);
  // A rectangle without width draws nothing and is no item.
  EXPECT_FALSE(document->SelectIds({"empty"}));
  // The rounded corner starts where the straight edge ends.
  auto roundedItem = ById(*document, "rounded");
    ai::PathItem& rounded = roundedItem->AsPath();
  EXPECT_POINT(Anchor(rounded, 1), 15, 90);
  EXPECT_POINT(Anchor(rounded, 2), 45, 90);
  EXPECT_EQ(rounded.PathPoints()->Item(2)->PointType(), 2);
}

TEST(SvgHost, ColoursWithInheritanceStyleAndNames) {
  auto document = Open("colors.svg");
  ASSERT_TRUE(document);
  using K = ai::TColorKind;
  const struct {
    const char* Id;
    K Fill;
    double F[4];
    K Stroke;
    double S[3];
    bool Evenodd;
  } cases[] = {
      {"default", K::RGB, {0, 0, 0}, K::None, {}, false},
      {"inherited", K::RGB, {255, 0, 0}, K::RGB, {0, 128, 255}, true},
      {"styled", K::RGB, {100, 149, 237}, K::None, {}, true},
      {"nonzero", K::RGB, {255, 0, 0}, K::RGB, {0, 128, 255}, false},
      {"cmyk", K::CMYK, {10, 20, 30, 40}, K::Other, {}, false},
      {"percent", K::RGB, {255, 127.5, 0}, K::RGB, {18, 52, 86}, false},
      {"current", K::RGB, {0, 128, 128}, K::None, {}, false},
      {"none", K::None, {}, K::RGB, {0, 0, 0}, false},
      {"rgba", K::RGB, {1, 2, 3}, K::None, {}, false},
      {"invalid", K::RGB, {0, 0, 0}, K::None, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    auto item = ById(*document, c.Id);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Filled(), c.Fill != K::None);
    EXPECT_EQ(item->Stroked(), c.Stroke != K::None);
    const ai::Color fill = item->FillColor();
    ASSERT_EQ(fill.Kind(), c.Fill);
    if (c.Fill == K::RGB) {
      EXPECT_DOUBLE_EQ(fill.Red(), c.F[0]);
      EXPECT_DOUBLE_EQ(fill.Green(), c.F[1]);
      EXPECT_DOUBLE_EQ(fill.Blue(), c.F[2]);
      EXPECT_THROW(fill.Cyan(), ai::AutomationError);
    } else if (c.Fill == K::CMYK) {
      EXPECT_NEAR(fill.Cyan(), c.F[0], 1e-12);
      EXPECT_NEAR(fill.Magenta(), c.F[1], 1e-12);
      EXPECT_NEAR(fill.Yellow(), c.F[2], 1e-12);
      EXPECT_NEAR(fill.Black(), c.F[3], 1e-12);
      EXPECT_THROW(fill.Red(), ai::AutomationError);
    }
    const ai::Color stroke = item->StrokeColor();
    ASSERT_EQ(stroke.Kind(), c.Stroke);
    if (c.Stroke == K::RGB) {
      EXPECT_DOUBLE_EQ(stroke.Red(), c.S[0]);
      EXPECT_DOUBLE_EQ(stroke.Green(), c.S[1]);
      EXPECT_DOUBLE_EQ(stroke.Blue(), c.S[2]);
    } else {
      EXPECT_THROW(stroke.Red(), ai::AutomationError);
    }
    EXPECT_EQ(item->AsPath().Evenodd(), c.Evenodd);
  }
}

TEST(SvgHost, ItemTypes) {
  auto document = Open("types.svg");
  ASSERT_TRUE(document);
  // A path without data draws nothing and is no item.
  EXPECT_EQ(Names(document->Selection()), (std::vector<std::string>{"t", "img", "fo", "compound"}));
  EXPECT_EQ(ById(*document, "t")->PageItemType(), ai::aiTextFrame);
  EXPECT_THROW(ById(*document, "t")->AsPath(), ai::AutomationError);
  auto image = ById(*document, "img");
  EXPECT_EQ(image->PageItemType(), ai::aiRaster);
  ExpectBounds(*image, 7.5, 67.5, 22.5, 15);
  EXPECT_EQ(ById(*document, "fo")->PageItemType(), ai::aiOtherItem);
  EXPECT_THROW(ById(*document, "fo")->AsGroup(), ai::AutomationError);

  auto compound = ById(*document, "compound");
  ASSERT_EQ(compound->PageItemType(), ai::aiCompoundPath);
  EXPECT_THROW(compound->AsPath(), ai::AutomationError);
  ExpectBounds(*compound, 0, 75, 22.5, 22.5);
  auto members = compound->AsCompoundPath().PathItems();
  ASSERT_EQ(members->Count(), 3);
  auto second = members->Item(2);
  EXPECT_EQ(second->PageItemType(), ai::aiPath);
  EXPECT_TRUE(second->AsPath().Closed());
  EXPECT_EQ(second->AsPath().PathPoints()->Count(), 3);
  ExpectBounds(*second, 1.5, 73.5, 1.5, 1.5);
  EXPECT_FALSE(members->Item(3)->AsPath().Closed());
  EXPECT_NEAR(members->Item(3)->AsPath().Length(), 0.75 * std::sqrt(200.0), 1e-12);
  EXPECT_THROW(members->Item(4), ai::AutomationError);
}

// Handles made on several threads at once (as a collection makes them) keep the document's
// items readable after the document itself is gone, until the last of them goes.
TEST(SvgHost, HandlesMadeOnManyThreadsOutliveTheDocument) {
  auto document = Open("types.svg");
  ASSERT_TRUE(document);
  auto compound = ById(*document, "compound");
  ASSERT_TRUE(compound);
  std::vector<ai::TPathPointValues> expected;
  compound->AsCompoundPath().PathItems()->Item(2)->ReadPathPoints(expected);
  ASSERT_EQ(expected.size(), 3u);
  std::vector<std::vector<std::shared_ptr<ai::PathItem>>> made(4);
  {
    std::vector<std::thread> threads;
    for (auto& handles : made) {
      threads.emplace_back([&handles, compound] {
        for (int i = 0; i < 50; ++i) handles.push_back(compound->AsCompoundPath().PathItems()->Item(2));
      });
    }
    for (std::thread& t : threads) t.join();
  }
  compound.reset();
  document.reset();
  for (const auto& handles : made) {
    for (const auto& handle : handles) {
      std::vector<ai::TPathPointValues> points;
      handle->ReadPathPoints(points);
      ASSERT_EQ(points.size(), expected.size());
      for (std::size_t k = 0; k < points.size(); ++k) EXPECT_EQ(points[k].Anchor, expected[k].Anchor);
      EXPECT_TRUE(handle->Closed());
    }
  }
}

TEST(SvgHost, BadInputIsRefusedWithFileLineAndReason) {
  const struct {
    const char* File;
    vexa::svg::TSvgStatus Status;
    int Line;
    const char* Reason;
  } cases[] = {
      {"bad/malformed.svg", vexa::svg::TSvgStatus::XmlError, 3, "malformed XML: Start-end tags mismatch"},
      {"bad/unknown_unit.svg", vexa::svg::TSvgStatus::BadDocument, 1, "width: unknown unit \"furlong\""},
      {"bad/nonfinite.svg", vexa::svg::TSvgStatus::BadDocument, 3, "broken path data at character 9: number out of range"},
      {"bad/huge.svg", vexa::svg::TSvgStatus::BadDocument, 2, "attribute width: number too large"},
      {"bad/not_svg.svg", vexa::svg::TSvgStatus::BadDocument, 1, "the root element is not <svg>"},
      {"bad/deep.svg", vexa::svg::TSvgStatus::LimitExceeded, 2, "elements nested deeper than 256 levels"},
      {"bad/laughs.svg", vexa::svg::TSvgStatus::LimitExceeded, 14, "entity references expand to more than 16777216 characters"},
      {"bad/entity_loop.svg", vexa::svg::TSvgStatus::BadDocument, 2, "the entity \"a\" references itself"},
      {"bad/nonfinite_transform.svg", vexa::svg::TSvgStatus::BadDocument, 2, "transform: bad number in transform: number out of range"},
      {"bad/use_bomb.svg", vexa::svg::TSvgStatus::LimitExceeded, 1, "the document would show more than 5000000 items"},
      {"bad/missing.svg", vexa::svg::TSvgStatus::FileError, 0, "cannot be read: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    vexa::svg::TSvgLoadResult result;
    const std::string path = DataPath(c.File);
    auto document = vexa::svg::TSvgDocument::Open(path, result);
    EXPECT_FALSE(document);
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_EQ(result.Line, c.Line);
    EXPECT_EQ(result.Reason, c.Reason);
    const std::string where = c.Line > 0 ? path + ":" + std::to_string(c.Line) : path;
    EXPECT_EQ(result.Description(), where + ": " + c.Reason);
  }
}

TEST(SvgHost, ApplicationServedThroughCreateApplication) {
  vexa::svg::ServeApplication(nullptr);
  try {
    ai::CreateApplication();
    ADD_FAILURE() << "no application is served yet";
  } catch (const ai::AutomationError& e) {
    EXPECT_NE(std::string(e.what()).find("no automation server"), std::string::npos);
  }
  auto served = std::make_shared<vexa::svg::TSvgApplication>();
  served->SetActiveDocument(Open("layers.svg"));
  vexa::svg::ServeApplication(served);
  auto app = ai::CreateApplication();
  ASSERT_EQ(app.get(), served.get());
  EXPECT_FALSE(app->Version().empty());
  app->SetCoordinateSystem(1);
  EXPECT_EQ(app->CoordinateSystem(), 1);
  auto document = app->ActiveDocument();
  ASSERT_TRUE(document);
  document->Activate();
  EXPECT_EQ(document->FullName(), std::filesystem::absolute(DataPath("layers.svg")).lexically_normal().string());
  EXPECT_TRUE(std::filesystem::path(document->FullName()).is_absolute());
  EXPECT_EQ(document->PointPair().size(), 2u);
  EXPECT_EQ(Names(document->Selection()).size(), 5u);
  EXPECT_THROW(document->Pages()->Item(2), ai::AutomationError);
  vexa::svg::ServeApplication(nullptr);
}

// A path of straight lines keeps its anchors alone until a handle leaves one: every point
// reads back as set, to the bit (a handle at -0 where its anchor is at 0 is not on it).
TEST(SvgHost, PointsReadBackAsSetOnStraightAndCurvedPaths) {
  vexa::svg::TSvgLoadResult result;
  auto document = vexa::svg::TSvgDocument::OpenText(
      "points.svg",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20pt\" height=\"20pt\" viewBox=\"0 0 20 20\"><path id=\"p\" d=\"M 0 20 L 10 20 L 10 10 Z\"/></svg>",
      result);
  ASSERT_TRUE(result) << result.Description();
  auto path = ById(*document, "p");
  ASSERT_TRUE(path);
  auto points = path->AsPath().PathPoints();
  ASSERT_EQ(points->Count(), 3);
  EXPECT_EQ(points->Item(1)->Anchor(), (ai::TPointArray{0.0, 0.0}));
  EXPECT_EQ(points->Item(1)->LeftDirection(), (ai::TPointArray{0.0, 0.0}));
  EXPECT_EQ(points->Item(3)->RightDirection(), (ai::TPointArray{10.0, 10.0}));
  points->Item(1)->SetLeftDirection({-0.0, 0.0});
  EXPECT_TRUE(std::signbit(points->Item(1)->LeftDirection()[0]));
  EXPECT_FALSE(std::signbit(points->Item(1)->Anchor()[0]));
  points->Item(2)->SetRightDirection({12.0, 3.0});
  auto added = points->Add();
  added->SetAnchor({5.0, 5.0});
  std::vector<ai::TPathPointValues> read;
  path->AsPath().ReadPathPoints(read);
  ASSERT_EQ(read.size(), 4u);
  const ai::TPointArray want[4][3] = {{{0, 0}, {-0.0, 0}, {0, 0}},
                                      {{10, 0}, {10, 0}, {12, 3}},
                                      {{10, 10}, {10, 10}, {10, 10}},
                                      {{5, 5}, {0, 0}, {0, 0}}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(read[i].Anchor, want[i][0]) << i;
    EXPECT_EQ(read[i].LeftDirection, want[i][1]) << i;
    EXPECT_EQ(read[i].RightDirection, want[i][2]) << i;
  }
  EXPECT_TRUE(std::signbit(read[0].LeftDirection[0]));
  EXPECT_EQ(read[3].PointType, 2);
}

std::string DescribeSelection(vexa::svg::TSvgDocument& document) {
  std::ostringstream out;
  out.precision(17);
  document.PrepareSelectionReading();
  for (const auto& item : document.Selection()) Describe(*item, out);
  return out.str();
}

// A reader that saves nothing frees the file's text and tree: everything it reads is what an
// ordinary open answers (text is placed from its element, shared geometry from <use>), and
// every change, the text, saving and the id look-ups refuse.
TEST(SvgHost, ReadingOnlyAnswersAsBeforeAndRefusesChanges) {
  const std::string inline_text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"50mm\" "
      "height=\"40mm\" viewBox=\"0 0 50 40\"><defs><g id=\"mark\"><text x=\"3\" y=\"4\">m</text>"
      "<path d=\"M 0 0 C 1 2 3 4 5 0 L 5 5 Z\" stroke=\"#ff0000\"/></g></defs>"
      "<use xlink:href=\"#mark\" x=\"10\"/><use xlink:href=\"#mark\" transform=\"rotate(30)\"/>"
      "<g transform=\"scale(2)\"><text x=\"7\" y=\"1\">t</text><path d=\"M 1 1 H 4 V 3 Z M 2 2 Q 3 3 4 2\" "
      "fill-rule=\"evenodd\"/></g></svg>";
  std::vector<std::pair<std::string, std::string>> documents{{"inline.svg", inline_text}};
  for (const char* name : {"types.svg", "containers.svg", "keep.svg", "realworld.svg", "colors.svg"}) {
    documents.emplace_back(DataPath(name), "");
  }
  const vexa::test::TTestFolder folder;
  const std::string copy = folder / "inline.svg";
  for (const auto& [name, text] : documents) {
    SCOPED_TRACE(name);
    if (!text.empty()) std::ofstream(copy, std::ios::binary | std::ios::trunc) << text;
    auto open = [file = text.empty() ? name : copy](vexa::svg::TSvgOpenFor purpose) {
      vexa::svg::TSvgLoadResult result;
      auto document = vexa::svg::TSvgDocument::Open(file, result, vexa::svg::kMaxSvgFileBytes, purpose);
      EXPECT_TRUE(result) << result.Description();
      return document;
    };
    auto ordinary = open(vexa::svg::TSvgOpenFor::Changing);
    auto reader = open(vexa::svg::TSvgOpenFor::ReadingById);
    ASSERT_TRUE(ordinary && reader);
    // Opened for reading by id, it refuses changes at once and selects by id until the tree goes.
    EXPECT_THROW(reader->Text(), ai::AutomationError);
    EXPECT_THROW(reader->ActiveLayer()->AddPath(), ai::AutomationError);
    const std::vector<vexa::svg::TSvgTopItem> top = ordinary->TopItems();
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < top.size(); ++i) {
      all.push_back(i);
      if (top[i].Id.empty()) continue;
      ASSERT_TRUE(reader->SelectIds({top[i].Id})) << top[i].Id;
      ASSERT_TRUE(ordinary->SelectIds({top[i].Id}));
      EXPECT_EQ(DescribeSelection(*reader), DescribeSelection(*ordinary)) << top[i].Id;
    }
    reader->SelectTopItems(all);
    ordinary->SelectTopItems(all);
    reader->KeepReadingOnly();
    const std::string described = DescribeSelection(*reader);
    EXPECT_GT(described.size(), 100u);
    EXPECT_EQ(described, DescribeSelection(*ordinary));
    EXPECT_EQ(reader->PageWidth(), ordinary->PageWidth());
    EXPECT_EQ(reader->Warnings().size(), ordinary->Warnings().size());

    EXPECT_THROW(reader->Text(), ai::AutomationError);
    EXPECT_THROW(reader->TopItems(), ai::AutomationError);
    std::string reason;
    EXPECT_FALSE(reader->Save(reason, folder / "reading-only.svg"));
    EXPECT_EQ(reason, "the document is open for reading only");
    EXPECT_FALSE(std::filesystem::exists(folder / "reading-only.svg"));
    const vexa::svg::TSvgLoadResult selected = reader->SelectIds({"p"});
    EXPECT_FALSE(selected);
    EXPECT_EQ(selected.Reason, "the document is open for reading only");
    EXPECT_THROW(reader->ActiveLayer()->AddPath(), ai::AutomationError);
    for (const auto& item : reader->Selection()) {
      if (item->PageItemType() != ai::aiPath) continue;
      ai::PathItem& path = item->AsPath();
      EXPECT_THROW(path.SetFilled(true), ai::AutomationError);
      EXPECT_THROW(path.PathPoints()->Add(), ai::AutomationError);
      if (path.PathPoints()->Count() > 0) {
        EXPECT_THROW(path.PathPoints()->Item(1)->SetAnchor({1.0, 2.0}), ai::AutomationError);
      }
    }
    EXPECT_FALSE(reader->Modified());
    EXPECT_EQ(DescribeSelection(*reader), described);
  }
}

}  // namespace

namespace {

// Hand-checked: user units are millimetres; the half circle of radius 10 is turned by 90
// degrees and moved by (10, 10), so it runs from (10, 10) through (0, 20) to (10, 30).
TEST(SvgHost, RealWorldDocument) {
  constexpr double k = 72.0 / 25.4;
  auto document = Open("realworld.svg");
  ASSERT_TRUE(document);
  auto selection = document->Selection();
  ASSERT_EQ(selection.size(), 1u);
  auto outer = selection[0];
  EXPECT_EQ(outer->Name(), "outer");
  ExpectBounds(*outer, 0, 90 * k, 25 * k, 20 * k, 1e-9);
  auto items = outer->AsGroup().PageItems();
  ASSERT_EQ(items->Count(), 2);

  auto inner = items->Item(1);
  ASSERT_EQ(inner->PageItemType(), ai::aiGroup);
  auto arc = inner->AsGroup().PageItems()->Item(1);
  EXPECT_EQ(arc->Name(), "Half round");
  ai::PathItem& path = arc->AsPath();
  ASSERT_EQ(path.PathPoints()->Count(), 3);
  const double tolerance = 1e-9;
  EXPECT_NEAR(Anchor(path, 1)[0], 10 * k, tolerance);
  EXPECT_NEAR(Anchor(path, 1)[1], 90 * k, tolerance);
  EXPECT_NEAR(Anchor(path, 2)[0], 0, tolerance);
  EXPECT_NEAR(Anchor(path, 2)[1], 80 * k, tolerance);
  EXPECT_NEAR(Anchor(path, 3)[0], 10 * k, tolerance);
  EXPECT_NEAR(Anchor(path, 3)[1], 70 * k, tolerance);
  EXPECT_EQ(path.PathPoints()->Item(2)->PointType(), 1);
  ExpectBounds(*arc, 0, 90 * k, 10 * k, 20 * k, tolerance);
  EXPECT_NEAR(path.Length(), kPi * 10 * k, kPi * 10 * k * 3e-4);
  EXPECT_EQ(arc->FillColor().Blue(), 128);
  EXPECT_EQ(arc->StrokeColor().Red(), 255);
  EXPECT_EQ(arc->StrokeColor().Green(), 99);
  EXPECT_FALSE(path.Evenodd());

  auto tag = items->Item(2);
  ExpectBounds(*tag, 15 * k, 85 * k, 10 * k, 5 * k, tolerance);
  EXPECT_EQ(tag->FillColor().Green(), 215);
  EXPECT_FALSE(tag->Stroked());
  EXPECT_TRUE(tag->AsPath().Evenodd());
}

}  // namespace
