// Stand-ins for the tool windows and the launcher panel until they are built.
#pragma once

namespace vexa {

// A modal window named after the tool that says the tool is not built yet.
void ShowToolPlaceholder(const char* toolName);
// The launcher panel's stand-in: modeless, clears PanelOpen when it closes.
void ShowPanel();

}  // namespace vexa
