// The command dispatcher: one call per command.
#include "entry/RunTool.h"

#include "entry/SiteOnline.h"
#include "entry/ToolPlaceholder.h"

namespace vexa {

void RunTool(int code, int /*param*/) {
  switch (code) {
    case 1: ShowToolPlaceholder("Plot/Cut"); break;
    case 5: ShowToolPlaceholder("Time and cost"); break;
    case 6: ShowToolPlaceholder("Weeding"); break;
    default: ShowToolPlaceholder("Settings"); break;
  }
  CheckForUpdates(false);
}

}  // namespace vexa
