// Reading a settings file whole, without ever blocking or reading without end.
#pragma once

#include <string>

namespace vexa {

// The content of a settings file. A missing file gives true and an empty text; a file that is
// there but cannot be read, or is no regular file (a folder, a pipe, a device such as /dev/zero),
// gives false: it is not used, and never replaced. Links are followed.
bool ReadSettingsText(const std::string& fileName, std::string& text);

}  // namespace vexa
