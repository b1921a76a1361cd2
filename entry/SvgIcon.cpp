// An icon engine that renders an SVG picture on demand.
#include "entry/SvgIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <memory>

namespace vexa {

namespace {

// Renders the SVG anew for each paint or pixmap request instead of scaling a stored bitmap.
// SvgIcon parses the file once and hands the renderer to the engine, and clones share that
// renderer, so copying an icon does not parse again. Both pixmap methods end in paint, which alone
// decides the disabled look.
class TSvgIconEngine : public QIconEngine {
 public:
  explicit TSvgIconEngine(std::shared_ptr<QSvgRenderer> renderer) : FRenderer(std::move(renderer)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/) override {
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    FRenderer->render(painter, rect);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap picture(size);
    // A new QPixmap holds undefined pixels; without the fill they would show wherever the drawing
    // is transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return picture;
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap picture = pixmap(size * scale, mode, state);
    picture.setDevicePixelRatio(scale);
    return picture;
  }

  QIconEngine* clone() const override { return new TSvgIconEngine(FRenderer); }

 private:
  std::shared_ptr<QSvgRenderer> FRenderer;
};

}  // namespace

QIcon SvgIcon(const QString& fileName) {
  auto renderer = std::make_shared<QSvgRenderer>(fileName);
  if (!renderer->isValid()) return {};
  // The QIcon takes ownership of the engine.
  return QIcon(new TSvgIconEngine(std::move(renderer)));
}

}  // namespace vexa
