// INI files with the private-profile semantics: sections and keys matched without regard to
// case, first match wins, values trimmed, a missing file or key gives the default, numbers
// written with "." and read with "." or ",". Files may have CR LF or LF ends, a UTF-8 byte-order
// mark, blank and comment (";" or "#") lines; an unreadable or malformed file reads as missing.
// A value with blanks at its ends, or itself in matching quotes, is written in double quotes, and
// one pair of matching quotes is removed on reading, so every value reads back as written.
// Names and values with line breaks (and keys with "=") would break the file and are not written.
// A file that exists but cannot be read is never replaced.
// Nothing here throws: writes that fail are swallowed, as the settings rules ask.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vexa {

// The parsed content of one INI file, in file order.
class TIniData;

// Common reading and writing operations of both kinds of INI file.
class TCustomIniFile {
 public:
  virtual ~TCustomIniFile();
  const std::string& FileName() const { return FFileName; }
  // True when the file exists but cannot be read (its settings read as missing).
  bool Unreadable() const;

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  double ReadFloat(const std::string& section, const std::string& key, double def) const;
  // "1"/"0" as written; any other integer is true when non-zero.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteFloat(const std::string& section, const std::string& key, double value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // Section names in file order.
  std::vector<std::string> ReadSections() const;
  // Key names of one section in file order.
  std::vector<std::string> ReadSection(const std::string& section) const;
  // "key=value" lines of one section in file order.
  std::vector<std::string> ReadSectionValues(const std::string& section) const;
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

 protected:
  explicit TCustomIniFile(std::string fileName);
  // Called after every change; the direct file writes to disk here.
  virtual void Changed() = 0;
  // Called before every read; the direct file reloads from disk here.
  virtual void Refresh() const = 0;
  std::string FFileName;
  mutable std::unique_ptr<TIniData> FData;
};

// A file on disk where every write reaches the disk at once (missing folders are created).
class TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(const std::string& fileName);

 protected:
  void Changed() override;
  void Refresh() const override;
};

// A file read once into memory; changes reach the disk only through UpdateFile.
class TMemIniFile : public TCustomIniFile {
 public:
  explicit TMemIniFile(const std::string& fileName);
  // Writes the whole content back (missing folders are created); false when that failed.
  bool UpdateFile();

 protected:
  void Changed() override {}
  void Refresh() const override {}
};

// The text form numbers are written in: up to 15 significant digits with "." ("2.5", "1E-6", "1E20").
std::string FloatToIniText(double value);

}  // namespace vexa
