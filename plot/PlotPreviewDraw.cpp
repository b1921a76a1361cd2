// Paints the preview sheet and the knife way.
#include "plot/PlotPreviewDraw.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPalette>

#include "geometry/NumberRules.h"

namespace vexa {

namespace {

QColor ButtonFace() {
  if (qGuiApp != nullptr) return QGuiApplication::palette().color(QPalette::Button);
  return QColor(240, 240, 240);
}

QColor FromColorValue(std::int32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// A filled and outlined rectangle from (left, top) to (right, bottom), the far edges excluded.
void Box(QPainter& painter, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
         const QColor& fill, const QColor& outline) {
  const QRect r(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top));
  painter.fillRect(r, fill);
  painter.setPen(outline);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
}

QPointF Screen(const TScreenPoint& p) { return QPointF(static_cast<double>(p.X), static_cast<double>(p.Y)); }

}  // namespace

TSheetLayout DrawPreviewSheet(QPainter& painter, const QSize& clip, const TSheetInput& input, TSheetState& state) {
  const TSheetLayout s = LayoutSheet(input, ColorOrder, clip.width(), clip.height(), state);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(QPoint(0, 0), clip), ButtonFace());
  const QColor darkGrey(85, 85, 85);
  Box(painter, s.Ox + 5, s.Oy + 5, s.Ox + s.MediaPixelsW + 5, s.Oy + s.MediaPixelsH + 5, QColor(128, 128, 128),
      darkGrey);
  Box(painter, s.Ox - 1, s.Oy - 1, s.Ox + Round(s.K * static_cast<double>(s.W) + 0.5) + 1,
      s.Oy + Round(s.K * static_cast<double>(s.H) + 0.5) + 1, Qt::white, darkGrey);
  // The origin corner, just outside the media.
  const std::int64_t markerX = input.RotateAxis ? s.Ox + s.MediaPixelsW + 1 : s.Ox - 4;
  painter.fillRect(QRect(static_cast<int>(markerX), static_cast<int>(s.Oy + s.MediaPixelsH + 1), 3, 3), Qt::red);

  painter.setRenderHint(QPainter::Antialiasing, !input.Dragging);
  painter.setBrush(Qt::NoBrush);
  for (std::int32_t g = 1; g <= ColorOrder.Count; ++g) {
    const TCMXColorOneRec& group = ColorOrder.Item[static_cast<std::size_t>(g)];
    if (!group.Enable) continue;
    for (std::int32_t m = 1; m <= group.ShapeCount; ++m) {
      const TCMXOneRecord& rec = PlotJob.Sbp[static_cast<std::size_t>(group.Shape[static_cast<std::size_t>(m)])];
      painter.setPen(FromColorValue(SheetRecordColor(rec)));
      if (input.Dragging) {
        const TCMXRect& b = rec.PointRect;
        if (b.Left > b.Right || b.Bottom > b.Top) continue;
        const QPointF a = Screen(SheetPoint(s, b.Left, b.Top));
        const QPointF c = Screen(SheetPoint(s, b.Right, b.Bottom));
        painter.drawRect(QRectF(a, c).normalized());
        continue;
      }
      if (rec.NodeCount <= 0) continue;
      QPainterPath path;
      path.moveTo(Screen(SheetPoint(s, rec.Node[0].X, rec.Node[0].Y)));
      for (std::size_t i = 3; i < static_cast<std::size_t>(rec.NodeCount); i += 3) {
        path.cubicTo(Screen(SheetPoint(s, rec.Node[i - 2].X, rec.Node[i - 2].Y)),
                     Screen(SheetPoint(s, rec.Node[i - 1].X, rec.Node[i - 1].Y)),
                     Screen(SheetPoint(s, rec.Node[i].X, rec.Node[i].Y)));
      }
      painter.drawPath(path);
    }
  }
  painter.restore();
  return s;
}

void DrawKnifeWayLines(QPainter& painter, const std::vector<TKnifeWayLine>& lines) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(KnifeWayColor, 1));
  for (const TKnifeWayLine& l : lines) painter.drawLine(Screen(l.From), Screen(l.To));
  painter.restore();
}

}  // namespace vexa
