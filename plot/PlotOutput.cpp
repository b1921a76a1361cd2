/*
 * Delivers a finished plot job or a one-line service command, and logs sent jobs. A plot job takes
 * the serial sender first, then the file copy, and otherwise the printer queue, as the shared
 * PlotParams decide. Service commands are built as text, written through a job file that replaces
 * temp.plt, and then go to the sender or the queue. A refused queue job is shown to the user with
 * a hint for the known error codes. The log row draws on values that the job's collection and run
 * left in shared variables.
 */
#include "plot/PlotOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "geometry/NumberRules.h"
#include "host/CollectorForm.h"
#include "platform/AtomicFile.h"
#include "platform/LogFile.h"
#include "platform/NumberText.h"
#include "platform/PrintSpooler.h"
#include "platform/ProcessStart.h"
#include "platform/VexaRoot.h"
#include "ui/VexaDialogs.h"

namespace vexa {

namespace {

namespace fs = std::filesystem;

// The error_code overload reports a path that cannot be examined as no file instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The system's code alone tells a user nothing: one more line says what it means here and what
// to do.
std::string WithSpoolHint(const std::string& text, int errorCode) {
  const char* hint = nullptr;
  switch (errorCode) {
    case SpoolErrorServerUnavailable:
      hint = "No print server answers: is CUPS running? (systemctl status cups)";
      break;
    case SpoolErrorInvalidPrinterName:
      hint = "There is no print queue of this name: lpstat -e lists the queues.";
      break;
    case SpoolErrorAccessDenied:
      hint = "The print server does not allow this job: ask its administrator for access to the queue.";
      break;
    default:
      return text;
  }
  return text + "\n" + TranslateText(hint);
}

std::string ServiceSpoolMessage(const TSpoolResult& r) {
  return WithSpoolHint(ErrorTexts[26] + " " + std::to_string(r.ErrorCode), r.ErrorCode);
}

// NotWritten means the user has already seen the reason. Written leaves the delivery to the
// caller. WithLintel means the sender has the file, so the caller must not send it again.
enum class TServiceJob { NotWritten, Written, WithLintel };

// Replaces temp.plt with one command line and hands it to the serial sender when the plotter
// takes that route; the reason is shown when the job file could not be written.
TServiceJob WriteServiceJob(const std::string& text) {
  try {
    // The order counts: the line is committed before it is published as temp.plt, and the file is
    // handed over last, since HandToLintel gives it away.
    TPltJobFile job;
    TPltFileSink sink(job.FileName());
    sink.Write(text);
    sink.Write("\r\n");
    sink.Commit();
    job.Publish();
    // A sender that is missing or fails to start gives Written, not an error.
    return PlotParams.UseLINTEL && HandToLintel(job) ? TServiceJob::WithLintel : TServiceJob::Written;
  } catch (const EVexaError& e) {
    ShowInfo(e.what());
    return TServiceJob::NotWritten;
  }
}

void SendServiceJob(const std::string& printerName, const std::string& text) {
  // The queue gets the bare text, without the line end that the job file has.
  const TSpoolResult r = SendRawData(printerName, ServiceJobName, text);
  if (!r.Ok()) ShowInfo(ServiceSpoolMessage(r));
}

// With PU as command, a comma as DEV and a semicolon as TERM, the point 400, 0 becomes "PU400,0;".
std::string Point(const THPGL& h, const std::string& command, std::int32_t x, std::int32_t y) {
  return command + std::to_string(x) + h.DEV + std::to_string(y) + h.TERM;
}

// The user's number format: the shortest digits that read back as the same double, in plain
// notation for ordinary magnitudes (a small job's area is 0.0002, not 2e-04).
std::string NumberText(double value) {
  std::string text;
  if (std::isfinite(value)) {
    text = ShortestDecimalText(value);
  } else {
    // Only infinities and NaN get here, and their short texts fit the 16 bytes.
    char buf[16];
    text.assign(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
  }
  // The decimal point follows the C locale, so 0.5 may become "0,5". The log separates its fields
  // with ";", so a comma does not split the number.
  const lconv* lc = std::localeconv();
  if (lc && lc->decimal_point && *lc->decimal_point && std::string_view(lc->decimal_point) != ".") {
    const auto dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, lc->decimal_point);
  }
  return text;
}

std::string FormatTime(const char* format, const std::tm& tm) {
  char buf[128];
  // strftime returns 0 when the result does not fit, and the text is then empty.
  const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

void SaveJobToFile(const TPltJobFile& job) {
  const std::string answer = InputValue("Vexa", "path", PltFilePath());
  if (answer == PltFilePath()) return;  // the job is already there
  const auto slash = answer.rfind('/');
  if (slash == std::string::npos) return;  // no folder part (also an empty answer or Cancel)
  // The folder keeps its slash, so "/job.plt" gives the root folder "/" and not an empty name.
  const std::string folder = answer.substr(0, slash + 1);
  const std::string name = answer.substr(slash + 1);
  try {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      ShowInfo(TranslateText("No Such Directory!"));
      return;
    }
    if (name.empty()) {
      ShowInfo(TranslateText("Wrong FileName!"));
      return;
    }
    if (!CopyJobFile(job.FileName(), answer)) ShowInfo(TranslateText("Error copying file"));
  } catch (...) {
    ShowInfo(TranslateText("Wrong FileName!"));
  }
}

}  // namespace

std::string PlotSpoolMessage(const TSpoolResult& r) {
  std::string text = ErrorTexts[25] + " ";
  if (r.ErrorCode == SpoolErrorInvalidPrinterName)
    text += "\r" + ErrorTexts[24];
  else
    text += std::to_string(r.ErrorCode);
  return WithSpoolHint(text, r.ErrorCode);
}

std::string LintelPath() {
  // A VEXA_LINTEL that is set but names no regular file ends the search with an empty result; the
  // other two places are not tried.
  if (const char* env = std::getenv("VEXA_LINTEL"); env && *env)
    return IsFile(env) ? std::string(env) : std::string();
  const std::string inRoot = RootPath("lintel");
  if (IsFile(inRoot)) return inRoot;
  const std::string folder = ExecutableFolder();
  if (!folder.empty() && IsFile(folder + "/lintel")) return folder + "/lintel";
  return {};
}

bool HandToLintel(TPltJobFile& job) {
  const std::string program = LintelPath();
  // The job is handed over only after the program has started. On failure it stays with the
  // caller's run. The folder lock goes along to the started process.
  if (program.empty() || !StartProcess(program, {job.FileName()}, job.FolderLock())) return false;
  job.HandOver();
  return true;
}

TPltDelivery SendPlt(const std::string& printerName, TPltJobFile& job, bool askForFile) {
  // The sender comes before SaveToFile, and a failed start does not fall back to the file or the
  // queue.
  if (PlotParams.UseLINTEL) return {TPltRoute::SerialSender, HandToLintel(job)};
  if (PlotParams.SaveToFile) {
    if (askForFile) SaveJobToFile(job);
    // The outcome of the copy is not part of this result; SaveJobToFile shows its own messages.
    return {TPltRoute::File, true};
  }
  const TSpoolResult r = SendRawFile(printerName, PlotJobName, job.FileName());
  if (!r.Ok()) ShowInfo(PlotSpoolMessage(r));
  return {TPltRoute::Printer, r.Ok()};
}

std::string RollDownText(const TParameters& params, std::int32_t distanceMm) {
  const THPGL& h = params.HPGL;
  const double factor = params.RotateAxis ? params.ScaleFactorX / 100 : params.ScaleFactorY / 100;
  // HPGL has 40 plotter units per mm. The scaled distance is cut to whole mm first: 50 mm at 101
  // percent is 50.5, then 50, which gives 2000.
  const std::int32_t p = Wrap32(Trunc(distanceMm * factor) * 40);
  std::string text = h.IN_ + h.TERM;
  // The feed runs along X when the axes are rotated, otherwise along Y. A distance of 0 gives a
  // move to 0,0.
  text += params.RotateAxis ? Point(h, h.PU, p, 0) : Point(h, h.PU, 0, p);
  if (params.WriteEndOnRollDown) text += h.END_;
  return text;
}

std::string JobFrameText(const TParameters& params, std::int64_t width, std::int64_t height,
                         bool drawDots) {
  const THPGL& h = params.HPGL;
  // A plotter unit is 0.025 mm, or 250 internal units: a width of 1000000 (100 mm) at 100 percent
  // gives 4000.
  const std::int32_t w = Wrap32(Div<std::int64_t>(Trunc(width * params.ScaleFactorX / 100), 250));
  const std::int32_t ht = Wrap32(Div<std::int64_t>(Trunc(height * params.ScaleFactorY / 100), 250));
  struct TCorner {
    std::int32_t X, Y;
  };
  const bool r = params.RotateAxis;
  // The tour starts and ends at the origin. Rotation puts the width on Y and the height on X: w =
  // 4000 and ht = 2000 give 0,0, then 0,4000, 2000,4000, 2000,0 and 0,0.
  const TCorner corners[] = {{0, 0},
                             r ? TCorner{0, w} : TCorner{w, 0},
                             r ? TCorner{ht, w} : TCorner{w, ht},
                             r ? TCorner{ht, 0} : TCorner{0, ht},
                             {0, 0}};
  std::string text = h.IN_ + h.TERM;
  for (const TCorner& c : corners) {
    text += Point(h, h.PU, c.X, c.Y);
    // Lowering and raising the pen without moving leaves a dot at the corner.
    if (drawDots) text += Point(h, h.PD, c.X, c.Y) + Point(h, h.PU, c.X, c.Y);
  }
  if (params.WriteEndOnRollDown) text += h.END_;
  return text;
}

void SendRollDown(const std::string& printerName, std::int32_t distanceMm, bool toFile) {
  const std::string text = RollDownText(PlotParams, distanceMm);
  // With the serial sender chosen nothing goes to the queue, even when the sender did not start.
  if (WriteServiceJob(text) == TServiceJob::NotWritten || PlotParams.UseLINTEL) return;
  if (!toFile) SendServiceJob(printerName, text);
}

void TraceJobFrame(const std::string& printerName, std::int64_t width, std::int64_t height,
                   bool drawDots, bool toFile) {
  const std::string text = JobFrameText(PlotParams, width, height, drawDots);
  // Unlike the roll-down, a sender that did not start leaves Written here, so the tour can still
  // go to the queue.
  if (WriteServiceJob(text) != TServiceJob::Written) return;
  if (!toFile && !printerName.empty()) SendServiceJob(printerName, text);
}

bool CopyJobFile(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  TAtomicFile out(target);
  const bool ok = out.IsOpen() && out.CopyFrom(in);
  ::close(in);
  // Commit is skipped when opening or copying failed, and that is what leaves an old target
  // untouched.
  return ok && out.Commit(true);
}

std::string JobLogFileName(const std::string& logFolder, int year, int month,
                           const std::string& printerName) {
  std::string safe = printerName;
  for (char& c : safe)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  // The month is padded to two digits so that the names sort in time order. A plotter called
  // Cutter/2 ends up as "[Cutter_2].csv".
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d_%02d_[", year, month);
  return logFolder + "/" + stamp + safe + "].csv";
}

bool AppendJobLog(const std::string& logFolder, const std::string& printerName,
                  const std::string& documentName, double cutLength, double jobArea,
                  std::time_t when) {
  if (!ForceDirectories(logFolder)) return false;
  std::tm tm {};
  if (!::localtime_r(&when, &tm)) return false;
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  const std::string fileName = JobLogFileName(logFolder, tm.tm_year + 1900, tm.tm_mon + 1, printerName);

  // One row per job: a ";" would split the name into fields, a line break the row itself.
  std::string name = documentName;
  for (char& c : name) {
    if (c == ';') c = ':';
    if (c == '\r' || c == '\n') c = ' ';
  }
  // Date and time share the first field in the locale's own format. The order of the fields has to
  // match the header passed below.
  std::string text = FormatTime("%x", tm) + "  " + FormatTime("%X", tm) + ";" + name + ";" +
                     NumberText(cutLength) + ";" + NumberText(jobArea) + ";\r\n";

  return AppendToLog(fileName.c_str(), "Date and Time; File name; Length (mm);Area(m2);\r\n", text);
}

void WriteJobLog() {
  if (!PlotParams.WriteLOGS) return;
  try {
    // The file name, cut length and area are read from shared variables at this moment, so the
    // call has to come before another job changes them.
    AppendJobLog(RootPath("logs"), PlotParams.PrinterName, CollectedJob.FileName, CutLength,
                 JobArea, std::time(nullptr));
  } catch (...) {
    // logging never reports errors
  }
}

}  // namespace vexa
