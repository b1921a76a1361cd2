// The print spooler's client library, loaded on the first request: most runs never print, and
// loading it with the libraries it needs would cost every start of the program.
#pragma once

#include <cups/cups.h>

#include <string>

namespace vexa {

// The calls the spooler makes, under the library's own names.
#define VEXA_CUPS_CALLS(X)                                                                          \
  X(cupsCancelJob2) X(cupsCreateJob) X(cupsDoRequest) X(cupsFinishDocument) X(cupsLastError)         \
  X(cupsLastErrorString) X(cupsStartDocument) X(cupsWriteRequestData) X(httpAssembleURIf) X(ippAddString) \
  X(ippDelete) X(ippFindAttribute) X(ippFindNextAttribute) X(ippGetString) X(ippNewRequest)

struct TCupsLibrary {
#define VEXA_CUPS_POINTER(name) decltype(&::name) name = nullptr;
  VEXA_CUPS_CALLS(VEXA_CUPS_POINTER)
#undef VEXA_CUPS_POINTER
};

// The library with every call bound, loaded once; nullptr, with the reason in error, when it
// cannot be loaded.
const TCupsLibrary* CupsLibrary(std::string& error);

}  // namespace vexa
