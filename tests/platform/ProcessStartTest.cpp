// Starting an independent program with an argument vector.
#include "platform/ProcessStart.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/platform/TestFolder.h"

namespace vexa {
namespace {

// Waits for the probe's output; a generous limit only keeps a broken start from hanging.
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return test::ReadAll(path);
}

TEST(ProcessStart, PassesArgumentsUnchanged) {
  test::TTestFolder dir;
  const std::string out = dir / "args.bin";
  const std::vector<std::string> args = {out, "/tmp/my job/temp.plt", "say \"hi\" and 'bye'", "",
                                         "$HOME; rm -rf * `x` | y", "\\back\\slash"};
  ASSERT_TRUE(StartProcess(VEXA_ARGV_PROBE, args));
  std::string expected;
  for (std::size_t i = 1; i < args.size(); ++i) expected += args[i] + '\0';
  EXPECT_EQ(WaitForFile(out), expected);
  // The program was not our child and the intermediate has been reaped: nothing is left to wait for.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessStart, ReportsProgramsThatCannotStart) {
  test::TTestFolder dir;
  test::WriteAll(dir / "not-executable", "#!/bin/sh\n");
  EXPECT_FALSE(StartProcess(dir / "missing", {}));
  EXPECT_FALSE(StartProcess(dir / "not-executable", {}));
  EXPECT_FALSE(StartProcess("", {}));
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
}  // namespace vexa
