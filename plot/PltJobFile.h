// The job file of one run. It is written into a folder of its own under <root>/temp and published
// as <root>/temp/temp.plt by a hard link, so the run delivers its own bytes even when another run
// replaces temp.plt meanwhile; the serial sender gets the private name and removes it once sent.
#pragma once

#include <string>

namespace vexa {

// The prefix of the private folders under <root>/temp ("job-" and six random characters); the
// serial sender removes a job it was given in such a folder once it has been sent.
inline constexpr const char* JobFolderPrefix = "job-";

class TPltJobFile {
 public:
  // Makes the private folder; throws EPltFileError (naming temp.plt) when it cannot be made.
  TPltJobFile();
  // Removes the private file and folder unless they were handed over.
  ~TPltJobFile();
  TPltJobFile(const TPltJobFile&) = delete;
  TPltJobFile& operator=(const TPltJobFile&) = delete;

  // The private job file: written first, read by every delivery of this run.
  const std::string& FileName() const { return FFile; }
  // Replaces <root>/temp/temp.plt with the private file (one file under two names); throws
  // EPltFileError when temp.plt cannot be replaced.
  void Publish();
  // Leaves the private file and its folder to the serial sender, which removes them.
  void HandOver() { FHandedOver = true; }

 private:
  std::string FFolder;
  std::string FFile;
  bool FHandedOver = false;
};

}  // namespace vexa
