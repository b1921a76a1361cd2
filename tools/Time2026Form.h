// The time and cost window: presets of machine models, the option grid with the estimate's
// results, "Update" and "Close". Created by the first command and afterwards only hidden and
// shown again; it is modeless.
#pragma once

#include <memory>
#include <string>

#include "tools/TimeEstimate.h"
#include "ui/VexaForm.h"

class QProgressBar;
class QPushButton;

namespace vexa {

class TIniSectionsEditor;
class TPMProjectManager;
class TVexaShapes;

// <root>/ini/AI/TTime2014Fm/preset.ini: one section per preset, the grid values as the grid stores them.
std::string TimeCostPresetFile();
// <root>/ini/AI/TTime2014Fm/config.ini: "Selected" in section "Presets", the preset chosen last.
std::string TimeCostConfigFile();

class TTime2026Fm : public TVexaForm {
  Q_OBJECT

 public:
  explicit TTime2026Fm(QWidget* parent = nullptr);
  ~TTime2026Fm() override;

  // Takes a newly collected list and clears the estimated flag. Refused (false, the list is
  // dropped) while an estimate runs. collected: the list is as the selection collector left it
  // (approximated), so the estimate does not approximate it again.
  bool SetShapes(std::unique_ptr<TVexaShapes> shapes, bool collected = false);
  // The current list (nullptr before the first one).
  TVexaShapes* Shapes() const { return FShapes.get(); }
  // "Processing..." in the time and efficiency rows and a price of 0, then the variable-changed
  // handler, as the command shows the window.
  void ShowProcessing();
  // The activation handler: estimates once per list (the model CalcMethod chooses), then shows
  // the results. Does nothing while an estimate runs.
  void Activated();
  // The grid's variable-changed handler: the chosen model's rows, the total price and the price
  // per square metre from the last results.
  void VariableChanged();
  // "Update": collects the selection again and estimates it.
  void UpdateEstimate();

  bool Estimated() const { return FEstimated; }
  bool Estimating() const { return FEstimating; }
  const TTimeEstimateResult& Result() const { return FResult; }

  TIniSectionsEditor* Presets = nullptr;
  TPMProjectManager* Options = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* CloseButton = nullptr;

 protected:
  bool event(QEvent* event) override;
  void FormClose() override;

 private:
  void BuildGrid();
  void DisplayResults();

  std::unique_ptr<TVexaShapes> FShapes;
  bool FShapesCollected = false;
  TTimeEstimateResult FResult;
  bool FEstimated = false;
  bool FEstimating = false;
  bool FInVariableChanged = false;
};

// The time and cost command: collects the selection (a wait window), stops on an empty one,
// creates the window the first time, shows it without waiting and estimates. Ignored while the
// window is estimating.
void TimeCostCommand();
// The window of the command, nullptr before the first command that found shapes.
TTime2026Fm* TimeCostWindow();

}  // namespace vexa
