// The plotter options window TPlotAdvFm: plotter parameters, HPGL commands and the
// manufacturer presets of one plotter's section (Qt).
#pragma once

#include <QDialog>
#include <string>

#include "plot/PlotPLTGenerator.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vexa {

class TVexaNumericEdit;

// Caption "Vexa", fixed border, on top, Escape closes; its controls are named by their keys.
class TPlotAdvFm : public QDialog {
  Q_OBJECT

 public:
  explicit TPlotAdvFm(QWidget* parent = nullptr);

  // The controls as a settings record, and the record shown in the controls.
  TPlotterSettings Settings() const;
  void ShowSettings(const TPlotterSettings& settings);
  // Copies a manufacturer preset into the controls (errors while reading are ignored).
  void ApplyPreset(const std::string& presetName);

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabPlotter = nullptr;
  QWidget* TabHPGL = nullptr;
  QWidget* TabManufacturers = nullptr;
  TVexaNumericEdit* KnifeOffset = nullptr;
  TVexaNumericEdit* MediaWidth = nullptr;
  TVexaNumericEdit* MediaHeight = nullptr;
  QCheckBox* MediaHeightAuto = nullptr;
  TVexaNumericEdit* ScaleFactorX = nullptr;
  TVexaNumericEdit* ScaleFactorY = nullptr;
  QCheckBox* ScaleFactorLock = nullptr;
  QCheckBox* RotateAxis = nullptr;
  QCheckBox* UseLINTEL = nullptr;
  QLineEdit* HPGLIN = nullptr;
  QLineEdit* HPGLPU = nullptr;
  QLineEdit* HPGLPD = nullptr;
  QLineEdit* HPGLEND = nullptr;
  QLineEdit* HPGLDEV = nullptr;
  QLineEdit* HPGLTERM = nullptr;
  QCheckBox* OneComandPerCurve = nullptr;
  QCheckBox* WriteEndOnRollDown = nullptr;
  QListWidget* HPGLMANUFLIST = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 private:
  void ScaleChange(bool x);
  bool FQuiet = false;
};

// "Options" of the plot window: refused with "Select plotter" when printerName is empty;
// otherwise loads the plotter's section into the window, applies the plot window's unit and
// shows it modally. OK saves every control into the section and returns true.
bool OpenPlotterOptions(QWidget* parent, const std::string& printerName, int unit);

}  // namespace vexa
