// The document drawing: rendering, zoom, pan and selection.
#include "app/open/DocumentView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vexa::open {

namespace {

constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 200;
constexpr int kFitMargin = 16;    // pixels around a fitted page
constexpr int kDragDistance = 4;  // pixels a press may move and still be a click

}  // namespace

TDocumentView::TDocumentView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DocumentView"));
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 150);
}

void TDocumentView::SetDocument(const QByteArray& svgText, double pageWidth, double pageHeight,
                                std::vector<svg::TSvgTopItem> items) {
  FRenderer.load(svgText);
  FHasDocument = true;
  FPageWidth = pageWidth;
  FPageHeight = pageHeight;
  FItems = std::move(items);
  FSelected.clear();
  ZoomToFit();
  emit SelectionChanged();
}

void TDocumentView::ReplaceDocument(const QByteArray& svgText, std::vector<svg::TSvgTopItem> items) {
  FRenderer.load(svgText);
  FItems = std::move(items);
  FSelected.clear();
  // The zoom is held at kMinZoom or above, so a cached zoom of 0 matches no view and the next
  // paint draws the new text. Zoom and offset stay as they are.
  FCacheZoom = 0;
  update();
  emit SelectionChanged();
}

void TDocumentView::Clear() {
  FRenderer.load(QByteArray());
  FHasDocument = false;
  FItems.clear();
  FSelected.clear();
  FCache = QImage();
  FCacheZoom = 0;
  update();
  emit SelectionChanged();
}

void TDocumentView::SetSelection(const std::vector<std::size_t>& indexes) {
  std::set<std::size_t> selection;
  for (std::size_t i : indexes) {
    // Indexes beyond the items are dropped, and the set folds duplicates into one.
    if (i < FItems.size()) selection.insert(i);
  }
  ChangeSelection(std::move(selection));
}

void TDocumentView::SelectAll() {
  std::set<std::size_t> all;
  for (std::size_t i = 0; i < FItems.size(); ++i) all.insert(i);
  ChangeSelection(std::move(all));
}

void TDocumentView::ChangeSelection(std::set<std::size_t> selection) {
  // An unchanged selection sends no signal, so a receiver that answers SelectionChanged by calling
  // SetSelection with the same items does not start a loop.
  if (selection == FSelected) return;
  FSelected = std::move(selection);
  update();
  emit SelectionChanged();
}

void TDocumentView::ZoomToFit() {
  if (!FHasDocument || FPageWidth <= 0 || FPageHeight <= 0) return;
  // The lower bound of 1 keeps the zoom positive in a widget smaller than its margins. A 200 x 100
  // page in a 432 x 332 widget has 400 x 300 to fill: the zoom is min(2, 3) = 2 and the offset
  // (16, 66), which centres the page.
  const double w = std::max(1, width() - 2 * kFitMargin);
  const double h = std::max(1, height() - 2 * kFitMargin);
  FZoom = std::clamp(std::min(w / FPageWidth, h / FPageHeight), kMinZoom, kMaxZoom);
  FOffset = QPointF((width() - FPageWidth * FZoom) / 2, (height() - FPageHeight * FZoom) / 2);
  // While this is set, resizeEvent fits the page again; zooming or panning by hand clears it.
  FFitted = true;
  update();
}

void TDocumentView::ZoomAbout(QPointF where, double factor) {
  if (!FHasDocument) return;
  // The offset is scaled by the ratio of the clamped zoom, so at a limit the ratio is 1 and the
  // page stays put. With where at 100, an offset of 20 and the zoom going from 1 to 2, the offset
  // becomes 100 - 80 * 2 = -60, and page point 80 is still at 100.
  const double zoom = std::clamp(FZoom * factor, kMinZoom, kMaxZoom);
  // The page point under where stays under where.
  FOffset = where - (where - FOffset) * (zoom / FZoom);
  // Stored only now, because the offset above needs the old zoom.
  FZoom = zoom;
  FFitted = false;
  update();
}

// Page y runs up from the bottom edge and widget y runs down. At zoom 2 on a page 100 high, y =
// 100 lies at the offset itself and y = 0 lies 200 pixels below it.
QPointF TDocumentView::ToWidget(double x, double y) const {
  return FOffset + QPointF(x * FZoom, (FPageHeight - y) * FZoom);
}

QPointF TDocumentView::ToPage(QPointF p) const {
  const QPointF d = (p - FOffset) / FZoom;
  return {d.x(), FPageHeight - d.y()};
}

QRectF TDocumentView::ItemRect(std::size_t index) const {
  const svg::TSvgTopItem& item = FItems[index];
  // Top is the larger page y, so it gives the upper corner and the rectangle gets a positive
  // height.
  return QRectF(ToWidget(item.Left, item.Top), ToWidget(item.Right, item.Bottom));
}

// The search runs from the last item to the first, so where items overlap the later one wins. The
// result is -1 when nothing is hit.
int TDocumentView::ItemAt(QPointF p) const {
  // A pixel of slack around each item, so that a hairline or a point can be hit.
  for (std::size_t i = FItems.size(); i-- > 0;) {
    if (ItemRect(i).adjusted(-2, -2, 2, 2).contains(p)) return static_cast<int>(i);
  }
  return -1;
}

void TDocumentView::RenderCache() {
  // At the screen's own resolution, so that a scaled desktop shows sharp edges.
  const qreal ratio = devicePixelRatioF();
  // The image is sized in device pixels; the ratio set next lets the painter go on working in
  // widget coordinates.
  FCache = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  FCache.setDevicePixelRatio(ratio);
  FCache.fill(Qt::transparent);
  QPainter painter(&FCache);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF page(FOffset, QSizeF(FPageWidth * FZoom, FPageHeight * FZoom));
  painter.fillRect(page, Qt::white);
  FRenderer.render(&painter, page);
  // Zoom, offset and size together are what paintEvent compares, so anything else that changes the
  // picture has to invalidate the cache itself.
  FCacheZoom = FZoom;
  FCacheOffset = FOffset;
  FCacheSize = size();
}

void TDocumentView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x80, 0x86, 0x8c));
  if (!FHasDocument) return;
  // While panning the last picture moves along; it is drawn again when the pan ends.
  const bool stale = FCacheZoom != FZoom || FCacheOffset != FOffset || FCacheSize != size();
  if (stale && FGesture != TGesture::Pan) RenderCache();
  // During a pan the difference is the distance moved since the picture was drawn. Otherwise it is
  // zero, because a stale cache has just been redrawn at the current offset.
  painter.drawImage(FOffset - FCacheOffset, FCache);
  const QRectF page(FOffset, QSizeF(FPageWidth * FZoom, FPageHeight * FZoom));
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(page);

  QPen outline(QColor(0x00, 0x78, 0xd7), 1, Qt::DashLine);
  outline.setCosmetic(true);
  painter.setPen(outline);
  // The outlines are drawn over the cached picture at the current zoom and offset, so a change of
  // selection needs a repaint but no new rendering.
  for (std::size_t i : FSelected) painter.drawRect(ItemRect(i).adjusted(-1, -1, 1, 1));
  if (FGesture == TGesture::Band) {
    painter.setPen(QPen(QColor(0x00, 0x78, 0xd7), 1));
    painter.setBrush(QColor(0x00, 0x78, 0xd7, 0x30));
    painter.drawRect(FBand);
  }
}

void TDocumentView::resizeEvent(QResizeEvent*) {
  if (FFitted) ZoomToFit();
}

void TDocumentView::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 for one notch of a common wheel. Finer wheels send parts of it: 60 gives half a
  // step, a factor of about 1.12. A purely sideways scroll gives 0 and is ignored.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0) ZoomAbout(event->position(), std::pow(1.25, steps));
  event->accept();
}

void TDocumentView::mousePressEvent(QMouseEvent* event) {
  FPress = event->position().toPoint();
  // FPress stays where the button went down, to tell a click from a drag and to anchor the band;
  // FLast follows the pointer during a pan.
  FLast = FPress;
  if (event->button() == Qt::MiddleButton) FGesture = TGesture::Pan;
  else if (event->button() == Qt::LeftButton) FGesture = TGesture::None;
}

void TDocumentView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (FGesture == TGesture::Pan) {
    FOffset += p - FLast;
    FLast = p;
    FFitted = false;
    update();
    return;
  }
  if (!(event->buttons() & Qt::LeftButton)) return;
  // The distance is the sum of both directions, so 2 pixels across and 2 down start a band. Once
  // started it stays a band, even if the pointer returns to its start.
  if (FGesture == TGesture::None && (p - FPress).manhattanLength() >= kDragDistance) FGesture = TGesture::Band;
  if (FGesture == TGesture::Band) {
    FBand = QRect(FPress, p).normalized();
    update();
  }
}

void TDocumentView::mouseReleaseEvent(QMouseEvent* event) {
  const bool adding = event->modifiers() & Qt::ShiftModifier;
  const TGesture gesture = FGesture;
  // Reset before any repaint, so that paintEvent draws the page afresh after a pan and no longer
  // shows the band.
  FGesture = TGesture::None;
  if (gesture == TGesture::Pan) {
    update();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // With Shift the current selection is the base, otherwise an empty one, so a plain click beside
  // all items clears the selection.
  std::set<std::size_t> selection = adding ? FSelected : std::set<std::size_t>();
  const QPoint p = event->position().toPoint();
  // The distance is tested again because the button may be released far away without a move event
  // having started the band.
  if (gesture == TGesture::Band || (p - FPress).manhattanLength() >= kDragDistance) {
    FBand = QRect(FPress, p).normalized();
    // The items lying wholly inside the band.
    for (std::size_t i = 0; i < FItems.size(); ++i) {
      if (QRectF(FBand).contains(ItemRect(i))) selection.insert(i);
    }
    ChangeSelection(std::move(selection));
    // ChangeSelection does not repaint when the selection stays the same, and the band would
    // remain on the screen.
    update();
    return;
  }
  const int hit = ItemAt(event->position());
  if (hit >= 0) {
    const auto index = static_cast<std::size_t>(hit);
    // A click with Shift toggles the item; a plain click leaves it as the only one selected.
    if (adding && FSelected.count(index)) selection.erase(index);
    else selection.insert(index);
  }
  ChangeSelection(std::move(selection));
}

}  // namespace vexa::open
