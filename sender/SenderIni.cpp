/*
 * Reads and changes single keys in INI files and builds the paths the sender uses. Reading scans
 * the lines from ReadLines and falls back to the caller's default; writing loads all lines under a
 * lock, lets SetKey change them and replaces the file as a whole, so comments and unknown entries
 * survive. Nothing is cached, so each call sees the file as it is then. The paths all hang off
 * RootFolder(), which is worked out anew from the environment each time.
 */
#include "sender/SenderIni.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/SettingsText.h"

namespace lintel {

namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Ignores case for section and key names; the unsigned char parameters matter because tolower is
// undefined for negative values.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The file's lines; false when it is there but cannot be read (then it must not be rewritten).
bool ReadLines(const std::string& fileName, std::vector<std::string>& lines) {
  lines.clear();
  std::string text;
  if (!vexa::ReadSettingsText(fileName, text)) return false;
  // Skips a UTF-8 byte order mark. Trim would not remove it, and a "[section]" on the first line
  // would go unrecognised.
  std::size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Dropped here because WriteStrings ends each line with CR LF; keeping it would add another CR
    // on every rewrite.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return true;
}

// "[name]" gives name; anything else gives false.
bool SectionName(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = Trim(t.substr(1, t.size() - 2));
  return true;
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". Blank lines, comments and
// lines without '=' give false.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  const auto eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return true;
}

// Sets key in section: the first entry of the key is replaced, else the key is added after the
// section's last entry, else the section is added at the end.
void SetKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
            const std::string& value) {
  bool inSection = false, sectionFound = false;
  std::size_t insertAt = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name, k, v;
    if (SectionName(lines[i], name)) {
      // The next header ends the search, so only the first section of that name is changed.
      // ReadString meets that section first as well, so it finds the new value.
      if (inSection) break;
      inSection = SameText(name, section);
      if (inSection) {
        sectionFound = true;
        insertAt = i + 1;
      }
    } else if (inSection) {
      if (KeyValue(lines[i], k, v) && SameText(k, key)) {
        // Keeps the key as the file spells it, whatever case the caller used.
        lines[i] = k + "=" + value;
        return;
      }
      // Blank lines do not move the insertion point. With "[Form]", "Left=1", "" and "[Other]" it
      // stays at 2, so a new key lands right under "Left=1" and the gap before the next section
      // remains.
      if (!Trim(lines[i]).empty()) insertAt = i + 1;
    }
  }
  if (sectionFound) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value);
  } else {
    lines.push_back("[" + section + "]");
    lines.push_back(key + "=" + value);
  }
}

// getenv gives null for an unset variable, which std::string must not be built from; unset and
// empty thus look the same to RootFolder.
std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::string TSenderIni::ReadString(const std::string& section, const std::string& key,
                                   const std::string& def) const {
  bool inSection = false;
  std::vector<std::string> lines;
  // The result can be ignored: on failure lines is empty and the default is returned.
  ReadLines(FFileName, lines);
  for (const std::string& line : lines) {
    std::string name, k, v;
    if (SectionName(line, name)) {
      inSection = SameText(name, section);
    } else if (inSection && KeyValue(line, k, v) && SameText(k, key)) {
      return v;
    }
  }
  return def;
}

int TSenderIni::ReadInteger(const std::string& section, const std::string& key, int def) const {
  const std::string text = ReadString(section, key, "");
  if (text.empty()) return def;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole value must be a number that fits an int: "12x" stops at the 'x', a huge number sets
  // errno, and the range test matters where long is wider than int. Each case gives def.
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return def;
  return static_cast<int>(v);
}

bool TSenderIni::WriteString(const std::string& section, const std::string& key,
                             const std::string& value) {
  return WriteStrings(section, {{key, value}});
}

bool TSenderIni::WriteStrings(const std::string& section,
                              const std::vector<std::pair<std::string, std::string>>& values) {
  std::error_code ec;
  // If the settings file is a link, the folder of its target is the one that has to exist.
  const std::filesystem::path real(vexa::ResolveLinks(FFileName));
  if (real.has_parent_path()) std::filesystem::create_directories(real.parent_path(), ec);
  // Taken before reading and held until the return, so another writer using the same lock cannot
  // slip in between and have its change overwritten.
  const vexa::TFileLock lock(FFileName);
  std::vector<std::string> lines;
  // An unreadable file must stop the write here, or the new file would hold only the keys being
  // set.
  if (!ReadLines(FFileName, lines)) return false;
  for (const auto& [key, value] : values) SetKey(lines, section, key, value);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  vexa::TAtomicFile file(FFileName);
  return file.Write(text) && file.Commit(false);
}

bool TSenderIni::WriteInteger(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, std::to_string(value));
}

// VEXA_ROOT is used as given; the other two sources get "/vexa" appended, so HOME=/home/u leads to
// /home/u/.local/share/vexa. Trailing slashes are cut, but a lone "/" is kept.
std::string RootFolder() {
  std::string root = EnvValue("VEXA_ROOT");
  if (root.empty()) {
    std::string data = EnvValue("XDG_DATA_HOME");
    if (data.empty()) {
      std::string home = EnvValue("HOME");
      if (home.empty()) home = "/tmp";
      data = home + "/.local/share";
    }
    root = data + "/vexa";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string DefaultJobFile() { return RootFolder() + "/temp/temp.plt"; }
std::string ComIniPath() { return RootFolder() + "/ini/COM.ini"; }
std::string ComcIniPath() { return RootFolder() + "/ini/COMc.ini"; }

}  // namespace lintel
