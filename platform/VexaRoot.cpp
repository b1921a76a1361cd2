// The installation root and its fixed folders.
#include "platform/VexaRoot.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vexa {

namespace {

// Unset and empty variables look the same to the callers, which then use their fallback.
std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvValue("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

void StripTrailingSeparators(std::string& path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
}

// stat follows links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Reads the environment on each call. With only HOME=/home/a set, the result is
// /home/a/.local/share/vexa.
std::string VexaRoot() {
  std::string root = EnvValue("VEXA_ROOT");
  if (root.empty()) {
    std::string data = EnvValue("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (data.empty() || data.front() != '/') data = HomeFolder() + "/.local/share";
    StripTrailingSeparators(data);
    root = data + "/vexa";
  }
  StripTrailingSeparators(root);
  return root;
}

std::string RootPath(const std::string& subPath) {
  std::string root = VexaRoot();
  std::size_t start = 0;
  while (start < subPath.size() && subPath[start] == '/') ++start;
  // Avoids a double slash: "/ini" under the root "/" gives "/ini".
  if (root == "/") return root + subPath.substr(start);
  return root + "/" + subPath.substr(start);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string p = path;
  StripTrailingSeparators(p);
  if (IsDirectory(p)) return true;
  std::size_t pos = 0;
  while (true) {
    // Searching from pos + 1 skips a leading slash: "/a/b" yields "/a", then the whole path once
    // no slash is left.
    pos = p.find('/', pos + 1);
    const std::string part = p.substr(0, pos);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      // A parent we may not create can still exist (e.g. no search right above it).
      if (!IsDirectory(part)) return false;
    }
    if (pos == std::string::npos) break;
  }
  // EEXIST is also reported for a plain file, so the end result is checked once more.
  return IsDirectory(p);
}

bool EnsureWorkingFolders() {
  bool ok = ForceDirectories(RootPath("ini"));
  // The call stands before ok, so each folder is attempted even after an earlier one failed.
  ok = ForceDirectories(RootPath("ini/AI")) && ok;
  ok = ForceDirectories(RootPath("temp")) && ok;
  return ok;
}

}  // namespace vexa
