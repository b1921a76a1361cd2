// Appending rows to a log file.
#include "platform/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/AtomicFile.h"

namespace vexa {

// Tries exclusive creation first and falls back to opening the existing log, then sends header and
// rows through the one descriptor with a single WriteAll.
bool AppendToLog(const char* fileName, std::string_view header, std::string_view text) {
  // O_NONBLOCK makes opening a pipe that has no reader fail at once instead of hanging.
  constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  std::string bytes;
  int fd = ::open(fileName, flags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    bytes = header;
  } else {
    if (errno != EEXIST) return false;
    fd = ::open(fileName, flags);
    if (fd < 0) return false;
  }
  bytes += text;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd, bytes);
  return ::close(fd) == 0 && ok;
}

}  // namespace vexa
