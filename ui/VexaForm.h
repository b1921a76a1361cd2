// The base class of the option-heavy tool windows, the scaling every window of the library passes
// through, window-placement memory, the global window settings and the small INI helpers.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <string>

namespace vexa {

// One value per call on the INI module: a missing file or key gives def. Writes create the
// file's folders and reach the disk at once; a failing write is swallowed.
int ReadIniInteger(const std::string& file, const std::string& section, const std::string& key, int def);
void WriteIniInteger(const std::string& file, const std::string& section, const std::string& key, int value);
std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& def);
void WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);

// <root>/ini/AI/TVexaMainFm/config.ini: the global window settings (section "Position"), the
// panel position ("Main") and the update settings ("Updates").
std::string MainConfigFile();
// <root>/ini/AI/<className>/<fileName>, the per-window files.
std::string WindowIniFile(const QString& className, const std::string& fileName);
// The class name a window's files and translations are kept under: its C++ class name without
// the namespace (every window class carries Q_OBJECT so that this is its own name).
QString WindowClassName(const QWidget* window);

// Library start: reads the global scale factor ("FormScaleFactor", default 100) and the grid row
// height ("FormRowHeight", default 20, clamped to 20..30).
void LoadWindowSettings();
// The global scale factor in percent, at least 100.
int GetScaleFactor();
// The global scale factor as stored (may be below 100).
int StoredScaleFactor();
// Sets the global scale factor and writes "FormScaleFactor" at once.
void SetScaleFactor(int percent);
// Row height of the property grids on a TVexaForm (20..30).
int GlobalRowHeight();
// What RestoreWindowPlacement restores: 0 nothing, 1 position, 2 size and position. Read from
// "FormSizeAndPosition" (with the row height) on the first call after start or a reset.
int PlacementMode();
// Forgets the placement mode and row height so that the next window reads them again.
void ResetPlacementMode();

// Scales one window by the stored scale factor (0 or below counts as 100) and appends the edition
// label to its caption.
void PrepareWindow(QWidget* window);
// Centres the window on the primary screen and, as the placement mode says, restores its stored
// client size and position from <root>/ini/AI/<class>/FormPosition.ini. fixedBorder keeps the size.
// A stored place or size that would put the window off the screen or below its minimum is not used.
void RestoreWindowPlacement(QWidget* window, bool fixedBorder);
// Writes the client size at 100 % and the window position into FormPosition.ini.
void SaveWindowPlacement(QWidget* window);

// A control that asks more of the TVexaForm it sits on (the property grid, the preset editor).
class TFormSizedControl {
 public:
  virtual ~TFormSizedControl() = default;
  // Minimum window size at 100 % this control needs when it sits directly on the window.
  virtual QSize FormMinimumSize() const = 0;
  // The global grid row height, handed over when the control sits directly on the window.
  virtual void SetFormRowHeight(int /*rowHeight*/) {}
  // True for a preset editor: its window then neither loads nor saves control states.
  virtual bool EditsPresets() const { return false; }
};

// Base of the tool windows: scaled, captioned, placed from and saved to its FormPosition.ini,
// control states loaded at creation and saved at closing (config.ini, section "Form"), a minimum
// size raised by its content, on top of other windows with a taskbar button, closed by Escape.
// A derived window builds its controls in its constructor and then calls CompleteCreation()
// (the first show calls it otherwise).
class TVexaForm : public QDialog {
  Q_OBJECT

 public:
  explicit TVexaForm(QWidget* parent = nullptr);

  // The construction steps that need the window's controls, then the creation-completed steps:
  // minimum size, preset check, PrepareWindow, RestoreWindowPlacement, control states loaded.
  // Runs once.
  void CompleteCreation();

  const QString& VexaFunctionName() const { return FVexaFunctionName; }
  void SetVexaFunctionName(const QString& name) { FVexaFunctionName = name; }
  // Whether control states are loaded at creation and saved at closing.
  bool VexaLoadOptions() const { return FVexaLoadOptions; }
  void SetVexaLoadOptions(bool on) { FVexaLoadOptions = on; }
  // Minimum window size at 100 %.
  int FormMinHeight() const { return FFormMinHeight; }
  void SetFormMinHeight(int h) { FFormMinHeight = h; }
  int FormMinWidth() const { return FFormMinWidth; }
  void SetFormMinWidth(int w) { FFormMinWidth = w; }

  void setVisible(bool visible) override;
  void done(int result) override;

 protected:
  // The window's own show and close handlers, run at the places the base class gives them.
  virtual void FormShow() {}
  virtual void FormClose() {}

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void RaiseMinimumByContent();
  void ApplyMinimumSize();
  void FormClosing();

  QString FVexaFunctionName;
  bool FVexaLoadOptions = true;
  int FFormMinHeight = 50;
  int FFormMinWidth = 150;
  int FScaleFactor = 100;
  bool FCreated = false;
  bool FClosingDone = false;
};

}  // namespace vexa
