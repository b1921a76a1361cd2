// Plot parameters: loading with defaults and clamps, plotter and profile sections, presets.
#include <algorithm>
#include <array>
#include <type_traits>
#include <variant>

#include "platform/IniFile.h"
#include "platform/VexaRoot.h"
#include "plot/PlotPLTGenerator.h"
#include "plot/PlotSettingsKeys.h"

namespace vexa {

// Turns INI sections into the settings a plot runs with, and writes edited settings back. One
// section per printer name sits in the plotter file and one per profile name in the profile file;
// LoadPlotParameters joins the two into one TParameters and passes it through
// CorrectPlotParameters before returning. The option structures take another path: key tables
// drive LoadFields and SaveFields, so loading and saving share one list of keys. Each function
// opens the named file for itself and keeps no handle, so the state shared between calls is the
// files plus PlotParams, which the two-argument LoadPlotParameters fills.
TParameters PlotParams;

std::string PlotterIniPath() { return RootPath("ini/AI/Plot/DARED4.ini"); }
std::string ProfileIniPath() { return RootPath("ini/AI/Plot/RIVOPROFILESR4.ini"); }
std::string ManufacturerIniPath() { return RootPath("ini/AI/Plot/RIVO_manuf.ini"); }
std::string PlotConfIniPath() { return RootPath("ini/AI/Plot/confR4.ini"); }
std::string PltFilePath() { return RootPath("temp/temp.plt"); }

// Returns the paths that failed to read, in the order plotter, profile, configuration; an empty
// result means none of these three failed. The manufacturer file is not among those checked.
std::vector<std::string> UnreadablePlotSettings() {
  std::vector<std::string> files;
  for (const std::string& f : {PlotterIniPath(), ProfileIniPath(), PlotConfIniPath()})
    if (TMemIniFile(f).Unreadable()) files.push_back(f);
  return files;
}

namespace {

// Gives a section name that is never empty: "" becomes a single space, and other names pass
// through unchanged.
std::string NonEmpty(const std::string& name) { return name.empty() ? std::string(" ") : name; }

constexpr const char* CommonSection = "COMMON";

// Calls f(key, field) for every key, grouped the way a section is written: texts, choices,
// numbers, then switches, each group in window order.
template <typename T, std::size_t N, typename F>
void ForEachStoredField(const std::array<TControlKey<T>, N>& keys, F f) {
  // Walks the whole table once per kind. The field argument picks the member pointer out of the
  // variant, or gives null when the key is of another kind, and null members are skipped. Since
  // each pass has its own pointer type, f is instantiated per type and can choose its INI call at
  // compile time. A table of switch A, text B, number C, text D is visited as B, D, C, A.
  const auto pass = [&](auto field) {
    for (const TControlKey<T>& k : keys)
      if (const auto member = field(k.Kind)) f(k.Key, member);
  };
  using TKind = decltype(TControlKey<T>::Kind);
  pass([](const TKind& kind) {
    const auto* s = std::get_if<std::string T::*>(&kind);
    return s ? *s : nullptr;
  });
  pass([](const TKind& kind) {
    const auto* c = std::get_if<TChoiceKey<T>>(&kind);
    return c ? c->Field : nullptr;
  });
  pass([](const TKind& kind) {
    const auto* n = std::get_if<TNumberKey<T>>(&kind);
    return n ? n->Field : nullptr;
  });
  pass([](const TKind& kind) {
    const auto* b = std::get_if<bool T::*>(&kind);
    return b ? *b : nullptr;
  });
}

// Reads every key; a missing key keeps the value of current, and a combo keeps its index when
// the stored text is not a whole number.
template <typename T, std::size_t N>
T LoadFields(const std::string& fileName, const std::string& section, const std::array<TControlKey<T>, N>& keys,
             const T& current) {
  const TMemIniFile ini(fileName);
  // Starts from T's own defaults, not from a copy of current. A member without an entry in keys
  // therefore comes back with its default, whatever current held.
  T r;
  // The member's type selects the reader. Whatever is not text, double or bool is read as an
  // integer, which is how a combo's index arrives here.
  ForEachStoredField(keys, [&](const char* key, auto member) {
    using V = std::remove_reference_t<decltype(r.*member)>;
    if constexpr (std::is_same_v<V, std::string>)
      r.*member = ini.ReadString(section, key, current.*member);
    else if constexpr (std::is_same_v<V, double>)
      r.*member = ini.ReadFloat(section, key, current.*member);
    else if constexpr (std::is_same_v<V, bool>)
      r.*member = ini.ReadBool(section, key, current.*member);
    else
      r.*member = ini.ReadInteger(section, key, current.*member);
  });
  return r;
}

// Writes every key and writes the file back.
template <typename T, std::size_t N>
bool SaveFields(const std::string& fileName, const std::string& section, const std::array<TControlKey<T>, N>& keys,
                const T& v) {
  TMemIniFile ini(fileName);
  // v is const, so v.*member has a const type. The const must be stripped before the comparisons;
  // otherwise none would match and texts would fall through to WriteInteger.
  ForEachStoredField(keys, [&](const char* key, auto member) {
    using V = std::remove_cv_t<std::remove_reference_t<decltype(v.*member)>>;
    if constexpr (std::is_same_v<V, std::string>)
      ini.WriteString(section, key, v.*member);
    else if constexpr (std::is_same_v<V, double>)
      ini.WriteFloat(section, key, v.*member);
    else if constexpr (std::is_same_v<V, bool>)
      ini.WriteBool(section, key, v.*member);
    else
      ini.WriteInteger(section, key, v.*member);
  });
  // The result is that of writing the file, so a caller learns here whether the save succeeded.
  return ini.UpdateFile();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void LoadPlotParameters(TParameters& p, const std::string& plotterIni, const std::string& profileIni,
                        const std::string& printerName, const std::string& profileName) {
  // The stored names are the ones used as section names below, so an empty argument is looked up
  // under a single space.
  p.PrinterName = NonEmpty(printerName);
  p.ProfileName = NonEmpty(profileName);

  {
    const TMemIniFile ini(plotterIni);
    const std::string& s = p.PrinterName;
    p.HPGL.IN_ = ini.ReadString(s, "HPGLIN", "IN;");
    p.HPGL.PU = ini.ReadString(s, "HPGLPU", "PU");
    p.HPGL.PD = ini.ReadString(s, "HPGLPD", "PD");
    p.HPGL.END_ = ini.ReadString(s, "HPGLEND", "");
    // An absent device text is read as empty here and becomes a single space in
    // CorrectPlotParameters.
    p.HPGL.DEV = ini.ReadString(s, "HPGLDEV", "");
    p.HPGL.TERM = ini.ReadString(s, "HPGLTERM", ";");
    p.MediaWidth = ini.ReadInteger(s, "MediaWidth", 1000);
    p.MediaHeight = ini.ReadInteger(s, "MediaHeight", 1000);
    p.MediaHeightAuto = ini.ReadBool(s, "MediaHeightAuto", false);
    p.SaveToFile = ini.ReadBool(s, "SaveToFile", false);
    p.KnifeOffset = ini.ReadFloat(s, "KnifeOffset", 0);
    p.ScaleFactorX = ini.ReadFloat(s, "ScaleFactorX", 100);
    p.ScaleFactorY = ini.ReadFloat(s, "ScaleFactorY", 100);
    // The lock defaults to on, which affects sections that lack the key: with only
    // ScaleFactorY=120 stored, X defaults to 100 and the correction then sets Y to 100 as well.
    p.ScaleFactorLock = ini.ReadBool(s, "ScaleFactorLock", true);
    p.RotateAxis = ini.ReadBool(s, "RotateAxis", true);
    p.UseLINTEL = ini.ReadBool(s, "UseLINTEL", false);
    p.WriteEndOnRollDown = ini.ReadBool(s, "WriteEndOnRollDown", false);
    p.OneComandPerCurve = ini.ReadBool(s, "OneComandPerCurve", false);
  }
  {
    const TMemIniFile ini(profileIni);
    const std::string& s = p.ProfileName;
    p.CurveQualityCombo = ini.ReadInteger(s, "CurveQualityCombo", 1);
    p.ChangeFirstPointCombo = ini.ReadInteger(s, "ChangeFirstPointCombo", 0);
    p.ChangeFirstPointAngleCombo = ini.ReadInteger(s, "ChangeFirstPointAngleCombo", 0);
    p.SortCombo = ini.ReadInteger(s, "SortCombo", 0);
    p.SortBlockHeight = ini.ReadInteger(s, "SortBlockHeight", 100);
    p.CloseCurve = ini.ReadBool(s, "CloseCurve", false);
    p.CloseCurveVal = ini.ReadFloat(s, "CloseCurveVal", 0);
    p.CheckMedia = ini.ReadBool(s, "CheckMedia", false);
    p.RollDown = ini.ReadBool(s, "RollDown", false);
    // The key is spelled RollDownVal although the field is RollDownValue. Using the field's name
    // as the key would make existing files fall back to 0.
    p.RollDownValue = ini.ReadInteger(s, "RollDownVal", 0);
    p.DrawDots = ini.ReadBool(s, "DrawDots", false);
    p.MarkPlot = ini.ReadBool(s, "MarkPlot", false);
    // Here too the key, CropMarkCB, differs from the field name and has to stay as stored.
    p.CropMark = ini.ReadInteger(s, "CropMarkCB", 0);
    p.Mirror = ini.ReadBool(s, "Mirror", false);
  }

  // Runs last because it needs both sections loaded, and it also covers out-of-range numbers typed
  // into the files by hand.
  CorrectPlotParameters(p);
}

// Forces values into the ranges used for plotting, in place. It can be applied repeatedly: a
// second call on the same parameters changes nothing.
void CorrectPlotParameters(TParameters& p) {
  if (p.HPGL.DEV.empty()) p.HPGL.DEV = " ";
  if (p.HPGL.TERM.empty()) p.HPGL.TERM = " ";
  p.KnifeOffset = std::clamp(p.KnifeOffset, 0.0, 1.0);
  p.ScaleFactorX = std::clamp(p.ScaleFactorX, 50.0, 200.0);
  // X must be clamped before this line, since a locked Y copies it. With X=300 and Y=80 the result
  // is 200 and 200 when locked, 200 and 80 when not.
  p.ScaleFactorY = p.ScaleFactorLock ? p.ScaleFactorX : std::clamp(p.ScaleFactorY, 50.0, 200.0);
  // Combo indexes are pulled to the nearest end of their range rather than reset to a default: a
  // stored 7 becomes 4, and -1 becomes 0.
  p.CurveQualityCombo = std::clamp(p.CurveQualityCombo, 0, 4);
  p.ChangeFirstPointCombo = std::clamp(p.ChangeFirstPointCombo, 0, 2);
  p.ChangeFirstPointAngleCombo = std::clamp(p.ChangeFirstPointAngleCombo, 0, 2);
  p.SortCombo = std::clamp(p.SortCombo, 0, 2);
  // Keeps the block height at least 1, so 0 and negative values both end as 1.
  if (p.SortBlockHeight <= 0) p.SortBlockHeight = 1;
  if (p.RollDownValue < 0) p.RollDownValue = 0;
}

// Replaces the contents of the global PlotParams using the standard plotter and profile files.
void LoadPlotParameters(const std::string& printerName, const std::string& profileName) {
  LoadPlotParameters(PlotParams, PlotterIniPath(), ProfileIniPath(), printerName, profileName);
}

// Applies no filter of its own, so a file that also holds the COMMON section lists it beside the
// others.
std::vector<std::string> ReadSectionList(const std::string& fileName) {
  const TMemIniFile ini(fileName);
  return ini.ReadSections();
}

// ---------------------------------------------------------------------------------------------
// Plotter sections

TPlotterSettings LoadPlotterSettings(const std::string& fileName, const std::string& printerName,
                                     const TPlotterSettings& current) {
  return LoadFields(fileName, printerName, PlotterKeys, current);
}

bool SavePlotterSettings(const std::string& fileName, const std::string& printerName,
                         const TPlotterSettings& v) {
  return SaveFields(fileName, printerName, PlotterKeys, v);
}

// Updates just the two keys that record how a plotter was last used. ProfileName links the
// plotter's section to a section of the profile file; LoadPlotParameters does not follow that
// link, so the caller reads it with ReadPlotterProfileName and passes the name in.
bool StorePlotterUse(const std::string& fileName, const std::string& printerName, const std::string& profileName,
                     bool saveToFile) {
  TMemIniFile ini(fileName);
  ini.WriteString(printerName, "ProfileName", profileName);
  ini.WriteBool(printerName, "SaveToFile", saveToFile);
  return ini.UpdateFile();
}

// Returns an empty string when no profile was recorded for the printer. SaveProfile refuses such a
// name, while LoadPlotParameters turns it into a space.
std::string ReadPlotterProfileName(const std::string& fileName, const std::string& printerName) {
  const TMemIniFile ini(fileName);
  return ini.ReadString(printerName, "ProfileName", "");
}

bool ReadPlotterSaveToFile(const std::string& fileName, const std::string& printerName) {
  const TMemIniFile ini(fileName);
  return ini.ReadBool(printerName, "SaveToFile", false);
}

// Without stored values the first entry is selected and the preview is shown.
TPlotCommon ReadPlotCommon(const std::string& fileName) {
  const TMemIniFile ini(fileName);
  TPlotCommon c;
  c.Selected = ini.ReadInteger(CommonSection, "Selected", 0);
  c.ShowPreview = ini.ReadBool(CommonSection, "ShowPreview", true);
  return c;
}

void WritePlotCommon(const std::string& fileName, const TPlotCommon& common) {
  TMemIniFile ini(fileName);
  ini.WriteInteger(CommonSection, "Selected", common.Selected);
  ini.WriteBool(CommonSection, "ShowPreview", common.ShowPreview);
  ini.UpdateFile();
}

// ---------------------------------------------------------------------------------------------
// Profiles

std::vector<std::string> ProfileList(const std::string& fileName) {
  std::vector<std::string> list = ReadSectionList(fileName);
  // The list is never empty, so a caller can always pick an entry. The placeholder exists only in
  // the returned list and is not written to the file until a profile is saved under it.
  if (list.empty()) list.emplace_back(NewProfileName);
  return list;
}

TPlotProfile LoadProfile(const std::string& fileName, const std::string& profileName,
                         const TPlotProfile& current) {
  return LoadFields(fileName, profileName, ProfileKeys, current);
}

bool SaveProfile(const std::string& fileName, const std::string& profileName, const TPlotProfile& v) {
  // Refused before the file is opened, so nothing is written for an empty name.
  if (profileName.empty()) return false;
  return SaveFields(fileName, profileName, ProfileKeys, v);
}

bool DeleteProfile(const std::string& fileName, const std::string& profileName) {
  TMemIniFile ini(fileName);
  // The last remaining section is never deleted. With two profiles the first deletion succeeds and
  // the next returns false, as does a name that is not in the file.
  if (ini.ReadSections().size() <= 1 || !ini.SectionExists(profileName)) return false;
  ini.EraseSection(profileName);
  return ini.UpdateFile();
}

bool RenameProfile(const std::string& fileName, const std::string& oldName, const std::string& newName) {
  // This comparison is case-sensitive, so changing "Fast" to "FAST" counts as a rename and goes
  // on.
  if (newName.empty() || oldName == newName) return false;
  TMemIniFile ini(fileName);
  if (!ini.SectionExists(oldName)) return false;
  // Values must be copied out before the erase below. They travel as text, so numbers and switches
  // keep their stored spelling and unknown keys survive the rename.
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& key : ini.ReadSection(oldName)) values.emplace_back(key, ini.ReadString(oldName, key, ""));
  // Names differing only in case are one section: erase first, then write the new spelling.
  ini.EraseSection(oldName);
  // When newName already belongs to another profile, that profile is replaced as a whole; its keys
  // do not mix with the moved ones.
  ini.EraseSection(newName);
  for (const auto& [key, value] : values) ini.WriteString(newName, key, value);
  return ini.UpdateFile();
}

// ---------------------------------------------------------------------------------------------
// Manufacturer presets

std::vector<std::string> ManufacturerList(const std::string& fileName) { return ReadSectionList(fileName); }

TManufacturerPreset ReadManufacturerPreset(const std::string& fileName, const std::string& presetName) {
  const TMemIniFile ini(fileName);
  const std::string& s = presetName;
  // The structure's initial values double as the fallbacks, so a partial preset is completed from
  // them.
  TManufacturerPreset r;
  r.IN = ini.ReadString(s, "IN", r.IN);
  r.PU = ini.ReadString(s, "PU", r.PU);
  r.PD = ini.ReadString(s, "PD", r.PD);
  r.END = ini.ReadString(s, "END", r.END);
  r.DEV = ini.ReadString(s, "DEV", r.DEV);
  r.TERM = ini.ReadString(s, "TERM", r.TERM);
  r.SCALE = ini.ReadFloat(s, "SCALE", r.SCALE);
  r.ROTATE_AXIS = ini.ReadBool(s, "ROTATE_AXIS", r.ROTATE_AXIS);
  r.OCPC = ini.ReadBool(s, "OCPC", r.OCPC);
  r.WriteEnd = ini.ReadBool(s, "WriteEnd", r.WriteEnd);
  return r;
}

void ApplyManufacturerPreset(const std::string& fileName, const std::string& presetName, TPlotterSettings& settings) {
  try {
    // The preset is read completely before the first assignment, so an exception while reading
    // leaves settings untouched.
    const TManufacturerPreset p = ReadManufacturerPreset(fileName, presetName);
    settings.HPGLIN = p.IN;
    settings.HPGLPU = p.PU;
    settings.HPGLPD = p.PD;
    settings.HPGLEND = p.END;
    settings.HPGLDEV = p.DEV;
    settings.HPGLTERM = p.TERM;
    // A preset has one scale, used for both axes. Settings it does not cover, such as the knife
    // offset, keep their values.
    settings.ScaleFactorX = p.SCALE;
    settings.ScaleFactorY = p.SCALE;
    settings.RotateAxis = p.ROTATE_AXIS;
    settings.OneComandPerCurve = p.OCPC;
    settings.WriteEndOnRollDown = p.WriteEnd;
  } catch (...) {
    // A broken preset leaves the controls as they are.
  }
}

// ---------------------------------------------------------------------------------------------
// confR4.ini

std::int32_t ReadPlotUnit(const std::string& fileName) {
  const TMemIniFile ini(fileName);
  // The range 0 to 2 is enforced on reading, so a stored 5 gives 2; WritePlotUnit stores its
  // argument as given.
  return std::clamp(ini.ReadInteger("Units", "UnitM_1", 0), 0, 2);
}

void WritePlotUnit(const std::string& fileName, std::int32_t unit) {
  TMemIniFile ini(fileName);
  ini.WriteInteger("Units", "UnitM_1", unit);
  ini.UpdateFile();
}

bool ReadWriteLogs(const std::string& fileName) {
  const TMemIniFile ini(fileName);
  return ini.ReadBool("Logs", "WriteLOGS", false);
}

void WriteWriteLogs(const std::string& fileName, bool writeLogs) {
  TMemIniFile ini(fileName);
  ini.WriteBool("Logs", "WriteLOGS", writeLogs);
  ini.UpdateFile();
}

// Changes only the parameters in memory. Call it after LoadPlotParameters, which would otherwise
// overwrite these fields with the stored ones; scale, media and profile values stay as loaded.
void ApplyCropMarkOverrides(TParameters& params) {
  params.RotateAxis = false;
  params.OneComandPerCurve = false;
  params.HPGL.IN_ = "IN;EC0;";
  params.HPGL.PU = "PU";
  params.HPGL.PD = "PD";
  params.HPGL.END_ = "!PG;!PG-20;";
  params.HPGL.DEV = ",";
  params.HPGL.TERM = ";";
}

}  // namespace vexa
