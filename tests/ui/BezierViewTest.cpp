// The vector preview window: painting at every zoom (bad shapes included), mouse and wheel
// input, and a shape list of the geometry model handed to it.
#include "ui/BezierView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QtTest/QTest>
#include <limits>

#include "geometry/ShapesClass.h"

namespace vexa {
namespace {

// The tests paint the view into an image of its own size and read pixels back, or send it mouse
// and wheel events and check the scale, the selection and the mapping between world and screen.
// Shapes are added to the view's own list or come from a TVexaShapes through PutInsideBezierView.
// The view need not be on screen for this, since PaintTo draws with the painter it is given.
TEST(BezierViewTest, PaintsLogoAndBadShapesAtEveryZoom) {
  TBezierView view;
  view.resize(400, 300);
  EXPECT_GT(view.Shapes().Count(), 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (TBezierPoint bad : {TBezierPoint{nan, 0}, TBezierPoint{1e30f, -1e30f}}) {
    view.Shapes().Add()->AddPath().AddLine(bad, {1, 1});
  }
  // A shape without any path, which has no extent to draw or to measure.
  view.Shapes().Add();
  view.SetSelectedShapeIndex(0);
  view.SetDrawStatusString(true);
  for (double scale : {0.02, 1.0, 4.0, 50.0}) {
    SCOPED_TRACE(scale);
    view.SetScale(scale);
    QImage image(view.size(), QImage::Format_RGB32);
    QPainter p(&image);
    view.PaintTo(p);
    // The painter must let go of the image before its pixels are read.
    p.end();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(240, 240, 240));  // the ruler corner
  }
  // The fit runs with the NaN and 1e30 points still in the list, so they must not spoil the scale
  // or the painting after it.
  view.ZoomToFit(20);
  view.SetDrawFill(false);
  view.SetSelectionDisplayMode(sdmShapeOnly);
  EXPECT_FALSE(view.grab().isNull());
}

TEST(BezierViewTest, MouseSelectsAndTheWheelZoomsAboutThePointer) {
  TVexaShapes shapes;
  shapes.AddShapeRectangle(0, 50, 100, 0, true);
  TShapeColor colour;
  colour.Fill = 0x00FF00;
  colour.Outline = 0;
  colour.Width = 0.5;
  shapes.Shapes(0)->SetColor(colour);
  TBezierView view;
  view.resize(822, 522);
  shapes.PutInsideBezierView(&view, true, true, 20);
  // A null view must simply be ignored.
  shapes.PutInsideBezierView(nullptr, true, true, 20);
  ASSERT_EQ(view.Shapes().Count(), 1);
  EXPECT_TRUE(view.Shapes().Items(0)->Filled);
  // The rectangle is 50 high, with the margin of 20 on both sides 90, and 500 of the 522 pixels
  // are left for it: about 5.56 pixels per unit. The width, 100 + 40, would allow more, so the
  // height decides.
  EXPECT_NEAR(view.Scale(), 500.0 / 90, 1e-6);
  double x = 0, y = 0;
  view.WorldToScreen({50, 25}, x, y);
  const QPoint inside(static_cast<int>(x), static_cast<int>(y));
  int changes = 0;
  view.OnSelectionChanged = [&] { ++changes; };
  QTest::mouseClick(&view, Qt::LeftButton, {}, inside);
  EXPECT_EQ(view.SelectedShapeIndex(), 0);
  EXPECT_EQ(changes, 1);
  const TBezierPoint before = view.ScreenToWorld(inside.x(), inside.y());
  // A delta of 120 is one notch of a common wheel, and one notch up multiplies the scale by 1.15.
  QWheelEvent up(QPointF(inside), view.mapToGlobal(QPointF(inside)), {}, QPoint(0, 120), Qt::NoButton, {},
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &up);
  EXPECT_TRUE(up.isAccepted());
  EXPECT_NEAR(view.Scale(), 500.0 / 90 * 1.15, 1e-6);
  // Zooming about the pointer means that the same pixel still shows the same world point, within
  // rounding.
  const TBezierPoint after = view.ScreenToWorld(inside.x(), inside.y());
  EXPECT_NEAR(after.X, before.X, 1e-3);
  EXPECT_NEAR(after.Y, before.Y, 1e-3);
  shapes.PutInsideBezierView(&view, false, false, 0);
  // With the first two flags false the rectangle joins the one already there, 1 + 1 = 2. The first
  // call, with true, had replaced the shapes of the new view.
  EXPECT_EQ(view.Shapes().Count(), 2);
}

}  // namespace
}  // namespace vexa

namespace vexa {
namespace {

// Paints the view afresh and returns the colour under a world point. The point must lie inside the
// view, as pixelColor gives an invalid colour outside the image.
QColor PixelAfterPaint(TBezierView& view, TBezierPoint world) {
  QImage image(view.size(), QImage::Format_RGB32);
  QPainter p(&image);
  view.PaintTo(p);
  p.end();
  double x = 0, y = 0;
  view.WorldToScreen(world, x, y);
  return image.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

TEST(BezierViewTest, RepaintsShowEveryChangeOfTheShapes) {
  TBezierView view;
  view.resize(400, 300);
  view.Clear();
  TBezierShape* shape = view.Shapes().Add();
  shape->Filled = true;
  shape->FillColor = 0x00FF00;
  TBezierPath& path = shape->AddPath();
  path.Closed = true;
  const TBezierPoint corners[] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
  // The remainder closes the ring: for i = 3 the line runs from corner 3 back to corner 0.
  for (int i = 0; i < 4; ++i) path.AddLine(corners[i], corners[(i + 1) % 4]);
  view.ZoomToFit(10);
  EXPECT_EQ(PixelAfterPaint(view, {20, 15}), QColor(0, 255, 0));
  view.SetDrawStatusString(true);
  view.MouseMove(50, 50);
  EXPECT_EQ(PixelAfterPaint(view, {20, 15}), QColor(0, 255, 0));
  shape->FillColor = 0x0000FF;  // changed by a caller without telling the view
  // Colours keep red in the lowest byte, so 0x0000FF must be painted as red, not blue.
  EXPECT_EQ(PixelAfterPaint(view, {20, 15}), QColor(255, 0, 0));
  view.SetDrawFill(false);
  EXPECT_EQ(PixelAfterPaint(view, {20, 15}), QColor(255, 255, 255));
  view.SetDrawFill(true);
  shape->MoveBy({30, 0});
  // After the move the shape covers x from 30 to 70, so 5 is now outside and 35 inside. The zoom
  // is not fitted again, and both points were in view before.
  EXPECT_EQ(PixelAfterPaint(view, {5, 15}), QColor(255, 255, 255));
  EXPECT_EQ(PixelAfterPaint(view, {35, 15}), QColor(255, 0, 0));
}

}  // namespace
}  // namespace vexa
