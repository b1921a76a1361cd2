// The private job file of one run and its publication as temp.plt.
#include "plot/PltJobFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/AtomicFile.h"
#include "plot/PlotOutput.h"
#include "plot/PlotPLTGenerator.h"

namespace vexa {

namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
  const std::string reason = error != 0 ? std::string(": ") + std::strerror(error) : std::string();
  throw EPltFileError("Cannot write the file " + PltFilePath() + " (" + what + reason + ")");
}

bool IsJobFolderName(std::string_view name) {
  const std::string_view prefix = JobFolderPrefix;
  return name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix;
}

// True when name in the folder parent still is the folder open as fd.
bool StillNamed(int parent, const char* name, int fd) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int LockWaiting(int fd, int how) {
  int r;
  while ((r = ::flock(fd, how)) != 0 && errno == EINTR) {
  }
  return r;
}

// Removes the files of the folder open as fd; a folder inside it stays, and so the folder does.
void RemoveFilesIn(int fd) {
  const int copy = ::dup(fd);
  DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!dir) {
    if (copy >= 0) ::close(copy);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") ::unlinkat(fd, e->d_name, 0);
  }
  ::closedir(dir);
}

// Removes the job folders whose lock nobody holds.
void RemoveAbandonedJobFolders(const std::string& temp) {
  DIR* dir = ::opendir(temp.c_str());
  if (!dir) return;
  const int parent = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    if (!IsJobFolderName(e->d_name)) continue;
    const int fd = ::openat(parent, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (LockWaiting(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(parent, e->d_name, fd)) {
      RemoveFilesIn(fd);
      ::unlinkat(parent, e->d_name, AT_REMOVEDIR);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Swaps the job in for an old temp.plt in one step, then removes the old one from the private
// folder. A plain rename over an old file makes some file systems write the new job out at once
// and wait on the old one's pages. False (nothing changed) where the swap does not apply.
bool ExchangeWithOldJob(const std::string& job, const std::string& published) {
  if (!IsRegularFile(published)) return false;
  if (::renameat2(AT_FDCWD, job.c_str(), AT_FDCWD, published.c_str(), RENAME_EXCHANGE) != 0) return false;
  // What came out is the old temp.plt unless its name changed hands meanwhile; anything else
  // goes back, and the rename reports on it.
  if (!IsRegularFile(job)) {
    ::renameat2(AT_FDCWD, job.c_str(), AT_FDCWD, published.c_str(), RENAME_EXCHANGE);
    return false;
  }
  // The old job's pages are dropped on another thread, once its last name is gone.
  const int held = ::open(job.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  ::unlink(job.c_str());
  if (held >= 0) CloseAside(held);
  return true;
}

}  // namespace

TPltJobFile::TPltJobFile() {
  std::string temp = PltFilePath();
  temp.resize(temp.rfind('/'));
  RemoveAbandonedJobFolders(temp);
  const int parent = ::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) Fail("cannot create a folder for the job", errno);
  while (FLock < 0) {
    std::string folder = temp + "/" + JobFolderPrefix + "XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
      const int error = errno;
      ::close(parent);
      Fail("cannot create a folder for the job", error);
    }
    const char* name = folder.c_str() + temp.size() + 1;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (error == ENOENT) continue;  // taken by another run's clean-up before it was locked
      ::rmdir(folder.c_str());
      ::close(parent);
      Fail("cannot create a folder for the job", error);
    }
    // Where the file system has no locks nobody can take the folder: it is used unlocked.
    if (LockWaiting(fd, LOCK_EX) != 0 || StillNamed(parent, name, fd)) {
      FLock = fd;
      FFolder = std::move(folder);
    } else {
      ::close(fd);
    }
  }
  ::close(parent);
  FFile = FFolder + "/temp.plt";
}

TPltJobFile::~TPltJobFile() {
  if (!FHandedOver) {
    ::unlink(FFile.c_str());
    ::rmdir(FFolder.c_str());
  }
  // A sender that was handed the folder holds the lock on until it ends.
  ::close(FLock);
}

void TPltJobFile::Publish() {
  const std::string published = PltFilePath();
  // A file the user protected is never replaced.
  if (IsWriteProtected(published)) Fail("the file is read-only", EACCES);
  // Through a link the file it points to gets the job, as in every save; it may lie on another
  // file system, so it gets a copy.
  if (ResolveLinks(published) != published) {
    errno = 0;
    if (!CopyJobFile(FFile, published)) Fail("cannot replace the file", errno);
    return;
  }
  // A second private name first: the rename then replaces temp.plt in one step.
  const std::string link = FFolder + "/publish.plt";
  if (::link(FFile.c_str(), link.c_str()) != 0) Fail("cannot link the job", errno);
  if (ExchangeWithOldJob(link, published)) return;
  if (std::rename(link.c_str(), published.c_str()) != 0) {
    const int error = errno;
    ::unlink(link.c_str());
    Fail("cannot replace the file", error);
  }
}

}  // namespace vexa
