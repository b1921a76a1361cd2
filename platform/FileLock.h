// An advisory lock that makes read-modify-write updates of one file queue up.
#pragma once

#include <string>

namespace vexa {

// Holds the lock of a file for its lifetime, waiting for it first. The lock lives in a lock file
// beside the file the name stands for ("<name>.lock", links followed), so that replacing the file
// by a rename keeps it; the last holder removes it again. Without a lock file (a folder that is
// missing or may not be written) nothing is held.
class TFileLock {
 public:
  explicit TFileLock(const std::string& fileName);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  bool Held() const { return FFd >= 0; }

 private:
  std::string FLockName;
  int FFd = -1;
};

}  // namespace vexa
