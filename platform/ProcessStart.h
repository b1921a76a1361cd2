// Starting an independent program: an argument vector (never a shell), not waited for.
#pragma once

#include <string>
#include <vector>

namespace vexa {

// Starts the program at path `program` with `args` passed unchanged (argv[0] is the program).
// The call returns once the program runs; it is not waited for and leaves no zombie behind.
// The program inherits the descriptor `inherited` (unless -1) under the same number, and with it
// any lock held through it, until the program ends.
// False when the program could not be started (missing, not executable, out of resources).
bool StartProcess(const std::string& program, const std::vector<std::string>& args, int inherited = -1);

// The folder of the running program; empty when the system does not say.
std::string ExecutableFolder();

}  // namespace vexa
