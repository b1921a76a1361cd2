// The plot window's rules as functions of values: the choice lists, the seven alignments, the
// size and scale edits, the colour list, the unit change and the profile description. The
// window and the batch front end both call them, so each rule exists once.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/PlotCMXLoader.h"
#include "plot/PlotPLTGenerator.h"

namespace vexa {

// Items of the window's choice lists, in list order (the stored indexes).
inline constexpr std::array<const char*, 7> AlignItems{"Left bottom", "Right bottom", "Center", "Left top",
                                                      "Right top",   "no",           "Center bottom"};
inline constexpr std::array<const char*, 5> CurveQualityItems{"high", "good", "normal", "bad", "draft"};
inline constexpr std::array<const char*, 3> SortItems{"no", "block", "block with optimization"};
inline constexpr std::array<const char*, 3> FirstPointItems{"no changes", "by angle", "by distance"};
inline constexpr std::array<const char*, 3> FirstPointAngleItems{"Auto", "0", "90"};
inline constexpr std::array<const char*, 2> CropMarkItems{"no", "Roland GX"};
inline constexpr std::array<const char*, 3> UnitItems{"mm", "M", "inch"};

// True when two names differ at most in the case of ASCII letters (how sections and choice
// items are matched).
bool SameNameNoCase(const std::string& a, const std::string& b);

// The index of a choice given by its item text (any case) or its index; -1 for neither.
int ChoiceIndex(std::span<const char* const> items, const std::string& value);

// Alignment indexes of AlignItems.
enum TAlignChoice : int {
  alLeftBottom = 0,
  alRightBottom = 1,
  alCenter = 2,
  alLeftTop = 3,
  alRightTop = 4,
  alNo = 5,
  alCenterBottom = 6,
};

// The plotter list of the plot window: the installed printers in spooler order, then "FILE".
inline constexpr const char* FilePlotterName = "FILE";
std::vector<std::string> PlotterChoices(const std::vector<std::string>& installedPrinters);

// Ranges of the plot window's layout fields (mm and percent).
inline constexpr double PositionXMax = 2000;
inline constexpr double PositionYMax = 20000;
inline constexpr double LayoutScaleMin = 10;
inline constexpr double LayoutScaleMax = 200;
inline constexpr double RollDownValueMax = 25000;

// A job position on the media in mm.
struct TJobPosition {
  double X = 0;
  double Y = 0;
};

// Union of the Rect of the enabled colour groups; all four sides 0 when none is enabled.
TCMXRect EnabledGroupsRect(const TCMXColorOrder& order);

// The position an alignment choice gives the job of rectangle drawRect (internal units) at the
// layout scales (percent) on the media (whole mm); "no" keeps current truncated to whole mm.
// The result is clamped to the position fields' ranges.
TJobPosition AlignPosition(int align, const TCMXRect& drawRect, double widthScale, double heightScale,
                           std::int32_t mediaWidth, std::int32_t mediaHeight, bool rotateAxis,
                           const TJobPosition& current);

// The size edits: the scale (percent) a size in mm gives over an extent in internal units, and
// the size in mm a scale gives. An empty extent gives a scale of 0.
double ScaleFromSize(double sizeMm, std::int64_t extent);
double SizeFromScale(double scale, std::int64_t extent);
// A layout scale as its field holds it.
double ClampLayoutScale(double scale);

// The colour list: ticks[0] is row 0 (the whole job), ticks[g] the row of group g. After the
// user changed row changedRow, applies the list's rule to the rows and to the groups' Enable.
void ApplyColorListChange(std::vector<bool>& ticks, std::size_t changedRow, TCMXColorOrder& order);
// The list's rows as the groups stand: row 0 ticked when every group is enabled.
std::vector<bool> ColorListTicks(const TCMXColorOrder& order);

// The unit index of the window (0 mm, 1 M, 2 inch) from a stored value: negative gives 0, too
// large the last unit.
std::int32_t ClampUnitIndex(std::int32_t stored);
// Divisor from mm to the unit, decimals of the length fields and of the overlap field.
double UnitDivisor(std::int32_t unit);
int LengthDecimals(std::int32_t unit);
int OverlapDecimals(std::int32_t unit);
// A length in internal units as the colour list shows it in the unit (three decimals, cut).
std::string ColorListLength(std::int64_t length, std::int32_t unit);

// The profile description shown under the profile list.
std::string ProfileDescription(const TParameters& params);

}  // namespace vexa
