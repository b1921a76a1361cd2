// The time and cost window and its command.
#include "tools/Time2026Form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "geometry/ShapesClass.h"
#include "host/ShapesClassForm.h"
#include "platform/VexaRoot.h"
#include "ui/IniSectionsEditor.h"
#include "ui/PMProjectManager.h"
#include "ui/TranslateWindow.h"
#include "ui/PersistControls.h"
#include "ui/VexaDialogs.h"

namespace vexa {

namespace {

// Estimates the working time and price of the selected shapes and shows both in an option grid,
// whose other rows supply the parameters. The command and the Update button collect the selection
// and hand it to SetShapes; Activated then estimates that list once and afterwards only displays
// the stored result. A changed row goes to VariableChanged, which recalculates prices from the
// result without estimating again. The estimate processes window events while it runs, so
// FEstimating keeps a second run or a new list out until it is finished. One window is kept and
// used again until it is destroyed.
constexpr TPMColor clInfoBk = PMRGB(255, 255, 225);
constexpr TPMColor clRed = PMRGB(255, 0, 0);

QString Text(const std::string& english) { return QString::fromStdString(TranslateText(english)); }

// Ranged numbers are held between 0.001 and 1000, so they cannot be zero. Prices go without a
// range because the total is set to 0 while an estimate is pending.
TPMVariable* AddNumber(TPMVariables& vars, const std::string& name, const std::string& caption, double value,
                       int decimals, bool ranged) {
  TPMVariable* v = vars.AddVar(name, caption, "", pmdtFloat);
  v->SetDecimals(decimals);
  v->SetKoeff(1);
  v->SetIncrement(1);
  if (ranged) {
    v->SetMinValue(0.001);
    v->SetMaxValue(1000);
  }
  // Set last, when decimals, factor and range are in place, and silently, so a default does not
  // count as a user's edit.
  v->SetValueSilent(value);
  return v;
}

// The guarded pointer turns null when the window is deleted, and the next command then builds a
// new one. It is returned by reference so that the command can store the window in it.
QPointer<TTime2026Fm>& Window() {
  static QPointer<TTime2026Fm> window;
  return window;
}

// The parent is null when the command runs before a window exists.
std::unique_ptr<TVexaShapes> CollectSelection(QWidget* parent) {
  auto shapes = std::make_unique<TVexaShapes>();
  shapes->SetKeepsNodes(false);  // the estimate reads lengths and boxes only
  CollectShapes(*shapes, parent);
  return shapes;
}

}  // namespace

// The folder name is part of the saved data: under another name existing presets and the stored
// selection would not be found.
std::string TimeCostPresetFile() { return RootPath("ini/AI/TTime2014Fm/preset.ini"); }
std::string TimeCostConfigFile() { return RootPath("ini/AI/TTime2014Fm/config.ini"); }

// The order matters: the grid needs its rows before presets are loaded into them, and
// VariableChanged looks the rows up by name. The child widgets belong to the form, and Qt deletes
// them with it.
TTime2026Fm::TTime2026Fm(QWidget* parent) : TVexaForm(parent) {
  SetVexaFunctionName(QStringLiteral("Time"));
  Presets = new TIniSectionsEditor(this);
  Presets->setObjectName(QStringLiteral("Presets"));
  Presets->SetCaption("Preset");
  Presets->CaptionRename = "Rename";
  Presets->CaptionDelete = "Delete";
  Presets->SetBtnGap(2);
  Presets->setFixedHeight(34);
  Options = new TPMProjectManager(this);
  Options->setObjectName(QStringLiteral("Options"));
  Options->SetShowScrollBar(false);
  Options->SetSplitterPos(220);
  Presets->PMProjectManager = Options;
  BuildGrid();
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setFixedHeight(8);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  Button1 = new QPushButton(Text("Update"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setFixedSize(112, 30);
  // In a dialog Enter would otherwise press this button while a value is being typed.
  Button1->setAutoDefault(false);
  CloseButton = new QPushButton(Text("Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setFixedSize(112, 30);
  CloseButton->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 5);
  layout->setSpacing(0);
  layout->addWidget(Presets);
  layout->addWidget(Options, 1);
  // The bar ends 40 pixels above the bottom edge: 5 + the 30-pixel buttons + 5.
  layout->addWidget(ProgressBar1);
  layout->addSpacing(5);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 0, 4, 0);
  buttons->addWidget(Button1);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &TTime2026Fm::UpdateEstimate);
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  // Connected after BuildGrid, so creating the rows does not call back, and before the preset file
  // is opened, so loaded values do.
  Options->OnVariableChanged = [this](TPMGridModel&, TPMVariable*) { VariableChanged(); };

  resize(360, 506);
  Presets->SetFileName(TimeCostPresetFile());
  const int count = Presets->List()->count();
  // Presets may have been deleted since the index was saved: a stored 5 with three presets left
  // selects 2. An empty list has to be skipped, because clamp needs an upper limit that is not
  // below the lower one.
  if (count > 0)
    Presets->SetItemIndex(std::clamp(ReadIniInteger(TimeCostConfigFile(), "Presets", "Selected", 0), 0, count - 1));
  // Needed even without presets: it hides the rows of the method not in use and fills in the
  // prices.
  VariableChanged();
  CompleteCreation();
}

TTime2026Fm::~TTime2026Fm() = default;

// The row names are a contract: estimate options, visibility lists and saved presets find the rows
// by them. Captions may repeat, as "Up/down time, sec" does, but names may not.
void TTime2026Fm::BuildGrid() {
  Options->SetLoading(true);
  TPMVariables& time = Options->Categories().AddCategory("Time")->Variables();
  // The time is shown in this row's caption, not in its value, so results are written with
  // SetCaption.
  TPMVariable* editTime = time.AddVar("EditTime", "Estimated processing time", "0h", pmdtCaption);
  editTime->SetRowHeight(36);
  editTime->SetFontSize(14);
  editTime->SetFontAlign(faCenter);
  editTime->SetBackgroundColor(clInfoBk);
  editTime->SetBackgroundColorCustom(true);

  TPMVariables& cost = Options->Categories().AddCategory("Cost")->Variables();
  cost.AddVar("EditEfficiency", "Efficiency ratio", "0%", pmdtString)->SetReadOnly(true);
  AddNumber(cost, "etCost", "Price per hour", 100, 2, false);
  cost.AddVar("EditPerHour", "Cost", "", pmdtString)->SetReadOnly(true);
  TPMVariable* price = AddNumber(cost, "etPrice", "Total", 100, 2, false);
  price->SetRowHeight(25);
  price->SetFontSize(10);
  price->SetBackgroundColor(clInfoBk);
  price->SetBackgroundColorCustom(true);
  price->SetReadOnly(true);

  TPMVariables& model = Options->Categories().AddCategory("Adjustable parameters")->Variables();
  TPMVariable* method = model.AddVar("CalcMethod", "Method", "", pmdtEnum);
  // The order gives the meaning of the value: 0 is the plotter and 1 the laser. VariableChanged
  // relies on it.
  method->SetItems({"Plotter", "Laser"});
  method->SetValueSilent(std::int32_t{0});
  AddNumber(model, "etUSK", "Carriage up factor", 1, 4, true);
  AddNumber(model, "etDSK", "Carriage down factor", 1, 4, true);
  AddNumber(model, "etOFF", "Knife offset, mm", 0.3, 2, true);
  AddNumber(model, "etUD", "Up/down time, sec", 0.15, 2, true);
  AddNumber(model, "etLD", "Tool speed (cm/s)", 20, 4, true);
  AddNumber(model, "etLU", "Tool up speed (cm/s)", 20, 4, true);
  AddNumber(model, "etLUD", "Up/down time, sec", 1, 2, true);

  TPMVariables& units = Options->Categories().AddCategory("Units")->Variables();
  units.AddVar("ecSpin", "Spin buttons", "0", pmdtBoolean);
  Options->SetLoading(false);
  Options->FullRefresh();
}

// Refused during an estimate, because the estimate reads the current list by reference and
// replacing the list would destroy it. A refused list is freed with the argument. Otherwise the
// old result is dropped with the old list, and the next activation estimates again.
bool TTime2026Fm::SetShapes(std::unique_ptr<TVexaShapes> shapes, bool collected) {
  if (FEstimating) return false;
  FShapes = std::move(shapes);
  FShapesCollected = collected;
  FEstimated = false;
  FResult = TTimeEstimateResult();
  return true;
}

void TTime2026Fm::ShowProcessing() {
  const std::string processing = TranslateText("Processing...");
  Options->GV("EditTime")->SetCaption(processing);
  Options->GV("EditEfficiency")->SetValueString(processing);
  Options->GV("etPrice")->SetValueFloat(0);
  // Called directly because setting the rows raises no change when they already hold these values.
  VariableChanged();
}

void TTime2026Fm::VariableChanged() {
  // Setting the price rows below raises OnVariableChanged, which leads back here; the flag ends
  // that recursion.
  if (FInVariableChanged) return;
  FInVariableChanged = true;
  // A preset may hold a choice beyond the list; it counts as its nearest entry.
  TPMVariable* method = Options->GV("CalcMethod");
  // For example 5 becomes 1 and -3 becomes 0. The correction is silent, so it neither raises an
  // event nor marks the row as edited.
  if (method->ValueInteger() < 0 || method->ValueInteger() > 1)
    method->SetValueSilent(std::int32_t{std::clamp(method->ValueInteger(), 0, 1)});
  const bool plotter = method->ValueInteger() == 0;
  for (const char* name : PlotterModelVariables) Options->GV(name)->SetVisible(plotter);
  for (const char* name : LaserModelVariables) Options->GV(name)->SetVisible(!plotter);
  // Only the price depends on the grid here. A changed model parameter does not reset FEstimated,
  // so it counts from the next Update on.
  const double price = TotalPrice(Options->GF("etCost"), FResult.T_total);
  Options->GV("etPrice")->SetValueFloat(price);
  Options->GV("EditPerHour")->SetValueString(PricePerSquareMetreText(price, FResult.T_area));
  FInVariableChanged = false;
}

// Runs on window activation, after Update and at the end of the command. Without a list, or while
// an estimate is running, it does nothing.
void TTime2026Fm::Activated() {
  if (FEstimating || !FShapes) return;
  if (!FEstimated) {
    // Set before the estimate starts, because processEvents below can deliver another activation
    // or a button click while it is running.
    FEstimating = true;
    Button1->setEnabled(false);
    // The parameters are taken from the grid once, before the run begins.
    const TTimeEstimateOptions options = TimeEstimateOptionsFromGrid(
        [this](const std::string& name) { return Options->GF(name); },
        [this](const std::string& name) { return Options->GI(name); });
    TEstimateProgress progress;
    progress.OnProgress = [this](int position) { ProgressBar1->setValue(position); };
    progress.OnProcessMessages = [] { QCoreApplication::processEvents(); };
    FResult = EstimateTimeAndCost(*FShapes, options, &progress, FShapesCollected);
    ProgressBar1->setValue(0);
    // From here on further activations only display the result, until SetShapes brings a new list.
    FEstimated = true;
    Button1->setEnabled(true);
    FEstimating = false;
  }
  DisplayResults();
}

void TTime2026Fm::DisplayResults() {
  const TTimeEstimateDisplay d = DisplayEstimate(FResult, Options->GF("etCost"));
  Options->GV("EditTime")->SetCaption(d.EditTime);
  TPMVariable* efficiency = Options->GV("EditEfficiency");
  efficiency->SetBackgroundColorCustom(d.EfficiencyRed);
  // The colour is set back as well, or a row that was red for one selection would stay red for the
  // next.
  efficiency->SetBackgroundColor(d.EfficiencyRed ? clRed : clPMWindow);
  efficiency->SetValueString(d.EditEfficiency);
  // The same text again raises no change; the price rows follow the new results in any case.
  VariableChanged();
  // Results are not the user's edits: no modified marks on them.
  for (const char* name : {"EditEfficiency", "EditPerHour", "etPrice"}) Options->GV(name)->SetModified(false);
}

void TTime2026Fm::UpdateEstimate() {
  // Checked before collecting, so the selection is not gathered just to be refused.
  if (FEstimating) return;
  // The window is active already when its button is pressed, so no activation event would start
  // the estimate.
  if (SetShapes(CollectSelection(this), true)) Activated();
}

bool TTime2026Fm::event(QEvent* event) {
  const bool handled = TVexaForm::event(event);
  // The form handles the event first. Returning to the window estimates a list that is still
  // waiting, such as the empty one left by the command.
  if (event->type() == QEvent::WindowActivate) Activated();
  return handled;
}

void TTime2026Fm::FormClose() {
  // Only the index is kept here; the values go into the section of the chosen preset.
  WriteIniInteger(TimeCostConfigFile(), "Presets", "Selected", Presets->ItemIndex());
  // Without a chosen preset there is no section to keep the values in.
  const std::string preset = Presets->SelectedSection();
  if (!preset.empty()) PersistControls(this, pmSave, TimeCostPresetFile(), preset);
}

void TimeCostCommand() {
  TTime2026Fm* window = Window();
  // The command can be called again from the events processed during an estimate.
  if (window && window->Estimating()) return;
  // Collected before a window is made, so an empty selection does not open one.
  std::unique_ptr<TVexaShapes> shapes = CollectSelection(window);
  if (shapes->ShapeCount() == 0) {
    // The list is replaced all the same: the next activation shows the empty result.
    if (window) window->SetShapes(std::move(shapes), true);
    return;
  }
  if (!window) {
    window = new TTime2026Fm;
    TranslateWindow(window);
    Window() = window;
  }
  // The order counts: SetShapes clears the old result first, so ShowProcessing calculates its
  // prices from an empty one and not from the previous selection.
  window->SetShapes(std::move(shapes), true);
  window->ShowProcessing();
  window->show();
  window->raise();
  // Called directly so that the estimate does not depend on an activation event, which may not
  // come if the window is active already. An event that does come later finds the result ready and
  // only displays it.
  window->Activated();
}

// Null before the first command that found shapes, and again once the window has been deleted.
TTime2026Fm* TimeCostWindow() { return Window(); }

}  // namespace vexa
