// Paints the preview sheet and the knife way.
#include "plot/PlotPreviewDraw.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/NumberRules.h"
#include "platform/ParallelFor.h"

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

// The image a painter draws straight into, when pixels can be set without Qt's help.
QImage* DirectImage(QPainter& painter) {
  QPaintDevice* device = painter.device();
  if (device == nullptr || device->devType() != QInternal::Image || !painter.transform().isIdentity() ||
      painter.hasClipping())
    return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format f = image->format();
  const bool argb = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
  return argb && image->isDetached() && image->devicePixelRatio() == 1 ? image : nullptr;
}

// Outlines of boxes (corners included) set pixel by pixel: the drag frame draws many of them.
void OutlineBoxes(QImage& image, const std::vector<QRect>& boxes, const QColor& color) {
  const QRgb rgb = color.rgb();
  const int w = image.width();
  const int h = image.height();
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / 4;
  auto row = [&](int y, int x0, int x1) {
    if (y < 0 || y >= h) return;
    for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) bits[y * stride + x] = rgb;
  };
  auto column = [&](int x, int y0, int y1) {
    if (x < 0 || x >= w) return;
    for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y) bits[y * stride + x] = rgb;
  };
  for (const QRect& r : boxes) {
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    row(r.y(), r.x(), right);
    row(bottom, r.x(), right);
    column(r.x(), r.y(), bottom);
    column(right, r.y(), bottom);
  }
}

QPoint Pixel(const TScreenPoint& p) { return QPoint(static_cast<int>(p.X), static_cast<int>(p.Y)); }

// The cubic from a to d with control points b and c as screen lines of about two pixels; lines
// that start and end on one pixel are left out.
void AddCubic(std::vector<QLine>& lines, const QPoint& a, const QPoint& b, const QPoint& c, const QPoint& d) {
  const int length = (b - a).manhattanLength() + (c - b).manhattanLength() + (d - c).manhattanLength();
  const int pieces = std::clamp(length / 2, 1, 64);
  QPoint last = a;
  for (int k = 1; k <= pieces; ++k) {
    const double t = static_cast<double>(k) / pieces;
    const double u = 1 - t;
    const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    const QPoint p = k == pieces ? d
                                 : QPoint(static_cast<int>(std::lround(w0 * a.x() + w1 * b.x() + w2 * c.x() + w3 * d.x())),
                                          static_cast<int>(std::lround(w0 * a.y() + w1 * b.y() + w2 * c.y() + w3 * d.y())));
    if (p != last) lines.emplace_back(last, p);
    last = p;
  }
}

// The screen pieces of one block of records: per record its colour, where its lines end and,
// while dragging, whether it has a box.
struct TSheetBlock {
  std::vector<std::int32_t> Color;
  std::vector<std::size_t> LineEnd;
  std::vector<char> HasBox;
  std::vector<QLine> Lines;
  std::vector<QRect> Boxes;
  void Clear() {
    Color.clear();
    LineEnd.clear();
    HasBox.clear();
    Lines.clear();
    Boxes.clear();
  }
};

}  // namespace

TSheetLayout DrawPreviewSheet(QPainter& painter, const QSize& clip, const TSheetInput& input, TSheetState& state) {
  const TSheetLayout s = LayoutSheet(input, ColorOrder, clip.width(), clip.height(), state);
  PaintPreviewSheet(painter, clip, input, s);
  return s;
}

void PaintPreviewSheet(QPainter& painter, const QSize& clip, const TSheetInput& input, const TSheetLayout& s) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(QPoint(0, 0), clip), ButtonFace());
  const QColor darkGrey(85, 85, 85);
  Box(painter, s.Ox + 5, s.Oy + 5, s.Ox + s.MediaPixelsW + 5, s.Oy + s.MediaPixelsH + 5, QColor(128, 128, 128),
      darkGrey);
  const std::int64_t mediaRight = s.Ox + Round(s.K * static_cast<double>(s.W) + 0.5);
  const std::int64_t mediaBottom = s.Oy + Round(s.K * static_cast<double>(s.H) + 0.5);
  Box(painter, s.Ox - 1, s.Oy - 1, mediaRight + 1, mediaBottom + 1, Qt::white, darkGrey);
  // The origin corner, just outside the media's frame (which the half pixel can widen).
  const std::int64_t markerX = input.RotateAxis ? mediaRight + 1 : s.Ox - 4;
  painter.fillRect(QRect(static_cast<int>(markerX), static_cast<int>(mediaBottom + 1), 3, 3), Qt::red);

  // The plain canvas: no antialiasing, one-pixel lines. Records of one colour in a row go out in
  // one call; the curves are split on screen into pieces of about two pixels. The records'
  // pieces are worked out on the cores, block by block, and go out here in record order.
  std::vector<const TCMXOneRecord*> shown;
  for (std::int32_t g = 1; g <= ColorOrder.Count; ++g) {
    const TCMXColorOneRec& group = ColorOrder.Item[static_cast<std::size_t>(g)];
    if (!group.Enable) continue;
    for (std::int32_t m = 1; m <= group.ShapeCount; ++m)
      shown.push_back(&PlotJob.Sbp[static_cast<std::size_t>(group.Shape[static_cast<std::size_t>(m)])]);
  }
  constexpr std::size_t kBlock = 512;
  const std::size_t blocks = (shown.size() + kBlock - 1) / kBlock;
  const std::size_t window = 2 * UsableCores() + 2;
  std::vector<TSheetBlock> pieces(std::min(window, std::max<std::size_t>(blocks, 1)));
  auto produce = [&](std::size_t b, std::size_t slot) {
    TSheetBlock& out = pieces[slot];
    out.Clear();
    for (std::size_t r = b * kBlock; r < std::min(shown.size(), (b + 1) * kBlock); ++r) {
      const TCMXOneRecord& rec = *shown[r];
      out.Color.push_back(SheetRecordColor(rec));
      if (input.Dragging) {
        const TCMXRect& box = rec.PointRect;
        const bool drawn = box.Left <= box.Right && box.Bottom <= box.Top;
        if (drawn) {
          const QPoint a = Pixel(SheetPoint(s, box.Left, box.Top));
          const QPoint c = Pixel(SheetPoint(s, box.Right, box.Bottom));
          out.Boxes.emplace_back(QRect(a, c).normalized().adjusted(0, 0, -1, -1));
        }
        out.HasBox.push_back(drawn);
      } else if (rec.NodeCount > 0) {
        const std::size_t before = out.Lines.size();
        QPoint from = Pixel(SheetPoint(s, rec.Node[0].X, rec.Node[0].Y));
        for (std::size_t i = 3; i < static_cast<std::size_t>(rec.NodeCount); i += 3) {
          const QPoint to = Pixel(SheetPoint(s, rec.Node[i].X, rec.Node[i].Y));
          AddCubic(out.Lines, from, Pixel(SheetPoint(s, rec.Node[i - 2].X, rec.Node[i - 2].Y)),
                   Pixel(SheetPoint(s, rec.Node[i - 1].X, rec.Node[i - 1].Y)), to);
          from = to;
        }
        // A record within one pixel still shows as a dot.
        if (out.Lines.size() == before) out.Lines.emplace_back(from, from);
      }
      out.LineEnd.push_back(out.Lines.size());
    }
  };
  std::vector<QLine> lines;
  std::vector<QRect> boxes;
  std::int32_t runColor = -1;
  auto flush = [&] {
    if (lines.empty() && boxes.empty()) return;
    painter.setPen(QPen(FromColorValue(runColor), 0));
    painter.setBrush(Qt::NoBrush);
    if (!lines.empty()) painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    if (!boxes.empty()) {
      if (QImage* image = DirectImage(painter))
        OutlineBoxes(*image, boxes, FromColorValue(runColor));
      else
        painter.drawRects(boxes.data(), static_cast<int>(boxes.size()));
    }
    lines.clear();
    boxes.clear();
  };
  auto consume = [&](std::size_t /*b*/, std::size_t slot) {
    const TSheetBlock& in = pieces[slot];
    std::size_t line = 0;
    std::size_t box = 0;
    for (std::size_t k = 0; k < in.Color.size(); ++k) {
      // A new colour, or a batch large enough to leave the cache, goes out first.
      if (in.Color[k] != runColor || lines.size() > 65536 || boxes.size() > 65536) {
        flush();
        runColor = in.Color[k];
      }
      lines.insert(lines.end(), in.Lines.begin() + static_cast<std::ptrdiff_t>(line),
                   in.Lines.begin() + static_cast<std::ptrdiff_t>(in.LineEnd[k]));
      line = in.LineEnd[k];
      if (!in.HasBox.empty() && in.HasBox[k]) boxes.push_back(in.Boxes[box++]);
    }
  };
  ParallelOrdered(blocks, pieces.size(), produce, consume);
  flush();
  painter.restore();
}

void DrawKnifeWayLines(QPainter& painter, const std::vector<TKnifeWayLine>& lines) {
  std::vector<QLineF> l;
  l.reserve(lines.size());
  for (const TKnifeWayLine& line : lines) l.emplace_back(Screen(line.From), Screen(line.To));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(KnifeWayColor, 1));
  painter.drawLines(l.data(), static_cast<int>(l.size()));
  painter.restore();
}

}  // namespace vexa
