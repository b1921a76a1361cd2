// The geometry model's shape list as preview shapes.
#include <algorithm>
#include <vector>

#include "geometry/ShapesClass.h"
#include "platform/ParallelFor.h"
#include "ui/BezierModel.h"

namespace vexa {

namespace {

// Converts the double-precision shape list into float preview shapes, one for each source shape
// and in the same order, even when a shape has no paths. Copies are built in parallel and then
// handed to the target one after another, behind whatever it already holds.
TBezierPoint Narrow(const TNodeSimple& p) { return {static_cast<float>(p.X), static_cast<float>(p.Y)}; }

}  // namespace

void AppendVexaShapes(const TVexaShapes& source, TBezierShapeList& target) {
  // Each shape is copied on its own, on the cores, and added in list order.
  std::vector<std::unique_ptr<TBezierShape>> copies(static_cast<std::size_t>(std::max(source.ShapeCount(), 0)));
  // Each task writes only its own slot of the presized vector, so no lock is needed; source must
  // not change meanwhile.
  ParallelFor(copies.size(), [&](std::size_t i) {
    const TVexaOneShape& shape = *source.Shapes(static_cast<std::int32_t>(i));
    auto preview = std::make_unique<TBezierShape>();
    const TShapeColor& color = shape.Color();
    preview->FillColor = static_cast<std::uint32_t>(color.Fill);
    preview->StrokeColor = static_cast<std::uint32_t>(color.Outline);
    preview->StrokeWidth = static_cast<float>(color.Width);
    // A negative fill means none. An outline of -1 likewise wraps to 0xFFFFFFFF, which the weeding
    // window tests for as no colour.
    preview->Filled = color.Fill >= 0;
    TVexaOneCurve& curve = *shape.Curve();
    preview->Paths.resize(static_cast<std::size_t>(std::max(curve.PathCount(), 0)));
    for (std::int32_t p = 0; p < curve.PathCount(); ++p) {
      const TVexaOnePath& path = *curve.Paths(p);
      std::vector<TBezierSegment>& segments = preview->Paths[static_cast<std::size_t>(p)].Segments;
      segments.reserve(static_cast<std::size_t>(std::max(path.SegmentCount(), 0)));
      for (std::int32_t s = 0; s < path.SegmentCount(); ++s) {
        const TVexaOneSegment& seg = *path.Segments(s);
        const TBezierPoint start = Narrow(seg.StartNode()), end = Narrow(seg.EndNode());
        // Every segment carries both its end points, and the handle a point does not use lies on
        // the point itself.
        segments.push_back({{start, start, Narrow(seg.StartControlNode())},
                            {end, Narrow(seg.EndControlNode()), end},
                            seg.Tag(),
                            seg.Type_() == SegmentTypeLine ? bstLine : bstCurve});
      }
    }
    copies[i] = std::move(preview);
  });
  for (std::unique_ptr<TBezierShape>& copy : copies) target.Add(std::move(copy));
}

}  // namespace vexa
