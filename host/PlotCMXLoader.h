// The plot job: one record per curve subpath of the collected job, in signed 32-bit integer units
// of 0.0001 mm (y axis up), with its Bezier control polygon, its flattened polyline, its bounds,
// and the records grouped by colour. Records and colour groups are numbered from 1; element 0 of
// each list exists and is never used.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/VexaError.h"
#include "host/CollectorForm.h"

namespace vexa {

// Integer units per mm.
constexpr double PlotUnitsPerMM = 10000.0;

// A job whose coordinates do not fit the 32-bit integer units (beyond about ±214 m).
class EJobRangeError : public EVexaError {
 public:
  explicit EJobRangeError(const std::string& message) : EVexaError(message) {}
};

// A box in integer units; the sides in this order. Top is the largest y.
struct TCMXRect {
  std::int32_t Left = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int32_t Top = 0;
};

// Element of the node and point lists: 8 bytes, since a job holds millions of them.
struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// One subpath of the plot job: 104 bytes beside its lists, since a job holds millions.
struct TCMXOneRecord {
  std::int32_t ColorOut = 0;   // the shape's colour, 0x00BBGGRR
  std::int32_t ColorFill = 0;  // the same
  TCMXRect BoundBox;  // bounds of the last flattening
  std::int32_t NodeCount = 0;
  std::int32_t PointCount = 0;
  // Bezier control polygon A0, R0, L1, A1, R1, ..., A(n-1): segment s runs from Node[3s] to
  // Node[3s + 3] with control points Node[3s + 1] and Node[3s + 2]. Never changes after loading.
  std::vector<TPoint> Node;
  std::vector<TPoint> Point;  // the polyline (PointCount points), index from 0
  TCMXRect PointRect;  // bounds of Point, kept by UpdatePointRects
  double Length = 0;   // polyline length in mm when asked for, else 0
};
static_assert(sizeof(TCMXOneRecord) == 104);

// The plot job; Sbp holds SbpCount + 1 records, Sbp[0] unused.
struct TCMXRecords {
  std::int32_t SbpCount = 0;
  std::vector<TCMXOneRecord> Sbp;
};

// One colour group.
struct TCMXColorOneRec {
  std::int32_t Color = 0;
  std::int32_t ShapeCount = 0;
  std::vector<std::int32_t> Shape;  // record numbers in Shape[1..ShapeCount]; Shape[0] unused
  TCMXRect Rect;  // union of the members' PointRect
  bool Enable = true;
};

// The colour groups; Item holds Count + 1 groups, Item[0] unused.
struct TCMXColorOrder {
  std::int32_t Count = 0;
  std::vector<TCMXColorOneRec> Item;
};

// Work element of SimplifyRecord.
struct TTempPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool B = false;
};

// Declared companions of the plot job records; no operation uses them.
struct TCMXPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};
struct TCMXColorToLoad {
  std::int32_t Color = 0;
  std::int32_t PenWidth = 0;
};
struct TNd {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Type_ = 0;
};

// The process-wide plot job and its colour groups.
extern TCMXRecords PlotJob;
extern TCMXColorOrder ColorOrder;

// The point buffer of flattening: grows in steps of 1000 entries and is reused for every record
// (and every call); Count points are valid. Min/max are the bounds of the current record.
struct TFlatBuffer {
  std::vector<TPoint> Points;
  std::int32_t Count = 0;
  std::int32_t MinX = 2147483647;
  std::int32_t MinY = 2147483647;
  std::int32_t MaxX = -2147483647;
  std::int32_t MaxY = -2147483647;
  // Flattening parameters of the call.
  std::int32_t MaxDepth = 4;
  double Tolerance2 = 0;
  // Starts a new record: no points, bounds at their seeds (the buffer keeps its memory).
  void StartRecord();
};

// Clears PlotJob and fills it from CollectedJob: one record per curve subpath that has nodes
// (bound rectangles of other items are skipped), the records built on several cores. Returns
// true; throws EJobRangeError, leaving PlotJob empty, when a coordinate does not fit the 32-bit
// units.
bool LoadPlotJob();

// The plot job made while the collection reads (batch use): each shape's records are built on
// the thread that read the shape, so the collected shapes never all live at once.
class TPlotJobIntake final : public TShapeIntake {
 public:
  void Expect(std::size_t count) override;
  void Take(std::size_t index, TOneShapeData& shape) override;
  // The subpaths taken that are not curves (the bound rectangles of other items).
  std::int32_t NotCurves() const { return FNotCurves.load(); }
  // LoadPlotJob for the shapes taken: the same records in the same order, the same
  // EJobRangeError; the intake is empty afterwards.
  bool LoadPlotJob();

 private:
  // A shape's records until the job is loaded: its colour and each record's nodes.
  struct TShapeRecords {
    std::int32_t Color = 0;
    std::vector<std::vector<TPoint>> Nodes;
  };
  std::vector<TShapeRecords> FShapes;  // in shape order
  std::atomic<std::int32_t> FNotCurves{0};
  std::atomic<bool> FOutOfRange{false};
};

// Flattens record Index of PlotJob, or every record when Index < 0: the Bezier nodes become the
// polyline Point with its BoundBox (and Length in mm when WithLength). Returns false when there
// is nothing to flatten or on an error (records done so far keep their new points).
bool FlattenRecords(std::int32_t MaxDepth, double Tolerance2, bool WithLength, std::int32_t Index);

// The first record that FlattenRecords(..., -1) leaves alone: the first one that cannot be
// flattened, or SbpCount + 1.
std::int32_t FlattenedRecordsEnd();

// The rectangles of FlattenRecords(MaxDepth, 0, false, -1) and then UpdatePointRects, without
// the points: the records before FlattenedRecordsEnd get the BoundBox and PointRect of their
// flattened points and Length 0, the others the PointRect of their points; every record keeps
// the points it holds.
void FlattenRecordRects(std::int32_t MaxDepth);

// Appends one point to the buffer and widens its bounds.
void AddFlatPoint(TFlatBuffer& Buffer, std::int32_t X, std::int32_t Y);

// Recursive halving of the cubic P0..P3 (integer units) at depth; emits only the midpoints of
// the final pieces, never P0 or P3.
void SubdivideBezier(TFlatBuffer& Buffer, const TPoint& P0, const TPoint& P1, const TPoint& P2,
                     const TPoint& P3, std::int32_t Depth);

// Thins the polyline of record Index: points within the band V / 2 of a chord are dropped;
// the first and the last point are always kept.
void SimplifyRecord(std::int32_t Index, double V);

// FlattenRecords(MaxDepth, Tolerance2, false, Index) and then Times times SimplifyRecord(Index,
// V), with PointRect the bounds of the flattened points, as UpdatePointRects gives them: the
// flattened list is thinned where it is made and never stored. A thinned list gets Room points
// of room beyond its points. A record that cannot be flattened keeps its points, and its
// PointRect is theirs.
void FlattenAndThinRecord(std::int32_t Index, std::int32_t MaxDepth, double Tolerance2, double V,
                          std::int32_t Times, std::size_t Room);

// Squared distance in mm² of P from the line through A and B; 0 when A equals B.
double LineDistance2(const TPoint& P, const TPoint& A, const TPoint& B);

// Computes PointRect of every record anew (a record without points keeps the seeds
// Left = Bottom = 2147483647, Right = Top = -2147483647).
void UpdatePointRects();
// The same for one record.
void UpdatePointRect(TCMXOneRecord& rec);

// Rebuilds ColorOrder: one group per colour (ColorFill, or ColorOut when ColorFill is 0) in the
// order of first occurrence, with the union of the members' PointRect.
void BuildColorOrder();

}  // namespace vexa
