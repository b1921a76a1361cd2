// Plot parameters: defaults, clamps, junk, and the plotter, profile and preset files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/VexaRoot.h"
#include "plot/PlotPLTGenerator.h"

namespace fs = std::filesystem;
using namespace vexa;

namespace {

// Exercises the loading, clamping and storing of plot settings through real ini files in a scratch
// directory. Tests either write raw ini text or use the save functions, then read the values back
// through the settings loaders or through LoadPlotParameters, which fills the global PlotParams.
// That global and the VEXA_ROOT variable are the state shared between tests, so SetUp resets the
// one and sets the other before any path function is called. The expected values separate two
// outcomes: a number out of range is moved to the nearest limit, while text that is no valid
// number gives the default.
class PlotParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    root = fs::temp_directory_path() / ("vexa_plot_params_" + std::to_string(::getpid()));
    // A crashed run can leave its directory behind, and a later process may get the same id. Old
    // ini files would break the tests that expect missing files.
    fs::remove_all(root);
    fs::create_directories(root);
    ::setenv("VEXA_ROOT", root.c_str(), 1);
    // PlotParams is global, so values loaded by an earlier test in this process would otherwise
    // carry over.
    PlotParams = TParameters{};
  }
  void TearDown() override {
    fs::remove_all(root);
    ::unsetenv("VEXA_ROOT");
  }
  // Replaces the whole file and creates its directory first. The temporary stream closes at the
  // end of the statement, so the text is on disk before a loader reads it; binary mode keeps the
  // line ends as given.
  static void WriteFile(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << text;
  }
  // Runs one full load: both files are overwritten, then the named sections are read into
  // PlotParams. The result is a copy, so a later load can't change it. The default names P and Q
  // must match the section headers the caller writes.
  static TParameters Load(const std::string& plotter, const std::string& profile, const std::string& printer = "P",
                          const std::string& profileName = "Q") {
    WriteFile(PlotterIniPath(), plotter);
    WriteFile(ProfileIniPath(), profile);
    LoadPlotParameters(printer, profileName);
    return PlotParams;
  }
  fs::path root;
};

TEST_F(PlotParameters, FilesLiveUnderTheRoot) {
  EXPECT_EQ(PlotterIniPath(), (root / "ini/AI/Plot/DARED4.ini").string());
  EXPECT_EQ(ProfileIniPath(), (root / "ini/AI/Plot/RIVOPROFILESR4.ini").string());
  EXPECT_EQ(ManufacturerIniPath(), (root / "ini/AI/Plot/RIVO_manuf.ini").string());
  EXPECT_EQ(PlotConfIniPath(), (root / "ini/AI/Plot/confR4.ini").string());
  EXPECT_EQ(PltFilePath(), (root / "temp/temp.plt").string());
}

TEST_F(PlotParameters, MissingFilesGiveTheDefaults) {
  // Line by line the loader fills in defaults, but this flag has to survive it; the last assertion
  // of the test checks that.
  PlotParams.WriteLOGS = true;  // set by the window before loading; not stored in these files
  LoadPlotParameters("", "");
  const TParameters& p = PlotParams;
  EXPECT_EQ(p.PrinterName, " ");
  EXPECT_EQ(p.ProfileName, " ");
  EXPECT_EQ(p.HPGL.IN_, "IN;");
  EXPECT_EQ(p.HPGL.PU, "PU");
  EXPECT_EQ(p.HPGL.PD, "PD");
  EXPECT_EQ(p.HPGL.END_, "");
  EXPECT_EQ(p.HPGL.DEV, " ");  // never configured: a blank, not the window's ","
  EXPECT_EQ(p.HPGL.TERM, ";");
  EXPECT_EQ(p.MediaWidth, 1000);
  EXPECT_EQ(p.MediaHeight, 1000);
  EXPECT_FALSE(p.MediaHeightAuto);
  EXPECT_FALSE(p.SaveToFile);
  EXPECT_EQ(p.KnifeOffset, 0);
  EXPECT_EQ(p.ScaleFactorX, 100);
  EXPECT_EQ(p.ScaleFactorY, 100);
  EXPECT_TRUE(p.ScaleFactorLock);
  EXPECT_TRUE(p.RotateAxis);
  EXPECT_FALSE(p.UseLINTEL);
  EXPECT_FALSE(p.WriteEndOnRollDown);
  EXPECT_FALSE(p.OneComandPerCurve);  // one point per command
  EXPECT_EQ(p.CurveQualityCombo, 1);
  EXPECT_EQ(p.ChangeFirstPointCombo, 0);
  EXPECT_EQ(p.ChangeFirstPointAngleCombo, 0);
  EXPECT_EQ(p.SortCombo, 0);
  EXPECT_EQ(p.SortBlockHeight, 100);
  EXPECT_FALSE(p.CloseCurve);
  EXPECT_EQ(p.CloseCurveVal, 0);
  EXPECT_FALSE(p.CheckMedia);
  EXPECT_FALSE(p.RollDown);
  EXPECT_EQ(p.RollDownValue, 0);
  EXPECT_FALSE(p.DrawDots);
  EXPECT_FALSE(p.MarkPlot);
  EXPECT_EQ(p.CropMark, 0);
  EXPECT_FALSE(p.Mirror);
  EXPECT_TRUE(p.WriteLOGS);
}

TEST_F(PlotParameters, ClampsAndCorrections) {
  // One row of the table. An empty string still leaves its section in the file, just without keys,
  // so the other settings of that section take their defaults.
  struct Case {
    const char* plotter;  // lines of section [P]
    const char* profile;  // lines of section [Q]
    std::function<void(const TParameters&)> check;
  };
  // KnifeOffset is held to 0..1, so 2.5 gives 1 and -0.3 gives 0; a decimal comma works, so 0,25
  // gives 0.25. The words abc and NAN give the default 0. NAN needs its own row because
  // comparisons with a NaN are false, and a plain range check could let it through.
  // SortBlockHeight shows both outcomes: 0 and -7 are raised to 1, but 12.5 is not a whole number
  // and gives the default 100.
  const std::vector<Case> cases = {
      {"KnifeOffset=2.5", "", [](const TParameters& p) { EXPECT_EQ(p.KnifeOffset, 1); }},
      {"KnifeOffset=-0.3", "", [](const TParameters& p) { EXPECT_EQ(p.KnifeOffset, 0); }},
      {"KnifeOffset=0,25", "", [](const TParameters& p) { EXPECT_EQ(p.KnifeOffset, 0.25); }},
      {"KnifeOffset=abc", "", [](const TParameters& p) { EXPECT_EQ(p.KnifeOffset, 0); }},
      {"KnifeOffset=NAN", "", [](const TParameters& p) { EXPECT_EQ(p.KnifeOffset, 0); }},
      {"ScaleFactorX=30", "", [](const TParameters& p) { EXPECT_EQ(p.ScaleFactorX, 50); }},
      {"ScaleFactorX=250\nScaleFactorY=20", "",
       [](const TParameters& p) {
         // X is cut from 250 to 200 first, and the lock then hands that clamped value to Y. Y's
         // own 20 plays no part; clamped alone it would have become 50.
         EXPECT_EQ(p.ScaleFactorX, 200);
         EXPECT_EQ(p.ScaleFactorY, 200);  // locked by default
       }},
      {"ScaleFactorX=120\nScaleFactorY=180\nScaleFactorLock=1", "",
       [](const TParameters& p) { EXPECT_EQ(p.ScaleFactorY, 120); }},
      {"ScaleFactorX=30\nScaleFactorY=20\nScaleFactorLock=0", "",
       [](const TParameters& p) {
         // With the lock off each factor is clamped by itself, so 30 and 20 both rise to 50.
         EXPECT_EQ(p.ScaleFactorX, 50);
         EXPECT_EQ(p.ScaleFactorY, 50);
       }},
      {"ScaleFactorX=120\nScaleFactorY=180\nScaleFactorLock=0", "",
       [](const TParameters& p) { EXPECT_EQ(p.ScaleFactorY, 180); }},
      {"HPGLDEV=\nHPGLTERM=", "",
       [](const TParameters& p) {
         // A key that is present but empty ends as a single blank, even for HPGLTERM, whose
         // default for a missing key is a semicolon.
         EXPECT_EQ(p.HPGL.DEV, " ");
         EXPECT_EQ(p.HPGL.TERM, " ");
       }},
      {"MediaWidth=1200.5\nMediaHeight=x", "",
       [](const TParameters& p) {
         // 1200.5 is not cut down to 1200: a whole-number setting with a fraction counts as
         // unreadable and falls back to 1000, just like the x.
         EXPECT_EQ(p.MediaWidth, 1000);
         EXPECT_EQ(p.MediaHeight, 1000);
       }},
      {"", "SortBlockHeight=0", [](const TParameters& p) { EXPECT_EQ(p.SortBlockHeight, 1); }},
      {"", "SortBlockHeight=-7", [](const TParameters& p) { EXPECT_EQ(p.SortBlockHeight, 1); }},
      {"", "SortBlockHeight=12.5", [](const TParameters& p) { EXPECT_EQ(p.SortBlockHeight, 100); }},
      {"", "SortBlockHeight=250", [](const TParameters& p) { EXPECT_EQ(p.SortBlockHeight, 250); }},
      {"", "CurveQualityCombo=9\nChangeFirstPointCombo=5\nChangeFirstPointAngleCombo=3\nSortCombo=7",
       [](const TParameters& p) {
         // The upper limits differ: 4 for the curve quality, 2 for the other three.
         EXPECT_EQ(p.CurveQualityCombo, 4);
         EXPECT_EQ(p.ChangeFirstPointCombo, 2);
         EXPECT_EQ(p.ChangeFirstPointAngleCombo, 2);
         EXPECT_EQ(p.SortCombo, 2);
       }},
      {"", "CurveQualityCombo=-1\nChangeFirstPointCombo=-5\nChangeFirstPointAngleCombo=-3\nSortCombo=-7",
       [](const TParameters& p) {
         EXPECT_EQ(p.CurveQualityCombo, 0);
         EXPECT_EQ(p.ChangeFirstPointCombo, 0);
         EXPECT_EQ(p.ChangeFirstPointAngleCombo, 0);
         EXPECT_EQ(p.SortCombo, 0);
       }},
      {"", "RollDownVal=-5", [](const TParameters& p) { EXPECT_EQ(p.RollDownValue, 0); }},
      {"", "RollDownVal=7.5\nRollDown=1", [](const TParameters& p) {
         // The rejected 7.5 does not switch the roll-down off; flag and value are read
         // independently.
         EXPECT_EQ(p.RollDownValue, 0);
         EXPECT_TRUE(p.RollDown);
       }},
      {"", "RollDownVal=40\nCropMarkCB=1\nCloseCurveVal=2,5", [](const TParameters& p) {
         // Two profile keys feed fields of another name here: RollDownVal goes to RollDownValue
         // and CropMarkCB to CropMark.
         EXPECT_EQ(p.RollDownValue, 40);
         EXPECT_EQ(p.CropMark, 1);
         EXPECT_EQ(p.CloseCurveVal, 2.5);
       }},
  };
  for (const Case& c : cases) {
    // All rows fail at the same loop line, so the trace prints the ini text of the row that
    // failed.
    SCOPED_TRACE(std::string(c.plotter) + " | " + c.profile);
    // PlotParams is not reset between rows. A default expected after a row that loaded something
    // else, such as 0 for abc right after 0.25, also shows that the loader assigns every such
    // field instead of keeping the old value.
    const TParameters p =
        Load(std::string("[P]\n") + c.plotter + "\n", std::string("[Q]\n") + c.profile + "\n");
    c.check(p);
  }
}

TEST_F(PlotParameters, JunkSectionsLoadWithDefaultsAndClamps) {
  const TParameters p = Load(
      "garbage line without equals\n[P]\n=novalue\nKnifeOffset==3\nHPGLPU=  PU  \nRotateAxis=maybe\n"
      "MediaWidth=99999999999\nScaleFactorX=1e400\nHPGLPD=DN\n[P]\nKnifeOffset=0.5\n",
      "[q]\nSortCombo=two\nMirror=1\nDrawDots=-1\nCloseCurve=0x1\n");
  EXPECT_EQ(p.KnifeOffset, 0);  // "=3" is no number; the second [P] is never consulted
  EXPECT_EQ(p.HPGL.PU, "PU");   // values are trimmed
  EXPECT_EQ(p.HPGL.PD, "DN");
  EXPECT_TRUE(p.RotateAxis);
  // 99999999999 does not fit in 32 bits and gives the default, not a limit.
  EXPECT_EQ(p.MediaWidth, 1000);
  // 1e400 is beyond the range of a double. It counts as unreadable and gives 100, where a readable
  // large number such as 250 would be clamped to 200.
  EXPECT_EQ(p.ScaleFactorX, 100);
  EXPECT_EQ(p.SortCombo, 0);
  EXPECT_TRUE(p.Mirror);  // section names match without regard to case
  // Any of these nonzero forms switches a flag on: -1 here and the hexadecimal 0x1 below.
  EXPECT_TRUE(p.DrawDots);
  EXPECT_TRUE(p.CloseCurve);
}

TEST_F(PlotParameters, SectionListInFileOrder) {
  // Flex has no keys but must still be listed, since the list is built from the headers.
  WriteFile(ProfileIniPath(), "[Vinyl]\na=1\n[Flex]\n[Paper]\nb=2\n");
  EXPECT_EQ(ReadSectionList(ProfileIniPath()), (std::vector<std::string>{"Vinyl", "Flex", "Paper"}));
  EXPECT_TRUE(ReadSectionList((root / "none.ini").string()).empty());
}

TEST_F(PlotParameters, ProfilesRoundTripAndFeedTheParameters) {
  const std::string file = ProfileIniPath();
  // With no file yet, the list holds just the placeholder name instead of being empty. It
  // disappears once real profiles are stored.
  EXPECT_EQ(ProfileList(file), (std::vector<std::string>{NewProfileName}));

  TPlotProfile v;
  v.CurveQualityCombo = 3;
  v.SortCombo = 2;
  v.ChangeFirstPointCombo = 1;
  v.ChangeFirstPointAngleCombo = 2;
  v.CropMarkCB = 1;
  v.SortBlockHeight = 250;
  v.CloseCurveVal = 1.25;
  v.RollDownVal = 40;
  v.CloseCurve = v.CheckMedia = v.DrawDots = v.MarkPlot = v.RollDown = v.Mirror = true;
  ASSERT_TRUE(SaveProfile(file, "Vinyl", v));
  TPlotProfile other;
  other.SortBlockHeight = 12.5;
  ASSERT_TRUE(SaveProfile(file, "Flex", other));
  // An empty name is refused, and the list below shows that nothing was added.
  EXPECT_FALSE(SaveProfile(file, "", other));
  EXPECT_EQ(ProfileList(file), (std::vector<std::string>{"Vinyl", "Flex"}));

  const TPlotProfile back = LoadProfile(file, "Vinyl");
  EXPECT_EQ(back.CurveQualityCombo, 3);
  EXPECT_EQ(back.SortCombo, 2);
  EXPECT_EQ(back.ChangeFirstPointCombo, 1);
  EXPECT_EQ(back.ChangeFirstPointAngleCombo, 2);
  EXPECT_EQ(back.CropMarkCB, 1);
  EXPECT_EQ(back.SortBlockHeight, 250);
  EXPECT_EQ(back.CloseCurveVal, 1.25);
  EXPECT_EQ(back.RollDownVal, 40);
  EXPECT_TRUE(back.CloseCurve && back.CheckMedia && back.DrawDots && back.MarkPlot && back.RollDown && back.Mirror);

  LoadPlotParameters("P", "Vinyl");
  EXPECT_EQ(PlotParams.CurveQualityCombo, 3);
  EXPECT_EQ(PlotParams.SortBlockHeight, 250);  // whole numbers stay readable as integers
  EXPECT_EQ(PlotParams.RollDownValue, 40);
  EXPECT_EQ(PlotParams.CloseCurveVal, 1.25);
  EXPECT_EQ(PlotParams.CropMark, 1);
  LoadPlotParameters("P", "Flex");
  // The profile itself may hold 12.5, but LoadPlotParameters wants a whole number and falls back
  // to 100.
  EXPECT_EQ(PlotParams.SortBlockHeight, 100);  // twelve and a half is no whole number

  // Adding a name that exists overwrites that section.
  other.SortCombo = 1;
  // The name differs from Vinyl only in case, so the existing section is reused and the count
  // stays at 2.
  ASSERT_TRUE(SaveProfile(file, "vinyl", other));
  EXPECT_EQ(ProfileList(file).size(), 2u);
  EXPECT_EQ(LoadProfile(file, "Vinyl").SortCombo, 1);

  // A missing key keeps the current value.
  WriteFile(file, "[Only]\nSortCombo=2\n");
  TPlotProfile current;
  current.RollDownVal = 9;
  current.Mirror = true;
  // The last argument supplies the values for keys the section lacks: SortCombo comes from the
  // file, the other two from current.
  const TPlotProfile partial = LoadProfile(file, "Only", current);
  EXPECT_EQ(partial.SortCombo, 2);
  EXPECT_EQ(partial.RollDownVal, 9);
  EXPECT_TRUE(partial.Mirror);
}

TEST_F(PlotParameters, StoredValuesReachTheRunWithoutControlRanges) {
  // No window sits between the files and a batch run: only the parameter clamps apply.
  const std::string profiles = ProfileIniPath();
  WriteFile(profiles, "[High]\nSortBlockHeight=5000\nCloseCurveVal=8\nRollDownVal=1200.5\nSortCombo=2\n");
  const TPlotProfile high = LoadProfile(profiles, "High");
  EXPECT_EQ(high.SortBlockHeight, 5000);
  EXPECT_EQ(high.CloseCurveVal, 8);
  // The fraction survives here because LoadProfile returns the stored number as it is; only
  // LoadPlotParameters insists on a whole one.
  EXPECT_EQ(high.RollDownVal, 1200.5);
  EXPECT_EQ(high.SortCombo, 2);

  const std::string plotters = PlotterIniPath();
  WriteFile(plotters, "[Wide]\nMediaWidth=5000\nScaleFactorX=5\n");
  const TPlotterSettings wide = LoadPlotterSettings(plotters, "Wide");
  EXPECT_EQ(wide.MediaWidth, 5000);
  // LoadPlotterSettings does not clamp. The lower limit of 50 is applied later, when the same
  // section goes through LoadPlotParameters.
  EXPECT_EQ(wide.ScaleFactorX, 5);
}

TEST_F(PlotParameters, DeleteAndRenameProfiles) {
  const std::string file = ProfileIniPath();
  TPlotProfile v;
  v.SortCombo = 2;
  ASSERT_TRUE(SaveProfile(file, "A", v));
  EXPECT_FALSE(DeleteProfile(file, "A"));  // the only profile stays
  ASSERT_TRUE(SaveProfile(file, "B", TPlotProfile{}));
  // Two profiles exist at this point, so the refusal comes from the unknown name and not from the
  // rule that the last one stays.
  EXPECT_FALSE(DeleteProfile(file, "C"));
  EXPECT_TRUE(DeleteProfile(file, "A"));
  EXPECT_EQ(ProfileList(file), (std::vector<std::string>{"B"}));

  ASSERT_TRUE(SaveProfile(file, "A", v));
  EXPECT_FALSE(RenameProfile(file, "A", ""));
  EXPECT_FALSE(RenameProfile(file, "missing", "X"));
  EXPECT_TRUE(RenameProfile(file, "A", "Vinyl"));
  EXPECT_EQ(ProfileList(file), (std::vector<std::string>{"B", "Vinyl"}));
  EXPECT_EQ(LoadProfile(file, "Vinyl").SortCombo, 2);
  EXPECT_TRUE(RenameProfile(file, "Vinyl", "B"));  // replaces the section of that name
  EXPECT_EQ(ProfileList(file), (std::vector<std::string>{"B"}));
  // B was saved with default values, so the 2 shows that the renamed section's content won over
  // the one it replaced.
  EXPECT_EQ(LoadProfile(file, "B").SortCombo, 2);
}

TEST_F(PlotParameters, PlotterSettingsRoundTrip) {
  const std::string file = PlotterIniPath();
  // First opening of a plotter never configured shows the window's own defaults; OK stores them.
  const TPlotterSettings shown = LoadPlotterSettings(file, "Cutter 1");
  // The window's defaults differ from those of LoadPlotParameters, which gives a blank and false
  // for a plotter without a section. Saving the shown settings makes both agree, as the next load
  // checks.
  EXPECT_EQ(shown.HPGLDEV, ",");
  EXPECT_TRUE(shown.OneComandPerCurve);
  SavePlotterSettings(file, "Cutter 1", shown);
  LoadPlotParameters("Cutter 1", "x");
  EXPECT_EQ(PlotParams.HPGL.DEV, ",");
  EXPECT_TRUE(PlotParams.OneComandPerCurve);

  TPlotterSettings s;
  s.HPGLIN = "IN;VS10;";
  s.HPGLEND = "SP0;";
  s.HPGLDEV = " ";
  s.KnifeOffset = 0.3;
  s.MediaWidth = 610;
  s.MediaHeight = 25000;
  s.ScaleFactorX = 99.5;
  s.ScaleFactorY = 101.25;
  s.ScaleFactorLock = false;
  s.RotateAxis = false;
  s.UseLINTEL = true;
  s.OneComandPerCurve = false;
  s.WriteEndOnRollDown = true;
  s.MediaHeightAuto = true;
  SavePlotterSettings(file, "Cutter 1", s);
  // Adds the profile name and the save-to-file flag to the plotter's section. It runs after
  // SavePlotterSettings, and the checks below show that the settings just stored are still there.
  StorePlotterUse(file, "Cutter 1", "Vinyl", true);
  const TPlotterSettings back = LoadPlotterSettings(file, "Cutter 1");
  EXPECT_EQ(back.HPGLIN, "IN;VS10;");
  EXPECT_EQ(back.HPGLEND, "SP0;");
  // Exact equality on a double: the number must be written with enough digits to read back as the
  // same value.
  EXPECT_EQ(back.KnifeOffset, 0.3);
  EXPECT_EQ(back.ScaleFactorY, 101.25);
  EXPECT_FALSE(back.ScaleFactorLock);
  EXPECT_TRUE(back.MediaHeightAuto);
  EXPECT_EQ(ReadPlotterProfileName(file, "Cutter 1"), "Vinyl");
  EXPECT_TRUE(ReadPlotterSaveToFile(file, "Cutter 1"));

  LoadPlotParameters("Cutter 1", "x");
  EXPECT_EQ(PlotParams.HPGL.IN_, "IN;VS10;");
  EXPECT_EQ(PlotParams.HPGL.DEV, " ");  // a blank reads back empty and is corrected to a blank
  EXPECT_EQ(PlotParams.MediaWidth, 610);
  EXPECT_EQ(PlotParams.MediaHeight, 25000);
  EXPECT_EQ(PlotParams.KnifeOffset, 0.3);
  EXPECT_EQ(PlotParams.ScaleFactorX, 99.5);
  EXPECT_EQ(PlotParams.ScaleFactorY, 101.25);
  EXPECT_FALSE(PlotParams.RotateAxis);
  EXPECT_TRUE(PlotParams.UseLINTEL);
  EXPECT_TRUE(PlotParams.SaveToFile);
  EXPECT_TRUE(PlotParams.WriteEndOnRollDown);

  // No COMMON section exists yet, so these are the defaults: first entry selected, preview shown.
  EXPECT_EQ(ReadPlotCommon(file).Selected, 0);
  EXPECT_TRUE(ReadPlotCommon(file).ShowPreview);
  WritePlotCommon(file, TPlotCommon{3, false});
  EXPECT_EQ(ReadPlotCommon(file).Selected, 3);
  EXPECT_FALSE(ReadPlotCommon(file).ShowPreview);
  // The common values share the file with the plotters, so the plain section list returns COMMON
  // along with the plotter names.
  EXPECT_EQ(ReadSectionList(file), (std::vector<std::string>{"Cutter 1", "COMMON"}));
}

TEST_F(PlotParameters, ManufacturerPresets) {
  const std::string file = ManufacturerIniPath();
  // Preset keys are shorter than those of the plotter file, for example IN for HPGLIN and SCALE
  // for both scale factors. The value of IN contains semicolons, which must not end it early.
  WriteFile(file, "[Model A]\nIN=IN;PA;\nDEV= \nSCALE=98.5\nROTATE_AXIS=0\nOCPC=1\nWriteEnd=1\nEND=!PG;\n"
                  "[Model B]\nSCALE=junk\n");
  EXPECT_EQ(ManufacturerList(file), (std::vector<std::string>{"Model A", "Model B"}));
  TPlotterSettings s;
  s.KnifeOffset = 0.4;
  ApplyManufacturerPreset(file, "Model A", s);
  EXPECT_EQ(s.HPGLIN, "IN;PA;");
  EXPECT_EQ(s.HPGLPU, "PU");
  // The blank after DEV= is trimmed away and stays empty here; turning an empty separator into a
  // blank is left to LoadPlotParameters.
  EXPECT_EQ(s.HPGLDEV, "");
  EXPECT_EQ(s.HPGLTERM, ";");
  EXPECT_EQ(s.HPGLEND, "!PG;");
  EXPECT_EQ(s.ScaleFactorX, 98.5);
  EXPECT_EQ(s.ScaleFactorY, 98.5);
  EXPECT_FALSE(s.RotateAxis);
  EXPECT_TRUE(s.OneComandPerCurve);
  EXPECT_TRUE(s.WriteEndOnRollDown);
  EXPECT_EQ(s.KnifeOffset, 0.4);  // not part of a preset
  // Applied to the same settings on purpose: keys that Model B lacks must return to their defaults
  // instead of keeping the values of Model A.
  ApplyManufacturerPreset(file, "Model B", s);
  EXPECT_EQ(s.HPGLIN, "IN;");
  EXPECT_EQ(s.ScaleFactorX, 100);
  EXPECT_TRUE(s.RotateAxis);
  EXPECT_FALSE(s.OneComandPerCurve);
}

TEST_F(PlotParameters, UnitAndLogSwitch) {
  const std::string file = PlotConfIniPath();
  EXPECT_EQ(ReadPlotUnit(file), 0);
  EXPECT_FALSE(ReadWriteLogs(file));
  // Pairs of the value written and the unit read back. Units run from 0 to 2, so 7 comes back as 2
  // and -3 as 0.
  for (const auto& [stored, unit] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {7, 2}, {-3, 0}}) {
    SCOPED_TRACE(stored);
    WritePlotUnit(file, stored);
    EXPECT_EQ(ReadPlotUnit(file), unit);
  }
  WriteWriteLogs(file, true);
  EXPECT_TRUE(ReadWriteLogs(file));
  // Four writes of the unit still leave one Units section, and Logs follows it.
  EXPECT_EQ(ReadSectionList(file), (std::vector<std::string>{"Units", "Logs"}));
}

TEST_F(PlotParameters, CropMarkOverrides) {
  TParameters p;
  p.RotateAxis = true;
  p.OneComandPerCurve = true;
  // Six distinct dummy strings, so a command that the overrides fail to replace would show up.
  p.HPGL = THPGL{"X", "Y", "Z", "W", "V", "U"};
  ApplyCropMarkOverrides(p);
  EXPECT_FALSE(p.RotateAxis);
  EXPECT_FALSE(p.OneComandPerCurve);
  EXPECT_EQ(p.HPGL.IN_, "IN;EC0;");
  EXPECT_EQ(p.HPGL.PU, "PU");
  EXPECT_EQ(p.HPGL.PD, "PD");
  EXPECT_EQ(p.HPGL.END_, "!PG;!PG-20;");
  EXPECT_EQ(p.HPGL.DEV, ",");
  EXPECT_EQ(p.HPGL.TERM, ";");
}

}  // namespace
