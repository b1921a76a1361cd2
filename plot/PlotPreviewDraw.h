// Paints the preview sheet and the knife way with QPainter into any paint device (the plot
// window's image, the large preview, a PNG file of the command line).
#pragma once

#include <QColor>
#include <QPainter>
#include <QSize>
#include <vector>

#include "plot/PlotPreviewGeometry.h"

namespace vexa {

// The colour of the knife's travel lines.
inline const QColor KnifeWayColor(240, 120, 0);

// Clears the clip to the button face colour and draws the media with its shadow, the origin
// marker and the enabled colour groups of ColorOrder (their boxes only during a drag).
// Returns the sheet as placed.
TSheetLayout DrawPreviewSheet(QPainter& painter, const QSize& clip, const TSheetInput& input, TSheetState& state);
// The painting of DrawPreviewSheet on a sheet LayoutSheet placed before.
void PaintPreviewSheet(QPainter& painter, const QSize& clip, const TSheetInput& input, const TSheetLayout& sheet);

// Draws the travel lines in KnifeWayColor.
void DrawKnifeWayLines(QPainter& painter, const std::vector<TKnifeWayLine>& lines);

}  // namespace vexa
