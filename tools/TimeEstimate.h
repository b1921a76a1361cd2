// Cutting time and cost of a shape list: the plotter model (speed grows with the move length,
// slows down in bends, loses time at corners) and the laser model (constant speeds), and the
// texts the time and cost window shows. No windows here: the window fills TTimeEstimateOptions
// from its option grid by variable name and shows what DisplayEstimate returns.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/VexaGeometry.h"

namespace vexa {

class TVexaShapes;
class TVexaOneShape;
class TVexaOneSegment;

// The option values of the time and cost grid, one field per grid variable, grid defaults.
struct TTimeEstimateOptions {
  double etCost = 100;   // price per hour
  int CalcMethod = 0;    // 0 plotter model, anything else the laser model
  double etUSK = 1;      // plotter: carriage up factor
  double etDSK = 1;      // plotter: carriage down factor
  double etOFF = 0.3;    // plotter: knife offset, mm
  double etUD = 0.15;    // plotter: up/down time per path, s
  double etLD = 20;      // laser: tool speed, cm/s
  double etLU = 20;      // laser: tool up speed, cm/s
  double etLUD = 1;      // laser: up/down time per path, s
};

// The option values read from the grid by variable name (GF for numbers, GI for the method).
TTimeEstimateOptions TimeEstimateOptionsFromGrid(const std::function<double(const std::string&)>& GF,
                                                 const std::function<int(const std::string&)>& GI);

// The grid rows of each model: the chosen model's rows are shown, the other's hidden.
inline constexpr std::array<const char*, 4> PlotterModelVariables{"etUSK", "etDSK", "etOFF", "etUD"};
inline constexpr std::array<const char*, 3> LaserModelVariables{"etLD", "etLU", "etLUD"};

// What one estimate produces; every field is 0 after an estimate that failed.
struct TTimeEstimateResult {
  double T_total = 0;               // seconds
  double LengthDown = 0;            // total length of the paths, mm
  double LengthUp = 0;              // total length of the moves between paths, mm
  std::int32_t TotalPathCount = 0;  // paths of all shapes, empty ones included
  double T_hour = 0;                // whole hours of T_total
  double T_min = 0;                 // whole minutes after the hours
  double T_sec = 0;                 // whole seconds after the minutes
  double T_efficiency = 0;          // productive share, whole percent
  double T_area = 0;                // area of the list's bound box, mm2
};

// Hooks of the plotter model for a window: the progress position (0 to 100) and a chance to
// process pending window messages every tenth path. Both may be empty.
struct TEstimateProgress {
  std::function<void(int position)> OnProgress;
  std::function<void()> OnProcessMessages;
};

// Speed of the carriage over a move of L mm, mm/s; approaches 400 for long moves.
double TravelSpeed(double L);
// Knife speed in a bend whose measure (twice the radius of curvature) is D mm, mm/s.
double BendSpeed(double D);
// Change of the tangent direction of curve segment s over its tenth i (1 to 10), radians.
double BezierTurnAngle(const TVexaOneSegment& s, int i);

// The plotter model. Approximates the list (depth 4, tolerance 0.001) and fills every result
// but T_area. False, with the results left as they were, when there is no path or the
// estimate fails. approximated: the list was approximated so and not changed since (as the
// collector leaves it), and is not approximated again.
bool PlotterTimeEstimate(TVexaShapes& shapes, const TTimeEstimateOptions& options,
                         TTimeEstimateResult& result, const TEstimateProgress* progress = nullptr,
                         bool approximated = false);
// The laser model, same contract.
bool LaserTimeEstimate(TVexaShapes& shapes, const TTimeEstimateOptions& options,
                       TTimeEstimateResult& result, bool approximated = false);
// One estimate as the window runs it: results reset, the model CalcMethod chooses, then T_area.
// A failed estimate gives a result of all zeros.
TTimeEstimateResult EstimateTimeAndCost(TVexaShapes& shapes, const TTimeEstimateOptions& options,
                                        const TEstimateProgress* progress = nullptr, bool approximated = false);

// What one shape adds to an estimate: measured on any thread, added in list order.
struct TEstimateShapeTerms {
  // A path with segments: where it starts and ends, and its length.
  struct TPathEnds {
    TNodeSimple Start;
    TNodeSimple End;
    double Length = 0;
  };
  std::int64_t PathCount = 0;     // every path, empty ones included
  std::vector<TPathEnds> Paths;   // the paths with segments, in order
  std::vector<double> Down;       // plotter: the knife's time terms, in order of addition
  std::vector<double> Corners;    // plotter: the corners' time terms, in order of addition
};

// The terms of an approximated shape for the plotter model (Plotter) or the laser model.
void MeasureEstimateShape(TVexaOneShape& shape, bool Plotter, TEstimateShapeTerms& terms);

// The sums of one estimate: every shape's terms added in list order, then the result.
class TEstimateSums {
 public:
  // progress and its total of paths only for the plotter model.
  TEstimateSums(bool Plotter, const TEstimateProgress* progress = nullptr, std::int64_t progressPaths = 0);
  void Add(const TEstimateShapeTerms& terms);
  // Paths added so far, empty ones included, at most INT32_MAX.
  std::int32_t PathTotal() const;
  // The model's results into result (T_area aside) with the pen starting at the box's lower
  // left corner; false, result as it was, when there is no path or the numbers are unusable.
  bool Finish(const TRectDbl& box, const TTimeEstimateOptions& options, TTimeEstimateResult& result) const;

 private:
  void Report(int position) const;
  bool FPlotter;
  const TEstimateProgress* FProgress;
  double FProgressBase;
  std::int64_t FReported = 0;  // paths with segments seen (the progress counter)
  std::int64_t FPaths = 0;
  bool FStarted = false;
  TNodeSimple FFirstStart;     // start of the first path with segments
  TNodeSimple FPen;            // where the next move begins
  std::vector<double> FMoves;  // length of every move after the first, in order
  double FDown = 0, FCorners = 0, FLengthDown = 0;
};

// Area of a list's bound box, mm2.
double BoundBoxArea(const TRectDbl& box);
// Total price of T_total seconds at etCost per hour (a cost of 0 or less counts as 1e-100).
double TotalPrice(double etCost, double T_total);
// "<price per square metre, truncated to cents> $/m2"; an area below 1e-10 m2 counts as 1e-10.
std::string PricePerSquareMetreText(double etPrice, double T_area);
// "1h. 5m. 9s. " (with the trailing blank).
std::string TimeText(const TTimeEstimateResult& result);
// "49%".
std::string EfficiencyText(const TTimeEstimateResult& result);
// True when the efficiency row is shown on red (below 50 %).
bool EfficiencyIsLow(const TTimeEstimateResult& result);

// The rows of the window after an estimate.
struct TTimeEstimateDisplay {
  std::string EditTime;         // caption of the time row
  std::string EditEfficiency;   // value of the efficiency row
  bool EfficiencyRed = false;   // efficiency row on a red background
  double etPrice = 0;           // total price
  std::string EditPerHour;      // price per square metre of the bound box
};
TTimeEstimateDisplay DisplayEstimate(const TTimeEstimateResult& result, double etCost);

// Shortest decimal text of a value that reads back as the same double ("5", "0.15", "1e+20").
std::string FloatToText(double value);

}  // namespace vexa
