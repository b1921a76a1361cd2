// Fuzz target: any bytes as an SVG document, then every item, point, bound and length read
// through the automation interface, a path added and the document serialised.
#include <cstddef>
#include <cstdint>
#include <string>

#include "svghost/SvgDocument.h"

namespace {

void Walk(ai::PageItem& item, int depth) {
  (void)item.Position();
  (void)item.Width();
  (void)item.Height();
  (void)item.Name();
  (void)item.FillColor();
  (void)item.StrokeColor();
  switch (item.PageItemType()) {
    case ai::aiGroup: {
      auto items = item.AsGroup().PageItems();
      for (int i = 1; i <= items->Count(); ++i) Walk(*items->Item(i), depth + 1);
      break;
    }
    case ai::aiCompoundPath: {
      auto paths = item.AsCompoundPath().PathItems();
      for (int i = 1; i <= paths->Count(); ++i) Walk(*paths->Item(i), depth + 1);
      break;
    }
    case ai::aiPath: {
      ai::PathItem& path = item.AsPath();
      (void)path.Closed();
      (void)path.Length();
      auto points = path.PathPoints();
      for (int i = 1; i <= points->Count(); ++i) {
        auto p = points->Item(i);
        (void)p->Anchor();
        (void)p->PointType();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vexa::svg::TSvgLoadResult result;
  auto document = vexa::svg::TSvgDocument::OpenText(
      "/nonexistent-folder/fuzz.svg", std::string(reinterpret_cast<const char*>(data), size), result);
  if (!document) {
    (void)result.Description();
    return 0;
  }
  try {
    for (const auto& item : document->Selection()) Walk(*item, 0);
    auto path = document->ActiveLayer()->AddPath();
    auto point = path->PathPoints()->Add();
    point->SetAnchor({1.5, 2.5});
    // The folder does not exist: this serialises the tree and then fails to create the file.
    std::string reason;
    (void)document->Save(reason);
  } catch (const ai::AutomationError&) {
  }
  return 0;
}
