// Reading a document file whole.
#include "svghost/DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vexa::svg {

namespace {

struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

std::string TooLarge(std::uint64_t limit) { return "is larger than the limit of " + SizeText(limit); }

}  // namespace

std::string SizeText(std::uint64_t bytes) {
  static const struct { std::uint64_t Unit; const char* Name; } units[] = {
      {std::uint64_t(1) << 30, " GB"}, {std::uint64_t(1) << 20, " MB"}, {std::uint64_t(1) << 10, " kB"}};
  for (const auto& u : units) {
    if (bytes >= u.Unit && bytes % u.Unit == 0) return std::to_string(bytes / u.Unit) + u.Name;
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool ReadDocumentFile(const std::string& fileName, std::uint64_t limit, std::string& text,
                      std::string& reason) {
  text.clear();
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const TFd file{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.Fd < 0) {
    reason = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(file.Fd, &st) != 0) {
    reason = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    reason = "is a folder";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "is not a regular file";
    return false;
  }
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (size > limit) {
    reason = TooLarge(limit);
    return false;
  }
  // One buffer a byte longer than the file, so that the read that finds its end needs no
  // second buffer; a file that grows meanwhile is read on up to the limit.
  text.resize(static_cast<std::size_t>(size) + 1);
  std::size_t done = 0;
  while (true) {
    if (done == text.size()) {
      if (done > limit) {
        text.clear();
        reason = TooLarge(limit);
        return false;
      }
      text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit + 1, 2 * std::uint64_t(done))));
    }
    const ssize_t n = ::read(file.Fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      reason = std::string("cannot be read: ") + std::strerror(errno);
      text.clear();
      return false;
    }
  }
  text.resize(done);
  if (done > limit) {
    text.clear();
    reason = TooLarge(limit);
    return false;
  }
  return true;
}

}  // namespace vexa::svg
