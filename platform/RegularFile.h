// Reading a file whole without ever blocking or reading without end: a regular file only.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

enum class TFileRead {
  Done,
  OpenFailed,  // error holds why (ENOENT: missing)
  Failed,      // error holds why
  Folder,
  NotRegular,  // a pipe, a device, a socket: never waited on
  TooLarge,
};

// Reads fileName into text, up to limit bytes; text is empty unless the result is Done. Links are
// followed. A file that grows while it is read is read on up to the limit.
TFileRead ReadRegularFile(const std::string& fileName, std::uint64_t limit, std::string& text, int& error);

}  // namespace vexa
