// vexa open [DOC.svg]: the document window, standing in for a drawing program; its Vexa
// commands call the plug-in library's export on the document and the selection it shows.
#include <QApplication>
#include <QIcon>

#include "app/Commands.h"
#include "app/DocumentMemoryNeed.h"
#include "app/HostApplication.h"
#include "app/PlotterLibrary.h"
#include "app/open/OpenWindow.h"

namespace vexa {

int RunOpen(TCommandContext& context, std::vector<std::string> args) {
  const TArguments a(args, {});
  if (a.Positional().size() > 1) throw EUsageError("open takes at most one document");
  const std::unique_ptr<QApplication> app = CreateHostApplication();
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vexa")));
  // Loaded on the first command, so that the window opens even where the library is missing.
  std::unique_ptr<TPlotterLibrary> library;
  open::TOpenWindow window(context.Application(), [&library, &context](int code) {
    const std::shared_ptr<ai::Document> document = context.Application()->ActiveDocument();
    std::string error = document ? WindowCommandMemoryRefusal(document->FullName(), code) : std::string();
    if (!error.empty()) return error;
    if (!library) library = TPlotterLibrary::Load(error);
    if (library) library->Call(code, -1);
    return error;
  });
  window.show();
  if (!a.Positional().empty()) window.OpenFile(QString::fromLocal8Bit(a.Positional()[0].c_str()));
  return QApplication::exec() == 0 ? kExitOk : kExitRefused;
}

}  // namespace vexa
