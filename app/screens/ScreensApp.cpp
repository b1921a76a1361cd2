// Draws the vexa open window for the guide: screens_app OUTDIR SCALE writes open@SCALE.png,
// the example sign open with its word and dot selected.
#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/open/DocumentView.h"
#include "app/open/OpenWindow.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const QString out = QString::fromLocal8Bit(argv[1]);
  const std::string scale = argv[2];
  // The window is not a product tool window: the desktop's scale factor stands for the scale.
  ::setenv("QT_SCALE_FACTOR", std::to_string(std::atof(scale.c_str()) / 100).c_str(), 1);
  QApplication app(argc, argv);
  vexa::open::TOpenWindow window(std::make_shared<vexa::svg::TSvgApplication>(),
                                 [](int) { return std::string(); });
  window.resize(900, 560);
  window.show();
  if (!window.OpenFile(QStringLiteral(VEXA_SOURCE_DIR "/examples/sign.svg"))) return 1;
  std::vector<std::size_t> selection;
  for (std::size_t i = 0; i < window.View()->Items().size(); ++i) {
    if (window.View()->Items()[i].Id != "frame") selection.push_back(i);
  }
  window.View()->SetSelection(selection);
  QTimer::singleShot(300, [&] {
    const bool saved = window.grab().save(QDir(out).filePath(QStringLiteral("open@%1.png").arg(QString::fromStdString(scale))));
    QApplication::exit(saved ? 0 : 1);
  });
  return QApplication::exec();
}
