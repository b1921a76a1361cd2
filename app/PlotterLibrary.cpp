// Finding and loading the plug-in library.
#include "app/PlotterLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "app/Commands.h"
#include "platform/ProcessStart.h"

namespace vexa {

namespace {

const char* const kLibraryName = "libvexaplot.so";

// An empty result means that the program's folder is unknown; Load treats it like a missing file.
std::string BesideProgram() {
  const std::string folder = ExecutableFolder();
  return folder.empty() ? std::string() : folder + "/" + kLibraryName;
}

}  // namespace

std::unique_ptr<TPlotterLibrary> TPlotterLibrary::Load(std::string& error) {
  std::string path = BesideProgram();
  std::error_code ec;
  // The variable is read only when no file lies beside the program. A file that is there but fails
  // to load is an error and does not fall back to it.
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    const char* plugin = std::getenv("VEXA_PLUGIN");
    if (plugin == nullptr || *plugin == '\0') {
      error = "the plug-in library " + std::string(kLibraryName) + " was not found beside the program (" + path +
              ") and $VEXA_PLUGIN is not set";
      return nullptr;
    }
    path = plugin;
  }
  // A path with a slash is never searched for on the library path.
  if (path.find('/') == std::string::npos) path = "./" + path;
  // RTLD_NOW resolves every function at once, so a missing one fails here with a reason and not in
  // a later call. RTLD_LOCAL keeps the library's names out of the lookups of libraries loaded
  // later.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears its message when read, so it is called once and the pointer kept.
    const char* reason = ::dlerror();
    error = "cannot load the plug-in library " + path + ": " + (reason ? reason : "unknown error");
    return nullptr;
  }
  void* symbol = ::dlsym(handle, "Vexa_Plotter");
  if (symbol == nullptr) {
    ::dlclose(handle);
    error = path + " is not the plug-in library: it has no export Vexa_Plotter";
    return nullptr;
  }
  // The constructor is private, which rules out make_unique. The handle is not stored, so nothing
  // can unload the library and FEntry stays valid even after this object is gone.
  return std::unique_ptr<TPlotterLibrary>(new TPlotterLibrary(path, reinterpret_cast<TEntry>(symbol)));
}

std::unique_ptr<TPlotterLibrary> TPlotterLibrary::Require() {
  std::string error;
  std::unique_ptr<TPlotterLibrary> library = Load(error);
  if (!library) throw ECommandError(error);
  return library;
}

}  // namespace vexa
