// The command dispatcher: one call per command.
#include "entry/RunTool.h"

#include "entry/SiteOnline.h"
#include "entry/VexaAboutForm.h"
#include "plot/PlotForm.h"
#include "tools/Time2026Form.h"
#include "tools/WeedingLines2026Form.h"

namespace vexa {

void RunTool(int code, int /*param*/) {
  switch (code) {
    case 1: PlotCommand(); break;
    case 5: TimeCostCommand(); break;
    case 6: WeedingCommand(); break;
    default: ShowSettingsWindow(); break;
  }
  CheckForUpdates(false);
}

}  // namespace vexa
