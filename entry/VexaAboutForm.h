// The settings window: what is installed (edition, library version, host version), the window
// size factor, the row height of option grids, what windows remember, and the update check.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace vexa {

class TPMProjectManager;

// Library version the window shows.
inline constexpr const char* PluginVersionText = "4.0.0.0";
// Where the two link labels lead (opened with the desktop's default handlers).
inline constexpr const char* VexaMailLink = "mailto:support@vexa.example";
inline constexpr const char* VexaWebLink = "https://vexa.example/";

// The window sizes the settings offer, in percent, in the order of "Window size".
inline constexpr int SettingsScaleFactors[] = {100, 125, 150, 200};

class TVexaAboutFm : public QDialog {
  Q_OBJECT

 public:
  explicit TVexaAboutFm(QWidget* parent = nullptr);

  // Shows the stored window settings (section "Position" of the main config.ini): a scale
  // factor that is not offered shows the first entry, other values are clamped by the grid.
  void LoadSettings();
  // Writes the chosen values back, makes the framework read placement mode and row height
  // again and applies the new scale factor.
  void StoreSettings();
  // Fills edition, plugin and host version (the host's application object is created when
  // needed; without one the host version stays empty).
  void FillVersions();

  TPMProjectManager* Options = nullptr;
  QPushButton* UpdatesButton = nullptr;
  QPushButton* OkButton = nullptr;
  QLabel* MailLabel = nullptr;
  QLabel* WebLabel = nullptr;

 protected:
  bool event(QEvent* event) override;

 private:
  void BuildGrid();
  bool FFilling = false;
};

// Runs the settings window modally and stores the choices however it was closed.
void ShowSettingsWindow();

}  // namespace vexa
