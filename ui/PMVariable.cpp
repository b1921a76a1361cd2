// The option grid's variables: parsing, clamping, display texts and the change protocol.
#include "ui/PMVariable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "ui/PMGridModel.h"

namespace vexa {

// Keeps each value in a typed field beside a text copy, and turns one into the other. A setter
// clamps or parses the input, asks the grid for consent, stores, sets the modified flag, refreshes
// the text copy and then notifies. The silent setters skip the question, the flag and the event
// but still report a change to the grid. The grid is reached through collection and category; a
// variable outside a grid counts as loading, so its changes pass unasked and raise no event.
const TPMUnit UnitTable[11] = {
    {"mm", 1, 0},       {"M", 1000, 3},          {"inch", 25.4, 3},   {"CM", 10, 1},
    {"mm.mm", 1, 2},    {"mm.mmmm", 1, 4},       {"inch.iiii", 25.4, 5}, {"mm2", 1, 0},
    {"M2", 1000000, 3}, {"inch2", 645.16, 3},    {"CM2", 100, 1}};

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters stay intact.
std::string PMLower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string_view PMTrim(std::string_view s) {
  // The casts matter: where char is signed, UTF-8 bytes from 0x80 up would be negative and be cut
  // off as blanks. The result is a view into the caller's text and lives no longer than that.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

namespace {

// Lower case of the ASCII letters and of the Cyrillic letters the boolean words use.
std::string BoolWordLower(std::string_view s) {
  std::string r = PMLower(s);
  const std::pair<const char*, const char*> cyrillic[] = {{"Д", "д"}, {"А", "а"}, {"Н", "н"},
                                                          {"Е", "е"}, {"Т", "т"}};
  // Each of these letters takes two bytes in UTF-8 in both cases, so the length stays the same.
  // The search goes on because the replaced letter no longer matches.
  for (const auto& [upper, lower] : cyrillic)
    for (std::size_t at = r.find(upper); at != std::string::npos; at = r.find(upper, at)) r.replace(at, 2, lower);
  return r;
}

}  // namespace

// The whole trimmed text must be one of the words; "2" or "yes please" gives def.
bool ParseBoolWord(std::string_view text, bool def) {
  const std::string t = BoolWordLower(PMTrim(text));
  for (const char* w : {"1", "true", "yes", "да", "on"})
    if (t == w) return true;
  for (const char* w : {"0", "false", "no", "нет", "off"})
    if (t == w) return false;
  return def;
}

std::string FloatToFixedText(double v, int decimals) {
  // Infinity and NaN have no fixed decimals and would not survive the rounding below in a useful
  // form.
  if (!std::isfinite(v)) return FloatToIniText(v);
  // Ten significant digits first; more than ten whole digits go to the general form.
  char buf[40];
  // One digit before the point and nine after it make the ten. This also removes binary noise:
  // 0.30000000000000004 becomes 0.3.
  std::snprintf(buf, sizeof buf, "%.9e", v);
  const double rounded = std::strtod(buf, nullptr);
  // Tested after rounding, since that can add a digit: 9999999999.9 rounds to 10000000000 and
  // takes the general form.
  if (std::fabs(rounded) >= 1e10) return FloatToIniText(rounded);
  return FixedDecimalText(rounded, decimals);
}

std::string LineBreaksToEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A CR LF pair counts as one break; a lone CR or LF gives one escape as well.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string EscapesToLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end, or before another character, is copied as it is. Breaks come
    // back as CR LF whatever they were before.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TPMVariable::TPMVariable() : FName("Variable0") {}

// The collection and the ID stay the target's own, so it keeps its place in the grid. Values are
// copied raw, without clamping, question or change event; the grid hears of it once, at the end.
void TPMVariable::Assign(const TPMVariable& s) {
  if (&s == this) return;
  FName = s.FName;
  FValueString = s.FValueString;
  FValueBoolean = s.FValueBoolean;
  FValueInteger = s.FValueInteger;
  FValueFloat = s.FValueFloat;
  FKoeff = s.FKoeff;
  FKoeffCaption = s.FKoeffCaption;
  FDecimals = s.FDecimals;
  FCaption = s.FCaption;
  FRowHeight = s.FRowHeight;
  FDataType = s.FDataType;
  FValueBooleanType = s.FValueBooleanType;
  FDescription = s.FDescription;
  FEnabled = s.FEnabled;
  FVisible = s.FVisible;
  FItems = s.FItems;
  FItems2 = s.FItems2;
  FDataObject = s.FDataObject;
  FModified = s.FModified;
  FMinValue = s.FMinValue;
  FMaxValue = s.FMaxValue;
  FIncrement = s.FIncrement;
  FShowSpinButtons = s.FShowSpinButtons;
  FShowCaption = s.FShowCaption;
  FIndent = s.FIndent;
  FButtonWidth = s.FButtonWidth;
  FFontStyles = s.FFontStyles;
  FFontSize = s.FFontSize;
  FFontAlign = s.FFontAlign;
  FBackgroundColor = s.FBackgroundColor;
  FBackgroundColorCustom = s.FBackgroundColorCustom;
  FReadOnly = s.FReadOnly;
  FEnableToConvert = s.FEnableToConvert;
  // The picture is owned by its variable, so it is duplicated rather than shared.
  FPicture = s.FPicture ? std::make_unique<TPMPicture>(*s.FPicture) : nullptr;
  FImages = s.FImages;
  Changed();
}

std::string TPMVariable::DisplayName() const { return FName + " (" + FCaption + ")"; }

TPMCategory* TPMVariable::Category() const { return FCollection ? FCollection->Owner() : nullptr; }

TPMGridModel* TPMVariable::GetControl() const {
  TPMCategory* c = Category();
  return c ? c->Grid() : nullptr;
}

void TPMVariable::SaveVariablesToIni(const std::string& fileName, const std::string& section) {
  if (TPMGridModel* grid = GetControl()) grid->SaveVariablesToIni(fileName, section, nullptr, this);
}

void TPMVariable::LoadVariablesFromIni(const std::string& fileName, const std::string& section) {
  if (TPMGridModel* grid = GetControl()) grid->LoadVariablesFromIni(fileName, section, nullptr, this);
}

void TPMVariable::Changed() {
  if (TPMGridModel* grid = GetControl()) grid->Changed();
}

// True without a grid, which is why NotifyChanged may use GetControl() unchecked once this returns
// false.
bool TPMVariable::Loading() const {
  const TPMGridModel* grid = GetControl();
  return !grid || grid->Loading();
}

// The handler gets the proposed text while the old value is still in place; false makes the setter
// return with nothing stored.
bool TPMVariable::AskChanging(const std::string& newText) {
  TPMGridModel* grid = GetControl();
  return !grid || grid->Loading() || grid->DoVariableChanging(this, newText);
}

void TPMVariable::NotifyChanged() {
  Changed();
  if (!Loading()) GetControl()->DoVariableChanged(this);
}

double TPMVariable::Clamp(double v) const {
  // Equal limits mean no range, whatever their value.
  if (FMinValue == FMaxValue) return v;
  return std::max(FMinValue, std::min(FMaxValue, v));
}

std::int32_t TPMVariable::ClampInteger(double v) const {
  // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
  v = std::trunc(Clamp(v));
  // A range beyond 32 bits must not overflow the conversion.
  v = std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                 static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  return static_cast<std::int32_t>(v);
}

// The field holds the unconverted number. With a factor of 0.1 a stored 25 is shown as 2.5, and
// SetValueString divides "2.5" by 0.1 to get back to 25. A factor of 0 switches conversion off,
// which also avoids that division.
std::string TPMVariable::FloatText(double x) const {
  const double shown = (FEnableToConvert && FKoeff != 0) ? x * FKoeff : x;
  return FloatToFixedText(shown, FDecimals);
}

std::string TPMVariable::ValueString() const {
  switch (FDataType) {
    case pmdtInteger:
    case pmdtEnum:
      return std::to_string(FValueInteger);
    case pmdtFloat:
      return FloatText(FValueFloat);
    case pmdtBoolean:
      return FValueBoolean ? "1" : "0";
    default:
      return FValueString;
  }
}

void TPMVariable::SetValueString(const std::string& text) {
  if (text == FValueString) return;
  // Asks with the text as typed, before parsing and clamping, so the value stored may differ from
  // what the handler saw.
  if (!AskChanging(text)) return;
  switch (FDataType) {
    case pmdtInteger:
    case pmdtEnum: {
      // Starts from the current number, which unreadable text keeps as long as TextToInt leaves
      // parsed alone on failure.
      int parsed = FValueInteger;
      TextToInt(text, parsed);
      const std::int32_t v = ClampInteger(parsed);
      // Must be compared before RefreshValueString replaces the old text. With a range of 0 to 10
      // and a value of 10, typing "50" gives 10 again: the flag is cleared, yet NotifyChanged
      // still runs.
      FModified = std::to_string(v) != FValueString;
      FValueInteger = v;
      RefreshValueString();
      break;
    }
    case pmdtFloat: {
      std::string t = text;
      // Comma and point are both accepted, so "2,5" and "2.5" read the same.
      std::replace(t.begin(), t.end(), ',', PMDecimalSeparator);
      std::replace(t.begin(), t.end(), '.', PMDecimalSeparator);
      double number = 0;
      const bool readable = TextToFloat(t, number);
      double v = FValueFloat;
      // Unreadable text counts as 0 while conversion is on, but keeps the old value when it is
      // off.
      if (FEnableToConvert && FKoeff != 0)
        v = (readable ? number : 0) / FKoeff;
      else if (readable)
        v = number;
      // Dividing by a tiny factor can overflow to infinity; the old value then stays.
      if (!std::isfinite(v)) v = FValueFloat;
      v = Clamp(v);
      FModified = FloatToIniText(v) != FValueString;
      FValueFloat = v;
      RefreshValueString();
      break;
    }
    case pmdtBoolean: {
      // A word that is not recognised means false, not the old state.
      const bool b = ParseBoolWord(text, false);
      FModified = b != FValueBoolean;
      FValueBoolean = b;
      RefreshValueString();
      break;
    }
    default:
      FModified = text != FValueString;
      FValueString = text;
      break;
  }
  NotifyChanged();
}

void TPMVariable::SetValueInteger(std::int32_t v) {
  // Clamped before the comparison, so 50 in a range ending at 10 is no change when the value is 10
  // already, and nobody is asked.
  v = ClampInteger(v);
  if (v == FValueInteger) return;
  if (!AskChanging(std::to_string(v))) return;
  FValueInteger = v;
  FModified = true;
  RefreshValueString();
  NotifyChanged();
}

void TPMVariable::SetValueFloat(double x) {
  // NaN differs from everything, itself included, so it would pass the equality test below and be
  // stored.
  if (!std::isfinite(x)) return;
  x = Clamp(x);
  if (x == FValueFloat) return;
  if (!AskChanging(FloatText(x))) return;
  FValueFloat = x;
  FModified = true;
  RefreshValueString();
  NotifyChanged();
}

void TPMVariable::SetValueBoolean(bool b) {
  if (b == FValueBoolean) return;
  if (!AskChanging(b ? "1" : "0")) return;
  FValueBoolean = b;
  FModified = true;
  RefreshValueString();
  NotifyChanged();
}

TPMColor TPMVariable::AsColor() const {
  const std::string_view t = PMTrim(FValueString);
  // This form has red first: "#FF8000" gives red 255, green 128, blue 0. Other text is read as a
  // number and taken directly as the colour value; if that fails the result is 0.
  if (t.size() == 7 && t[0] == '#') {
    int rgb = 0;
    if (TextToInt("$" + std::string(t.substr(1)), rgb))
      return PMRGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
  }
  int v = 0;
  return TextToInt(t, v) ? static_cast<TPMColor>(v) : 0;
}

void TPMVariable::SetAsColor(TPMColor c) {
  char buf[16];
  // Writes the low 24 bits in the colour's own byte order, so AsColor reads the same number back
  // through its second branch. The change runs through SetValueString, with its question and
  // notification.
  std::snprintf(buf, sizeof buf, "$%.2x%.2x%.2x", (c >> 16) & 255u, (c >> 8) & 255u, c & 255u);
  SetValueString(buf);
}

void TPMVariable::SetValueSilent(const std::string& text) {
  if (text == FValueString) return;
  FValueString = text;
  RefreshValueString();
  Changed();
}

void TPMVariable::SetValueSilent(std::int32_t v) {
  // Compared before clamping, so an out-of-range number may end up storing the same value and
  // still report a change.
  if (v == FValueInteger) return;
  FValueInteger = ClampInteger(v);
  RefreshValueString();
  Changed();
}

void TPMVariable::SetValueSilent(double x) {
  if (x == FValueFloat || !std::isfinite(x)) return;
  FValueFloat = Clamp(x);
  RefreshValueString();
  Changed();
}

// Of the four overloads here a bare char pointer fits this one, since pointer to bool is a
// built-in conversion; text has to be passed as std::string.
void TPMVariable::SetValueSilent(bool b) {
  if (b == FValueBoolean) return;
  FValueBoolean = b;
  RefreshValueString();
  Changed();
}

const TPMPicture& TPMVariable::Picture() const {
  // One shared empty picture, so the reference stays valid for variables that have none.
  static const TPMPicture empty;
  return FPicture ? *FPicture : empty;
}

void TPMVariable::SetPicture(const TPMPicture& v) {
  if (!FPicture) FPicture = std::make_unique<TPMPicture>();
  if (*FPicture == v) return;
  *FPicture = v;
  Changed();
}

TPMVariable* TPMVariables::Add() {
  auto v = std::make_unique<TPMVariable>();
  v->FCollection = this;
  // The counter only moves forward, and Clear does not reset it, so default names are not handed
  // out twice.
  v->FID = FNextID++;
  v->FName = "Variable" + std::to_string(v->FID);
  if (TPMGridModel* grid = FOwner ? FOwner->Grid() : nullptr) v->FFontSize = grid->FontSize();
  FItems.push_back(std::move(v));
  if (TPMGridModel* grid = FOwner ? FOwner->Grid() : nullptr) grid->Changed();
  // The collection owns the variable. Each one is a separate heap object, so the pointer survives
  // later additions but not Clear.
  return FItems.back().get();
}

TPMVariable* TPMVariables::AddVar(const std::string& name, const std::string& caption,
                                  const std::string& value, TPMDataType dataType) {
  TPMVariable* v = Add();
  v->SetName(name);
  v->SetCaption(caption);
  // The type has to be set before the value, as SetValueString parses by type.
  v->SetDataType(dataType);
  v->SetValueString(value);
  return v;
}

int TPMVariables::IndexOfName(const std::string& name) const {
  return PMIndexOfNoCase(*this, name, [](const TPMVariable& v) -> const std::string& { return v.Name(); });
}

TPMVariable* TPMVariables::FindByName(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? nullptr : Items(i);
}

void TPMVariables::Clear() {
  // Destroys the variables, so pointers from Add or FindByName are dead by the time the grid is
  // told.
  FItems.clear();
  if (TPMGridModel* grid = FOwner ? FOwner->Grid() : nullptr) grid->Changed();
}

}  // namespace vexa
