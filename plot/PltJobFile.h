// The job file of one run. It is written into a folder of its own under <root>/temp and published
// as <root>/temp/temp.plt by a hard link, so the run delivers its own bytes even when another run
// replaces temp.plt meanwhile; the serial sender gets the private name and removes it once sent.
// A folder is in use while a lock on it is held: by its run, then by the serial sender it was
// handed to. Folders nobody holds were left by a run or a sender that was killed, and every new
// job file removes them.
#pragma once

#include <string>

namespace vexa {

// The prefix of the private folders under <root>/temp ("job-" and six random characters); the
// serial sender removes a job it was given in such a folder once it has been sent.
inline constexpr const char* JobFolderPrefix = "job-";

class TPltJobFile {
 public:
  // Removes the abandoned job folders, then makes and locks the private folder; throws
  // EPltFileError (naming temp.plt) when it cannot be made.
  TPltJobFile();
  // Removes the private file and folder unless they were handed over.
  ~TPltJobFile();
  TPltJobFile(const TPltJobFile&) = delete;
  TPltJobFile& operator=(const TPltJobFile&) = delete;

  // The private job file: written first, read by every delivery of this run.
  const std::string& FileName() const { return FFile; }
  // Replaces <root>/temp/temp.plt with the private file (one file under two names; a copy in
  // the file a link named temp.plt points to); throws EPltFileError when temp.plt cannot be
  // replaced or is write-protected.
  void Publish();
  // The descriptor that holds the folder's lock: a program that inherits it keeps the folder in
  // use until it ends.
  int FolderLock() const { return FLock; }
  // Leaves the private file and its folder to the serial sender, which removes them.
  void HandOver() { FHandedOver = true; }

 private:
  std::string FFolder;
  std::string FFile;
  int FLock = -1;
  bool FHandedOver = false;
};

}  // namespace vexa
