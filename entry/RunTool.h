// The command dispatcher behind the export and the launcher panel's buttons.
#pragma once

namespace vexa {

// 1 Plot/Cut, 5 time and cost, 6 weeding, anything else the settings window; afterwards the
// automatic update check. param is accepted and not interpreted.
void RunTool(int code, int param);

}  // namespace vexa
