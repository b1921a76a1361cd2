// Stand-ins for the tool windows and the launcher panel until they are built.
#pragma once

class QWidget;

namespace vexa {

// A modal window named after the tool that says the tool is not built yet.
void ShowToolPlaceholder(const char* toolName);
// The launcher panel's stand-in, not yet shown: modeless, freed and PanelOpen cleared when it closes.
QWidget* CreatePanel();

}  // namespace vexa
