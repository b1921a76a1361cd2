// The host's Qt application and its event loop for modeless library windows.
#include "app/HostApplication.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "app/Commands.h"

namespace vexa {

namespace {

bool IsSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// topLevelWidgets also returns hidden windows, hence the visibility test. Menus and tooltips are
// top-level widgets too, and without the type test an open one would count as a window.
bool AnyWindowOpen() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (const QWidget* w : windows) {
    const Qt::WindowType type = w->windowType();
    if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip) return true;
  }
  return false;
}

// Ends loop once a window hid or closed and no other one is visible.
class TWindowWatch : public QObject {
 public:
  explicit TWindowWatch(QEventLoop& loop) : FLoop(loop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    // The filter sees a close event before the window has handled it, so the window may still be
    // visible or may refuse to close. The zero timer puts the check off until the event loop runs
    // again. FLoop is its context object, so a shot still pending when the loop is destroyed is
    // dropped.
    if ((t == QEvent::Hide || t == QEvent::Close || t == QEvent::Destroy) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
      QTimer::singleShot(0, &FLoop, [this] {
        if (!AnyWindowOpen()) FLoop.quit();
      });
    return false;
  }

 private:
  QEventLoop& FLoop;
};

}  // namespace

std::unique_ptr<QApplication> CreateHostApplication() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // An unset variable counts as the desktop, and so does a value that starts with "xcb".
  // QApplication would abort the process without a display, so the test comes first and throws
  // instead.
  const bool desktop = platform == nullptr || std::string(platform).rfind("xcb", 0) == 0;
  if (desktop && !IsSet("DISPLAY"))
    throw ECommandError("no display: the windows need an X display (DISPLAY), or QT_QPA_PLATFORM=offscreen");
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "vexa";
  static char* argv[] = {name, nullptr};
  auto app = std::make_unique<QApplication>(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return app;
}

void RunWhileWindowsOpen() {
  // With no window open, no hide or close event would come to end the loop.
  if (!AnyWindowOpen()) return;
  QEventLoop loop;
  TWindowWatch watch(loop);
  qApp->installEventFilter(&watch);
  loop.exec();
  qApp->removeEventFilter(&watch);
}

}  // namespace vexa
