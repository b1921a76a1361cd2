/*
 * Lists the print queues, checks one by name and sends raw jobs through the CUPS calls that
 * CupsLibrary hands out. Both senders wrap their input in a block source and share SendRaw, which
 * creates a job, opens one document in it, writes blocks until the source reports its end and then
 * finishes the document. A failure after the job exists cancels it; a failure to create it is
 * explained by probing the printer. CupsLibrary has to succeed before Cups() is used, because that
 * helper dereferences its result unchecked.
 */
#include "platform/PrintSpooler.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/CupsLibrary.h"

namespace vexa {

namespace {

// Upper bound of one write: 150,000 bytes in memory go out as 65,536, 65,536 and 18,928.
constexpr std::size_t BlockSize = 64 * 1024;

// The library's calls; every public call has made sure first that the library is there.
const TCupsLibrary& Cups() {
  std::string unused;
  return *CupsLibrary(unused);
}

// Without the library no spooler can be reached.
TSpoolResult NoLibrary(const std::string& error) {
  TSpoolResult r;
  r.Status = TSpoolStatus::ServerUnavailable;
  r.ErrorCode = SpoolErrorServerUnavailable;
  r.Detail = error;
  return r;
}

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Deletes through Cups(), so a response may only be held where the library was found.
struct TIppDeleter {
  void operator()(ipp_t* p) const { Cups().ippDelete(p); }
};

// Queue names the spooler can hold; anything else cannot name a printer and must not be
// turned into a request path.
bool PlausibleQueueName(const std::string& name) {
  // The length counts bytes, not characters: 127 pass, 128 do not.
  if (name.empty() || name.size() > 127) return false;
  // Unsigned, so that the bytes of a UTF-8 name such as "Büro" count as above 127; as negative
  // chars they would fail the test against the space.
  for (unsigned char c : name) {
    if (c <= ' ' || c == 127 || c == '/' || c == '\\' || c == '#' || c == '?' || c == '\'' ||
        c == '"')
      return false;
  }
  return true;
}

// The text is whatever the library holds at the moment of the call; a later request replaces it.
TSpoolResult Failure(TSpoolStatus status, int code, ipp_status_t ipp) {
  TSpoolResult r;
  r.Status = status;
  r.ErrorCode = code;
  r.IppStatus = static_cast<int>(ipp);
  const char* text = Cups().cupsLastErrorString();
  r.Detail = text ? text : "";
  return r;
}

// Asks the server about the printer itself: Ok, or why it cannot be opened (no such name, no
// server answering).
TSpoolResult ProbePrinter(const std::string& name) {
  char uri[HTTP_MAX_URI];
  // The name is percent-encoded here, so "lab%1" becomes "lab%251". Port 0 leaves the port out of
  // the URI.
  Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                          "/printers/%s", name.c_str());
  ipp_t* request = Cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                      "printer-state");
  // cupsDoRequest frees the request itself, so only the response needs an owner.
  std::unique_ptr<ipp_t, TIppDeleter> response(Cups().cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  const ipp_status_t probe = Cups().cupsLastError();
  if (probe == IPP_STATUS_ERROR_NOT_FOUND)
    return Failure(TSpoolStatus::UnknownPrinter, SpoolErrorInvalidPrinterName, probe);
  // Another error status that comes with a response still ends in Ok below: the probe settles only
  // whether the printer and the server are there.
  if (!response || probe == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
    return Failure(TSpoolStatus::ServerUnavailable, SpoolErrorServerUnavailable, probe);
  return TSpoolResult{};
}

// Why a printer could not be opened: job creation gives the same status for an unknown name and
// an absent server, so the printer is probed first.
TSpoolResult ClassifyOpenFailure(const std::string& name, ipp_status_t createStatus) {
  // This request overwrites the library's last error, which is why createStatus comes in as a
  // value taken earlier.
  const TSpoolResult probe = ProbePrinter(name);
  if (!probe.Ok()) return probe;
  switch (createStatus) {
    case IPP_STATUS_ERROR_NOT_FOUND:
      return Failure(TSpoolStatus::UnknownPrinter, SpoolErrorInvalidPrinterName, createStatus);
    // A queue that is stopped for new jobs passes the probe and is told apart only here, as 2165.
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
      return Failure(TSpoolStatus::OpenFailed, SpoolErrorNotAccepting, createStatus);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
      return Failure(TSpoolStatus::OpenFailed, SpoolErrorAccessDenied, createStatus);
    default:
      return Failure(TSpoolStatus::OpenFailed, SpoolErrorGeneral, createStatus);
  }
}

// Filled in by hand rather than through Failure, which calls the library: the name is checked
// before the library is looked up.
TSpoolResult NotAQueueName() {
  TSpoolResult r;
  r.Status = TSpoolStatus::UnknownPrinter;
  r.ErrorCode = SpoolErrorInvalidPrinterName;
  r.IppStatus = IPP_STATUS_ERROR_NOT_FOUND;
  r.Detail = "not a queue name";
  return r;
}

// Fills the buffer with the next block; returns its length, 0 at the end, -1 on a read error.
using TBlockSource = std::function<long(const char*& block)>;

// The source is first asked once the document is open, and each block is written before the next
// is requested, so a source may reuse its buffer.
TSpoolResult SendRaw(const std::string& printerName, const std::string& documentName,
                     const TBlockSource& next) {
  if (!PlausibleQueueName(printerName)) return NotAQueueName();
  std::string error;
  if (!CupsLibrary(error)) return NoLibrary(error);
  const int jobId =
      Cups().cupsCreateJob(CUPS_HTTP_DEFAULT, printerName.c_str(), documentName.c_str(), 0, nullptr);
  // Job numbers are positive; 0 means that nothing was created, so there is nothing to cancel.
  if (jobId <= 0) return ClassifyOpenFailure(printerName, Cups().cupsLastError());

  auto abandon = [&](TSpoolStatus status, int code) {
    // Taken before the cancel, whose own outcome would replace the status and text of the real
    // failure.
    TSpoolResult r = Failure(status, code, Cups().cupsLastError());
    Cups().cupsCancelJob2(CUPS_HTTP_DEFAULT, printerName.c_str(), jobId, 0);
    return r;
  };

  // The final 1 marks this as the job's last document, so the server need not wait for another.
  if (Cups().cupsStartDocument(CUPS_HTTP_DEFAULT, printerName.c_str(), jobId, documentName.c_str(),
                               CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
    return abandon(TSpoolStatus::WriteFailed, SpoolErrorWriteFault);

  for (;;) {
    const char* block = nullptr;
    const long n = next(block);
    if (n == 0) break;
    if (n < 0) {
      // Ends the open request before the cancel can use the connection.
      Cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName.c_str());
      return abandon(TSpoolStatus::FileUnreadable, SpoolErrorReadFault);
    }
    if (Cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, block, static_cast<std::size_t>(n)) !=
        HTTP_STATUS_CONTINUE) {
      Cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName.c_str());
      return abandon(TSpoolStatus::WriteFailed, SpoolErrorWriteFault);
    }
  }
  const ipp_status_t finish = Cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName.c_str());
  // The success codes end with this one (7), so a job accepted with substituted attributes (1) is
  // not cancelled.
  if (finish > IPP_STATUS_OK_EVENTS_COMPLETE)
    return abandon(TSpoolStatus::WriteFailed, SpoolErrorWriteFault);
  return TSpoolResult{};
}

}  // namespace

std::vector<std::string> InstalledPrinters() {
  std::vector<std::string> names;
  std::string error;
  if (!CupsLibrary(error)) return names;
  ipp_t* request = Cups().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                      "printer-name");
  std::unique_ptr<ipp_t, TIppDeleter> response(Cups().cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  if (!response) return names;
  // The search position is kept inside the response, so another search on it within the loop would
  // upset the walk.
  for (ipp_attribute_t* a = Cups().ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME); a;
       a = Cups().ippFindNextAttribute(response.get(), "printer-name", IPP_TAG_NAME)) {
    if (const char* s = Cups().ippGetString(a, 0, nullptr)) names.emplace_back(s);
  }
  return names;
}

TSpoolResult CheckPrinter(const std::string& printerName) {
  // Comes before the library check, so a malformed name gives UnknownPrinter even where no spooler
  // can be reached.
  if (!PlausibleQueueName(printerName)) return NotAQueueName();
  std::string error;
  return CupsLibrary(error) ? ProbePrinter(printerName) : NoLibrary(error);
}

TSpoolResult SendRawFile(const std::string& printerName, const std::string& documentName,
                         const std::string& fileName) {
  // Opened before the spooler is contacted, so a missing file leaves no job behind.
  std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(fileName.c_str(), "rb"));
  if (!file) {
    TSpoolResult r;
    r.Status = TSpoolStatus::FileUnreadable;
    r.ErrorCode = SpoolErrorReadFault;
    r.Detail = "cannot open " + fileName;
    return r;
  }
  std::vector<char> buffer(BlockSize);
  return SendRaw(printerName, documentName, [&](const char*& block) -> long {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
    // fread gives 0 both at the end and on an error; ferror tells them apart. Bytes read before an
    // error are still passed on first.
    if (n == 0) return std::ferror(file.get()) ? -1 : 0;
    block = buffer.data();
    return static_cast<long>(n);
  });
}

TSpoolResult SendRawData(const std::string& printerName, const std::string& documentName,
                         std::string_view data) {
  std::size_t offset = 0;
  return SendRaw(printerName, documentName, [&](const char*& block) -> long {
    if (offset >= data.size()) return 0;
    const std::size_t n = std::min(BlockSize, data.size() - offset);
    // Points into the caller's bytes without copying them, so they must stay valid until the send
    // returns.
    block = data.data() + offset;
    offset += n;
    return static_cast<long>(n);
  });
}

}  // namespace vexa
