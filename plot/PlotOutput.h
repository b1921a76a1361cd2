// Delivery of a finished job and of the short service jobs: the printer queue (raw job), a copy
// in a file the user names, or the serial sender program; and the monthly CSV job log.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/PrintSpooler.h"
#include "plot/PlotPLTGenerator.h"
#include "plot/PltJobFile.h"

namespace vexa {

// Document names of the raw jobs (the plot job keeps its trailing blank).
inline constexpr const char* PlotJobName = "VexaJob ";
inline constexpr const char* ServiceJobName = "VexaJob";

// The serial sender program: $VEXA_LINTEL when set, else <root>/lintel when present, else
// lintel beside the running executable. Empty when none of them exists.
std::string LintelPath();
// Starts the serial sender on a run's private job file, not waited for, and leaves the file to
// it; false when there is no program or it could not be started.
bool HandToLintel(TPltJobFile& job);

// Where a plot job went, and whether it got there.
enum class TPltRoute { SerialSender, File, Printer };
struct TPltDelivery {
  TPltRoute Route = TPltRoute::Printer;
  bool Delivered = false;
};

// Delivers the job a run wrote (published as <root>/temp/temp.plt) as PlotParams say, from the
// run's own file. Print to file asks for the copy's path when askForFile (the batch front end
// names the copy itself). A refused printer job shows its message; a serial sender that cannot
// be started is only reported back.
TPltDelivery SendPlt(const std::string& printerName, TPltJobFile& job, bool askForFile = true);
// The message of a failed plot job: "WinAPI error 1722", or for an unknown printer
// "WinAPI error " CR "Wrong Plotter name"; for the codes 1722, 1801 and 5 a line follows that
// says what they mean and what to do.
std::string PlotSpoolMessage(const TSpoolResult& r);
// Roll-down by whole millimetres (0: go to origin); the command also replaces temp.plt.
void SendRollDown(const std::string& printerName, std::int32_t distanceMm, bool toFile);
// The pen-up tour around the job frame; width and height in internal units (0.0001 mm).
void TraceJobFrame(const std::string& printerName, std::int64_t width, std::int64_t height,
                   bool drawDots, bool toFile);
// Appends the row of the job just sent when PlotParams.WriteLOGS is set; errors are ignored.
void WriteJobLog();

// The one-line commands of the service jobs (without line end).
std::string RollDownText(const TParameters& params, std::int32_t distanceMm);
std::string JobFrameText(const TParameters& params, std::int64_t width, std::int64_t height,
                         bool drawDots);

// Copies a job file to a target through a temporary file beside it, renamed over the target,
// so a failed copy leaves an old target as it was. False on any failure.
bool CopyJobFile(const std::string& source, const std::string& target);

// The log file of a month and plotter inside the log folder. Characters of the plotter name
// that would leave the folder are replaced by "_".
std::string JobLogFileName(const std::string& logFolder, int year, int month,
                           const std::string& printerName);
// Appends one job row (and the header to a new file). False when the file could not be written.
bool AppendJobLog(const std::string& logFolder, const std::string& printerName,
                  const std::string& documentName, double cutLength, double jobArea,
                  std::time_t when);

}  // namespace vexa
