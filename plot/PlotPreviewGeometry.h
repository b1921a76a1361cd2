// Where the preview sheet and the knife way put things on screen: the media, its origin corner,
// the job's curves and boxes, the drag rule and the knife's travel lines, in whole pixels. The
// drawing code (Qt) only paints what these functions place.
#pragma once

#include <cstdint>
#include <vector>

#include "host/PlotCMXLoader.h"
#include "plot/PlotFormRules.h"

namespace vexa {

// A point on screen, pixels from the image's upper left corner.
struct TScreenPoint {
  std::int64_t X = 0;
  std::int64_t Y = 0;
};

// What one sheet drawing is given.
struct TSheetInput {
  std::int32_t MediaWidth = 1000;   // mm
  std::int32_t MediaHeight = 1000;  // mm
  bool AutoLength = false;          // the media length follows the job
  double X = 0;                     // job position, mm
  double Y = 0;
  double WidthScale = 1;   // layout scales as fractions
  double HeightScale = 1;
  bool RotateAxis = false;  // origin on the right
  bool Mirror = false;
  bool Dragging = false;    // boxes only; the job rectangle kept from before the drag
  double DragStartY = 0;    // position y at the start of the drag, mm
};

// The preview fields the plot window keeps between drawings.
struct TSheetState {
  double KOEFF = 1;                 // pixels per mm of the last drawing
  std::int32_t AutoMediaHeight = 0; // mm, the media length when it follows the job
  std::int32_t LastMediaLength = 0; // mm, the media length last drawn
  TCMXRect FDrawRect;               // the enabled colour groups' union, internal units
};

// The placed sheet of one drawing.
struct TSheetLayout {
  double K = 1;            // pixels per mm
  std::int64_t W = 1;      // media width and length drawn, mm
  std::int64_t H = 1;
  std::int64_t Ox = 0;     // media's upper left corner
  std::int64_t Oy = 0;
  std::int64_t MediaPixelsW = 0;  // round(K * W), round(K * H)
  std::int64_t MediaPixelsH = 0;
  TCMXRect Scaled;          // FDrawRect at the layout scales, each side truncated
  std::int64_t JobX = 0;    // the job's horizontal start and vertical base
  std::int64_t JobBase = 0;
  double WidthScale = 1;
  double HeightScale = 1;
  bool Mirror = false;
  bool RotateAxis = false;
};

// Places the sheet in a clip of clipW x clipH pixels; outside a drag, state.FDrawRect becomes
// the union of the enabled groups of order. Updates KOEFF, AutoMediaHeight and LastMediaLength.
TSheetLayout LayoutSheet(const TSheetInput& input, const TCMXColorOrder& order, int clipW, int clipH,
                         TSheetState& state);

// A job point (internal units, as drawn: node or box corner) on screen.
TScreenPoint SheetPoint(const TSheetLayout& sheet, std::int64_t x, std::int64_t y);

// The drawing colour of a record (0x00BBGGRR): ColorFill, or ColorOut when ColorFill is below
// 1, with each of red, green and blue limited to 208.
std::int32_t SheetRecordColor(const TCMXOneRecord& record);

// The job position while dragging from start to mouse (pixels) on a sheet of koeff pixels per
// mm; startX and startY are the rounded positions at the start of the drag.
TJobPosition DragPosition(const TScreenPoint& start, const TScreenPoint& mouse, std::int64_t startX,
                          std::int64_t startY, double koeff, bool rotateAxis);

// One straight travel line of the knife.
struct TKnifeWayLine {
  TScreenPoint From;
  TScreenPoint To;
};

// The knife's travel on a clip of clipW x clipH pixels for media W x H mm after the job was
// prepared up to the media (PrepareKnifeWay): from the origin corner to the first point of each
// record of CutOrder in turn, continuing from that record's last point.
std::vector<TKnifeWayLine> KnifeWayLines(int clipW, int clipH, std::int32_t mediaWidth, std::int32_t mediaHeight,
                                         bool rotateAxis);

}  // namespace vexa
