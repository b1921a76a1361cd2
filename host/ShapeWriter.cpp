// Writing the geometry model into the active document.
#include "host/ShapeWriter.h"

#include <exception>

#include "host/CollectorForm.h"

namespace vexa {

namespace {

ai::TPointArray ToPoints(const TNodeSimple& p) { return ai::TPointArray{p.X / MMPerPoint, p.Y / MMPerPoint}; }

// The points of one model path: s + 1 anchors for s segments, corner points, handles from the
// curve segments; a closed path ends on its first point without being marked closed.
void WritePath(ai::PathItem& item, TVexaOnePath& path) {
  const std::int32_t outline = path.Color().Outline;
  const ai::Color stroke = ai::Color::MakeRGB(outline & 0xFF, (outline >> 8) & 0xFF, (outline >> 16) & 0xFF);
  item.SetFilled(false);
  item.SetStroked(true);
  item.SetStrokeColor(stroke);

  const std::shared_ptr<ai::TPathPointCollection> points = item.PathPoints();
  const std::int32_t s = path.SegmentCount();
  for (std::int32_t j = 0; j <= s; ++j) {
    const std::shared_ptr<ai::PathPoint> point = points->Add();
    point->SetPointType(2);
    const ai::TPointArray anchor =
        ToPoints(j < s ? path.Segments(j)->StartNode() : path.Segments(s - 1)->EndNode());
    point->SetAnchor(anchor);
    if (j > 0 && path.Segments(j - 1)->Type_() > 0)
      point->SetLeftDirection(ToPoints(path.Segments(j - 1)->EndControlNode()));
    else
      point->SetLeftDirection(anchor);
    const ai::TPointArray stored = point->Anchor();
    if (j < s && path.Segments(j)->Type_() > 0)
      point->SetRightDirection(ToPoints(path.Segments(j)->StartControlNode()));
    else
      point->SetRightDirection(stored);
  }
}

// Writes one shape, letting an error escape; with FreeWritten each path's segments go once
// the path is in the document.
std::shared_ptr<ai::CompoundPathItem> WriteShape(const TVexaOneShape& Shape, bool FreeWritten) {
  TVexaOneCurve& curve = *Shape.Curve();
  if (curve.PathCount() == 0) return nullptr;
  const std::shared_ptr<ai::Application> app = RequireHostApplication();
  const std::shared_ptr<ai::Document> doc = app->ActiveDocument();
  if (!doc) throw ai::AutomationError("no active document");
  (void)doc->PointPair();
  const std::shared_ptr<ai::Layer> layer = doc->ActiveLayer();
  std::shared_ptr<ai::CompoundPathItem> compound;
  if (curve.PathCount() > 1) compound = layer->AddCompoundPath();
  for (std::int32_t i = 0; i < curve.PathCount(); ++i) {
    TVexaOnePath& path = *curve.Paths(i);
    // A path without segments has no anchor to write; no empty item is left behind.
    if (path.SegmentCount() == 0) continue;
    const std::shared_ptr<ai::PathItem> item = compound ? compound->PathItems()->Add() : layer->AddPath();
    WritePath(*item, path);
    if (FreeWritten) path.DropSegments();
  }
  return compound;
}

bool WriteShapes(const TVexaShapes& Shapes, std::string* error, bool FreeWritten) {
  for (std::int32_t i = 0; i < Shapes.ShapeCount(); ++i) {
    try {
      WriteShape(*Shapes.Shapes(i), FreeWritten);
    } catch (const std::exception& e) {
      if (error) *error = e.what();
      return false;
    }
  }
  return true;
}

}  // namespace

std::shared_ptr<ai::CompoundPathItem> WriteShapeToDocument(const TVexaOneShape& Shape) {
  return WriteShape(Shape, false);
}

std::shared_ptr<ai::CompoundPathItem> CreateShapeInDocument(const TVexaOneShape& Shape) {
  try {
    return WriteShapeToDocument(Shape);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool CreateShapeInDocument(const TVexaShapes& Shapes, std::string* error) { return WriteShapes(Shapes, error, false); }

bool MoveShapesIntoDocument(TVexaShapes& Shapes, std::string* error) { return WriteShapes(Shapes, error, true); }

}  // namespace vexa
