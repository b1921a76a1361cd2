// Files written beside their target and renamed over it, so that a failure never leaves a
// half-written file and an old file survives until the new one is complete.
#pragma once

#include <string>
#include <string_view>

namespace vexa {

// Writes every byte to a file descriptor, retrying after interruptions; false on an error.
bool WriteAll(int fd, std::string_view bytes);

// A new content for one file. The temporary file beside the target gets the mode the target
// has, or the mode a new file gets; it is removed again unless Commit succeeded.
class TAtomicFile {
 public:
  // The step that failed, for the caller's message; Errno() holds its error number.
  enum TStep { stNone, stCreate, stWrite, stSync, stClose, stRename };

  explicit TAtomicFile(std::string target);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // False when the temporary file could not be made (FailedStep() is stCreate).
  bool IsOpen() const { return FFd >= 0; }
  bool Write(std::string_view bytes);
  // Flushes to the disk first when sync, closes the file and renames it over the target.
  bool Commit(bool sync);
  TStep FailedStep() const { return FStep; }
  int Errno() const { return FErrno; }
  const std::string& Target() const { return FTarget; }

 private:
  bool Failed(TStep step);
  std::string FTarget;
  std::string FTemp;
  int FFd = -1;
  TStep FStep = stNone;
  int FErrno = 0;
};

}  // namespace vexa
