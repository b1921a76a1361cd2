// The vector preview window: draws its shapes anti-aliased with rulers, selection markers and a
// status line, and turns mouse and wheel input into selection, splitting, dragging, panning and zoom.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

#include "ui/BezierViewModel.h"

class QPainter;

namespace vexa {

class TBezierView : public QWidget, public TBezierViewModel {
  Q_OBJECT

 public:
  // Shows the logo until a caller loads its own shapes.
  explicit TBezierView(QWidget* parent = nullptr);
  // Paints the whole view into painter (the window's paint and the benchmarks use it).
  void PaintTo(QPainter& painter);
  int ViewWidth() const override { return width(); }
  int ViewHeight() const override { return height(); }

 protected:
  void Invalidate() override;
  void InvalidateOverlay() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // What the picture of the shapes depends on, as one number.
  std::uint64_t SceneStamp() const;
  void PaintShapes(QPainter& p);
  void PaintMarkers(QPainter& p);
  void PaintRulers(QPainter& p);

  // The shapes and markers as last drawn, so that a repaint for the status line or an uncovered
  // part of the window does not draw every shape again.
  QImage FScene;
  std::uint64_t FSceneStamp = 0;
  bool FSceneValid = false;
};

}  // namespace vexa
