// Reading a file whole.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vexa {

namespace {

struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

TFileRead Fail(TFileRead outcome, std::string& text) {
  text.clear();
  return outcome;
}

}  // namespace

TFileRead ReadRegularFile(const std::string& fileName, std::uint64_t limit, std::string& text, int& error,
                          const std::function<bool(std::uint64_t size)>& admit) {
  text.clear();
  error = 0;
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const TFd file{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.Fd < 0) {
    error = errno;
    return TFileRead::OpenFailed;
  }
  struct stat st {};
  if (::fstat(file.Fd, &st) != 0) {
    error = errno;
    return TFileRead::Failed;
  }
  if (S_ISDIR(st.st_mode)) return TFileRead::Folder;
  if (!S_ISREG(st.st_mode)) return TFileRead::NotRegular;
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) return TFileRead::TooLarge;
  if (admit && !admit(size)) return TFileRead::Refused;
  // One buffer a byte longer than the file, so that the read that finds its end needs no
  // second buffer.
  text.resize(static_cast<std::size_t>(size) + 1);
  std::size_t done = 0;
  while (true) {
    if (done == text.size()) {
      if (done > limit) return Fail(TFileRead::TooLarge, text);
      // (done <= limit here, so neither sum can overflow.)
      text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, 2 * std::uint64_t(done) - 1) + 1));
    }
    const ssize_t n = ::read(file.Fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      return Fail(TFileRead::Failed, text);
    }
  }
  text.resize(done);
  if (done > limit) return Fail(TFileRead::TooLarge, text);
  return TFileRead::Done;
}

}  // namespace vexa
