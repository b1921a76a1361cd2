// Text in memory of its own, whole pages of which can be given back while the rest is still read.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexa {

// Text in an anonymous mapping: growing it writes no bytes (new pages read as zeros), and the
// memory of the pages behind a reader that is done with them can be given back before the end.
class TPagedText {
 public:
  TPagedText() = default;
  explicit TPagedText(std::string_view text);
  TPagedText(TPagedText&& other) noexcept;
  TPagedText& operator=(TPagedText&& other) noexcept;
  TPagedText(const TPagedText&) = delete;
  TPagedText& operator=(const TPagedText&) = delete;
  ~TPagedText();

  char* data() { return FData ? FData : FEmpty; }
  const char* data() const { return FData ? FData : FEmpty; }
  std::size_t size() const { return FSize; }
  std::string_view View() const { return {data(), FSize}; }
  // Makes the text size bytes long; bytes beyond the old size read as zeros until written.
  // Throws std::bad_alloc when the memory cannot be had.
  void Resize(std::size_t size);
  // Gives back the memory of the whole pages that lie between first and last, places in the
  // text; nothing there may be read or written again. Returns where the pages given back end
  // (first when there were none), where the next piece to give back begins.
  const char* Release(const char* first, const char* last);

 private:
  char* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;  // bytes mapped, whole pages
  char FEmpty[1] = {0};
};

}  // namespace vexa
