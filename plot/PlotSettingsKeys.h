// The plotter and profile keys in window order, each with the field that holds it and, for a
// number or a choice, the range or items of its control. Loading, saving and editing share it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "plot/PlotFormRules.h"
#include "plot/PlotPLTGenerator.h"
#include "plot/PlotSettingsEdit.h"

namespace vexa {

// Describes each setting as a row of data, so that generic code can load, clamp, set or print it
// without naming the field. A row joins the key text to a pointer to member, plus a range or item
// list where the kind needs one. Code walks a table, asks the variant which kind a row holds and
// applies the member pointer to the settings object at hand; the tables hold no values themselves.
template <typename T>
struct TNumberKey {
  double T::*Field;
  TNumberRange Range;
};

template <typename T>
struct TChoiceKey {
  // The stored number is a position in Items, so reordering the items changes what saved settings
  // mean. The span owns nothing: the item array must outlive the table.
  std::int32_t T::*Field;
  std::span<const char* const> Items;
};

// One control: its key and what it holds.
template <typename T>
struct TControlKey {
  const char* Key;
  // ClampFields, SetField and FieldsText test these kinds in chains without a final else, so a new
  // kind needs a branch in each or is passed over silently.
  std::variant<std::string T::*, bool T::*, TNumberKey<T>, TChoiceKey<T>> Kind;
};

// The count must grow with each added row: too small does not compile, too large leaves rows with
// a null Key. SetPlotterKey compares the scale and lock keys by exact spelling, so renaming one
// here must be matched there.
inline const std::array<TControlKey<TPlotterSettings>, 17> PlotterKeys{{
    {"KnifeOffset", TNumberKey<TPlotterSettings>{&TPlotterSettings::KnifeOffset, KnifeOffsetRange}},
    {"MediaWidth", TNumberKey<TPlotterSettings>{&TPlotterSettings::MediaWidth, MediaWidthRange}},
    {"MediaHeight", TNumberKey<TPlotterSettings>{&TPlotterSettings::MediaHeight, MediaHeightRange}},
    {"MediaHeightAuto", &TPlotterSettings::MediaHeightAuto},
    {"ScaleFactorX", TNumberKey<TPlotterSettings>{&TPlotterSettings::ScaleFactorX, ScaleCompensationRange}},
    {"ScaleFactorY", TNumberKey<TPlotterSettings>{&TPlotterSettings::ScaleFactorY, ScaleCompensationRange}},
    {"ScaleFactorLock", &TPlotterSettings::ScaleFactorLock},
    {"RotateAxis", &TPlotterSettings::RotateAxis},
    {"UseLINTEL", &TPlotterSettings::UseLINTEL},
    {"HPGLIN", &TPlotterSettings::HPGLIN},
    {"HPGLPU", &TPlotterSettings::HPGLPU},
    {"HPGLPD", &TPlotterSettings::HPGLPD},
    {"HPGLEND", &TPlotterSettings::HPGLEND},
    {"HPGLDEV", &TPlotterSettings::HPGLDEV},
    {"HPGLTERM", &TPlotterSettings::HPGLTERM},
    {"OneComandPerCurve", &TPlotterSettings::OneComandPerCurve},
    {"WriteEndOnRollDown", &TPlotterSettings::WriteEndOnRollDown},
}};

inline const std::array<TControlKey<TPlotProfile>, 14> ProfileKeys{{
    {"CurveQualityCombo", TChoiceKey<TPlotProfile>{&TPlotProfile::CurveQualityCombo, CurveQualityItems}},
    {"SortCombo", TChoiceKey<TPlotProfile>{&TPlotProfile::SortCombo, SortItems}},
    {"SortBlockHeight", TNumberKey<TPlotProfile>{&TPlotProfile::SortBlockHeight, SortBlockHeightRange}},
    {"ChangeFirstPointCombo", TChoiceKey<TPlotProfile>{&TPlotProfile::ChangeFirstPointCombo, FirstPointItems}},
    {"ChangeFirstPointAngleCombo",
     TChoiceKey<TPlotProfile>{&TPlotProfile::ChangeFirstPointAngleCombo, FirstPointAngleItems}},
    {"CloseCurve", &TPlotProfile::CloseCurve},
    {"CloseCurveVal", TNumberKey<TPlotProfile>{&TPlotProfile::CloseCurveVal, CloseCurveValRange}},
    {"CheckMedia", &TPlotProfile::CheckMedia},
    {"DrawDots", &TPlotProfile::DrawDots},
    {"MarkPlot", &TPlotProfile::MarkPlot},
    {"RollDown", &TPlotProfile::RollDown},
    {"RollDownVal", TNumberKey<TPlotProfile>{&TPlotProfile::RollDownVal, RollDownValRange}},
    {"CropMarkCB", TChoiceKey<TPlotProfile>{&TPlotProfile::CropMarkCB, CropMarkItems}},
    {"Mirror", &TPlotProfile::Mirror},
}};

}  // namespace vexa
