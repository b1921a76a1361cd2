// The sender's own files written as every file of the product is: settings updates queue, a
// killed writer leaves nothing, links are followed, protected files and pipes are kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sender/SenderFiles.h"
#include "sender/SenderIni.h"
#include "tests/platform/TestFolder.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using lintel::TSenderIni;
using vexa::test::Entries;
using vexa::test::ReadAll;
using vexa::test::TStartedProgram;
using vexa::test::TTestFolder;
using vexa::test::WriteAll;

TEST(SenderSettings, ConcurrentWritersQueue) {
  TTestFolder dir;
  const std::string file = dir / "ini/COM.ini";
  constexpr int Writers = 8, Keys = 25;
  std::vector<std::unique_ptr<TStartedProgram>> writers;
  for (int w = 0; w < Writers; ++w)
    writers.push_back(std::make_unique<TStartedProgram>(
        VEXA_SENDER_INI_PROBE, std::vector<std::string>{file, "w" + std::to_string(w) + "k", std::to_string(Keys)}));
  for (auto& w : writers) EXPECT_EQ(w->Finish().Code, 0);
  const TSenderIni ini(file);
  int lost = 0;
  for (int w = 0; w < Writers; ++w)
    for (int k = 0; k < Keys; ++k)
      lost += ini.ReadInteger("S", "w" + std::to_string(w) + "k" + std::to_string(k), -1) != k;
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(Entries(dir / "ini"), std::set<std::string>{"COM.ini"});
}

TEST(SenderSettings, KilledWritersLeaveNothingBehind) {
  TTestFolder dir;
  const std::string file = dir / "ini/COMc.ini";
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    const std::string prefix = "r" + std::to_string(round) + "k";
    TStartedProgram writer(VEXA_SENDER_INI_PROBE, {file, prefix, "0"});
    ASSERT_GT(writer.Pid(), 0);
    // Killed while it is busy writing, once its first update is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (TSenderIni(file).ReadInteger("S", prefix + "0", -1) < 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    ::kill(writer.Pid(), SIGKILL);
    EXPECT_EQ(writer.Finish().Code, -1);
  }
  // The next write clears what a kill between naming and renaming may have left.
  ASSERT_TRUE(TSenderIni(file).WriteInteger("Form", "Delay", 15));
  EXPECT_EQ(TSenderIni(file).ReadInteger("Form", "Delay", -1), 15);
  EXPECT_EQ(Entries(dir / "ini"), std::set<std::string>{"COMc.ini"});
}

TEST(SenderSettings, SavesThroughLinksAndNeverOverAProtectedFile) {
  TTestFolder dir;
  WriteAll(dir / "real/COM.ini", "[ComPort]\r\nPort=ttyUSB0\r\n");
  fs::create_directories(dir / "ini");
  fs::create_symlink("../real/COM.ini", dir / "ini/COM.ini");
  ASSERT_TRUE(TSenderIni(dir / "ini/COM.ini").WriteString("ComPort", "BaudRate", "19200"));
  EXPECT_TRUE(fs::is_symlink(dir / "ini/COM.ini"));
  EXPECT_EQ(ReadAll(dir / "real/COM.ini"), "[ComPort]\r\nPort=ttyUSB0\r\nBaudRate=19200\r\n");
  EXPECT_EQ(Entries(dir / "ini"), std::set<std::string>{"COM.ini"});
  EXPECT_EQ(Entries(dir / "real"), std::set<std::string>{"COM.ini"});

  const std::string locked = dir / "ini/COMc.ini";
  WriteAll(locked, "[Form]\r\nDelay=3\r\n");
  ::chmod(locked.c_str(), 0444);
  EXPECT_FALSE(TSenderIni(locked).WriteInteger("Form", "Delay", 20));
  EXPECT_EQ(ReadAll(locked), "[Form]\r\nDelay=3\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(Entries(dir / "ini"), (std::set<std::string>{"COM.ini", "COMc.ini"}));
}

// A pipe without a writer or a device in place of a settings file neither holds the sender nor
// feeds it without end: it reads as missing and stays as it is.
TEST(SenderSettings, FilesThatAreNoRegularFilesAreNeitherReadNorReplaced) {
  TTestFolder dir;
  fs::create_directories(dir / "ini");
  ASSERT_EQ(::mkfifo((dir / "ini/COM.ini").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "ini/COMc.ini");
  for (const char* name : {"ini/COM.ini", "ini/COMc.ini"}) {
    SCOPED_TRACE(name);
    TSenderIni ini(dir / name);
    EXPECT_EQ(ini.ReadInteger("Form", "Delay", 7), 7);
    EXPECT_FALSE(ini.WriteInteger("Form", "Delay", 20));
  }
  EXPECT_TRUE(fs::is_fifo(dir / "ini/COM.ini"));
  EXPECT_EQ(fs::read_symlink(dir / "ini/COMc.ini"), "/dev/zero");
  EXPECT_EQ(Entries(dir / "ini"), (std::set<std::string>{"COM.ini", "COMc.ini"}));
}

// A pipe in place of the log neither holds the sender nor gets the rows.
TEST(SenderLog, APipeInPlaceOfTheLogIsNotWritten) {
  TTestFolder dir;
  fs::create_directories(dir / "logs");
  ASSERT_EQ(::mkfifo(lintel::SenderLogPath().c_str(), 0600), 0);
  EXPECT_FALSE(lintel::AppendSenderLog("a failed transfer"));
  EXPECT_TRUE(fs::is_fifo(lintel::SenderLogPath()));
  fs::remove(lintel::SenderLogPath());
  EXPECT_TRUE(lintel::AppendSenderLog("a failed transfer"));
  EXPECT_NE(ReadAll(lintel::SenderLogPath()).find("  a failed transfer\n"), std::string::npos);
}

}  // namespace
