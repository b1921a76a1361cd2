// The update check.
#include "entry/SiteOnline.h"

namespace vexa {

void CheckForUpdates(bool /*manual*/) {}

}  // namespace vexa
