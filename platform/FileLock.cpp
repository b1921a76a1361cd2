// An advisory lock through a lock file beside the locked file.
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicFile.h"

namespace vexa {

TFileLock::TFileLock(const std::string& fileName) : FLockName(ResolveLinks(fileName) + ".lock") {
  while (true) {
    const int fd = ::open(FLockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return;
    int r;
    while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    // The holder before us may have removed the lock file meanwhile: then lock the new one.
    struct stat held {}, named {};
    if (r == 0 && ::fstat(fd, &held) == 0 && ::lstat(FLockName.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      FFd = fd;
      return;
    }
    ::close(fd);
    if (r != 0) return;
  }
}

TFileLock::~TFileLock() {
  if (FFd < 0) return;
  // Removed while still held, so that a waiter that opened it sees it is gone and starts again.
  ::unlink(FLockName.c_str());
  ::close(FFd);
}

}  // namespace vexa
