// The Plot/Cut command without its windows.
#include "plot/PlotRun.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/NumberRules.h"
#include "host/CollectorForm.h"
#include "platform/ParallelFor.h"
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
  c.SendPlt = [](const std::string& printerName, TPltJobFile& job) { SendPlt(printerName, job); };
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

// The depth of the preview flattening, which draws the job and gives the colour groups' boxes.
constexpr std::int32_t PreviewDepth = 4;

const char* RangeText = "The job does not fit the plotter's coordinate range (about 214 m).";

std::int32_t RoundedUnits(double mm) {
  const double v = mm * 10000;
  if (!std::isfinite(v) || std::fabs(v) > 2147483647.0) throw EJobRangeError(RangeText);
  const std::int64_t r = Round(v);
  if (!FitsInt32(r)) throw EJobRangeError(RangeText);
  return static_cast<std::int32_t>(r);
}

std::int32_t TruncatedUnits(double mm) {
  const double v = TruncUnits(mm);
  if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0) throw EPlotRangeError(RangeText);
  return static_cast<std::int32_t>(v);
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

// Work(r, times) for every record r of Records (storage order, a record listed times times
// side by side), several records at a time, in blocks; after each block Done(k) for the
// positions k (from 1) of its entries, in order, on this thread (the windows' progress).
template <typename W, typename D>
void EachRecordInParallel(const std::vector<std::int32_t>& Records, W&& Work, D&& Done) {
  constexpr std::size_t Block = 8192;
  // Where the entries of each record begin, and the end.
  std::vector<std::size_t> runs;
  runs.reserve(Records.size() + 1);
  for (std::size_t i = 0; i < Records.size(); ++i)
    if (i == 0 || Records[i - 1] != Records[i]) runs.push_back(i);
  runs.push_back(Records.size());
  for (std::size_t first = 0; first + 1 < runs.size();) {
    const std::size_t last = std::min(first + Block, runs.size() - 1);
    ParallelFor(last - first, [&](std::size_t k) {
      const std::size_t at = runs[first + k];
      Work(Records[at], static_cast<std::int32_t>(runs[first + k + 1] - at));
    });
    for (std::size_t i = runs[first]; i < runs[last]; ++i) Done(static_cast<std::int32_t>(i + 1));
    first = last;
  }
}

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

std::int32_t BuildPlotJob(const TPlotProgressEvent& OnProgress, bool previewBoxes, TPlotJobIntake* intake) {
  Progress(OnProgress, 0);
  Progress(OnProgress, 25);
  const std::int32_t counted = CollectJobBounds();
  const std::int32_t lost = intake ? intake->NotCurves() : counted;
  Progress(OnProgress, 50);
  Progress(OnProgress, 75);
  if (intake)
    intake->LoadPlotJob();
  else
    LoadPlotJob();
  // The colour groups' rectangles (list sizes, alignment) come from the flattened records; a
  // batch run draws nothing and keeps only the rectangles.
  if (previewBoxes && intake) {
    FlattenRecordRects(PreviewDepth);
  } else if (previewBoxes) {
    FlattenRecords(PreviewDepth, 0, false, -1);
    UpdatePointRects();
  }
  BuildColorOrder();
  return lost;
}

void ReleaseCollectedShapes() {
  std::vector<TOneShapeData>().swap(CollectedJob.Shape);
  CollectedJob.count = 0;
}

void ShowLostObjects(std::int32_t lost) {
  if (lost > 0) ShowInfo(ErrorTexts[29] + ": " + std::to_string(lost));
}

bool StartPlotJob(const TPlotProgressEvent& OnProgress, bool previewBoxes, const std::function<void()>& releaseHost) {
  PlotRunFailed = false;
  PlotRunBusy = false;
  // A batch run builds the plot job's records as the shapes are read and keeps no shapes.
  TPlotJobIntake intake;
  TPlotJobIntake* const batch = releaseHost ? &intake : nullptr;
  RunJobCollection(nullptr, batch);
  if (CollectedJob.count <= 0) {
    // The collection has already said so when nothing was selected.
    if (CheckSelection().SelectionCount > 0) ShowInfo(ErrorTexts[1]);
    return false;
  }
  if (releaseHost) {
    ReleaseHostItems(CollectedJob);
    releaseHost();
  }
  const std::int32_t lost = BuildPlotJob(OnProgress, previewBoxes, batch);
  Progress(OnProgress, 100);
  ShowLostObjects(lost);
  return PlotJob.SbpCount > 0;
}

namespace {

// Steps shared by a run and the knife way: the layout, the cut order, every ordered record
// flattened at depth (and thinned, for a run), and the check that the flattened job still fits
// the selection box.
bool FlattenOrderedJob(const TPlotRunLayout& layout, std::int32_t depth, bool thin, bool previewLeftOut,
                       bool releaseNodes, const TPlotProgressEvent& OnProgress) {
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
  // Each record is flattened and thinned on its own, so they are visited in storage order;
  // the thinning takes the flattened list where it is made, on the same thread, and leaves the
  // room start points and overlaps need.
  const std::vector<std::int32_t> stored = OrderedInStorage();
  const std::size_t room = PointRoom(StartPointsAppend());
  // Where the preview's flattening stops, read while every control polygon is there.
  const std::int32_t previewEnd = previewLeftOut ? FlattenedRecordsEnd() : 0;
  EachRecordInParallel(
      stored,
      [depth, tolerance2, thin, room](std::int32_t r, std::int32_t times) {
        FlattenAndThinRecord(r, depth, tolerance2, tolerance2, thin ? times : 0, room);
      },
      [&](std::int32_t k) {
        if (k % 10 == 1) Progress(OnProgress, Round(static_cast<double>(k) * 30 / count));
        // Freed here, between the blocks: freed on the workers, the lists (made by other threads)
        // made every thread wait for the others' heaps.
        if (releaseNodes) std::vector<TPoint>().swap(PlotJob.Sbp[static_cast<std::size_t>(stored[k - 1])].Node);
      });
  // The records left out of the order get the rectangle of the points they hold; with
  // previewLeftOut those the preview flattens get its points first.
  std::vector<std::uint8_t> ordered(PlotJob.Sbp.size(), 0);
  for (const std::int32_t r : stored) ordered[static_cast<std::size_t>(r)] = 1;
  ParallelFor(static_cast<std::size_t>(std::max(PlotJob.SbpCount, 0)), [&ordered, previewEnd](std::size_t i) {
    const std::int32_t r = static_cast<std::int32_t>(i + 1);
    if (ordered[i + 1]) return;
    if (r < previewEnd)
      FlattenAndThinRecord(r, PreviewDepth, 0, 0, 0, 0);
    else
      UpdatePointRect(PlotJob.Sbp[i + 1]);
  });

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
  // The thinning's share of the progress, done with the flattening.
  if (thin) {
    for (std::size_t k = 1; k <= stored.size(); ++k)
      if (k % 10 == 1) Progress(OnProgress, 30 + Round(static_cast<double>(k) * 30 / count));
  }
  return true;
}

// Progress 60 to 80: the layout scale, the records' boxes, the sorting and the job on the media.
void PlaceOrderedJob(const TPlotProgressEvent& OnProgress) {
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
}

}  // namespace

bool RunPlotJob(const TPlotRunLayout& layout, const TPlotProgressEvent& OnProgress, bool measureCutLength,
                bool previewLeftOut, bool releaseNodes) {
  if (!FlattenOrderedJob(layout, 15, true, previewLeftOut, releaseNodes, OnProgress)) return false;
  PlaceOrderedJob(OnProgress);
  Progress(OnProgress, 85);
  ChooseStartPoints();
  Progress(OnProgress, 90);
  AddClosingOverlap();
  Progress(OnProgress, 95);
  TPltJobFile job;
  {
    // The length counts only while writing; the log switch itself stays as the user set it.
    TFlagGuard measure(PlotParams.WriteLOGS, PlotParams.WriteLOGS || measureCutLength);
    WritePlt(job.FileName());
  }
  job.Publish();
  Progress(OnProgress, 100);
  Channels().SendPlt(PlotParams.PrinterName, job);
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
  if (options.SaveProfile && !SaveProfile(ProfileIniPath(), profileName, profile))
    PlotUnstoredSettings.push_back(ProfileIniPath());
  if (!StorePlotterUse(PlotterIniPath(), plotterName, profileName, saveToFile))
    PlotUnstoredSettings.push_back(PlotterIniPath());
  LoadPlotParameters(plotterName, profileName);
  PlotParams.SaveToFile = saveToFile;

  if (options.CheckMedia && PlotParams.CheckMedia) {
    const std::int64_t width = static_cast<std::int64_t>(SelectionRect.Right) - SelectionRect.Left +
                               TruncatedUnits(layout.PositionX);
    const std::int64_t height = static_cast<std::int64_t>(SelectionRect.Top) - SelectionRect.Bottom +
                                TruncatedUnits(layout.PositionY);
    Channels().TraceJobFrame(plotterName, width, height, PlotParams.DrawDots, PlotParams.SaveToFile);
    if (ShowMessageDlg(ButtonCaptions[7] + "?", "Vexa", 2) != mrYes) return TPrintCutResult::NotConfirmed;
  }

  ApplyPlotOverrides(PlotParams, options.Overrides);
  if (PlotParams.CropMark == 1) ApplyCropMarkOverrides(PlotParams);

  bool done = false;
  try {
    done = RunPlotJob(layout, OnProgress, options.MeasureCutLength, options.PreviewLeftOut, options.ReleaseNodes);
  } catch (...) {
    if (options.RestorePreview) {
      FlattenRecords(PreviewDepth, 0, false, -1);
      UpdatePointRects();
    }
    throw;
  }
  if (options.RestorePreview) {
    FlattenRecords(PreviewDepth, 0, false, -1);
    UpdatePointRects();
  }
  return done ? TPrintCutResult::Cut : TPrintCutResult::Refused;
}

bool PrepareKnifeWay(const TPlotRunLayout& layout, const TPlotProgressEvent& OnProgress) {
  if (!FlattenOrderedJob(layout, 1, false, false, false, OnProgress)) return false;
  PlaceOrderedJob(OnProgress);
  return true;
}

TJobGeometry TakeJobGeometry() {
  TJobGeometry g;
  const std::size_t n = PlotJob.Sbp.size();
  g.Point.resize(n);
  g.PointCount.resize(n);
  g.BoundBox.resize(n);
  g.PointRect.resize(n);
  g.Length.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    TCMXOneRecord& rec = PlotJob.Sbp[i];
    g.Point[i] = std::move(rec.Point);
    rec.Point.clear();
    g.PointCount[i] = rec.PointCount;
    rec.PointCount = 0;
    g.BoundBox[i] = rec.BoundBox;
    g.PointRect[i] = rec.PointRect;
    g.Length[i] = rec.Length;
  }
  return g;
}

void RestoreJobGeometry(TJobGeometry&& g) {
  const std::size_t n = std::min(PlotJob.Sbp.size(), g.Point.size());
  for (std::size_t i = 0; i < n; ++i) {
    TCMXOneRecord& rec = PlotJob.Sbp[i];
    rec.Point = std::move(g.Point[i]);
    rec.PointCount = g.PointCount[i];
    rec.BoundBox = g.BoundBox[i];
    rec.PointRect = g.PointRect[i];
    rec.Length = g.Length[i];
  }
}

}  // namespace vexa
