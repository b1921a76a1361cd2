// The product data an installation ships for the root folder (presets, message and language
// tables): found beside the installed program and copied into a root that lacks it.
#pragma once

#include <string>

namespace vexa {

// The installed product data: <program folder>/../../share/vexa/root, as the package lays out
// <prefix>/lib/vexa/vexa; empty when the running program has none (a build tree).
std::string ProductDataFolder();
// Copies every file under dataFolder to the same sub-path under the root where the root has no
// such file; the user's own files are never replaced. False when a copy failed.
bool CopyProductData(const std::string& dataFolder);

}  // namespace vexa
