// Weeding: straight cuts between the selected shapes (weeding lines, with optional separators
// between rows or columns and a frame around everything) and rectangles around groups of
// nearby shapes (weeding boxes). No windows here: the weeding window reads its option grid into
// TWeedingOptions by variable name, calls ApplyWeedingLines / ApplyWeedingBoxes and shows the
// three lists; the batch command does the same without a window. Millimetres, y axis up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/ShapesClass.h"

namespace vexa {

// The option values of the weeding grid, one field per grid variable, grid defaults.
struct TWeedingOptions {
  double WLA_gap = 0;          // "Margins": the frame lies this far outside the selection, mm
  double WLA_shorter = 0;      // "Make lines shorter": trimmed from each end, mm (< 0 lengthens)
  std::int32_t WLA_Direction = 0;   // 0 "Auto", 1 "Horizontal", 2 "Vertical"
  std::int32_t WLA_Separators = 0;  // 0 "No", 1 "Horizontal", 2 "Vertical", 3 "Both"
  bool WLA_BB = false;         // "Draw bound box"
  double WBA_width = 0;        // "Increase box width", mm
  double WBA_height = 0;       // "Increase box height", mm
  bool WBA_Auto = false;       // "Search best direction"
};

// Grid choices.
inline constexpr std::int32_t WeedDirectionAuto = 0;
inline constexpr std::int32_t WeedDirectionHorizontal = 1;
inline constexpr std::int32_t WeedDirectionVertical = 2;
inline constexpr std::int32_t WeedSeparatorsNo = 0;
inline constexpr std::int32_t WeedSeparatorsHorizontal = 1;
inline constexpr std::int32_t WeedSeparatorsVertical = 2;
inline constexpr std::int32_t WeedSeparatorsBoth = 3;

// Colours of the results (0x00BBGGRR) and their hairline width.
inline constexpr std::int32_t WeedLineColor = 255;         // red
inline constexpr std::int32_t WeedSeparatorColor = 65280;  // green
inline constexpr double WeedLineWidth = 0.001;

// Probe points of one path: leftmost and rightmost crossing of its horizontal midline,
// highest and lowest crossing of its vertical midline.
struct TCrossPathPoints {
  TNodeSimple Left;
  TNodeSimple Top;
  TNodeSimple Right;
  TNodeSimple Bottom;
};

// Whether a line already touches one side of a path.
struct TCrossPathNeighbor {
  bool Exist = false;
  std::int32_t Index = 0;  // kept for the record layout; nothing reads it
};

struct TCrossPathNeighbors {
  TCrossPathNeighbor Left;
  TCrossPathNeighbor Top;
  TCrossPathNeighbor Right;
  TCrossPathNeighbor Bottom;
};

// A weeding box and whether it is still in use.
struct TCrossRect {
  TRectDbl BoundBox;
  bool Enable = false;
};

// Working record of one selected shape, one entry per path of its curve: the probe points and
// sides of the lines' runs, the boxes of the boxes' runs (each run fills only its own lists).
struct TCrossPathShape {
  std::vector<TCrossPathPoints> CurveCP;
  std::vector<TCrossPathNeighbors> CurveNeighbor;
  std::vector<TCrossRect> CurveBoundBox;
  bool HorizontalDirection = true;  // preferred line direction of the shape
};

// A path of the selection: (shape index, path index).
using TWeedPathRef = std::pair<std::int32_t, std::int32_t>;

// The weeding tool: owns the selection and the two result lists, keeps the working records of
// the last run. ApplyWeedingLines and ApplyWeedingBoxes each replace both result lists.
class TWeedingLines {
 public:
  TWeedingLines();
  ~TWeedingLines();
  TWeedingLines(const TWeedingLines&) = delete;
  TWeedingLines& operator=(const TWeedingLines&) = delete;

  // The collected selection (owned; fill it before applying).
  TVexaShapes& SelectionList() { return *FSelectionList; }
  // Lines: one shape of weeding lines, then the frame shape (optional), then the separators
  // (optional). Boxes: one shape of rectangles. Owned; replaced by every run.
  TVexaShapes& LinesList() { return *FLinesList; }
  TVexaShapes& BoxesList() { return *FBoxesList; }

  // The selection's box grown by WLA_gap on every side (set by ApplyWeedingLines).
  TRectDbl WeedingFrame;
  // One working record per shape of SelectionList (index = shape index).
  std::vector<TCrossPathShape> CrossPathShapes;
  // The options of the last run; LastDirection is the WLA_Direction read by the last
  // "Apply lines", the bias the boxes use when they search the best direction.
  TWeedingOptions Options;
  std::int32_t LastDirection = WeedDirectionAuto;

  // Lists, in shape and path order, every path that a line whose box is LineBox must be
  // tested against: the paths of every shape whose box overlaps LineBox (margin 0). Paths
  // listed beyond that must give no crossing. Empty: a spatial index over the path boxes, and
  // paths that can no longer change the result are passed over; when set, every listed path
  // is examined in full (the plain reference the index is checked against).
  std::function<void(const TRectDbl& LineBox, std::vector<TWeedPathRef>& Paths)> OnCollectLinePaths;

  // Gives every shape of the selection a hairline outline (width 0.001, colours kept), as
  // the command does once after collecting, so that the preview draws hairlines.
  void SetSelectionHairlines();
  // The whole "Apply lines" run (nothing happens with an empty selection).
  void ApplyWeedingLines(const TWeedingOptions& options);
  // The whole "Apply boxes" run (nothing happens with an empty selection).
  void ApplyWeedingBoxes(const TWeedingOptions& options);
  // Set by a caller that only writes the results out: each run then frees the selection and
  // its working records as soon as it no longer needs them (the result lists stay).
  bool FreeSelectionAfterRun = false;
  // Set by a caller whose selection was approximated with the default depth and tolerance and
  // not changed since (as the collector leaves it): the runs do not approximate it again.
  bool SelectionApproximated = false;

  // The steps, in the order ApplyWeedingLines runs them after approximating the selection,
  // clearing the results and computing the frame (PrepareRun; ForBoxes: the working records
  // of a boxes' run). Public for the window's preview and for tests.
  void PrepareRun(const TWeedingOptions& options, bool ForBoxes = false);
  void ComputeCrossPoints();
  void ChooseDirections(bool Analyse);
  // Traces the line P -> Q (after the start nudge) against the selection: it starts where it
  // leaves path (ShapeIndex, FromPath), ends where it first meets (ShapeIndex, ToPath), and any
  // other crossing is an obstacle: the result is false and Q ends at the first obstacle or
  // target crossing; BlockShape / BlockPath name that obstacle (-1 when Q ends at none). -1
  // paths: none.
  bool TraceLine(std::int32_t ShapeIndex, std::int32_t FromPath, std::int32_t ToPath, bool Horizontal,
                 bool Backward, TNodeSimple& P, TNodeSimple& Q, std::int32_t& BlockShape,
                 std::int32_t& BlockPath);
  // Trims (or, with a negative WLA_shorter, lengthens) both ends; false when the line is
  // dropped because it is not longer than twice the trim.
  bool ShortenLine(TNodeSimple& P, TNodeSimple& Q) const;
  // The nearest path of the same shape to the right of and above outer contour Path, by the
  // squared distances between their probe points (H right, L up; they start as the squared
  // distances to the frame's right and top sides); -1 when none is nearer than the frame.
  struct TWeedCandidates {
    std::int32_t Right = -1;
    std::int32_t Up = -1;
    double H = 0;
    double L = 0;
    TNodeSimple RightTarget;
    TNodeSimple UpTarget;
  };
  TWeedCandidates FindCandidates(std::int32_t ShapeIndex, std::int32_t Path);
  void BuildWeedingLines();
  void ResolveCrossings();
  void AddSeparators();

  // Colours a shape and each of its paths (the document writer takes the paths' colour).
  static void ColorShapeAndPaths(TVexaOneShape& Shape, std::int32_t Fill, std::int32_t Outline, double Width);

 private:
  struct TPathIndex;
  struct TCandidateGrids;
  void BuildPathIndex();
  void ReleaseSelection();
  bool TraceIndexed(std::int32_t ShapeIndex, std::int32_t FromPath, std::int32_t ToPath, bool Horizontal,
                    bool Backward, const TNodeSimple& A, const TNodeSimple& B, TNodeSimple& P, TNodeSimple& Q,
                    std::int32_t& BlockShape, std::int32_t& BlockPath);
  // A line traced and, when kept after shortening, added to the lines shape.
  void AddTracedLine(TVexaOneCurve& Lines, std::int32_t ShapeIndex, bool Horizontal, bool Backward,
                     TNodeSimple P, TNodeSimple Q, std::int32_t* BlockShape, std::int32_t* BlockPath);

  std::unique_ptr<TVexaShapes> FSelectionList;
  std::unique_ptr<TVexaShapes> FLinesList;
  std::unique_ptr<TVexaShapes> FBoxesList;
  std::unique_ptr<TPathIndex> FPathIndex;
  std::unique_ptr<TCandidateGrids> FCandidateGrids;  // of one shape, rebuilt per run
};

// Every crossing of the straight line A -> B with Path, in the order the path query reports
// the crossings of a two-point path with Path (segment by segment, edge by edge); the points
// are computed on the line. Path must be approximated.
void LineCrossings(const TNodeSimple& A, const TNodeSimple& B, const TVexaOnePath& Path, TNodeSimpleArr& Result);

}  // namespace vexa
