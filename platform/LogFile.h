// Appending rows to a log file that other runs append to as well.
#pragma once

#include <string_view>

namespace vexa {

// Appends text to the log fileName in one write; a log this call creates starts with header
// (exclusive creation decides which run writes it). A link in place of the log is never
// followed, and only a regular file is written: a pipe would block, a device swallow the rows.
// False when nothing was written. The folder must exist.
bool AppendToLog(const char* fileName, std::string_view header, std::string_view text);

}  // namespace vexa
