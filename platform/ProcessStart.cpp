// Starting an independent program.
//
// The program is spawned from a short-lived intermediate child that exits at once and is reaped
// here; the program itself is then adopted by init (or the nearest subreaper). So no zombie is
// left behind, no SIGCHLD disposition is changed and no other waitpid caller is disturbed. The
// intermediate only calls posix_spawn, write and _exit; everything it needs is prepared before fork.
#include "platform/ProcessStart.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

extern char** environ;

namespace vexa {

bool StartProcess(const std::string& program, const std::vector<std::string>& args, int inherited) {
  if (program.empty()) return false;
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The program starts with default signal handling and nothing blocked, in its own session,
  // whatever the calling threads had set up.
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return false;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  // A descriptor duplicated onto itself loses its close-on-exec flag in the program only.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inherited >= 0) posix_spawn_file_actions_adddup2(&actions, inherited, inherited);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return false;
  }

  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(report[0]);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    (void)!::write(report[1], &rc, sizeof rc);
    ::_exit(0);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(report[1]);
  if (middle < 0) {
    ::close(report[0]);
    return false;
  }
  int rc = -1;
  ssize_t n;
  do {
    n = ::read(report[0], &rc, sizeof rc);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(sizeof rc) && rc == 0;
}

std::string ExecutableFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace vexa
