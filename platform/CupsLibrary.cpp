/*
 * Binds the spooler's calls at run time: Load opens the library and fills a table with one pointer
 * for each name in the header's list, and CupsLibrary hands out that table. The outcome of the
 * first request, good or bad, is kept in a static, so a failed load is not tried again.
 */
#include "platform/CupsLibrary.h"

#include <dlfcn.h>

namespace vexa {

namespace {

struct TLoaded {
  TCupsLibrary Calls;
  bool Bound = false;
  std::string Error;
};

TLoaded Load() {
  TLoaded loaded;
  // The same library the program may have loaded already (tests set its server through it).
  void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    loaded.Error = std::string("the print spooler's library cannot be loaded: ") + (reason ? reason : "libcups.so.2");
    return loaded;
  }
  // Cleared by the first name that is not found, so Error keeps that name while the rest are still
  // looked up.
  loaded.Bound = true;
#define VEXA_CUPS_BIND(name)                                                           \
  loaded.Calls.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));     \
  if (loaded.Calls.name == nullptr && loaded.Bound) {                                  \
    loaded.Bound = false;                                                              \
    loaded.Error = "the print spooler's library has no " #name;                        \
  }
  VEXA_CUPS_CALLS(VEXA_CUPS_BIND)
#undef VEXA_CUPS_BIND
  return loaded;
}

}  // namespace

const TCupsLibrary* CupsLibrary(std::string& error) {
  static const TLoaded loaded = Load();
  if (!loaded.Bound) error = loaded.Error;
  return loaded.Bound ? &loaded.Calls : nullptr;
}

}  // namespace vexa
