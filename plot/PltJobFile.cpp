// The private job file of one run and its publication as temp.plt.
#include "plot/PltJobFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plot/PlotPLTGenerator.h"

namespace vexa {

namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
  throw EPltFileError("Cannot write the file " + PltFilePath() + " (" + what + ": " + std::strerror(error) + ")");
}

}  // namespace

TPltJobFile::TPltJobFile() {
  std::string folder = PltFilePath();
  folder.resize(folder.rfind('/') + 1);
  folder += JobFolderPrefix;
  folder += "XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) Fail("cannot create a folder for the job", errno);
  FFolder = folder;
  FFile = FFolder + "/temp.plt";
}

TPltJobFile::~TPltJobFile() {
  if (FHandedOver) return;
  ::unlink(FFile.c_str());
  ::rmdir(FFolder.c_str());
}

void TPltJobFile::Publish() {
  // A second private name first: the rename then replaces temp.plt in one step.
  const std::string link = FFolder + "/publish.plt";
  if (::link(FFile.c_str(), link.c_str()) != 0) Fail("cannot link the job", errno);
  if (std::rename(link.c_str(), PltFilePath().c_str()) != 0) {
    const int error = errno;
    ::unlink(link.c_str());
    Fail("cannot replace the file", error);
  }
}

}  // namespace vexa
