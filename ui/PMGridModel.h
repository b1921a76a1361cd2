// The option grid's data model: categories of variables, the row list, value access by name,
// the unit, spin and fill switches, and the two storage forms (an INI section, a text stream).
// Pure C++; the window (TPMProjectManager) derives from it and paints it.
#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "geometry/VexaError.h"
#include "ui/PMVariable.h"

namespace vexa {

class TCustomIniFile;
class TPMGridModel;

// An argument a grid operation cannot work with (an empty INI section name).
class EPMArgumentError : public EVexaError {
 public:
  using EVexaError::EVexaError;
};

// One collapsible group of variables. Owned by TPMCategories.
class TPMCategory {
 public:
  TPMCategory(TPMGridModel* grid, int id);
  TPMCategory(const TPMCategory&) = delete;
  TPMCategory& operator=(const TPMCategory&) = delete;

  int ID() const { return FID; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& v);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  TPMVariables& Variables() { return FVariables; }
  const TPMVariables& Variables() const { return FVariables; }
  bool Expanded() const { return FExpanded; }
  // Fires OnCategoryExpanded / OnCategoryCollapsed on a change (not while loading).
  void SetExpanded(bool v);
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  std::int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(std::int32_t v);
  // clPMNone: the grid's category colours.
  TPMColor Color() const { return FColor; }
  void SetColor(TPMColor v);
  std::int32_t TagValue() const { return FTagValue; }
  void SetTagValue(std::int32_t v) { FTagValue = v; }
  int VisibleVariableCount() const;
  void Expand() { SetExpanded(true); }
  void Collapse() { SetExpanded(false); }
  // Enabled of every variable.
  void Enable();
  void Disable();
  // The grid's INI operations limited to this category.
  void SaveVariablesToIni(const std::string& fileName, const std::string& section);
  void LoadVariablesFromIni(const std::string& fileName, const std::string& section);
  TPMGridModel* Grid() const { return FGrid; }

 private:
  void Changed();
  TPMGridModel* FGrid;
  int FID;
  std::string FName;
  std::string FCaption;
  TPMVariables FVariables;
  bool FExpanded = true;
  bool FVisible = true;
  std::int32_t FImageIndex = -1;
  TPMColor FColor = clPMNone;
  std::int32_t FTagValue = 0;
};

// The owned categories of a grid.
class TPMCategories {
 public:
  explicit TPMCategories(TPMGridModel* grid) : FGrid(grid) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  TPMCategory* Items(int i) const { return FItems[static_cast<std::size_t>(i)].get(); }
  TPMCategory* Add();
  // Sets the caption only; the name keeps its default.
  TPMCategory* AddCategory(const std::string& caption);
  // Both without regard to case; -1 when absent.
  int IndexOfCaption(const std::string& caption) const;
  int IndexOfName(const std::string& name) const;
  TPMCategory* FindByCaption(const std::string& caption) const;
  TPMCategory* FindByName(const std::string& name) const;
  void Clear();

 private:
  TPMGridModel* FGrid;
  int FNextID = 0;
  std::vector<std::unique_ptr<TPMCategory>> FItems;
};

// The grid's colours; every change repaints.
class TPMColors {
 public:
  enum TIndex {
    Background,
    CategoryFrom,
    CategoryTo,
    CategoryText,
    GridLine,
    SelectionFrom,
    SelectionTo,
    SelectionText,
    NameText,
    ValueText,
    ReadOnlyText,
    ModifiedMark,
    Splitter,
    DescriptionText
  };
  explicit TPMColors(TPMGridModel* grid) : FGrid(grid) {}
  TPMColor Get(TIndex i) const { return FColors[i]; }
  void Set(TIndex i, TPMColor c);

 private:
  TPMGridModel* FGrid;
  std::array<TPMColor, 14> FColors{clPMWindow,         PMRGB(232, 239, 245), PMRGB(200, 214, 226),
                                   PMRGB(16, 48, 80),  PMRGB(232, 232, 232), PMRGB(192, 224, 247),
                                   PMRGB(148, 200, 239), PMRGB(0, 0, 0),     clPMWindowText,
                                   PMRGB(0, 0, 128),   clPMGrayText,         PMRGB(255, 128, 0),
                                   PMRGB(208, 208, 208), clPMGrayText};
};

// One row of the painted list.
struct TPMRow {
  TPMRowKind Kind = rkCategory;
  std::int32_t CategoryIdx = 0;
  std::int32_t VariableIdx = -1;  // -1 for a category row
};

// The part of a fill switch ("ecDrawFill") the grid drives.
class TPMFillTarget {
 public:
  virtual ~TPMFillTarget() = default;
  virtual void SetDrawFill(bool v) = 0;
};

// The model of the option grid. The window derives from it and overrides the hooks.
class TPMGridModel {
 public:
  using TPMVariableEvent = std::function<void(TPMGridModel&, TPMVariable*)>;
  // allow is true on entry; clearing it refuses the new value.
  using TPMVariableChangingEvent =
      std::function<void(TPMGridModel&, TPMVariable*, const std::string& newValue, bool& allow)>;
  using TPMCategoryEvent = std::function<void(TPMGridModel&, TPMCategory*)>;
  using TPMNotifyEvent = std::function<void(TPMGridModel&)>;

  TPMGridModel();
  virtual ~TPMGridModel();
  TPMGridModel(const TPMGridModel&) = delete;
  TPMGridModel& operator=(const TPMGridModel&) = delete;

  // The component name, the prefix of the INI keys.
  virtual std::string GridName() const { return FName; }
  void SetGridName(const std::string& v) { FName = v; }

  TPMCategories& Categories() { return FCategories; }
  const TPMCategories& Categories() const { return FCategories; }
  TPMColors& Colors() { return FColors; }
  const TPMColors& Colors() const { return FColors; }
  // Pixels, already scaled; never below 12.
  std::int32_t RowHeight() const { return FRowHeight; }
  void SetRowHeight(std::int32_t v);
  std::int32_t CategoryHeight() const { return FCategoryHeight; }
  void SetCategoryHeight(std::int32_t v);
  std::int32_t Indent() const { return FIndent; }
  void SetIndent(std::int32_t v);
  // Pixels from the left edge, already scaled.
  std::int32_t SplitterPos() const { return FSplitterPos; }
  virtual void SetSplitterPos(std::int32_t v);
  bool ShowGridLines() const { return FShowGridLines; }
  void SetShowGridLines(bool v);
  bool ShowDescription() const { return FShowDescription; }
  void SetShowDescription(bool v);
  bool ShowScrollBar() const { return FShowScrollBar; }
  void SetShowScrollBar(bool v);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);
  const TPMImageList* Images() const { return FImages; }
  void SetImages(const TPMImageList* v);
  // The linked preview whose fill display "ecDrawFill" switches; not owned.
  TPMFillTarget* BezierView() const { return FBezierView; }
  void SetBezierView(TPMFillTarget* v) { FBezierView = v; }
  // Points; new variables take it.
  std::int32_t FontSize() const { return FFontSize; }
  void SetFontSize(std::int32_t v) { FFontSize = v; }
  double ScaleFactor() const { return FScaleFactor; }
  // While the designed lists are filled: no events, no after-change processing.
  bool Loading() const { return FLoading; }
  void SetLoading(bool v) { FLoading = v; }

  // Value access. GV, FindVariable: names without regard to case.
  TPMVariable* FindVariable(const std::string& name) const;
  TPMVariable* GV(const std::string& name) const { return FindVariable(name); }
  TPMVariable* FindVariableInCategory(const std::string& categoryName, const std::string& variableName) const;
  // Exact, case-sensitive.
  TPMCategory* FindCategory(const std::string& name) const;
  // Exact names; def when none matches.
  std::string GetValue(const std::string& name, const std::string& def) const;
  std::string GetValue(const std::string& categoryName, const std::string& variableName,
                       const std::string& def) const;
  double GetValueFloat(const std::string& name, double def) const;
  std::int32_t GetValueInteger(const std::string& name, std::int32_t def) const;
  bool GetValueBoolean(const std::string& name, bool def) const;
  double GF(const std::string& name, double def = 0) const { return GetValueFloat(name, def); }
  std::int32_t GI(const std::string& name, std::int32_t def = 0) const { return GetValueInteger(name, def); }
  bool GB(const std::string& name, bool def = false) const { return GetValueBoolean(name, def); }
  void SetValue(const std::string& name, const std::string& value);
  // Adds the category and the variable (a text) when missing.
  void SetValue(const std::string& categoryName, const std::string& variableName, const std::string& value);
  void SetValueFloat(const std::string& name, double x);
  // Expands the category when needed and selects the row; false when not found or not visible.
  bool SelectVariable(const std::string& categoryName, const std::string& variableName);
  void ClearModified();

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // The rows are invalid; recomputed and repainted unless batched or loading.
  void Changed();
  // After values were loaded silently: applies the switches and refreshes every text.
  void FullRefresh();

  // Rows (rebuilt on demand).
  int RowCount() const;
  TPMRowKind RowKind(int row) const;
  TPMCategory* CategoryOfRow(int row) const;
  TPMVariable* VariableOfRow(int row) const;
  // -1 when the variable is not shown.
  int RowOfVariable(const TPMVariable* variable) const;
  int SelectedRow() const { return FSelectedRow; }
  virtual void SetSelectedRow(int row);
  TPMVariable* SelectedVariable() const { return VariableOfRow(FSelectedRow); }
  TPMCategory* SelectedCategory() const { return CategoryOfRow(FSelectedRow); }

  // INI section storage; category and variable null mean all. An empty section raises
  // EPMArgumentError. The file keeps every other line.
  void SaveVariablesToIni(const std::string& fileName, const std::string& section,
                          TPMCategory* category = nullptr, TPMVariable* variable = nullptr);
  void LoadVariablesFromIni(const std::string& fileName, const std::string& section,
                            TPMCategory* category = nullptr, TPMVariable* variable = nullptr);
  // The same keys through an open INI file (the caller writes it back).
  void SaveVariablesTo(TCustomIniFile& ini, const std::string& section, TPMCategory* category,
                       TPMVariable* variable);
  void LoadVariablesFrom(const TCustomIniFile& ini, const std::string& section, TPMCategory* category,
                         TPMVariable* variable);
  // The window-state form under the control's name: the splitter at 100 % of scalePercent, each
  // category's expanded key (once per variable), every variable with captions included.
  void SaveControlState(TCustomIniFile& ini, const std::string& section, const std::string& name, int scalePercent);
  // Reads that form silently (the category events fire) and ends with FullRefresh.
  void LoadControlState(const TCustomIniFile& ini, const std::string& section, const std::string& name,
                        int scalePercent);
  // The text stream "; PMPROJECTMANAGER-1": UTF-8 with byte-order mark, CR LF lines.
  void SaveToStream(std::ostream& stream) const;
  // Replaces every category by the stream's categories of text variables.
  void LoadFromStream(std::istream& stream);
  // Written atomically; false when the file could not be written (the old one stays).
  bool SaveToFile(const std::string& fileName) const;
  // False when the file could not be read (nothing changes then).
  bool LoadFromFile(const std::string& fileName);

  // Events.
  TPMVariableChangingEvent OnVariableChanging;
  TPMVariableEvent OnVariableChanged;
  TPMNotifyEvent OnSelectionChange;
  TPMCategoryEvent OnCategoryExpanded;
  TPMCategoryEvent OnCategoryCollapsed;
  TPMVariableEvent OnDblClickVariable;
  TPMVariableEvent OnButtonClick;

  // Runs the switches and OnVariableChanged (variable may be null).
  virtual void DoVariableChanged(TPMVariable* variable);
  // False when OnVariableChanging refuses newValue.
  virtual bool DoVariableChanging(TPMVariable* variable, const std::string& newValue);
  virtual void DoSelectionChange();

 protected:
  // The window's part of Changed: splitter minimum, scroll bar, repaint.
  virtual void ViewChanged() {}
  // Repaint only.
  virtual void Repaint() {}
  void SetScaleFactorValue(double v) { FScaleFactor = v; }
  void RebuildRows() const;
  // Every variable, in category order.
  template <typename F>
  void ForEachVariable(F&& f) const {
    for (int c = 0; c < FCategories.Count(); ++c) {
      TPMVariables& vars = FCategories.Items(c)->Variables();
      for (int v = 0; v < vars.Count(); ++v) f(vars.Items(v));
    }
  }
  mutable int FSelectedRow = -1;
  mutable int FTopRow = 0;

 private:
  friend class TPMVariable;
  friend class TPMCategory;
  friend class TPMColors;
  void ApplyUnits(const TPMVariable& unitVariable);
  void ApplySpin(const TPMVariable& spinVariable);
  void ApplyDrawFill(const TPMVariable& fillVariable);

  std::string FName = "PMProjectManager1";
  TPMCategories FCategories;
  TPMColors FColors;
  std::int32_t FRowHeight = 20;
  std::int32_t FCategoryHeight = 24;
  std::int32_t FIndent = 18;
  std::int32_t FSplitterPos = 160;
  bool FShowGridLines = true;
  bool FShowDescription = true;
  bool FShowScrollBar = true;
  bool FReadOnly = false;
  const TPMImageList* FImages = nullptr;
  TPMFillTarget* FBezierView = nullptr;
  std::int32_t FFontSize = 8;
  double FScaleFactor = 1.0;
  bool FLoading = false;
  int FUpdateCount = 0;
  mutable std::vector<TPMRow> FRows;
  mutable bool FRowsValid = false;
};

}  // namespace vexa
