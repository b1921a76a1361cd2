// Plot parameters: loading with defaults and clamps, plotter and profile sections, presets.
#include <algorithm>

#include "platform/IniFile.h"
#include "platform/VexaRoot.h"
#include "plot/PlotPLTGenerator.h"

namespace vexa {

TParameters PlotParams;

std::string PlotterIniPath() { return RootPath("ini/AI/Plot/DARED4.ini"); }
std::string ProfileIniPath() { return RootPath("ini/AI/Plot/RIVOPROFILESR4.ini"); }
std::string ManufacturerIniPath() { return RootPath("ini/AI/Plot/RIVO_manuf.ini"); }
std::string PlotConfIniPath() { return RootPath("ini/AI/Plot/confR4.ini"); }
std::string PltFilePath() { return RootPath("temp/temp.plt"); }

namespace {

// Integers as the INI module reads them: a text that is not a whole number gives def.
std::int32_t ReadWhole(const TCustomIniFile& ini, const std::string& section, const std::string& key,
                       std::int32_t def) {
  return ini.ReadInteger(section, key, def);
}

// Floats in the INI module's number form; a text that does not parse (or is not finite) gives def.
double ReadNumber(const TCustomIniFile& ini, const std::string& section, const std::string& key, double def) {
  return ini.ReadFloat(section, key, def);
}

void WriteNumber(TCustomIniFile& ini, const std::string& section, const std::string& key, double value) {
  ini.WriteFloat(section, key, value);
}

std::string NonEmpty(const std::string& name) { return name.empty() ? std::string(" ") : name; }

constexpr const char* CommonSection = "COMMON";

}  // namespace

// ---------------------------------------------------------------------------------------------

void LoadPlotParameters(TParameters& p, const std::string& plotterIni, const std::string& profileIni,
                        const std::string& printerName, const std::string& profileName) {
  p.PrinterName = NonEmpty(printerName);
  p.ProfileName = NonEmpty(profileName);

  {
    const TMemIniFile ini(plotterIni);
    const std::string& s = p.PrinterName;
    p.HPGL.IN_ = ini.ReadString(s, "HPGLIN", "IN;");
    p.HPGL.PU = ini.ReadString(s, "HPGLPU", "PU");
    p.HPGL.PD = ini.ReadString(s, "HPGLPD", "PD");
    p.HPGL.END_ = ini.ReadString(s, "HPGLEND", "");
    p.HPGL.DEV = ini.ReadString(s, "HPGLDEV", "");
    p.HPGL.TERM = ini.ReadString(s, "HPGLTERM", ";");
    p.MediaWidth = ReadWhole(ini, s, "MediaWidth", 1000);
    p.MediaHeight = ReadWhole(ini, s, "MediaHeight", 1000);
    p.MediaHeightAuto = ini.ReadBool(s, "MediaHeightAuto", false);
    p.SaveToFile = ini.ReadBool(s, "SaveToFile", false);
    p.KnifeOffset = ReadNumber(ini, s, "KnifeOffset", 0);
    p.ScaleFactorX = ReadNumber(ini, s, "ScaleFactorX", 100);
    p.ScaleFactorY = ReadNumber(ini, s, "ScaleFactorY", 100);
    p.ScaleFactorLock = ini.ReadBool(s, "ScaleFactorLock", true);
    p.RotateAxis = ini.ReadBool(s, "RotateAxis", true);
    p.UseLINTEL = ini.ReadBool(s, "UseLINTEL", false);
    p.WriteEndOnRollDown = ini.ReadBool(s, "WriteEndOnRollDown", false);
    p.OneComandPerCurve = ini.ReadBool(s, "OneComandPerCurve", false);
  }
  {
    const TMemIniFile ini(profileIni);
    const std::string& s = p.ProfileName;
    p.CurveQualityCombo = ReadWhole(ini, s, "CurveQualityCombo", 1);
    p.ChangeFirstPointCombo = ReadWhole(ini, s, "ChangeFirstPointCombo", 0);
    p.ChangeFirstPointAngleCombo = ReadWhole(ini, s, "ChangeFirstPointAngleCombo", 0);
    p.SortCombo = ReadWhole(ini, s, "SortCombo", 0);
    p.SortBlockHeight = ReadWhole(ini, s, "SortBlockHeight", 100);
    p.CloseCurve = ini.ReadBool(s, "CloseCurve", false);
    p.CloseCurveVal = ReadNumber(ini, s, "CloseCurveVal", 0);
    p.CheckMedia = ini.ReadBool(s, "CheckMedia", false);
    p.RollDown = ini.ReadBool(s, "RollDown", false);
    p.RollDownValue = ReadWhole(ini, s, "RollDownVal", 0);
    p.DrawDots = ini.ReadBool(s, "DrawDots", false);
    p.MarkPlot = ini.ReadBool(s, "MarkPlot", false);
    p.CropMark = ReadWhole(ini, s, "CropMarkCB", 0);
    p.Mirror = ini.ReadBool(s, "Mirror", false);
  }

  if (p.HPGL.DEV.empty()) p.HPGL.DEV = " ";
  if (p.HPGL.TERM.empty()) p.HPGL.TERM = " ";
  p.KnifeOffset = std::clamp(p.KnifeOffset, 0.0, 1.0);
  p.ScaleFactorX = std::clamp(p.ScaleFactorX, 50.0, 200.0);
  p.ScaleFactorY = p.ScaleFactorLock ? p.ScaleFactorX : std::clamp(p.ScaleFactorY, 50.0, 200.0);
  p.CurveQualityCombo = std::clamp(p.CurveQualityCombo, 0, 4);
  p.ChangeFirstPointCombo = std::clamp(p.ChangeFirstPointCombo, 0, 2);
  p.ChangeFirstPointAngleCombo = std::clamp(p.ChangeFirstPointAngleCombo, 0, 2);
  p.SortCombo = std::clamp(p.SortCombo, 0, 2);
  if (p.SortBlockHeight <= 0) p.SortBlockHeight = 1;
  if (p.RollDownValue < 0) p.RollDownValue = 0;
}

void LoadPlotParameters(const std::string& printerName, const std::string& profileName) {
  LoadPlotParameters(PlotParams, PlotterIniPath(), ProfileIniPath(), printerName, profileName);
}

std::vector<std::string> ReadSectionList(const std::string& fileName) {
  const TMemIniFile ini(fileName);
  return ini.ReadSections();
}

// ---------------------------------------------------------------------------------------------
// Plotter sections

TPlotterSettings LoadPlotterSettings(const std::string& fileName, const std::string& printerName,
                                     const TPlotterSettings& current) {
  const TMemIniFile ini(fileName);
  const std::string& s = printerName;
  TPlotterSettings r;
  r.HPGLIN = ini.ReadString(s, "HPGLIN", current.HPGLIN);
  r.HPGLPU = ini.ReadString(s, "HPGLPU", current.HPGLPU);
  r.HPGLPD = ini.ReadString(s, "HPGLPD", current.HPGLPD);
  r.HPGLEND = ini.ReadString(s, "HPGLEND", current.HPGLEND);
  r.HPGLDEV = ini.ReadString(s, "HPGLDEV", current.HPGLDEV);
  r.HPGLTERM = ini.ReadString(s, "HPGLTERM", current.HPGLTERM);
  r.KnifeOffset = ReadNumber(ini, s, "KnifeOffset", current.KnifeOffset);
  r.MediaWidth = ReadNumber(ini, s, "MediaWidth", current.MediaWidth);
  r.MediaHeight = ReadNumber(ini, s, "MediaHeight", current.MediaHeight);
  r.ScaleFactorX = ReadNumber(ini, s, "ScaleFactorX", current.ScaleFactorX);
  r.ScaleFactorY = ReadNumber(ini, s, "ScaleFactorY", current.ScaleFactorY);
  r.MediaHeightAuto = ini.ReadBool(s, "MediaHeightAuto", current.MediaHeightAuto);
  r.ScaleFactorLock = ini.ReadBool(s, "ScaleFactorLock", current.ScaleFactorLock);
  r.RotateAxis = ini.ReadBool(s, "RotateAxis", current.RotateAxis);
  r.UseLINTEL = ini.ReadBool(s, "UseLINTEL", current.UseLINTEL);
  r.OneComandPerCurve = ini.ReadBool(s, "OneComandPerCurve", current.OneComandPerCurve);
  r.WriteEndOnRollDown = ini.ReadBool(s, "WriteEndOnRollDown", current.WriteEndOnRollDown);
  return r;
}

void SavePlotterSettings(const std::string& fileName, const std::string& printerName,
                         const TPlotterSettings& v) {
  TMemIniFile ini(fileName);
  const std::string& s = printerName;
  ini.WriteString(s, "HPGLIN", v.HPGLIN);
  ini.WriteString(s, "HPGLPU", v.HPGLPU);
  ini.WriteString(s, "HPGLPD", v.HPGLPD);
  ini.WriteString(s, "HPGLEND", v.HPGLEND);
  ini.WriteString(s, "HPGLDEV", v.HPGLDEV);
  ini.WriteString(s, "HPGLTERM", v.HPGLTERM);
  WriteNumber(ini, s, "KnifeOffset", v.KnifeOffset);
  WriteNumber(ini, s, "MediaWidth", v.MediaWidth);
  WriteNumber(ini, s, "MediaHeight", v.MediaHeight);
  WriteNumber(ini, s, "ScaleFactorX", v.ScaleFactorX);
  WriteNumber(ini, s, "ScaleFactorY", v.ScaleFactorY);
  ini.WriteBool(s, "MediaHeightAuto", v.MediaHeightAuto);
  ini.WriteBool(s, "ScaleFactorLock", v.ScaleFactorLock);
  ini.WriteBool(s, "RotateAxis", v.RotateAxis);
  ini.WriteBool(s, "UseLINTEL", v.UseLINTEL);
  ini.WriteBool(s, "OneComandPerCurve", v.OneComandPerCurve);
  ini.WriteBool(s, "WriteEndOnRollDown", v.WriteEndOnRollDown);
  ini.UpdateFile();
}

void StorePlotterUse(const std::string& fileName, const std::string& printerName, const std::string& profileName,
                     bool saveToFile) {
  TMemIniFile ini(fileName);
  ini.WriteString(printerName, "ProfileName", profileName);
  ini.WriteBool(printerName, "SaveToFile", saveToFile);
  ini.UpdateFile();
}

std::string ReadPlotterProfileName(const std::string& fileName, const std::string& printerName) {
  const TMemIniFile ini(fileName);
  return ini.ReadString(printerName, "ProfileName", "");
}

bool ReadPlotterSaveToFile(const std::string& fileName, const std::string& printerName) {
  const TMemIniFile ini(fileName);
  return ini.ReadBool(printerName, "SaveToFile", false);
}

TPlotCommon ReadPlotCommon(const std::string& fileName) {
  const TMemIniFile ini(fileName);
  TPlotCommon c;
  c.Selected = ReadWhole(ini, CommonSection, "Selected", 0);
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
  if (list.empty()) list.emplace_back(NewProfileName);
  return list;
}

TPlotProfile LoadProfile(const std::string& fileName, const std::string& profileName,
                         const TPlotProfile& current) {
  const TMemIniFile ini(fileName);
  const std::string& s = profileName;
  TPlotProfile r;
  // A combo keeps its index when the stored text is not a whole number.
  r.CurveQualityCombo = ReadWhole(ini, s, "CurveQualityCombo", current.CurveQualityCombo);
  r.SortCombo = ReadWhole(ini, s, "SortCombo", current.SortCombo);
  r.ChangeFirstPointCombo = ReadWhole(ini, s, "ChangeFirstPointCombo", current.ChangeFirstPointCombo);
  r.ChangeFirstPointAngleCombo = ReadWhole(ini, s, "ChangeFirstPointAngleCombo", current.ChangeFirstPointAngleCombo);
  r.CropMarkCB = ReadWhole(ini, s, "CropMarkCB", current.CropMarkCB);
  r.SortBlockHeight = ReadNumber(ini, s, "SortBlockHeight", current.SortBlockHeight);
  r.CloseCurveVal = ReadNumber(ini, s, "CloseCurveVal", current.CloseCurveVal);
  r.RollDownVal = ReadNumber(ini, s, "RollDownVal", current.RollDownVal);
  r.CloseCurve = ini.ReadBool(s, "CloseCurve", current.CloseCurve);
  r.CheckMedia = ini.ReadBool(s, "CheckMedia", current.CheckMedia);
  r.DrawDots = ini.ReadBool(s, "DrawDots", current.DrawDots);
  r.MarkPlot = ini.ReadBool(s, "MarkPlot", current.MarkPlot);
  r.RollDown = ini.ReadBool(s, "RollDown", current.RollDown);
  r.Mirror = ini.ReadBool(s, "Mirror", current.Mirror);
  return r;
}

bool SaveProfile(const std::string& fileName, const std::string& profileName, const TPlotProfile& v) {
  if (profileName.empty()) return false;
  TMemIniFile ini(fileName);
  const std::string& s = profileName;
  ini.WriteInteger(s, "CurveQualityCombo", v.CurveQualityCombo);
  ini.WriteInteger(s, "SortCombo", v.SortCombo);
  ini.WriteInteger(s, "ChangeFirstPointCombo", v.ChangeFirstPointCombo);
  ini.WriteInteger(s, "ChangeFirstPointAngleCombo", v.ChangeFirstPointAngleCombo);
  ini.WriteInteger(s, "CropMarkCB", v.CropMarkCB);
  WriteNumber(ini, s, "SortBlockHeight", v.SortBlockHeight);
  WriteNumber(ini, s, "CloseCurveVal", v.CloseCurveVal);
  WriteNumber(ini, s, "RollDownVal", v.RollDownVal);
  ini.WriteBool(s, "CloseCurve", v.CloseCurve);
  ini.WriteBool(s, "CheckMedia", v.CheckMedia);
  ini.WriteBool(s, "DrawDots", v.DrawDots);
  ini.WriteBool(s, "MarkPlot", v.MarkPlot);
  ini.WriteBool(s, "RollDown", v.RollDown);
  ini.WriteBool(s, "Mirror", v.Mirror);
  return ini.UpdateFile();
}

bool DeleteProfile(const std::string& fileName, const std::string& profileName) {
  TMemIniFile ini(fileName);
  if (ini.ReadSections().size() <= 1 || !ini.SectionExists(profileName)) return false;
  ini.EraseSection(profileName);
  return ini.UpdateFile();
}

bool RenameProfile(const std::string& fileName, const std::string& oldName, const std::string& newName) {
  if (newName.empty() || oldName == newName) return false;
  TMemIniFile ini(fileName);
  if (!ini.SectionExists(oldName)) return false;
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& key : ini.ReadSection(oldName)) values.emplace_back(key, ini.ReadString(oldName, key, ""));
  // Names differing only in case are one section: erase first, then write the new spelling.
  ini.EraseSection(oldName);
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
  TManufacturerPreset r;
  r.IN = ini.ReadString(s, "IN", r.IN);
  r.PU = ini.ReadString(s, "PU", r.PU);
  r.PD = ini.ReadString(s, "PD", r.PD);
  r.END = ini.ReadString(s, "END", r.END);
  r.DEV = ini.ReadString(s, "DEV", r.DEV);
  r.TERM = ini.ReadString(s, "TERM", r.TERM);
  r.SCALE = ReadNumber(ini, s, "SCALE", r.SCALE);
  r.ROTATE_AXIS = ini.ReadBool(s, "ROTATE_AXIS", r.ROTATE_AXIS);
  r.OCPC = ini.ReadBool(s, "OCPC", r.OCPC);
  r.WriteEnd = ini.ReadBool(s, "WriteEnd", r.WriteEnd);
  return r;
}

void ApplyManufacturerPreset(const std::string& fileName, const std::string& presetName, TPlotterSettings& settings) {
  try {
    const TManufacturerPreset p = ReadManufacturerPreset(fileName, presetName);
    settings.HPGLIN = p.IN;
    settings.HPGLPU = p.PU;
    settings.HPGLPD = p.PD;
    settings.HPGLEND = p.END;
    settings.HPGLDEV = p.DEV;
    settings.HPGLTERM = p.TERM;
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
  return std::clamp(ReadWhole(ini, "Units", "UnitM_1", 0), 0, 2);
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
