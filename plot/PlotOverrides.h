// Per-run replacements of Prepress settings (the command line's overrides): applied to the
// loaded parameters, never written into the profile.
#pragma once

#include <cstdint>
#include <optional>

#include "plot/PlotPLTGenerator.h"

namespace vexa {

// Each set field replaces the profile's value for one run.
struct TPlotOverrides {
  std::optional<std::int32_t> CurveQualityCombo;
  std::optional<std::int32_t> SortCombo;
  std::optional<std::int32_t> ChangeFirstPointCombo;
  std::optional<std::int32_t> ChangeFirstPointAngleCombo;
  std::optional<double> CloseCurveVal;       // mm; also switches the overlap on
  std::optional<std::int32_t> RollDownValue; // whole mm; also switches the roll-down on
  std::optional<bool> CropMark;
  std::optional<bool> Mirror;
};

// Puts the overrides into params with the corrections the profile's values get on loading, so
// an override and the same value stored in the profile give one result.
void ApplyPlotOverrides(TParameters& params, const TPlotOverrides& overrides);

}  // namespace vexa
