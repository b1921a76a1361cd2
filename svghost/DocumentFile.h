// Reading a document file whole: a regular file only, in one piece, up to a size limit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PagedText.h"

namespace vexa::svg {

// Largest document the host reads (2 GB).
constexpr std::uint64_t kMaxSvgFileBytes = std::uint64_t(2) << 30;

// Sets the memory this process takes for each byte of a document it reads, at the peak of its
// work on it; 0, the default, reads documents without comparing their need with what is free.
void SetDocumentMemoryFactor(double bytesPerFileByte);

// Reads fileName into text. False with a reason when it is missing, unreadable, not a regular
// file (a folder, a device, a FIFO: never waited on), larger than limit bytes or, before it is
// read, when its work needs more memory than the process can take without swapping.
bool ReadDocumentFile(const std::string& fileName, std::uint64_t limit, TPagedText& text,
                      std::string& reason);

// A byte count as people read it: "2 GB", "64 kB", "100 bytes".
std::string SizeText(std::uint64_t bytes);

}  // namespace vexa::svg
