// Runs a built program as a user would, without a shell: extra environment settings for the
// child only, standard output and standard error captured whole.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace vexa::test {

// What a finished run left: its exit code (-1 when it did not exit normally) and its output.
struct TProgramRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

// The whole content of a file, empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The vexa program: $VEXA_EXE, else <build>/bin/vexa, found from this test program at
// <build>/tests/<layer>/<program>.
inline std::filesystem::path VexaExe() {
  if (const char* e = std::getenv("VEXA_EXE")) return e;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return self.parent_path().parent_path().parent_path() / "bin" / "vexa";
}

// A program started without waiting for it (several can run at once): env holds NAME, VALUE
// pairs set in the child's environment only. Finish waits for it and collects what it left; a
// program never finished is killed when this goes.
class TStartedProgram {
 public:
  TStartedProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& env = {}) {
    char folder[] = "/tmp/vexa-run-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    FFolder = folder;
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    std::vector<std::string> settings;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const auto& [name, value] : env) replaced = replaced || entry.rfind(name + "=", 0) == 0;
      if (!replaced) settings.push_back(entry);
    }
    for (const auto& [name, value] : env) settings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& s : settings) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (FFolder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (FFolder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) FPid = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TStartedProgram() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      Finish();
    }
    std::error_code ec;
    if (!FFolder.empty()) std::filesystem::remove_all(FFolder, ec);
  }
  TStartedProgram(const TStartedProgram&) = delete;
  TStartedProgram& operator=(const TStartedProgram&) = delete;

  // 0 when the program could not be started.
  pid_t Pid() const { return FPid; }

  TProgramRun Finish() {
    TProgramRun run;
    if (FPid > 0) {
      int status = 0;
      while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
      }
      FPid = 0;
      run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!FFolder.empty()) {
      run.Out = ReadWholeFile(FFolder / "out");
      run.Err = ReadWholeFile(FFolder / "err");
    }
    return run;
  }

 private:
  std::filesystem::path FFolder;
  pid_t FPid = 0;
};

// Runs program with args and waits for it.
inline TProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                              const std::vector<std::pair<std::string, std::string>>& env = {}) {
  return TStartedProgram(program, args, env).Finish();
}

}  // namespace vexa::test
