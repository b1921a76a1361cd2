// The weeding window and its command.
#include "tools/WeedingLines2026Form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>

#include "host/CollectorForm.h"
#include "host/ShapeWriter.h"
#include "host/ShapesClassForm.h"
#include "platform/AtomicFile.h"
#include "tools/WeedingLines.h"
#include "ui/BezierView.h"
#include "ui/PMProjectManager.h"
#include "ui/TranslateWindow.h"
#include "ui/VexaDialogs.h"

namespace vexa {

namespace {

// Runs the weeding window as a modal tool over a TWeedingLines that the caller owns.
// WeedingCommand collects the selection and opens the window, whose first showing applies lines
// once so that a result is visible at the start. Each later press of an apply button reads the
// grid into TWeedingOptions, runs the tool and swaps the last result in the preview for the new
// one, behind the selection's own shapes. OK writes the result lists into the document and closes
// the window only if that succeeds. Runs and writing share one busy flag, and the grid is
// addressed by variable name throughout.
constexpr std::uint32_t kNoColor = 0xFFFFFFFFu;
constexpr int kSplitterPos = 190;

QString Text(const std::string& english) { return QString::fromStdString(TranslateText(english)); }

// Sets the limits before the value, and sets the value silently, so that filling the grid does not
// count as an edit. The units flag decides whether the grid may convert the number to another
// unit.
TPMVariable* AddLength(TPMVariables& vars, const std::string& name, const std::string& caption, double low,
                       double high, bool units) {
  TPMVariable* v = vars.AddVar(name, caption, "", pmdtFloat);
  v->SetKoeff(1);
  v->SetIncrement(1);
  v->SetMinValue(low);
  v->SetMaxValue(high);
  v->SetEnableToConvert(units);
  v->SetValueSilent(0.0);
  return v;
}

// The value of a choice is its index in items, so the order of the captions is a contract:
// "Vertical" as third direction gives 2, which must equal WeedDirectionVertical. Insert a caption
// in the middle and the constants in WeedingLines.h have to follow.
TPMVariable* AddChoice(TPMVariables& vars, const std::string& name, const std::string& caption,
                       const std::vector<std::string>& items) {
  TPMVariable* v = vars.AddVar(name, caption, "", pmdtEnum);
  v->SetItems(items);
  v->SetValueSilent(std::int32_t{0});
  return v;
}

void AddApplyButton(TPMVariables& vars, const std::string& name, const std::string& caption) {
  TPMVariable* v = vars.AddVar(name, caption, "", pmdtButton);
  v->SetRowHeight(35);
  v->SetShowCaption(false);
}

QPushButton* AddButton(QWidget* parent, const char* caption, const char* name) {
  auto* button = new QPushButton(Text(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(112, 30);
  // In a dialog, Qt lets Enter press an auto-default button; without this, confirming a typed grid
  // value could also trigger OK and write the result.
  button->setAutoDefault(false);
  return button;
}

// The file the document is saved to, when the host names one.
std::string DocumentFile() {
  // Any failure on the way to the name, such as no host or no open document, ends as an empty
  // name, which makes WriteResults skip its read-only check instead of stopping.
  try {
    return RequireHostApplication()->ActiveDocument()->FullName();
  } catch (...) {
    return std::string();
  }
}

}  // namespace

// Only builds the controls and their connections; no weeding is computed until FormShow. Options
// must exist before BuildGrid fills it, and Weeding is kept by reference, so it has to outlive the
// window.
TWeedingLines2026Fm::TWeedingLines2026Fm(TWeedingLines& Weeding, QWidget* parent)
    : TVexaForm(parent), FWeeding(Weeding) {
  SetVexaFunctionName(QStringLiteral("Weeding lines"));
  BezierView1 = new TBezierView(this);
  BezierView1->setObjectName(QStringLiteral("BezierView1"));
  BezierView1->SetViewMode(bvmOnlyPreview);
  BezierView1->SetDrawFill(false);
  BezierView1->SetSelectionDisplayMode(sdmShapeOnly);
  BezierView1->SetApproximationTolerance(0.08f);
  BezierView1->SetDrawStatusString(false);
  BezierView1->SetScale(0.62211537361145);
  Options = new TPMProjectManager(this);
  Options->setObjectName(QStringLiteral("Options"));
  Options->SetShowScrollBar(false);
  Options->setFixedWidth(344);
  Options->SetSplitterPos(kSplitterPos);
  BuildGrid();
  Button1 = AddButton(this, "OK", "Button1");
  Button2 = AddButton(this, "Show panel", "Button2");
  Button3 = AddButton(this, "Close", "Button3");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* work = new QHBoxLayout;
  work->setSpacing(0);
  work->addWidget(BezierView1, 1);
  work->addWidget(Options);
  layout->addLayout(work, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(5, 5, 5, 5);
  buttons->setSpacing(6);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &TWeedingLines2026Fm::WriteResults);
  // Closes without writing anything; the result 3 differs from Accepted (1) and Rejected (0), so
  // the caller can tell the three buttons apart.
  connect(Button2, &QPushButton::clicked, this, [this] { done(WeedingShowPanelResult); });
  connect(Button3, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  Options->OnButtonClick = [this](TPMGridModel&, TPMVariable* v) {
    if (!v) return;
    if (v->Name() == "WLA_Apply") ApplyLines();
    if (v->Name() == "WBA_Apply") ApplyBoxes();
  };
  resize(1022, 582);
  CompleteCreation();
}

// The variable names are keys, not labels: GridOptions, the button handler and ShowResult look
// them up as strings, so a renamed variable must be renamed there too. Loading mode brackets the
// filling, and one full refresh follows it.
void TWeedingLines2026Fm::BuildGrid() {
  Options->SetLoading(true);
  TPMVariables& lines = Options->Categories().AddCategory("Auto lines")->Variables();
  AddLength(lines, "WLA_gap", "Margins", 0, 1000, true);
  // The range reaches below zero because a negative trim lengthens the lines: -2 adds 2 mm at each
  // end.
  AddLength(lines, "WLA_shorter", "Make lines shorter", -10, 10, true);
  AddChoice(lines, "WLA_Direction", "Direction", {"Auto", "Horizontal", "Vertical"});
  AddChoice(lines, "WLA_Separators", "Add separators", {"No", "Horizontal", "Vertical", "Both"});
  lines.AddVar("WLA_BB", "Draw bound box", "0", pmdtBoolean);
  AddApplyButton(lines, "WLA_Apply", "Apply lines");

  TPMVariables& boxes = Options->Categories().AddCategory("Auto boxes")->Variables();
  AddLength(boxes, "WBA_width", "Increase box width", 0, 1000, false);
  AddLength(boxes, "WBA_height", "Increase box height", 0, 1000, false);
  boxes.AddVar("WBA_Auto", "Search best direction", "0", pmdtBoolean);
  AddApplyButton(boxes, "WBA_Apply", "Apply boxes");

  TPMVariables& units = Options->Categories().AddCategory("Units")->Variables();
  TPMVariable* unit = AddChoice(units, "ecUnits", "Units", {"mm", "M", "inch", "CM", "mm.mm"});
  unit->SetItems2({"mm", "M", "inch", "CM", "mm.mm"});
  units.AddVar("ecSpin", "Spin buttons", "0", pmdtBoolean);

  TPMCategory* result = Options->Categories().AddCategory("Result");
  result->SetVisible(false);
  result->Variables().AddVar("WLA_Label", "Lines was applied", "", pmdtCaption);
  result->Variables().AddVar("WBA_Label", "Boxes was applied", "", pmdtCaption);
  Options->SetLoading(false);
  Options->FullRefresh();
}

TWeedingOptions TWeedingLines2026Fm::GridOptions() const {
  TWeedingOptions o;
  o.WLA_gap = Options->GF("WLA_gap");
  o.WLA_shorter = Options->GF("WLA_shorter");
  // Stored choices beyond the lists count as their nearest entry.
  o.WLA_Direction = std::clamp(Options->GI("WLA_Direction"), WeedDirectionAuto, WeedDirectionVertical);
  o.WLA_Separators = std::clamp(Options->GI("WLA_Separators"), WeedSeparatorsNo, WeedSeparatorsBoth);
  o.WLA_BB = Options->GB("WLA_BB");
  o.WBA_width = Options->GF("WBA_width");
  o.WBA_height = Options->GF("WBA_height");
  o.WBA_Auto = Options->GB("WBA_Auto");
  return o;
}

void TWeedingLines2026Fm::ShowSelection() {
  FWeeding.SelectionList().PutInsideBezierView(BezierView1, true, false, 0);
  FSelectionShown = true;
  // The preview draws outlines only: a shape without an outline colour shows its fill colour.
  TBezierShapeList& shown = BezierView1->Shapes();
  for (int i = 0; i < shown.Count(); ++i) {
    TBezierShape& shape = *shown.Items(i);
    // An unfilled shape without an outline gets 0, black, so that it still shows up.
    if (shape.StrokeColor == kNoColor) shape.StrokeColor = shape.Filled ? shape.FillColor : 0;
  }
  BezierView1->update();
}

void TWeedingLines2026Fm::ShowResult(bool lines) {
  // The selection's preview shapes stay as they are (one per shape); only the last result goes.
  if (FSelectionShown)
    BezierView1->KeepFirstShapes(FWeeding.SelectionList().ShapeCount());
  else
    ShowSelection();
  (lines ? FWeeding.LinesList() : FWeeding.BoxesList()).PutInsideBezierView(BezierView1, false, false, 0);
  Options->GV("WLA_Label")->SetFontStyles(lines ? fsBold : fsStrikeOut);
  Options->GV("WBA_Label")->SetFontStyles(lines ? fsStrikeOut : fsBold);
}

void TWeedingLines2026Fm::ApplyLines() { Apply(true); }

void TWeedingLines2026Fm::ApplyBoxes() { Apply(false); }

void TWeedingLines2026Fm::Apply(bool lines) {
  // A click handled while a run is in progress is dropped, not queued. WriteResults tests the same
  // flag, so half-built lists are not written.
  if (FBusy) return;
  FBusy = true;
  try {
    if (lines)
      FWeeding.ApplyWeedingLines(GridOptions());
    else
      FWeeding.ApplyWeedingBoxes(GridOptions());
  } catch (...) {
    // The preview shows what was built before the error.
  }
  FBusy = false;
  ShowResult(lines);
}

void TWeedingLines2026Fm::WriteResults() {
  if (FBusy) return;
  const std::string file = DocumentFile();
  if (!file.empty() && IsWriteProtected(file)) {
    ShowMessageDlg(TranslateText("The document cannot be saved: the file is read-only.") + "\n" + file, "Vexa", 1);
    return;
  }
  std::string error;
  for (TVexaShapes* list : {&FWeeding.LinesList(), &FWeeding.BoxesList()}) {
    // Each run replaces both lists, so normally just one of them holds shapes; empty ones are
    // skipped, and with both empty OK simply closes.
    if (list->ShapeCount() > 0 && !CreateShapeInDocument(*list, &error)) {
      ShowMessageDlg(TranslateText("Cannot write the weeding result into the document:") + "\n" + error, "Vexa", 1);
      return;
    }
  }
  done(QDialog::Accepted);
}

void TWeedingLines2026Fm::FormShow() {
  // Showing the window again must not rerun the lines, which would replace boxes applied in the
  // meantime.
  if (FShownOnce) return;
  FShownOnce = true;
  // The preview fits the drawing into its size, so the window is laid out first.
  if (layout()) layout()->activate();
  try {
    ApplyLines();
    BezierView1->ZoomToFit(20);
  } catch (...) {
  }
}

int WeedingCommand() {
  // Declared before the window and so destroyed after it, which keeps the window's reference
  // valid.
  TWeedingLines weeding;
  CollectShapes(weeding.SelectionList());
  weeding.SetSelectionHairlines();
  if (weeding.SelectionList().ShapeCount() == 0) return 0;
  // The collector left the selection approximated and the window never changes it.
  weeding.SelectionApproximated = true;
  TWeedingLines2026Fm window(weeding);
  TranslateWindow(&window);
  window.ShowSelection();
  return window.exec();
}

}  // namespace vexa
