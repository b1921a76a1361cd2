// The section rules of a preset file: free names for new and renamed presets, and renaming a
// section by rewriting its header lines. Pure C++.
#pragma once

#include <string>

namespace vexa {

class TCustomIniFile;

// "New", else "New2", "New3", ... : the first name no section of ini has.
std::string NewSectionName(const TCustomIniFile& ini);
// wanted when no section has it, else oldName + "_2", "_3", ... : the first free one.
std::string RenameTarget(const TCustomIniFile& ini, const std::string& oldName, const std::string& wanted);
// True for a name a section header can hold (not empty, no "]", no control characters).
bool UsableSectionName(const std::string& name);
// Replaces every line that is exactly "[oldName]" by "[newName]", keeping every other byte; the
// file is written atomically and only when a line changed. False when it could not be read or written.
bool RenameSectionHeaders(const std::string& fileName, const std::string& oldName, const std::string& newName);

}  // namespace vexa
