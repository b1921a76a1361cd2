// The option grid's two storage forms: keys of one INI section, and the plain text stream.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "ui/PMGridModel.h"

namespace vexa {

namespace {

// Writes the grid's state to an INI section or a text stream and reads it back. The INI functions
// walk the categories in order and hand each variable to WriteVariable or ReadVariable, which
// choose the form by data type; loading sets values silently within a batch and must end with
// FullRefresh, which applies the switches and renews the texts. The functions taking a file name
// wrap those taking an open INI file. The stream form instead rebuilds the categories from
// scratch, with text variables alone.
const char* const EmptySectionText = "Имя секции INI не может быть пустым";
// Starts with a semicolon, so LoadFromStream skips it like any comment line; the signature is not
// checked on reading.
const char* const StreamSignature = "; PMPROJECTMANAGER-1";

void CheckSection(const std::string& section) {
  // A name made of blanks counts as empty. The trimmed text serves this test alone; the section is
  // used as given.
  if (PMTrim(section).empty()) throw EPMArgumentError(EmptySectionText);
}

std::string ExpandedKey(const std::string& gridName, const TPMCategory& c) {
  // Built from the category's name, not its caption, as in "PMProjectManager1.Category0.Expanded".
  // Variable keys carry neither grid nor category name, so variables of the same name in two
  // categories share one key and the last one written stays.
  return gridName + "." + c.Name() + ".Expanded";
}

// One variable's key: integers and enums as integers, floats in internal units, booleans as
// "1"/"0", every other type as its display text with line breaks as backslash-n.
void WriteVariable(TCustomIniFile& ini, const std::string& section, const TPMVariable& v) {
  switch (v.DataType()) {
    case pmdtInteger:
    case pmdtEnum:
      ini.WriteInteger(section, v.Name(), v.ValueInteger());
      break;
    case pmdtFloat:
      ini.WriteFloat(section, v.Name(), v.ValueFloat());
      break;
    case pmdtBoolean:
      ini.WriteBool(section, v.Name(), v.ValueBoolean());
      break;
    default:
      // An INI value occupies one line, so line breaks must be escaped.
      ini.WriteString(section, v.Name(), LineBreaksToEscapes(v.ValueString()));
      break;
  }
}

// Reads one variable silently; a missing key or a text that is no number keeps the value.
void ReadVariable(const TCustomIniFile& ini, const std::string& section, TPMVariable& v) {
  switch (v.DataType()) {
    case pmdtInteger:
    case pmdtEnum:
      // The current value is passed as the default, so a missing key sets the variable to what it
      // already holds.
      v.SetValueSilent(static_cast<std::int32_t>(ini.ReadInteger(section, v.Name(), v.ValueInteger())));
      break;
    case pmdtFloat:
      v.SetValueSilent(ini.ReadFloat(section, v.Name(), v.ValueFloat()));
      break;
    case pmdtBoolean:
      v.SetValueSilent(ini.ReadBool(section, v.Name(), v.ValueBoolean()));
      break;
    default:
      // Checked first so that a missing key keeps the text, while a key stored with no text clears
      // it.
      if (ini.ValueExists(section, v.Name()))
        v.SetValueSilent(EscapesToLineBreaks(ini.ReadString(section, v.Name(), std::string())));
      break;
  }
}

// The stored scale in percent; values that would divide by zero count as 100.
int UsableScale(int percent) { return percent > 0 ? percent : 100; }

}  // namespace

void TPMGridModel::SaveVariablesTo(TCustomIniFile& ini, const std::string& section, TPMCategory* category,
                                   TPMVariable* variable) {
  CheckSection(section);
  // No dot stands between the two parts: "PMProjectManager1SplitterPos". The position is written
  // in raw pixels, whereas SaveControlState converts it to 100 %.
  ini.WriteInteger(section, GridName() + "SplitterPos", FSplitterPos);
  for (int c = 0; c < FCategories.Count(); ++c) {
    TPMCategory* cat = FCategories.Items(c);
    if (category && cat != category) continue;
    // Written even when a single variable is asked for; without a category filter, this covers
    // every category.
    ini.WriteBool(section, ExpandedKey(GridName(), *cat), cat->Expanded());
    for (int i = 0; i < cat->Variables().Count(); ++i) {
      const TPMVariable* v = cat->Variables().Items(i);
      if (variable && v != variable) continue;
      if (v->DataType() != pmdtCaption) WriteVariable(ini, section, *v);
    }
  }
}

void TPMGridModel::LoadVariablesFrom(const TCustomIniFile& ini, const std::string& section,
                                     TPMCategory* category, TPMVariable* variable) {
  CheckSection(section);
  // The batch keeps each SetExpanded from updating the view; the expand and collapse events still
  // fire unless the grid is loading.
  BeginUpdate();
  SetSplitterPos(ini.ReadInteger(section, GridName() + "SplitterPos", FSplitterPos));
  for (int c = 0; c < FCategories.Count(); ++c) {
    TPMCategory* cat = FCategories.Items(c);
    if (category && cat != category) continue;
    cat->SetExpanded(ini.ReadBool(section, ExpandedKey(GridName(), *cat), cat->Expanded()));
    for (int i = 0; i < cat->Variables().Count(); ++i) {
      TPMVariable* v = cat->Variables().Items(i);
      if (variable && v != variable) continue;
      ReadVariable(ini, section, *v);
    }
  }
  EndUpdate();
  // ReadVariable sets values silently, so units, spin and fill switches take effect here. This
  // also clears every modified mark, even after a load limited to one variable.
  FullRefresh();
}

void TPMGridModel::SaveVariablesToIni(const std::string& fileName, const std::string& section,
                                      TPMCategory* category, TPMVariable* variable) {
  CheckSection(section);
  // The existing file is read first, so the other sections and keys survive when UpdateFile writes
  // it back.
  TMemIniFile ini(fileName);
  SaveVariablesTo(ini, section, category, variable);
  ini.UpdateFile();
}

void TPMGridModel::LoadVariablesFromIni(const std::string& fileName, const std::string& section,
                                        TPMCategory* category, TPMVariable* variable) {
  CheckSection(section);
  const TMemIniFile ini(fileName);
  LoadVariablesFrom(ini, section, category, variable);
}

void TPMGridModel::SaveControlState(TCustomIniFile& ini, const std::string& section, const std::string& name,
                                    int scalePercent) {
  const int scale = UsableScale(scalePercent);
  // 240 pixels at 150 % are stored as 160 and come back as 320 at 200 %. Division truncates: 161
  // at 150 % is stored as 107 and returns as 160. The long long product cannot overflow where an
  // int could.
  ini.WriteInteger(section, name + "SplitterPos", static_cast<int>(static_cast<long long>(FSplitterPos) * 100 / scale));
  for (int c = 0; c < FCategories.Count(); ++c) {
    const TPMCategory* cat = FCategories.Items(c);
    // The expanded key is written inside this loop, so a category without variables stores none
    // and keeps its current state on loading.
    for (int i = 0; i < cat->Variables().Count(); ++i) {
      ini.WriteBool(section, ExpandedKey(name, *cat), cat->Expanded());
      WriteVariable(ini, section, *cat->Variables().Items(i));
    }
  }
}

void TPMGridModel::LoadControlState(const TCustomIniFile& ini, const std::string& section, const std::string& name,
                                    int scalePercent) {
  const int scale = UsableScale(scalePercent);
  BeginUpdate();
  // The default is converted to the 100 % form too, because the line below scales whatever comes
  // back.
  const int stored = ini.ReadInteger(section, name + "SplitterPos",
                                     static_cast<int>(static_cast<long long>(FSplitterPos) * 100 / scale));
  SetSplitterPos(static_cast<int>(static_cast<long long>(stored) * scale / 100));
  for (int c = 0; c < FCategories.Count(); ++c) {
    TPMCategory* cat = FCategories.Items(c);
    cat->SetExpanded(ini.ReadBool(section, ExpandedKey(name, *cat), cat->Expanded()));
    for (int i = 0; i < cat->Variables().Count(); ++i) ReadVariable(ini, section, *cat->Variables().Items(i));
  }
  EndUpdate();
  FullRefresh();
}

void TPMGridModel::SaveToStream(std::ostream& stream) const {
  std::string out = "\xEF\xBB\xBF";
  (out += StreamSignature) += "\r\n";
  for (int c = 0; c < FCategories.Count(); ++c) {
    const TPMCategory* cat = FCategories.Items(c);
    // The caption is saved, not the name; categories read back get default names.
    out += "\r\n[" + LineBreaksToEscapes(cat->Caption()) + "]\r\n";
    // The leading semicolon makes this a comment line for LoadFromStream, so categories it creates
    // start expanded.
    out += std::string("; expanded=") + (cat->Expanded() ? "True" : "False") + "\r\n";
    for (int i = 0; i < cat->Variables().Count(); ++i) {
      const TPMVariable* v = cat->Variables().Items(i);
      out += LineBreaksToEscapes(v->Name()) + "=" + LineBreaksToEscapes(v->ValueString()) + "\r\n";
    }
  }
  stream << out;
}

void TPMGridModel::LoadFromStream(std::istream& stream) {
  const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  std::string_view rest(text);
  // The byte-order mark is optional on reading.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  BeginUpdate();
  FCategories.Clear();
  TPMCategory* current = nullptr;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view line = PMTrim(rest.substr(0, end));
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      // CR LF is taken as one break, and a lone CR or LF counts as well.
      rest.remove_prefix(end + ((rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1));
    }
    if (line.empty() || line.front() == ';') continue;
    // The length test keeps a lone "[" from giving a negative length below; "[]" is accepted and
    // gives an empty caption.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = FCategories.AddCategory(std::string(line.substr(1, line.size() - 2)));
      continue;
    }
    // The first equals sign splits the line, so "a=b=c" gives the name a and the value "b=c".
    // Lines before the first category are dropped.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !current) continue;
    const std::string name(PMTrim(line.substr(0, eq)));
    current->Variables().AddVar(name, name, EscapesToLineBreaks(line.substr(eq + 1)), pmdtString);
  }
  EndUpdate();
}

bool TPMGridModel::SaveToFile(const std::string& fileName) const {
  std::ostringstream text;
  SaveToStream(text);
  TAtomicFile file(fileName);
  // Commit runs after a successful write alone, so a failed write does not replace the old file.
  return file.Write(text.str()) && file.Commit(true);
}

bool TPMGridModel::LoadFromFile(const std::string& fileName) {
  std::error_code ec;
  // The error code overload reports a missing path as false instead of throwing.
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  // The whole file is read into memory first, because LoadFromStream clears the categories before
  // it parses.
  std::stringstream text(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  if (in.bad()) return false;
  LoadFromStream(text);
  return true;
}

}  // namespace vexa
