// vexa profiles, vexa profile show|add|rename|delete: the plot window's profile list and its
// Prepress tab without windows, on the profile file under the root folder.
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "plot/PlotFormRules.h"
#include "plot/PlotSettingsEdit.h"

namespace vexa {

namespace {

// The stored spelling of a profile section, empty when there is none.
std::string StoredProfile(const std::string& name) {
  // The comparison ignores case: asking for "matte" finds a stored "Matte" and returns that
  // spelling. An empty result doubles as "not found", which the callers test for.
  for (const std::string& s : ReadSectionList(ProfileIniPath())) {
    if (SameNameNoCase(s, name)) return s;
  }
  return std::string();
}

void CheckProfileName(const std::string& name) {
  const std::string error = SettingsNameError(name);
  if (!error.empty()) throw EUsageError("profile name \"" + name + "\": " + error);
}

// The callers go on with the returned spelling instead of the typed one, so that they act on the
// section as it is stored.
std::string ExistingProfile(const std::string& name) {
  const std::string stored = StoredProfile(name);
  if (stored.empty()) throw ECommandError("no profile \"" + name + "\" in " + ProfileIniPath());
  return stored;
}

// Reads the profile back from the file, so after an add it shows the stored values and not the
// ones typed.
void PrintProfile(const std::string& name) {
  std::cout << "Profile \"" << name << "\"\n";
  for (const TSettingText& line : ProfileText(PrepressSettings(ProfileIniPath(), name)))
    std::cout << line.first << "=" << line.second << "\n";
  // The note is worked out from a local record, so printing a profile leaves the shared plot
  // parameters alone.
  TParameters params;
  LoadPlotParameters(params, PlotterIniPath(), ProfileIniPath(), std::string(), name);
  std::cout << "Note: " << ProfileDescription(params) << "\n";
}

// Does not return: the exception ends the command, so the callers need no return of their own and
// cannot reach their success message.
void StoreFailed() { throw ECommandError("the profile was not stored: cannot write " + ProfileIniPath()); }

int Show(const std::vector<std::string>& words) {
  if (words.size() != 1) throw EUsageError("profile show needs the profile name");
  PrintProfile(ExistingProfile(words[0]));
  return kExitOk;
}

int Add(const std::vector<std::string>& words) {
  if (words.empty()) throw EUsageError("profile add needs the profile name");
  const std::string& name = words[0];
  CheckProfileName(name);
  // This lookup decides two things: whether the values start from the defaults or from the stored
  // profile, and under which spelling they are saved.
  const std::string stored = StoredProfile(name);
  // Like the window's add: an existing name is overwritten, here starting from its values.
  TPlotProfile profile = stored.empty() ? TPlotProfile() : PrepressSettings(ProfileIniPath(), stored);
  // Each setting is checked on the record in memory and the profile is saved only after the loop,
  // so one bad word leaves the file as it was. A name alone is enough to create a profile with the
  // defaults.
  for (std::size_t i = 1; i < words.size(); ++i) {
    TSettingText setting;
    if (!SplitSetting(words[i], setting)) throw EUsageError("\"" + words[i] + "\" is not KEY=VALUE");
    const std::string error = SetProfileKey(profile, setting.first, setting.second);
    if (!error.empty()) throw EUsageError(error);
  }
  // An existing profile keeps its spelling: adding "matte" when "Matte" is stored changes "Matte"
  // and creates no second section.
  const std::string target = stored.empty() ? name : stored;
  if (!SaveProfile(ProfileIniPath(), target, profile)) StoreFailed();
  PrintProfile(target);
  return kExitOk;
}

int Rename(const std::vector<std::string>& words) {
  if (words.size() != 2) throw EUsageError("profile rename needs the old and the new name");
  const std::string old = ExistingProfile(words[0]);
  const std::string& name = words[1];
  CheckProfileName(name);
  const std::string clash = StoredProfile(name);
  // A match that is the old profile itself is no clash, which lets a rename change only the case,
  // as from "matte" to "Matte".
  if (!clash.empty() && !SameNameNoCase(clash, old))
    throw ECommandError("a profile \"" + clash + "\" exists already (delete it first)");
  // Compared exactly, unlike the test above, so only a name with the very same letters is refused
  // as no change.
  if (old == name) throw ECommandError("the profile is called \"" + name + "\" already");
  if (!RenameProfile(ProfileIniPath(), old, name)) StoreFailed();
  std::cout << "Renamed profile \"" << old << "\" to \"" << name << "\"\n";
  return kExitOk;
}

int Delete(const std::vector<std::string>& words) {
  if (words.size() != 1) throw EUsageError("profile delete needs the profile name");
  // Looked up before the count is tested, so a mistyped name is reported as missing even when one
  // profile is left.
  const std::string name = ExistingProfile(words[0]);
  // The list is read again just before deleting. With two profiles one can go; with one the
  // command stops and the file is not touched.
  if (ReadSectionList(ProfileIniPath()).size() <= 1)
    throw ECommandError("\"" + name + "\" is the only profile; the plot window needs one, so it stays");
  if (!DeleteProfile(ProfileIniPath(), name)) StoreFailed();
  std::cout << "Deleted profile \"" << name << "\"\n";
  return kExitOk;
}

}  // namespace

std::string ProfileDetails() {
  std::string text =
      "add creates the profile from the Prepress tab's defaults, or changes an existing one; numbers are\n"
      "clamped to their fields, a combo takes its index or its item text. The only profile cannot be\n"
      "deleted. Keys with the Prepress tab's defaults:\n";
  // Generated from a default profile, the same starting point that add uses for a new name, so the
  // help and the command agree.
  for (const TSettingText& line : ProfileText(TPlotProfile())) text += "  " + line.first + "=" + line.second + "\n";
  return text;
}

int RunProfiles(TCommandContext& /*context*/, std::vector<std::string> args) {
  const TArguments a(args, {});
  if (!a.Positional().empty()) throw EUsageError("profiles takes no arguments");
  const std::vector<std::string> stored = ReadSectionList(ProfileIniPath());
  // An empty list is not an error. The placeholder name is printed in its place with a hint, and
  // nothing is written to the file.
  if (stored.empty()) {
    std::cout << NewProfileName << " (no profile stored yet; vexa profile add NAME creates one)\n";
    return kExitOk;
  }
  for (const std::string& name : stored) std::cout << name << "\n";
  return kExitOk;
}

int RunProfile(TCommandContext& /*context*/, std::vector<std::string> args) {
  if (args.empty()) throw EUsageError("profile needs show, add, rename or delete");
  const std::string action = args[0];
  // Everything after the action goes on unparsed, so KEY=VALUE words reach Add as they were typed
  // and each action checks its own number of words.
  const std::vector<std::string> words(args.begin() + 1, args.end());
  if (action == "show") return Show(words);
  if (action == "add") return Add(words);
  if (action == "rename") return Rename(words);
  if (action == "delete") return Delete(words);
  throw EUsageError("profile needs show, add, rename or delete, not \"" + action + "\"");
}

}  // namespace vexa
