// The memory each command takes at its peak for each byte of its document's file.
#pragma once

#include <string>
#include <vector>

namespace vexa {

// Bytes of memory per byte of the document's file that the command line args (the command's name
// first) takes at its peak; 0 for a command that reads no document.
double DocumentMemoryFactor(const std::vector<std::string>& args);

// Why the library command code cannot run on the document of fileName that the open window holds
// already ("file: is ... available"): what its windows take beyond the read document does not
// fit; "" when it fits or the figures cannot be read.
std::string WindowCommandMemoryRefusal(const std::string& fileName, int code);

}  // namespace vexa
