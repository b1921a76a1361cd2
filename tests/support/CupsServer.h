// A private print server for tests: its own folder, configuration and local socket (no TCP
// port, nothing system-wide), started and stopped by the test. Queues are raw and deliver
// every job into a file through a small capture backend, so a test compares the bytes that
// arrived.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace vexa::test {

// Runs a program with an argument vector (no shell) and waits; true on exit status 0.
inline bool RunProgram(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class TCupsServer {
 public:
  TCupsServer() {
    char tmpl[] = "/tmp/vexa-cups-XXXXXX";
    if (const char* d = mkdtemp(tmpl)) FDir = d;
  }
  ~TCupsServer() {
    Stop();
    std::error_code ec;
    if (!FDir.empty()) std::filesystem::remove_all(FDir, ec);
  }
  TCupsServer(const TCupsServer&) = delete;
  TCupsServer& operator=(const TCupsServer&) = delete;

  const std::filesystem::path& Dir() const { return FDir; }
  std::string Socket() const { return (FDir / "run" / "cups.sock").string(); }
  bool Running() const { return FPid > 0; }
  // The daemon's error log, for the message of a failed start.
  std::string ErrorLog() const { return ReadWholeFile(FDir / "log" / "error_log"); }

  // Writes the configuration and starts the daemon; true when its socket appeared.
  bool Start() {
    if (FDir.empty()) return false;
    if (!FConfigured && !Configure()) return false;
    std::error_code ec;
    std::filesystem::remove(Socket(), ec);
    const std::string conf = (FDir / "etc" / "cupsd.conf").string();
    const std::string files = (FDir / "etc" / "cups-files.conf").string();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    FPid = pid;
    for (int i = 0; i < 500; ++i) {
      if (std::filesystem::exists(Socket())) return true;
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop();
    return false;
  }

  void Stop() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    int status = 0;
    while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    FPid = -1;
  }

  // Adds an enabled raw queue whose jobs arrive in the returned file (the last one; each job also
  // stays as that file's name with "." and the job id appended).
  std::filesystem::path AddQueue(const std::string& name) {
    const auto out = FDir / "out" / (name + ".bin");
    if (!RunProgram({"lpadmin", "-h", Socket(), "-p", name, "-E", "-v", "capture:" + out.string()}))
      return {};
    return out;
  }

  // Waits until a job arrived in the file; its bytes, or nullopt-like empty with ok=false.
  static bool WaitForFile(const std::filesystem::path& p, std::string& bytes, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
      if (std::filesystem::exists(p)) {
        bytes = ReadWholeFile(p);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  static bool WriteText(const std::filesystem::path& p, const std::string& text, mode_t mode) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out.good() && chmod(p.c_str(), mode) == 0;
  }

  bool Configure() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* sub : {"etc", "etc/ppd", "etc/ssl", "state", "cache", "log", "run", "out",
                            "serverbin", "serverbin/backend"})
      fs::create_directories(FDir / sub, ec);
    fs::create_directories(FDir / "spool" / "tmp", ec);
    chmod(FDir.c_str(), 0755);
    chmod((FDir / "serverbin" / "backend").c_str(), 0755);
    // The spool belongs to the daemon's group, as the stock layout has it.
    const std::string spool = (FDir / "spool").string();
    const std::string spoolTmp = (FDir / "spool" / "tmp").string();
    if (!RunProgram({"chgrp", "lp", spool, spoolTmp})) return false;
    chmod(spool.c_str(), 0710);
    chmod(spoolTmp.c_str(), 01770);

    // Everything of the stock server programs but the backends, which get a folder of their own.
    for (const auto& entry : fs::directory_iterator("/usr/lib/cups", ec)) {
      if (entry.path().filename() == "backend") continue;
      fs::create_symlink(entry.path(), FDir / "serverbin" / entry.path().filename(), ec);
    }
    for (const auto& entry : fs::directory_iterator("/usr/lib/cups/backend", ec))
      fs::create_symlink(entry.path(), FDir / "serverbin" / "backend" / entry.path().filename(), ec);
    // Run as root (0700): copies the job (argument 6, else standard input) to the device path,
    // and keeps a copy per job id (argument 1).
    const std::string capture =
        "#!/bin/sh\n"
        "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
        "out=\"${DEVICE_URI#capture:}\"\n"
        "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\" || exit 1\n"
        "else cat > \"$out.part\" || exit 1; fi\n"
        "cp \"$out.part\" \"$out.$1\" || exit 1\n"
        "mv \"$out.part\" \"$out\"\n";
    if (!WriteText(FDir / "serverbin" / "backend" / "capture", capture, 0700)) return false;

    const std::string d = FDir.string();
    const std::string files =
        "ServerRoot " + d + "/etc\n"
        "StateDir " + d + "/state\n"
        "CacheDir " + d + "/cache\n"
        "RequestRoot " + d + "/spool\n"
        "TempDir " + d + "/spool/tmp\n"
        "ServerBin " + d + "/serverbin\n"
        "DataDir /usr/share/cups\n"
        "DocumentRoot /usr/share/cups/doc-root\n"
        "ErrorLog " + d + "/log/error_log\n"
        "AccessLog " + d + "/log/access_log\n"
        "PageLog " + d + "/log/page_log\n"
        "Printcap " + d + "/run/printcap\n"
        "ServerKeychain " + d + "/etc/ssl\n"
        "FileDevice Yes\n"
        "User lp\n"
        "Group lp\n"
        "SystemGroup root\n";
    const std::string conf =
        "LogLevel warn\n"
        "Listen " + d + "/run/cups.sock\n"
        "Browsing No\n"
        "BrowseLocalProtocols none\n"
        "DefaultAuthType None\n"
        "DefaultEncryption Never\n"
        "WebInterface No\n"
        "PreserveJobHistory Yes\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n";
    if (!WriteText(FDir / "etc" / "cups-files.conf", files, 0644)) return false;
    if (!WriteText(FDir / "etc" / "cupsd.conf", conf, 0644)) return false;
    FConfigured = true;
    return true;
  }

  std::filesystem::path FDir;
  pid_t FPid = -1;
  bool FConfigured = false;
};

}  // namespace vexa::test
