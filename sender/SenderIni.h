// The sender's own INI files: sections and keys matched without regard to case, values trimmed,
// a missing file or key gives the default. Writes create the folder and replace the file whole,
// as every save of the product does: under the file's lock, through links, never over a file the
// user protected.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lintel {

class TSenderIni {
 public:
  explicit TSenderIni(std::string fileName) : FFileName(std::move(fileName)) {}
  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // False when the file could not be written.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInteger(const std::string& section, const std::string& key, int value);
  // Several keys of one section in one update, so that concurrent writers never mix their values.
  bool WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values);

 private:
  std::string FFileName;
};

// The root folder: $VEXA_ROOT, else ${XDG_DATA_HOME:-~/.local/share}/vexa.
std::string RootFolder();
// <root>/temp/temp.plt, the job file the plot program writes.
std::string DefaultJobFile();
// <root>/ini/COM.ini (port settings) and <root>/ini/COMc.ini (window settings).
std::string ComIniPath();
std::string ComcIniPath();

}  // namespace lintel
