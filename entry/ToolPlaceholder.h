// Stand-ins for the tool windows until they are built.
#pragma once

namespace vexa {

// A modal window named after the tool that says the tool is not built yet.
void ShowToolPlaceholder(const char* toolName);

}  // namespace vexa
