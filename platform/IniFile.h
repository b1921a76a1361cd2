// INI files with the private-profile semantics: sections and keys matched without regard to
// case, first match wins, values trimmed, a missing file or key gives the default, numbers
// written with "." and read with "." or ",". Files may have CR LF or LF ends, a UTF-8 byte-order
// mark, blank and comment (";" or "#") lines; an unreadable or malformed file reads as missing.
// A value with blanks at its ends, or itself in matching quotes, is written in double quotes, and
// one pair of matching quotes is removed on reading, so every value reads back as written.
// Names and values with line breaks (and keys with "=") would break the file and are not written.
// A file that exists but cannot be read is never replaced, nor is a file without write permission.
// A write reads the file, changes it and writes it back while holding the file's lock, so that
// concurrent writers queue instead of overwriting each other's changes.
// Nothing here throws: writes that fail are swallowed, as the settings rules ask.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vexa {

// The parsed content of one INI file, in file order.
class TIniData;

// One change of the content, kept so that it can be made again on the file as it is on disk.
struct TIniChange {
  enum TKind { ckWrite, ckEraseSection, ckDeleteKey };
  TKind Kind;
  std::string Section;
  std::string Key;
  std::string Value;
};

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
  // Makes one change (names already checked); the direct file makes it on disk at once.
  virtual void Change(const TIniChange& change) = 0;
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
  void Change(const TIniChange& change) override;
  void Refresh() const override;
};

// A file read once into memory; changes reach the disk only through UpdateFile.
class TMemIniFile : public TCustomIniFile {
 public:
  explicit TMemIniFile(const std::string& fileName);
  // Writes the content back (missing folders are created): the changes made since the file was
  // read are made on the file as it is now, so that what others wrote meanwhile stays. Afterwards
  // the content is the file's. False when the file could not be written.
  bool UpdateFile();

 protected:
  void Change(const TIniChange& change) override;
  void Refresh() const override {}

 private:
  std::vector<TIniChange> FChanges;
};

// The text form numbers are written in: up to 15 significant digits with "." ("2.5", "1E-6", "1E20").
std::string FloatToIniText(double value);

}  // namespace vexa
