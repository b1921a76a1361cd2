// Control-state memory: what the user last entered in a window, stored under each control's
// object name in one INI section and read back when the window is created again.
#pragma once

#include <string>

class QWidget;

namespace vexa {

class TCustomIniFile;

enum TPersistMode { pmLoad, pmSave };

// A control with a state of its own that PersistControls cannot read (the property grid). It is
// handed the open file and keeps its keys under its name:
//   name + "SplitterPos"            splitter position at 100 % (position / StoredScaleFactor() * 100,
//                                   truncated); loading multiplies back and a missing key keeps it
//   name + "." + category + ".Expanded"   expanded state of a category (boolean "1"/"0")
//   variable name                   integer and enum as integer, float as float (internal units),
//                                   boolean as boolean, every other type (captions too) as its
//                                   display text with each CR LF written as backslash-n
// Loading reads every key with the current value as default and ends with the grid's refresh.
class TPersistableControl {
 public:
  virtual ~TPersistableControl() = default;
  // Saves the control's state into section of ini (pmSave) or loads it from there (pmLoad);
  // name is the control's object name. Must not throw.
  virtual void PersistState(TPersistMode mode, TCustomIniFile& ini, const std::string& section,
                            const std::string& name) = 0;
};

// Saves or loads the states of control and every control it owns, depth first. An empty fileName
// means <root>/ini/AI/<window class>/config.ini, an empty section "Form". Line edits keep their text,
// check boxes and radio buttons their state, combo boxes their index, numeric edits their value,
// file dialogs their last folder. Errors are swallowed; loading stops at the failing control.
void PersistControls(QWidget* control, TPersistMode mode, const std::string& fileName = std::string(),
                     const std::string& section = std::string());

}  // namespace vexa
