// The plot window's rules as functions of values.
#include "plot/PlotFormRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "geometry/NumberRules.h"
#include "platform/NumberText.h"
#include "ui/VexaDialogs.h"

namespace vexa {

// Lengths are compared first, which keeps std::equal from reading past the end of b. The casts to
// unsigned char matter because std::tolower is undefined for negative values, which a plain char
// can hold in non-ASCII names.
bool SameNameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int ChoiceIndex(std::span<const char* const> items, const std::string& value) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (SameNameNoCase(items[i], value) || value == std::to_string(i)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> PlotterChoices(const std::vector<std::string>& installedPrinters) {
  std::vector<std::string> list = installedPrinters;
  list.emplace_back(FilePlotterName);
  return list;
}

TCMXRect EnabledGroupsRect(const TCMXColorOrder& order) {
  TCMXRect r;
  bool any = false;
  // Groups are numbered from 1, so Item[0] is not part of the union.
  for (std::int32_t g = 1; g <= order.Count; ++g) {
    const TCMXColorOneRec& group = order.Item[static_cast<std::size_t>(g)];
    if (!group.Enable) continue;
    // The first enabled group seeds the rectangle. Starting from the zero rectangle would pull the
    // origin in: a lone group from 50000 to 90000 would get Left 0.
    if (!any) {
      r = group.Rect;
      any = true;
      continue;
    }
    r.Left = std::min(r.Left, group.Rect.Left);
    r.Right = std::max(r.Right, group.Rect.Right);
    r.Bottom = std::min(r.Bottom, group.Rect.Bottom);
    r.Top = std::max(r.Top, group.Rect.Top);
  }
  return r;
}

TJobPosition AlignPosition(int align, const TCMXRect& drawRect, double widthScale, double heightScale,
                           std::int32_t mediaWidth, std::int32_t mediaHeight, bool rotateAxis,
                           const TJobPosition& current) {
  const double ws = widthScale / 100;
  const double hs = heightScale / 100;
  // Whole mm of the scaled job, each side truncated first.
  const std::int64_t w = Trunc(static_cast<double>(Trunc(drawRect.Right * ws) - Trunc(drawRect.Left * ws)) / 10000);
  // Internal units are 0.0001 mm, so 10000 make one mm. A Top of 1234567 and Bottom of 0 at 50
  // percent give 617283 units and h = 61.
  const std::int64_t h = Trunc(static_cast<double>(Trunc(drawRect.Top * hs) - Trunc(drawRect.Bottom * hs)) / 10000);
  const std::int64_t mw = mediaWidth;
  const std::int64_t mh = mediaHeight;
  std::int64_t x = 0;
  std::int64_t y = 0;
  switch (align) {
    // With rotated axes the left and right choices swap edges: on 600 mm media a 100 mm wide job
    // gets x = 500 here, otherwise 0.
    case alLeftBottom: x = rotateAxis ? mw - w : 0; break;
    case alRightBottom: x = rotateAxis ? 0 : mw - w; break;
    case alCenter:
      x = Div<std::int64_t>(mw - w, 2);
      y = Div<std::int64_t>(mh - h, 2);
      break;
    case alLeftTop:
      x = rotateAxis ? mw - w : 0;
      y = mh - h;
      break;
    case alRightTop:
      x = rotateAxis ? 0 : mw - w;
      y = mh - h;
      break;
    case alCenterBottom: x = Div<std::int64_t>(mw - w, 2); break;
    // Both "no" and an unknown index end here and keep the current position without its fraction.
    default:
      x = Trunc(current.X);
      y = Trunc(current.Y);
      break;
  }
  TJobPosition p;
  // A job larger than the media gives a negative offset, which becomes 0: 600 mm media and a 700
  // mm job give -100 before the clamp.
  p.X = std::clamp(static_cast<double>(x), 0.0, PositionXMax);
  p.Y = std::clamp(static_cast<double>(y), 0.0, PositionYMax);
  return p;
}

double ScaleFromSize(double sizeMm, std::int64_t extent) {
  if (extent == 0) return 0;
  // The factor joins 10000 units per mm with 100 percent: 50 mm over an extent of 1000000 units
  // (100 mm) gives 50 percent.
  return sizeMm / static_cast<double>(extent) * 1000000;
}

// Inverse of ScaleFromSize: 50 percent of 1000000 units gives 50 mm.
double SizeFromScale(double scale, std::int64_t extent) { return scale / 100 * static_cast<double>(extent) / 10000; }

// The 0 that ScaleFromSize returns for an empty extent becomes 10 here.
double ClampLayoutScale(double scale) { return std::clamp(scale, LayoutScaleMin, LayoutScaleMax); }

void ApplyColorListChange(std::vector<bool>& ticks, std::size_t changedRow, TCMXColorOrder& order) {
  const std::size_t groups = static_cast<std::size_t>(std::max(order.Count, 0));
  // Rows missing from ticks are added as ticked, so the loops below can index every group.
  ticks.resize(groups + 1, true);
  bool differs = false;
  for (std::size_t g = 1; g <= groups; ++g) differs = differs || ticks[g] != order.Item[g].Enable;
  if (differs) {
    for (std::size_t g = 1; g <= groups; ++g) order.Item[g].Enable = ticks[g];
  }
  // A change of row 0 overrides every group row, including the states copied to the groups just
  // above.
  if (changedRow == 0) {
    for (std::size_t g = 1; g <= groups; ++g) {
      ticks[g] = ticks[0];
      order.Item[g].Enable = ticks[0];
    }
  } else {
    // A change of a group row makes row 0 follow: with two groups, unticking row 2 unticks row 0
    // and leaves row 1 alone.
    bool all = true;
    for (std::size_t g = 1; g <= groups; ++g) all = all && ticks[g];
    ticks[0] = all;
  }
}

std::vector<bool> ColorListTicks(const TCMXColorOrder& order) {
  // Row 0 starts ticked and is cleared by the first disabled group, so a job without groups shows
  // it ticked.
  std::vector<bool> ticks(1, true);
  for (std::int32_t g = 1; g <= order.Count; ++g) {
    ticks.push_back(order.Item[static_cast<std::size_t>(g)].Enable);
    ticks[0] = ticks[0] && ticks.back();
  }
  return ticks;
}

std::int32_t ClampUnitIndex(std::int32_t stored) {
  // The upper bound follows UnitItems. A unit added there also needs its case in UnitDivisor and
  // LengthDecimals, whose defaults treat it as mm.
  return std::clamp(stored, 0, static_cast<std::int32_t>(UnitItems.size()) - 1);
}

double UnitDivisor(std::int32_t unit) {
  switch (unit) {
    case 1: return 1000;
    case 2: return 25.4;
    default: return 1;
  }
}

int LengthDecimals(std::int32_t unit) {
  switch (unit) {
    case 1: return 3;
    case 2: return 2;
    default: return 0;
  }
}

// Five decimals of a metre are steps of 0.01 mm, the same as two decimals in mm.
int OverlapDecimals(std::int32_t unit) { return unit == 1 ? 5 : 2; }

std::string ColorListLength(std::int64_t length, std::int32_t unit) {
  // Dividing by 10 gives thousandths of a mm, which are cut to a whole number after the unit
  // change: 1234567 units show as 123.456 in mm and 0.123 in M.
  const double v = static_cast<double>(Trunc(static_cast<double>(length) / 10 / UnitDivisor(unit))) / 1000;
  return ShortestDecimalText(v);
}

namespace {

// Cuts to two decimals instead of rounding: 12.349 gives 12.34.
std::string Hundredths(double v) { return ShortestDecimalText(static_cast<double>(Trunc(v * 100)) / 100); }

}  // namespace

std::string ProfileDescription(const TParameters& p) {
  // The texts are taken by fixed position, so moving entries in this list changes the description.
  const std::vector<std::string>& t = ProgressTexts[1];
  std::string d;
  auto add = [&d](const std::string& part) { d += part + "; "; };
  if (p.ChangeFirstPointCombo == 1) add(t[12]);
  if (p.ChangeFirstPointCombo == 2) add(t[13]);
  if (p.SortCombo == 1) add(t[14] + " " + Hundredths(p.SortBlockHeight));
  if (p.SortCombo == 2) add(t[15] + " " + Hundredths(p.SortBlockHeight));
  if (p.CheckMedia) add(t[17]);
  if (p.DrawDots) add(t[18]);
  if (p.RollDown) add(t[19] + " " + Hundredths(p.RollDownValue));
  if (p.MarkPlot) d += t[20];
  if (p.CloseCurve) add(t[21] + " " + Hundredths(p.CloseCurveVal));
  return d;
}

}  // namespace vexa
