// Cut order and start points: which records of the plot job are cut and in which order, where
// each closed record starts, and the closing overlap. Works on the process-wide PlotJob,
// ColorOrder, CutOrder, PlotParams, PlotLayout and JobRect; coordinates in 0.0001 mm.
#pragma once

#include <cstdint>
#include <vector>

#include "host/PlotCMXLoader.h"
#include "plot/PlotPLTGenerator.h"

namespace vexa {

// One link of the optimisation ring: storage position and record of the linked entry, whether
// the link was made by a relocation (locked), and the travel distance along it in mm.
struct TGreedRec {
  std::int32_t ShN = 0;
  std::int32_t CMX = 0;
  bool Locked = false;
  double Dist = 0;
};

// One ring entry: the entry itself and its two neighbours.
struct TGreedOrder {
  TGreedRec Curr;
  TGreedRec Prev;
  TGreedRec Next;
};

// Bands of this many records or more keep their greedy order (the relocation is quadratic).
inline constexpr std::int32_t RelocationLimit = 400;

// Set when the last SortCutOrder built an order that failed its final check (CutOrder kept).
extern bool SortFailed;

// Resets the run state (StartPD, SortFailed, JobRect), sets PlotParams.CurveQualityVal from the
// quality combo and fills CutOrder with the records of the enabled colour groups.
void InitCutOrder();

// Reorders CutOrder by PlotParams.SortCombo with the band height PlotLayout.BlockHeight
// (internal units); needs JobRect of the normalised job. Record indexes only, no point copies.
void SortCutOrder();

// Travel in mm from the last point of record a to the first point of record b (not symmetric).
double TravelDistance(std::int32_t a, std::int32_t b);

// True when the record's first and last points are equal (a record without points is not).
bool IsClosedRecord(const TCMXOneRecord& record);

// Moves the start of every closed ordered record by PlotParams.ChangeFirstPointCombo (by angle,
// with the shift half way along the first segment; or by distance). Rewrites points in place.
void ChooseStartPoints();

// True when ChooseStartPoints or AddClosingOverlap will append points to closed records with
// the current PlotParams and PlotLayout (a start shift by angle, or a closing overlap).
bool StartPointsAppend();
// Fits a record's point list to its points plus, with appends, room for the few points
// ChooseStartPoints and AddClosingOverlap append (so that they do not move the list again): the
// larger list of the flattening before the thinning is not kept through the run.
void FitPointRoom(TCMXOneRecord& record, bool appends);
// The room FitPointRoom leaves beyond the points.
std::size_t PointRoom(bool appends);

// Appends the closing overlap (PlotParams.CloseCurveVal mm) to every closed ordered record when
// PlotParams.CloseCurve is set and PlotLayout.PassCount is at most 1.
void AddClosingOverlap();

// The greedy chain of one band: members are record indexes in band order; (px, py) is the
// current position, left at the last point of the last choice. Returns the chain. Picks the
// member whose first point is nearest (squared distance in internal units, doubles), the later
// member on equal distance, through a k-d tree.
std::vector<std::int32_t> GreedyChain(const std::vector<std::int32_t>& members, std::int64_t& px,
                                      std::int64_t& py);

// The ring of a greedy chain, relocated when it has fewer than RelocationLimit entries, read
// back from storage entry 0. Chains of at most two records come back unchanged.
std::vector<std::int32_t> OptimizeRing(const std::vector<std::int32_t>& chain);

}  // namespace vexa
