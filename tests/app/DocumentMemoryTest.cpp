// The memory each command needs for its document, a cut refused for it end to end (the real
// program on a real file, under the memory setting a user gives) and a window command refused on
// the document the open window holds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/DocumentMemoryNeed.h"
#include "app/open/OpenWindow.h"
#include "platform/MemoryFit.h"
#include "tests/platform/TestFolder.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace vexa {
namespace {

TEST(DocumentMemoryNeed, EveryCommandThatReadsADocumentHasANeedAndNoOtherHasOne) {
  for (const TCommand& c : Commands()) {
    SCOPED_TRACE(c.Name);
    const bool readsDocument = std::string(c.Usage).find("DOC.svg") != std::string::npos;
    EXPECT_EQ(DocumentMemoryFactor({c.Name, "DOC.svg"}) > 0, readsDocument);
  }
  for (const open::TVexaCommand& c : open::VexaCommands()) {
    SCOPED_TRACE(c.Caption);
    EXPECT_GT(DocumentMemoryFactor({"--command", std::to_string(c.Code), "DOC.svg"}), 0);
  }
  // The options that make a command hold more take the larger need; each of weed's ways has one.
  EXPECT_GT(DocumentMemoryFactor({"info", "DOC.svg", "--job"}), DocumentMemoryFactor({"info", "DOC.svg"}));
  // An aligned or sized cut holds what the plain cut holds.
  EXPECT_EQ(DocumentMemoryFactor({"cut", "DOC.svg", "--align=center"}), DocumentMemoryFactor({"cut", "DOC.svg"}));
  EXPECT_EQ(DocumentMemoryFactor({"cut", "DOC.svg", "--size", "300"}), DocumentMemoryFactor({"cut", "DOC.svg"}));
  EXPECT_GT(DocumentMemoryFactor({"weed", "DOC.svg", "--boxes"}), 0);
  EXPECT_GT(DocumentMemoryFactor({"weed", "DOC.svg", "--lines"}), 0);
  // The panel opens any of the windows.
  for (const open::TVexaCommand& c : open::VexaCommands()) {
    EXPECT_GE(DocumentMemoryFactor({"--command", "8", "DOC.svg"}),
              DocumentMemoryFactor({"--command", std::to_string(c.Code), "DOC.svg"}));
  }
}

TEST(DocumentMemoryNeed, ACutThatDoesNotFitIsRefusedBeforeTheDocumentIsRead) {
  ASSERT_TRUE(fs::exists(test::VexaExe())) << test::VexaExe();
  const test::TTestFolder root;
  const fs::path plot = fs::path(VEXA_TEST_DATA_DIR) / "plot";
  fs::create_directories(root / "ini/AI/Plot");
  for (const char* f : {"DARED4.ini", "RIVOPROFILESR4.ini"})
    fs::copy_file(plot / "cut_root/ini/AI/Plot" / f, fs::path(root / "ini/AI/Plot") / f);
  const std::string doc = (plot / "cut_sign.svg").string();
  const std::uint64_t size = fs::file_size(doc);

  const test::TProgramRun run = test::RunProgram(
      test::VexaExe(), {"cut", doc, "--plotter", "FILE", "--profile", "Plain"},
      {{"VEXA_ROOT", root.Path()}, {kMemoryLimitVariable, "8k"}});
  EXPECT_EQ(run.Code, kExitRefused);
  const auto needed = static_cast<std::uint64_t>(std::ceil(static_cast<double>(size) * DocumentMemoryFactor({"cut"})));
  EXPECT_EQ(run.Err, "vexa: " + doc + ": is " + MemoryAmountText(size) + " and needs about " +
                         MemoryAmountText(needed) +
                         " of memory, but only 8.0 kB is available (VEXA_MEMORY_LIMIT=unlimited skips this check)\n");
  EXPECT_EQ(run.Out, "");
  EXPECT_FALSE(fs::exists(root / "temp/temp.plt"));

  // The same cut with the check off is done.
  const test::TProgramRun done = test::RunProgram(
      test::VexaExe(), {"cut", doc, "--plotter", "FILE", "--profile", "Plain"},
      {{"VEXA_ROOT", root.Path()}, {kMemoryLimitVariable, "unlimited"}});
  EXPECT_EQ(done.Code, kExitOk) << done.Err;
  EXPECT_TRUE(fs::exists(root / "temp/temp.plt"));
}

TEST(DocumentMemoryNeed, AWindowCommandOnTheOpenDocumentIsRefusedForWhatItNeedsBeyondIt) {
  const std::string doc = (fs::path(VEXA_TEST_DATA_DIR) / "plot" / "cut_sign.svg").string();
  const std::uint64_t size = fs::file_size(doc);
  const auto beyond = [size](int code) {
    const double factor = DocumentMemoryFactor({"--command", std::to_string(code)}) - DocumentMemoryFactor({"--command"});
    return MemoryAmountText(static_cast<std::uint64_t>(std::ceil(static_cast<double>(size) * factor)));
  };
  ::setenv(kMemoryLimitVariable, "16k", 1);
  EXPECT_EQ(WindowCommandMemoryRefusal(doc, 6),
            doc + ": is " + MemoryAmountText(size) + " and needs about " + beyond(6) +
                " of memory, but only 16.0 kB is available (VEXA_MEMORY_LIMIT=unlimited skips this check)");
  EXPECT_EQ(WindowCommandMemoryRefusal(doc, 0), "");  // the settings window needs nothing beyond the document
  EXPECT_EQ(WindowCommandMemoryRefusal(doc + ".missing", 6), "");
  ::setenv(kMemoryLimitVariable, "unlimited", 1);
  EXPECT_EQ(WindowCommandMemoryRefusal(doc, 6), "");
  ::unsetenv(kMemoryLimitVariable);
}

}  // namespace
}  // namespace vexa
