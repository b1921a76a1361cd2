// vexa plotters, vexa plotter show|set|preset|presets|remove: the plot window's plotter list and
// the plotter options window without windows, on the plotter settings under the root folder.
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "platform/IniFile.h"
#include "platform/PrintSpooler.h"
#include "plot/PlotFormRules.h"
#include "plot/PlotSettingsEdit.h"

namespace vexa {

namespace {

// Names are compared without regard to case. The answer is only yes or no; a caller that needs the
// stored spelling has to search for itself.
bool Contains(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& s : list) {
    if (SameNameNoCase(s, name)) return true;
  }
  return false;
}

// The configured plotter sections (the COMMON section holds the window's own state).
std::vector<std::string> ConfiguredPlotters() {
  std::vector<std::string> list;
  for (const std::string& s : ReadSectionList(PlotterIniPath())) {
    // Leaving the section out here keeps it out of the listing and of the "configured" mark as
    // well, since both work from this list.
    if (!SameNameNoCase(s, "COMMON")) list.push_back(s);
  }
  return list;
}

// The file plotter is tested first and by exact spelling, so it is reported as print to file
// whatever the queue list holds.
std::string Kind(const std::string& name, const std::vector<std::string>& printers) {
  if (name == FilePlotterName) return "print to file";
  return Contains(printers, name) ? "printer queue" : "no printer queue";
}

// Set and Preset call this before they load or save anything, so a refused name leaves the
// settings file untouched.
void CheckPlotterName(const std::string& name) {
  const std::string error = SettingsNameError(name);
  if (!error.empty()) throw EUsageError("plotter name \"" + name + "\": " + error);
  if (SameNameNoCase(name, "COMMON")) throw EUsageError("\"COMMON\" holds the plot window's state, not a plotter");
}

// Reads the settings file anew instead of taking values from the caller. After Set or Preset the
// printout therefore shows what was stored, clamping included. A name without a section is no
// error: its defaults are printed and marked as such.
void PrintSettings(const std::string& name) {
  const std::vector<std::string> printers = InstalledPrinters();
  const bool configured = Contains(ConfiguredPlotters(), name);
  std::cout << "Plotter \"" << name << "\" (" << Kind(name, printers)
            << (configured ? ", configured" : ", not configured: the options window's defaults") << ")\n";
  for (const TSettingText& line : PlotterSettingsText(OptionsWindowSettings(PlotterIniPath(), name)))
    std::cout << line.first << "=" << line.second << "\n";
  const TMemIniFile ini(PlotterIniPath());
  // These two keys are read straight from the section, apart from the options window's settings.
  // They appear only when stored, so a missing key can be told from an empty one.
  for (const char* key : {"ProfileName", "SaveToFile"}) {
    if (ini.ValueExists(name, key)) std::cout << key << "=" << ini.ReadString(name, key, "") << "\n";
  }
}

// Throws on failure, so the callers go on to print the settings only after a successful write.
void Save(const std::string& name, const TPlotterSettings& settings) {
  if (!SavePlotterSettings(PlotterIniPath(), name, settings))
    throw ECommandError("the settings were not stored: cannot write " + PlotterIniPath());
}

int Show(const std::vector<std::string>& words) {
  if (words.size() != 1) throw EUsageError("plotter show needs the plotter name");
  PrintSettings(words[0]);
  return kExitOk;
}

// Starts from the plotter's present settings, changes them in memory and saves once at the end.
// One bad word among several throws before Save, so none of the others is stored either.
int Set(const std::vector<std::string>& words) {
  if (words.empty()) throw EUsageError("plotter set needs the plotter name and KEY=VALUE settings");
  const std::string& name = words[0];
  CheckPlotterName(name);
  TPlotterSettings settings = OptionsWindowSettings(PlotterIniPath(), name);
  // Word 0 is the name, so the settings begin at 1. With a name alone the loop does nothing and
  // Save still runs, which stores the settings as they were loaded, defaults included.
  for (std::size_t i = 1; i < words.size(); ++i) {
    TSettingText setting;
    if (!SplitSetting(words[i], setting)) throw EUsageError("\"" + words[i] + "\" is not KEY=VALUE");
    // The settings apply from left to right to the same record. Their order can matter where one
    // key affects another, as with the scale lock described in PlotterDetails.
    const std::string error = SetPlotterKey(settings, setting.first, setting.second);
    if (!error.empty()) throw EUsageError(error);
  }
  Save(name, settings);
  PrintSettings(name);
  return kExitOk;
}

// Throws instead of returning an empty list, so ListPresets and Preset need no case for a missing
// file.
std::vector<std::string> Presets() {
  const std::vector<std::string> list = ManufacturerList(ManufacturerIniPath());
  if (list.empty()) throw ECommandError("no manufacturer presets: " + ManufacturerIniPath() + " is missing or empty");
  return list;
}

int ListPresets(const std::vector<std::string>& words) {
  if (!words.empty()) throw EUsageError("plotter presets takes no name");
  for (const std::string& p : Presets()) std::cout << p << "\n";
  return kExitOk;
}

int Preset(const std::vector<std::string>& words) {
  if (words.size() != 2) throw EUsageError("plotter preset needs the plotter name and the preset name");
  const std::string& name = words[0];
  CheckPlotterName(name);
  std::string preset;
  // The typed name matches without regard to case, but the listed spelling is kept for the lookup
  // in the preset file. The loop runs to the end, so of two names that differ only in case the
  // later one is taken.
  for (const std::string& p : Presets()) {
    if (SameNameNoCase(p, words[1])) preset = p;
  }
  if (preset.empty()) throw ECommandError("no preset \"" + words[1] + "\" (vexa plotter presets lists them)");
  // The preset is laid over the plotter's own settings, not over a blank record.
  TPlotterSettings settings = OptionsWindowSettings(PlotterIniPath(), name);
  ApplyManufacturerPreset(ManufacturerIniPath(), preset, settings);
  // The scale edits take the preset's value within their range.
  ClampPlotterSettings(settings);
  Save(name, settings);
  PrintSettings(name);
  return kExitOk;
}

int Remove(const std::vector<std::string>& words) {
  if (words.size() != 1) throw EUsageError("plotter remove needs the plotter name");
  const std::string& name = words[0];
  // A section name that differs from the typed one only in case is accepted here. The COMMON
  // section gets the same answer as a plotter that does not exist, so the window's state cannot be
  // removed this way.
  if (SameNameNoCase(name, "COMMON") || !Contains(ConfiguredPlotters(), name))
    throw ECommandError("no plotter \"" + name + "\" in " + PlotterIniPath());
  // Erasing changes the copy in memory; the file changes only with UpdateFile, whose failure is
  // reported before the success line can be printed.
  TMemIniFile ini(PlotterIniPath());
  ini.EraseSection(name);
  if (!ini.UpdateFile()) throw ECommandError("the settings were not stored: cannot write " + PlotterIniPath());
  std::cout << "Removed plotter \"" << name << "\"\n";
  return kExitOk;
}

}  // namespace

std::string PlotterDetails() {
  std::string text =
      "set writes every control of the plotter options window into the plotter's section, numbers\n"
      "clamped to their fields; with ScaleFactorLock=1 the two scales follow each other. preset copies\n"
      "a manufacturer preset of " + ManufacturerIniPath() + " as its Manufacturers tab does.\n"
      "Keys with the options window's defaults (and ranges):\n";
  // The key list is generated from a default record, so the help follows a change of the defaults
  // without being edited.
  for (const TSettingText& line : PlotterSettingsText(TPlotterSettings())) text += "  " + line.first + "=" + line.second + "\n";
  return text;
}

int RunPlotters(TCommandContext& /*context*/, std::vector<std::string> args) {
  const TArguments a(args, {});
  if (!a.Positional().empty()) throw EUsageError("plotters takes no arguments");
  const std::vector<std::string> printers = InstalledPrinters();
  const std::vector<std::string> configured = ConfiguredPlotters();
  for (const std::string& name : PlotterChoices(printers)) {
    std::cout << name << " (" << Kind(name, printers) << (Contains(configured, name) ? ", configured" : "")
              << ")\n";
  }
  // The second pass adds the sections that the choices above leave out, such as a plotter whose
  // queue has since been removed. A name present in both is printed once, by the first loop.
  for (const std::string& name : configured) {
    if (!Contains(PlotterChoices(printers), name)) std::cout << name << " (no printer queue, configured)\n";
  }
  return kExitOk;
}

int RunPlotter(TCommandContext& /*context*/, std::vector<std::string> args) {
  if (args.empty()) throw EUsageError("plotter needs show, set, preset, presets or remove");
  const std::string action = args[0];
  // The words after the action are passed on as typed, without option parsing, so the handlers see
  // the plotter name as word 0 and check the number of words themselves.
  const std::vector<std::string> words(args.begin() + 1, args.end());
  if (action == "show") return Show(words);
  if (action == "set") return Set(words);
  if (action == "preset") return Preset(words);
  if (action == "presets") return ListPresets(words);
  if (action == "remove") return Remove(words);
  throw EUsageError("plotter needs show, set, preset, presets or remove, not \"" + action + "\"");
}

}  // namespace vexa
