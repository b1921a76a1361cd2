// Plotter and profile settings edited the way the windows edit them.
#include "plot/PlotSettingsEdit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "platform/IniFile.h"
#include "plot/PlotSettingsKeys.h"

namespace vexa {

namespace {

// Reads, checks, changes and prints plotter and profile settings by walking the tables PlotterKeys
// and ProfileKeys, so no field needs code of its own here except the two scales and their lock.
// The templates branch on the kind of each table row and reach the field through its member
// pointer; the public functions bind them to one table. Loading clamps whatever the section held,
// while setting by text returns a reason, empty on success, and leaves the field as it was when it
// refuses.
template <typename T, std::size_t N>
void ClampFields(T& v, const std::array<TControlKey<T>, N>& keys) {
  for (const TControlKey<T>& k : keys) {
    if (const auto* n = std::get_if<TNumberKey<T>>(&k.Kind)) {
      double& x = v.*(n->Field);
      // std::clamp would hand NaN back unchanged, so NaN and both infinities go to Min: a
      // MediaWidth of 5000 becomes 3000, an infinite one 10.
      x = std::isfinite(x) ? std::clamp(x, n->Range.Min, n->Range.Max) : n->Range.Min;
    } else if (const auto* c = std::get_if<TChoiceKey<T>>(&k.Kind)) {
      std::int32_t& i = v.*(c->Field);
      // An index outside the items falls back to the first item, not the nearest: with three items
      // both -1 and 3 become 0.
      if (i < 0 || i >= static_cast<std::int32_t>(c->Items.size())) i = 0;
    }
  }
}

// The result points into the table itself, which lives as long as the program, so callers may keep
// it.
template <typename T, std::size_t N>
const TControlKey<T>* FindKey(const std::array<TControlKey<T>, N>& keys, const std::string& key) {
  for (const TControlKey<T>& k : keys) {
    if (SameNameNoCase(k.Key, key)) return &k;
  }
  return nullptr;
}

std::string RangeText(const TNumberRange& r) {
  return FloatToIniText(r.Min) + " .. " + FloatToIniText(r.Max);
}

// found is null only together with the unknown-key error, so a caller may follow it once the
// returned text is empty.
template <typename T, std::size_t N>
std::string SetField(T& v, const std::array<TControlKey<T>, N>& keys, const std::string& key,
                     const std::string& value, const TControlKey<T>*& found) {
  found = FindKey(keys, key);
  if (found == nullptr) {
    std::string known;
    for (const TControlKey<T>& k : keys) known += std::string(known.empty() ? "" : ", ") + k.Key;
    return "unknown key \"" + key + "\" (known: " + known + ")";
  }
  const std::string name = found->Key;
  if (const auto* s = std::get_if<std::string T::*>(&found->Kind)) {
    if (value.find_first_of("\r\n") != std::string::npos) return name + ": a value cannot hold a line break";
    v.**s = value;
  } else if (const auto* b = std::get_if<bool T::*>(&found->Kind)) {
    if (!ParseSettingBool(value, v.**b)) return name + ": \"" + value + "\" is not 1 or 0";
  } else if (const auto* n = std::get_if<TNumberKey<T>>(&found->Kind)) {
    double x = 0;
    if (!ParseSettingNumber(value, x)) return name + ": \"" + value + "\" is not a number";
    // Out of range is no error here: RollDownVal "2000" stores 1000. ParseSettingNumber has
    // already refused NaN, which clamp would let through.
    v.*(n->Field) = std::clamp(x, n->Range.Min, n->Range.Max);
  } else if (const auto* c = std::get_if<TChoiceKey<T>>(&found->Kind)) {
    const int i = ChoiceIndex(c->Items, value);
    if (i >= 0) {
      v.*(c->Field) = i;
      return std::string();
    }
    std::string items;
    for (std::size_t k = 0; k < c->Items.size(); ++k)
      items += std::string(k ? ", " : "") + std::to_string(k) + " " + c->Items[k];
    return name + ": \"" + value + "\" is none of " + items;
  }
  return std::string();
}

// Without described the text is the bare value; with it a number reads like "0.25 (0 .. 1)" and a
// choice adds its item, so that form is for display and SetField would refuse it for a number.
template <typename T, std::size_t N>
std::vector<TSettingText> FieldsText(const T& v, const std::array<TControlKey<T>, N>& keys, bool described) {
  std::vector<TSettingText> lines;
  for (const TControlKey<T>& k : keys) {
    std::string text;
    if (const auto* s = std::get_if<std::string T::*>(&k.Kind)) {
      text = v.**s;
    } else if (const auto* b = std::get_if<bool T::*>(&k.Kind)) {
      text = v.**b ? "1" : "0";
    } else if (const auto* n = std::get_if<TNumberKey<T>>(&k.Kind)) {
      text = FloatToIniText(v.*(n->Field));
      if (described) text += " (" + RangeText(n->Range) + ")";
    } else if (const auto* c = std::get_if<TChoiceKey<T>>(&k.Kind)) {
      const std::int32_t i = v.*(c->Field);
      text = std::to_string(i);
      // The settings may come here unclamped, so the index is checked before it reaches Items; a
      // bad one is printed as a bare number.
      if (described && i >= 0 && i < static_cast<std::int32_t>(c->Items.size()))
        text += std::string(" (") + c->Items[i] + ")";
    }
    lines.emplace_back(k.Key, text);
  }
  return lines;
}

}  // namespace

std::string SettingsNameError(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > MaxSettingsNameLength)
    return "the name is longer than " + std::to_string(MaxSettingsNameLength) + " characters";
  if (name.front() == ' ' || name.back() == ' ') return "the name begins or ends with a blank";
  for (const char ch : name) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters;
    // the cast lets UTF-8 names through.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return "the name holds a line break or another control character";
    if (ch == '[' || ch == ']' || ch == '=') return std::string("the name holds \"") + ch + "\"";
  }
  return std::string();
}

TPlotterSettings OptionsWindowSettings(const std::string& fileName, const std::string& printerName) {
  TPlotterSettings s = LoadPlotterSettings(fileName, printerName);
  ClampPlotterSettings(s);
  return s;
}

void ClampPlotterSettings(TPlotterSettings& settings) { ClampFields(settings, PlotterKeys); }

std::string SetPlotterKey(TPlotterSettings& settings, const std::string& key, const std::string& value) {
  const TControlKey<TPlotterSettings>* found = nullptr;
  const std::string error = SetField(settings, PlotterKeys, key, value, found);
  if (!error.empty()) return error;
  // Ticking the lock copies X into Y; while it is ticked each scale follows the other.
  const std::string name = found->Key;
  // This runs after SetField has clamped, so the copy is in range too: with the lock on,
  // ScaleFactorY "5" makes both scales 10. Clearing the lock copies nothing and both scales keep
  // their values.
  if (settings.ScaleFactorLock) {
    if (name == "ScaleFactorY")
      settings.ScaleFactorX = settings.ScaleFactorY;
    else if (name == "ScaleFactorX" || name == "ScaleFactorLock")
      settings.ScaleFactorY = settings.ScaleFactorX;
  }
  return std::string();
}

std::vector<TSettingText> PlotterSettingsText(const TPlotterSettings& settings, bool described) {
  return FieldsText(settings, PlotterKeys, described);
}

TPlotProfile PrepressSettings(const std::string& fileName, const std::string& profileName) {
  TPlotProfile p = LoadProfile(fileName, profileName);
  ClampProfile(p);
  return p;
}

void ClampProfile(TPlotProfile& profile) { ClampFields(profile, ProfileKeys); }

std::string SetProfileKey(TPlotProfile& profile, const std::string& key, const std::string& value) {
  const TControlKey<TPlotProfile>* found = nullptr;
  return SetField(profile, ProfileKeys, key, value, found);
}

std::vector<TSettingText> ProfileText(const TPlotProfile& profile) { return FieldsText(profile, ProfileKeys, true); }

bool SplitSetting(const std::string& text, TSettingText& setting) {
  // Only the first "=" splits, so the value may hold more of them: "HPGLIN=A=1" gives "HPGLIN" and
  // "A=1". Blanks around it are kept.
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  setting = {text.substr(0, eq), text.substr(eq + 1)};
  return true;
}

bool ParseSettingNumber(const std::string& text, double& value) {
  std::string t = text;
  std::replace(t.begin(), t.end(), ',', '.');
  const char* begin = t.data();
  // std::from_chars takes no leading plus, so it is stepped over; a lone "+" then leaves nothing
  // to parse and is refused.
  if (!t.empty() && t[0] == '+') ++begin;
  double v = 0;
  const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
  // The whole text must be used up: "1,000.5" has become "1.000.5", where parsing stops at the
  // second point. The finite test is needed because from_chars accepts "inf" and "nan". value is
  // written only after all tests pass.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseSettingBool(const std::string& text, bool& value) {
  for (const char* yes : {"1", "true", "yes", "on"}) {
    if (SameNameNoCase(text, yes)) {
      value = true;
      return true;
    }
  }
  for (const char* no : {"0", "false", "no", "off"}) {
    if (SameNameNoCase(text, no)) {
      value = false;
      return true;
    }
  }
  return false;
}

}  // namespace vexa
