// One typed value of the option grid: its fields, the rules by which texts are parsed, clamped
// and shown, and the owned list of variables of one category. Pure C++ (no window code).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

class TPMCategory;
class TPMGridModel;
class TPMVariables;

// Stored order: the ordinals are written by designers and read by tools.
enum TPMDataType {
  pmdtString,
  pmdtInteger,
  pmdtFloat,
  pmdtBoolean,
  pmdtEnum,
  pmdtColor,
  pmdtMemo,
  pmdtImage,
  pmdtCaption,
  pmdtButton
};
enum TPMValueBooleanType { pmcbCheck, pmcbRadio };
enum TPMRowKind { rkCategory, rkVariable };
enum TPMFontAlign { faLeft, faRight, faCenter };

// Font style bits of a variable.
enum TPMFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Colours as 0x00BBGGRR, red in the lowest byte.
using TPMColor = std::uint32_t;
constexpr TPMColor PMRGB(int r, int g, int b) {
  return static_cast<TPMColor>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
constexpr TPMColor clPMWindow = PMRGB(255, 255, 255);
constexpr TPMColor clPMWindowText = PMRGB(0, 0, 0);
constexpr TPMColor clPMGrayText = PMRGB(109, 109, 109);
constexpr TPMColor clPMNone = 0x1FFFFFFF;

// A small picture: Width x Height pixels, 0xAARRGGBB, row by row.
struct TPMPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool operator==(const TPMPicture&) const = default;
};

// Images of equal size, shown by index (category images, enum item images).
struct TPMImageList {
  int Width = 16;
  int Height = 16;
  std::vector<TPMPicture> Images;
  int Count() const { return static_cast<int>(Images.size()); }
};

// The decimal separator of this system's number texts.
constexpr char PMDecimalSeparator = '.';

// true for "1", "true", "yes", "да", "on"; false for "0", "false", "no", "нет", "off" (trimmed,
// any case); def for any other text.
bool ParseBoolWord(std::string_view text, bool def);
// v in fixed notation with decimals decimals, rounded to 10 significant digits first; values of
// more than 10 integer digits in exponent form.
std::string FloatToFixedText(double v, int decimals);
// Line breaks (CR LF, and a lone CR or LF) as the two characters backslash and "n", and back as CR LF.
std::string LineBreaksToEscapes(std::string_view text);
std::string EscapesToLineBreaks(std::string_view text);

// One row of the unit table of "ecUnits": internal value = display value x Divisor.
struct TPMUnit {
  const char* Name;
  double Divisor;
  int Decimals;
};
extern const TPMUnit UnitTable[11];

// One named, typed value. Owned by a TPMVariables collection (the category's list).
class TPMVariable {
 public:
  // A free variable (no collection): the defaults, name "Variable0".
  TPMVariable();
  TPMVariable(const TPMVariable&) = delete;
  TPMVariable& operator=(const TPMVariable&) = delete;

  // Copies every property, the item lists and the picture.
  void Assign(const TPMVariable& source);
  // Name + " (" + Caption + ")".
  std::string DisplayName() const;
  // The collection ID the default name was made from.
  int ID() const { return FID; }

  const std::string& Name() const { return FName; }
  void SetName(const std::string& v) { Set(FName, v); }
  // The display text (see the type rules); the stored text for texts.
  std::string ValueString() const;
  // The general setter: parses by type, clamps, asks OnVariableChanging, fires OnVariableChanged.
  void SetValueString(const std::string& text);
  bool ValueBoolean() const { return FValueBoolean; }
  void SetValueBoolean(bool b);
  std::int32_t ValueInteger() const { return FValueInteger; }
  void SetValueInteger(std::int32_t v);
  // Internal units (millimetres).
  double ValueFloat() const { return FValueFloat; }
  void SetValueFloat(double x);
  void SetAsInteger(std::int32_t v) { SetValueInteger(v); }
  void SetAsFloat(double x) { SetValueFloat(x); }
  void SetAsBoolean(bool b) { SetValueBoolean(b); }
  // The value as a colour 0x00BBGGRR ("$bbggrr", "#rrggbb", a decimal number; 0 when unreadable).
  TPMColor AsColor() const;
  // Writes "$bbggrr" through the general setter.
  void SetAsColor(TPMColor c);
  // Loading: store without events, Modified or parsing (numbers clamped).
  void SetValueSilent(const std::string& text);
  void SetValueSilent(std::int32_t v);
  void SetValueSilent(double x);
  void SetValueSilent(bool b);

  double Koeff() const { return FKoeff; }
  void SetKoeff(double v) { SetShown(FKoeff, v); }
  const std::string& KoeffCaption() const { return FKoeffCaption; }
  void SetKoeffCaption(const std::string& v) { Set(FKoeffCaption, v); }
  std::int32_t Decimals() const { return FDecimals; }
  void SetDecimals(std::int32_t v) { SetShown(FDecimals, v); }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { Set(FCaption, v); }
  // Unscaled pixels, never below 12.
  std::int32_t RowHeight() const { return FRowHeight; }
  void SetRowHeight(std::int32_t v) { Set(FRowHeight, v < 12 ? 12 : v); }
  TPMDataType DataType() const { return FDataType; }
  void SetDataType(TPMDataType v) { Set(FDataType, v); }
  TPMValueBooleanType ValueBooleanType() const { return FValueBooleanType; }
  void SetValueBooleanType(TPMValueBooleanType v) { Set(FValueBooleanType, v); }
  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& v) { Set(FDescription, v); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { Set(FEnabled, v); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { Set(FVisible, v); }
  // Display names of an enum.
  const std::vector<std::string>& Items() const { return FItems; }
  void SetItems(const std::vector<std::string>& v) { Set(FItems, v); }
  // Second list: the unit keys of "ecUnits".
  const std::vector<std::string>& Items2() const { return FItems2; }
  void SetItems2(const std::vector<std::string>& v) { Set(FItems2, v); }
  // Not owned, not stored.
  void* DataObject() const { return FDataObject; }
  void SetDataObject(void* v) { FDataObject = v; }
  bool Modified() const { return FModified; }
  void SetModified(bool v) { Set(FModified, v); }
  // Equal values mean no range.
  double MinValue() const { return FMinValue; }
  void SetMinValue(double v) { Set(FMinValue, v); }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double v) { Set(FMaxValue, v); }
  // Spin step; for radio booleans also the group number.
  double Increment() const { return FIncrement; }
  void SetIncrement(double v) { Set(FIncrement, v); }
  bool ShowSpinButtons() const { return FShowSpinButtons; }
  void SetShowSpinButtons(bool v) { Set(FShowSpinButtons, v); }
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool v) { Set(FShowCaption, v); }
  std::int32_t Indent() const { return FIndent; }
  void SetIndent(std::int32_t v) { Set(FIndent, v < 0 ? 0 : v); }
  std::int32_t ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(std::int32_t v) { Set(FButtonWidth, v < 0 ? 0 : v); }
  // TPMFontStyle bits.
  std::uint8_t FontStyles() const { return FFontStyles; }
  void SetFontStyles(std::uint8_t v) { Set(FFontStyles, v); }
  // Points.
  std::int32_t FontSize() const { return FFontSize; }
  void SetFontSize(std::int32_t v) { Set(FFontSize, v); }
  TPMFontAlign FontAlign() const { return FFontAlign; }
  void SetFontAlign(TPMFontAlign v) { Set(FFontAlign, v); }
  TPMColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TPMColor v) { Set(FBackgroundColor, v); }
  bool BackgroundColorCustom() const { return FBackgroundColorCustom; }
  void SetBackgroundColorCustom(bool v) { Set(FBackgroundColorCustom, v); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { Set(FReadOnly, v); }
  // Takes part in unit switching.
  bool EnableToConvert() const { return FEnableToConvert; }
  void SetEnableToConvert(bool v) { SetShown(FEnableToConvert, v); }
  // The owned picture, created on first use.
  const TPMPicture& Picture() const;
  void SetPicture(const TPMPicture& v);
  bool HasPicture() const { return FPicture && !FPicture->Empty(); }
  // A reference; not owned.
  const TPMImageList* Images() const { return FImages; }
  void SetImages(const TPMImageList* v) { Set(FImages, v); }

  // The grid's INI operations limited to this variable (nothing without a grid).
  void SaveVariablesToIni(const std::string& fileName, const std::string& section);
  void LoadVariablesFromIni(const std::string& fileName, const std::string& section);

  // The owning category, or none.
  TPMCategory* Category() const;
  // The owning grid, or none.
  TPMGridModel* GetControl() const;

 private:
  friend class TPMVariables;
  friend class TPMGridModel;
  template <typename T>
  void Set(T& field, const T& v) {
    if (field == v) return;
    field = v;
    Changed();
  }
  // A setter of what the display text depends on: a stored text that showed the value is
  // renewed, so that the shown text is never read as a new value (nor a typed one as no change).
  template <typename T>
  void SetShown(T& field, const T& v) {
    if (field == v) return;
    const bool shown = FValueString == ValueString();
    field = v;
    if (shown) RefreshValueString();
    Changed();
  }
  // Reports a change to the grid, which lays out its rows again before the next use.
  void Changed();
  // Limited to the range when one is set.
  double Clamp(double v) const;
  std::int32_t ClampInteger(double v) const;
  // The stored text refreshed from the value.
  void RefreshValueString() { FValueString = ValueString(); }
  bool Loading() const;
  bool AskChanging(const std::string& newText);
  void NotifyChanged();
  // Display text of a float value.
  std::string FloatText(double x) const;

  TPMVariables* FCollection = nullptr;
  int FID = 0;
  std::string FName;
  std::string FValueString;
  bool FValueBoolean = false;
  std::int32_t FValueInteger = 0;
  double FValueFloat = 0;
  double FKoeff = 1.0;
  std::string FKoeffCaption;
  std::int32_t FDecimals = 2;
  std::string FCaption;
  std::int32_t FRowHeight = 20;
  TPMDataType FDataType = pmdtFloat;
  TPMValueBooleanType FValueBooleanType = pmcbCheck;
  std::string FDescription;
  bool FEnabled = true;
  bool FVisible = true;
  std::vector<std::string> FItems;
  std::vector<std::string> FItems2;
  void* FDataObject = nullptr;
  bool FModified = false;
  double FMinValue = 0;
  double FMaxValue = 0;
  double FIncrement = 1.0;
  bool FShowSpinButtons = false;
  bool FShowCaption = true;
  std::int32_t FIndent = 0;
  std::int32_t FButtonWidth = 120;
  std::uint8_t FFontStyles = 0;
  std::int32_t FFontSize = 8;
  TPMFontAlign FFontAlign = faLeft;
  TPMColor FBackgroundColor = clPMWindow;
  bool FBackgroundColorCustom = false;
  bool FReadOnly = false;
  bool FEnableToConvert = false;
  std::unique_ptr<TPMPicture> FPicture;
  const TPMImageList* FImages = nullptr;
};

// The owned variables of one category.
class TPMVariables {
 public:
  explicit TPMVariables(TPMCategory* owner) : FOwner(owner) {}
  TPMVariables(const TPMVariables&) = delete;
  TPMVariables& operator=(const TPMVariables&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TPMVariable* Items(int i) const { return FItems[static_cast<std::size_t>(i)].get(); }
  // A new variable with the defaults; the grid is told.
  TPMVariable* Add();
  // Name, caption and data type, then the value through the general setter (parsed by type).
  TPMVariable* AddVar(const std::string& name, const std::string& caption, const std::string& value,
                      TPMDataType dataType);
  // Names compared without regard to case; -1 when absent.
  int IndexOfName(const std::string& name) const;
  TPMVariable* FindByName(const std::string& name) const;
  void Clear();
  TPMCategory* Owner() const { return FOwner; }

 private:
  friend class TPMVariable;
  TPMCategory* FOwner;
  int FNextID = 0;
  std::vector<std::unique_ptr<TPMVariable>> FItems;
};

// Lower-case ASCII copy, for names compared without regard to case.
std::string PMLower(std::string_view s);
// s without blanks and control characters at its ends.
std::string_view PMTrim(std::string_view s);

// Index of the first of items (Count() and Items(i)) whose text(item) matches wanted without
// regard to case; -1 when absent.
template <typename Items, typename Text>
int PMIndexOfNoCase(const Items& items, const std::string& wanted, Text text) {
  const std::string key = PMLower(wanted);
  for (int i = 0; i < items.Count(); ++i)
    if (PMLower(text(*items.Items(i))) == key) return i;
  return -1;
}

}  // namespace vexa
