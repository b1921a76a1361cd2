// The global window settings file (position, scale, update check) under a test's root folder.
#pragma once

#include <string>

#include "tests/platform/TestFolder.h"

namespace vexa::test {

inline std::string MainConfigPath(const TTestFolder& dir) { return dir / "ini/AI/TVexaMainFm/config.ini"; }

}  // namespace vexa::test
