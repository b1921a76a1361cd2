// The one exception tree of the system: every error it raises derives from EVexaError.
#pragma once

#include <stdexcept>
#include <string>

namespace vexa {

// Base of every error the system raises; what() is the text the user may see.
class EVexaError : public std::runtime_error {
 public:
  explicit EVexaError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vexa
