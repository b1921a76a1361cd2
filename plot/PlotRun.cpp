// The Plot/Cut command without its windows.
#include "plot/PlotRun.h"

#include <cmath>
#include <string>

#include "geometry/NumberRules.h"
#include "host/CollectorForm.h"
#include "plot/PlotOutput.h"
#include "ui/VexaDialogs.h"

namespace vexa {

TCMXRect SelectionRect;
bool PlotRunFailed = false;
bool PlotRunBusy = false;
std::vector<std::string> PlotUnstoredSettings;

namespace {

TPlotOutputChannels DefaultChannels() {
  TPlotOutputChannels c;
  c.SendPlt = [](const std::string& printerName) { SendPlt(printerName); };
  c.WriteJobLog = [] { WriteJobLog(); };
  c.TraceJobFrame = [](const std::string& printerName, std::int64_t width, std::int64_t height, bool drawDots,
                       bool toFile) { TraceJobFrame(printerName, width, height, drawDots, toFile); };
  return c;
}

TPlotOutputChannels& Channels() {
  static TPlotOutputChannels channels = DefaultChannels();
  return channels;
}

void Progress(const TPlotProgressEvent& OnProgress, std::int64_t position) {
  if (OnProgress) OnProgress(static_cast<int>(position));
}

const char* RangeText = "The job does not fit the plotter's coordinate range (about 214 m).";

std::int32_t RoundedUnits(double mm) {
  const double v = mm * 10000;
  if (!std::isfinite(v) || std::fabs(v) > 2147483647.0) throw EJobRangeError(RangeText);
  const std::int64_t r = Round(v);
  if (!FitsInt32(r)) throw EJobRangeError(RangeText);
  return static_cast<std::int32_t>(r);
}

std::int32_t TruncatedUnits(double mm) {
  const double v = mm * 10000;
  if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0) throw EPlotRangeError(RangeText);
  return static_cast<std::int32_t>(Trunc(v));
}

// Restores a flag on every way out.
class TFlagGuard {
 public:
  TFlagGuard(bool& flag, bool value) : FFlag(flag), FOld(flag) { FFlag = value; }
  ~TFlagGuard() { FFlag = FOld; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

}  // namespace

TPlotOutputChannels& PlotOutputChannels() { return Channels(); }

void ResetPlotOutputChannels() { Channels() = DefaultChannels(); }

std::int32_t CollectJobBounds() {
  std::int32_t notCurves = 0;
  for (const TOneShapeData& shape : CollectedJob.Shape) {
    for (const TSbpData& sbp : shape.Sbp) {
      if (!sbp.IsCurve) ++notCurves;
    }
  }
  const TBoundRect& b = CollectedJob.BoundBox;
  SelectionRect.Left = RoundedUnits(b.Left);
  SelectionRect.Right = RoundedUnits(b.Right);
  SelectionRect.Bottom = RoundedUnits(b.Bottom);
  SelectionRect.Top = RoundedUnits(b.Top);
  return notCurves;
}

bool StartPlotJob(const TPlotProgressEvent& OnProgress, bool previewBoxes) {
  PlotRunFailed = false;
  PlotRunBusy = false;
  RunJobCollection();
  if (CollectedJob.count <= 0) {
    ShowInfo(ErrorTexts[1]);
    return false;
  }
  Progress(OnProgress, 0);
  Progress(OnProgress, 25);
  const std::int32_t lost = CollectJobBounds();
  Progress(OnProgress, 50);
  Progress(OnProgress, 75);
  LoadPlotJob();
  // The colour groups' rectangles (list sizes, alignment) come from the flattened records.
  if (previewBoxes) {
    FlattenRecords(4, 0, false, -1);
    UpdatePointRects();
  }
  BuildColorOrder();
  Progress(OnProgress, 100);
  if (lost > 0) ShowInfo(ErrorTexts[29] + ": " + std::to_string(lost));
  return PlotJob.SbpCount > 0;
}

namespace {

// Steps shared by a run and the knife way: the layout, the cut order, every ordered record
// flattened at depth, and the check that the flattened job still fits the selection box.
bool FlattenOrderedJob(const TPlotRunLayout& layout, std::int32_t depth, const TPlotProgressEvent& OnProgress) {
  Progress(OnProgress, 0);
  CutLength = 0;
  PlotLayout.WidthScale = layout.WidthScale;
  PlotLayout.HeightScale = layout.HeightScale;
  PlotLayout.BlockHeight = layout.BlockHeightMM * 10000;
  PlotLayout.ShiftX = TruncatedUnits(layout.PositionX);
  PlotLayout.ShiftY = TruncatedUnits(layout.PositionY);
  PlotLayout.PassCount = static_cast<std::int32_t>(std::trunc(layout.PassCount));

  InitCutOrder();
  const std::int32_t count = CutOrder.Count;
  const double tolerance2 = PlotParams.CurveQualityVal * PlotParams.CurveQualityVal;
  for (std::int32_t k = 1; k <= count; ++k) {
    FlattenRecords(depth, tolerance2, false, CutOrder.Item[static_cast<std::size_t>(k)]);
    if (k % 10 == 1) Progress(OnProgress, Round(static_cast<double>(k) * 30 / count));
  }

  UpdatePointRects();
  JobRect = EmptyJobRect();
  ComputeJobRect();
  const std::int64_t jobWidth = static_cast<std::int64_t>(JobRect.Right) - JobRect.Left;
  const std::int64_t jobHeight = static_cast<std::int64_t>(JobRect.Top) - JobRect.Bottom;
  const std::int64_t selWidth = static_cast<std::int64_t>(SelectionRect.Right) - SelectionRect.Left;
  const std::int64_t selHeight = static_cast<std::int64_t>(SelectionRect.Top) - SelectionRect.Bottom;
  if (jobWidth - selWidth > 50000 || jobHeight - selHeight > 50000) {
    ShowInfo(ErrorTexts[22] + "\n" + ErrorTexts[23]);
    PlotRunFailed = true;
    return false;
  }
  return true;
}

}  // namespace

bool RunPlotJob(const TPlotRunLayout& layout, const TPlotProgressEvent& OnProgress, bool measureCutLength) {
  if (!FlattenOrderedJob(layout, 15, OnProgress)) return false;
  const std::int32_t count = CutOrder.Count;
  const double tolerance2 = PlotParams.CurveQualityVal * PlotParams.CurveQualityVal;
  for (std::int32_t k = 1; k <= count; ++k) {
    SimplifyRecord(CutOrder.Item[static_cast<std::size_t>(k)], tolerance2);
    if (k % 10 == 1) Progress(OnProgress, 30 + Round(static_cast<double>(k) * 30 / count));
  }

  Progress(OnProgress, 60);
  NormalizeLayout();
  Progress(OnProgress, 65);
  UpdatePointRects();
  Progress(OnProgress, 70);
  SortCutOrder();
  JobRect = OriginJobRect();
  Progress(OnProgress, 75);
  ComputeJobRect();
  Progress(OnProgress, 80);
  PlaceOnMedia();
  Progress(OnProgress, 85);
  ChooseStartPoints();
  Progress(OnProgress, 90);
  AddClosingOverlap();
  Progress(OnProgress, 95);
  {
    // The length counts only while writing; the log switch itself stays as the user set it.
    TFlagGuard measure(PlotParams.WriteLOGS, PlotParams.WriteLOGS || measureCutLength);
    WritePlt();
  }
  Progress(OnProgress, 100);
  Channels().SendPlt(PlotParams.PrinterName);
  Progress(OnProgress, 0);

  if (PlotParams.WriteLOGS) Channels().WriteJobLog();
  return true;
}

TPrintCutResult PrintCut(const std::string& plotterName, const std::string& profileName, const TPlotProfile& profile,
                         bool saveToFile, const TPlotRunLayout& layout, const TPrintCutOptions& options,
                         const TPlotProgressEvent& OnProgress) {
  if (PlotRunBusy) return TPrintCutResult::Refused;
  TFlagGuard busy(PlotRunBusy, true);

  PlotUnstoredSettings.clear();
  if (!SaveProfile(ProfileIniPath(), profileName, profile)) PlotUnstoredSettings.push_back(ProfileIniPath());
  if (!StorePlotterUse(PlotterIniPath(), plotterName, profileName, saveToFile))
    PlotUnstoredSettings.push_back(PlotterIniPath());
  LoadPlotParameters(plotterName, profileName);

  if (options.CheckMedia && PlotParams.CheckMedia) {
    const std::int64_t width = static_cast<std::int64_t>(SelectionRect.Right) - SelectionRect.Left +
                               Trunc(layout.PositionX * 10000);
    const std::int64_t height = static_cast<std::int64_t>(SelectionRect.Top) - SelectionRect.Bottom +
                                Trunc(layout.PositionY * 10000);
    Channels().TraceJobFrame(plotterName, width, height, PlotParams.DrawDots, PlotParams.SaveToFile);
    if (ShowMessageDlg(ButtonCaptions[7] + "?", "Vexa", 2) != mrYes) return TPrintCutResult::NotConfirmed;
  }

  ApplyPlotOverrides(PlotParams, options.Overrides);
  if (PlotParams.CropMark == 1) ApplyCropMarkOverrides(PlotParams);

  bool done = false;
  try {
    done = RunPlotJob(layout, OnProgress, options.MeasureCutLength);
  } catch (...) {
    if (options.RestorePreview) {
      FlattenRecords(4, 0, false, -1);
      UpdatePointRects();
    }
    throw;
  }
  if (options.RestorePreview) {
    FlattenRecords(4, 0, false, -1);
    UpdatePointRects();
  }
  return done ? TPrintCutResult::Cut : TPrintCutResult::Refused;
}

bool PrepareKnifeWay(const TPlotRunLayout& layout, const TPlotProgressEvent& OnProgress) {
  if (!FlattenOrderedJob(layout, 1, OnProgress)) return false;
  Progress(OnProgress, 60);
  NormalizeLayout();
  Progress(OnProgress, 65);
  UpdatePointRects();
  Progress(OnProgress, 70);
  SortCutOrder();
  JobRect = OriginJobRect();
  Progress(OnProgress, 75);
  ComputeJobRect();
  Progress(OnProgress, 80);
  PlaceOnMedia();
  return true;
}

}  // namespace vexa
