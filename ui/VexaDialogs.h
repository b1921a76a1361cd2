// Messages and dialogs: the shared message table, text translation and the three dialogs every
// tool uses. The dialogs go through one back end: the Qt windows, the console (batch use) or a
// recorder (tests). This header is pure C++; the Qt back end lives in DialogFm.h.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

// Message table, filled by LoadMessageTable from <root>/ini/LangAI.ini; read-only afterwards.
extern std::array<std::string, 101> ErrorTexts;      // section "Errors"
extern std::array<std::string, 11> ButtonCaptions;   // section "ButtonCapAItions"
extern std::array<std::string, 11> UnitTexts;        // section "Units"
extern std::array<std::string, 51> FunctionTexts;    // section "Functions"
extern std::vector<std::vector<std::string>> ProgressTexts;  // rows 0..46, "ProgressCaptions<row>"

// Fills every table with its built-in texts, then each slot from LangAI.ini.
void LoadMessageTable();
// Loads <root>/ini/AI/Language.ini into memory for TranslateText (the library does it once;
// TranslateText loads it on first use when nobody did).
void LoadLanguageFile();
// Forgets the in-memory Language.ini; the next TranslateText loads it again.
void UnloadLanguageFile();
// Seven-digit key of a component name (32-bit wrapping arithmetic over UTF-16 code units).
std::string NameKey(const std::u16string& name);
std::string NameKey(const std::string& utf8Name);
// The translation of one English text (trimmed; itself when not translated).
std::string TranslateText(const std::string& text);

// A dialog text with its CR and CR LF line breaks as LF, as terminals and labels show them.
std::string WithNewLines(const std::string& text);

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrNo = 2;  // also the close box and Escape
constexpr int mrYes = 6;

// Where dialogs go.
class TDialogBackend {
 public:
  virtual ~TDialogBackend() = default;
  // Information with an "OK" button; true only when the user pressed it.
  virtual bool ShowInfo(const std::string& text) = 0;
  // kind 1: "OK" (result 1); kind > 1: "Yes" (6) / "No" (2); close box and Escape give 2.
  virtual int ShowMessageDlg(const std::string& text, const std::string& caption, int kind) = 0;
  // One-line input; the edited text after "OK", else the empty string.
  virtual std::string InputValue(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultValue) = 0;
};

// Batch use: texts go to standard error; questions take their safe default or the answer set.
class TConsoleDialogs : public TDialogBackend {
 public:
  // assumeYes: questions of kind > 1 are answered "Yes" (6) instead of "No" (2).
  explicit TConsoleDialogs(bool assumeYes = false) : FAssumeYes(assumeYes) {}
  bool ShowInfo(const std::string& text) override;
  int ShowMessageDlg(const std::string& text, const std::string& caption, int kind) override;
  // Prints the prompt and returns the empty string (cancel).
  std::string InputValue(const std::string& caption, const std::string& prompt,
                         const std::string& defaultValue) override;

 private:
  bool FAssumeYes;
};

// Tests: records every call and answers from a script (answers used in order, then defaults).
class TRecordingDialogs : public TDialogBackend {
 public:
  struct TCall {
    std::string Kind;  // "ShowInfo", "ShowMessageDlg", "InputValue"
    std::string Text;  // text or prompt
    std::string Caption;
    int DlgKind = 0;
  };
  std::vector<TCall> Calls;
  std::vector<int> MessageAnswers;         // results for ShowMessageDlg, in order; then 1 / 2
  std::vector<std::string> InputAnswers;   // results for InputValue, in order; then ""
  bool ShowInfo(const std::string& text) override;
  int ShowMessageDlg(const std::string& text, const std::string& caption, int kind) override;
  std::string InputValue(const std::string& caption, const std::string& prompt,
                         const std::string& defaultValue) override;

 private:
  std::size_t FNextMessage = 0;
  std::size_t FNextInput = 0;
};

// Installs the back end every dialog goes to (the console back end until one is set).
void SetDialogBackend(std::shared_ptr<TDialogBackend> backend);
TDialogBackend& DialogBackend();

// The dialogs, through the installed back end.
bool ShowInfo(const std::string& text);
int ShowMessageDlg(const std::string& text, const std::string& caption, int kind);
std::string InputValue(const std::string& caption, const std::string& prompt,
                       const std::string& defaultValue);

}  // namespace vexa
