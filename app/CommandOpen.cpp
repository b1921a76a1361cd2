// vexa open [DOC.svg]: the document window, standing in for a drawing program.
#include <QApplication>
#include <QIcon>

#include "app/Commands.h"
#include "app/open/OpenWindow.h"

namespace vexa {

int RunOpen(TCommandContext& context, std::vector<std::string> args) {
  const TArguments a(args, {});
  if (a.Positional().size() > 1) throw EUsageError("open takes at most one document");
  static int argc = 1;
  static char name[] = "vexa";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vexa"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vexa")));
  open::TOpenWindow window(context.Application(), [](int) {
    return std::string("The plug-in library libvexaplot.so is not part of this installation.");
  });
  window.show();
  if (!a.Positional().empty()) window.OpenFile(QString::fromLocal8Bit(a.Positional()[0].c_str()));
  return QApplication::exec() == 0 ? kExitOk : kExitRefused;
}

}  // namespace vexa
