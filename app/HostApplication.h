// The Qt application of the host program and the wait for the library's modeless windows.
#pragma once

#include <memory>

class QApplication;

namespace vexa {

// Creates the host's QApplication (the platform from QT_QPA_PLATFORM); throws ECommandError when
// the desktop platform is asked for and no display is there.
std::unique_ptr<QApplication> CreateHostApplication();
// Runs the event loop while any window is visible (the panel, the time and cost window);
// returns at once when none is.
void RunWhileWindowsOpen();

}  // namespace vexa
