// The selection collector: the selection of the active document into the geometry model.
#include "host/SelectionCollector.h"

#include <exception>
#include <vector>

#include "geometry/NumberRules.h"
#include "host/CollectorForm.h"
#include "ui/VexaDialogs.h"

namespace vexa {

std::string CurrentStep;
std::int32_t CurrentFill = -1;
std::int32_t CurrentOutline = -1;

namespace {

// Puts the application's coordinate-system setting back however the collection ends.
class TCoordinateSystemGuard {
 public:
  TCoordinateSystemGuard(ai::Application& app, int saved) : FApp(app), FSaved(saved) {}
  ~TCoordinateSystemGuard() {
    try {
      FApp.SetCoordinateSystem(FSaved);
    } catch (const std::exception&) {
      // Nothing more can be done here; the collection result stands.
    }
  }
  TCoordinateSystemGuard(const TCoordinateSystemGuard&) = delete;
  TCoordinateSystemGuard& operator=(const TCoordinateSystemGuard&) = delete;

 private:
  ai::Application& FApp;
  int FSaved;
};

void ShowCollectorError(const std::string& text) { ShowMessageDlg(text, "Vexa", 1); }

// Closed rectangle of four lines (a, y1) -> (a, y2) -> (b, y2) -> (b, y1) -> (a, y1).
void AddRectangleLines(TVexaOnePath& Path, double a, double y1, double b, double y2) {
  TVexaOneSegment seg;
  seg.MakeLine(a, y1, a, y2);
  Path.AddSegment(seg);
  seg.MakeLine(a, y2, b, y2);
  Path.AddSegment(seg);
  seg.MakeLine(b, y2, b, y1);
  Path.AddSegment(seg);
  seg.MakeLine(b, y1, a, y1);
  Path.AddSegment(seg);
}

// Appends a new empty path to the curve and returns it.
TVexaOnePath& AddNewPath(TVexaOneCurve& Curve) {
  Curve.SetPathCount(Curve.PathCount() + 1);
  return *Curve.Paths(Curve.PathCount() - 1);
}

// The box of an item in mm as the collector reads it: Left x, Top y, Right, Bottom.
TRectDbl ItemBox(const ai::PageItem& item) {
  const ai::TPointArray pos = item.Position();
  const double x = pos[0] * MMPerPoint;
  const double y = pos[1] * MMPerPoint;
  return TRectDbl{x, y, x + item.Width() * MMPerPoint, y - item.Height() * MMPerPoint};
}

void DispatchItem(TVexaOneCurve& Curve, ai::PageItem& item, int type, bool IgnoreClipped) {
  switch (type) {
    case ai::aiCompoundPath:
      CreateCurveFromCompoundPath(Curve, item.AsCompoundPath());
      break;
    case ai::aiGroup:
      CreateCurveFromGroup(Curve, item.AsGroup(), IgnoreClipped);
      break;
    case ai::aiPath:
      CreateCurveFromPath(Curve, item.AsPath());
      break;
    default:
      CreateCurveFromDummy(Curve, item);
      break;
  }
}

}  // namespace

std::int32_t GetObjcetColor(const ai::PageItem& item, TObjectColorKind which) {
  CurrentStep = "GetObjcetColor";
  const bool fill = which == TObjectColorKind::Fill;
  std::int32_t result = -1;
  try {
    if (fill ? item.Filled() : item.Stroked()) {
      const ai::Color c = fill ? item.FillColor() : item.StrokeColor();
      double r = c.Red();
      double g = c.Green();
      double b = c.Blue();
      if (r > 255) r = 255;
      if (g > 255) g = 255;
      if (b > 255) b = 255;
      return static_cast<std::int32_t>(Trunc(r + g * 256 + b * 65536));
    }
  } catch (const std::exception&) {
    result = 0;
  }
  try {
    if (fill ? item.Filled() : item.Stroked()) {
      const ai::Color c = fill ? item.FillColor() : item.StrokeColor();
      // The host's 0..100 components go in unchanged.
      result = CmykToColor(c.Cyan(), c.Magenta(), c.Yellow(), c.Black());
    }
  } catch (const std::exception&) {
    result = 0;
  }
  return result;
}

void CreateDummyPath(TVexaOnePath& Path, const ai::PageItem& Shape) {
  CurrentStep = "CreateDummyPath";
  const ai::TPointArray pos = Shape.Position();
  const double a = pos[0] * MMPerPoint;
  const double b = a + Shape.Width() * MMPerPoint;
  const double y2 = pos[1] * MMPerPoint;
  const double y1 = y2 - Shape.Height() * MMPerPoint;
  CurrentStep = "CreateDummyPathAddOnePath";
  const double perimeter = ((b - a) + (y2 - y1)) * 2;
  Path.SetLength(perimeter);
  Path.SetLengthFromCDR(perimeter);
  Path.SetType_(0);
  AddRectangleLines(Path, a, y1, b, y2);
}

void CreatePathFromSbp(TVexaOnePath& Path, ai::PathItem& Sbp, bool /*OnlyBounds*/) {
  CurrentStep = "CreatePathFromSbp";
  CurrentFill = GetObjcetColor(Sbp, TObjectColorKind::Fill);
  CurrentOutline = GetObjcetColor(Sbp, TObjectColorKind::Stroke);
  Path.ColorSet(CurrentFill, CurrentOutline, 1);

  Path.SetLength(0);
  Path.SetLengthFromCDR(0);
  const bool closed = Sbp.Closed();
  const double length = Sbp.Length() * MMPerPoint;
  Path.SetLength(length);
  Path.SetLengthFromCDR(length);

  const std::shared_ptr<ai::TPathPointCollection> points = Sbp.PathPoints();
  const int m = points->Count();
  if (m < 1) return;
  Path.SetType_(0);
  CurrentStep = "CreatePathFromSbpSegCount";
  const int count = closed ? m : m - 1;

  if (count == 0) {
    const ai::TPointArray pos = Sbp.Position();
    const double x = pos[0] * MMPerPoint;
    const double y2 = pos[1] * MMPerPoint;
    const double x2 = x + 0.1;
    const double y1 = y2 - 0.1;
    CurrentStep = "CreateDummyPathAddOnePath";
    const double perimeter = ((x2 - x) + (y2 - y1)) * 2;
    Path.SetLength(perimeter);
    Path.SetLengthFromCDR(perimeter);
    AddRectangleLines(Path, x, y1, x2, y2);
    return;
  }

  // Each point is read once; segment i runs from point i to point (i + 1) mod m.
  struct THostPoint {
    ai::TPointArray Anchor, Left, Right;
  };
  std::vector<THostPoint> pts(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    const std::shared_ptr<ai::PathPoint> p = points->Item(i + 1);
    pts[static_cast<std::size_t>(i)] = THostPoint{p->Anchor(), p->LeftDirection(), p->RightDirection()};
  }
  TVexaOneSegment seg;
  for (int i = 0; i < count; ++i) {
    const THostPoint& p = pts[static_cast<std::size_t>(i)];
    const THostPoint& q = pts[static_cast<std::size_t>((i + 1) % m)];
    TVexaOneSegment::CreateFromSegment(seg, p.Anchor[0], p.Anchor[1], p.Right[0], p.Right[1],
                                       q.Left[0], q.Left[1], q.Anchor[0], q.Anchor[1]);
    Path.AddSegment(seg);
  }
}

void CreateCurveFromPath(TVexaOneCurve& Curve, ai::PathItem& item) {
  CreatePathFromSbp(AddNewPath(Curve), item, false);
}

void CreateCurveFromDummy(TVexaOneCurve& Curve, ai::PageItem& item) {
  CurrentStep = "CreateCurveFromDummy";
  CreateDummyPath(AddNewPath(Curve), item);
}

void CreateCurveFromCompoundPath(TVexaOneCurve& Curve, ai::CompoundPathItem& item) {
  CurrentStep = "CreateCurveFromCompoundPath";
  const std::shared_ptr<ai::TPathItemCollection> members = item.PathItems();
  const int count = members->Count();
  for (int i = 1; i <= count; ++i) {
    const std::shared_ptr<ai::PathItem> member = members->Item(i);
    CreatePathFromSbp(AddNewPath(Curve), *member, false);
  }
}

void CreateCurveFromGroup(TVexaOneCurve& Curve, ai::GroupItem& group, bool IgnoreClipped) {
  CurrentStep = "CreateCurveFromGroup";
  const std::shared_ptr<ai::TPageItemCollection> members = group.PageItems();
  int count = members->Count();
  if (group.Clipped() && IgnoreClipped && count > 1) count = 1;
  for (int i = 1; i <= count; ++i) {
    CurrentStep = "CreateCurveFromGroupItemAssign";
    const std::shared_ptr<ai::PageItem> member = members->Item(i);
    CurrentStep = "CreateCurveFromGroupItemType";
    const int type = member->PageItemType();
    CurrentStep = "CreateCurveFromGroupCaseItemType";
    DispatchItem(Curve, *member, type, IgnoreClipped);
  }
}

void CreateCurveFromShape(TVexaOneCurve& Curve, ai::PageItem& item, bool /*OnlyBounds*/,
                          bool IgnoreClipped) {
  try {
    CurrentStep = "CreateCurveFromShapeStart" + std::to_string(item.PageItemType());
    Curve.SetPathCount(0);
    TShapeColor color = Curve.Color();
    color.Fill = -1;
    color.Outline = -1;
    color.Width = 1;
    Curve.SetColor(color);
    Curve.SetBoundBox(TRectDbl{0, 0.01, 0.01, 0});
    CurrentStep = "CreateCurveFromShapeGetShapePosition";
    const ai::TPointArray pos = item.Position();
    const double x = pos[0] * MMPerPoint;
    const double y = pos[1] * MMPerPoint;
    CurrentStep = "CreateCurveFromShapeStartShapeWidth";
    const double right = x + item.Width() * MMPerPoint;
    CurrentStep = "CreateCurveFromShapeStartShapeHeight";
    const double bottom = y - item.Height() * MMPerPoint;
    Curve.SetBoundBox(TRectDbl{x, y, right, bottom});
  } catch (const std::exception&) {
    // An unreadable box keeps the defaults; the paths decide.
  }

  try {
    DispatchItem(Curve, item, item.PageItemType(), IgnoreClipped);
  } catch (const std::exception&) {
    Curve.SetPathCount(0);
  }

  if (Curve.PathCount() == 0) {
    TVexaOnePath& path = AddNewPath(Curve);
    try {
      const TRectDbl box = ItemBox(item);
      const double cx = (box.Left + box.Right) / 2;
      const double cy = (box.Top + box.Bottom) / 2;
      path.CreatePathFromTwoPoints(cx, cy, cx, cy);
    } catch (const std::exception&) {
      path.CreatePathFromTwoPoints(0, 0, 0.01, 0.01);
    }
  }
}

void CollectDataFromSelection(TVexaShapes& Shapes, bool /*LeaveConvertedToCurves*/, bool IgnoreClipped) {
  CurrentStep = "CollectDataFromSelection";
  const SelectionState state = CheckSelection();
  const std::shared_ptr<ai::Application> app = HostApplication();
  if (!state.HasSelection || !app) {
    ShowCollectorError(TranslateText("Select shapes."));
    return;
  }
  const std::shared_ptr<ai::Document> doc = app->ActiveDocument();
  if (!doc) throw ai::AutomationError("no active document");

  CurrentStep = "CollectDataFromSelectionAssignSelection";
  doc->Activate();
  try {
    Shapes.SetFileName(doc->FullName());
  } catch (const std::exception&) {
    // The file name is only informative.
  }

  const int savedSystem = app->CoordinateSystem();
  TCoordinateSystemGuard restore(*app, savedSystem);
  app->SetCoordinateSystem(0);

  const std::vector<std::shared_ptr<ai::PageItem>> selection = doc->Selection();
  Shapes.Clear();
  CurrentStep = "CollectDataFromSelectionCreateShapeList";
  {
    const TVexaOneShape empty;
    for (std::size_t i = 0; i < selection.size(); ++i) Shapes.AddShape(empty, false);
  }

  // Every shape needs paths with segments; judged as each is read, before an approximation
  // that keeps no segments.
  bool usable = true;
  try {
    CurrentStep = "CollectDataFromSelectionProcessSelection";
    for (std::size_t i = 0; i < selection.size(); ++i) {
      TVexaOneShape& shape = *Shapes.Shapes(static_cast<std::int32_t>(i));
      CurrentStep = "CollectDataFromSelectionCheckPosition";
      // An empty entry is as unreadable as an item whose position fails.
      if (!selection[i]) throw ai::AutomationError("empty selection entry");
      ai::PageItem& item = *selection[i];
      (void)item.Position();
      CurrentFill = GetObjcetColor(item, TObjectColorKind::Fill);
      CurrentOutline = GetObjcetColor(item, TObjectColorKind::Stroke);
      CurrentStep = "CollectDataFromSelectionAssignMySelection";
      shape.SetOriginalPointer(std::any(selection[i]));
      CurrentStep = "CollectDataFromSelectionCreateCurveFromMySelection";
      CreateCurveFromShape(*shape.Curve(), item, Shapes.OnlyBounds(), IgnoreClipped);
      CurrentStep = "CollectDataFromSelectionAssignColor";
      TShapeColor color{};
      color.Fill = CurrentFill;
      color.Outline = CurrentOutline;
      shape.SetColor(color);
      TVexaOneCurve& curve = *shape.Curve();
      usable = usable && curve.HasPath();
      for (std::int32_t j = 0; usable && j < curve.PathCount(); ++j) usable = curve.Paths(j)->SegmentCount() > 0;
      shape.ApproximateShape(4, 0.001);
      const TRectDbl box = shape.Curve()->BoundBox();
      shape.SetOriginalPointerPosition(TNodeSimple{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
    }
    CurrentStep = "CollectDataFromSelectionCalculateBoundBox";
    Shapes.UpdateBoundBox();
  } catch (const std::exception&) {
    ShowCollectorError(TranslateText("Bad shapes or parameters! Can not process.") + "\r" +
                       TranslateText("Try to create new document and paste your shapes in it.") +
                       "\r" + "Debug: " + CurrentStep);
    Shapes.Clear();
    return;
  }

  if (!usable) Shapes.Clear();
}

void CollectShapesWithoutWindow(TVexaShapes& Shapes) {
  try {
    CollectDataFromSelection(Shapes, true, false);
  } catch (const std::exception&) {
    // As in the wait window: the list keeps what it had.
  }
}

std::shared_ptr<ai::PageItem> OriginalItem(const TVexaOneShape& Shape) {
  if (const auto* item = std::any_cast<std::shared_ptr<ai::PageItem>>(&Shape.OriginalPointer())) return *item;
  return nullptr;
}

}  // namespace vexa
