// Per-run replacements of Prepress settings.
#include "plot/PlotOverrides.h"

namespace vexa {

// An override that is not set leaves the parameter as it was.
void ApplyPlotOverrides(TParameters& p, const TPlotOverrides& o) {
  if (o.CurveQualityCombo) p.CurveQualityCombo = *o.CurveQualityCombo;
  if (o.SortCombo) p.SortCombo = *o.SortCombo;
  if (o.ChangeFirstPointCombo) p.ChangeFirstPointCombo = *o.ChangeFirstPointCombo;
  if (o.ChangeFirstPointAngleCombo) p.ChangeFirstPointAngleCombo = *o.ChangeFirstPointAngleCombo;
  // Giving a value also switches its option on, as with the roll-down below.
  if (o.CloseCurveVal) {
    p.CloseCurve = true;
    p.CloseCurveVal = *o.CloseCurveVal;
  }
  if (o.RollDownValue) {
    p.RollDown = true;
    p.RollDownValue = *o.RollDownValue;
  }
  if (o.CropMark) p.CropMark = *o.CropMark ? 1 : 0;
  if (o.Mirror) p.Mirror = *o.Mirror;
  // The correction runs last so that it also covers the values just replaced.
  CorrectPlotParameters(p);
}

}  // namespace vexa
