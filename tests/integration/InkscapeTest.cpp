// The Inkscape extensions: the real Inkscape applying them headless on a virtual X server, and
// their script called as Inkscape calls it for the inputs that end in a message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/TestFolder.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace vexa {
namespace {

using test::ReadWholeFile;
using test::TProgramRun;

const fs::path kSource = VEXA_SOURCE_DIR;

// A program found on PATH; empty when there is none.
fs::path FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The lines of vexa info that describe red-stroked paths, names left out (Inkscape adds ids).
std::vector<std::string> RedPaths(const std::string& info) {
  std::vector<std::string> lines;
  std::stringstream in(info);
  for (std::string line; std::getline(in, line);) {
    if (line.find("stroke=rgb(255,0,0)") == std::string::npos) continue;
    lines.push_back(std::regex_replace(line, std::regex("^ *(\\w+) \"[^\"]*\""), "$1"));
  }
  return lines;
}

class InkscapeExtensions : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("vexa-extension-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir / "root");
    fs::copy(kSource / "examples/root/ini", FDir / "root/ini", fs::copy_options::recursive);
    // A document path with blanks and characters beyond ASCII.
    FDocument = FDir / "Schild für den Laden" / "mein Schild é.svg";
    fs::create_directories(FDocument.parent_path());
    fs::copy_file(kSource / "examples/sign.svg", FDocument);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(FDir, ec);
  }

  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"HOME", (FDir / "home").string()},
            {"XDG_CONFIG_HOME", (FDir / "home/.config").string()},
            {"VEXA_ROOT", (FDir / "root").string()},
            {"VEXA_EXE", VEXA_PROGRAM}};
  }

  TProgramRun Vexa(const std::vector<std::string>& args) const {
    return test::RunProgram(VEXA_PROGRAM, args, Environment());
  }

  // The extension script as Inkscape calls it: parameters, ids, the document last.
  TProgramRun Script(std::vector<std::string> args) const {
    args.insert(args.begin(), (kSource / "integration/inkscape/vexa_inkscape.py").string());
    args.push_back(FDocument.string());
    return test::RunProgram(FindProgram("python3"), args, Environment());
  }

  // Inkscape with the extensions installed in the user's folder, applying actions to the
  // document without a dialog and saving the result to out.svg. False (and skipped) without Inkscape.
  bool RunInkscape(const std::string& actions) {
    const fs::path inkscape = FindProgram("inkscape");
    const fs::path xvfb = FindProgram("xvfb-run");
    if (inkscape.empty() || xvfb.empty()) return false;
    const fs::path extensions = FDir / "home/.config/inkscape/extensions";
    fs::create_directories(extensions);
    for (const auto& entry : fs::directory_iterator(kSource / "integration/inkscape"))
      fs::copy_file(entry.path(), extensions / entry.path().filename());
    // A message box would wait for a click: the deadline ends such a run. The display numbers
    // start apart per process, so that servers started at the same time do not collide.
    FInkscape = test::RunProgram(
        FindProgram("timeout"),
        {"120", xvfb.string(), "-a", "-n", std::to_string(200 + ::getpid() % 5000), inkscape.string(), "--with-gui", "--batch-process",
         "--actions=" + actions + ";export-filename:" + (FDir / "out.svg").string() + ";export-do",
         FDocument.string()},
        Environment());
    return true;
  }

  fs::path FDir;
  fs::path FDocument;
  TProgramRun FInkscape;
};

#define SKIP_WITHOUT_INKSCAPE(actions)                                                             \
  if (!RunInkscape(actions))                                                                       \
    GTEST_SKIP() << "Inkscape is not installed (inkscape, xvfb, xauth, python3-cssselect): "     \
                    "the extensions were not run in Inkscape";                                     \
  ASSERT_EQ(FInkscape.Code, 0) << FInkscape.Err

TEST_F(InkscapeExtensions, QuickWeedingPutsTheLinesOfVexaWeedIntoTheSavedDocument) {
  const std::string original = ReadWholeFile(FDocument);
  SKIP_WITHOUT_INKSCAPE("select-by-id:word;org.vexa.weed-quick.noprefs");
  const TProgramRun direct =
      Vexa({"weed", FDocument.string(), "--lines", "--select", "word", "--margins", "5", "-o",
            (FDir / "direct.svg").string()});
  ASSERT_EQ(direct.Code, 0) << direct.Err;

  const std::vector<std::string> expected = RedPaths(Vexa({"info", (FDir / "direct.svg").string()}).Out);
  ASSERT_EQ(expected.size(), 6u);  // the compound path of five lines and its members
  EXPECT_EQ(RedPaths(Vexa({"info", (FDir / "out.svg").string()}).Out), expected);
  EXPECT_EQ(ReadWholeFile(FDocument), original);
}

// The job log's row names the drawing Inkscape has open, not a work file of the extension.
TEST_F(InkscapeExtensions, QuickCutWritesTheJobOfVexaCut) {
  test::WriteAll((FDir / "root/ini/AI/Plot/confR4.ini").string(), "[Logs]\nWriteLOGS=1\n");
  SKIP_WITHOUT_INKSCAPE("select-by-id:word,dot;org.vexa.cut-quick.noprefs");
  const std::string job = ReadWholeFile(FDir / "root/temp/temp.plt");
  ASSERT_FALSE(job.empty());
  std::string log;
  for (const auto& entry : fs::directory_iterator(FDir / "root/logs")) log += ReadWholeFile(entry.path());
  EXPECT_NE(log.find("/" + FDocument.filename().string() + ";"), std::string::npos) << log;
  const TProgramRun direct =
      Vexa({"cut", FDocument.string(), "--plotter", "FILE", "--profile", "Vinyl", "--select", "word,dot"});
  ASSERT_EQ(direct.Code, 0) << direct.Err;
  EXPECT_EQ(ReadWholeFile(FDir / "root/temp/temp.plt"), job);
}

// Every input that ends in a message leaves the document as Inkscape gave it and fails, so
// that Inkscape shows the message and keeps its document.
TEST_F(InkscapeExtensions, RefusedInputGivesTheDocumentBackWithTheMessage) {
  const std::string original = ReadWholeFile(FDocument);
  const fs::path layers = kSource / "tests/data/integration/text_image_layers.svg";
  const std::string layered = ReadWholeFile(layers);
  struct TCase {
    std::vector<std::string> Args;
    std::string Message;
    bool Layered;  // on the document with text, an image, a locked and a hidden layer
  } cases[] = {
      {{"--mode=weed-quick"}, "Select shapes.", false},
      {{"--mode=cut-quick", "--plotter=FILE", "--profile=Vinyl"}, "Select objects!", false},
      {{"--mode=weed-quick", "--id=word", "--id=ghost"}, "vexa: unknown id \"ghost\"\n", false},
      {{"--mode=cut-quick", "--plotter=FILE", "--profile=Vinyl", "--id=nosuch"}, "unknown id \"nosuch\"", false},
      {{"--mode=cut-quick", "--plotter=FILE", "--profile=Vinyl", "--id=caption", "--id=photo"},
       "Nothing to cut: the selection holds no paths.", true},
      {{"--mode=weed-quick", "--id=hidden-box"}, "vexa: id \"hidden-box\" names no visible item\n", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args.back());
    fs::copy_file(c.Layered ? layers : kSource / "examples/sign.svg", FDocument, fs::copy_options::overwrite_existing);
    const TProgramRun run = Script(c.Args);
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out, c.Layered ? layered : original);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("vexa-inkscape-"), std::string::npos) << "work file named: " << run.Err;
  }
  EXPECT_FALSE(fs::exists(FDir / "root/temp/temp.plt"));
}

}  // namespace
}  // namespace vexa
