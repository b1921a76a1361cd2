// The vector preview window's painting and input, and the shape list's hand-over to it.
#include "ui/BezierView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

#include "geometry/ShapesClass.h"

namespace vexa {

namespace {

// Red sits in the lowest byte: 0x503010 becomes red 16, green 48, blue 80.
QColor ToQColor(std::uint32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// "Tahoma" at the given size, or the nearest installed sans font.
QFont RulerFont(int points) {
  QFont f(QStringLiteral("Tahoma"), points);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

}  // namespace

TBezierView::TBezierView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves would arrive only while a button is held and the mouse position in the
  // status line would stand still.
  setMouseTracking(true);
  // Qt then does not clear the background, so painting has to cover the whole widget. PaintTo does
  // so with the white-filled scene image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The size has to be set before ZoomToFit, which reads it through ViewWidth and ViewHeight.
  resize(800, 600);
  LoadLogo();
  ZoomToFit(20);
}

// Drops the cached picture as well as asking for a repaint. Use this for changes to shapes,
// selection or mapping, and InvalidateOverlay for rulers and status text, which are drawn anew on
// each paint.
void TBezierView::Invalidate() {
  FSceneValid = false;
  update();
}

void TBezierView::InvalidateOverlay() { update(); }

// Catches changes made directly to public fields such as the colours, which reach no Invalidate
// call. Moved points do not show up in it when their number stays the same, so PaintTo also looks
// at the result of RebuildShapes.
std::uint64_t TBezierView::SceneStamp() const {
  std::uint64_t h = 1469598103934665603ull;
  // Multiplying after each xor makes the order of the values count; the unsigned product simply
  // wraps.
  const auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  const auto bits = [](double d) {
    std::uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
  };
  mix(bits(Scale()));
  mix(bits(OffsetX()));
  mix(bits(OffsetY()));
  mix(static_cast<std::uint64_t>(width()) << 32 | static_cast<std::uint32_t>(height()));
  // The shift by one turns "nothing selected", -1, into 0.
  mix(static_cast<std::uint64_t>(SelectedShapeIndex() + 1));
  // The two flags take the low two bits and the mode lies above them, so the three cannot overlap.
  mix(static_cast<std::uint64_t>(SelectionDisplayMode()) << 2 | (ShowNodes() ? 2 : 0) | (DrawFill() ? 1 : 0));
  const TBezierShapeList& shapes = Shapes();
  for (int i = 0; i < shapes.Count(); ++i) {
    const TBezierShape& shape = *shapes.Items(i);
    mix(reinterpret_cast<std::uintptr_t>(&shape));
    mix(static_cast<std::uint64_t>(shape.FillColor) << 32 | shape.StrokeColor);
    mix(bits(shape.StrokeWidth) ^ (shape.Filled ? 1 : 0) ^ (shape.PolyPoints.size() << 1));
  }
  return h;
}

void TBezierView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintTo(p);
}

void TBezierView::PaintTo(QPainter& p) {
  // Must come before the stamp, which mixes in the number of flattened points, and before any
  // drawing, which reads them.
  const bool rebuilt = RebuildShapes();
  const std::uint64_t stamp = SceneStamp();
  const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // The image is kept in device pixels to stay sharp: a view of 800 by 600 at a ratio of 1.5 needs
  // 1200 by 900.
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (rebuilt || !FSceneValid || stamp != FSceneStamp || FScene.size() != pixels) {
    FScene = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set on the image, the painter below keeps working in the widget's logical
    // coordinates.
    FScene.setDevicePixelRatio(ratio);
    FScene.fill(Qt::white);
    QPainter scene(&FScene);
    scene.setRenderHint(QPainter::Antialiasing, true);
    PaintShapes(scene);
    PaintMarkers(scene);
    FSceneStamp = stamp;
    FSceneValid = true;
  }
  p.drawImage(QPoint(0, 0), FScene);
  // Painted after the scene, so the ruler strips hide the parts of shapes that reach under them.
  PaintRulers(p);
  p.setRenderHint(QPainter::Antialiasing, true);
  if (DrawStatusString()) {
    p.setFont(RulerFont(9));
    p.setPen(Qt::black);
    p.drawText(QRect(RulerSize + 8, height() - 18, std::max(0, width() - RulerSize - 8), 18),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(StatusText()));
  }
}

void TBezierView::PaintShapes(QPainter& p) {
  // Shapes wholly outside the client area are skipped.
  const TBezierPoint topLeft = ScreenToWorld(0, 0), bottomRight = ScreenToWorld(width(), height());
  // Unrounded pixels: rounding every flattened point to whole pixels would put kinks into the
  // anti-aliased outlines of large curves.
  const double s = Scale(), ox = OffsetX(), oy = OffsetY();
  // The same mapping as WorldToScreen, without its rounding.
  const auto at = [&](TBezierPoint q) { return QPointF((q.X - ox) * s + RulerSize, (oy - q.Y) * s + RulerSize); };
  // One path for every shape: clearing it keeps its memory.
  QPainterPath path;
  for (int i = 0; i < Shapes().Count(); ++i) {
    TBezierShape& shape = *Shapes().Items(i);
    if (shape.PolyPoints.size() < 2) continue;
    const TBezierBounds b = shape.GetBounds();
    const float grow = shape.StrokeWidth;
    // World y points up, so the bottom edge of the window holds the smallest visible y and the top
    // edge the largest. The stroke width is added so that a line whose points lie just outside is
    // still drawn.
    if (b.MaxX + grow < topLeft.X || b.MinX - grow > bottomRight.X || b.MaxY + grow < bottomRight.Y ||
        b.MinY - grow > topLeft.Y)
      continue;
    path.clear();
    // The even-odd rule matches HitTest, so a hole that is not painted does not take clicks as
    // filled area either.
    path.setFillRule(Qt::OddEvenFill);
    for (std::size_t pi = 0; pi < shape.Paths.size(); ++pi) {
      const std::span<const TBezierPoint> points = shape.PathPoints(pi);
      if (points.size() < 2) continue;
      QPointF last = at(points[0]);
      path.moveTo(last);
      // Points within half a pixel of the last one drawn add nothing visible.
      for (std::size_t k = 1; k < points.size(); ++k) {
        const QPointF q = at(points[k]);
        const QPointF d = q - last;
        // The distance runs from the last point drawn, not the last one skipped, so short steps
        // add up until they matter. The final point is exempt, which keeps the end of the path
        // exact.
        if (k + 1 < points.size() && d.x() * d.x() + d.y() * d.y() < 0.25) continue;
        path.lineTo(q);
        last = q;
      }
      // Closing makes the ends meet in a join instead of two caps.
      if (shape.Paths[pi].Closed) path.closeSubpath();
    }
    if (shape.Filled && DrawFill()) p.fillPath(path, ToQColor(shape.FillColor));
    // A stroke of 0.25 mm at 2 pixels per millimetre would be half a pixel wide and is raised to
    // 1; when selected it becomes 2.5.
    double penWidth = std::max(1.0, shape.StrokeWidth * s);
    if (i == SelectedShapeIndex()) penWidth += 1.5;
    QPen pen(ToQColor(shape.StrokeColor), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // A one-pixel outline takes the painter's fast thin-line path; it looks the same.
    pen.setCosmetic(penWidth <= 1);
    p.strokePath(path, pen);
  }
}

// Draws nodes for the selected shape alone. The index is checked against the count because it may
// be out of range.
void TBezierView::PaintMarkers(QPainter& p) {
  const int index = SelectedShapeIndex();
  if (!ShowNodes() || index < 0 || index >= Shapes().Count() || SelectionDisplayMode() == sdmShapeOnly) return;
  const QColor blue(0, 0, 255), guide(90, 90, 180);
  const auto screen = [&](TBezierPoint w) {
    double x = 0, y = 0;
    WorldToScreen(w, x, y);
    return QPointF(x, y);
  };
  for (const TBezierPath& path : Shapes().Items(index)->Paths)
    for (const TBezierSegment& seg : path.Segments)
      for (const TBezierNode& node : {seg.Start, seg.End}) {
        const QPointF at = screen(node.Point);
        if (SelectionDisplayMode() == sdmShapeNodesAndControls && seg.SegmentType == bstCurve) {
          p.setPen(QPen(guide, 1, Qt::DashLine));
          for (const TBezierPoint& c : {node.Ctrl1, node.Ctrl2}) {
            const QPointF cp = screen(c);
            p.drawLine(at, cp);
            p.setPen(QPen(blue, 1));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(cp.x() - 2, cp.y() - 2, 4, 4));
            // The handle circle has changed the pen, and the guide line of the second control
            // needs the dashed one again.
            p.setPen(QPen(guide, 1, Qt::DashLine));
          }
        }
        p.setPen(QPen(blue, 1));
        p.setBrush(Qt::white);
        // Drawn after the handles of its node, so the square covers the ends of the guide lines.
        p.drawRect(QRectF(at.x() - 3, at.y() - 3, 6, 6));
      }
  p.setBrush(Qt::NoBrush);
}

void TBezierView::PaintRulers(QPainter& p) {
  const int w = width(), h = height();
  // Switched off so that one-pixel lines at whole coordinates stay crisp, and on again at the end
  // for later drawing.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(0, 0, w, RulerSize), QColor(240, 240, 240));
  p.fillRect(QRect(0, 0, RulerSize, h), QColor(240, 240, 240));
  p.setPen(Qt::black);
  // A one-pixel outline extends one pixel past the rectangle's size, hence the extra 1 taken off.
  p.drawRect(QRect(RulerSize, RulerSize, w - RulerSize - 1, h - RulerSize - 1));
  const QFont font = RulerFont(8);
  p.setFont(font);
  const int textHeight = QFontMetrics(font).height();
  for (const TBezierRulerTick& t : RulerTicks(true)) {
    p.setPen(QColor(128, 128, 128));
    p.drawLine(t.Pixel, RulerSize - 6, t.Pixel, RulerSize - 1);
    p.setPen(Qt::black);
    p.drawText(QPoint(t.Pixel + 2, 3 + QFontMetrics(font).ascent()), QString::fromStdString(t.Label));
  }
  for (const TBezierRulerTick& t : RulerTicks(false)) {
    p.setPen(QColor(128, 128, 128));
    p.drawLine(RulerSize - 6, t.Pixel, RulerSize - 1, t.Pixel);
    p.setPen(Qt::black);
    p.drawText(QRect(2, t.Pixel + 2, w, textHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromStdString(t.Label));
  }
  p.setRenderHint(QPainter::Antialiasing, true);
}

void TBezierView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  const QPoint pos = event->position().toPoint();
  const int shift = static_cast<int>(event->modifiers());
  if (event->button() == Qt::LeftButton) DoLeftDown(pos.x(), pos.y(), shift);
  if (event->button() == Qt::RightButton) DoRightDown(pos.x(), pos.y(), shift);
  if (event->button() == Qt::MiddleButton) DoMiddleDown(pos.x(), pos.y(), shift);
  // Asked after the handlers, because they decide whether this press started a pan or a drag.
  if (Panning() || Dragging()) setCursor(Qt::SizeAllCursor);
}

void TBezierView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  MouseMove(pos.x(), pos.y());
}

// Releasing any button ends both panning and dragging.
void TBezierView::mouseReleaseEvent(QMouseEvent*) {
  MouseUp();
  unsetCursor();
}

void TBezierView::wheelEvent(QWheelEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Qt reports 120 units for one notch of a common wheel. Finer devices send less, so 60 becomes
  // half a notch.
  WheelZoom(pos.x(), pos.y(), event->angleDelta().y() / 120.0);
  event->accept();
}

void TVexaShapes::PutInsideBezierView(TBezierView* PreviewImage, bool EraseOldShapes, bool reCalculate,
                                      double Margin) {
  if (!PreviewImage) return;
  if (EraseOldShapes) PreviewImage->Clear();
  // Without erasing, the new shapes follow the existing ones and are painted over them.
  AppendVexaShapes(*this, PreviewImage->Shapes());
  if (reCalculate) PreviewImage->ZoomToFit(Margin);
  // A plain update is enough: new shapes start dirty, so the next paint rebuilds them and redraws
  // the scene, and ZoomToFit invalidates the view itself when it finds points.
  PreviewImage->update();
}

}  // namespace vexa
