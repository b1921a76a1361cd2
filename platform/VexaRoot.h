// The installation root and the fixed folders under it.
#pragma once

#include <string>

namespace vexa {

// The root folder: $VEXA_ROOT, else ${XDG_DATA_HOME:-~/.local/share}/vexa. No trailing separator.
std::string VexaRoot();
// Root joined with a relative sub-path written with "/" ("ini/AI/Plot/DARED4.ini").
std::string RootPath(const std::string& subPath);
// Creates <root>/ini, <root>/ini/AI and <root>/temp when missing; false when that failed.
bool EnsureWorkingFolders();
// Creates a folder and its parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);

}  // namespace vexa
