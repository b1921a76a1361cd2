// Helpers shared by the SVG host tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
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

}  // namespace svgtest
