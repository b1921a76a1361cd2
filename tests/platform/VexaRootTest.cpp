// The root folder rule and the working folders.
#include "platform/VexaRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "tests/platform/TestFolder.h"

namespace vexa {
namespace {

// Sets or clears environment variables for one scope.
class TEnv {
 public:
  // Only the first call for a name saves its value. RootRule sets VEXA_ROOT many times, and what
  // comes back at the end is the value from before the test. A null value clears the variable.
  void Set(const char* name, const char* value) {
    if (!FSaved.count(name)) {
      const char* old = std::getenv(name);
      FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~TEnv() {
    for (const auto& [name, value] : FSaved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  // nullopt records that the variable was not set, so the destructor unsets it instead of leaving
  // it empty.
  std::map<std::string, std::optional<std::string>> FSaved;
};

TEST(VexaRoot, RootRule) {
  struct Case {
    const char* Root;
    const char* DataHome;
    const char* Expected;
  };
  const Case cases[] = {
      {"/opt/vexa", "/data", "/opt/vexa"},
      {"/opt/vexa//", nullptr, "/opt/vexa"},
      {"", "/data", "/data/vexa"},        // an empty variable counts as unset
      {nullptr, "/data/", "/data/vexa"},
      {nullptr, "", "/home/u/.local/share/vexa"},
      {nullptr, "relative", "/home/u/.local/share/vexa"},  // only absolute data homes count
      {nullptr, nullptr, "/home/u/.local/share/vexa"},
  };
  TEnv env;
  // The fallback root lies below HOME, so it is fixed for the expected paths to hold on any
  // machine.
  env.Set("HOME", "/home/u");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    env.Set("VEXA_ROOT", c.Root);
    env.Set("XDG_DATA_HOME", c.DataHome);
    EXPECT_EQ(VexaRoot(), c.Expected);
  }
  env.Set("VEXA_ROOT", "/r");
  EXPECT_EQ(RootPath("ini/AI/Plot/DARED4.ini"), "/r/ini/AI/Plot/DARED4.ini");
  // A leading slash does not make the path absolute: it still lands below the root, with a single
  // slash between.
  EXPECT_EQ(RootPath("/temp/temp.plt"), "/r/temp/temp.plt");
}

TEST(VexaRoot, WorkingFolders) {
  test::TTestFolder dir;
  // Declared after dir, so it is destroyed first: it puts back dir's root, and dir then restores
  // the one from before the test.
  TEnv env;
  // Neither new nor new/root exists yet, so the missing parents have to be created as well.
  env.Set("VEXA_ROOT", (dir / "new/root").c_str());
  ASSERT_TRUE(EnsureWorkingFolders());
  for (const char* sub : {"ini", "ini/AI", "temp"}) {
    SCOPED_TRACE(sub);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "new/root/" + sub));
  }
  EXPECT_TRUE(EnsureWorkingFolders());  // already there

  // A root below a plain file cannot be created.
  test::WriteAll(dir / "file", "x");
  env.Set("VEXA_ROOT", (dir / "file/root").c_str());
  EXPECT_FALSE(EnsureWorkingFolders());
  EXPECT_FALSE(ForceDirectories(dir / "file/a/b"));
  EXPECT_FALSE(ForceDirectories(""));
  EXPECT_TRUE(ForceDirectories(dir / "x/y/z/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y/z"));
}

}  // namespace
}  // namespace vexa
