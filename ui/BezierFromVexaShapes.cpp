// The geometry model's shape list as preview shapes.
#include "geometry/ShapesClass.h"
#include "ui/BezierModel.h"

namespace vexa {

namespace {

TBezierPoint Narrow(const TNodeSimple& p) { return {static_cast<float>(p.X), static_cast<float>(p.Y)}; }

}  // namespace

void AppendVexaShapes(const TVexaShapes& source, TBezierShapeList& target) {
  for (std::int32_t i = 0; i < source.ShapeCount(); ++i) {
    const TVexaOneShape& shape = *source.Shapes(i);
    auto preview = std::make_unique<TBezierShape>();
    const TShapeColor& color = shape.Color();
    preview->FillColor = static_cast<std::uint32_t>(color.Fill);
    preview->StrokeColor = static_cast<std::uint32_t>(color.Outline);
    preview->StrokeWidth = static_cast<float>(color.Width);
    preview->Filled = color.Fill >= 0;
    TVexaOneCurve& curve = *shape.Curve();
    for (std::int32_t p = 0; p < curve.PathCount(); ++p) {
      const TVexaOnePath& path = *curve.Paths(p);
      TBezierPath* targetPath = preview->AddPath();
      for (std::int32_t s = 0; s < path.SegmentCount(); ++s) {
        const TVexaOneSegment& seg = *path.Segments(s);
        TBezierSegment* out = targetPath->AddSegment();
        out->Tag = seg.Tag();
        out->SegmentType = seg.Type_() == SegmentTypeLine ? bstLine : bstCurve;
        const TBezierPoint start = Narrow(seg.StartNode()), end = Narrow(seg.EndNode());
        out->AddNode({start, start, Narrow(seg.StartControlNode())});
        out->AddNode({end, Narrow(seg.EndControlNode()), end});
      }
    }
    target.Add(std::move(preview));
  }
}

}  // namespace vexa
