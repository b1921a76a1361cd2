// The plug-in library as a host loads it: libvexaplot.so beside the program, else the file named
// by $VEXA_PLUGIN, and its export Vexa_Plotter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vexa {

class TPlotterLibrary {
 public:
  // Loads the library and finds its export; nullptr with the reason in error when either fails.
  // The library stays loaded for the life of the process (its windows may outlive a call).
  static std::unique_ptr<TPlotterLibrary> Load(std::string& error);
  // The same for a host that cannot go on without it: throws ECommandError with the reason.
  static std::unique_ptr<TPlotterLibrary> Require();
  // Calls Vexa_Plotter(code, param); only on the user-interface thread.
  void Call(std::int32_t code, std::int32_t param) const { FEntry(code, param); }
  const std::string& Path() const { return FPath; }

 private:
  using TEntry = void (*)(std::int32_t, std::int32_t);
  TPlotterLibrary(std::string path, TEntry entry) : FPath(std::move(path)), FEntry(entry) {}
  std::string FPath;
  TEntry FEntry;
};

}  // namespace vexa
