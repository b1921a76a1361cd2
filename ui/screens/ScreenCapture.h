// Pictures of the product's windows for the documentation: whatever window a call opens (modal
// or not) is drawn into a PNG file and closed again.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/VexaRoot.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"

namespace vexa::screens {

// What a picture program draws with: the working folders, the window scale in percent, the
// message table and dialogs on the console (a dialog never waits for a click).
inline void PrepareScreens(const char* scalePercent) {
  EnsureWorkingFolders();
  SetScaleFactor(std::atoi(scalePercent));
  LoadMessageTable();
  SetDialogBackend(std::make_shared<TConsoleDialogs>());
}

// Saves the window as outFolder/<name>@<scale>.png; false when that failed.
inline bool SaveWindow(QWidget* window, const QString& outFolder, const QString& name, const QString& scale) {
  const QString file = outFolder + QLatin1Char('/') + name + QLatin1Char('@') + scale + QLatin1String(".png");
  const bool ok = window->grab().save(file);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", file.toLocal8Bit().constData());
  return ok;
}

inline QSet<QWidget*> VisibleWindows() {
  QSet<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) windows.insert(w);
  return windows;
}

// Runs call; the first modal window it shows, or else the first new window left open when it
// returns, is saved and closed. A modal window is given up after ten seconds. False when no
// window was saved.
inline bool CaptureWindowOf(const std::function<void()>& call, const QString& outFolder, const QString& name,
                            const QString& scale) {
  const QSet<QWidget*> before = VisibleWindows();
  bool saved = false;
  int polls = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (modal && modal->isVisible()) {
      QApplication::processEvents();
      saved = SaveWindow(modal, outFolder, name, scale);
      modal->done(QDialog::Rejected);
    } else if (++polls > 1000) {
      if (modal) modal->done(QDialog::Rejected);
    }
  });
  poll.start(10);
  call();
  poll.stop();
  if (saved) return true;
  for (QWidget* w : VisibleWindows()) {
    if (before.contains(w)) continue;
    QApplication::processEvents();
    saved = SaveWindow(w, outFolder, name, scale);
    w->close();
    break;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return saved;
}

}  // namespace vexa::screens
