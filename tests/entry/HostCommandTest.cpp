// vexa --command as a user runs it, with a stand-in plug-in library: the document saved only when
// the library changed it, the event loop kept while its modeless windows are open, and the refusals.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/TestFolder.h"
#include "tests/support/ProgramRun.h"

namespace vexa {
namespace {

using test::TTestFolder;

const char* const kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">\n"
    "  <rect id=\"r1\" x=\"10\" y=\"10\" width=\"30\" height=\"20\"/>\n"
    "</svg>\n";

// A root folder with the document and a copy of the programs (vexa hands --command to the window
// program beside it) that have no library beside them.
class THostRun {
 public:
  // Both programs are placed side by side in bin, away from the build folder, so a test can take
  // one away or run without a library next to them.
  THostRun() {
    test::WriteAll(FDir / "doc.svg", kDocument);
    std::filesystem::create_directories(FDir / "bin");
    for (const char* program : {"vexa", "vexa-windows"}) {
      const std::filesystem::path built = test::VexaExe().parent_path() / program;
      const std::string copy = FDir / ("bin/" + std::string(program));
      std::error_code ec;
      // The error_code form does not throw. A hard link cannot cross file systems, so a failure
      // here leads to a real copy instead.
      std::filesystem::create_hard_link(built, copy, ec);
      if (ec) std::filesystem::copy_file(built, copy);
    }
  }
  // DISPLAY is emptied for every run, so asking for the xcb platform gives a run without a display
  // whatever the machine has. An empty plugin value stands for a library that cannot be found.
  test::TProgramRun Run(const std::vector<std::string>& args, const char* plugin = VEXA_TEST_PLUGIN,
                        const char* platform = "offscreen") {
    return test::RunProgram(FProgram, args,
                            {{"VEXA_ROOT", FDir.Path()},
                             {"QT_QPA_PLATFORM", platform},
                             {"VEXA_PLUGIN", plugin},
                             {"DISPLAY", ""},
                             {"VEXA_TEST_PLUGIN_LOG", FDir / "calls.log"}});
  }
  // Tests that expect no load compare this with the empty string, so reading a log that was never
  // made has to give exactly that.
  std::string Log() const { return test::ReadAll(FDir / "calls.log"); }
  std::string Doc() const { return FDir / "doc.svg"; }
  std::filesystem::path WindowProgram() const { return FDir / "bin/vexa-windows"; }

 private:
  TTestFolder FDir;
  // Built from FDir, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::string FProgram = FDir / "bin/vexa";
};

TEST(HostCommand, ADocumentTheLibraryChangedIsSaved) {
  THostRun host;
  const test::TProgramRun run = host.Run({"--command", "1", host.Doc(), "--select", "r1"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // The library's constructor writes "loaded"; the call line then holds the code, the second
  // argument -1 and "ui", which means the call came on the application's own thread.
  EXPECT_EQ(host.Log(), "loaded\ncall 1 -1 ui\n");
  const std::string saved = test::ReadAll(host.Doc());
  EXPECT_NE(saved.find("<rect id=\"r1\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("<path"), std::string::npos) << saved;
  // The document's own name has no dot after "svg", so it passes; a leftover such as doc.svg.tmp
  // would not.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(host.Doc()).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("doc.svg."), std::string::npos) << "no temporary file stays";
}

TEST(HostCommand, AnUnchangedDocumentIsNotWritten) {
  THostRun host;
  struct stat before {};
  ASSERT_EQ(::stat(host.Doc().c_str(), &before), 0);
  const test::TProgramRun run = host.Run({"--command", "3", host.Doc()});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(host.Log(), "loaded\ncall 3 -1 ui\n");
  struct stat after {};
  ASSERT_EQ(::stat(host.Doc().c_str(), &after), 0);
  // Equal contents alone would also pass if the same bytes were written again. A new inode shows a
  // file replaced by renaming, and a new time shows one rewritten in place.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(test::ReadAll(host.Doc()), kDocument);
}

TEST(HostCommand, TheHostWaitsForModelessWindows) {
  THostRun host;
  const test::TProgramRun run = host.Run({"--command", "2", host.Doc()});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // "closed" is logged when the window is destroyed, after a 50 ms timer that starts during the
  // call. A host that quit as soon as the call returned would leave this line out.
  EXPECT_EQ(host.Log(), "loaded\ncall 2 -1 ui\nclosed\n");
}

TEST(HostCommand, RefusalsComeBeforeAnyCallWithTheirMessage) {
  THostRun host;
  test::WriteAll(host.Doc() + ".bad.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
  // Code 2 goes with a command line that cannot be understood, code 1 with a valid one that cannot
  // be carried out. Message is only a part of the expected error text.
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    const char* Plugin;
    const char* Platform;
    int Code;
    std::string Message;
  } cases[] = {
      {"no library", {"--command", "1", host.Doc()}, "", "offscreen", 1, "libvexaplot.so was not found"},
      {"no export", {"--command", "1", host.Doc()}, VEXA_TEST_NOEXPORT, "offscreen", 1, "has no export Vexa_Plotter"},
      {"missing document", {"--command", "1", host.Doc() + ".none"}, VEXA_TEST_PLUGIN, "offscreen", 1, "doc.svg.none"},
      {"malformed document", {"--command", "1", host.Doc() + ".bad.svg"}, VEXA_TEST_PLUGIN, "offscreen", 1, "bad.svg:1"},
      {"unknown id", {"--command", "1", host.Doc(), "--select", "nope"}, VEXA_TEST_PLUGIN, "offscreen", 1, "nope"},
      {"no display", {"--command", "1", host.Doc()}, VEXA_TEST_PLUGIN, "xcb", 1, "no display"},
      {"code not a number", {"--command", "one", host.Doc()}, VEXA_TEST_PLUGIN, "offscreen", 2, "integer CODE"},
      {"no document", {"--command", "1"}, VEXA_TEST_PLUGIN, "offscreen", 2, "needs CODE and DOC.svg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The library appends to its log, so lines from an earlier case would otherwise be counted
    // against this one.
    std::filesystem::remove(std::filesystem::path(host.Doc()).parent_path() / "calls.log");
    const test::TProgramRun run = host.Run(c.Args, c.Plugin, c.Platform);
    EXPECT_EQ(run.Code, c.Code);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // Only "call" is ruled out: a refusal may come after the library was loaded, and "loaded" is
    // then a valid log.
    EXPECT_EQ(host.Log().find("call"), std::string::npos) << host.Log();
  }
  EXPECT_EQ(test::ReadAll(host.Doc()), kDocument);
}

TEST(HostCommand, BatchCommandsNeitherNeedADisplayNorLoadTheLibrary) {
  THostRun host;
  // The same platform setting makes --command fail with "no display" in the refusal cases, so exit
  // code 0 here shows that info does not depend on it.
  const test::TProgramRun run = host.Run({"info", host.Doc()}, VEXA_TEST_PLUGIN, "xcb");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("r1"), std::string::npos) << run.Out;
  EXPECT_EQ(host.Log(), "");
}

TEST(HostCommand, WithoutTheWindowProgramOnlyTheCommandsWithWindowsAreRefused) {
  THostRun host;
  // This removes only the name in the test's bin folder; the built program remains for the other
  // tests.
  std::filesystem::remove(host.WindowProgram());
  const test::TProgramRun info = host.Run({"info", host.Doc()});
  EXPECT_EQ(info.Code, 0) << info.Err;
  const test::TProgramRun help = host.Run({"preview", "--help"});
  EXPECT_EQ(help.Code, 0) << help.Err;
  EXPECT_NE(help.Out.find("--knife-way"), std::string::npos) << help.Out;
  // The first element spells out its type so that the braced lists after it can be converted to
  // the same type.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--command", "1", host.Doc()}, {"open", host.Doc()}, {"preview", host.Doc()}}) {
    SCOPED_TRACE(args[0]);
    const test::TProgramRun run = host.Run(args);
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find("cannot start the window program " + host.WindowProgram().string()), std::string::npos)
        << run.Err;
    EXPECT_EQ(host.Log(), "");
  }
  EXPECT_EQ(test::ReadAll(host.Doc()), kDocument);
}

TEST(HostCommand, TheBatchProgramLoadsNoQt) {
  // With this variable set, the Linux dynamic loader prints the libraries the program needs and
  // ends without running it.
  const test::TProgramRun run = test::RunProgram(test::VexaExe(), {}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
  // Finding a library that must be there proves the list was printed; without this, empty output
  // would pass the Qt check below.
  EXPECT_NE(run.Out.find("libpugixml"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("libQt"), std::string::npos) << run.Out;
}

}  // namespace
}  // namespace vexa
