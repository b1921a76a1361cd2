// vexa cut: the Print/Cut pipeline without windows, on the plotter and profile settings under
// the root folder.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/CollectorForm.h"
#include "platform/IniFile.h"
#include "platform/PrintSpooler.h"
#include "plot/PlotOutput.h"
#include "plot/PlotRun.h"
#include "app/Commands.h"
#include "app/JobLayoutOptions.h"
#include "ui/VexaDialogs.h"

namespace vexa {

namespace {

// Where the batch run delivered the job; failures are remembered so that they end non-zero.
struct TDelivery {
  std::string CopyFile;  // --out, empty when none
  std::string Route;
  bool Failed = false;
};

// The output channel of a batch run: the plot window's, but a file job is never asked for a
// path (the command line names the copy) and a failed delivery is reported back. The copy is
// made first, from the run's own job file, before the serial sender may take that file away.
void SendBatchJob(TDelivery& delivery, const std::string& printerName, TPltJobFile& job) {
  if (!delivery.CopyFile.empty() && !CopyJobFile(job.FileName(), delivery.CopyFile))
    throw ECommandError("cannot write the copy " + delivery.CopyFile);
  const TPltDelivery sent = SendPlt(printerName, job, false);
  delivery.Failed = !sent.Delivered;
  switch (sent.Route) {
    case TPltRoute::SerialSender:
      if (sent.Delivered)
        delivery.Route = "handed to the serial sender";
      else
        ShowInfo(TranslateText("The serial sender program was not found or could not be started."));
      break;
    case TPltRoute::File: delivery.Route = "kept as a file (print to file)"; break;
    case TPltRoute::Printer:
      if (sent.Delivered) delivery.Route = "sent to the printer \"" + printerName + "\"";
      break;
  }
}

// The plot window lists the configured plotters, the spooler's queues and FILE. Any other name
// is refused with the spooler's message (an unknown queue, or no server to ask).
bool PlotterListed(const std::string& plotter) {
  if (plotter == "FILE" || TMemIniFile(PlotterIniPath()).SectionExists(plotter)) return true;
  const TSpoolResult known = CheckPrinter(plotter);
  if (!known.Ok()) ShowInfo(PlotSpoolMessage(known));
  return known.Ok();
}

// Puts the default output channels back however the command ends.
struct TChannelReset {
  ~TChannelReset() { ResetPlotOutputChannels(); }
};

}  // namespace

std::string CutDetails() {
  return "  --passes N               passes per path (1 .. 10)\n"
         "  --out FILE               also copy the job to FILE\n"
         "  --check-media            trace the job frame first when the profile asks for it; --yes answers\n"
         "                           the question after it\n" +
         JobLayoutOptionsHelp(true);
}

int RunCut(TCommandContext& context, std::vector<std::string> args) {
  std::vector<TOptionSpec> specs{{"plotter", true}, {"profile", true},      {"select", true},
                                 {"passes", true},  {"out", true}, {"check-media", false},
                                 {"yes", false}};
  for (const TOptionSpec& s : JobLayoutOptionSpecs(true)) specs.push_back(s);
  const TArguments a(args, specs);
  const TPlotTarget target = RequirePlotTarget(a, "cut");
  const std::string& plotter = target.Plotter;
  const std::string& profileName = target.Profile;
  // The ranges of the plot window's fields.
  TPlotRunLayout layout;
  const TJobLayoutRequest request = ParseJobLayoutOptions(a, true, layout);
  const int passes = a.Integer("passes", 1);
  if (passes < 1 || passes > 10) throw EUsageError("option --passes must lie between 1 and 10");
  layout.PassCount = passes;
  const std::string outFile = a.Value("out");
  if (a.Has("out") && outFile.empty()) throw EUsageError("option --out needs a file name");

  LoadMessageTable();
  SetDialogBackend(std::make_shared<TConsoleDialogs>(a.Has("yes")));

  ReportUnreadablePlotSettings();
  // The window lists the profile sections, or "New Profile" when there is none.
  RequireListedProfile(profileName);
  // A name the window could not list is refused before anything is written.
  if (!PlotterListed(plotter)) return kExitRefused;

  context.OpenDocumentForReading(target.Document, a);
  // The preview flattening only when the alignment or a size needs the groups' boxes; the run
  // flattens every record again, so nothing of it reaches the job. The plot job holds all the
  // run needs: the document goes once the selection is collected.
  const bool started =
      StartPlotJob(nullptr, NeedsGroupBoxes(request), [&context] { context.TakeDocument().reset(); });
  // What "Lost object not in curves" counted, one line each.
  for (const TLostItem& lost : CollectedLostItems) std::cerr << "vexa: not cut: " << lost.Kind << " \"" << lost.Name << "\"\n";
  if (!started) {
    if (CollectedJob.count > 0) ShowInfo(TranslateText("Nothing to cut: the selection holds no paths."));
    return kExitRefused;
  }
  // The rest of the collected shapes go too, so that their memory serves the run.
  ReleaseCollectedShapes();
  // The alignment places the job on this plotter's media.
  LoadPlotParameters(plotter, profileName);
  ApplyJobLayout(request, layout);
  if (std::none_of(ColorOrder.Item.begin() + 1, ColorOrder.Item.end(),
                   [](const TCMXColorOneRec& g) { return g.Enable; })) {
    ShowInfo(TranslateText("No colour group is enabled: nothing to cut."));
    return kExitRefused;
  }

  // The band height is read as a number; every other profile value reaches the run through
  // LoadPlotParameters alone, and the profile section stays as it is.
  const TPlotProfile profile = LoadProfile(ProfileIniPath(), profileName);
  layout.BlockHeightMM = profile.SortBlockHeight;
  // Choosing the file pseudo-printer ticks "Print to file".
  const bool saveToFile = plotter == "FILE" || ReadPlotterSaveToFile(PlotterIniPath(), plotter);
  PlotParams.WriteLOGS = ReadWriteLogs(PlotConfIniPath());

  TDelivery delivery;
  delivery.CopyFile = outFile;
  TChannelReset reset;
  PlotOutputChannels().SendPlt = [&delivery](const std::string& name, TPltJobFile& job) {
    SendBatchJob(delivery, name, job);
  };

  TPrintCutOptions options;
  options.CheckMedia = a.Has("check-media");
  options.RestorePreview = false;
  options.MeasureCutLength = true;
  options.SaveProfile = false;
  options.Overrides = request.Overrides;
  options.PreviewLeftOut = NeedsGroupBoxes(request);
  options.ReleaseNodes = true;
  const TPrintCutResult result = PrintCut(plotter, profileName, profile, saveToFile, layout, options);
  for (const std::string& file : PlotUnstoredSettings)
    std::cerr << "vexa: the settings were not stored: " << file << " cannot be written\n";
  if (result == TPrintCutResult::NotConfirmed) {
    std::cerr << "vexa: the job frame was traced; the job was not cut (pass --yes to continue)\n";
    return kExitRefused;
  }
  if (result != TPrintCutResult::Cut) return kExitRefused;

  std::cout << "Job: " << PltFilePath() << "\n";
  if (!outFile.empty()) std::cout << "Copy: " << outFile << "\n";
  if (delivery.Failed) return kExitRefused;
  std::cout << "Delivery: " << delivery.Route << "\n";
  std::cout << "Cut length: " << FixedText(CutLength, 3) << " mm\n";
  std::cout << "Job area: " << FixedText(JobArea, 6) << " m2\n";
  return kExitOk;
}

}  // namespace vexa
