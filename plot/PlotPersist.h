// Control states of the plot windows stored in one INI section: the plotter options window in
// the plotter's section, the plot window's Prepress tab in the profile's section.
#pragma once

#include <string>

class QWidget;

namespace vexa {

// The dynamic property that stands for a control's tag; a combo box whose tag is below
// -2147483646 is skipped.
inline constexpr const char* ControlTagProperty = "tag";

// Saves (save) or loads the controls inside container into section of fileName, the key being
// each control's object name. The visit passes through plain windows, frames, group boxes, tab
// widgets and their pages in child order; line edits keep their text, numeric edits their value,
// check boxes and radio buttons their state, combo boxes their index (0 when the stored index is
// not one of the items). A missing key keeps the control's current state. The file's folders are
// created; each write reaches the disk at once.
void PersistPlotControls(QWidget* container, const std::string& fileName, const std::string& section, bool save);

}  // namespace vexa
