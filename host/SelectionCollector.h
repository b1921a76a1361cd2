// The selection collector: reads the current selection of the active document through the
// automation interface into the geometry model, one shape per selected item, millimetres with
// the y axis up. Pure C++; the wait window that runs it lives in ShapesClassForm.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/ShapesClass.h"
#include "host/Automation.h"

namespace vexa {

// Name of the step the collection is in (kept until the next collection); error messages
// append it after "Debug: ". Each thread that reads items has its own.
extern thread_local std::string CurrentStep;
// The colours of the path read last (or of the item, before any path); 0x00BBGGRR, -1 none.
// Per thread, meaningful only while that thread reads an item.
extern thread_local std::int32_t CurrentFill;
extern thread_local std::int32_t CurrentOutline;

// Which colour of an item GetObjcetColor reads.
enum class TObjectColorKind { Fill, Stroke };

// Colour 0x00BBGGRR of an item's fill or stroke: -1 when not filled (stroked), 0 for a
// colour that is neither RGB nor CMYK or an item without the property.
std::int32_t GetObjcetColor(const ai::PageItem& item, TObjectColorKind which);

// Fills Shapes from the selection (one shape per item, in selection order; on several cores
// when the host prepares the selection for it). Nothing selected:
// "Select shapes." and the list is untouched. An error while reading the items shows the
// message with "Debug: " and the step, and empties the list; a shape without paths or with an
// empty path empties it silently. Errors while activating the document, switching the
// coordinate-system setting or reading the selection escape to the caller. The application's
// coordinate-system setting is always restored. LeaveConvertedToCurves is not consulted.
void CollectDataFromSelection(TVexaShapes& Shapes, bool LeaveConvertedToCurves, bool IgnoreClipped);

// The collection as the tools start it, without a window (batch use): the list is expected
// empty, CollectDataFromSelection(true, false) runs and any escaping error is swallowed, as
// the wait window does. Read ShapeCount afterwards.
void CollectShapesWithoutWindow(TVexaShapes& Shapes);

// Where a collection that keeps no list hands each shape over (batch use), so that the shapes
// never all live beside the document.
class TShapeListIntake {
 public:
  virtual ~TShapeListIntake() = default;
  // How many shapes may be taken and not yet joined: they are kept in slots 0 .. Slots() - 1.
  virtual std::size_t Slots() const = 0;
  // Shape number index of the selection, read and approximated as the list would hold it but
  // without its polyline nodes and the host's path lengths (LengthFromCDR 0), into slot
  // index % Slots(); once per index, on any thread, in any order. The shape is dropped afterwards.
  virtual void Take(std::size_t index, std::size_t slot, TVexaOneShape& shape) = 0;
  // Shape number index, taken into slot: on the collecting thread, in selection order; the slot
  // is free afterwards.
  virtual void Join(std::size_t index, std::size_t slot) = 0;
};

// CollectShapesWithoutWindow with the shapes handed to intake instead of kept: true when the list
// would hold them all; false when it would stay or be left empty (the same messages shown), the
// shapes handed over then count for nothing.
bool CollectShapesInto(TShapeListIntake& intake);

// Replaces Curve's content with the paths of item; falls back to a single point path at the
// centre of the item's box when nothing could be read. OnlyBounds is not consulted.
void CreateCurveFromShape(TVexaOneCurve& Curve, ai::PageItem& item, bool OnlyBounds, bool IgnoreClipped);
// Adds the paths of the group's members (only the first one of a clipped group when
// IgnoreClipped), nested groups recursively.
void CreateCurveFromGroup(TVexaOneCurve& Curve, ai::GroupItem& group, bool IgnoreClipped);
// Adds one path per member of a compound path.
void CreateCurveFromCompoundPath(TVexaOneCurve& Curve, ai::CompoundPathItem& item);
// Adds the path of a single path item.
void CreateCurveFromPath(TVexaOneCurve& Curve, ai::PathItem& item);
// Adds the rectangle of the item's box (text, images and other items).
void CreateCurveFromDummy(TVexaOneCurve& Curve, ai::PageItem& item);

// Fills Path from a host path: its colours, host length, and one segment per pair of
// successive points (closing back to the first one on a closed path). An open path of one
// point becomes a closed 0.1 mm square at its position. OnlyBounds is not consulted.
void CreatePathFromSbp(TVexaOnePath& Path, ai::PathItem& Sbp, bool OnlyBounds);
// Fills Path with the closed rectangle of the item's box, length its perimeter.
void CreateDummyPath(TVexaOnePath& Path, const ai::PageItem& Shape);

// The host item a shape was read from (held in its OriginalPointer), or nullptr.
std::shared_ptr<ai::PageItem> OriginalItem(const TVexaOneShape& Shape);

}  // namespace vexa
