// INI files: a tolerant line-preserving parser, case-insensitive lookups with first match winning,
// and atomic write-back through a temporary file beside the target.
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "platform/AtomicFile.h"
#include "platform/NumberText.h"
#include "platform/FileLock.h"
#include "platform/SettingsText.h"
#include "platform/VexaRoot.h"

namespace vexa {

namespace {

// Control characters count as blank too. Without the cast the bytes of UTF-8 letters would be
// negative where char is signed, and would count as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Changes ASCII letters only; the bytes of other letters stay as they are, so names that differ in
// the case of an accented letter are different names.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// One pair of matching quotes around a value protects blanks at its ends.
std::string Unquote(std::string_view v) {
  // The size check keeps a single quote character from serving as both ends. Only the outer pair
  // goes.
  if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// The counterpart of Unquote: a value that would lose its end blanks or its own quotes on reading
// gets a pair around it. The value "a", quotes included, is written as ""a"" and Unquote takes off
// just the outer pair. An empty value leaves first, since front and back need a character.
std::string QuoteIfNeeded(const std::string& v) {
  if (v.empty()) return v;
  const bool blankEnds = IsBlank(v.front()) || IsBlank(v.back());
  const bool quoted = v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front();
  return (blankEnds || quoted) ? "\"" + v + "\"" : v;
}

// Code point 0xE9 takes the two-byte form: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9. The last
// branch relies on a value of at most 0x10FFFF, which a surrogate pair cannot exceed.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Files saved by some editors as UTF-16 with a byte-order mark.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  // Rounds down, so an odd byte at the end is dropped.
  const std::size_t n = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? char32_t((a << 8) | b) : char32_t((b << 8) | a);
  };
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // Half a pair on its own has no valid UTF-8 form and becomes the replacement character.
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Used for names and for values: a line break inside either would make two lines of one when the
// file is parsed again.
bool ValidName(std::string_view s) {
  return s.find_first_of("\r\n", 0) == std::string_view::npos && s.find('\0') == std::string_view::npos;
}

}  // namespace

class TIniData {
 public:
  // One line below a header, whether key, comment or blank. Serialize writes Line and Eol; Key and
  // Value are only derived from Line, so a change has to go through MakeEntry to reach the file.
  struct TEntry {
    std::string Line;   // the text as it stands in the file
    std::string Eol;    // its own line end, kept so that untouched lines keep every byte
    bool IsKey = false;
    std::string Key;    // trimmed
    std::string Value;  // trimmed, quotes removed
  };
  struct TSection {
    bool HasHeader = false;  // false only for lines before the first section
    std::string Header;
    std::string HeaderEol;
    std::string Name;
    std::vector<TEntry> Entries;
    mutable std::unordered_map<std::string, std::size_t> KeyIndex;  // lower-case key -> first entry
    // KeyIndex holds positions in Entries, so this must be cleared whenever an entry is inserted
    // or removed.
    mutable bool KeyIndexValid = false;

    // Builds the index on the first lookup after a change. emplace leaves a key that is already
    // there alone, which makes the first of several equal keys win. The pointer is good only until
    // Entries changes.
    const TEntry* Find(const std::string& key) const {
      if (!KeyIndexValid) {
        KeyIndex.clear();
        for (std::size_t i = 0; i < Entries.size(); ++i)
          if (Entries[i].IsKey) KeyIndex.emplace(Lower(Entries[i].Key), i);
        KeyIndexValid = true;
      }
      auto it = KeyIndex.find(Lower(key));
      return it == KeyIndex.end() ? nullptr : &Entries[it->second];
    }
  };

  // In file order. Parse and LoadData begin it with a section without a header, which takes the
  // lines before the first one.
  std::vector<TSection> Sections;
  bool Bom = false;
  bool Crlf = false;
  // The file exists but could not be read: writing it back would destroy what is there.
  bool Unreadable = false;

  // Leaves no section at all, not even the one without a header; the caller adds that.
  void Clear() {
    Sections.clear();
    Bom = Crlf = Unreadable = false;
    InvalidateIndex();
  }

  // Has to follow every insertion or removal in Sections, because the index holds positions.
  // Positions rather than pointers also stay right when the whole object is moved.
  void InvalidateIndex() { FSectionIndexValid = false; }

  TSection* Find(const std::string& section) {
    return const_cast<TSection*>(static_cast<const TIniData*>(this)->Find(section));
  }
  // Sections without a header never enter the index, so keys above the first header are kept in
  // the file but cannot be looked up. Of sections with equal names the first is found.
  const TSection* Find(const std::string& section) const {
    if (!FSectionIndexValid) {
      FSectionIndex.clear();
      for (std::size_t i = 0; i < Sections.size(); ++i)
        if (Sections[i].HasHeader) FSectionIndex.emplace(Lower(Sections[i].Name), i);
      FSectionIndexValid = true;
    }
    auto it = FSectionIndex.find(Lower(section));
    return it == FSectionIndex.end() ? nullptr : &Sections[it->second];
  }

  // A UTF-16 file leaves Bom false, so Serialize gives it back as UTF-8 without a mark.
  void Parse(std::string_view text) {
    Clear();
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
      Bom = true;
      text.remove_prefix(3);
    } else if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
      // Kept in a member because text is only a view and needs the converted bytes until the loop
      // is done.
      FConverted = Utf16ToUtf8(text.substr(2), text[0] == '\xFE');
      text = FConverted;
      // Some editors put a second mark after the first; it is no part of the first line.
      if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    }
    Sections.emplace_back();
    std::size_t pos = 0;
    bool firstEnd = true;
    while (pos < text.size()) {
      std::size_t end = text.find_first_of("\r\n", pos);
      std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
      std::string_view eol;
      if (end == std::string_view::npos) {
        pos = text.size();
      } else {
        // A lone \r or \n ends a line as well. In "a\r\nb" the end is at 1, its length is 2 and
        // the next line starts at 3.
        const std::size_t len = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        eol = text.substr(end, len);
        // The first line end found decides the style of lines added later; lines already there
        // keep their own.
        if (firstEnd) Crlf = len == 2;
        firstEnd = false;
        pos = end + len;
      }
      AddLine(line, eol);
    }
    // The entries hold copies of their text by now, so nothing views this buffer any more.
    FConverted.clear();
    FConverted.shrink_to_fit();
  }

  std::string DefaultEol() const { return Crlf ? "\r\n" : "\n"; }

  // Puts the stored lines and ends together again, so content that was not converted from UTF-16
  // and not changed comes out byte for byte.
  std::string Serialize() const {
    std::string out;
    if (Bom) out += "\xEF\xBB\xBF";
    for (const TSection& s : Sections) {
      if (s.HasHeader) (out += s.Header) += s.HeaderEol;
      for (const TEntry& e : s.Entries) (out += e.Line) += e.Eol;
    }
    return out;
  }

  // The line that ends the file gets a line end before anything is put after it.
  void EndLastLine() {
    // Walks back past empty sections without a header to the last line there is, be it an entry or
    // a header. A file without lines is left as it is.
    for (std::size_t i = Sections.size(); i-- > 0;) {
      TSection& s = Sections[i];
      if (!s.Entries.empty()) {
        if (s.Entries.back().Eol.empty()) s.Entries.back().Eol = DefaultEol();
        return;
      }
      if (s.HasHeader) {
        if (s.HeaderEol.empty()) s.HeaderEol = DefaultEol();
        return;
      }
    }
  }

  // Sets one key (names already checked): the first match is changed in place, a new key goes
  // after the last line of its section that is not blank, a new section to the end.
  void Put(const std::string& sec, const std::string& k, const std::string& value) {
    const std::string line = k + "=" + QuoteIfNeeded(value);
    TSection* s = Find(sec);
    if (!s) {
      TSection ns;
      ns.HasHeader = true;
      ns.Header = "[" + sec + "]";
      ns.Name = sec;
      ns.HeaderEol = DefaultEol();
      ns.Entries.push_back(MakeEntry(line));
      ns.Entries.back().Eol = DefaultEol();
      // Must come before the new section is added, or the section's own line would be taken for
      // the last one.
      EndLastLine();
      Sections.push_back(std::move(ns));
      InvalidateIndex();
    } else if (const TEntry* found = s->Find(k)) {
      // Find returns a pointer to const; its distance from the start of Entries gives the entry
      // that may be changed.
      auto& e = s->Entries[static_cast<std::size_t>(found - s->Entries.data())];
      std::string eol = e.Eol;
      // The key keeps the spelling it has in the file: writing size=2 over Size=1 gives Size=2.
      // Blanks around the old key and value go. Key and position stay the same, so the key index
      // remains valid.
      e = MakeEntry(e.Key + "=" + QuoteIfNeeded(value));
      e.Eol = std::move(eol);
    } else {
      // Blank separators stay between the sections.
      std::size_t at = s->Entries.size();
      while (at > 0 && Trim(s->Entries[at - 1].Line).empty()) --at;
      // For the entries a=1 and a blank line, at is 1 and the new key goes between them. With
      // nothing but blank lines it goes right under the header. The line before may end the file
      // without a line end, and the new key would then be joined to it.
      std::string& before = at > 0 ? s->Entries[at - 1].Eol : s->HeaderEol;
      if (before.empty()) before = DefaultEol();
      TEntry entry = MakeEntry(line);
      entry.Eol = DefaultEol();
      s->Entries.insert(s->Entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
      s->KeyIndexValid = false;
    }
  }

  // Every section of that name; false when there was none.
  bool EraseSection(const std::string& section) {
    const std::string name = Lower(section);
    bool erased = false;
    // Backwards, so that a removal moves only sections already checked. Removing just the first
    // occurrence would let Find bring up the next one.
    for (std::size_t i = Sections.size(); i-- > 0;) {
      if (Sections[i].HasHeader && Lower(Sections[i].Name) == name) {
        Sections.erase(Sections.begin() + static_cast<std::ptrdiff_t>(i));
        erased = true;
      }
    }
    if (erased) InvalidateIndex();
    return erased;
  }

  // Every line of that key in the section's first occurrence; false when there was none.
  bool DeleteKey(const std::string& section, const std::string& key) {
    TSection* s = Find(section);
    if (!s) return false;
    const std::string k = Lower(key);
    const auto before = s->Entries.size();
    // Later duplicates go as well, since one of them would otherwise become the value that lookups
    // find.
    std::erase_if(s->Entries, [&](const TEntry& e) { return e.IsKey && Lower(e.Key) == k; });
    if (s->Entries.size() == before) return false;
    s->KeyIndexValid = false;
    return true;
  }

  // False when the change left the content as it was.
  bool Apply(const TIniChange& c) {
    switch (c.Kind) {
      // A write counts as a change even when the value is the same.
      case TIniChange::ckWrite: Put(c.Section, c.Key, c.Value); return true;
      case TIniChange::ckEraseSection: return EraseSection(c.Section);
      case TIniChange::ckDeleteKey: return DeleteKey(c.Section, c.Key);
    }
    return false;
  }

  // Sorts a line into key or plain text; whatever is no key keeps its text with IsKey false. The
  // split is at the first equals sign, so a = b=c has the key a and the value b=c. A semicolon
  // after a value belongs to the value. Eol is left to the caller.
  static TEntry MakeEntry(std::string_view line) {
    TEntry e;
    e.Line = std::string(line);
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return e;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return e;
    const std::string_view key = Trim(t.substr(0, eq));
    if (key.empty()) return e;
    e.IsKey = true;
    e.Key = std::string(key);
    e.Value = Unquote(Trim(t.substr(eq + 1)));
    return e;
  }

 private:
  void AddLine(std::string_view line, std::string_view eol) {
    const std::string_view t = Trim(line);
    if (!t.empty() && t.front() == '[') {
      TSection s;
      s.HasHeader = true;
      s.Header = std::string(line);
      s.HeaderEol = std::string(eol);
      const std::size_t close = t.find(']');
      // For "[ Main ] ; x" close is 7 and the six characters after the bracket trim to Main; the
      // rest survives in Header only. Without a closing bracket the name runs to the end of the
      // line. close is at least 1, as position 0 holds the opening bracket.
      s.Name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      Sections.push_back(std::move(s));
      return;
    }
    // Relies on the section Parse adds before the first line; there is no back() without it.
    Sections.back().Entries.push_back(MakeEntry(line));
    Sections.back().Entries.back().Eol = std::string(eol);
  }

  mutable std::unordered_map<std::string, std::size_t> FSectionIndex;
  mutable bool FSectionIndexValid = false;
  std::string FConverted;
};

namespace {

// After a failed read data is empty but usable: lookups give their defaults, and the mark keeps
// UpdateOnDisk from writing.
void LoadData(const std::string& fileName, TIniData& data) {
  std::string text;
  if (ReadSettingsText(fileName, text)) {
    data.Parse(text);
  } else {
    data.Clear();
    data.Sections.emplace_back();
    data.Unreadable = true;
  }
}

// "a.ini" gives ".", "/a.ini" gives "/" and "/etc/a.ini" gives "/etc".
std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes through a temporary file beside the target renamed over it, so that a failure never
// leaves a half-written file.
bool SaveText(const std::string& fileName, const std::string& text) {
  // Follows links first, because the new content goes beside the file a link points to, not beside
  // the link.
  if (!ForceDirectories(ParentFolder(ResolveLinks(fileName)))) return false;
  TAtomicFile file(fileName);
  // Commit runs only after the whole text was written, so a failed write leaves the target alone.
  // The false skips the flush to the disk.
  return file.Write(text) && file.Commit(false);
}

// Reads the file, makes the changes and writes it back, all under the file's lock. data holds
// the content afterwards. False when the file could not be read or written.
bool UpdateOnDisk(const std::string& fileName, TIniData& data, const std::vector<TIniChange>& changes,
                  bool writeUnchanged) {
  // A missing folder holds no lock file: it is created and the update starts again.
  for (bool retried = false;; retried = true) {
    // Taken before the read: an update by another holder of the lock between our read and our
    // write would otherwise be lost. Each round has its own lock, released at the end of the
    // round.
    TFileLock lock(fileName);
    LoadData(fileName, data);
    if (data.Unreadable) return false;
    bool changed = false;
    // Apply stands first, since the other order would skip the remaining changes after the first
    // one that took effect.
    for (const TIniChange& c : changes) changed = data.Apply(c) || changed;
    if (!changed && !writeUnchanged) return true;
    // The content read without a lock is dropped and read again under one. This happens once at
    // most; if the second round gets no lock either, the file is written without it.
    if (!lock.Held() && !retried && ForceDirectories(ParentFolder(ResolveLinks(fileName)))) continue;
    return SaveText(fileName, data.Serialize());
  }
}

}  // namespace

// The general float-to-text form: up to 15 significant digits, fixed notation unless the
// exponent is 15 or more or the value is below 0.00001, exponent written as "E-6", "E20".
std::string FloatToIniText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero ends here too and loses its sign.
  if (value == 0) return "0";
  char buf[64];
  // One digit before the point and 14 after it make the 15 significant digits; rounding is done
  // here, so the code below only moves the point.
  std::snprintf(buf, sizeof buf, "%.14e", value);
  std::string s(buf);
  std::string sign;
  if (s.front() == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  const std::size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  // Joins the digits around the point: 1234.5 is printed as 1.23450000000000e+03 and leaves the
  // digits 12345 with exponent 3, which come out as 1234.5.
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  // 1e20 gives 1E20 and 0.0000015, with exponent -6, gives 1.5E-6.
  if (exponent >= 15 || exponent < -5) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent >= 0) {
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      // 1200 has the digits 12 and needs four places, so two zeros are added.
      out = digits + std::string(intDigits - digits.size(), '0');
    } else {
      out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
  } else {
    // 0.05 has exponent -2, which puts one zero between the point and the 5.
    out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return sign + out;
}

// Reads nothing yet: TMemIniFile loads in its own constructor, TIniFile at each request.
TCustomIniFile::TCustomIniFile(std::string fileName)
    : FFileName(std::move(fileName)), FData(std::make_unique<TIniData>()) {
  FData->Sections.emplace_back();
}

// Defined here because the unique_ptr needs the complete TIniData to delete it.
TCustomIniFile::~TCustomIniFile() = default;

bool TCustomIniFile::Unreadable() const {
  Refresh();
  return FData->Unreadable;
}

// Looks only in the first section of that name. A key that is there with an empty value gives the
// empty text, not def.
std::string TCustomIniFile::ReadString(const std::string& section, const std::string& key,
                                       const std::string& def) const {
  Refresh();
  const TIniData::TSection* s = FData->Find(std::string(Trim(section)));
  if (!s) return def;
  const TIniData::TEntry* e = s->Find(std::string(Trim(key)));
  return e ? e->Value : def;
}

// When TextToInt refuses the text, v is ignored and def returned, whatever v holds by then.
int TCustomIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int v = def;
  return TextToInt(ReadString(section, key, std::string()), v) ? v : def;
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  double v = def;
  return TextToFloat(ReadString(section, key, std::string()), v) ? v : def;
}

// Any number other than 0 is true.
bool TCustomIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Trims the names as the parser does, so that what is written is found again. A refused name or
// value changes nothing and is not reported.
void TCustomIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string sec(Trim(section));
  const std::string k(Trim(key));
  // Names and values that would change the structure of the file are refused.
  if (sec.empty() || !ValidName(sec) || sec.find(']') != std::string::npos) return;
  // An equals sign would end the key early, and a first character of ; # or [ would make the line
  // a comment or a header when it is read back.
  if (k.empty() || !ValidName(k) || k.find('=') != std::string::npos || k.front() == ';' ||
      k.front() == '#' || k.front() == '[')
    return;
  if (!ValidName(value)) return;
  // TIniFile takes this to the disk at once; TMemIniFile keeps it until UpdateFile.
  Change({TIniChange::ckWrite, sec, k, value});
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

// At most 15 significant digits are stored, so reading may give a slightly different double.
void TCustomIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToIniText(value));
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// A section is listed only if a lookup of its name leads back to it, so repeated names appear
// once, spelled as in the first header.
std::vector<std::string> TCustomIniFile::ReadSections() const {
  Refresh();
  std::vector<std::string> names;
  for (const TIniData::TSection& s : FData->Sections)
    if (s.HasHeader && FData->Find(s.Name) == &s) names.push_back(s.Name);
  return names;
}

std::vector<std::string> TCustomIniFile::ReadSection(const std::string& section) const {
  Refresh();
  std::vector<std::string> keys;
  if (const TIniData::TSection* s = FData->Find(std::string(Trim(section))))
    for (const TIniData::TEntry& e : s->Entries)
      if (e.IsKey && s->Find(e.Key) == &e) keys.push_back(e.Key);
  return keys;
}

// The lines are put together from key and value, without the blanks and quotes of the file;
// repeated keys give their first line only.
std::vector<std::string> TCustomIniFile::ReadSectionValues(const std::string& section) const {
  Refresh();
  std::vector<std::string> lines;
  if (const TIniData::TSection* s = FData->Find(std::string(Trim(section))))
    for (const TIniData::TEntry& e : s->Entries)
      if (e.IsKey && s->Find(e.Key) == &e) lines.push_back(e.Key + "=" + e.Value);
  return lines;
}

bool TCustomIniFile::SectionExists(const std::string& section) const {
  Refresh();
  return FData->Find(std::string(Trim(section))) != nullptr;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& key) const {
  Refresh();
  const TIniData::TSection* s = FData->Find(std::string(Trim(section)));
  return s && s->Find(std::string(Trim(key)));
}

void TCustomIniFile::EraseSection(const std::string& section) {
  Change({TIniChange::ckEraseSection, std::string(Trim(section)), {}, {}});
}

void TCustomIniFile::DeleteKey(const std::string& section, const std::string& key) {
  Change({TIniChange::ckDeleteKey, std::string(Trim(section)), std::string(Trim(key)), {}});
}

TIniFile::TIniFile(const std::string& fileName) : TCustomIniFile(fileName) {}

// Reads the whole file again without the lock. SaveText replaces the file by a rename, so a read
// meets the old or the new content but no half-written one.
void TIniFile::Refresh() const { LoadData(FFileName, *FData); }

// With false a change that made no difference, such as deleting a key that is not there, does not
// touch the file.
void TIniFile::Change(const TIniChange& change) { UpdateOnDisk(FFileName, *FData, {change}, false); }

TMemIniFile::TMemIniFile(const std::string& fileName) : TCustomIniFile(fileName) {
  LoadData(FFileName, *FData);
}

// Records only what had an effect on the content in memory, in order, since UpdateFile replays it.
void TMemIniFile::Change(const TIniChange& change) {
  if (FData->Apply(change)) FChanges.push_back(change);
}

// Replays the recorded changes on the file as it is now, not on the content loaded earlier, so
// that changes others made to other keys survive. With true the file is written even when nothing
// was recorded. On failure the memory and the record stay, and a later call can try again.
bool TMemIniFile::UpdateFile() {
  TIniData fresh;
  if (!UpdateOnDisk(FFileName, fresh, FChanges, true)) return false;
  *FData = std::move(fresh);
  FChanges.clear();
  return true;
}

}  // namespace vexa
