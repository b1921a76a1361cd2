// The sub-commands of the vexa program: a table of commands, the shared option parser and the
// opened document every command works on. A new command is one source file plus one table line.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/VexaError.h"
#include "svghost/SvgDocument.h"

namespace vexa {

// A wrong command line: exit code 2, usage shown.
class EUsageError : public EVexaError {
 public:
  explicit EUsageError(const std::string& message) : EVexaError(message) {}
};

// A document that cannot be used or a refused job: exit code 1.
class ECommandError : public EVexaError {
 public:
  explicit ECommandError(const std::string& message) : EVexaError(message) {}
};

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

// One option a command accepts: "--name VALUE" (or "--name=VALUE"), or a flag "--name".
struct TOptionSpec {
  const char* Name;  // without the leading dashes
  bool TakesValue;
};

// Parsed arguments: positional words and option values.
class TArguments {
 public:
  // Parses args against specs; unknown options, missing values and repeated options throw EUsageError.
  TArguments(const std::vector<std::string>& args, const std::vector<TOptionSpec>& specs);
  const std::vector<std::string>& Positional() const { return FPositional; }
  bool Has(const std::string& name) const { return FValues.count(name) > 0; }
  // The value of an option, fallback when absent.
  std::string Value(const std::string& name, const std::string& fallback = std::string()) const;
  // A number option; a value that is not a finite number throws EUsageError.
  double Number(const std::string& name, double fallback) const;
  // A number option from low to high; outside, EUsageError names the limits (with the unit, as
  // "(mm)", when one is given).
  double NumberWithin(const std::string& name, double fallback, double low, double high,
                      const std::string& unit = std::string()) const;
  // An integer option; a value that is not an integer throws EUsageError.
  int Integer(const std::string& name, int fallback) const;

 private:
  std::vector<std::string> FPositional;
  std::map<std::string, std::string> FValues;
};

// A value with the given decimals, rounded as printf rounds it.
std::string FixedText(double v, int decimals);

// Takes "-o FILE" out of args (before a "--"); empty when absent. Throws EUsageError when it is
// repeated or has no file name.
std::string TakeOutputOption(std::vector<std::string>& args);

// What a command works on: the application served to the library and its open document.
class TCommandContext {
 public:
  TCommandContext();
  // Opens the document and selects the items of comma-separated ids (empty: the default
  // selection); throws ECommandError naming the file, line and reason, or the unknown id. What
  // the host repaired while reading is shown as one message (file, line and reason of each).
  svg::TSvgDocument& OpenDocument(const std::string& fileName, const std::string& selectIds);
  // The same with the option --select of a command line: absent gives the default selection,
  // an empty list (--select=) selects nothing.
  svg::TSvgDocument& OpenDocument(const std::string& fileName, const TArguments& arguments);
  // The same for a command that saves nothing: the document keeps only what reading needs (see
  // TSvgDocument::KeepReadingOnly), and its open gives back the file's text as it goes.
  svg::TSvgDocument& OpenDocumentForReading(const std::string& fileName, const TArguments& arguments);
  // The open document; throws when none.
  svg::TSvgDocument& Document();
  // Hands the open document over; the context no longer has one.
  std::shared_ptr<svg::TSvgDocument> TakeDocument();
  std::shared_ptr<svg::TSvgApplication> Application() const { return FApplication; }

 private:
  // ids nullptr: the default selection.
  svg::TSvgDocument& Open(const std::string& fileName, const std::vector<std::string>* ids,
                          svg::TSvgOpenFor purpose = svg::TSvgOpenFor::Changing);
  std::shared_ptr<svg::TSvgApplication> FApplication;
  std::shared_ptr<svg::TSvgDocument> FDocument;
};

// One sub-command.
struct TCommand {
  const char* Name;
  const char* Usage;    // synopsis line, e.g. "info DOC.svg [--select ID,...]"
  const char* Summary;  // one line of help
  // nullptr for a command with windows (or Qt's drawing): the window program runs it.
  int (*Run)(TCommandContext& context, std::vector<std::string> args);
  std::string (*Details)();  // further lines of the command's --help, or nullptr
};

// The command table.
const std::vector<TCommand>& Commands();
// The usage text listing every command.
std::string UsageText();
// The --help text of one command: its usage, summary and details.
std::string CommandHelpText(const TCommand& command);
// Runs a whole command line (argv without the program name); returns the exit code. With Kept,
// a command that ran to its end hands over its context (the document) instead of freeing it,
// for a process that ends next and leaves the freeing to the operating system.
int RunCommandLine(const std::vector<std::string>& args, std::unique_ptr<TCommandContext>* Kept = nullptr);

// The commands with windows, and the preview drawing, run in the window program beside vexa, so
// that vexa itself links no Qt and a batch command starts without loading it.
constexpr const char* kWindowProgramName = "vexa-windows";
// Runs the window command of the given name.
using TWindowCommandRun = int (*)(const char* name, TCommandContext& context, std::vector<std::string> args);
// The window program installs its runner before the command line runs; nullptr elsewhere.
void InstallWindowCommands(TWindowCommandRun run);
TWindowCommandRun InstalledWindowCommands();
// Replaces this process with the window program on the same command line (args without the
// program name). Returns only when it cannot be started, with kExitRefused after saying so.
int StartWindowProgram(const std::vector<std::string>& args);
// The whole program: the batch commands end without freeing what the operating system frees.
int ProgramMain(int argc, char** argv);

// Names every plot settings file that exists but cannot be read (its settings are not used).
void ReportUnreadablePlotSettings();

// The commands, one source file each; RunOpen, RunPreview and RunCommandWindow are the window
// program's.
int RunInfo(TCommandContext& context, std::vector<std::string> args);
int RunCut(TCommandContext& context, std::vector<std::string> args);
int RunEstimate(TCommandContext& context, std::vector<std::string> args);
int RunWeed(TCommandContext& context, std::vector<std::string> args);
int RunOpen(TCommandContext& context, std::vector<std::string> args);
int RunRollDown(TCommandContext& context, std::vector<std::string> args);
int RunOrigin(TCommandContext& context, std::vector<std::string> args);
int RunPlotters(TCommandContext& context, std::vector<std::string> args);
int RunPlotter(TCommandContext& context, std::vector<std::string> args);
int RunProfiles(TCommandContext& context, std::vector<std::string> args);
int RunProfile(TCommandContext& context, std::vector<std::string> args);
int RunPreview(TCommandContext& context, std::vector<std::string> args);
// Further help lines of the commands that have them.
std::string CutDetails();
std::string PlotterDetails();
std::string ProfileDetails();
std::string PreviewDetails();
int RunCommandWindow(TCommandContext& context, std::vector<std::string> args);

}  // namespace vexa
