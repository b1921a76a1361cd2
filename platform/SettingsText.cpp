// Reading a settings file whole.
#include "platform/SettingsText.h"

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/RegularFile.h"

namespace vexa {

bool ReadSettingsText(const std::string& fileName, std::string& text) {
  int error = 0;
  const TFileRead outcome = ReadRegularFile(fileName, std::numeric_limits<std::uint64_t>::max(), text, error);
  // ENOTDIR means that a parent in the path is no folder, so the file cannot exist either. The
  // text was emptied before the open.
  if (outcome == TFileRead::OpenFailed) return error == ENOENT || error == ENOTDIR;
  return outcome == TFileRead::Done;
}

}  // namespace vexa
