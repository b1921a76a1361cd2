// The export: working folders, library start, the panel command and the dispatcher.
#include "entry/VexaPlotter.h"

#include <sys/stat.h>

#include <QApplication>
#include <QWidget>
#include <exception>
#include <filesystem>
#include <memory>

#include "entry/RunTool.h"
#include "entry/VexaPanelForm.h"
#include "platform/VexaRoot.h"
#include "ui/DialogFm.h"
#include "ui/TranslateWindow.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"

namespace vexa {

bool PanelOpen = false;

namespace {

// Message table, translation file, window settings and the window dialogs: once per process.
void StartLibrary() {
  LoadMessageTable();
  LoadLanguageFile();
  LoadWindowSettings();
  SetDialogBackend(std::make_shared<TQtDialogs>());
}

// A host without a Qt application gets the library's own.
void EnsureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vexaplot";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}

// Only the last level of each folder is made, so a missing root stays missing; failures are silent.
void CreateWorkingFolders() {
  for (const char* folder : {"ini", "ini/AI", "temp"}) ::mkdir(RootPath(folder).c_str(), 0777);
}

// The panel's buttons run the dispatcher; an error must not leave the button's handler.
void RunToolFromPanel(int tag) {
  try {
    RunTool(tag, -1);
  } catch (const std::exception& e) {
    ShowMessageDlg(e.what(), "Vexa", 1);
  } catch (...) {
  }
}

// The launcher panel, not yet shown: freed when it closes, which clears PanelOpen.
QWidget* CreatePanel() {
  auto* panel = new TVexaPanelFm;
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->OnToolButton = RunToolFromPanel;
  panel->OnPanelClosed = [] { PanelOpen = false; };
  return panel;
}

void RunPanelCommand() {
  if (!PanelOpen) {
    PanelOpen = true;
    QWidget* panel = CreatePanel();
    TranslateWindow(panel);
    panel->show();
    return;
  }
  const std::string file = MainConfigFile();
  ForceDirectories(std::filesystem::path(file).parent_path().string());
  WriteIniInteger(file, "Main", "Left", -1);
  WriteIniInteger(file, "Main", "Top", -1);
}

}  // namespace

}  // namespace vexa

extern "C" void Vexa_Plotter(std::int32_t code, std::int32_t param) {
  // Nothing may leave the export: the host is C.
  try {
    static const bool started = (vexa::StartLibrary(), true);
    (void)started;
    vexa::EnsureApplication();
    vexa::CreateWorkingFolders();
    if (code == 8)
      vexa::RunPanelCommand();
    else
      vexa::RunTool(code, param);
  } catch (const std::exception& e) {
    vexa::ShowMessageDlg(e.what(), "Vexa", 1);
  } catch (...) {
  }
}
