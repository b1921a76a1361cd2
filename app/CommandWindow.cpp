// vexa --command: one command of the plug-in library with its windows, on one document.
#include <QApplication>
#include <charconv>
#include <cstdint>

#include "app/Commands.h"
#include "app/HostApplication.h"
#include "app/PlotterLibrary.h"

namespace vexa {

int RunCommandWindow(TCommandContext& context, std::vector<std::string> args) {
  const TArguments a(args, {{"select", true}});
  if (a.Positional().size() != 2) throw EUsageError("--command needs CODE and DOC.svg");
  const std::string& codeText = a.Positional()[0];
  std::int32_t code = 0;
  const auto [end, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
  if (codeText.empty() || ec != std::errc() || end != codeText.data() + codeText.size())
    throw EUsageError("--command needs an integer CODE, not \"" + codeText + "\"");
  // Everything that can fail without a window fails before the first one appears.
  svg::TSvgDocument& document = context.OpenDocument(a.Positional()[1], a);
  const std::unique_ptr<TPlotterLibrary> library = TPlotterLibrary::Require();
  const std::unique_ptr<QApplication> app = CreateHostApplication();
  library->Call(code, -1);
  RunWhileWindowsOpen();
  if (document.Modified()) {
    std::string reason;
    if (!document.Save(reason)) throw ECommandError("cannot save " + document.FullName() + ": " + reason);
  }
  return kExitOk;
}

}  // namespace vexa
