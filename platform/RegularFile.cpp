// Reading a file whole.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/ParallelFor.h"

namespace vexa {

namespace {

struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

// Resizing either kind of text: a string fills what it adds, paged text writes nothing.
void Resize(std::string& text, std::size_t size) { text.resize(size); }
void Resize(TPagedText& text, std::size_t size) { text.Resize(size); }

template <typename TText>
TFileRead Fail(TFileRead outcome, TText& text) {
  Resize(text, 0);
  return outcome;
}

// How much of a large file's first size bytes is in place after reading them in fixed pieces on
// several cores, which then share its page faults and copying: up to the first piece not read
// whole (the file shrank, or an error that reading on in order meets again). A string is read in
// order only.
std::size_t ReadInPieces(int, std::string&, std::size_t) { return 0; }
std::size_t ReadInPieces(int fd, TPagedText& text, std::size_t size) {
  constexpr std::size_t kPiece = std::size_t(1) << 20;
  const std::size_t pieces = size / kPiece;
  if (pieces < 2) return 0;
  std::vector<std::size_t> got(pieces);
  ParallelFor(
      pieces,
      [&](std::size_t i) {
        std::size_t d = 0;
        while (d < kPiece) {
          const ssize_t n = ::pread(fd, text.data() + i * kPiece + d, kPiece - d, static_cast<off_t>(i * kPiece + d));
          if (n > 0) d += static_cast<std::size_t>(n);
          else if (n == 0 || errno != EINTR) break;
        }
        got[i] = d;
      },
      1, 1);
  std::size_t done = 0;
  for (std::size_t i = 0; i < pieces && got[i] == kPiece; ++i) done += kPiece;
  return done;
}

template <typename TText>
TFileRead ReadInto(const std::string& fileName, std::uint64_t limit, TText& text, int& error,
                   const std::function<bool(std::uint64_t size)>& admit) {
  Resize(text, 0);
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
  Resize(text, static_cast<std::size_t>(size) + 1);
  std::size_t done = ReadInPieces(file.Fd, text, static_cast<std::size_t>(size));
  while (true) {
    if (done == text.size()) {
      if (done > limit) return Fail(TFileRead::TooLarge, text);
      // (done <= limit here, so neither sum can overflow.)
      Resize(text, static_cast<std::size_t>(std::min<std::uint64_t>(limit, 2 * std::uint64_t(done) - 1) + 1));
    }
    const ssize_t n = ::pread(file.Fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      return Fail(TFileRead::Failed, text);
    }
  }
  Resize(text, done);
  if (done > limit) return Fail(TFileRead::TooLarge, text);
  return TFileRead::Done;
}

}  // namespace

TFileRead ReadRegularFile(const std::string& fileName, std::uint64_t limit, std::string& text, int& error,
                          const std::function<bool(std::uint64_t size)>& admit) {
  return ReadInto(fileName, limit, text, error, admit);
}

TFileRead ReadRegularFile(const std::string& fileName, std::uint64_t limit, TPagedText& text, int& error,
                          const std::function<bool(std::uint64_t size)>& admit) {
  return ReadInto(fileName, limit, text, error, admit);
}

}  // namespace vexa
