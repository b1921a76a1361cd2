// The plot window's rules as functions: alignments, sizes and scales, the colour list, units,
// the profile description, settings edited by key, the shipped presets, per-run overrides and
// the screen placement of the preview sheet and the knife way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plot/PlotFormRules.h"
#include "plot/PlotOverrides.h"
#include "plot/PlotPreviewGeometry.h"
#include "plot/PlotSettingsEdit.h"

namespace fs = std::filesystem;
using namespace vexa;

namespace {

// Checks the plot window's rules by calling them directly, with no window and no program run.
// Small builders make the input: a rectangle takes left, right, bottom, top in 1/10000 mm, colour
// groups sit at index 1 and up, and ini texts go into a temporary folder. The functions return
// their result or edit the settings, ticks or groups passed in; the sheet layout also carries a
// state from call to call. The knife way is the exception, as it reads a global job and cut order
// that the test must fill and clear.
TCMXRect Rect(std::int32_t l, std::int32_t r, std::int32_t b, std::int32_t t) {
  TCMXRect x;
  x.Left = l;
  x.Right = r;
  x.Bottom = b;
  x.Top = t;
  return x;
}

// Colour groups with the given rectangles, all enabled.
TCMXColorOrder Groups(const std::vector<TCMXRect>& rects) {
  TCMXColorOrder o;
  o.Count = static_cast<std::int32_t>(rects.size());
  // Item is used from 1 to Count, so it gets one slot more than there are groups and slot 0 stays
  // unused.
  o.Item.resize(rects.size() + 1);
  for (std::size_t i = 0; i < rects.size(); ++i) o.Item[i + 1].Rect = rects[i];
  return o;
}

class TempFolder {
 public:
  TempFolder() {
    // The process id keeps test programs that run side by side apart. Two of these objects alive
    // in one process would share the folder.
    FPath = fs::temp_directory_path() / ("vexa_form_rules_" + std::to_string(::getpid()));
    fs::remove_all(FPath);
    fs::create_directories(FPath);
  }
  ~TempFolder() { fs::remove_all(FPath); }
  std::string File(const std::string& name, const std::string& text) const {
    const fs::path p = FPath / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

 private:
  fs::path FPath;
};

}  // namespace

TEST(PlotFormRules, SevenAlignmentsWithAndWithoutRotation) {
  // A 100 x 50 mm job on 1000 x 800 mm media.
  const TCMXRect job = Rect(0, 1000000, 0, 500000);
  struct TCase {
    int Align;
    bool Rotate;
    double X, Y;
  };
  // The free space is the media less the job, 900 by 750 mm, and centred is half of it. With
  // RotateAxis X counts from the right edge, so left and right change places while top and bottom
  // stay. alNo hands back the given position cut to whole millimetres, 12.7 to 12 and 3.9 to 3.
  const std::vector<TCase> cases{
      {alLeftBottom, false, 0, 0},     {alLeftBottom, true, 900, 0},   {alRightBottom, false, 900, 0},
      {alRightBottom, true, 0, 0},     {alCenter, false, 450, 375},    {alCenter, true, 450, 375},
      {alLeftTop, false, 0, 750},      {alLeftTop, true, 900, 750},    {alRightTop, false, 900, 750},
      {alRightTop, true, 0, 750},      {alNo, false, 12, 3},           {alNo, true, 12, 3},
      {alCenterBottom, false, 450, 0}, {alCenterBottom, true, 450, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(AlignItems[static_cast<std::size_t>(c.Align)]) + (c.Rotate ? " rotated" : ""));
    const TJobPosition p = AlignPosition(c.Align, job, 100, 100, 1000, 800, c.Rotate, {12.7, 3.9});
    EXPECT_EQ(p.X, c.X);
    EXPECT_EQ(p.Y, c.Y);
  }
  // The scaled sides are truncated before the width: 500007 - 7 units is 50 mm at 50 %.
  EXPECT_EQ(AlignPosition(alRightBottom, Rect(15, 1000015, 0, 0), 50, 100, 1000, 800, false, {}).X, 950);
  // The position fields clamp: wider media than the field allows, media narrower than the job.
  EXPECT_EQ(AlignPosition(alRightBottom, job, 100, 100, 3000, 800, false, {}).X, 2000);
  EXPECT_EQ(AlignPosition(alRightBottom, job, 100, 100, 50, 800, false, {}).X, 0);
}

TEST(PlotFormRules, SizesScalesAndEnabledGroups) {
  // 1000000 units are 100 mm, so 200 mm need 200 % and 50 % gives 50 mm. A drawing without extent
  // has no scale to compute and gets 0 in place of a division by zero.
  EXPECT_DOUBLE_EQ(ScaleFromSize(200, 1000000), 200);
  EXPECT_DOUBLE_EQ(SizeFromScale(50, 1000000), 50);
  EXPECT_EQ(ScaleFromSize(10, 0), 0);
  EXPECT_EQ(ClampLayoutScale(500), 200);
  EXPECT_EQ(ClampLayoutScale(1), 10);

  TCMXColorOrder o = Groups({Rect(10, 20, 5, 8), Rect(-4, 15, 6, 30), Rect(100, 200, 100, 200)});
  o.Item[3].Enable = false;
  // The union takes the smallest left and bottom and the largest right and top of the first two
  // groups; the third is disabled, or Right and Top would be 200.
  const TCMXRect u = EnabledGroupsRect(o);
  EXPECT_EQ(u.Left, -4);
  EXPECT_EQ(u.Right, 20);
  EXPECT_EQ(u.Bottom, 5);
  EXPECT_EQ(u.Top, 30);
  for (auto& g : o.Item) g.Enable = false;
  const TCMXRect none = EnabledGroupsRect(o);
  EXPECT_EQ(none.Left | none.Right | none.Bottom | none.Top, 0);
}

TEST(PlotFormRules, ColourListRows) {
  // Row 0 stands for all groups and row n for group n, so three groups give four ticks. The caller
  // changes the tick first and then passes the row; the function brings the other ticks and the
  // Enable flags into line.
  TCMXColorOrder o = Groups({Rect(0, 1, 0, 1), Rect(0, 1, 0, 1), Rect(0, 1, 0, 1)});
  std::vector<bool> ticks = ColorListTicks(o);
  ASSERT_EQ(ticks, (std::vector<bool>{true, true, true, true}));
  // A group row cleared: its group is disabled and row 0 loses its tick.
  ticks[2] = false;
  ApplyColorListChange(ticks, 2, o);
  EXPECT_EQ(ticks, (std::vector<bool>{false, true, false, true}));
  EXPECT_FALSE(o.Item[2].Enable);
  EXPECT_TRUE(o.Item[1].Enable);
  // Row 0 ticked again ticks and enables every group; cleared, it clears them all.
  ticks[0] = true;
  ApplyColorListChange(ticks, 0, o);
  EXPECT_EQ(ticks, (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(o.Item[2].Enable);
  ticks[0] = false;
  ApplyColorListChange(ticks, 0, o);
  EXPECT_EQ(ticks, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(ColorListTicks(o), ticks);
  // The last group row ticked back completes the list only when all are ticked.
  ticks = {false, true, true, false};
  ApplyColorListChange(ticks, 2, o);
  EXPECT_FALSE(ticks[0]);
  ticks[3] = true;
  ApplyColorListChange(ticks, 3, o);
  EXPECT_TRUE(ticks[0]);
}

TEST(PlotFormRules, UnitsAndListLengths) {
  EXPECT_EQ(ClampUnitIndex(7), 2);  // a stored 7 selects inch, the last unit
  EXPECT_EQ(ClampUnitIndex(-3), 0);
  EXPECT_EQ(LengthDecimals(0), 0);
  EXPECT_EQ(LengthDecimals(1), 3);
  EXPECT_EQ(LengthDecimals(2), 2);
  EXPECT_EQ(OverlapDecimals(0), 2);
  EXPECT_EQ(OverlapDecimals(1), 5);
  EXPECT_EQ(OverlapDecimals(2), 2);
  // 1234567 units are 123.4567 mm. The value is cut and not rounded, or the first text would end
  // in 457. Unit 1 divides by 1000 and unit 2 by 25.4, which gives 4.8605. A whole number is
  // written without decimals, as 100 shows.
  EXPECT_EQ(ColorListLength(1234567, 0), "123.456");
  EXPECT_EQ(ColorListLength(1234567, 1), "0.123");
  EXPECT_EQ(ColorListLength(1234567, 2), "4.86");
  EXPECT_EQ(ColorListLength(1000000, 0), "100");
}

TEST(PlotFormRules, ProfileDescription) {
  TParameters p;
  EXPECT_EQ(ProfileDescription(p), "");
  p.ChangeFirstPointCombo = 2;
  p.SortCombo = 1;
  p.SortBlockHeight = 20;
  p.CheckMedia = true;
  p.DrawDots = true;
  p.RollDown = true;
  p.RollDownValue = 15;
  p.MarkPlot = true;
  p.CloseCurve = true;
  // 0.456 is cut to two decimals and shows as 0.45; rounding would give 0.46.
  p.CloseCurveVal = 0.456;
  EXPECT_EQ(ProfileDescription(p),
            "First Point by Distance; Sort 20; Roll before start; Draw points; Poll down 15;  Mark plottedClose 0.45; ");
  p = TParameters{};
  p.ChangeFirstPointCombo = 1;
  p.SortCombo = 2;
  p.SortBlockHeight = 100;
  EXPECT_EQ(ProfileDescription(p), "First point by angle; Sort optimal 100; ");
}

TEST(PlotSettingsEdit, NamesThatCannotNameASection) {
  for (const std::string& ok : std::vector<std::string>{"Vinyl", "Cutter 1", "Flex 2 \xC3\xB8", std::string(127, 'x')}) {
    SCOPED_TRACE(ok);
    EXPECT_EQ(SettingsNameError(ok), "");
  }
  for (const std::string& bad : std::vector<std::string>{"", "a]b", "[a", "a=b", "a\nb", "a\rb", " a", "a ", "a\tb",
                                                          std::string(300, 'x')}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(SettingsNameError(bad), "");
  }
}

TEST(PlotSettingsEdit, PlotterKeysTakeTheControlsRangesAndTheLock) {
  TPlotterSettings s;
  EXPECT_EQ(SetPlotterKey(s, "MediaWidth", "5000"), "");
  EXPECT_EQ(s.MediaWidth, 3000);
  EXPECT_EQ(SetPlotterKey(s, "mediaheight", "2,5"), "");  // keys without case, "," as separator
  EXPECT_EQ(s.MediaHeight, 10);
  EXPECT_EQ(SetPlotterKey(s, "KnifeOffset", "2.5"), "");
  EXPECT_EQ(s.KnifeOffset, 1);
  // Locked (the default): each scale follows the other.
  EXPECT_EQ(SetPlotterKey(s, "ScaleFactorY", "150"), "");
  EXPECT_EQ(s.ScaleFactorX, 150);
  EXPECT_EQ(SetPlotterKey(s, "ScaleFactorLock", "0"), "");
  EXPECT_EQ(SetPlotterKey(s, "ScaleFactorX", "2000"), "");
  EXPECT_EQ(s.ScaleFactorX, 1000);
  EXPECT_EQ(s.ScaleFactorY, 150);
  // Switching the lock back on takes effect at once: Y jumps from 150 to the 1000 that X holds.
  EXPECT_EQ(SetPlotterKey(s, "ScaleFactorLock", "yes"), "");
  EXPECT_EQ(s.ScaleFactorY, 1000);
  EXPECT_EQ(SetPlotterKey(s, "HPGLDEV", " "), "");
  EXPECT_EQ(s.HPGLDEV, " ");
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"MediaWidth", "wide"}, {"RotateAxis", "maybe"}, {"HPGLIN", "IN;\nPG;"}, {"Colour", "1"}}) {
    SCOPED_TRACE(key + "=" + value);
    // A refused value returns a text that isn't empty. HPGLIN is compared because a line break in
    // it would split the entry in the ini file.
    TPlotterSettings before = s;
    EXPECT_NE(SetPlotterKey(s, key, value), "");
    EXPECT_EQ(s.HPGLIN, before.HPGLIN);
  }
}

TEST(PlotSettingsEdit, JunkSectionsAreClampedAsTheControlsShowThem) {
  TempFolder folder;
  const std::string plotters = folder.File(
      "DARED4.ini", "[P]\nMediaWidth=99999\nScaleFactorX=-5\nKnifeOffset=nan\nHPGLIN=IN;PG;\n");
  // Numbers outside the range move to its nearest end, 99999 to 3000 and -5 to 10, while nan has
  // no nearest end and gives 0. The semicolons in HPGLIN belong to the value and don't start a
  // comment.
  const TPlotterSettings s = OptionsWindowSettings(plotters, "P");
  EXPECT_EQ(s.MediaWidth, 3000);
  EXPECT_EQ(s.ScaleFactorX, 10);
  EXPECT_EQ(s.KnifeOffset, 0);
  EXPECT_EQ(s.HPGLIN, "IN;PG;");
  const std::string profiles = folder.File(
      "RIVOPROFILESR4.ini", "[Q]\nCurveQualityCombo=9\nSortCombo=-1\nCloseCurveVal=80\nCropMarkCB=5\n");
  // An index out of range goes back to the first item, not to the nearest one: 9 gives 0.
  // CloseCurveVal is a number with limits, and 80 is held at 5.
  const TPlotProfile p = PrepressSettings(profiles, "Q");
  EXPECT_EQ(p.CurveQualityCombo, 0);
  EXPECT_EQ(p.SortCombo, 0);
  EXPECT_EQ(p.CloseCurveVal, 5);
  EXPECT_EQ(p.CropMarkCB, 0);
}

TEST(PlotSettingsEdit, ProfileKeysTakeIndexesOrItems) {
  TPlotProfile p;
  EXPECT_EQ(SetProfileKey(p, "CurveQualityCombo", "draft"), "");
  EXPECT_EQ(p.CurveQualityCombo, 4);
  EXPECT_EQ(SetProfileKey(p, "SortCombo", "2"), "");
  EXPECT_EQ(p.SortCombo, 2);
  EXPECT_EQ(SetProfileKey(p, "CropMarkCB", "roland gx"), "");
  EXPECT_EQ(p.CropMarkCB, 1);
  EXPECT_EQ(SetProfileKey(p, "RollDownVal", "2000"), "");
  EXPECT_EQ(p.RollDownVal, 1000);
  // Unlike an index read from a file, one out of range is refused here and the old value stays.
  // The text 45 is neither an index nor an item of the angle list.
  EXPECT_NE(SetProfileKey(p, "SortCombo", "3"), "");
  EXPECT_NE(SetProfileKey(p, "ChangeFirstPointAngleCombo", "45"), "");
  EXPECT_EQ(p.SortCombo, 2);
}

TEST(PlotSettingsEdit, ShippedManufacturerPresets) {
  const fs::path file = fs::path(VEXA_TEST_DATA_DIR).parent_path().parent_path() / "plot" / "data" / "RIVO_manuf.ini";
  const std::vector<std::string> presets = ManufacturerList(file.string());
  EXPECT_GE(presets.size(), 20u);
  // Every model has the comment line naming its manual right above its section.
  std::ifstream in(file);
  std::string line;
  std::string previous;
  int sections = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      ++sections;
      EXPECT_TRUE(previous.rfind("; ", 0) == 0 && (previous.find("Manual") != std::string::npos ||
                                                   previous.find("Guide") != std::string::npos))
          << line;
    }
    previous = line;
  }
  EXPECT_EQ(sections, static_cast<int>(presets.size()));
  for (const std::string& name : presets) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SettingsNameError(name), "");
    TPlotterSettings s;
    s.HPGLIN = "junk";
    ApplyManufacturerPreset(file.string(), name, s);
    EXPECT_EQ(s.HPGLIN, "IN;");
    EXPECT_EQ(s.HPGLPU, "PU");
    EXPECT_EQ(s.HPGLPD, "PD");
    EXPECT_EQ(s.HPGLDEV, ",");
    EXPECT_EQ(s.HPGLTERM, ";");
    EXPECT_EQ(s.ScaleFactorX, 100);
    EXPECT_EQ(s.ScaleFactorY, 100);
  }
}

TEST(PlotSettingsEdit, MissingOrBrokenPresetFiles) {
  TempFolder folder;
  EXPECT_TRUE(ManufacturerList(folder.File("none.ini", "")).empty());
  const char junk[] = "\x00\xff[unclosed\n\x01\x02=\x03\n";
  // The length is passed because the text starts with a zero byte, at which a plain char pointer
  // would end; 1 is taken off for the closing zero.
  const std::string broken = folder.File("broken.ini", std::string(junk, sizeof junk - 1));
  TPlotterSettings s;
  for (const std::string& name : ManufacturerList(broken)) ApplyManufacturerPreset(broken, name, s);
  // A scale that does not read takes the preset default.
  const std::string bad = folder.File("bad.ini", "[X]\nSCALE=abc\nROTATE_AXIS=0\n");
  s.ScaleFactorX = 120;
  ApplyManufacturerPreset(bad, "X", s);
  EXPECT_EQ(s.ScaleFactorX, 100);
  EXPECT_FALSE(s.RotateAxis);
}

TEST(PlotOverrides, SameResultAsTheProfile) {
  TempFolder folder;
  const std::string plotters = folder.File("DARED4.ini", "");
  const std::string stored = folder.File("stored.ini",
                                         "[Q]\nCurveQualityCombo=4\nSortCombo=2\nChangeFirstPointCombo=2\n"
                                         "ChangeFirstPointAngleCombo=1\nCloseCurve=1\nCloseCurveVal=0.5\n"
                                         "RollDown=1\nRollDownVal=15\nCropMarkCB=1\nMirror=1\n");
  const std::string empty = folder.File("empty.ini", "[Q]\n");
  TParameters viaProfile;
  LoadPlotParameters(viaProfile, plotters, stored, "P", "Q");
  // Both loads use the same plotter file and the same profile name, so the profile text is the
  // only difference the overrides have to make up. Giving CloseCurveVal and RollDownValue also
  // switches on CloseCurve and RollDown, for which nothing is set in the overrides.
  TParameters viaOverrides;
  LoadPlotParameters(viaOverrides, plotters, empty, "P", "Q");
  TPlotOverrides o;
  o.CurveQualityCombo = 4;
  o.SortCombo = 2;
  o.ChangeFirstPointCombo = 2;
  o.ChangeFirstPointAngleCombo = 1;
  o.CloseCurveVal = 0.5;
  o.RollDownValue = 15;
  o.CropMark = true;
  o.Mirror = true;
  ApplyPlotOverrides(viaOverrides, o);
  EXPECT_EQ(viaOverrides.CurveQualityCombo, viaProfile.CurveQualityCombo);
  EXPECT_EQ(viaOverrides.SortCombo, viaProfile.SortCombo);
  EXPECT_EQ(viaOverrides.ChangeFirstPointCombo, viaProfile.ChangeFirstPointCombo);
  EXPECT_EQ(viaOverrides.ChangeFirstPointAngleCombo, viaProfile.ChangeFirstPointAngleCombo);
  EXPECT_EQ(viaOverrides.CloseCurve, viaProfile.CloseCurve);
  EXPECT_EQ(viaOverrides.CloseCurveVal, viaProfile.CloseCurveVal);
  EXPECT_EQ(viaOverrides.RollDown, viaProfile.RollDown);
  EXPECT_EQ(viaOverrides.RollDownValue, viaProfile.RollDownValue);
  EXPECT_EQ(viaOverrides.CropMark, viaProfile.CropMark);
  EXPECT_EQ(viaOverrides.Mirror, viaProfile.Mirror);
  EXPECT_EQ(ReadSectionList(empty), std::vector<std::string>{"Q"});
}

TEST(PlotPreviewGeometry, SheetPlacementAutoLengthAndNoColour) {
  TCMXColorOrder o = Groups({Rect(0, 1000000, 0, 2000000)});  // 100 x 200 mm
  TSheetInput in;
  in.MediaWidth = 1000;
  in.MediaHeight = 1000;
  in.AutoLength = true;
  in.Y = 30;
  TSheetState state;
  TSheetLayout s = LayoutSheet(in, o, 320, 320, state);
  EXPECT_EQ(s.H, 280);  // 200 mm job at y = 30, plus 50 mm
  EXPECT_EQ(state.AutoMediaHeight, 280);
  EXPECT_EQ(state.LastMediaLength, 280);
  // 25 of the 320 pixels are kept as margin, which leaves 295 for 1000 mm.
  EXPECT_DOUBLE_EQ(state.KOEFF, 295.0 / 1000);
  // During a drag the box from before the drag and the drag's start y decide the length.
  o.Item[1].Rect = Rect(0, 1000000, 0, 100000);
  in.Dragging = true;
  in.DragStartY = 10;
  // Group 1 is now 10 mm high, yet the 200 mm kept in state from the first layout count: 200 + 10
  // + 50 = 260. Y at 30 is not used.
  s = LayoutSheet(in, o, 320, 320, state);
  EXPECT_EQ(s.H, 260);
  // No group enabled: an empty rectangle, the media alone.
  in.Dragging = false;
  in.AutoLength = false;
  o.Item[1].Enable = false;
  s = LayoutSheet(in, o, 320, 320, state);
  EXPECT_EQ(state.FDrawRect.Right, 0);
  EXPECT_EQ(s.MediaPixelsW, 295);
  EXPECT_EQ(s.Ox, 160 - 147);
  // Media values below 2 draw as 1 mm.
  in.MediaWidth = 0;
  EXPECT_EQ(LayoutSheet(in, o, 320, 320, state).W, 1);
}

TEST(PlotPreviewGeometry, JobPlacementRotationAndMirror) {
  TCMXColorOrder o = Groups({Rect(0, 1000000, 0, 500000)});
  TSheetInput in;
  in.X = 100;
  in.Y = 100;
  TSheetState state;
  // 1025 pixels less the 25 of margin are 1000, the media width in mm, so offsets can be read
  // straight as millimetres. Y runs down on the screen, which is why the base is measured from the
  // bottom of the sheet and a higher point has a smaller Y.
  TSheetLayout s = LayoutSheet(in, o, 1025, 1025, state);  // one pixel per mm
  ASSERT_DOUBLE_EQ(s.K, 1);
  EXPECT_EQ(s.JobX, s.Ox + 1 + 100);
  EXPECT_EQ(s.JobBase, s.Oy + 1000 - 100);
  EXPECT_EQ(SheetPoint(s, 1000000, 500000).X, s.JobX + 100);
  EXPECT_EQ(SheetPoint(s, 1000000, 500000).Y, s.JobBase - 50);
  in.Mirror = true;
  s = LayoutSheet(in, o, 1025, 1025, state);
  // Mirrored, the right end of the job lands where its left end was.
  EXPECT_EQ(SheetPoint(s, 1000000, 0).X, s.JobX);
  in.Mirror = false;
  in.RotateAxis = true;
  s = LayoutSheet(in, o, 1025, 1025, state);
  EXPECT_EQ(s.JobX, s.Ox + 1000 - 1 - 100 - 100);
  TCMXOneRecord r;
  r.ColorFill = 0;
  r.ColorOut = 0x00FFE0D1;
  // With no fill the outline colour is used, and each channel is held at D0: FF, E0 and D1 all
  // come down to it. A fill other than 0 wins over the outline, as the next check shows.
  EXPECT_EQ(SheetRecordColor(r), 0x00D0D0D0);
  r.ColorFill = 0x000000FF;
  EXPECT_EQ(SheetRecordColor(r), 0x000000D0);
}

TEST(PlotPreviewGeometry, DragDirections) {
  const TScreenPoint start{100, 100};
  // Dragging to the left: the position grows with the origin on the right, shrinks without.
  EXPECT_EQ(DragPosition(start, {90, 100}, 50, 0, 1, true).X, 60);
  EXPECT_EQ(DragPosition(start, {90, 100}, 50, 0, 1, false).X, 40);
  EXPECT_EQ(DragPosition(start, {90, 80}, 50, 5, 0.5, false).Y, 45);
  // Far outside the sheet the fields clamp.
  EXPECT_EQ(DragPosition(start, {-5000, 100}, 50, 0, 1, false).X, 0);
  EXPECT_EQ(DragPosition(start, {5000, 100}, 50, 0, 1, false).X, PositionXMax);
  EXPECT_EQ(DragPosition(start, {-100000, 100}, 50, 0, 0.01, true).X, PositionXMax);
  EXPECT_EQ(DragPosition(start, {100, 900000}, 0, 0, 1, true).Y, 0);
}

TEST(PlotPreviewGeometry, KnifeWayOfThreePathsIsThreeLines) {
  PlotJob = TCMXRecords{};
  PlotJob.SbpCount = 3;
  PlotJob.Sbp.resize(4);
  // Fills one record. Points start at index 0, unlike the records and the cut order, whose slot 0
  // is unused.
  auto path = [](TCMXOneRecord& r, std::vector<std::pair<int, int>> pts) {
    r.PointCount = static_cast<std::int32_t>(pts.size());
    for (const auto& [x, y] : pts) {
      TPoint p;
      p.X = x;
      p.Y = y;
      r.Point.push_back(p);
    }
  };
  path(PlotJob.Sbp[1], {{100000, 100000}, {200000, 100000}});
  path(PlotJob.Sbp[2], {{300000, 300000}, {400000, 300000}});
  path(PlotJob.Sbp[3], {{500000, 0}, {500000, 600000}});
  CutOrder.Count = 3;
  CutOrder.Item = {0, 2, 1, 3};
  // 1025 x 1025 pixels on 1000 x 1000 mm media: one pixel per mm, corner at (12, 1012).
  const std::vector<TKnifeWayLine> lines = KnifeWayLines(1025, 1025, 1000, 1000, false);
  // A line goes from where the knife stands to the start of the next path in cut order: corner to
  // (30, 30) of path 2, its end (40, 30) to (10, 10) of path 1, its end (20, 10) to (50, 0) of
  // path 3. No way back is drawn after the last path.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].From.X, 12);
  EXPECT_EQ(lines[0].From.Y, 1012);
  EXPECT_EQ(lines[0].To.X, 12 + 30);
  EXPECT_EQ(lines[0].To.Y, 1012 - 30);
  EXPECT_EQ(lines[1].From.X, 12 + 40);
  EXPECT_EQ(lines[1].To.X, 12 + 10);
  EXPECT_EQ(lines[2].From.X, 12 + 20);
  EXPECT_EQ(lines[2].To.Y, 1012);
  // With the origin on the right the corner moves right and the axes swap.
  const std::vector<TKnifeWayLine> rotated = KnifeWayLines(1025, 1025, 1000, 1000, true);
  EXPECT_EQ(rotated[0].From.X, 1012);
  EXPECT_EQ(rotated[0].To.X, 1012 - 30);
  EXPECT_EQ(rotated[0].To.Y, 1012 - 30);
  // Both are globals; left filled, they would still be there for whatever test runs next.
  PlotJob = TCMXRecords{};
  CutOrder = TOrderType{};
}
