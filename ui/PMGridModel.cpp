// The option grid's model: categories, rows, value access and the framework switches.
#include "ui/PMGridModel.h"

#include <algorithm>

#include "platform/NumberText.h"

namespace vexa {

// Keeps the grid's categories and derives from them a flat, cached list of visible rows that row
// queries and the selection work on. Setters that affect the rows or their layout end in Changed,
// which drops the cache and, outside a batch or loading, calls ViewChanged; the next row query
// rebuilds the list. Setters that affect painting alone call Repaint. Values are looked up by
// variable name, in category order. DoVariableChanged applies the switches recognised by parts of
// a variable's name within one batch, then fires the event; FullRefresh does the same work for the
// whole grid after a silent load.
TPMCategory::TPMCategory(TPMGridModel* grid, int id)
    : FGrid(grid),
      FID(id),
      FName("Category" + std::to_string(id)),
      FCaption(FName),
      FVariables(this) {}

void TPMCategory::Changed() {
  if (FGrid) FGrid->Changed();
}

void TPMCategory::SetName(const std::string& v) {
  if (v == FName) return;
  FName = v;
  Changed();
}

void TPMCategory::SetCaption(const std::string& v) {
  if (v == FCaption) return;
  FCaption = v;
  Changed();
}

void TPMCategory::SetExpanded(bool v) {
  if (v == FExpanded) return;
  FExpanded = v;
  Changed();
  // Changed has already dropped the row list, so a handler that asks for rows sees the new state.
  // While loading, the state changes but no event fires.
  if (!FGrid || FGrid->Loading()) return;
  const auto& event = v ? FGrid->OnCategoryExpanded : FGrid->OnCategoryCollapsed;
  if (event) event(*FGrid, this);
}

void TPMCategory::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  Changed();
}

void TPMCategory::SetImageIndex(std::int32_t v) {
  if (v == FImageIndex) return;
  FImageIndex = v;
  Changed();
}

void TPMCategory::SetColor(TPMColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}

// Counts by each variable's own flag; a collapsed or hidden category still reports its variables.
int TPMCategory::VisibleVariableCount() const {
  int n = 0;
  for (int i = 0; i < FVariables.Count(); ++i)
    if (FVariables.Items(i)->Visible()) ++n;
  return n;
}

void TPMCategory::Enable() {
  for (int i = 0; i < FVariables.Count(); ++i) FVariables.Items(i)->SetEnabled(true);
}

void TPMCategory::Disable() {
  for (int i = 0; i < FVariables.Count(); ++i) FVariables.Items(i)->SetEnabled(false);
}

void TPMCategory::SaveVariablesToIni(const std::string& fileName, const std::string& section) {
  if (FGrid) FGrid->SaveVariablesToIni(fileName, section, this, nullptr);
}

void TPMCategory::LoadVariablesFromIni(const std::string& fileName, const std::string& section) {
  if (FGrid) FGrid->LoadVariablesFromIni(fileName, section, this, nullptr);
}

TPMCategory* TPMCategories::Add() {
  // The id is not reset by Clear: after two categories and a Clear, the next one has id 2 and the
  // name "Category2". Categories are held by pointer, so growing the list leaves earlier
  // TPMCategory pointers valid.
  FItems.push_back(std::make_unique<TPMCategory>(FGrid, FNextID++));
  if (FGrid) FGrid->Changed();
  return FItems.back().get();
}

TPMCategory* TPMCategories::AddCategory(const std::string& caption) {
  // Add and SetCaption each call Changed; wrap several additions in BeginUpdate and EndUpdate to
  // get one view update.
  TPMCategory* c = Add();
  c->SetCaption(caption);
  return c;
}

int TPMCategories::IndexOfCaption(const std::string& caption) const {
  return PMIndexOfNoCase(*this, caption, [](const TPMCategory& c) -> const std::string& { return c.Caption(); });
}

int TPMCategories::IndexOfName(const std::string& name) const {
  return PMIndexOfNoCase(*this, name, [](const TPMCategory& c) -> const std::string& { return c.Name(); });
}

TPMCategory* TPMCategories::FindByCaption(const std::string& caption) const {
  const int i = IndexOfCaption(caption);
  return i < 0 ? nullptr : Items(i);
}

TPMCategory* TPMCategories::FindByName(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? nullptr : Items(i);
}

// Destroys the categories with their variables, so pointers to either must not be kept across this
// call. The selection falls to -1 at the next row rebuild, without OnSelectionChange.
void TPMCategories::Clear() {
  FItems.clear();
  if (FGrid) FGrid->Changed();
}

void TPMColors::Set(TIndex i, TPMColor c) {
  if (FColors[i] == c) return;
  FColors[i] = c;
  if (FGrid) FGrid->Repaint();
}

TPMGridModel::TPMGridModel() : FCategories(this), FColors(this) {}

TPMGridModel::~TPMGridModel() = default;

void TPMGridModel::SetRowHeight(std::int32_t v) {
  // Limited before the comparison, so asking for 5 when the height is already 12 changes nothing.
  v = std::max(v, 12);
  if (v == FRowHeight) return;
  FRowHeight = v;
  Changed();
}

void TPMGridModel::SetCategoryHeight(std::int32_t v) {
  v = std::max(v, 12);
  if (v == FCategoryHeight) return;
  FCategoryHeight = v;
  Changed();
}

void TPMGridModel::SetIndent(std::int32_t v) {
  v = std::max(v, 0);
  if (v == FIndent) return;
  FIndent = v;
  Changed();
}

void TPMGridModel::SetSplitterPos(std::int32_t v) {
  if (v == FSplitterPos) return;
  // The splitter does not affect which rows exist, so the row list stays valid and a repaint is
  // enough.
  FSplitterPos = v;
  Repaint();
}

void TPMGridModel::SetShowGridLines(bool v) {
  if (v == FShowGridLines) return;
  FShowGridLines = v;
  Repaint();
}

void TPMGridModel::SetShowDescription(bool v) {
  if (v == FShowDescription) return;
  FShowDescription = v;
  Repaint();
}

void TPMGridModel::SetShowScrollBar(bool v) {
  if (v == FShowScrollBar) return;
  FShowScrollBar = v;
  Changed();
}

void TPMGridModel::SetReadOnly(bool v) {
  if (v == FReadOnly) return;
  FReadOnly = v;
  Repaint();
}

void TPMGridModel::SetImages(const TPMImageList* v) {
  if (v == FImages) return;
  FImages = v;
  Changed();
}

TPMVariable* TPMGridModel::FindVariable(const std::string& name) const {
  // When several categories hold the same name, the first category in order wins.
  for (int c = 0; c < FCategories.Count(); ++c)
    if (TPMVariable* v = FCategories.Items(c)->Variables().FindByName(name)) return v;
  return nullptr;
}

TPMVariable* TPMGridModel::FindVariableInCategory(const std::string& categoryName,
                                                  const std::string& variableName) const {
  TPMCategory* c = FCategories.FindByName(categoryName);
  return c ? c->Variables().FindByName(variableName) : nullptr;
}

TPMCategory* TPMGridModel::FindCategory(const std::string& name) const {
  for (int c = 0; c < FCategories.Count(); ++c)
    if (FCategories.Items(c)->Name() == name) return FCategories.Items(c);
  return nullptr;
}

namespace {

// The first variable named exactly name, or none.
TPMVariable* FindExact(const TPMCategories& categories, const std::string& name) {
  // Compares with case, unlike FindVariable: for a variable "Width", GetValue("width") returns the
  // default while SetValue("width", ...) finds it.
  for (int c = 0; c < categories.Count(); ++c) {
    const TPMVariables& vars = categories.Items(c)->Variables();
    for (int i = 0; i < vars.Count(); ++i)
      if (vars.Items(i)->Name() == name) return vars.Items(i);
  }
  return nullptr;
}

}  // namespace

std::string TPMGridModel::GetValue(const std::string& name, const std::string& def) const {
  const TPMVariable* v = FindExact(FCategories, name);
  return v ? v->ValueString() : def;
}

std::string TPMGridModel::GetValue(const std::string& categoryName, const std::string& variableName,
                                   const std::string& def) const {
  // Both names are matched without regard to case here, unlike in the overload that takes a single
  // name.
  const TPMVariable* v = FindVariableInCategory(categoryName, variableName);
  return v ? v->ValueString() : def;
}

double TPMGridModel::GetValueFloat(const std::string& name, double def) const {
  const TPMVariable* v = FindExact(FCategories, name);
  return v ? v->ValueFloat() : def;
}

std::int32_t TPMGridModel::GetValueInteger(const std::string& name, std::int32_t def) const {
  const TPMVariable* v = FindExact(FCategories, name);
  if (!v) return def;
  // A colour is read by parsing its text as a number. Text that does not parse gives 0, not def;
  // def is used when the variable is missing.
  if (v->DataType() != pmdtColor) return v->ValueInteger();
  int c = 0;
  return TextToInt(v->ValueString(), c) ? c : 0;
}

bool TPMGridModel::GetValueBoolean(const std::string& name, bool def) const {
  const TPMVariable* v = FindExact(FCategories, name);
  return v ? v->ValueBoolean() : def;
}

void TPMGridModel::SetValue(const std::string& name, const std::string& value) {
  // An unknown name is ignored; the overload with a category name creates what is missing.
  if (TPMVariable* v = FindVariable(name)) v->SetValueString(value);
}

void TPMGridModel::SetValue(const std::string& categoryName, const std::string& variableName,
                            const std::string& value) {
  TPMCategory* c = FCategories.FindByName(categoryName);
  if (!c) {
    // Add is used rather than AddCategory because the name must be set too: the next call finds
    // the category by name, and a default name would make it add another one.
    c = FCategories.Add();
    c->SetName(categoryName);
    c->SetCaption(categoryName);
  }
  if (TPMVariable* v = c->Variables().FindByName(variableName))
    v->SetValueString(value);
  else
    c->Variables().AddVar(variableName, variableName, value, pmdtString);
}

void TPMGridModel::SetValueFloat(const std::string& name, double x) {
  if (TPMVariable* v = FindVariable(name)) v->SetValueFloat(x);
}

bool TPMGridModel::SelectVariable(const std::string& categoryName, const std::string& variableName) {
  TPMVariable* v = FindVariableInCategory(categoryName, variableName);
  if (!v) return false;
  TPMCategory* c = v->Category();
  // Tested before expanding, so a refused request leaves the category as it was.
  if (!c->Visible() || !v->Visible()) return false;
  // A collapsed category has no variable rows, so it must be open before RowOfVariable can find
  // the row.
  c->SetExpanded(true);
  const int row = RowOfVariable(v);
  if (row < 0) return false;
  SetSelectedRow(row);
  return true;
}

void TPMGridModel::ClearModified() {
  ForEachVariable([](TPMVariable* v) { v->FModified = false; });
  Repaint();
}

void TPMGridModel::EndUpdate() {
  // Batches nest: after two BeginUpdate calls the first EndUpdate goes from 2 to 1 and does
  // nothing, the second reaches 0 and calls Changed. The test keeps a surplus EndUpdate from
  // driving the count below zero.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) Changed();
}

void TPMGridModel::Changed() {
  // Cleared before the early return, so row queries inside a batch or while loading still get
  // current rows; just the view notification is held back. SetLoading(false) does not make up for
  // it, so the caller must trigger the refresh.
  FRowsValid = false;
  if (FUpdateCount > 0 || FLoading) return;
  ViewChanged();
}

void TPMGridModel::RebuildRows() const {
  if (FRowsValid) return;
  FRows.clear();
  // Each visible category gives one row, followed by its visible variables if it is expanded. An
  // open category with three variables, one hidden, and then a collapsed one give four rows:
  // category, variable, variable, category.
  for (int c = 0; c < FCategories.Count(); ++c) {
    const TPMCategory* cat = FCategories.Items(c);
    if (!cat->Visible()) continue;
    FRows.push_back({rkCategory, c, -1});
    if (!cat->Expanded()) continue;
    for (int i = 0; i < cat->Variables().Count(); ++i)
      if (cat->Variables().Items(i)->Visible()) FRows.push_back({rkVariable, c, i});
  }
  FRowsValid = true;
  // An empty list gives last = -1, so the selection becomes -1 and the top row 0; the inner max
  // keeps the upper bound of clamp from falling below its lower one. The selection is kept as an
  // index, so after rows above it vanish it can denote another item, and no event tells of that.
  const int last = static_cast<int>(FRows.size()) - 1;
  FSelectedRow = std::min(FSelectedRow, last);
  FTopRow = std::clamp(FTopRow, 0, std::max(0, last));
}

int TPMGridModel::RowCount() const {
  RebuildRows();
  return static_cast<int>(FRows.size());
}

TPMRowKind TPMGridModel::RowKind(int row) const {
  RebuildRows();
  // An index out of range also reports rkCategory; use CategoryOfRow, which returns null then, to
  // tell the two apart.
  return (row >= 0 && row < static_cast<int>(FRows.size())) ? FRows[static_cast<std::size_t>(row)].Kind
                                                             : rkCategory;
}

TPMCategory* TPMGridModel::CategoryOfRow(int row) const {
  RebuildRows();
  if (row < 0 || row >= static_cast<int>(FRows.size())) return nullptr;
  return FCategories.Items(FRows[static_cast<std::size_t>(row)].CategoryIdx);
}

TPMVariable* TPMGridModel::VariableOfRow(int row) const {
  RebuildRows();
  if (row < 0 || row >= static_cast<int>(FRows.size())) return nullptr;
  const TPMRow& r = FRows[static_cast<std::size_t>(row)];
  // Null for a category row as well as for an index out of range, so SelectedVariable is null in
  // both cases.
  if (r.Kind != rkVariable) return nullptr;
  return FCategories.Items(r.CategoryIdx)->Variables().Items(r.VariableIdx);
}

int TPMGridModel::RowOfVariable(const TPMVariable* variable) const {
  RebuildRows();
  for (std::size_t i = 0; i < FRows.size(); ++i) {
    const TPMRow& r = FRows[i];
    // Matches by pointer, so equal names do not matter. Hidden variables and those in collapsed
    // categories have no row.
    if (r.Kind == rkVariable && FCategories.Items(r.CategoryIdx)->Variables().Items(r.VariableIdx) == variable)
      return static_cast<int>(i);
  }
  return -1;
}

void TPMGridModel::SetSelectedRow(int row) {
  // -1 clears the selection. RowCount rebuilds a stale list first, which may already lower
  // FSelectedRow before the comparison below.
  row = std::clamp(row, -1, RowCount() - 1);
  if (row == FSelectedRow) return;
  FSelectedRow = row;
  Repaint();
  DoSelectionChange();
}

void TPMGridModel::DoSelectionChange() {
  if (OnSelectionChange) OnSelectionChange(*this);
}

bool TPMGridModel::DoVariableChanging(TPMVariable* variable, const std::string& newValue) {
  // Without a handler the new value is accepted.
  bool allow = true;
  if (OnVariableChanging) OnVariableChanging(*this, variable, newValue, allow);
  return allow;
}

void TPMGridModel::ApplyUnits(const TPMVariable& unitVariable) {
  // The variable's integer value is an index into its Items2 list, and the text there names the
  // unit. A bad index or an unlisted name leaves row 0, the first table entry.
  int row = 0;
  const int index = unitVariable.ValueInteger();
  if (index >= 0 && index < static_cast<int>(unitVariable.Items2().size())) {
    const std::string& key = unitVariable.Items2()[static_cast<std::size_t>(index)];
    for (int i = 0; i < 11; ++i)
      if (key == UnitTable[i].Name) {
        row = i;
        break;
      }
  }
  const TPMUnit& unit = UnitTable[row];
  const std::string name(unit.Name);
  // The caption is the part before the first dot; a name without a dot is taken whole, since find
  // then returns npos.
  const std::string caption = name.substr(0, name.find('.'));
  ForEachVariable([&](TPMVariable* v) {
    // Other types, and floats with EnableToConvert off, keep their decimals, factor and caption.
    if (v->DataType() != pmdtFloat || !v->EnableToConvert()) return;
    v->SetDecimals(unit.Decimals);
    v->SetKoeff(1 / unit.Divisor);
    v->SetKoeffCaption(caption);
  });
}

void TPMGridModel::ApplySpin(const TPMVariable& spinVariable) {
  const bool show = spinVariable.ValueBoolean();
  ForEachVariable([&](TPMVariable* v) {
    if (v->DataType() == pmdtInteger || v->DataType() == pmdtFloat) v->SetShowSpinButtons(show);
  });
}

void TPMGridModel::ApplyDrawFill(const TPMVariable& fillVariable) {
  if (!FBezierView) return;
  const std::string text = fillVariable.ValueString();
  // The text is parsed twice with opposite second arguments. Just when both results agree does the
  // text itself decide; otherwise the preview keeps its setting.
  const bool fill = ParseBoolWord(text, true);
  if (fill == ParseBoolWord(text, false)) FBezierView->SetDrawFill(fill);
}

void TPMGridModel::DoVariableChanged(TPMVariable* variable) {
  // The switches may touch many variables; the batch merges their notifications into one.
  BeginUpdate();
  if (variable) {
    const std::string& name = variable->Name();
    // The parts are matched anywhere in the name and with case. The tests are independent, so a
    // name holding two of them runs both switches.
    if (name.find("ecUnits") != std::string::npos) ApplyUnits(*variable);
    if (name.find("ecSpin") != std::string::npos) ApplySpin(*variable);
    if (name.find("ecDrawFill") != std::string::npos) ApplyDrawFill(*variable);
    // A radio boolean that turns on clears the other radio booleans of its own category; one that
    // turns off leaves them alone, so a group may have none set.
    if (variable->DataType() == pmdtBoolean && variable->ValueBooleanType() == pmcbRadio &&
        variable->ValueBoolean()) {
      TPMVariables& vars = variable->Category()->Variables();
      for (int i = 0; i < vars.Count(); ++i) {
        TPMVariable* other = vars.Items(i);
        if (other != variable && other->DataType() == pmdtBoolean && other->ValueBooleanType() == pmcbRadio)
          other->SetValueSilent(false);
      }
    }
  }
  // Closed before the event, so the handler runs after the switches have taken effect and outside
  // this batch.
  EndUpdate();
  if (OnVariableChanged) OnVariableChanged(*this, variable);
}

void TPMGridModel::FullRefresh() {
  ForEachVariable([&](TPMVariable* v) {
    const std::string& name = v->Name();
    // Unlike in DoVariableChanged, these tests form a chain: a name with several parts runs the
    // first match alone.
    if (name.find("ecUnits") != std::string::npos)
      v->SetValueString("update");
    else if (name.find("ecSpin") != std::string::npos)
      ApplySpin(*v);
    else if (name.find("ecDrawFill") != std::string::npos)
      ApplyDrawFill(*v);
  });
  // A second pass, because a units switch late in the order can still change the decimals and
  // factor of a float that comes before it.
  ForEachVariable([](TPMVariable* v) { v->FValueString = v->ValueString(); });
  FRowsValid = false;
  RebuildRows();
  // Called directly rather than through Changed, so the view is updated even inside an open batch
  // or while loading.
  ViewChanged();
  // Last, so that modified marks left by the steps above are cleared too.
  ClearModified();
}

}  // namespace vexa
