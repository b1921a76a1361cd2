// The file sink of the PLT writer: a temporary file beside the target, renamed over it at the end.
#include <algorithm>
#include <cstring>
#include <string>

#include "plot/PlotPLTGenerator.h"

namespace vexa {

namespace {
// The file gets its bytes in writes of this size, each at a multiple of it: larger writes make
// the page cache take larger blocks of memory, which the kernel can be slow to find, and writes
// off that grid get single pages and part-filled blocks, which doubles the kernel's time.
constexpr std::size_t BufferSize = 1 << 15;
// The file's room is reserved this much at a time.
constexpr std::uint64_t ReserveChunk = 8 << 20;
}

TPltFileSink::TPltFileSink(std::string fileName) : FFile(std::move(fileName)) {
  if (!FFile.IsOpen())
    Fail(FFile.FailedStep() == TAtomicFile::stReadOnly ? "the file is read-only" : "cannot create a file in its folder");
  FBuffer.reserve(BufferSize);
  FFile.ReserveAhead(ReserveChunk);
}

TPltFileSink::~TPltFileSink() = default;

void TPltFileSink::Fail(const std::string& what) {
  const int error = FFile.Errno();
  const std::string reason = error != 0 ? std::string(": ") + std::strerror(error) : std::string();
  throw EPltFileError("Cannot write the file " + FFile.Target() + " (" + what + reason + ")");
}

void TPltFileSink::Write(std::string_view bytes) {
  if (FCommitted) Fail("the file is already closed");
  if (!FBuffer.empty()) {
    const std::size_t fill = std::min(BufferSize - FBuffer.size(), bytes.size());
    FBuffer.append(bytes.substr(0, fill));
    bytes.remove_prefix(fill);
    if (FBuffer.size() < BufferSize) return;
    Flush();
  }
  while (bytes.size() >= BufferSize) {
    if (!FFile.Write(bytes.substr(0, BufferSize))) Fail("write failed");
    bytes.remove_prefix(BufferSize);
  }
  FBuffer.append(bytes);
}

void TPltFileSink::Flush() {
  if (!FFile.Write(FBuffer)) Fail("write failed");
  FBuffer.clear();
}

void TPltFileSink::Commit() {
  if (FCommitted) Fail("the file is already closed");
  Flush();
  FCommitted = true;
  if (!FFile.Commit(false))
    Fail(FFile.FailedStep() == TAtomicFile::stRename ? "cannot replace the file" : "closing failed");
}

}  // namespace vexa
