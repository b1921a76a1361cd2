// Reading a document file whole.
#include "svghost/DocumentFile.h"

#include <cstring>

#include "platform/MemoryFit.h"
#include "platform/RegularFile.h"

namespace vexa::svg {

namespace {

// Shared by the whole process without a lock: set it before other threads read documents.
double MemoryFactor = 0;

}  // namespace

void SetDocumentMemoryFactor(double bytesPerFileByte) { MemoryFactor = bytesPerFileByte; }

// A larger unit is used only when it divides the count exactly, so nothing is rounded: 2147483648
// gives "2 GB", but 1536 gives "1536 bytes".
std::string SizeText(std::uint64_t bytes) {
  static const struct { std::uint64_t Unit; const char* Name; } units[] = {
      {std::uint64_t(1) << 30, " GB"}, {std::uint64_t(1) << 20, " MB"}, {std::uint64_t(1) << 10, " kB"}};
  for (const auto& u : units) {
    if (bytes >= u.Unit && bytes % u.Unit == 0) return std::to_string(bytes / u.Unit) + u.Name;
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool ReadDocumentFile(const std::string& fileName, std::uint64_t limit, TPagedText& text,
                      std::string& reason) {
  int error = 0;
  // Passed to ReadRegularFile to judge the size. A factor of zero or less accepts any size; a
  // refusal writes its own reason through the captured reference.
  const auto fitsMemory = [&reason](std::uint64_t size) {
    if (MemoryFactor <= 0) return true;
    const TMemoryFit fit = CheckMemoryFit(size, MemoryFactor, SystemMemoryFigures());
    if (fit.Fits()) return true;
    reason = MemoryRefusalText(size, fit);
    return false;
  };
  switch (ReadRegularFile(fileName, limit, text, error, fitsMemory)) {
    case TFileRead::Done: return true;
    case TFileRead::OpenFailed:
    case TFileRead::Failed: reason = std::string("cannot be read: ") + std::strerror(error); break;
    case TFileRead::Folder: reason = "is a folder"; break;
    case TFileRead::NotRegular: reason = "is not a regular file"; break;
    case TFileRead::TooLarge: reason = "is larger than the limit of " + SizeText(limit); break;
    // Keeps the reason fitsMemory has already written.
    case TFileRead::Refused: break;
  }
  return false;
}

}  // namespace vexa::svg
