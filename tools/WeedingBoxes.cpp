// Weeding boxes: one box per path of the selection, grown by the box margins in the shape's
// direction, boxes that touch merged into their union, red rectangles around what is left.
#include <algorithm>

#include "tools/WeedingGrid.h"
#include "tools/WeedingLines.h"

namespace vexa {

void TWeedingLines::ApplyWeedingBoxes(const TWeedingOptions& options) {
  if (FSelectionList->ShapeCount() == 0) return;
  PrepareRun(options, true);

  // Every path gives a box, holes included: a counter's box lies inside its letter's.
  std::vector<TCrossRect*> boxes;
  TRectDbl extent = EmptyBox();
  for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
    TVexaOneCurve& curve = *FSelectionList->Shapes(s)->Curve();
    TCrossPathShape& cs = CrossPathShapes[static_cast<std::size_t>(s)];
    for (std::int32_t p = 0; p < curve.PathCount(); ++p) {
      TCrossRect& r = cs.CurveBoundBox[static_cast<std::size_t>(p)];
      r.BoundBox = curve.Paths(p)->BoundBox();
      r.Enable = true;
      boxes.push_back(&r);
    }
  }
  ChooseDirections(options.WBA_Auto);
  const double W = options.WBA_width, H = options.WBA_height;
  {
    std::size_t g = 0;
    for (std::int32_t s = 0; s < FSelectionList->ShapeCount(); ++s) {
      const bool horizontal = CrossPathShapes[static_cast<std::size_t>(s)].HorizontalDirection;
      const double dx = horizontal ? W : H;
      const double dy = horizontal ? H : W;
      const std::size_t n = CrossPathShapes[static_cast<std::size_t>(s)].CurveBoundBox.size();
      for (std::size_t p = 0; p < n; ++p, ++g) {
        TRectDbl& b = boxes[g]->BoundBox;
        b.Left -= dx;
        b.Right += dx;
        b.Bottom -= dy;
        b.Top += dy;
        WidenBox(extent, b);
      }
    }
  }

  // Merge. Box A ends as the union of everything that overlaps it, directly or through the
  // growing union; which box is absorbed first does not change that union (min and max are
  // exact), so the boxes are found through a grid instead of sweeping all of them again and
  // again. A box that grew is registered again with its new extent.
  {
    TWeedingGrid grid(extent, boxes.size());
    for (std::size_t g = 0; g < boxes.size(); ++g) grid.Insert(static_cast<std::int32_t>(g), boxes[g]->BoundBox);
    std::vector<std::int32_t> stack;
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      TCrossRect& A = *boxes[a];
      if (!A.Enable) continue;
      const TRectDbl before = A.BoundBox;
      TRectDbl cur = A.BoundBox;
      bool absorbed = false;
      auto absorbFrom = [&](const TRectDbl& q) {
        grid.Query(q, [&](std::int32_t b) {
          if (static_cast<std::size_t>(b) == a) return;
          TCrossRect& B = *boxes[static_cast<std::size_t>(b)];
          if (!B.Enable || !BoxesOverlap(cur, B.BoundBox, 0)) return;
          B.Enable = false;
          WidenBox(cur, B.BoundBox);
          stack.push_back(b);
          absorbed = true;
        });
      };
      stack.clear();
      absorbFrom(cur);
      for (;;) {
        while (!stack.empty()) {
          const std::int32_t b = stack.back();
          stack.pop_back();
          absorbFrom(boxes[static_cast<std::size_t>(b)]->BoundBox);
        }
        // The union can reach boxes that none of its members touches.
        absorbed = false;
        absorbFrom(cur);
        if (!absorbed) break;
      }
      A.BoundBox = cur;
      if (!(cur == before)) grid.Insert(static_cast<std::int32_t>(a), cur);
    }
  }

  std::vector<TRectDbl> kept;
  for (const TCrossRect* r : boxes)
    if (r->Enable) kept.push_back(r->BoundBox);
  boxes = {};
  if (FreeSelectionAfterRun) ReleaseSelection();

  auto result = std::make_unique<TVexaOneShape>();
  TVexaOneCurve& curve = *result->Curve();
  for (const TRectDbl& b : kept) curve.AddPathRectangle(b.Left, b.Bottom, b.Right, b.Top);
  ColorShapeAndPaths(*result, WeedLineColor, WeedLineColor, WeedLineWidth);
  result->ApproximateShape(DefaultRecDivMaxLev, DefaultTolerance);
  FBoxesList->AddShape(std::move(result), true);
}

}  // namespace vexa
