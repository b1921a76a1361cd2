// Paged text: a file read into it in pieces on several cores is the file, and the pages given
// back leave the rest of the text as it was.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "platform/PagedText.h"
#include "platform/RegularFile.h"

namespace {

using vexa::TFileRead;
using vexa::TPagedText;

TEST(PagedText, AFileReadInPiecesIsTheFileAsAStringReadsIt) {
  vexa::test::TTestFolder folder;
  std::mt19937 random(7);
  // Empty, below one piece, whole pieces, pieces and a tail.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1} << 20, (std::size_t{3} << 20) + 123}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string file = folder / "text";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    TPagedText paged;
    int error = 0;
    ASSERT_EQ(vexa::ReadRegularFile(file, size + 1, paged, error), TFileRead::Done);
    EXPECT_TRUE(paged.View() == bytes);
    if (size > 0) {
      EXPECT_EQ(vexa::ReadRegularFile(file, size - 1, paged, error), TFileRead::TooLarge);
      EXPECT_EQ(paged.size(), 0u);
    }
  }
}

// Whether each page of [first, first + bytes) is in memory.
std::vector<bool> Resident(const char* first, std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((bytes + page - 1) / page);
  EXPECT_EQ(::mincore(const_cast<char*>(first), bytes, in.data()), 0);
  std::vector<bool> resident;
  for (unsigned char c : in) resident.push_back((c & 1) != 0);
  return resident;
}

TEST(PagedText, ReleasingGivesBackTheWholePagesBetweenAndKeepsTheRest) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::string bytes(10 * page, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  TPagedText text(bytes);
  const char* at = text.data();
  // From inside page 1 to inside page 6: pages 2 to 5 go; the next piece begins at page 6.
  EXPECT_EQ(text.Release(at + page + 10, at + 6 * page + 10), at + 6 * page);
  // Nothing whole between: nothing goes.
  EXPECT_EQ(text.Release(at + 6 * page, at + 7 * page - 1), at + 6 * page);
  EXPECT_EQ(text.Release(at + 6 * page, at + 7 * page), at + 7 * page);
  const std::vector<bool> resident = Resident(at, 10 * page);
  EXPECT_EQ(resident, (std::vector<bool>{true, true, false, false, false, false, false, true, true, true}));
  EXPECT_EQ(std::string_view(at, 2 * page), std::string_view(bytes).substr(0, 2 * page));
  EXPECT_EQ(std::string_view(at + 7 * page, 3 * page), std::string_view(bytes).substr(7 * page));
}

}  // namespace
