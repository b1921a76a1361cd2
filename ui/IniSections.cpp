// Preset file section names and header renaming.
#include "ui/IniSections.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"

namespace vexa {

// Counts up from 2 until a name is free: with "New" and "New2" present the result is "New3".
// Nothing is reserved; the caller has to write the section.
std::string NewSectionName(const TCustomIniFile& ini) {
  std::string name = "New";
  for (int n = 2; ini.SectionExists(name); ++n) name = "New" + std::to_string(n);
  return name;
}

// The suffix goes on the old name, not the wanted one: renaming "A" to a taken "B" gives "A_2".
std::string RenameTarget(const TCustomIniFile& ini, const std::string& oldName, const std::string& wanted) {
  std::string name = wanted;
  for (int n = 2; ini.SectionExists(name); ++n) name = oldName + "_" + std::to_string(n);
  return name;
}

bool UsableSectionName(const std::string& name) {
  if (name.empty() || name.find(']') != std::string::npos) return false;
  // The cast keeps UTF-8 bytes above 127 from counting as negative, and so as control characters,
  // where char is signed.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < ' ') return false;
  return true;
}

bool RenameSectionHeaders(const std::string& fileName, const std::string& oldName, const std::string& newName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  // Binary mode keeps the line ends untranslated, so they can be copied back unchanged.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  const std::string from = "[" + oldName + "]", to = "[" + newName + "]";
  std::string out;
  out.reserve(text.size() + 64);
  bool changed = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + pos, end - pos);
    if (line == from) {
      out += to;
      changed = true;
    } else {
      out += line;
    }
    // The line end as it was (CR LF, LF or CR).
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    // Takes LF alone or as the second half of CR LF. In CR CR only the first is consumed; the
    // second ends an empty line.
    if (next < text.size() && text[next] == '\n' && (next == end || text[end] == '\r')) ++next;
    out.append(text, end, next - end);
    pos = next;
  }
  // No matching header still counts as success.
  if (!changed) return true;
  TAtomicFile file(fileName);
  return file.Write(out) && file.Commit(true);
}

}  // namespace vexa
