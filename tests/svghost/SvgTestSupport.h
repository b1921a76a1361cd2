// Helpers shared by the SVG host tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>
#include <string>

#include "host/Automation.h"
#include "svghost/SvgDocument.h"

namespace svgtest {

inline std::string DataPath(const std::string& name) {
  return std::string(VEXA_TEST_DATA_DIR) + "/svghost/" + name;
}

inline std::shared_ptr<vexa::svg::TSvgDocument> OpenFile(const std::string& path) {
  vexa::svg::TSvgLoadResult result;
  auto document = vexa::svg::TSvgDocument::Open(path, result);
  EXPECT_TRUE(result) << result.Description();
  return document;
}

inline std::shared_ptr<vexa::svg::TSvgDocument> Open(const std::string& name) {
  return OpenFile(DataPath(name));
}

// The item with this id, through the selection as a caller sees it.
inline std::shared_ptr<ai::PageItem> ById(vexa::svg::TSvgDocument& document, const std::string& id) {
  const auto result = document.SelectIds({id});
  EXPECT_TRUE(result) << result.Description();
  auto selection = document.Selection();
  return selection.empty() ? nullptr : selection.front();
}

#define EXPECT_POINT(p, x, y)               \
  do {                                      \
    const ai::TPointArray pt_ = (p);        \
    EXPECT_NEAR(pt_[0], (x), 1e-9) << "x";  \
    EXPECT_NEAR(pt_[1], (y), 1e-9) << "y";  \
  } while (0)

inline void ExpectBounds(ai::PageItem& item, double left, double top, double width, double height,
                         double tolerance = 1e-9) {
  const ai::TPointArray p = item.Position();
  EXPECT_NEAR(p[0], left, tolerance) << "left";
  EXPECT_NEAR(p[1], top, tolerance) << "top";
  EXPECT_NEAR(item.Width(), width, tolerance) << "width";
  EXPECT_NEAR(item.Height(), height, tolerance) << "height";
}

inline ai::TPointArray Anchor(ai::PathItem& path, int index) {
  return path.PathPoints()->Item(index)->Anchor();
}

// What a caller reads of an item and its members, one line each: type, name, bounds, paint, points.
inline void DescribeColor(const ai::Color& c, std::ostringstream& out) {
  out << static_cast<int>(c.Kind());
  if (c.Kind() == ai::TColorKind::RGB) out << ' ' << c.Red() << ' ' << c.Green() << ' ' << c.Blue();
  if (c.Kind() == ai::TColorKind::CMYK) out << ' ' << c.Cyan() << ' ' << c.Magenta() << ' ' << c.Yellow() << ' ' << c.Black();
}

inline void Describe(ai::PageItem& item, std::ostringstream& out) {
  out << item.PageItemType() << ' ' << item.Name() << ' ' << item.Position()[0] << ' ' << item.Position()[1] << ' '
      << item.Width() << ' ' << item.Height() << ' ' << item.Filled() << ' ';
  DescribeColor(item.FillColor(), out);
  out << ' ' << item.Stroked() << ' ';
  DescribeColor(item.StrokeColor(), out);
  out << '\n';
  if (item.PageItemType() == ai::aiGroup) {
    auto items = item.AsGroup().PageItems();
    for (int i = 1; i <= items->Count(); ++i) Describe(*items->Item(i), out);
  } else if (item.PageItemType() == ai::aiCompoundPath) {
    auto paths = item.AsCompoundPath().PathItems();
    for (int i = 1; i <= paths->Count(); ++i) Describe(*paths->Item(i), out);
  } else if (item.PageItemType() == ai::aiPath) {
    ai::PathItem& path = item.AsPath();
    out << path.Closed() << ' ' << path.Evenodd() << ' ' << path.Length() << '\n';
    std::vector<ai::TPathPointValues> points;
    path.ReadPathPoints(points);
    for (const auto& p : points) {
      out << p.Anchor[0] << ' ' << p.Anchor[1] << ' ' << p.LeftDirection[0] << ' ' << p.LeftDirection[1] << ' '
          << p.RightDirection[0] << ' ' << p.RightDirection[1] << ' ' << p.PointType << '\n';
    }
  }
}

}  // namespace svgtest
