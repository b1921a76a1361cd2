// Files written beside their target and renamed over it.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vexa {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TAtomicFile::TAtomicFile(std::string target) : FTarget(std::move(target)), FTemp(FTarget + ".XXXXXX") {
  FFd = ::mkstemp(FTemp.data());
  if (FFd < 0) {
    FTemp.clear();
    Failed(stCreate);
    return;
  }
  // mkstemp makes a private file; the result keeps the target's mode or gets a new file's.
  struct stat st {};
  mode_t mode;
  if (::stat(FTarget.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(FFd, mode) != 0) {
    Failed(stCreate);
    ::close(FFd);
    FFd = -1;
  }
}

TAtomicFile::~TAtomicFile() {
  if (FFd >= 0) ::close(FFd);
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
}

bool TAtomicFile::Failed(TStep step) {
  FStep = step;
  FErrno = errno;
  return false;
}

bool TAtomicFile::Write(std::string_view bytes) {
  if (FFd < 0) return false;
  return WriteAll(FFd, bytes) || Failed(stWrite);
}

bool TAtomicFile::Commit(bool sync) {
  if (FFd < 0) return false;
  if (sync && ::fsync(FFd) != 0) return Failed(stSync);
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) return Failed(stClose);
  if (std::rename(FTemp.c_str(), FTarget.c_str()) != 0) return Failed(stRename);
  FTemp.clear();
  return true;
}

}  // namespace vexa
