// The plot window's layout and Prepress choices as command-line options.
#include "app/JobLayoutOptions.h"

#include <algorithm>
#include <cctype>

#include "plot/PlotFormRules.h"
#include "plot/PlotSettingsEdit.h"

namespace vexa {

namespace {

// Lower case with "-" and "_" as blanks, so "left-bottom" names "Left bottom".
std::string ChoiceWord(const std::string& text) {
  std::string w;
  // tolower is undefined for negative values, which a plain char above 127 can have, hence the
  // cast to unsigned char.
  for (const char ch : text) w += (ch == '-' || ch == '_') ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return w;
}

// The result is the index into AlignItems. Both sides go through ChoiceWord, so "LEFT_BOTTOM"
// finds "Left bottom", but the whole name must match; a shortened one throws with the list of
// names.
int AlignChoice(const std::string& text) {
  const std::string w = ChoiceWord(text);
  for (std::size_t i = 0; i < AlignItems.size(); ++i) {
    if (w == ChoiceWord(AlignItems[i])) return static_cast<int>(i);
  }
  std::string names;
  for (const char* item : AlignItems) names += std::string(names.empty() ? "" : ", ") + ChoiceWord(item);
  throw EUsageError("option --align takes one of: " + names);
}

// A Prepress combo chosen by item text, index or a short alias.
std::int32_t PrepressChoice(const TArguments& a, const char* option, std::span<const char* const> items,
                            const std::vector<std::pair<const char*, const char*>>& aliases) {
  std::string value = a.Value(option);
  // Only the given value is normalized here, so the aliases must be written in lower case with
  // blanks. A match puts the item's text in place of the value, which ChoiceIndex then looks up
  // like a value typed in full.
  for (const auto& [alias, item] : aliases) {
    if (ChoiceWord(value) == alias) value = item;
  }
  const int i = ChoiceIndex(items, value);
  if (i < 0) {
    std::string names;
    for (const char* item : items) names += std::string(names.empty() ? "" : ", ") + item;
    throw EUsageError(std::string("option --") + option + " takes one of: " + names);
  }
  return i;
}

// "100" sets the width only, ",50" the height only and "100,50" both. A side that is not given
// stays unset, which ApplyJobLayout reads as "leave this scale alone".
void ParseSizes(const std::string& text, TJobLayoutRequest& r) {
  const std::size_t comma = text.find(',');
  // Without a comma find returns npos, and substr then takes the whole text as the width.
  const std::string w = text.substr(0, comma);
  const std::string h = comma == std::string::npos ? std::string() : text.substr(comma + 1);
  auto size = [](const std::string& part) {
    double v = 0;
    if (!ParseSettingNumber(part, v) || v <= 0) throw EUsageError("option --size takes W[,H] in mm, above 0");
    return v;
  };
  if (!w.empty()) r.SizeW = size(w);
  if (comma != std::string::npos) r.SizeH = size(h);
  // Reached with neither size set only when the text is empty, as a part that is not a positive
  // number has thrown by now.
  if (!r.SizeW && !r.SizeH) throw EUsageError("option --size takes W[,H] in mm");
}

// Entry 0 of the ticks stands for the whole list and the groups follow from 1, so a group's number
// is its index. With four groups, "2,3" clears entries 1 to 4, sets 2 and 3 and leaves changed at
// 3, the last number named. "all" and "none" set entry 0 alone and leave changed at 0.
void ApplyColors(const std::string& colors) {
  std::vector<bool> ticks = ColorListTicks(ColorOrder);
  std::size_t changed = 0;
  if (colors == "all" || colors == "none") {
    ticks[0] = colors == "all";
  } else {
    std::fill(ticks.begin() + 1, ticks.end(), false);
    std::size_t start = 0;
    // The comparison includes the end of the text, so the empty word after a trailing comma, as in
    // "1,", is put through the number check as well.
    while (start <= colors.size()) {
      std::size_t comma = colors.find(',', start);
      if (comma == std::string::npos) comma = colors.size();
      const std::string word = colors.substr(start, comma - start);
      double n = 0;
      // The cast drops the fraction, so 2.5 differs from 2 and is refused. The lower bound of 1
      // keeps entry 0 out of reach of a number, and the upper one keeps the index inside the
      // ticks.
      if (!ParseSettingNumber(word, n) || n != static_cast<double>(static_cast<std::int64_t>(n)) || n < 1 ||
          n > ColorOrder.Count) {
        throw EUsageError("option --colors: \"" + word + "\" is not a colour group of this job (it has " +
                          std::to_string(ColorOrder.Count) + "; vexa info --job lists them)");
      }
      changed = static_cast<std::size_t>(n);
      ticks[changed] = true;
      start = comma + 1;
    }
  }
  ApplyColorListChange(ticks, changed, ColorOrder);
}

}  // namespace

std::vector<TOptionSpec> JobLayoutOptionSpecs(bool withJobSize) {
  // true marks an option that ParseJobLayoutOptions reads with a value; lock, mirror and
  // crop-marks are only tested for being present. An option added here needs its line in the help
  // text and its reading there.
  std::vector<TOptionSpec> specs{{"x", true},          {"y", true},           {"width-scale", true},
                                 {"height-scale", true}, {"colors", true},     {"align", true},
                                 {"lock", false},       {"mirror", false},     {"quality", true},
                                 {"sort", true},        {"first-point", true}, {"first-angle", true},
                                 {"overlap", true},     {"roll-down", true},   {"crop-marks", false}};
  if (withJobSize) specs.push_back({"size", true});
  return specs;
}

std::string JobLayoutOptionsHelp(bool withJobSize) {
  std::string text =
      "Layout (the plot window's Layout and Color tabs):\n"
      "  --colors all|none|N,...  colour groups to cut, numbered as vexa info --job lists them\n"
      "  --align NAME             left-bottom, right-bottom, center, left-top, right-top, no,\n"
      "                           center-bottom (on the plotter's media, with its axis rotation)\n"
      "  --x MM, --y MM           job position on the media (0 .. 2000, 0 .. 20000)\n"
      "  --width-scale PCT, --height-scale PCT   layout scale (10 .. 200)\n";
  if (withJobSize) text += "  --size W[,H]             job size in mm (sets the scales; ,H sets the height only)\n";
  text +=
      "  --lock                   both scales equal\n"
      "Prepress for this run only (the profile file is not changed):\n"
      "  --quality high|good|normal|bad|draft   --sort no|block|optimal\n"
      "  --first-point no|angle|distance         --first-angle auto|0|90\n"
      "  --overlap MM (0 .. 5)    --roll-down MM (whole mm, 0 .. 1000)\n"
      "  --crop-marks             --mirror\n";
  return text;
}

TJobLayoutRequest ParseJobLayoutOptions(const TArguments& a, bool withJobSize, TPlotRunLayout& layout) {
  TJobLayoutRequest r;
  layout.PositionX = a.NumberWithin("x", 0, 0, PositionXMax);
  layout.PositionY = a.NumberWithin("y", 0, 0, PositionYMax);
  layout.WidthScale = a.NumberWithin("width-scale", 100, LayoutScaleMin, LayoutScaleMax);
  layout.HeightScale = a.NumberWithin("height-scale", 100, LayoutScaleMin, LayoutScaleMax);
  r.Lock = a.Has("lock");
  // One scale has to be copied onto the other, so with both given one of them would be lost
  // without notice.
  if (r.Lock && a.Has("width-scale") && a.Has("height-scale"))
    throw EUsageError("with --lock give one of --width-scale and --height-scale");
  // The width scale carries the common value. With --lock --height-scale 50 this line sets the
  // width to 50 and the next copies it back; with --width-scale 80 only the next line acts and the
  // height becomes 80.
  if (r.Lock && a.Has("height-scale")) layout.WidthScale = layout.HeightScale;
  if (r.Lock) layout.HeightScale = layout.WidthScale;

  if (a.Has("colors")) {
    r.Colors = a.Value("colors");
    if (r.Colors.empty()) throw EUsageError("option --colors takes all, none or group numbers");
  }
  if (a.Has("align")) {
    // The test asks whether the options are present and not for their values, because a position
    // of 0 given by the user looks the same as the default.
    if (a.Has("x") || a.Has("y")) throw EUsageError("give either --align or --x/--y");
    r.Align = AlignChoice(a.Value("align"));
  }
  if (withJobSize && a.Has("size")) {
    // A size becomes a scale only in ApplyJobLayout, once the groups' extent is known, and would
    // overwrite a scale given here.
    if (a.Has("width-scale") || a.Has("height-scale")) throw EUsageError("give either --size or the scales");
    ParseSizes(a.Value("size"), r);
    // Under the lock one size determines both scales, so a second size could not be met as well.
    if (r.Lock && r.SizeW && r.SizeH) throw EUsageError("with --lock give one size: --size W or --size ,H");
  }

  // An override is set only when its option is present. The others stay as TPlotOverrides creates
  // them, so a new option needs the same Has test.
  if (a.Has("quality")) r.Overrides.CurveQualityCombo = PrepressChoice(a, "quality", CurveQualityItems, {});
  if (a.Has("sort"))
    r.Overrides.SortCombo =
        PrepressChoice(a, "sort", SortItems, {{"optimal", "block with optimization"}, {"optimized", "block with optimization"}});
  if (a.Has("first-point"))
    r.Overrides.ChangeFirstPointCombo = PrepressChoice(
        a, "first-point", FirstPointItems, {{"no", "no changes"}, {"angle", "by angle"}, {"distance", "by distance"}});
  if (a.Has("first-angle"))
    r.Overrides.ChangeFirstPointAngleCombo = PrepressChoice(a, "first-angle", FirstPointAngleItems, {});
  if (a.Has("overlap"))
    r.Overrides.CloseCurveVal = a.NumberWithin("overlap", 0, CloseCurveValRange.Min, CloseCurveValRange.Max);
  if (a.Has("roll-down")) {
    const int mm = a.Integer("roll-down", 0);
    // Integer is given no limits, unlike NumberWithin above, so the range is checked here.
    if (mm < RollDownValRange.Min || mm > RollDownValRange.Max)
      throw EUsageError("option --roll-down must lie between 0 and 1000 whole mm");
    r.Overrides.RollDownValue = mm;
  }
  if (a.Has("crop-marks")) r.Overrides.CropMark = true;
  if (a.Has("mirror")) r.Overrides.Mirror = true;
  return r;
}

void RequireListedProfile(const std::string& profileName) {
  // The name must match a listed one exactly, including upper and lower case.
  for (const std::string& p : ProfileList(ProfileIniPath())) {
    if (p == profileName) return;
  }
  throw ECommandError("no profile \"" + profileName + "\" in " + ProfileIniPath());
}

TPlotTarget RequirePlotTarget(const TArguments& a, const std::string& command) {
  if (a.Positional().size() != 1) throw EUsageError(command + " needs exactly one document");
  TPlotTarget target{a.Positional()[0], a.Value("plotter"), a.Value("profile")};
  // An option given with an empty value is refused here like a missing one.
  if (target.Plotter.empty()) throw EUsageError(command + " needs --plotter NAME");
  if (target.Profile.empty()) throw EUsageError(command + " needs --profile NAME");
  return target;
}

// Colour choices alone need no boxes: ApplyJobLayout computes the rectangle every time but uses it
// only for sizes and alignment. A new choice that depends on the rectangle must be added here.
bool NeedsGroupBoxes(const TJobLayoutRequest& r) { return r.Align || r.SizeW || r.SizeH; }

void ApplyJobLayout(const TJobLayoutRequest& r, TPlotRunLayout& layout) {
  // The colours come first because the rectangle covers the enabled groups only, and both the
  // sizes and the alignment are worked out from it.
  if (!r.Colors.empty()) ApplyColors(r.Colors);
  const TCMXRect rect = EnabledGroupsRect(ColorOrder);
  // The edges are widened to 64 bits before the subtraction, so that edges far apart cannot
  // overflow. Top is the larger y, so the height is Top minus Bottom.
  const std::int64_t width = static_cast<std::int64_t>(rect.Right) - rect.Left;
  const std::int64_t height = static_cast<std::int64_t>(rect.Top) - rect.Bottom;
  // A group list without extent has no scale that would give it the wanted size, so this is
  // refused before ScaleFromSize is called.
  if ((r.SizeW && width <= 0) || (r.SizeH && height <= 0))
    throw EUsageError("option --size: the enabled colour groups have no extent to scale");
  if (r.SizeW) {
    layout.WidthScale = ClampLayoutScale(ScaleFromSize(*r.SizeW, width));
    // ParseJobLayoutOptions refuses two sizes under the lock, so the height branch below cannot
    // undo this copy.
    if (r.Lock) layout.HeightScale = layout.WidthScale;
  }
  if (r.SizeH) {
    layout.HeightScale = ClampLayoutScale(ScaleFromSize(*r.SizeH, height));
    if (r.Lock) layout.WidthScale = layout.HeightScale;
  }
  // The alignment comes last because it needs the final scales. The position handed over is still
  // 0, 0 when layout comes from ParseJobLayoutOptions, which refuses --align together with --x or
  // --y.
  if (r.Align) {
    const TJobPosition p = AlignPosition(*r.Align, rect, layout.WidthScale, layout.HeightScale, PlotParams.MediaWidth,
                                         PlotParams.MediaHeight, PlotParams.RotateAxis,
                                         {layout.PositionX, layout.PositionY});
    layout.PositionX = p.X;
    layout.PositionY = p.Y;
  }
}

}  // namespace vexa
