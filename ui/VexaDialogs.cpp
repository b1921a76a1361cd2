// The message table, text translation and the console and recording dialog back ends.
#include "ui/VexaDialogs.h"

#include <cstdint>
#include <iostream>

#include "platform/IniFile.h"
#include "platform/VexaRoot.h"

namespace vexa {

namespace {

// Slots per row of ProgressTexts. Only row 1 is used here; every row gets the same size so that
// a translation file written for the wider table still lines up in the rows that matter.
constexpr std::size_t kProgressRows = 47;
// BuiltInProgress writes up to slot 25, so a row needs at least these 26 slots.
constexpr std::size_t kProgressRowSlots = 26;

template <std::size_t N>
std::array<std::string, N> BuiltInErrors() {
  // Value initialisation leaves the slots not named below as empty strings. The highest index used
  // is 29, so N must be at least 30.
  std::array<std::string, N> t{};
  t[1] = "Select objects!";
  t[6] = "Error CMX Export!!!";
  t[19] = "Select plotter";
  t[22] = "Objects shifted!";
  t[23] = "Unable to output";
  t[24] = "Wrong Plotter name";
  t[25] = "WinAPI error";
  t[26] = "ERROR";
  t[29] = "Lost object not in curves";
  return t;
}

std::array<std::string, 11> BuiltInButtons() {
  // The index is also the file's slot number: "Continue" in slot 7 is overridden by key "007".
  std::array<std::string, 11> t{};
  t[0] = "Yes";
  t[1] = "No";
  t[2] = "OK";
  t[7] = "Continue";
  return t;
}

std::vector<std::vector<std::string>> BuiltInProgress() {
  std::vector<std::vector<std::string>> rows(kProgressRows, std::vector<std::string>(kProgressRowSlots));
  // A reference into rows, so the assignments below fill the table that is returned.
  std::vector<std::string>& r = rows[1];
  r[8] = "Enter profile name";
  r[12] = "First point by angle";
  r[13] = "First Point by Distance";
  r[14] = "Sort";
  r[15] = "Sort optimal";
  r[17] = "Roll before start";
  r[18] = "Draw points";
  r[19] = "Poll down";
  r[20] = " Mark plotted";
  r[21] = "Close";
  r[22] = "Color";
  r[23] = "Width";
  r[24] = "Height";
  r[25] = "Subpath count";
  return rows;
}

// Pads to three digits: 7 gives "007", 42 gives "042", and 100 stays "100". Longer numbers are not
// cut.
std::string SlotKey(std::size_t i) {
  std::string key = std::to_string(i);
  if (key.size() < 3) key.insert(0, 3 - key.size(), '0');
  return key;
}

template <typename Table>
void ReadSlots(const std::string& fileName, const std::string& section, Table& table) {
  const TMemIniFile ini(fileName);
  // The entry's present text is the default, so the table must hold its built-in texts before this
  // runs.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = ini.ReadString(section, SlotKey(i), table[i]);
}

// Decodes by lead byte, and a malformed sequence becomes U+FFFD instead of failing. When no branch
// accepts the lead byte and its followers, len stays 1, so decoding resumes at the very next byte.
std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  const std::size_t n = s.size();
  // The bound is tested before the byte is read, so a sequence cut off at the end of s is not read
  // past.
  auto cont = [&](std::size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
      cp = char32_t(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
      len = 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
      cp = char32_t(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
      len = 3;
      // Overlong forms and encoded surrogates are rejected here; the three bytes together then
      // give a single U+FFFD.
      if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    } else if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = char32_t(((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                    (s[i + 3] & 0x3F));
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and
      // 0xDE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

// Cuts bytes up to the space character at both ends. They are compared as unsigned, so UTF-8 bytes
// from 0x80 up are kept. A text of blanks alone gives an empty string.
std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Null means not loaded. Returning the pointer by reference lets callers fill, replace or reset
// it.
std::unique_ptr<TMemIniFile>& LanguageFile() {
  static std::unique_ptr<TMemIniFile> file;
  return file;
}

std::shared_ptr<TDialogBackend>& Backend() {
  // Created on first use, so a back end is present before anyone installs one. It must not become
  // null, since callers dereference it unchecked.
  static std::shared_ptr<TDialogBackend> backend = std::make_shared<TConsoleDialogs>();
  return backend;
}

void PrintLine(const std::string& text) { std::cerr << "Vexa: " << WithNewLines(text) << std::endl; }

}  // namespace

std::string WithNewLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "a\r\nb\rc" becomes "a\nb\nc": the CR of a CR LF pair is dropped and its LF copied on the
    // next turn, while a lone CR becomes LF.
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 == text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

// The tables start with the built-in texts, so they can be used before LoadMessageTable has run.
std::array<std::string, 101> ErrorTexts = BuiltInErrors<101>();
std::array<std::string, 11> ButtonCaptions = BuiltInButtons();
std::array<std::string, 11> UnitTexts{};
std::array<std::string, 51> FunctionTexts{};
std::vector<std::vector<std::string>> ProgressTexts = BuiltInProgress();

void LoadMessageTable() {
  // Resetting first matters on a repeated call: keys absent from the file fall back to the
  // built-in texts, not to those of the previous load.
  ErrorTexts = BuiltInErrors<101>();
  ButtonCaptions = BuiltInButtons();
  UnitTexts = {};
  FunctionTexts = {};
  ProgressTexts = BuiltInProgress();
  const std::string file = RootPath("ini/LangAI.ini");
  ReadSlots(file, "Errors", ErrorTexts);
  ReadSlots(file, "ButtonCapAItions", ButtonCaptions);
  ReadSlots(file, "Units", UnitTexts);
  ReadSlots(file, "Functions", FunctionTexts);
  // One parsed copy serves all rows; going through ReadSlots would construct a new INI object for
  // each row.
  const TMemIniFile ini(file);
  for (std::size_t r = 0; r < ProgressTexts.size(); ++r) {
    const std::string section = "ProgressCaptions" + std::to_string(r);
    std::vector<std::string>& row = ProgressTexts[r];
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = ini.ReadString(section, SlotKey(i), row[i]);
  }
}

// Replaces any copy already held, so a further call picks up changes in the file.
void LoadLanguageFile() { LanguageFile() = std::make_unique<TMemIniFile>(RootPath("ini/AI/Language.ini")); }

// The next TranslateText call with a non-blank text loads the file again.
void UnloadLanguageFile() { LanguageFile().reset(); }

// Builds a checksum from length and UTF-16 units, padded to at least seven characters. "AB" gives
// 2 + 65*66 + 131 + 131 = 4554, hence "0004554"; an empty name gives "0000000". Keys are not
// unique: "BA" also gives 4554, so such names share one text. Translation files depend on these
// keys, so the arithmetic must stay as it is.
std::string NameKey(const std::u16string& name) {
  // Unsigned arithmetic wraps like the signed 32-bit original without undefined behaviour.
  const std::size_t n = name.size();
  auto c = [&](std::size_t i) { return static_cast<std::uint32_t>(name[i]); };
  std::uint32_t h = static_cast<std::uint32_t>(n);
  // Multiplies the first twelve units in pairs. An incomplete pair is left out: with three units
  // only the first two are multiplied.
  for (std::size_t p = 0; p < 6; ++p)
    if (n > 2 * p + 1) h += c(2 * p) * c(2 * p + 1);
  for (std::size_t i = 0; i < n; ++i) h += c(i);
  if (n > 0) h += c(0) + c(n - 1);
  const std::int32_t v = static_cast<std::int32_t>(h);
  std::string key;
  // Adds one zero for each limit above v. A negative v is below them all, so -5 becomes
  // "000000-5".
  for (std::int32_t limit : {10, 100, 1000, 10000, 100000, 1000000})
    if (v < limit) key += '0';
  return key + std::to_string(v);
}

// Converting first makes a UTF-8 name yield the same key as its UTF-16 form; summing bytes would
// differ for non-ASCII names.
std::string NameKey(const std::string& utf8Name) { return NameKey(Utf8ToUtf16(utf8Name)); }

std::string TranslateText(const std::string& text) {
  const std::string key = TrimBlanks(text);
  if (key.empty()) return std::string();
  if (!LanguageFile()) LoadLanguageFile();
  // The trimmed text is both key and default, so an untranslated text comes back without its outer
  // blanks.
  return LanguageFile()->ReadString("Language", key, key);
}

bool TConsoleDialogs::ShowInfo(const std::string& text) {
  PrintLine(text);
  return true;
}

int TConsoleDialogs::ShowMessageDlg(const std::string& text, const std::string& /*caption*/, int kind) {
  PrintLine(text);
  // A kind above 1 is a question, answered by the preset flag since nothing is read from the
  // console. Other kinds are acknowledged with OK.
  if (kind > 1) return FAssumeYes ? mrYes : mrNo;
  return mrOk;
}

std::string TConsoleDialogs::InputValue(const std::string& /*caption*/, const std::string& prompt,
                                        const std::string& /*defaultValue*/) {
  PrintLine(prompt);
  // The answer is empty, not the default value passed in.
  return std::string();
}

bool TRecordingDialogs::ShowInfo(const std::string& text) {
  Calls.push_back({"ShowInfo", text, "Vexa", 0});
  return true;
}

int TRecordingDialogs::ShowMessageDlg(const std::string& text, const std::string& caption, int kind) {
  Calls.push_back({"ShowMessageDlg", text, caption, kind});
  // Prepared answers are handed out in order. Once they run out, questions get No and other
  // messages OK.
  if (FNextMessage < MessageAnswers.size()) return MessageAnswers[FNextMessage++];
  return kind > 1 ? mrNo : mrOk;
}

std::string TRecordingDialogs::InputValue(const std::string& caption, const std::string& prompt,
                                          const std::string& /*defaultValue*/) {
  Calls.push_back({"InputValue", prompt, caption, 0});
  // Inputs have their own position, so message answers and input answers advance independently.
  if (FNextInput < InputAnswers.size()) return InputAnswers[FNextInput++];
  return std::string();
}

void SetDialogBackend(std::shared_ptr<TDialogBackend> backend) {
  // Null restores the console back end, which keeps the stored pointer non-null.
  Backend() = backend ? std::move(backend) : std::make_shared<TConsoleDialogs>();
}

// The reference holds no ownership: it may dangle once another back end is installed, so do not
// keep it.
TDialogBackend& DialogBackend() { return *Backend(); }

bool ShowInfo(const std::string& text) {
  // Holding a reference keeps the back end alive should a dialog install another one.
  const std::shared_ptr<TDialogBackend> b = Backend();
  return b->ShowInfo(text);
}

int ShowMessageDlg(const std::string& text, const std::string& caption, int kind) {
  // The local copy keeps the object alive through the call, as in ShowInfo.
  const std::shared_ptr<TDialogBackend> b = Backend();
  return b->ShowMessageDlg(text, caption, kind);
}

std::string InputValue(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
  const std::shared_ptr<TDialogBackend> b = Backend();
  return b->InputValue(caption, prompt, defaultValue);
}

}  // namespace vexa
