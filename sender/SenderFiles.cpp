// Handed-over jobs and the sender's log.
#include "sender/SenderFiles.h"

#include <ctime>
#include <filesystem>

#include "platform/LogFile.h"
#include "sender/SenderIni.h"

namespace lintel {

namespace fs = std::filesystem;

// Works on the path text alone and does not look at the disk. Ten characters are "job-" plus six
// more. The default <root>/temp/temp.plt fails the test, as its folder is named "temp", and so it
// is never removed.
bool IsHandedOverJob(const std::string& file) {
  const fs::path p = fs::path(file).lexically_normal();
  const std::string folder = p.parent_path().filename().string();
  return p.filename() == "temp.plt" && folder.size() == 10 && folder.rfind("job-", 0) == 0 &&
         p.parent_path().parent_path() == fs::path(RootFolder() + "/temp").lexically_normal();
}

void RemoveHandedOverJob(const std::string& file) {
  if (!IsHandedOverJob(file)) return;
  std::error_code ec;
  // The file has to go before its folder. Errors end up in ec and are ignored.
  fs::remove(file, ec);
  fs::remove(fs::path(file).lexically_normal().parent_path(), ec);  // only when empty
}

std::string SenderLogPath() { return RootFolder() + "/logs/lintel.log"; }

bool AppendSenderLog(const std::string& text) {
  std::error_code ec;
  fs::create_directories(RootFolder() + "/logs", ec);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  char stamp[32] = "";
  // If the local time cannot be had, stamp stays empty and the message is still logged.
  if (::localtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  const std::string line = std::string(stamp) + "  " + text + "\n";
  return vexa::AppendToLog(SenderLogPath().c_str(), {}, line);
}

}  // namespace lintel
