// The print spooler: the installed printers and raw jobs sent to one of them.
// Failures carry the system error code that the user-facing messages quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// Error codes the messages show (the spooler's failures mapped onto them).
constexpr int SpoolErrorAccessDenied = 5;          // not authorised or forbidden
constexpr int SpoolErrorWriteFault = 29;           // the job broke off after it was opened
constexpr int SpoolErrorReadFault = 30;            // the job file could not be read
constexpr int SpoolErrorGeneral = 31;              // any other refusal of the server
constexpr int SpoolErrorNotAccepting = 2165;       // the queue does not accept jobs
constexpr int SpoolErrorServerUnavailable = 1722;  // no spooler answers
constexpr int SpoolErrorInvalidPrinterName = 1801; // no such printer

enum class TSpoolStatus {
  Ok,
  UnknownPrinter,     // the printer cannot be opened: no such name
  ServerUnavailable,  // the printer cannot be opened: no spooler answers
  OpenFailed,         // the printer cannot be opened for another reason
  FileUnreadable,     // the job file cannot be read (nothing was sent)
  WriteFailed,        // the job was opened but not delivered completely (cancelled)
};

struct TSpoolResult {
  TSpoolStatus Status = TSpoolStatus::Ok;
  int ErrorCode = 0;      // one of the SpoolError* codes, 0 on success
  int IppStatus = 0;      // the spooler's own status, for diagnostics
  std::string Detail;     // the spooler's own text, for diagnostics
  bool Ok() const { return Status == TSpoolStatus::Ok; }
  // True when the printer could not be opened (nothing was queued).
  bool OpenError() const {
    return Status == TSpoolStatus::UnknownPrinter || Status == TSpoolStatus::ServerUnavailable ||
           Status == TSpoolStatus::OpenFailed;
  }
};

// The installed printers (queue names) in the spooler's order; empty when none or no spooler.
std::vector<std::string> InstalledPrinters();

// Whether the spooler knows a printer: Ok, UnknownPrinter or ServerUnavailable; nothing is sent.
TSpoolResult CheckPrinter(const std::string& printerName);

// Sends a file as one raw job; the file is read and passed on in blocks.
TSpoolResult SendRawFile(const std::string& printerName, const std::string& documentName,
                         const std::string& fileName);
// Sends bytes held in memory as one raw job.
TSpoolResult SendRawData(const std::string& printerName, const std::string& documentName,
                         std::string_view data);

}  // namespace vexa
