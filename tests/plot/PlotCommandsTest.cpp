// End-to-end runs of the plotter, profile and preview commands, the plot window's choices of
// `vexa cut`, and every command's --help: the built program on a root folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/TestFolder.h"
#include "tests/support/CupsServer.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using vexa::test::ReadAll;
using vexa::test::WriteAll;

// Starts the built vexa program and judges it by exit code, output text and the files it leaves in
// a root folder of its own. Run supplies that root and a print server address through the
// environment; Cut builds on it and returns the temp.plt of a run to FILE. The cut checks need no
// stored result: they make two runs that should agree and compare their plotter text. The exit
// codes follow one pattern, 0 for done, 2 for a refused argument and 1 for a valid request that
// can't be met.
const fs::path DataDir = fs::path(VEXA_TEST_DATA_DIR) / "plot";
// parent_path is taken twice to climb from the test data to the folder above it; a trailing slash
// in the macro would use up one of the steps.
const fs::path ShippedPresets = fs::path(VEXA_TEST_DATA_DIR).parent_path().parent_path() / "plot" / "data" / "RIVO_manuf.ini";

class PlotCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(vexa::test::VexaExe())) FAIL() << "the vexa program is not built";
    WriteAll(Ini("DARED4.ini"), "[FILE]\nHPGLDEV=,\nRotateAxis=0\n");
    WriteAll(Ini("RIVOPROFILESR4.ini"), "[Base]\nCurveQualityCombo=0\n");
  }
  std::string Ini(const std::string& name) const { return Root / ("ini/AI/Plot/" + name); }
  // Without an address the program is given a socket that doesn't exist, so the printers of the
  // machine the tests run on can't get into the results.
  vexa::test::TProgramRun Run(const std::vector<std::string>& args, const std::string& cups = std::string()) const {
    return vexa::test::RunProgram(vexa::test::VexaExe(), args,
                                  {{"VEXA_ROOT", Root.Path()},
                                   {"CUPS_SERVER", cups.empty() ? Root / "no-cups.sock" : cups}});
  }
  // Successive calls write the same temp.plt, so two runs are compared through the returned texts
  // and not through the file. The exit code is checked before reading, as a failed run could leave
  // the text of the one before.
  std::string Cut(std::vector<std::string> args, const char* svg = "cut_sign.svg") const {
    args.insert(args.begin(), {"cut", (DataDir / svg).string(), "--plotter", "FILE"});
    const vexa::test::TProgramRun r = Run(args);
    EXPECT_EQ(r.Code, 0) << r.Err;
    return ReadAll(Root / "temp/temp.plt");
  }
  vexa::test::TTestFolder Root;
};

TEST_F(PlotCommands, PlottersListsQueuesFileAndConfiguredSections) {
  vexa::test::TCupsServer server;
  ASSERT_TRUE(server.Start()) << server.ErrorLog();
  ASSERT_FALSE(server.AddQueue("Cutter1").empty());
  ASSERT_FALSE(server.AddQueue("Plotter_B").empty());
  // COMMON is a section too but must not be listed. Plotter_B has both a queue and a section and
  // appears once, while Old cutter, with a section alone, comes after FILE.
  WriteAll(Ini("DARED4.ini"), "[COMMON]\nSelected=0\n[Plotter_B]\nRotateAxis=1\n[Old cutter]\nRotateAxis=0\n");
  vexa::test::TProgramRun r = Run({"plotters"}, server.Socket());
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out,
            "Cutter1 (printer queue)\nPlotter_B (printer queue, configured)\nFILE (print to file)\n"
            "Old cutter (no printer queue, configured)\n");
  server.Stop();
  // No server answers: FILE and the configured sections, at once.
  r = Run({"plotters"}, server.Socket());
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "FILE (print to file)\nPlotter_B (no printer queue, configured)\nOld cutter (no printer queue, configured)\n");
}

TEST_F(PlotCommands, PlotterSetPresetShowAndRemove) {
  // 5000 is above the width limit and is stored as 3000. Only Y is given, but the scales are
  // locked together, so X follows to 120.
  vexa::test::TProgramRun r = Run({"plotter", "set", "Cutter 1", "MediaWidth=5000", "ScaleFactorY=120", "HPGLDEV=;"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("MediaWidth=3000"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("ScaleFactorX=120"), std::string::npos) << r.Out;  // locked by default
  // Exactly the options window's keys, with its defaults for what was not given.
  const std::string file = ReadAll(Ini("DARED4.ini"));
  for (const char* line : {"[Cutter 1]", "HPGLDEV=;", "OneComandPerCurve=1", "RotateAxis=1", "KnifeOffset=0"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  EXPECT_EQ(file.find("ProfileName"), std::string::npos);
  // Refused settings and names leave the file as it was.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"plotter", "set", "Cutter 1", "MediaWidth=wide"},
                                             {"plotter", "set", "Cutter 1", "Colour=red"},
                                             {"plotter", "set", "a]b", "MediaWidth=100"},
                                             {"plotter", "set", "COMMON", "MediaWidth=100"},
                                             {"plotter", "set", std::string(300, 'p'), "MediaWidth=100"}}) {
    // A value that is no number, an unknown key and names that can't be used are refused before
    // the file is changed, so it has to compare equal byte for byte.
    SCOPED_TRACE(args[2]);
    EXPECT_EQ(Run(args).Code, 2);
    EXPECT_EQ(ReadAll(Ini("DARED4.ini")), file);
  }
  // Presets: none installed, then the shipped file.
  r = Run({"plotter", "preset", "Cutter 1", "Roland GX-24"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("RIVO_manuf.ini is missing or empty"), std::string::npos) << r.Err;
  fs::copy_file(ShippedPresets, Ini("RIVO_manuf.ini"));
  EXPECT_EQ(Run({"plotter", "preset", "Cutter 1", "No Such Cutter"}).Code, 1);
  // The preset undoes what was set above: HPGLDEV goes from ";" back to "," and the scale from 120
  // to 100.
  r = Run({"plotter", "preset", "Cutter 1", "graphtec ce6000-60"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("HPGLDEV=,"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("ScaleFactorY=100"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("MediaWidth=3000"), std::string::npos) << r.Out;  // a preset keeps the media
  r = Run({"plotter", "presets"});
  EXPECT_NE(r.Out.find("Summa S One D60\n"), std::string::npos);
  // Remove: a configured plotter only.
  EXPECT_EQ(Run({"plotter", "remove", "Cutter 1"}).Code, 0);
  EXPECT_EQ(ReadAll(Ini("DARED4.ini")).find("Cutter 1"), std::string::npos);
  EXPECT_EQ(Run({"plotter", "remove", "Cutter 1"}).Code, 1);
  // Showing an unknown plotter is no error: it says so and prints the default settings.
  r = Run({"plotter", "show", "Never Seen"});
  ASSERT_EQ(r.Code, 0);
  EXPECT_NE(r.Out.find("not configured"), std::string::npos);
  EXPECT_NE(r.Out.find("HPGLDEV=,"), std::string::npos);
}

TEST_F(PlotCommands, ProfilesAddRenameDeleteAndRefusedNames) {
  vexa::test::TProgramRun r = Run({"profile", "add", "Flex", "CurveQualityCombo=draft", "SortCombo=2", "RollDownVal=2000"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_NE(r.Out.find("RollDownVal=1000"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Note: Sort optimal 100; "), std::string::npos) << r.Out;
  const std::string file = ReadAll(Ini("RIVOPROFILESR4.ini"));
  for (const std::string& name : {std::string("a]b"), std::string("x=y"), std::string("two\nlines"),
                                  std::string(" lead"), std::string(300, 'n')}) {
    // A name goes into a section header of the ini file, where a bracket or a line break would
    // change how the file reads. Rename has to keep the same rule as add, or it would be a way
    // around it.
    SCOPED_TRACE(name);
    EXPECT_EQ(Run({"profile", "add", name}).Code, 2);
    EXPECT_EQ(Run({"profile", "rename", "Flex", name}).Code, 2);
    EXPECT_EQ(ReadAll(Ini("RIVOPROFILESR4.ini")), file);
  }
  EXPECT_EQ(Run({"profile", "rename", "Flex", "Base"}).Code, 1);  // the name is taken
  EXPECT_EQ(Run({"profile", "rename", "Flex", "Flex 2"}).Code, 0);
  r = Run({"profiles"});
  EXPECT_EQ(r.Out, "Base\nFlex 2\n");
  EXPECT_EQ(Run({"profile", "delete", "Flex 2"}).Code, 0);
  // Flex 2 is gone by now, so Base is the last profile left and has to stay.
  r = Run({"profile", "delete", "Base"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("only profile"), std::string::npos);
  EXPECT_EQ(Run({"profile", "show", "Gone"}).Code, 1);
}

TEST_F(PlotCommands, CutOverridesEqualTheSameSettingsInTheProfile) {
  WriteAll(Ini("RIVOPROFILESR4.ini"),
           "[Base]\nCurveQualityCombo=0\n[Full]\nCurveQualityCombo=2\nSortCombo=2\nChangeFirstPointCombo=1\n"
           "CloseCurve=1\nCloseCurveVal=2\nRollDown=1\nRollDownVal=15\nMirror=1\n");
  const std::string profilesBefore = ReadAll(Ini("RIVOPROFILESR4.ini"));
  const std::string viaProfile = Cut({"--profile", "Full"});
  // Two options each stand for two keys: --overlap 2 also switches CloseCurve on and --roll-down
  // 15 also RollDown. The names normal, optimal and angle match the stored 2, 2 and 1.
  const std::string viaOptions = Cut({"--profile", "Base", "--quality", "normal", "--sort", "optimal", "--first-point",
                                      "angle", "--overlap", "2", "--roll-down", "15", "--mirror"});
  EXPECT_EQ(viaOptions, viaProfile);
  // Without this difference the equality above would also hold if both the options and the profile
  // were ignored.
  EXPECT_NE(viaOptions, Cut({"--profile", "Base"}));
  // The overrides never reach the profile file.
  EXPECT_EQ(ReadAll(Ini("RIVOPROFILESR4.ini")), profilesBefore);
  // Crop marks.
  WriteAll(Ini("RIVOPROFILESR4.ini"), "[Base]\nCurveQualityCombo=0\n[Crop]\nCurveQualityCombo=0\nCropMarkCB=1\n");
  EXPECT_EQ(Cut({"--profile", "Base", "--crop-marks"}), Cut({"--profile", "Crop"}));
  EXPECT_EQ(Run({"cut", (DataDir / "cut_sign.svg").string(), "--plotter", "FILE", "--profile", "Base", "--quality",
                 "perfect"})
                .Code,
            2);
}

TEST_F(PlotCommands, CutColoursAlignmentAndSize) {
  // A 10 mm square on 1000 x 1000 mm media, origin on the left.
  EXPECT_EQ(Cut({"--profile", "Base", "--align", "center"}, "cut_square.svg"),
            Cut({"--profile", "Base", "--x", "495", "--y", "495"}, "cut_square.svg"));
  // At the top the whole free 990 mm lie below the square; centred, as above, they are halved to
  // 495.
  EXPECT_EQ(Cut({"--profile", "Base", "--align", "left-top"}, "cut_square.svg"),
            Cut({"--profile", "Base", "--y", "990"}, "cut_square.svg"));
  // 20 mm on a 10 mm square is 200 %, and --lock carries it to the height. A size with nothing
  // before the comma sets the height alone, here 150 %.
  EXPECT_EQ(Cut({"--profile", "Base", "--size", "20", "--lock"}, "cut_square.svg"),
            Cut({"--profile", "Base", "--width-scale", "200", "--height-scale", "200"}, "cut_square.svg"));
  EXPECT_EQ(Cut({"--profile", "Base", "--size", ",15"}, "cut_square.svg"),
            Cut({"--profile", "Base", "--height-scale", "150"}, "cut_square.svg"));
  // Colour groups as vexa info --job numbers them; the whole list equals no choice.
  const std::string all = Cut({"--profile", "Base"});
  EXPECT_EQ(Cut({"--profile", "Base", "--colors", "all"}), all);
  EXPECT_EQ(Cut({"--profile", "Base", "--colors", "1,2,3"}), all);
  const std::string some = Cut({"--profile", "Base", "--colors", "3"});
  EXPECT_LT(some.size(), all.size());
  vexa::test::TProgramRun r = Run({"cut", (DataDir / "cut_sign.svg").string(), "--plotter", "FILE", "--profile", "Base",
                                   "--colors", "none"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Err.find("No colour group is enabled"), std::string::npos) << r.Err;
  // Some of these are bad by themselves: the drawing has three groups, so 4 is out of range.
  // Others set the same thing twice, such as a position given by both --align and --x.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--colors", "4"}, {"--colors", "1,x"}, {"--align", "middle"},
                                             {"--align", "center", "--x", "3"}, {"--size", "0"},
                                             {"--size", "20,20", "--lock"}, {"--size", "20", "--width-scale", "50"}}) {
    SCOPED_TRACE(bad[0] + " " + bad[1]);
    std::vector<std::string> args{"cut", (DataDir / "cut_sign.svg").string(), "--plotter", "FILE", "--profile", "Base"};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(Run(args).Code, 2);
  }
}

TEST_F(PlotCommands, PreviewDrawsAPngWithoutADisplay) {
  const std::string sheet = Root / "sheet.png";
  vexa::test::TProgramRun r = Run({"preview", (DataDir / "cut_sign.svg").string(), "--plotter", "FILE", "--profile",
                                   "Base", "-o", sheet, "--knife-way", "--size", "200x150"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const std::string png = ReadAll(sheet);
  // A PNG starts with 8 signature bytes, then the length and type of the first chunk, 4 bytes
  // each. Width is therefore at 16 and height at 20, and the bytes read below end just before 24.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height of the image header, big-endian.
  auto be32 = [&](std::size_t at) {
    // The casts matter where char is signed: 200 is the byte C8, which would widen to -56 and set
    // all the upper bits of the result.
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 200);
  EXPECT_EQ(be32(20), 150);
  EXPECT_EQ(Run({"preview", (DataDir / "cut_sign.svg").string(), "--plotter", "FILE", "--profile", "Base", "--size",
                 "2x2000000"})
                .Code,
            2);
}

TEST_F(PlotCommands, EveryCommandHasItsHelp) {
  for (const char* command :
       {"info", "cut", "preview", "plotters", "plotter", "profiles", "profile", "estimate", "weed", "open", "roll-down",
        "origin", "--command"}) {
    SCOPED_TRACE(command);
    const vexa::test::TProgramRun r = Run({command, "--help"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out.rfind(std::string("Usage: vexa ") + command, 0), 0u) << r.Out;
  }
  EXPECT_NE(Run({"cut", "--help"}).Out.find("--colors all|none|N,..."), std::string::npos);
  EXPECT_NE(Run({"plotter", "set", "--help"}).Out.find("ScaleFactorLock=1"), std::string::npos);
}

}  // namespace
