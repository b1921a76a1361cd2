// Reading a file whole without ever blocking or reading without end: a regular file only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/PagedText.h"

namespace vexa {

enum class TFileRead {
  Done,
  OpenFailed,  // error holds why (ENOENT: missing)
  Failed,      // error holds why
  Folder,
  NotRegular,  // a pipe, a device, a socket: never waited on
  TooLarge,
  Refused,  // admit said no
};

// Reads fileName into text, up to limit bytes; text is empty unless the result is Done. Links are
// followed. A file that grows while it is read is read on up to the limit. admit, when given, is
// asked with the file's size once it is known to be a regular file within the limit, before any
// byte is read.
TFileRead ReadRegularFile(const std::string& fileName, std::uint64_t limit, std::string& text, int& error,
                          const std::function<bool(std::uint64_t size)>& admit = nullptr);
// The same into paged text, which is never filled before it is read into.
TFileRead ReadRegularFile(const std::string& fileName, std::uint64_t limit, TPagedText& text, int& error,
                          const std::function<bool(std::uint64_t size)>& admit = nullptr);

}  // namespace vexa
