// The file sink of the PLT writer: a temporary file beside the target, renamed over it at the end.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plot/PlotPLTGenerator.h"

namespace vexa {

namespace {
constexpr std::size_t BufferSize = 1 << 16;
}

TPltFileSink::TPltFileSink(std::string fileName) : FFileName(std::move(fileName)) {
  FTempName = FFileName + ".XXXXXX";
  FFd = ::mkstemp(FTempName.data());
  if (FFd < 0) {
    FTempName.clear();
    Fail("cannot create a file in its folder");
  }
  // The temporary file is private; give the result the mode the target has or a new file gets.
  mode_t mode = 0;
  struct stat st {};
  if (::stat(FFileName.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(FFd, mode);
  FBuffer.reserve(BufferSize);
}

TPltFileSink::~TPltFileSink() {
  if (FFd >= 0) ::close(FFd);
  if (!FTempName.empty()) ::unlink(FTempName.c_str());
}

void TPltFileSink::Fail(const std::string& what) {
  const std::string reason = errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
  throw EPltFileError("Cannot write the file " + FFileName + " (" + what + reason + ")");
}

void TPltFileSink::Write(std::string_view bytes) {
  if (FFd < 0) {
    errno = 0;
    Fail("the file is already closed");
  }
  if (FBuffer.size() + bytes.size() > BufferSize) Flush();
  if (bytes.size() >= BufferSize) {
    WriteAll(bytes);
    return;
  }
  FBuffer.append(bytes);
}

void TPltFileSink::Flush() {
  WriteAll(FBuffer);
  FBuffer.clear();
}

void TPltFileSink::WriteAll(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(FFd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("write failed");
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void TPltFileSink::Commit() {
  if (FFd < 0) {
    errno = 0;
    Fail("the file is already closed");
  }
  Flush();
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) Fail("closing failed");
  if (::rename(FTempName.c_str(), FFileName.c_str()) != 0) Fail("cannot replace the file");
  FTempName.clear();
}

}  // namespace vexa
