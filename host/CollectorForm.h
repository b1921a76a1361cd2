// The job record and the job collection: the selected artwork of the active document read through
// the automation interface into one process-wide record, in millimetres with the y axis up.
// Pure C++; the progress window that runs the collection lives in CollectorWindow.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Automation.h"

namespace vexa {

// A box in mm; the sides in this order (not the order of TRectDbl). Top is the largest y.
struct TBoundRect {
  double Left = 0;
  double Right = 0;
  double Bottom = 0;
  double Top = 0;
};

// One node of a subpath, in mm.
struct TBezierNodeData {
  double X = 0;    // anchor
  double Y = 0;
  double plx = 0;  // left direction point (control point before the anchor)
  double ply = 0;
  double prx = 0;  // right direction point (control point after the anchor)
  double pry = 0;
  std::int32_t Type_ = 0;     // the point's PointType as the host reports it
  std::int32_t Selected = 0;  // the point's Selected value
};

// One subpath. A closed subpath repeats its first node at the end (BezierCount = points + 1).
struct TSbpData {
  std::uint16_t Attr = 0;
  double Length = 0;  // not filled by the collection
  bool Closed = false;
  bool Evenodd = false;
  bool IsCurve = false;  // false for the bound rectangle that stands for any other item
  std::shared_ptr<ai::PathItem> OriginalPath;  // the host's path; empty for rectangles
  bool IsOutside = false;  // true for rectangles
  double Area = 0;
  std::int16_t Direction = 0;
  std::int32_t BezierCount = 0;
  std::vector<TBezierNodeData> Bezier;  // index from 0, BezierCount entries
  TBoundRect BoundBox;
};

// One selected item.
struct TOneShapeData {
  std::int32_t SbpCount = 0;
  std::vector<TSbpData> Sbp;  // index from 0, SbpCount entries
  std::shared_ptr<ai::PageItem> OriginalShape;  // the selected item
  TBoundRect BoundBox;  // the item's box in mm; all zero when it could not be read
  double Length = 0;    // not filled
  std::int32_t Color = 0;  // 0x00BBGGRR
  std::string Name;
  bool Enabled = true;
};

// The collected job.
struct TShapeData {
  std::int32_t count = 0;  // number of shapes
  std::vector<TOneShapeData> Shape;  // index from 0, count entries; empty when an intake took them
  std::string FileName;  // full file name of the active document
  std::int32_t NotCurves = 0;  // bound rectangles added for items that are not paths
  double PageSizeX = 0;  // active page rectangle in mm: size and lower-left corner
  double PageSizeY = 0;
  double PageOriginX = 0;
  double PageOriginY = 0;
  TBoundRect BoundBox;  // union of the shapes' boxes
};

// The result of CheckSelection.
struct SelectionState {
  bool AppReady = false;
  bool HasDocument = false;
  bool HasSelection = false;
  std::uint16_t SelectionCount = 0;
};

// The process-wide job record; each collection clears it first.
extern TShapeData CollectedJob;

// An item the collection could take only as its bounds rectangle (a subpath that is not a
// curve): its kind ("text", "image" or "other") and name.
struct TLostItem {
  std::string Kind;
  std::string Name;
};
// The items AddBoundsRectangle took, in order; each collection clears it first.
extern std::vector<TLostItem> CollectedLostItems;

// The process-wide application object, created on first need by CheckSelection and kept
// for the life of the process; nullptr until then.
std::shared_ptr<ai::Application> HostApplication();
// Installs (or, with nullptr, forgets) the application object; for hosts and tests.
void SetHostApplication(std::shared_ptr<ai::Application> app);
// The application, created from the host's automation server on first need and kept; throws
// ai::AutomationError when the host serves none.
std::shared_ptr<ai::Application> RequireHostApplication();

// Checks application, document and selection. Creates the application object when needed;
// on failure shows "Error place shapes: " plus the reason and returns with AppReady false.
SelectionState CheckSelection();

// Progress of the collection: position 0..99 of the progress bar. The window also lets
// pending events run from here.
using TCollectProgressEvent = std::function<void(int position)>;

// Where a collection that keeps no shapes hands each one over (batch use): the job then keeps
// its count, boxes and names but not the shapes, so they never all live beside the document.
class TShapeIntake {
 public:
  virtual ~TShapeIntake() = default;
  // Before the first shape: how many the selection holds.
  virtual void Expect(std::size_t count) = 0;
  // Shape number index (from 0) once it is read in full, one-node subpaths completed; called
  // once per index, on the thread that read it, and the shape is dropped afterwards.
  virtual void Take(std::size_t index, TOneShapeData& shape) = 0;
};

// Clears and fills CollectedJob from the current selection. Shows "Select objects!" when
// nothing is selected. Item errors fall back per item; any other error empties the job. With an
// intake every shape goes to it instead of into the job's Shape list.
void CollectJobFromSelection(const TCollectProgressEvent& OnProgress = nullptr, TShapeIntake* intake = nullptr);

// The collection without a window (batch use): CollectJobFromSelection with any escaping
// error swallowed, as the progress window does. Returns true when the job holds shapes.
bool RunJobCollection(const TCollectProgressEvent& OnProgress = nullptr, TShapeIntake* intake = nullptr);

// The readers of single items; they append to Shape (and count rectangles in Job.NotCurves).
// Colour 0x00BBGGRR of an item's fill or stroke, 0 when it has neither; throws only on
// errors outside the colour attempts.
std::int32_t ReadItemColor(const ai::PageItem& item);
// The item's geometric box in mm; throws when the host cannot report it.
TBoundRect ReadItemBounds(const ai::PageItem& item);
void ReadPathItem(TOneShapeData& Shape, const std::shared_ptr<ai::PathItem>& path);
void ReadCompoundPathItem(TOneShapeData& Shape, ai::CompoundPathItem& item);
void ReadGroupItem(TShapeData& Job, TOneShapeData& Shape, ai::GroupItem& group);
// A closed five-node rectangle subpath (IsCurve false) over the item's box.
void AddBoundsRectangle(TShapeData& Job, TOneShapeData& Shape, const ai::PageItem& item);
// Reads one item (path, compound path, group or other) by its PageItemType.
void ReadPageItem(TShapeData& Job, TOneShapeData& Shape, const std::shared_ptr<ai::PageItem>& item);
// Gives every subpath of one node a second node 0.01 mm right of and above the first.
void CompleteOneNodeSubpaths(TShapeData& Job);
void CompleteOneNodeSubpaths(TOneShapeData& Shape);
// Lets go of the host items the job holds (OriginalShape, OriginalPath), for a batch run that
// reads them no more: the document can then be freed before the plot job is built.
void ReleaseHostItems(TShapeData& Job);

}  // namespace vexa
