// Atomic files: links followed to the real file, protected files kept, nothing left behind by a
// writer that was killed, whole copies or none.
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/TestFolder.h"
#include "tests/support/ProgramRun.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::ReadAll;
using test::TTestFolder;
using test::WriteAll;

bool Save(const std::string& target, const std::string& text) {
  TAtomicFile file(target);
  return file.Write(text) && file.Commit(true);
}

// A process number that no process has: a child that has ended and been waited for.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(AtomicFile, SavesThroughLinksToTheRealFile) {
  TTestFolder dir;
  const struct {
    const char* Name;
    std::string Link;    // the path the save is given
    std::string Points;  // what the link (or the first of two) points to
    std::string Real;    // the file that gets the content
  } cases[] = {
      {"absolute", dir / "docs/a.svg", dir / "real/a.svg", dir / "real/a.svg"},
      {"relative", dir / "docs/b.svg", "../real/b.svg", dir / "real/b.svg"},
      {"chain", dir / "docs/c.svg", "c2.svg", dir / "real/c.svg"},
      {"dangling", dir / "docs/d.svg", dir / "real/new.svg", dir / "real/new.svg"},
  };
  fs::create_directories(dir / "docs");
  fs::create_directories(dir / "real");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (std::string(c.Name) != "dangling") WriteAll(c.Real, "old");
    fs::create_symlink(c.Points, c.Link);
    if (std::string(c.Name) == "chain") fs::create_symlink(c.Real, dir / "docs/c2.svg");
    ASSERT_TRUE(Save(c.Link, "new"));
    EXPECT_TRUE(fs::is_symlink(c.Link));
    EXPECT_EQ(ReadAll(c.Real), "new");
    EXPECT_EQ(fs::path(ResolveLinks(c.Link)).lexically_normal(), c.Real);
  }
  // The new content was written beside the real files: no other file appeared anywhere.
  EXPECT_EQ(Entries(dir / "docs"), (std::set<std::string>{"a.svg", "b.svg", "c.svg", "c2.svg", "d.svg"}));
  EXPECT_EQ(Entries(dir / "real"), (std::set<std::string>{"a.svg", "b.svg", "c.svg", "new.svg"}));
  EXPECT_EQ(ResolveLinks(dir / "real/a.svg"), dir / "real/a.svg");
}

TEST(AtomicFile, NeverReplacesAProtectedFile) {
  TTestFolder dir;
  WriteAll(dir / "locked.ini", "[S]\nA=1\n");
  ::chmod((dir / "locked.ini").c_str(), 0444);
  fs::create_symlink(dir / "locked.ini", dir / "link.ini");
  for (const std::string& target : {dir / "locked.ini", dir / "link.ini"}) {
    SCOPED_TRACE(target);
    TAtomicFile file(target);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.FailedStep(), TAtomicFile::stReadOnly);
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit(false));
  }
  EXPECT_EQ(ReadAll(dir / "locked.ini"), "[S]\nA=1\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "locked.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"link.ini", "locked.ini"}));
}

// A rename over a pipe or a device would put a plain file in place of the node itself.
TEST(AtomicFile, NeverReplacesAPipe) {
  TTestFolder dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir / "pipe", dir / "link");
  for (const std::string& target : {dir / "pipe", dir / "link"}) {
    SCOPED_TRACE(target);
    EXPECT_TRUE(IsSpecialFile(target));
    TAtomicFile file(target);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.FailedStep(), TAtomicFile::stNotAFile);
    EXPECT_FALSE(file.Commit(false));
  }
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"link", "pipe"}));
  EXPECT_FALSE(IsSpecialFile(dir / "missing"));
  EXPECT_FALSE(IsSpecialFile(dir.Path()));
}

TEST(AtomicFile, AKilledWriterLeavesNothingBehind) {
  TTestFolder dir;
  WriteAll(dir / "doc.svg", "the old document");
  const std::string ready = dir / "ready";
  test::TStartedProgram writer(VEXA_FILE_PROBE, {"hold", dir / "doc.svg", ready});
  ASSERT_GT(writer.Pid(), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(ready));
  ::kill(writer.Pid(), SIGKILL);
  EXPECT_EQ(writer.Finish().Code, -1);
  EXPECT_EQ(ReadAll(dir / "doc.svg"), "the old document");
  EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"doc.svg", "ready"}));
}

TEST(AtomicFile, TemporariesOfEndedProcessesAreRemovedByTheNextSave) {
  TTestFolder dir;
  const std::string ended = std::to_string(EndedProcess());
  const std::string stale[] = {"doc.svg.vexa-" + ended + "-0.tmp", "other.ini.vexa-" + ended + "-7.tmp"};
  // A live process's file, and names that only look alike, stay.
  const std::string kept[] = {"doc.svg.vexa-1-0.tmp", "doc.svg.vexa-" + ended + "-x.tmp",
                              "doc.svg.vexa-" + ended + ".tmp", "notes.tmp", "doc.svg.vexa-" + ended + "-0.tmp.bak"};
  for (const std::string& name : stale) WriteAll(dir / name, "left by a killed run");
  for (const std::string& name : kept) WriteAll(dir / name, "someone else's");
  ASSERT_TRUE(Save(dir / "doc.svg", "new"));
  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert("doc.svg");
  EXPECT_EQ(Entries(dir.Path()), expected);
}

// Lowers the largest file this process may write for one scope; a write beyond it fails instead of
// ending the process.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    FOldAction = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit lower{bytes, FOld.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    ::signal(SIGXFSZ, FOldAction);
  }

 private:
  rlimit FOld{};
  sighandler_t FOldAction = SIG_DFL;
};

bool Copy(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  TAtomicFile file(target);
  const bool ok = in >= 0 && file.CopyFrom(in) && file.Commit(false);
  if (in >= 0) ::close(in);
  return ok;
}

// A copy is made in the kernel on one file system and through the process between two; a large
// old target is replaced as a small one is, and a copy that cannot be written whole leaves the
// old target as it was.
TEST(AtomicFile, CopiesWholeOrLeavesTheOldTarget) {
  TTestFolder dir;
  std::string big(3 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  const std::string old(2 << 20, 'o');
  // A memory file system is another file system than the test folder's.
  struct TMemoryFolder {
    std::string Path = "/dev/shm/vexa-copy-XXXXXX";
    TMemoryFolder() {
      if (!::mkdtemp(Path.data())) Path.clear();
    }
    ~TMemoryFolder() {
      std::error_code ec;
      if (!Path.empty()) fs::remove_all(Path, ec);
    }
  } shm;
  std::vector<std::string> folders = {dir / "src"};
  if (!shm.Path.empty()) folders.push_back(shm.Path);
  for (const std::string& folder : folders) {
    for (const std::string& content : {std::string(), std::string("IN;\r\n"), big}) {
      SCOPED_TRACE(folder + ", " + std::to_string(content.size()) + " bytes");
      WriteAll(folder + "/job.plt", content);
      WriteAll(dir / "out/copy.plt", old);
      ASSERT_TRUE(Copy(folder + "/job.plt", dir / "out/copy.plt"));
      EXPECT_TRUE(ReadAll(dir / "out/copy.plt") == content);
      {
        WriteAll(dir / "out/copy.plt", old);
        const TFileSizeLimit limit(1 << 20);
        EXPECT_EQ(Copy(folder + "/job.plt", dir / "out/copy.plt"), content.size() <= (1 << 20));
      }
      EXPECT_TRUE(ReadAll(dir / "out/copy.plt") == (content.size() <= (1 << 20) ? content : old));
      EXPECT_EQ(Entries(dir / "out"), (std::set<std::string>{"copy.plt"}));
    }
  }
}

// Room reserved ahead of the writes is given back on Commit, and it neither lets a file pass the
// size limit nor makes a file within the limit fail.
TEST(AtomicFile, RoomReservedAheadIsGivenBack) {
  TTestFolder dir;
  const std::string piece(32 << 10, 'p');
  auto save = [&](std::size_t pieces) {
    TAtomicFile file(dir / "job.plt");
    file.ReserveAhead(8 << 20);
    bool ok = file.IsOpen();
    for (std::size_t i = 0; i < pieces && ok; ++i) ok = file.Write(piece);
    return ok && file.Commit(false);
  };
  const std::size_t sizes[] = {0, 3, 100};  // pieces: nothing, part of one chunk, several chunks
  for (const std::size_t pieces : sizes) {
    SCOPED_TRACE(std::to_string(pieces) + " pieces");
    ASSERT_TRUE(save(pieces));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "job.plt").c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::size_t>(st.st_size), pieces * piece.size());
    EXPECT_LE(static_cast<std::size_t>(st.st_blocks) * 512, pieces * piece.size() + (64 << 10));
  }
  {
    const TFileSizeLimit limit(1 << 20);
    EXPECT_TRUE(save(3));
    EXPECT_EQ(ReadAll(dir / "job.plt").size(), 3 * piece.size());
    EXPECT_FALSE(save(100));
  }
  EXPECT_EQ(ReadAll(dir / "job.plt").size(), 3 * piece.size());
  EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"job.plt"}));
}

TEST(AtomicFile, ADescriptorClosedAsideIsLetGoOfEverywhere) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  CloseAside(p[1]);
  // End of file comes once no process holds the write end: neither this one nor the program
  // that held a copy of it.
  pollfd wait{p[0], POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, 10000), 1);
  char c = 0;
  EXPECT_EQ(::read(p[0], &c, 1), 0);
  ::close(p[0]);
  // That program is waited for: a window process that closes many files keeps no zombies.
  // (Looked at without waiting for it here.)
  auto noChild = [] {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!noChild() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(noChild());
}

}  // namespace
}  // namespace vexa
