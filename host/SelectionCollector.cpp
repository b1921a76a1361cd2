// The selection collector: the selection of the active document into the geometry model.
#include "host/SelectionCollector.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "geometry/NumberRules.h"
#include "host/CollectorForm.h"
#include "platform/ParallelFor.h"
#include "ui/VexaDialogs.h"

namespace vexa {

thread_local std::string CurrentStep;
thread_local std::int32_t CurrentFill = -1;
thread_local std::int32_t CurrentOutline = -1;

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

// False while this thread reads a shape for an intake: nothing it hands the shape to reads the
// host's own length of a path (LengthFromCDR), the costliest read of a path, so it is left 0.
thread_local bool ReadHostLengths = true;

// Leaves the host's lengths unread for the life of the object.
class TNoHostLengths {
 public:
  TNoHostLengths() { ReadHostLengths = false; }
  ~TNoHostLengths() { ReadHostLengths = true; }
  TNoHostLengths(const TNoHostLengths&) = delete;
  TNoHostLengths& operator=(const TNoHostLengths&) = delete;
};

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
  const double length = ReadHostLengths ? Sbp.Length() * MMPerPoint : 0;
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

namespace {

// A shape the list can keep: it has paths, and each of them has segments.
bool UsableShape(TVexaOneShape& shape) {
  TVexaOneCurve& curve = *shape.Curve();
  bool usable = curve.PathCount() > 0;
  for (std::int32_t j = 0; usable && j < curve.PathCount(); ++j) usable = curve.Paths(j)->SegmentCount() > 0;
  return usable;
}

// Selected item entry into shape, as the list holds it: curve, colours, approximation, and the
// centre of its box as the position of its item. True when the shape is usable, judged before an
// approximation that keeps no segments.
bool ReadSelectedShape(TVexaOneShape& shape, const std::shared_ptr<ai::PageItem>& entry, bool OnlyBounds,
                       bool IgnoreClipped) {
  CurrentStep = "CollectDataFromSelectionCheckPosition";
  // An empty entry is as unreadable as an item whose position fails.
  if (!entry) throw ai::AutomationError("empty selection entry");
  ai::PageItem& item = *entry;
  (void)item.Position();
  CurrentFill = GetObjcetColor(item, TObjectColorKind::Fill);
  CurrentOutline = GetObjcetColor(item, TObjectColorKind::Stroke);
  CurrentStep = "CollectDataFromSelectionAssignMySelection";
  shape.SetOriginalPointer(std::any(entry));
  CurrentStep = "CollectDataFromSelectionCreateCurveFromMySelection";
  CreateCurveFromShape(*shape.Curve(), item, OnlyBounds, IgnoreClipped);
  CurrentStep = "CollectDataFromSelectionAssignColor";
  TShapeColor color{};
  color.Fill = CurrentFill;
  color.Outline = CurrentOutline;
  shape.SetColor(color);
  const bool usable = UsableShape(shape);
  shape.ApproximateShape(4, 0.001);
  const TRectDbl box = shape.Curve()->BoundBox();
  shape.SetOriginalPointerPosition(TNodeSimple{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2});
  return usable;
}

// An item that could not be read, with the step it failed in.
struct TItemFailure {
  std::string Step;
};

// Selected item entry into shape; throws TItemFailure where the collection would stop. True
// when the shape is usable.
bool ReadItem(TVexaOneShape& shape, const std::shared_ptr<ai::PageItem>& entry, bool OnlyBounds, bool IgnoreClipped,
              bool hostLengths) {
  try {
    std::optional<TNoHostLengths> unread;
    if (!hostLengths) unread.emplace();
    return ReadSelectedShape(shape, entry, OnlyBounds, IgnoreClipped);
  } catch (const std::exception&) {
    throw TItemFailure{CurrentStep};
  }
}

// The selection into the list's shapes (already there, one per item): on several cores when
// parallel, else item by item up to the first failure.
void ReadIntoList(const std::vector<std::shared_ptr<ai::PageItem>>& selection, TVexaShapes& Shapes, bool parallel,
                  bool IgnoreClipped, bool& Usable) {
  const std::size_t n = selection.size();
  auto read = [&](std::size_t i) {
    return ReadItem(*Shapes.Shapes(static_cast<std::int32_t>(i)), selection[i], Shapes.OnlyBounds(), IgnoreClipped, true);
  };
  if (!parallel) {
    for (std::size_t i = 0; i < n; ++i) Usable = read(i) && Usable;
    return;
  }
  std::vector<char> usable(n, 1);
  std::mutex lock;
  std::size_t failed = n;  // the first item that failed
  TItemFailure failure;
  // Items differ widely in size (a glyph, a group of a thousand): few per take.
  ParallelFor(
      n,
      [&](std::size_t i) {
        try {
          usable[i] = read(i);
        } catch (TItemFailure& f) {
          const std::lock_guard<std::mutex> hold(lock);
          if (i < failed) {
            failed = i;
            failure = std::move(f);
          }
        }
      },
      4, 16);
  if (failed < n) throw failure;
  Usable = Usable && std::all_of(usable.begin(), usable.end(), [](char u) { return u != 0; });
}

// The selection into shapes handed to intake and joined in selection order: on several cores
// when parallel, else item by item up to the first failure. The cores take runs of items, so
// that many small items do not each pay for handing work over.
void ReadIntoIntake(const std::vector<std::shared_ptr<ai::PageItem>>& selection, TShapeListIntake& intake,
                    bool parallel, bool IgnoreClipped, bool& Usable) {
  const std::size_t n = selection.size();
  const std::size_t slots = intake.Slots();
  const std::size_t run = parallel ? std::clamp<std::size_t>(n / 4096, 1, std::max<std::size_t>(slots / 64, 1)) : 1;
  const std::size_t runs = (n + run - 1) / run;
  std::vector<char> usable(slots, 1);
  // Per run slot: where its first failure is (run when none), and the failure.
  std::vector<std::size_t> failedAt(slots / run);
  std::vector<TItemFailure> failures(slots / run);
  auto produce = [&](std::size_t r, std::size_t runSlot) {
    const std::size_t first = r * run, end = std::min(n, first + run);
    failedAt[runSlot] = run;
    for (std::size_t i = first; i < end; ++i) {
      TVexaOneShape shape;
      shape.SetKeepsNodes(false);
      try {
        usable[i % slots] = ReadItem(shape, selection[i], false, IgnoreClipped, false);
      } catch (TItemFailure& failure) {
        failedAt[runSlot] = i - first;
        failures[runSlot] = std::move(failure);
        return;
      }
      intake.Take(i, i % slots, shape);
    }
  };
  auto join = [&](std::size_t r, std::size_t runSlot) {
    const std::size_t first = r * run, end = std::min(n, first + std::min(run, failedAt[runSlot]));
    for (std::size_t i = first; i < end; ++i) {
      Usable = Usable && usable[i % slots] != 0;
      intake.Join(i, i % slots);
    }
    if (failedAt[runSlot] < run) throw failures[runSlot];
  };
  if (parallel) {
    ParallelOrdered(runs, slots / run, produce, join);
    return;
  }
  for (std::size_t r = 0; r < runs; ++r) {
    produce(r, r % (slots / run));
    join(r, r % (slots / run));
  }
}

// The collection into Shapes, or with an intake into it: true when every shape is read and usable.
bool CollectSelection(TVexaShapes& Shapes, TShapeListIntake* intake, bool IgnoreClipped) {
  CurrentStep = "CollectDataFromSelection";
  const SelectionState state = CheckSelection();
  const std::shared_ptr<ai::Application> app = HostApplication();
  if (!state.HasSelection || !app) {
    ShowCollectorError(TranslateText("Select shapes."));
    return false;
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
  if (!intake) {
    const TVexaOneShape empty;
    for (std::size_t i = 0; i < selection.size(); ++i) Shapes.AddShape(empty, false);
  }

  CurrentStep = "CollectDataFromSelectionProcessSelection";
  const bool parallel = doc->PrepareSelectionReading();
  bool usable = true;
  try {
    if (intake) ReadIntoIntake(selection, *intake, parallel, IgnoreClipped, usable);
    else ReadIntoList(selection, Shapes, parallel, IgnoreClipped, usable);
  } catch (const TItemFailure& failure) {
    CurrentStep = failure.Step;
    ShowCollectorError(TranslateText("Bad shapes or parameters! Can not process.") + "\r" +
                       TranslateText("Try to create new document and paste your shapes in it.") +
                       "\r" + "Debug: " + CurrentStep);
    Shapes.Clear();
    return false;
  }
  CurrentStep = "CollectDataFromSelectionCalculateBoundBox";
  Shapes.UpdateBoundBox();
  if (!usable) Shapes.Clear();
  return usable;
}

}  // namespace

void CollectDataFromSelection(TVexaShapes& Shapes, bool /*LeaveConvertedToCurves*/, bool IgnoreClipped) {
  CollectSelection(Shapes, nullptr, IgnoreClipped);
}

void CollectShapesWithoutWindow(TVexaShapes& Shapes) {
  try {
    CollectDataFromSelection(Shapes, true, false);
  } catch (const std::exception&) {
    // As in the wait window: the list keeps what it had.
  }
}

bool CollectShapesInto(TShapeListIntake& intake) {
  try {
    TVexaShapes none;
    return CollectSelection(none, &intake, false);
  } catch (const std::exception&) {
    return false;
  }
}

std::shared_ptr<ai::PageItem> OriginalItem(const TVexaOneShape& Shape) {
  if (const auto* item = std::any_cast<std::shared_ptr<ai::PageItem>>(&Shape.OriginalPointer())) return *item;
  return nullptr;
}

}  // namespace vexa
