// A temporary folder per test that also serves as the root folder while the test runs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace vexa::test {

class TTestFolder {
 public:
  // mkdtemp writes the chosen name over the X's in pattern, so it needs a writable buffer. The old
  // VEXA_ROOT is copied before setenv, which may invalidate the pointer getenv returned.
  TTestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexa-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    FPath = pattern;
    const char* old = std::getenv("VEXA_ROOT");
    FHadRoot = old != nullptr;
    if (old) FOldRoot = old;
    ::setenv("VEXA_ROOT", FPath.c_str(), 1);
  }
  // A test may have taken permissions off the folder, so the owner's are added back before
  // removal. Errors go to ec, since a destructor must not throw.
  ~TTestFolder() {
    std::error_code ec;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FPath, ec);
    if (FHadRoot)
      ::setenv("VEXA_ROOT", FOldRoot.c_str(), 1);
    else
      ::unsetenv("VEXA_ROOT");
  }
  // A copy would remove the folder and reset VEXA_ROOT a second time.
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& sub) const { return FPath + "/" + sub; }

 private:
  std::string FPath;
  std::string FOldRoot;
  // Tells a variable that was unset from one set to an empty string.
  bool FHadRoot = false;
};

// A file that can't be opened reads as an empty string, so a missing file and an empty one look
// alike here.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder.
inline std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Creates the parent folders first and replaces any earlier content.
inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace vexa::test
