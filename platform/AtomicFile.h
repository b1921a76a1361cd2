// Files written beside their target and renamed over it, so that a failure never leaves a
// half-written file and an old file survives until the new one is complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

// Writes every byte to a file descriptor, retrying after interruptions; false on an error.
bool WriteAll(int fd, std::string_view bytes);

// The file a path stands for once symbolic links at its end are followed; a link that points
// nowhere gives the path it points to, where a write creates the file.
std::string ResolveLinks(const std::string& path);

// An existing file that may not be written: replacing it by a rename would bypass the protection
// the user gave it. Links are followed.
bool IsWriteProtected(const std::string& path);

// An existing path that is neither a regular file nor a folder (a device, a pipe, a socket): a
// rename over it would replace the node itself. Links are followed.
bool IsSpecialFile(const std::string& path);

// Closes a descriptor, handing its last reference to a short-lived program that is then let go
// and waited for on a thread of its own (or closes it on that thread where the program cannot
// start). The last close of a large file that lost its names drops its pages from the page
// cache, which takes a while and nobody needs to wait for: that program's end does it, and a
// batch command that ends meanwhile does not wait for it.
void CloseAside(int fd);

// A new content for one file. A link is followed: the new content replaces the file it points
// to and the link stays. A file the user protected (no write permission) is never replaced, nor
// is a device, a pipe or a socket.
// The new content lives in an unnamed file until Commit, so that a killed process leaves
// nothing behind; where the file system has no unnamed files it gets a name that tells whose it
// is ("<name>.vexa-<pid>-<n>.tmp"), and every new file removes those of ended processes
// from the folder. The new file gets the mode the target has, or the mode a new file gets.
class TAtomicFile {
 public:
  // The step that failed, for the caller's message; Errno() holds its error number.
  enum TStep { stNone, stCreate, stReadOnly, stNotAFile, stWrite, stSync, stClose, stRename };

  explicit TAtomicFile(std::string target);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // False when the new file could not be made (FailedStep() is stCreate, stReadOnly or stNotAFile).
  bool IsOpen() const { return FFd >= 0; }
  bool Write(std::string_view bytes);
  // From here on Write reserves the file's room chunk bytes at a time ahead of its bytes, which
  // spares the file system a reservation for every page. Only a hint: where the room cannot be
  // had the writes take it (and report a full disk); Commit gives back what was not used.
  void ReserveAhead(std::uint64_t chunk) { FAhead = chunk; }
  // Appends the rest of the file open as fd: in the kernel where it can (a file system that
  // shares blocks between files shares them), else through this process.
  bool CopyFrom(int fd);
  // Flushes to the disk first when sync, closes the file and renames it over the target.
  bool Commit(bool sync);
  TStep FailedStep() const { return FStep; }
  int Errno() const { return FErrno; }
  // The target as the caller named it.
  const std::string& Target() const { return FTarget; }

 private:
  bool Failed(TStep step);
  bool Failed(TStep step, int error);
  // Gives the unnamed file a name beside the target.
  bool LinkTemporary();
  std::string FTarget;
  std::string FReal;   // the target with its links followed
  std::string FTemp;   // the named temporary file, empty while it has no name
  int FFd = -1;
  bool FUnnamed = false;
  std::uint64_t FAhead = 0;     // ReserveAhead's chunk; 0 once the file system refused
  std::uint64_t FWritten = 0;   // bytes given to Write
  std::uint64_t FReserved = 0;  // the room reserved from the start
  TStep FStep = stNone;
  int FErrno = 0;
};

}  // namespace vexa
