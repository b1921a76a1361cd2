// Screen placement of the preview sheet, the drag and the knife way.
#include "plot/PlotPreviewGeometry.h"

#include <algorithm>

#include "geometry/NumberRules.h"
#include "plot/PlotPLTGenerator.h"

namespace vexa {

namespace {

// Turns job units, 10000 to the mm, into whole pixels, with y subtracted because screen rows count
// downwards. SheetScale takes the smaller of the two fits, so the whole media shows with 25 pixels
// to spare, and both LayoutSheet and KnifeWayLines use it so that travel lines match the sheet.
// LayoutSheet must run before SheetPoint, which reads its result, and it leaves the scale in
// KOEFF. KnifeWayLines reads the global CutOrder and PlotJob instead.
double SheetScale(int clipW, int clipH, std::int64_t w, std::int64_t h) {
  return std::min((clipH - 25) / static_cast<double>(h), (clipW - 25) / static_cast<double>(w));
}

}  // namespace

TSheetLayout LayoutSheet(const TSheetInput& in, const TCMXColorOrder& order, int clipW, int clipH, TSheetState& state) {
  TSheetLayout s;
  s.W = in.MediaWidth < 2 ? 1 : in.MediaWidth;
  s.H = in.MediaHeight < 2 ? 1 : in.MediaHeight;
  if (!in.Dragging) state.FDrawRect = EnabledGroupsRect(order);
  const TCMXRect& r = state.FDrawRect;
  s.Scaled.Left = static_cast<std::int32_t>(Trunc(r.Left * in.WidthScale));
  s.Scaled.Right = static_cast<std::int32_t>(Trunc(r.Right * in.WidthScale));
  s.Scaled.Bottom = static_cast<std::int32_t>(Trunc(r.Bottom * in.HeightScale));
  s.Scaled.Top = static_cast<std::int32_t>(Trunc(r.Top * in.HeightScale));
  if (in.AutoLength) {
    // A drag uses its starting y, so the media length and with it the scale stay put under the
    // mouse. A job 300 mm high at y 20 gives 370 mm.
    const double y = in.Dragging ? in.DragStartY : in.Y;
    s.H = std::max<std::int64_t>(
        Round(static_cast<double>(static_cast<std::int64_t>(s.Scaled.Top) - s.Scaled.Bottom) / 10000 + y + 50), 1);
    state.AutoMediaHeight = static_cast<std::int32_t>(s.H);
  }
  state.LastMediaLength = static_cast<std::int32_t>(s.H);

  s.K = SheetScale(clipW, clipH, s.W, s.H);
  state.KOEFF = s.K;
  s.MediaPixelsW = Round(s.K * static_cast<double>(s.W));
  s.MediaPixelsH = Round(s.K * static_cast<double>(s.H));
  // Centres the media: a clip of 525 pixels and media of 1000 mm give K 0.5, 500 pixels and an
  // offset of 262 - 250 = 12.
  s.Ox = Div<std::int64_t>(clipW, 2) - Div<std::int64_t>(s.MediaPixelsW, 2);
  s.Oy = Div<std::int64_t>(clipH, 2) - Div<std::int64_t>(s.MediaPixelsH, 2);

  const std::int64_t jobWidth = static_cast<std::int64_t>(s.Scaled.Right) - s.Scaled.Left;
  // JobX is the job's left edge either way. With the origin on the right, X counts from the right
  // edge, so the job's own width comes off too.
  if (in.RotateAxis)
    s.JobX = s.Ox + s.MediaPixelsW - 1 - Round(in.X * s.K) - Trunc(static_cast<double>(jobWidth) * s.K / 10000);
  else
    s.JobX = s.Ox + 1 + Round(in.X * s.K);
  s.JobBase = s.Oy + s.MediaPixelsH - Trunc(in.Y * s.K);
  s.WidthScale = in.WidthScale;
  s.HeightScale = in.HeightScale;
  s.Mirror = in.Mirror;
  s.RotateAxis = in.RotateAxis;
  return s;
}

TScreenPoint SheetPoint(const TSheetLayout& s, std::int64_t x, std::int64_t y) {
  const double sx = static_cast<double>(x) * s.WidthScale;
  // Mirroring flips within the job's box: for sides 100000 and 500000, x 200000 lies 10 mm from
  // the left edge, mirrored 30 mm.
  const double dx = s.Mirror ? s.Scaled.Right - sx : sx - s.Scaled.Left;
  const double dy = static_cast<double>(y) * s.HeightScale - s.Scaled.Bottom;
  return {s.JobX + Round(dx * s.K / 10000), s.JobBase - Round(dy * s.K / 10000)};
}

std::int32_t SheetRecordColor(const TCMXOneRecord& record) {
  // A fill of 0, which is black, also falls back to ColorOut.
  const std::uint32_t c = static_cast<std::uint32_t>(record.ColorFill < 1 ? record.ColorOut : record.ColorFill);
  const std::uint32_t r = std::min<std::uint32_t>(c & 0xFF, 208);
  const std::uint32_t g = std::min<std::uint32_t>((c >> 8) & 0xFF, 208);
  const std::uint32_t b = std::min<std::uint32_t>((c >> 16) & 0xFF, 208);
  return static_cast<std::int32_t>(r | (g << 8) | (b << 16));
}

TJobPosition DragPosition(const TScreenPoint& start, const TScreenPoint& mouse, std::int64_t startX,
                          std::int64_t startY, double koeff, bool rotateAxis) {
  // At koeff 0.5, moving the mouse 50 pixels right adds 100 mm to X, or takes 100 off when X
  // counts from the right.
  const std::int64_t sign = rotateAxis ? 1 : -1;
  TJobPosition p;
  p.X = static_cast<double>(Round(static_cast<double>(start.X - mouse.X) / koeff) * sign + startX);
  p.Y = static_cast<double>(Round(static_cast<double>(start.Y - mouse.Y) / koeff) + startY);
  return p;
}

std::vector<TKnifeWayLine> KnifeWayLines(int clipW, int clipH, std::int32_t mediaWidth, std::int32_t mediaHeight,
                                         bool rotateAxis) {
  const std::int64_t w = std::max(mediaWidth, 1);
  const std::int64_t h = std::max(mediaHeight, 1);
  const double k = SheetScale(clipW, clipH, w, h);
  TScreenPoint corner{Div<std::int64_t>(clipW, 2) - Div<std::int64_t>(Round(k * static_cast<double>(w)), 2),
                      Div<std::int64_t>(clipH, 2) - Div<std::int64_t>(Round(k * static_cast<double>(h)), 2) +
                          Trunc(k * static_cast<double>(h))};
  if (rotateAxis) corner.X += Round(k * static_cast<double>(w));
  auto place = [&](const TPoint& p) -> TScreenPoint {
    // Rotated, the axes swap: at k 0.5 the point (200000, 100000) lies 5 pixels left of the corner
    // and 10 up, otherwise 10 right and 5 up.
    if (rotateAxis) return {corner.X - Round(p.Y * k / 10000), corner.Y - Round(p.X * k / 10000)};
    return {corner.X + Round(p.X * k / 10000), corner.Y - Round(p.Y * k / 10000)};
  };
  std::vector<TKnifeWayLine> lines;
  TScreenPoint current = corner;
  for (std::int32_t i = 1; i <= CutOrder.Count; ++i) {
    const TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(CutOrder.Item[static_cast<std::size_t>(i)])];
    // An empty record leaves current alone, so the next line still starts where the knife last
    // stopped.
    if (rec.PointCount <= 0) continue;
    const TScreenPoint first = place(rec.Point[0]);
    lines.push_back({current, first});
    current = place(rec.Point[static_cast<std::size_t>(rec.PointCount - 1)]);
  }
  return lines;
}

}  // namespace vexa
