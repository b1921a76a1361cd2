// The drawing of a document in the vexa open window: the page rendered by Qt SVG, zoom and
// pan, and the selection of its top items by click, shift-click, rubber band and select-all.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSvgRenderer>
#include <QWidget>

#include <set>
#include <vector>

#include "svghost/SvgDocument.h"

namespace vexa::open {

class TDocumentView : public QWidget {
  Q_OBJECT

 public:
  explicit TDocumentView(QWidget* parent = nullptr);

  // Shows a document given as SVG text with its page size in points and its top items; the
  // selection is cleared and the page fitted into the view.
  void SetDocument(const QByteArray& svgText, double pageWidth, double pageHeight,
                   std::vector<svg::TSvgTopItem> items);
  // Shows the document again after it changed; zoom and pan stay where they are.
  void ReplaceDocument(const QByteArray& svgText, std::vector<svg::TSvgTopItem> items);
  void Clear();

  // Indexes into the top items, in document order.
  std::vector<std::size_t> Selection() const { return {FSelected.begin(), FSelected.end()}; }
  void SetSelection(const std::vector<std::size_t>& indexes);
  void SelectAll();
  const std::vector<svg::TSvgTopItem>& Items() const { return FItems; }

  void ZoomToFit();
  // Multiplies the zoom by factor, keeping the page point under the widget point at where it is.
  void ZoomAbout(QPointF where, double factor);
  // Pixels per point and the widget position of the page's top left corner.
  double Zoom() const { return FZoom; }
  QPointF Offset() const { return FOffset; }
  // A page point (points, y up) in widget coordinates, and back.
  QPointF ToWidget(double x, double y) const;
  QPointF ToPage(QPointF widgetPoint) const;
  // The widget rectangle of a top item's bounds.
  QRectF ItemRect(std::size_t index) const;

 signals:
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The top item drawn uppermost at a widget point; -1 when none.
  int ItemAt(QPointF widgetPoint) const;
  void ChangeSelection(std::set<std::size_t> selection);
  // The rendered page for the current zoom and offset, made again only when they changed.
  void RenderCache();

  QSvgRenderer FRenderer;
  bool FHasDocument = false;
  double FPageWidth = 0;
  double FPageHeight = 0;
  std::vector<svg::TSvgTopItem> FItems;
  std::set<std::size_t> FSelected;
  double FZoom = 1;
  QPointF FOffset;
  bool FFitted = false;  // the page follows the view's size until the user zooms or pans
  QImage FCache;
  double FCacheZoom = 0;
  QPointF FCacheOffset;
  QSize FCacheSize;
  // Mouse gestures: a rubber band from FPress, or a pan with the middle button.
  enum class TGesture { None, Band, Pan } FGesture = TGesture::None;
  QPoint FPress;
  QPoint FLast;
  QRect FBand;
};

}  // namespace vexa::open
