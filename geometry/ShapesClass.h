// The geometry model: segments, paths, curves, shapes and shape lists.
// Millimetres, y axis up. Each level owns its children; adding stores a copy,
// getters return the stored object, GetCopy / GetCopyBeziers return new objects
// owned by the caller.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/ApproxNodes.h"
#include "geometry/VexaGeometry.h"

namespace vexa {

class TVexaOnePath;
class TBezierView;  // the preview view, provided by the window layer

// One straight line or cubic Bezier between two anchors, with its polyline approximation.
// Paths hold their segments by value; copies go through GetCopy and GetCopyBeziers.
class TVexaOneSegment {
 public:
  // All points (0, 0), a line, no nodes, not approximated.
  TVexaOneSegment();
  ~TVexaOneSegment();
  TVexaOneSegment(const TVexaOneSegment&) = delete;
  TVexaOneSegment& operator=(const TVexaOneSegment&) = delete;
  TVexaOneSegment(TVexaOneSegment&&) noexcept;
  TVexaOneSegment& operator=(TVexaOneSegment&&) noexcept;

  // 0 = line, 1 = curve.
  std::int8_t Type_() const { return FType; }
  void SetType_(std::int8_t v) { FType = v; }
  TNodeSimple StartNode() const { return FStartNode; }
  void SetStartNode(const TNodeSimple& v) {
    BeforeAnchorsChange();
    FStartNode = v;
  }
  TNodeSimple EndNode() const { return FEndNode; }
  void SetEndNode(const TNodeSimple& v) {
    BeforeAnchorsChange();
    FEndNode = v;
  }
  TNodeSimple StartControlNode() const { return FStartControlNode; }
  void SetStartControlNode(const TNodeSimple& v) { FStartControlNode = v; }
  TNodeSimple EndControlNode() const { return FEndControlNode; }
  void SetEndControlNode(const TNodeSimple& v) { FEndControlNode = v; }
  // 0 = the control lies on its anchor (corner), 1 = it carries a handle.
  std::uint8_t StartNodeType() const { return FStartNodeType; }
  void SetStartNodeType(std::uint8_t v) { FStartNodeType = v; }
  std::uint8_t EndNodeType() const { return FEndNodeType; }
  void SetEndNodeType(std::uint8_t v) { FEndNodeType = v; }
  // True while the approximation nodes match the points.
  bool Approximated() const { return FApproximated; }
  void SetApproximated(bool v) { FApproximated = v; }
  // Box of the approximation nodes.
  TRectDbl BoundBox() const { return FBoundBox; }
  std::int32_t ApproxNodeCount() const { return static_cast<std::int32_t>(FNodes.size()); }
  // Node i; any other index gives node 0, or (0, 0) without nodes.
  TNodeSimple ApproxNodes(std::int32_t i) const;
  // Replaces node i when it exists; other indexes are ignored.
  void SetApproxNodes(std::int32_t i, const TNodeSimple& v);
  // All approximation nodes, first = StartNode, last = EndNode.
  TApproxNodeList ApproxNodeList() const { return TApproxNodeList(FNodes, FStartNode, FEndNode); }
  // Length of the polyline in mm.
  double ApproxLength() const { return FApproxLength; }
  // Length as known when the segment was built.
  double LengthFromCDR() const { return FLengthFromCDR; }
  std::int32_t Tag() const { return FTag; }
  void SetTag(std::int32_t v) { FTag = v; }

  // A line from (x1, y1) to (x2, y2), controls at the midpoint; not approximated.
  void MakeLine(double x1, double y1, double x2, double y2);
  // A cubic: start, start control, end control, end; approximated with the defaults.
  void MakeCurve(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                 double y4);
  // A circular arc from (x1, y1) to (x4, y4) sweeping alpha radians (at most a quarter
  // turn, positive = counter-clockwise); approximated with the defaults.
  void MakeARC(double x1, double y1, double x4, double y4, double alpha);
  // Fills Segment from four host points (in points): start, start control, end control, end.
  static void CreateFromSegment(TVexaOneSegment& Segment, double x1, double y1, double x2,
                                double y2, double x3, double y3, double x4, double y4);
  // Rebuilds the approximation nodes, ApproxLength and BoundBox.
  void ApproximateSegment(std::int32_t RecDivMaxLev, double Tolerance);

  // Full copy with the nodes (Tag is not copied).
  std::unique_ptr<TVexaOneSegment> GetCopy() const;
  // Copy of the Bezier data and Tag without nodes, not approximated.
  std::unique_ptr<TVexaOneSegment> GetCopyBeziers() const;

  // Transforms of the four points; each ends approximated with the defaults.
  void Move(double dx, double dy);
  // Direction 1 mirrors about x = X, 2 about y = Y, anything else changes nothing.
  void Flip(double X, double Y, std::int32_t Direction);
  void Rotate(double X, double Y, double alpha);

  // Splits at a fraction of the length into two new segments; this one is unchanged.
  void BreakAtPoint(std::unique_ptr<TVexaOneSegment>& Seg1, std::unique_ptr<TVexaOneSegment>& Seg2,
                    double RelativeOffset) const;
  // The point at a fraction of the length (clamped to [0, 1]).
  TNodeSimple GetPointPosition(double RelativeOffset) const;
  // Shortest distance from (X, Y) to the polyline; FarValue with fewer than 2 nodes.
  double GetDistanceToSegment(double X, double Y);

 private:
  friend class TVexaOnePath;
  // Into c: the Bezier data, box and lengths of this one; the copies add the rest.
  void CopyBezierData(TVexaOneSegment& c) const;
  // Into c: what GetCopy and GetCopyBeziers copy.
  void CopyInto(TVexaOneSegment& c) const;
  void CopyBeziersInto(TVexaOneSegment& c) const;
  // The curve parameter at a fraction of the arc length (the 512-sample walk).
  double ParameterAt(double RelativeOffset) const;
  // ApproxLength and BoundBox from the current nodes.
  void MeasureNodes();
  // The point changes of the transforms, without re-approximation.
  void MovePoints(double dx, double dy);
  void FlipPoints(double X, double Y, std::int32_t Direction);
  void RotatePoints(double X, double Y, double alpha);
  // LengthFromCDR = ApproxLength, as every transform ends.
  void FinishTransform();
  // The nodes keep their own ends while the anchors move away from them.
  void BeforeAnchorsChange() { FNodes.KeepEnds(FStartNode, FEndNode); }

  TNodeSimple FStartNode;
  TNodeSimple FEndNode;
  TNodeSimple FStartControlNode;
  TNodeSimple FEndControlNode;
  TRectDbl FBoundBox;
  TApproxNodes FNodes;
  double FApproxLength = 0.0;
  double FLengthFromCDR = 0.0;
  std::int32_t FTag = 0;
  std::int8_t FType = SegmentTypeLine;
  std::uint8_t FStartNodeType = 0;
  std::uint8_t FEndNodeType = 0;
  bool FApproximated = false;
};

// One subpath: a chain of owned segments, each starting where the previous one ends.
class TVexaOnePath {
 public:
  TVexaOnePath();
  ~TVexaOnePath();
  TVexaOnePath(const TVexaOnePath&) = delete;
  TVexaOnePath& operator=(const TVexaOnePath&) = delete;

  // Has segments and the first StartNode equals the last EndNode exactly.
  bool Closed() const;
  // Nesting class: 0 open, 1 outer contour, -1 hole (set by the curve).
  std::int8_t Type_() const { return FType; }
  void SetType_(std::int8_t v) { FType = v; }
  std::int32_t SegmentCount() const { return static_cast<std::int32_t>(FSegments.size()); }
  // The stored segment i (0 <= i < SegmentCount); valid until segments are added or replaced
  // or the path's curve is approximated.
  TVexaOneSegment* Segments(std::int32_t i) { return &FSegments[static_cast<std::size_t>(i)]; }
  const TVexaOneSegment* Segments(std::int32_t i) const { return &FSegments[static_cast<std::size_t>(i)]; }
  // Stores a copy of s in slot i (the previous segment is freed).
  void SetSegments(std::int32_t i, const TVexaOneSegment& s);
  // 3 * SegmentCount + 1, or 0 without segments.
  std::int32_t ArrayOfNodesCount() const;
  // The path as a flat Bezier node list (start, then control, control, end per segment).
  TNodeSimple ArrayOfNodes(std::int32_t i) const;
  // Approximates with the defaults when needed; mm.
  double Length();
  void SetLength(double v) { FLength = v; }
  double LengthFromCDR() const { return FLengthFromCDR; }
  void SetLengthFromCDR(double v) { FLengthFromCDR = v; }
  // Signed area in mm^2 (positive clockwise), 0 when open; approximates when needed.
  double Area();
  double TagFloat() const { return FTagFloat; }
  void SetTagFloat(double v) { FTagFloat = v; }
  // Nesting depth among all shapes of a list.
  std::int32_t ParentCount() const { return FParentCount; }
  void SetParentCount(std::int32_t v) { FParentCount = v; }
  TRectDbl BoundBox() const { return FBoundBox; }
  void SetBoundBox(const TRectDbl& v) { FBoundBox = v; }
  std::int32_t Tag() const { return FTag; }
  void SetTag(std::int32_t v) { FTag = v; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& v) { FName = v; }
  // Fill, Outline and Width are kept with the path; the rest of a record that carries more is
  // kept aside (a collected path carries only the three).
  TShapeColor Color() const;
  void SetColor(const TShapeColor& v);
  // The path's approximation flag (segments, Length and BoundBox up to date).
  bool Approximated() const { return FApproximated; }
  void SetApproximated(bool v) { FApproximated = v; }

  // Appends a copy of Segment; the approximation state is left as it was.
  void AddSegment(const TVexaOneSegment& Segment);
  // Appends a closing line when the path has segments and is open.
  void ClosePath();
  // Appends a line from the last end to (X, Y) (or by (X, Y) when relative); no-op when empty.
  TVexaOnePath& AppendPathLineSegment(double X, double Y, bool relative);
  void ColorSet(std::int32_t NewFill, std::int32_t NewOutline, double NewWidth);

  // Replaces the content with one line; not approximated.
  void CreatePathFromTwoPoints(double x1, double y1, double x2, double y2);
  // Replaces the content with a counter-clockwise circle of four quarter arcs.
  void CreatePathCircle(double X, double Y, double r);
  // Replaces the content with (Left, Bottom) -> (Right, Bottom) -> (Right, Top) -> (Left, Top) -> start.
  void CreatePathRectangle(double Left, double Top, double Right, double Bottom);

  // Approximates every segment; Length and BoundBox from them.
  void ApproximatePath(std::int32_t RecDivMaxLev, double Tolerance);
  // Frees the segments' polyline nodes; lengths, boxes and approximation flags stay.
  void DropApproximationNodes();
  // Frees the segments themselves; the path's length, box, nesting class and flags stay.
  void DropSegments();

  std::unique_ptr<TVexaOnePath> GetCopy() const;
  // Copy of the Bezier data only, not approximated.
  std::unique_ptr<TVexaOnePath> GetCopyBeziers() const;

  // Transforms; each ends approximated with the defaults.
  void Move(double dx, double dy);
  void Flip(double X, double Y, std::int32_t Direction);
  void Rotate(double X, double Y, double alpha);

  // Moves node Index (0 .. SegmentCount) with its two neighbouring controls by (dx, dy).
  void MoveNode(std::int32_t Index, double dx, double dy);
  // Puts node Index at (X, Y), shifting its neighbouring controls along.
  void MovePoint(std::int32_t Index, double X, double Y);
  // Reverses the order of the segments and of the points within each.
  void ReverseDirection();

  // Even-odd test on the polyline; false when open or outside the bound box.
  bool IsPointInsidePath(double X, double Y);
  // Shortest distance to the polyline; FarValue without segments.
  double DistanceToPoint(double X, double Y);

  // Distance to the nearest polyline point, with that point, its path offset, its
  // segment and its offset within the segment; FarValue without segments.
  double GetNearestPoint(double X, double Y, double& Xp, double& Yp, double& Offset,
                         std::int32_t& SegmentIndex, double& SegmentOffset);
  // Makes sure a node exists at the point nearest to (X, Y) and reports it.
  void AddPoint(double X, double Y, double& RealX, double& RealY, std::int32_t& NodeIndex);
  // The point at an arc-length offset (mm), also stored in X, Y.
  TNodeSimple GetPointPositionAt_New(double& X, double& Y, double Offset);
  // Direction in degrees (-180, 180] of the polyline edge at Offset.
  double GetTangentAt_New(double Offset);
  // Every crossing of the two polylines, in segment and edge order, not de-duplicated.
  // HotArea has no effect.
  TNodeSimpleArr GetIntersections(TVexaOnePath& TargetPath, double HotArea);
  // A new path whose polyline runs at distance Offset beside this one (caller owns it).
  std::unique_ptr<TVexaOnePath> GetParallelPath(double Offset, bool RightDirection);

 private:
  friend class TVexaOneCurve;
  void EnsureApproximated();
  // A new path with every field of this one but the segments and the approximated flag.
  std::unique_ptr<TVexaOnePath> CopyFields() const;

  // Wide fields first, the small ones together: a large selection holds many paths.
  std::vector<TVexaOneSegment> FSegments;
  double FLength = 0.0;
  double FLengthFromCDR = 0.0;
  double FTagFloat = 0.0;
  TRectDbl FBoundBox;
  std::string FName;
  double FWidth = 0.0;
  std::unique_ptr<TShapeColor> FColorRest;  // the other fields, when any is set
  std::int32_t FParentCount = 0;
  std::int32_t FTag = 0;
  std::int32_t FFill = 0;
  std::int32_t FOutline = 0;
  std::int8_t FType = 0;
  bool FApproximated = false;
};

// The subpaths of one piece of artwork.
class TVexaOneCurve {
 public:
  TVexaOneCurve();
  virtual ~TVexaOneCurve();
  TVexaOneCurve(const TVexaOneCurve&) = delete;
  TVexaOneCurve& operator=(const TVexaOneCurve&) = delete;

  bool HasPath() const { return !FPaths.empty(); }
  std::int32_t PathCount() const { return static_cast<std::int32_t>(FPaths.size()); }
  // Grows with new empty paths or frees the paths beyond v.
  void SetPathCount(std::int32_t v);
  // The stored path i; out of range gives path 0; without paths an empty path owned by the curve.
  TVexaOnePath* Paths(std::int32_t i);
  // Stores a copy of Path in slot i (the previous path is freed); ignored out of range.
  void SetPaths(std::int32_t i, const TVexaOnePath& Path);
  TRectDbl BoundBox() const { return FBoundBox; }
  void SetBoundBox(const TRectDbl& v) { FBoundBox = v; }
  bool Approximated() const { return FApproximated; }
  // Colour read from the host.
  const TShapeColor& Color() const { return FColor; }
  void SetColor(const TShapeColor& v) { FColor = v; }

  // Appends a copy of Path.
  void AddPath(const TVexaOnePath& Path);
  // Appends a one-line path (controls on the line); not approximated.
  void AddPathLine(double x1, double y1, double x2, double y2);
  // Appends a clockwise rectangle of four lines (controls on the lines); not approximated.
  void AddPathRectangle(double x1, double y1, double x2, double y2);
  // Appends a circle built by CreatePathCircle.
  void AddPathCircle(double X, double Y, double r);
  // Appends a path of (n - 1) / 3 cubic segments from a flat node list times Scale;
  // nothing when n < 2 or (n - 1) is not a multiple of 3.
  void AddPathFromNodesArray(const TNodeSimpleArr& Nodes, double Scale);
  // Appends an open polyline of the nodes 0 .. Count times Scale; nothing when Count < 1.
  void AddPolyLineFromNodesArray(const TNodeSimpleArr& Nodes, std::int32_t Count, double Scale);
  // Frees path PathIndex and re-approximates; ignored out of range.
  void DeletePath(std::int32_t PathIndex);
  // Approximates every path, BoundBox, then the nesting classes (Type_) of the paths.
  void ApproximateCurve(std::int32_t RecDivMaxLev, double Tolerance);
  // Even-odd over the paths.
  bool IsPointInsideCurve(double X, double Y);
  // Smallest distance of the paths; FarValue without paths.
  double DistanceToPoint(double X, double Y);
  // Writes text as open stroke-font polylines, Size = capital height in mm, pen at (Left, Bottom).
  void AddPathText(const std::string& text, double Size, double Left, double Bottom);

  std::unique_ptr<TVexaOneCurve> GetCopy() const;
  std::unique_ptr<TVexaOneCurve> GetCopyBeziers() const;

 private:
  std::vector<std::unique_ptr<TVexaOnePath>> FPaths;
  std::unique_ptr<TVexaOnePath> FEmptyPath;  // handed out by Paths() while there are none
  TRectDbl FBoundBox;
  bool FApproximated = false;
  TShapeColor FColor;
};

// One piece of artwork: its curve, the link to the host object, colour and name.
class TVexaOneShape {
 public:
  TVexaOneShape();
  virtual ~TVexaOneShape();
  TVexaOneShape(const TVexaOneShape&) = delete;
  TVexaOneShape& operator=(const TVexaOneShape&) = delete;

  // Index of the shape among the host objects.
  std::int32_t ItemIndex() const { return FItemIndex; }
  void SetItemIndex(std::int32_t v) { FItemIndex = v; }
  // Reference to the host object; holds an int 0 when none. Copies share the reference.
  const std::any& OriginalPointer() const { return FOriginalPointer; }
  void SetOriginalPointer(const std::any& v) { FOriginalPointer = v; }
  TNodeSimple OriginalPointerPosition() const { return FOriginalPointerPosition; }
  void SetOriginalPointerPosition(const TNodeSimple& v) { FOriginalPointerPosition = v; }
  bool Approximated() const { return FApproximated; }
  TRectDbl BoundBox() const { return FBoundBox; }
  void SetBoundBox(const TRectDbl& v) { FBoundBox = v; }
  // The owned curve (never null).
  TVexaOneCurve* Curve() const { return FCurve.get(); }
  // Takes ownership of Curve (a null pointer leaves a new empty curve).
  void SetCurve(std::unique_ptr<TVexaOneCurve> Curve);
  const TShapeColor& Color() const { return FColor; }
  void SetColor(const TShapeColor& v) { FColor = v; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& v) { FName = v; }
  // False: every approximation keeps the lengths, boxes and nesting classes but not the
  // polyline nodes, for a shape whose users read nothing else.
  bool KeepsNodes() const { return FKeepsNodes; }
  void SetKeepsNodes(bool v) { FKeepsNodes = v; }
  // False: every approximation keeps only the paths' lengths, boxes and nesting classes, not
  // their segments, for a shape whose users read nothing more.
  bool KeepsSegments() const { return FKeepsSegments; }
  void SetKeepsSegments(bool v) { FKeepsSegments = v; }

  // Curve.AddPath (a copy), then approximated with the defaults.
  void AddPath(const TVexaOnePath& Path);
  // Approximates the curve; BoundBox from it.
  void ApproximateShape(std::int32_t RecDivMaxLev, double Tolerance);

  // Copy with the curve's GetCopy (the name is not copied).
  std::unique_ptr<TVexaOneShape> GetCopy() const;
  // Copy with the curve's GetCopyBeziers and the name, not approximated.
  std::unique_ptr<TVexaOneShape> GetCopyBeziers() const;

  // Transforms of every path; each ends approximated with the defaults.
  void Move(double dx, double dy);
  void Flip(double X, double Y, std::int32_t Direction);
  void Rotate(double X, double Y, double alpha);
  // Moves the shape so that the centre of its box lands on (X, Y); RefPoint has no effect.
  void SetPosition(double X, double Y, std::int32_t RefPoint);
  // Scales about (X0, Y0) in polar form so that the box becomes W wide (H high).
  void SetWidth(double W, double X0, double Y0, bool Proportional);
  void SetHeight(double H, double X0, double Y0, bool Proportional);
  void SetSize(double W, double H, double X0, double Y0);
  void ColorSet(std::int32_t NewFill, std::int32_t NewOutline, double NewWidth);

 private:
  // Maps every point of every segment in polar form about (X0, Y0).
  void ScalePolar(double k, double X0, double Y0, bool SetX, bool SetY);

  std::int32_t FItemIndex = 0;
  std::any FOriginalPointer;
  TNodeSimple FOriginalPointerPosition;
  bool FApproximated = false;
  TRectDbl FBoundBox;
  std::unique_ptr<TVexaOneCurve> FCurve;
  TShapeColor FColor;
  std::string FName;
  bool FKeepsNodes = true;
  bool FKeepsSegments = true;
};

// The list of shapes a tool works on.
class TVexaShapes {
 public:
  TVexaShapes();
  virtual ~TVexaShapes();
  TVexaShapes(const TVexaShapes&) = delete;
  TVexaShapes& operator=(const TVexaShapes&) = delete;

  std::int32_t ShapeCount() const { return static_cast<std::int32_t>(FShapes.size()); }
  // Grows with new empty shapes or frees the shapes beyond v.
  void SetShapeCount(std::int32_t v);
  // The stored shape i (0 <= i < ShapeCount).
  TVexaOneShape* Shapes(std::int32_t i) const { return FShapes[static_cast<std::size_t>(i)].get(); }
  // Stores a copy of Shape in slot i (the previous shape is freed) and updates the box.
  void SetShapes(std::int32_t i, const TVexaOneShape& Shape);
  TRectDbl BoundBox() const { return FBoundBox; }
  void SetBoundBox(const TRectDbl& v) { FBoundBox = v; }
  bool OnlyBounds() const { return FOnlyBounds; }
  void SetOnlyBounds(bool v) { FOnlyBounds = v; }
  // KeepsNodes and KeepsSegments of the shapes added or grown from now on (true until set).
  void SetKeepsNodes(bool v) { FKeepsNodes = v; }
  void SetKeepsSegments(bool v) { FKeepsSegments = v; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& v) { FFileName = v; }

  // Appends a copy of Shape.
  void AddShape(const TVexaOneShape& Shape, bool ReCalculateBoundBox);
  // Appends Shape itself, with all it holds (a large result is not copied).
  void AddShape(std::unique_ptr<TVexaOneShape> Shape, bool ReCalculateBoundBox);
  // Appends a new shape holding a copy of Path, with the path's colour; not approximated.
  void AddShapeFromPath(const TVexaOnePath& Path, bool ReCalculateBoundBox);
  // Append new approximated shapes with one line, rectangle or circle.
  void AddShapeLine(double x1, double y1, double x2, double y2, bool ReCalculateBoundBox);
  void AddShapeRectangle(double Left, double Top, double Right, double Bottom,
                         bool ReCalculateBoundBox);
  void AddShapeCircle(double X, double Y, double r, bool ReCalculateBoundBox);
  // Frees every shape.
  void Clear();
  // BoundBox = EmptyBox widened by every shape's curve box.
  void UpdateBoundBox();
  void ApproximateShapes(std::int32_t RecDivMaxLev, double Tolerance, bool ReCalculateBoundBox);
  // ParentCount of every path: the closed paths of the whole list holding its start point.
  void CalculateParentCount();
  // Outer contours clockwise, holes counter-clockwise, judged within each shape.
  void FixDirections();

  std::unique_ptr<TVexaShapes> GetCopy() const;
  std::unique_ptr<TVexaShapes> GetCopyBeziers() const;

  // Hands the list to the preview view; defined by the window layer that provides it.
  void PutInsideBezierView(TBezierView* PreviewImage, bool EraseOldShapes, bool reCalculate,
                           double Margin);

 private:
  // Appends Shape with the list's KeepsNodes and KeepsSegments.
  void Store(std::unique_ptr<TVexaOneShape> Shape);

  std::vector<std::unique_ptr<TVexaOneShape>> FShapes;
  TRectDbl FBoundBox;
  bool FOnlyBounds = false;
  bool FKeepsNodes = true;
  bool FKeepsSegments = true;
  std::string FFileName;
};

}  // namespace vexa
