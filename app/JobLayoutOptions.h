// The plot window's layout and Prepress choices as command-line options of `vexa cut` and
// `vexa preview`: colour groups, alignment, position, size and scale with the lock, mirror and
// the per-run Prepress overrides. The values go through the window's own rules.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "plot/PlotRun.h"

namespace vexa {

// The options; withJobSize adds --size W[,H] (the preview uses --size for its image).
std::vector<TOptionSpec> JobLayoutOptionSpecs(bool withJobSize);
// Their lines of the command's help text.
std::string JobLayoutOptionsHelp(bool withJobSize);

// The choices of one command line, checked before the document is opened.
struct TJobLayoutRequest {
  std::string Colors;  // "all", "none" or group numbers "1,3"; empty: as collected
  std::optional<int> Align;
  std::optional<double> SizeW;  // mm
  std::optional<double> SizeH;
  bool Lock = false;
  TPlotOverrides Overrides;
};

// Reads and checks the options; the position and the scales (the fields' ranges) go into
// layout. Throws EUsageError naming the option.
TJobLayoutRequest ParseJobLayoutOptions(const TArguments& a, bool withJobSize, TPlotRunLayout& layout);

// The document, plotter and profile every plot command names.
struct TPlotTarget {
  std::string Document;
  std::string Plotter;
  std::string Profile;
};

// Reads them; throws EUsageError, naming command, unless there is exactly one document and
// both --plotter and --profile are given.
TPlotTarget RequirePlotTarget(const TArguments& a, const std::string& command);

// True when the choices need the colour groups' boxes (alignment and sizes).
bool NeedsGroupBoxes(const TJobLayoutRequest& request);

// Throws ECommandError unless the plot window would list the profile: a section of the profile
// file, or "New Profile" when the file holds none.
void RequireListedProfile(const std::string& profileName);

// Applies the choices to the collected job and the layout, in the window's order: the colour
// list, the sizes or scales, then the alignment on the media of PlotParams. Throws EUsageError
// for a group number the job does not have.
void ApplyJobLayout(const TJobLayoutRequest& request, TPlotRunLayout& layout);

}  // namespace vexa
