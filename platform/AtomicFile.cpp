// Files written beside their target and renamed over it.
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

namespace vexa {

namespace {

constexpr std::string_view TempMark = ".vexa-";
constexpr std::string_view TempEnd = ".tmp";

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "<target>.vexa-<pid>-<n>.tmp", unique within this process.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + std::string(TempMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
         std::string(TempEnd);
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The process that made a temporary file, from its name; 0 when the name is not one of ours.
pid_t TemporaryOwner(std::string_view name) {
  if (name.size() <= TempEnd.size() || name.substr(name.size() - TempEnd.size()) != TempEnd) return 0;
  name.remove_suffix(TempEnd.size());
  const std::size_t mark = name.rfind(TempMark);
  if (mark == std::string_view::npos) return 0;
  name.remove_prefix(mark + TempMark.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || !AllDigits(name.substr(0, dash)) || !AllDigits(name.substr(dash + 1)) ||
      dash > 9)
    return 0;
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

// Temporary files whose process has ended were left by a run that was killed.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const pid_t self = ::getpid();
  while (const dirent* e = ::readdir(dir)) {
    const pid_t owner = TemporaryOwner(e->d_name);
    if (owner <= 0 || owner == self || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

// The regular file at path, held open when it is large enough for its removal to take a while;
// -1 otherwise.
int OpenLargeFile(const std::string& path) {
  constexpr off_t Large = 1 << 20;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < Large) return -1;
  return ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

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

namespace {

// A program that holds a copy of fd until the pipe end `release` (returned) is closed: with this
// process's own copy closed first, the last reference (and the dropping of a large file's pages)
// is that program's, at its end, and nothing of ours waits for it. -1 when it could not be started.
pid_t StartHolder(int fd, int& release) {
  int gate[2];
  if (::pipe2(gate, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  pid_t pid = -1;
  if (posix_spawn_file_actions_init(&actions) == 0) {
    posix_spawn_file_actions_adddup2(&actions, gate[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    // It reads its input until the end, then ends.
    char name[] = "cat";
    char* argv[] = {name, nullptr};
    char* env[] = {nullptr};
    if (posix_spawn(&pid, "/bin/cat", &actions, nullptr, argv, env) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ::close(gate[0]);
  if (pid > 0) {
    release = gate[1];
  } else {
    ::close(gate[1]);
  }
  return pid;
}

void Reap(pid_t pid) {
  if (pid <= 0) return;
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void CloseAside(int fd) {
  int release = -1;
  const pid_t holder = StartHolder(fd, release);
  // Not the last reference while the holder runs: closed at once.
  if (holder > 0) ::close(fd);
  auto finish = [fd, holder, release] {
    if (holder > 0) {
      ::close(release);
      Reap(holder);
    } else {
      ::close(fd);
    }
  };
  try {
    std::thread(finish).detach();
  } catch (...) {
    finish();
  }
}

std::string ResolveLinks(const std::string& path) {
  std::string p = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return p;
    link.resize(static_cast<std::size_t>(n));
    const std::size_t slash = p.rfind('/');
    p = (link.front() == '/' || slash == std::string::npos) ? link : p.substr(0, slash + 1) + link;
  }
  return p;
}

bool IsWriteProtected(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0);
}

bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

TAtomicFile::TAtomicFile(std::string target) : FTarget(std::move(target)), FReal(ResolveLinks(FTarget)) {
  struct stat st {};
  const bool exists = ::lstat(FReal.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    Failed(stCreate, ELOOP);
    return;
  }
  if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    Failed(stNotAFile, EINVAL);
    return;
  }
  if (exists && IsWriteProtected(FReal)) {
    Failed(stReadOnly, EACCES);
    return;
  }
  const std::string folder = FolderOf(FReal);
  RemoveStaleTemporaries(folder);
  // An unnamed file needs /proc to be linked in by an unprivileged process.
  if (::access("/proc/self/fd", X_OK) == 0) {
    FFd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    FUnnamed = FFd >= 0;
    if (FFd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      Failed(stCreate);
      return;
    }
  }
  while (FFd < 0) {
    FTemp = TemporaryName(FReal);
    FFd = ::open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (FFd < 0 && errno != EEXIST) {
      FTemp.clear();
      Failed(stCreate);
      return;
    }
  }
  // The new file is private until here; the result keeps the target's mode or gets a new file's.
  if (::fchmod(FFd, exists ? st.st_mode & 07777 : NewFileMode()) != 0) {
    Failed(stCreate);
    ::close(FFd);
    FFd = -1;
  }
}

TAtomicFile::~TAtomicFile() {
  if (FFd >= 0) ::close(FFd);
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
}

bool TAtomicFile::Failed(TStep step) { return Failed(step, errno); }

bool TAtomicFile::Failed(TStep step, int error) {
  FStep = step;
  FErrno = error;
  return false;
}

bool TAtomicFile::Write(std::string_view bytes) {
  if (FFd < 0) return false;
  FWritten += bytes.size();
  if (FAhead > 0 && FWritten > FReserved) {
    const std::uint64_t room = std::max(FAhead, FWritten - FReserved);
    if (::fallocate(FFd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(FReserved), static_cast<off_t>(room)) == 0)
      FReserved += room;
    else
      FAhead = 0;
  }
  return WriteAll(FFd, bytes) || Failed(stWrite);
}

bool TAtomicFile::CopyFrom(int fd) {
  if (FFd < 0) return false;
  while (true) {
    const ssize_t n = ::copy_file_range(fd, nullptr, FFd, nullptr, std::size_t{1} << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // Between file systems, or where the kernel cannot copy: the bytes pass through here, from
    // where the kernel stopped.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return Failed(stWrite);
  }
  std::string buffer(64 * 1024, '\0');
  while (true) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(stWrite);
    }
    if (!Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
  }
}

bool TAtomicFile::LinkTemporary() {
  const std::string self = "/proc/self/fd/" + std::to_string(FFd);
  while (true) {
    std::string name = TemporaryName(FReal);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      FTemp = std::move(name);
      FUnnamed = false;
      return true;
    }
    if (errno != EEXIST) return Failed(stRename);
  }
}

bool TAtomicFile::Commit(bool sync) {
  if (FFd < 0) return false;
  // Reserved room past the end goes back (the file's size is where the writes ended).
  if (FReserved > 0) {
    const off_t end = ::lseek(FFd, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(FFd, end) != 0) return Failed(stClose);
  }
  if (sync && ::fsync(FFd) != 0) return Failed(stSync);
  if (FUnnamed && !LinkTemporary()) return false;
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) return Failed(stClose);
  // A large old file is held over the rename, so that the rename only takes its name.
  const int old = OpenLargeFile(FReal);
  if (std::rename(FTemp.c_str(), FReal.c_str()) != 0) {
    const int error = errno;
    if (old >= 0) ::close(old);
    return Failed(stRename, error);
  }
  if (old >= 0) CloseAside(old);
  FTemp.clear();
  return true;
}

}  // namespace vexa
