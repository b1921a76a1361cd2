// vexa preview: the plot window's preview sheet (and the knife way) drawn into a PNG image
// with the window's drawing code, on the offscreen platform without a display.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/Commands.h"
#include "app/JobLayoutOptions.h"
#include "host/CollectorForm.h"
#include "platform/AtomicFile.h"
#include "platform/VexaRoot.h"
#include "plot/PlotPreviewDraw.h"
#include "plot/PlotRun.h"
#include "ui/VexaDialogs.h"

namespace vexa {

namespace {

// The preview panel of the plot window.
constexpr int kDefaultSheetSize = 320;
// The limit holds for each side. At four bytes a pixel, the largest sheet of 10000 by 10000 takes
// about 400 MB.
constexpr int kMaxSheetSize = 10000;

QSize SheetSize(const TArguments& a) {
  if (!a.Has("size")) return QSize(kDefaultSheetSize, kDefaultSheetSize);
  const std::string text = a.Value("size");
  // The text must be used up on both sides of the first x. "640x480" has x at 3 and each number
  // uses 3 characters, so it passes; "640x480px" leaves 5 characters after the x, of which only 3
  // are used, and is refused.
  const std::size_t x = text.find('x');
  int w = 0;
  int h = 0;
  std::size_t usedW = 0;
  std::size_t usedH = 0;
  try {
    if (x != std::string::npos) {
      w = std::stoi(text.substr(0, x), &usedW);
      h = std::stoi(text.substr(x + 1), &usedH);
    }
  } catch (const std::exception&) {
    // std::stoi throws when there are no digits or the number does not fit an int. Clearing the
    // count makes the test below fail for "640x", where the width itself was read well; for "x480"
    // the width still being 0 does it.
    usedW = 0;
  }
  if (x == std::string::npos || usedW != x || usedH != text.size() - x - 1 || w < 50 || h < 50 ||
      w > kMaxSheetSize || h > kMaxSheetSize)
    throw EUsageError("option --size takes WxH in pixels, each 50 .. 10000");
  return QSize(w, h);
}

// A Qt application for the drawing when the program has none, always on the offscreen platform.
std::unique_ptr<QGuiApplication> OffscreenApplication() {
  // Qt allows one application object at a time. A null result means that one exists already and
  // stays with its owner.
  if (QGuiApplication::instance() != nullptr) return nullptr;
  // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are static
  // and outlast this call.
  static int argc = 3;
  static char arg0[] = "vexa";
  static char arg1[] = "-platform";
  static char arg2[] = "offscreen";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int RunPreview(TCommandContext& context, std::vector<std::string> args) {
  // The output option is taken out of args first, because the option list below does not know it
  // and the parser would meet it otherwise.
  std::string outFile = TakeOutputOption(args);
  std::vector<TOptionSpec> specs{{"plotter", true}, {"profile", true}, {"select", true}, {"knife-way", false},
                                 {"size", true}};
  for (const TOptionSpec& s : JobLayoutOptionSpecs(false)) specs.push_back(s);
  const TArguments a(args, specs);
  const TPlotTarget target = RequirePlotTarget(a, "preview");
  const std::string& plotter = target.Plotter;
  const std::string& profileName = target.Profile;
  TPlotRunLayout layout;
  const TJobLayoutRequest request = ParseJobLayoutOptions(a, false, layout);
  const QSize size = SheetSize(a);
  if (outFile.empty()) outFile = RootPath("temp/preview.png");

  LoadMessageTable();
  // Set before the job starts, so that messages raised through ShowInfo from here on go to the
  // console and not to a window.
  SetDialogBackend(std::make_shared<TConsoleDialogs>());
  RequireListedProfile(profileName);

  context.OpenDocumentForReading(target.Document, a);
  if (!StartPlotJob(nullptr, true)) {
    // Shapes were collected but gave no paths, which deserves a message of its own. With a count
    // of 0 nothing is added here.
    if (CollectedJob.count > 0) ShowInfo(TranslateText("Nothing to draw: the selection holds no paths."));
    return kExitRefused;
  }
  // The order matters: loading fills PlotParams, the command line's overrides go on top, and the
  // layout is worked out last from the result. Loading later would wipe out the overrides.
  LoadPlotParameters(plotter, profileName);
  ApplyPlotOverrides(PlotParams, request.Overrides);
  ApplyJobLayout(request, layout);
  TPlotProfile start;
  layout.BlockHeightMM = LoadProfile(ProfileIniPath(), profileName, start).SortBlockHeight;

  const std::unique_ptr<QGuiApplication> app = OffscreenApplication();
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  TSheetInput input;
  input.MediaWidth = PlotParams.MediaWidth;
  input.MediaHeight = PlotParams.MediaHeight;
  input.AutoLength = PlotParams.MediaHeightAuto;
  input.X = layout.PositionX;
  input.Y = layout.PositionY;
  // The layout holds the scales in percent and the sheet takes factors, so 100 becomes 1.
  input.WidthScale = layout.WidthScale / 100;
  input.HeightScale = layout.HeightScale / 100;
  input.RotateAxis = PlotParams.RotateAxis;
  input.Mirror = PlotParams.Mirror;
  TSheetState state;
  // Besides drawing, this fills state, whose AutoMediaHeight the knife way below needs when the
  // media length is automatic. The sheet must therefore be drawn first, which also puts the knife
  // lines on top of it.
  DrawPreviewSheet(painter, size, input, state);
  if (a.Has("knife-way")) {
    if (!PrepareKnifeWay(layout)) return kExitRefused;
    const std::int32_t length = PlotParams.MediaHeightAuto ? state.AutoMediaHeight : PlotParams.MediaHeight;
    DrawKnifeWayLines(painter, KnifeWayLines(size.width(), size.height(), PlotParams.MediaWidth, length,
                                             PlotParams.RotateAxis));
  }
  // The painter has to let go of the image before its pixels are encoded.
  painter.end();

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  TAtomicFile file(outFile);
  // The PNG is encoded in memory first. The tests stop at the first failure, so a failed encoding
  // writes nothing and a failed write is not committed.
  if (!image.save(&buffer, "PNG") || !file.Write(std::string_view(png.constData(), static_cast<std::size_t>(png.size()))) ||
      !file.Commit(false))
    throw ECommandError("cannot write the image " + outFile);
  std::cout << "Preview: " << outFile << "\n";
  return kExitOk;
}

}  // namespace vexa
