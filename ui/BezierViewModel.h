// The vector preview's view state without a window: the shapes, the selection, scale and
// offset with their coordinate mapping, fitting, rulers, the status line and the mouse modes.
// Pure C++; the window (TBezierView) derives from it and paints it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/BezierModel.h"
#include "ui/PMGridModel.h"

namespace vexa {

enum TBezierViewMode { bvmSelect, bvmEdit, bvmDragShape, bvmOnlyPreview };
enum TSelectionDisplayMode { sdmShapeOnly, sdmShapeAndNodes, sdmShapeNodesAndControls };
enum TSelectedNodeKind { snkNone, snkStart, snkEnd };
enum TUnitType { utMillimeters, utInches };

// One ruler tick: its position in pixels along the ruler and its label.
struct TBezierRulerTick {
  int Pixel = 0;
  std::string Label;
};

class TBezierViewModel : public TPMFillTarget {
 public:
  using TNotifyEvent = std::function<void()>;
  // Pixels of the rulers along the top and left edges.
  static constexpr int RulerSize = 22;

  TBezierViewModel() = default;
  TBezierViewModel(const TBezierViewModel&) = delete;
  TBezierViewModel& operator=(const TBezierViewModel&) = delete;

  TBezierShapeList& Shapes() { return FShapes; }
  const TBezierShapeList& Shapes() const { return FShapes; }
  int SelectedShapeIndex() const { return FSelectedShapeIndex; }
  void SetSelectedShapeIndex(int v);
  int SelectedPathIndex() const { return FSelectedPathIndex; }
  int SelectedSegmentIndex() const { return FSelectedSegmentIndex; }
  TSelectedNodeKind SelectedNodeKind() const { return FSelectedNodeKind; }
  // Pixels per millimetre, limited to 0.02 .. 50.
  double Scale() const { return FScale; }
  void SetScale(double v);
  TUnitType UnitType() const { return FUnitType; }
  void SetUnitType(TUnitType v);
  TBezierViewMode ViewMode() const { return FViewMode; }
  void SetViewMode(TBezierViewMode v) { FViewMode = v; }
  bool ShowNodes() const { return FShowNodes; }
  void SetShowNodes(bool v);
  bool DrawFill() const { return FDrawFill; }
  void SetDrawFill(bool v) override;
  TSelectionDisplayMode SelectionDisplayMode() const { return FSelectionDisplayMode; }
  void SetSelectionDisplayMode(TSelectionDisplayMode v);
  float ApproximationTolerance() const { return FApproximationTolerance; }
  void SetApproximationTolerance(float v);
  const std::string& StatusString() const { return FStatusString; }
  void SetStatusString(const std::string& v);
  bool DrawStatusString() const { return FDrawStatusString; }
  void SetDrawStatusString(bool v);
  // The world point at the top-left corner of the drawing area (below and right of the rulers).
  double OffsetX() const { return FOffsetX; }
  double OffsetY() const { return FOffsetY; }
  // The pointer in millimetres.
  TBezierPoint MouseWorld() const { return FMouseWorld; }
  // The client size in pixels (the window answers with its own size).
  virtual int ViewWidth() const { return FWidth; }
  virtual int ViewHeight() const { return FHeight; }
  void SetViewSize(int width, int height);
  bool Panning() const { return FPanning; }
  bool Dragging() const { return FDragging; }

  TBezierPoint ScreenToWorld(double x, double y) const;
  void WorldToScreen(TBezierPoint p, double& x, double& y) const;
  // Flattens every shape with ApproximationTolerance (only what changed); true when any was.
  bool RebuildShapes();
  // Selects the topmost shape near p (millimetres) with its nearest segment or node.
  void SelectShapeAt(TBezierPoint p);
  // Splits the selected shape's segment nearest to p when it is within 3 mm.
  void SplitSelectedAt(TBezierPoint p);
  // Fits every drawn shape, with margin millimetres around, into the drawing area.
  void ZoomToFit(double marginMm);
  void Clear();
  // Keeps the first count shapes and drops the rest, as Clear followed by adding the kept ones
  // again would leave the view (no shape selected), without copying them.
  void KeepFirstShapes(int count);
  // Replaces the shapes by the product logo.
  void LoadLogo();
  // Millimetres between ruler ticks at the current scale.
  double RulerStep() const;
  // Ticks of the top (horizontal) or left ruler within the client size.
  std::vector<TBezierRulerTick> RulerTicks(bool horizontal) const;
  // StatusString, or the shape, scale and pointer line when it is empty.
  std::string StatusText() const;

  // Mouse input in client pixels.
  virtual void DoLeftDown(int x, int y, int shift);
  virtual void DoMiddleDown(int x, int y, int shift);
  virtual void DoRightDown(int x, int y, int shift);
  void MouseMove(int x, int y);
  void MouseUp();
  // Zooms by 1.15 per notch (negative: out) keeping the point under (x, y) in place.
  void WheelZoom(int x, int y, double notches);

  TNotifyEvent OnShapeClick;
  TNotifyEvent OnPathClick;
  TNotifyEvent OnSegmentClick;
  TNotifyEvent OnNodeClick;
  TNotifyEvent OnSelectionChanged;

 protected:
  // The window repaints.
  virtual void Invalidate() {}
  // The window repaints; only the rulers or the status line changed.
  virtual void InvalidateOverlay() { Invalidate(); }

 private:
  static void Fire(const TNotifyEvent& event) {
    if (event) event();
  }
  TBezierShape* SelectedShape() const;
  void ClearPartSelection();

  TBezierShapeList FShapes;
  int FSelectedShapeIndex = -1;
  int FSelectedPathIndex = -1;
  int FSelectedSegmentIndex = -1;
  TSelectedNodeKind FSelectedNodeKind = snkNone;
  double FScale = 4.0;
  TUnitType FUnitType = utMillimeters;
  TBezierViewMode FViewMode = bvmSelect;
  bool FShowNodes = true;
  bool FDrawFill = true;
  TSelectionDisplayMode FSelectionDisplayMode = sdmShapeNodesAndControls;
  float FApproximationTolerance = 0.08f;
  std::string FStatusString;
  bool FDrawStatusString = false;
  double FOffsetX = 10;
  double FOffsetY = 10;
  int FWidth = 800;
  int FHeight = 600;
  bool FPanning = false;
  bool FDragging = false;
  int FLastX = 0;
  int FLastY = 0;
  TBezierPoint FMouseWorld;
};

}  // namespace vexa
