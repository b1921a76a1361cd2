// Whether a job fits the memory this process can take without the machine swapping: the figures
// of the machine, of a control group and of the process's own limits, and the decision.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vexa {

// Where the figures come from; the system's own in use, others in tests.
class TMemoryFigureSource {
 public:
  virtual ~TMemoryFigureSource() = default;
  // The whole text of a file (/proc, /sys); nullopt when it cannot be read.
  virtual std::optional<std::string> ReadText(const std::string& path) const = 0;
  // The soft limit of a resource (RLIMIT_AS, RLIMIT_DATA) in bytes; nullopt when unlimited.
  virtual std::optional<std::uint64_t> SoftLimit(int resource) const = 0;
  // An environment variable's value; nullopt when it is not set.
  virtual std::optional<std::string> Environment(const char* name) const = 0;
};

// The figures of this machine and process.
const TMemoryFigureSource& SystemMemoryFigures();

// The setting of the most memory a job may take: a size ("512M", "4G"; k, M, G count 1024s) or
// "unlimited", which turns the check off.
constexpr const char* kMemoryLimitVariable = "VEXA_MEMORY_LIMIT";

// Bytes this process can still take: the smallest of the memory available without swapping, the
// room under each control group's limit, under the address space and data limits, and under the
// setting; nullopt when no figure can be read or the setting says "unlimited".
std::optional<std::uint64_t> AvailableMemory(const TMemoryFigureSource& source);

// A job's need against what is available.
struct TMemoryFit {
  std::uint64_t Needed = 0;                // bytes
  std::optional<std::uint64_t> Available;  // bytes; nullopt: not known, never refused
  bool Fits() const { return !Available || Needed <= *Available; }
};

// A job that takes bytesPerFileByte bytes of memory for each byte of a file of fileBytes.
TMemoryFit CheckMemoryFit(std::uint64_t fileBytes, double bytesPerFileByte, const TMemoryFigureSource& source);

// Why a job on a file of fileBytes whose fit does not fit is refused: "is 152.6 MB and needs about
// 2.9 GB of memory, but only 1.0 GB is available (VEXA_MEMORY_LIMIT=unlimited skips this check)".
std::string MemoryRefusalText(std::uint64_t fileBytes, const TMemoryFit& fit);

// An amount as people read it, with one decimal: "152.6 MB", "4.0 GB", "980 bytes".
std::string MemoryAmountText(std::uint64_t bytes);

}  // namespace vexa
