// Copying the shipped product data into the root folder.
#include "platform/ProductData.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/ProcessStart.h"
#include "platform/VexaRoot.h"

namespace vexa {

namespace fs = std::filesystem;

std::string ProductDataFolder() {
  const std::string programFolder = ExecutableFolder();
  if (programFolder.empty()) return {};
  // From /usr/lib/vexa the two steps up lead to /usr, giving /usr/share/vexa/root.
  const fs::path data = fs::path(programFolder).parent_path().parent_path() / "share" / "vexa" / "root";
  std::error_code ec;
  return fs::is_directory(data, ec) ? data.string() : std::string();
}

bool CopyProductData(const std::string& dataFolder) {
  std::error_code ec;
  if (dataFolder.empty() || !fs::is_directory(dataFolder, ec)) return true;
  bool ok = true;
  // ec belongs to the walk and ends it; trouble with a single file goes into fileError, so the
  // remaining files are still tried.
  for (fs::recursive_directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    if (!it->is_regular_file(fileError)) continue;
    const std::string target = RootPath(fs::relative(it->path(), dataFolder, fileError).generic_string());
    if (fileError) {
      ok = false;
      continue;
    }
    // Looks at the link itself, so even a dangling link in the root counts as present and is left
    // alone.
    if (fs::exists(fs::symlink_status(target, fileError))) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty shipped file sets the fail state on bytes, not on in, so it is still copied.
    if (!in || !ForceDirectories(fs::path(target).parent_path().string())) {
      ok = false;
      continue;
    }
    // Written whole or not at all, so that a broken copy never hides the shipped file later.
    TAtomicFile out(target);
    // ok stands last so that an earlier failure does not skip this copy.
    ok = out.IsOpen() && out.Write(bytes.str()) && out.Commit(false) && ok;
  }
  return ok && !ec;
}

}  // namespace vexa
