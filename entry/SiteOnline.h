// The update check: whether the maker's update server can be reached.
#pragma once

namespace vexa {

// manual: started by the settings window's button; false after every command. Does nothing yet.
void CheckForUpdates(bool manual);

}  // namespace vexa
