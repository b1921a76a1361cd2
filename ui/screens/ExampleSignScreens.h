// The common opening of the picture programs that draw windows over the example sign.
#pragma once

#include <QApplication>
#include <QString>
#include <cstdio>
#include <functional>

#include "svghost/ServedDocument.h"
#include "ui/screens/ScreenCapture.h"

namespace vexa::screens {

// NAME OUTDIR SCALE: checks the arguments, prepares the screens, serves signFile as the open
// document and runs draw(outFolder, scale); the exit code is 0 only when draw saved every picture.
inline int DrawOverExampleSign(int argc, char** argv, const char* name, const char* signFile,
                               const std::function<bool(const QString&, const QString&)>& draw) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTDIR SCALE\n", name);
    return 2;
  }
  QApplication app(argc, argv);
  PrepareScreens(argv[2]);
  const svg::TServedDocument served(signFile);
  if (!served) {
    std::fprintf(stderr, "%s\n", served.Result().Description().c_str());
    return 1;
  }
  return draw(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}

}  // namespace vexa::screens
