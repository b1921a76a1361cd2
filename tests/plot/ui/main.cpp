// One QApplication on the offscreen platform for every test of the plot windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int RunTests(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string runtime;
  if (::geteuid() == 0) {
    runtime = "/tmp/vexa-ui-tests-XXXXXX";  // mkdtemp makes it 0700
    if (::mkdtemp(runtime.data()))
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    else
      runtime.clear();
  }
  const int rc = RunTests(argc, argv);
  if (!runtime.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
  }
  return rc;
}
