// vexa roll-down and vexa origin: the plot window's service commands without the window, on the
// plotter settings under the root folder.
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "platform/PrintSpooler.h"
#include "plot/PlotOutput.h"
#include "app/Commands.h"
#include "ui/VexaDialogs.h"

namespace vexa {

namespace {

// Console dialogs that remember whether a message was shown (every message here is a failure).
class TNotingDialogs : public TConsoleDialogs {
 public:
  bool Shown = false;
  bool ShowInfo(const std::string& text) override {
    Shown = true;
    return TConsoleDialogs::ShowInfo(text);
  }
};

int RunService(const std::string& plotter, std::int32_t distanceMm) {
  LoadMessageTable();
  ReportUnreadablePlotSettings();
  auto dialogs = std::make_shared<TNotingDialogs>();
  SetDialogBackend(dialogs);
  struct TReset {
    ~TReset() { SetDialogBackend(std::make_shared<TConsoleDialogs>()); }
  } reset;

  LoadPlotParameters(plotter, ReadPlotterProfileName(PlotterIniPath(), plotter));
  // Choosing the file pseudo-printer ticks "Print to file".
  const bool toFile = plotter == "FILE" || ReadPlotterSaveToFile(PlotterIniPath(), plotter);
  // The command replaces temp.plt also when the serial sender then cannot take it.
  SendRollDown(plotter, distanceMm, toFile);
  if (dialogs->Shown) return kExitRefused;
  if (PlotParams.UseLINTEL && LintelPath().empty()) {
    ShowInfo(TranslateText("The serial sender program was not found or could not be started."));
    return kExitRefused;
  }

  std::cout << "Job: " << PltFilePath() << "\n";
  if (PlotParams.UseLINTEL)
    std::cout << "Delivery: handed to the serial sender\n";
  else if (toFile)
    std::cout << "Delivery: kept as a file (print to file)\n";
  else
    std::cout << "Delivery: sent to the printer \"" << plotter << "\"\n";
  return kExitOk;
}

std::string PlotterOption(const TArguments& a, const char* command) {
  const std::string plotter = a.Value("plotter");
  if (plotter.empty()) throw EUsageError(std::string(command) + " needs --plotter NAME");
  return plotter;
}

}  // namespace

int RunRollDown(TCommandContext& /*context*/, std::vector<std::string> args) {
  const TArguments a(args, {{"plotter", true}});
  const std::string plotter = PlotterOption(a, "roll-down");
  if (a.Positional().size() != 1) throw EUsageError("roll-down needs the distance in mm");
  const std::string& text = a.Positional()[0];
  std::size_t used = 0;
  double mm = 0;
  try {
    mm = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The range of the plot window's roll-down field; the window passes whole millimetres.
  if (used != text.size() || !std::isfinite(mm) || mm < 0 || mm > 25000)
    throw EUsageError("roll-down distance must be a number of mm between 0 and 25000");
  return RunService(plotter, static_cast<std::int32_t>(std::trunc(mm)));
}

int RunOrigin(TCommandContext& /*context*/, std::vector<std::string> args) {
  const TArguments a(args, {{"plotter", true}});
  const std::string plotter = PlotterOption(a, "origin");
  if (!a.Positional().empty()) throw EUsageError("origin takes no document or distance");
  return RunService(plotter, 0);
}

}  // namespace vexa
