// Text in an anonymous mapping of its own.
#include "platform/PagedText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace vexa {

namespace {

// Holds text in a private mapping of whole pages, so that page ranges can be returned to the
// kernel one by one. Resize maps or grows it, a reader passes each place Release returns as the
// next first, and the destructor unmaps the full capacity, released pages included.
std::size_t PageBytes() {
  static const std::size_t bytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return bytes;
}

}  // namespace

TPagedText::TPagedText(std::string_view text) {
  Resize(text.size());
  if (!text.empty()) std::memcpy(FData, text.data(), text.size());
}

TPagedText::TPagedText(TPagedText&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)) {}

TPagedText& TPagedText::operator=(TPagedText&& other) noexcept {
  if (this != &other) {
    // Takes over the old mapping and unmaps it when the block ends.
    TPagedText gone(std::move(*this));
    FData = std::exchange(other.FData, nullptr);
    FSize = std::exchange(other.FSize, 0);
    FCapacity = std::exchange(other.FCapacity, 0);
  }
  return *this;
}

TPagedText::~TPagedText() {
  if (FData) ::munmap(FData, FCapacity);
}

void TPagedText::Resize(std::size_t size) {
  if (size > FCapacity) {
    const std::size_t page = PageBytes();
    if (size > SIZE_MAX - page) throw std::bad_alloc();
    const std::size_t capacity = (size + page - 1) / page * page;
    // Growing may move the text, so pointers into it must be taken anew afterwards. On failure the
    // members are still unchanged.
    void* p = FData ? ::mremap(FData, FCapacity, capacity, MREMAP_MAYMOVE)
                    : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    FData = static_cast<char*>(p);
    FCapacity = capacity;
  }
  FSize = size;
}

const char* TPagedText::Release(const char* first, const char* last) {
  if (!FData || !(first < last)) return first;
  const std::size_t page = PageBytes();
  const auto offset = [this](const char* p) { return static_cast<std::size_t>(p - FData); };
  // The start is rounded up and the end down, sparing pages shared with text still in use: with
  // 4096-byte pages, offsets 100 to 9000 release 4096 to 8192.
  const std::size_t from = (offset(first) + page - 1) / page * page;
  const std::size_t to = std::min(offset(last), FSize) / page * page;
  if (from >= to) return first;
  ::madvise(FData + from, to - from, MADV_DONTNEED);
  // A stray access then fails loudly instead of reading zeros.
  ::mprotect(FData + from, to - from, PROT_NONE);
  return FData + to;
}

}  // namespace vexa
