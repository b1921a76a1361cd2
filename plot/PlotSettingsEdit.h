// Plotter and profile settings edited the way the windows edit them: every key with the range
// of its control, the scale lock of the options window, and the rules for section names. The
// options window, the plot window's Prepress tab and the command line share these.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plot/PlotPLTGenerator.h"

namespace vexa {

// The range of a numeric control.
struct TNumberRange {
  double Min;
  double Max;
};

// Options window (plotter section).
inline constexpr TNumberRange KnifeOffsetRange{0, 1};
inline constexpr TNumberRange MediaWidthRange{10, 3000};
inline constexpr TNumberRange MediaHeightRange{10, 25000};
inline constexpr TNumberRange ScaleCompensationRange{10, 1000};
// Prepress tab (profile section).
inline constexpr TNumberRange SortBlockHeightRange{0, 1000};
inline constexpr TNumberRange CloseCurveValRange{0, 5};
inline constexpr TNumberRange RollDownValRange{0, 1000};

// Longest plotter or profile name accepted (bytes).
inline constexpr std::size_t MaxSettingsNameLength = 127;

// Why a plotter or profile name cannot name a section, or empty when it can: empty names,
// names with blanks at their ends, brackets, "=", control characters or more than
// MaxSettingsNameLength bytes would not read back as the same section.
std::string SettingsNameError(const std::string& name);

// A key and its value in the text form of the file ("KnifeOffset", "0.25").
using TSettingText = std::pair<std::string, std::string>;

// The options window's controls loaded from a plotter section (the window's defaults for
// missing keys), each clamped to its control's range.
TPlotterSettings OptionsWindowSettings(const std::string& fileName, const std::string& printerName);
// Clamps every number to its control's range.
void ClampPlotterSettings(TPlotterSettings& settings);
// Sets one control by key, as typing into it would: numbers are clamped, the scale lock copies
// the scales. Returns the reason when the key or the value is not accepted, else empty.
std::string SetPlotterKey(TPlotterSettings& settings, const std::string& key, const std::string& value);
// Every key of the options window with its value, in the window's order.
std::vector<TSettingText> PlotterSettingsText(const TPlotterSettings& settings);

// The Prepress controls loaded from a profile section (the tab's defaults for missing keys),
// each clamped to its control's range (a combo index to its items).
TPlotProfile PrepressSettings(const std::string& fileName, const std::string& profileName);
void ClampProfile(TPlotProfile& profile);
// Sets one Prepress control by key; a combo takes its index or its item text.
std::string SetProfileKey(TPlotProfile& profile, const std::string& key, const std::string& value);
// Every key of the Prepress tab with its value; combos add their item text in brackets.
std::vector<TSettingText> ProfileText(const TPlotProfile& profile);

// Splits "KEY=VALUE" at the first "="; false when there is none or the key is empty.
bool SplitSetting(const std::string& text, TSettingText& setting);

// A number as the settings files hold it ("." or "," as separator); false for anything else.
bool ParseSettingNumber(const std::string& text, double& value);
// "1", "0", "true", "false", "yes", "no", "on", "off" (any case); false for anything else.
bool ParseSettingBool(const std::string& text, bool& value);

}  // namespace vexa
