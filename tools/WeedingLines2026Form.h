// The weeding window: a preview of the selection with its weeding lines or boxes, the option
// grid with "Apply lines" and "Apply boxes", and "OK", which writes the result into the document.
#pragma once

#include "ui/VexaForm.h"

class QPushButton;

namespace vexa {

class TBezierView;
class TPMProjectManager;
class TWeedingLines;
struct TWeedingOptions;

// Modal result of "Show panel".
inline constexpr int WeedingShowPanelResult = 3;

class TWeedingLines2026Fm : public TVexaForm {
  Q_OBJECT

 public:
  // Weeding holds the collected selection and receives the results; it must outlive the window.
  explicit TWeedingLines2026Fm(TWeedingLines& Weeding, QWidget* parent = nullptr);

  // The option values as the grid holds them (lengths in millimetres).
  TWeedingOptions GridOptions() const;
  // "Apply lines" and "Apply boxes": ignored while either runs; errors are swallowed and the
  // preview shows what was built.
  void ApplyLines();
  void ApplyBoxes();
  // "OK": writes the lines and the boxes that exist into the document, then closes with OK. A
  // failed write is reported and the window stays open.
  void WriteResults();
  bool Busy() const { return FBusy; }
  // Puts the selection into the preview (erasing what it showed, no zoom).
  void ShowSelection();

  TBezierView* BezierView1 = nullptr;
  TPMProjectManager* Options = nullptr;
  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button2 = nullptr;  // "Show panel"
  QPushButton* Button3 = nullptr;  // "Close"

 protected:
  void FormShow() override;

 private:
  void BuildGrid();
  void Apply(bool lines);
  void ShowResult(bool lines);
  TWeedingLines& FWeeding;
  bool FBusy = false;
  bool FShownOnce = false;
  bool FSelectionShown = false;  // the preview holds the selection's shapes first
};

// The weeding command: collects the selection (a wait window), gives it hairlines, and with
// shapes shows the window modally. Returns its modal result (0 without shapes).
int WeedingCommand();

}  // namespace vexa
