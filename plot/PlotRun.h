// The Plot/Cut command without its windows: the start (collection and plot job), the Print/Cut
// steps after the window's checks, and the pipeline RunPlotJob. The plot window and the batch
// front end both drive it; progress goes through a callback that a window can turn into a bar.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/PlotCMXLoader.h"
#include "plot/PlotCutOrder.h"
#include "plot/PlotOverrides.h"
#include "plot/PlotPLTGenerator.h"
#include "plot/PltJobFile.h"

namespace vexa {

// The collected selection's bound box in internal units (each side rounded).
extern TCMXRect SelectionRect;
// Set when a run was refused; cleared when the command starts.
extern bool PlotRunFailed;
// Set while a Print/Cut run is under way; further clicks are ignored meanwhile.
extern bool PlotRunBusy;
// The settings files the last Print/Cut run could not write (the window stays silent about
// them, the batch front end reports them).
extern std::vector<std::string> PlotUnstoredSettings;

// Progress 0 .. 100 of a run or of the command start. The window shows it and lets pending
// events run from here.
using TPlotProgressEvent = std::function<void(int position)>;

// Where a finished job and the frame tour go. Defaults to the output channels; tests and
// front ends may replace single entries.
struct TPlotOutputChannels {
  std::function<void(const std::string& printerName, TPltJobFile& job)> SendPlt;
  std::function<void()> WriteJobLog;
  std::function<void(const std::string& printerName, std::int64_t width, std::int64_t height, bool drawDots,
                     bool toFile)>
      TraceJobFrame;
};
// The channels in use.
TPlotOutputChannels& PlotOutputChannels();
// Back to the output channels of the plot library.
void ResetPlotOutputChannels();

// The layout values the plot window (or the command line) hands to a run.
struct TPlotRunLayout {
  double WidthScale = 100;     // SizeWScale, percent
  double HeightScale = 100;    // SizeHScale, percent
  double BlockHeightMM = 100;  // SortBlockHeight, mm
  double PositionX = 0;        // PositionDX, mm
  double PositionY = 0;        // PositionDY, mm
  double PassCount = 1;        // PassC
};

// Switches of one Print/Cut run.
struct TPrintCutOptions {
  // Trace the job frame and ask before cutting when the profile asks for it.
  bool CheckMedia = true;
  // Re-flatten the job afterwards so that a preview shows the drawing again.
  bool RestorePreview = true;
  // Count the pen-down length into CutLength even when no log is written.
  bool MeasureCutLength = false;
  // Store the Prepress values into the profile first (the window); a batch run uses the profile
  // as stored and leaves its section untouched.
  bool SaveProfile = true;
  // Prepress values that replace the profile's for this run only.
  TPlotOverrides Overrides;
  // The start kept only the records' rectangles (a batch start with the preview boxes): the
  // records left out of the cut order get the preview's points, as its full flattening gives.
  bool PreviewLeftOut = false;
  // Each ordered record's control polygon goes once the run has flattened it (a batch run that
  // flattens nothing again), so that the points take its memory.
  bool ReleaseNodes = false;
};

enum class TPrintCutResult {
  Cut,           // the job was written and delivered
  Refused,       // RunPlotJob refused the job
  NotConfirmed,  // the question after the frame tour was not answered Yes
};

// Counts the subpaths of CollectedJob that are not curves and sets SelectionRect. Throws
// EJobRangeError when the box does not fit the 32-bit units.
std::int32_t CollectJobBounds();

// The command's start without windows: collection ("Select objects!" when nothing was
// collected), CollectJobBounds, LoadPlotJob, the preview flattening with the record boxes
// (only with previewBoxes: the window's colour list and alignment read them, the cut itself
// flattens every record again; a batch start keeps only the records' rectangles, see
// TPrintCutOptions::PreviewLeftOut) and the colour groups, then "Lost object not in curves: N"
// when items were not curves. Returns false when there is nothing to plot. releaseHost, for a
// batch run that reads the host's items no more: once something is collected, the job's host
// items are let go and releaseHost is called (to let the document go) before the plot job is
// built, and the records are made as the collection reads (TPlotJobIntake): the collected job
// keeps no shapes.
bool StartPlotJob(const TPlotProgressEvent& OnProgress = nullptr, bool previewBoxes = true,
                  const std::function<void()>& releaseHost = nullptr);
// The part of the start after the collection: CollectJobBounds, LoadPlotJob (the intake's, when
// the collection handed its shapes to one), the preview flattening (with previewBoxes) and the
// colour groups, with progress 0 to 75. Returns the count of collected items that are not curves.
std::int32_t BuildPlotJob(const TPlotProgressEvent& OnProgress = nullptr, bool previewBoxes = true,
                          TPlotJobIntake* intake = nullptr);
// Frees the collected shapes once the plot job is built, for a batch run that never reads them
// again; the document's file name stays for the job log.
void ReleaseCollectedShapes();
// "Lost object not in curves: N" when N is positive.
void ShowLostObjects(std::int32_t lost);

// The pipeline behind "Print/Cut" on the loaded PlotParams; writes <root>/temp/temp.plt and
// delivers it. Returns false (and sets PlotRunFailed) when the job was refused with "Objects
// shifted!". File and range errors propagate as EVexaError. previewLeftOut: as
// TPrintCutOptions::PreviewLeftOut; releaseNodes: as TPrintCutOptions::ReleaseNodes.
bool RunPlotJob(const TPlotRunLayout& layout, const TPlotProgressEvent& OnProgress = nullptr,
                bool measureCutLength = false, bool previewLeftOut = false, bool releaseNodes = false);

// Print/Cut after the window's own checks: saves the profile (unless the options say not to) and
// the plotter's use, loads the parameters, traces the frame and asks when the profile checks the
// media, applies the crop-mark overrides and runs the job. profile holds the Prepress values that
// are saved into the profile; saveToFile is the "Print to file" box, which the run follows even
// when the plotter file cannot store it.
TPrintCutResult PrintCut(const std::string& plotterName, const std::string& profileName,
                         const TPlotProfile& profile, bool saveToFile, const TPlotRunLayout& layout,
                         const TPrintCutOptions& options, const TPlotProgressEvent& OnProgress = nullptr);

// The flattened geometry of every record (points and boxes), set aside while a run reshapes the
// job and put back afterwards: the state a new preview flattening would give, without its cost.
struct TJobGeometry {
  std::vector<std::vector<TPoint>> Point;
  std::vector<std::int32_t> PointCount;
  std::vector<TCMXRect> BoundBox;
  std::vector<TCMXRect> PointRect;
  std::vector<double> Length;
};
// Moves the geometry of PlotJob's records out (the records are left without points).
TJobGeometry TakeJobGeometry();
// Puts geometry taken from the same job back, replacing what the records hold.
void RestoreJobGeometry(TJobGeometry&& geometry);

// The knife way's preparation on the loaded PlotParams: the run's steps up to the media with a
// coarse flattening (depth 1) and no thinning, start points or overlaps. Returns false (and
// sets PlotRunFailed) when the job is refused with "Objects shifted!".
bool PrepareKnifeWay(const TPlotRunLayout& layout, const TPlotProgressEvent& OnProgress = nullptr);

}  // namespace vexa
