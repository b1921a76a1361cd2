// The memory each command takes at its peak for each byte of its document's file.
#pragma once

#include <string>
#include <vector>

namespace vexa {

// Bytes of memory per byte of the document's file that the command line args (the command's name
// first) takes at its peak; 0 for a command that reads no document.
double DocumentMemoryFactor(const std::vector<std::string>& args);

}  // namespace vexa
