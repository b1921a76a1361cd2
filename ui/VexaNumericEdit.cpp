// The number fields' shared rules, the numeric edit, ApplyUnits and the crash log.
#include "ui/VexaNumericEdit.h"

#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLocale>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTime>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/NumberText.h"
#include "platform/VexaRoot.h"

namespace vexa {

namespace {

// Keeps a number field's text and its stored value in step. FValue is held unscaled and the text
// shows FValue times FKoef, so a change of unit rewrites the text alone. The setters clamp and
// write through WriteValueText, with FStopCheck on so that TextChanged doesn't read rounded text
// back. Typed keys pass IsValidChar first; TextChanged then parses, divides by FKoef, clamps and
// stores. ApplyUnits walks a window's containers and switches each convertible field it reaches.
template <typename Value>
Value ParseWhole(const std::string& text) {
  Value v{};
  const char* end = text.data() + text.size();
  const auto res = std::from_chars(text.data(), end, v);
  // The whole text must be used up, so "12x" fails. A number too large for the type, such as
  // 3000000000 as int, throws here too.
  if (res.ec != std::errc() || res.ptr != end) throw std::invalid_argument("not a number: " + text);
  return v;
}

// The nearest whole number (ties to even) with all its digits, also beyond 64 bits; never "-0".
QString WholeNumberText(double v) {
  char text[400];
  // -0.3 rounds to -0.0, and adding 0.0 makes it a plain 0.
  std::snprintf(text, sizeof text, "%.0f", std::nearbyint(v) + 0.0);
  return QString::fromLatin1(text);
}

// Equal bounds mean no range.
double ClampToRange(double x, double lo, double hi) {
  if (lo == hi) return x;
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

// Containers whose child controls take part in unit switching.
bool IsUnitContainer(const QWidget* w) {
  // Exact classes are compared, so a class derived from QFrame with its own meta-object is no
  // container. A tab widget keeps its pages in a QStackedWidget, hence both are listed.
  const QMetaObject* m = w->metaObject();
  return w->isWindow() || m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
         m == &QGroupBox::staticMetaObject || m == &QTabWidget::staticMetaObject ||
         m == &QStackedWidget::staticMetaObject;
}

}  // namespace

void WriteLog(const std::string& message) {
  // Called from catch blocks, so no exception may leave it; an entry that can't be written is
  // dropped.
  try {
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // QTime knows no time zone, so the zone mark t is taken out of the format.
    timeFormat.remove(QLatin1Char('t'));
    const QString stamp = locale.toString(QDate::currentDate(), QLocale::ShortFormat) + QLatin1String("   ") +
                          locale.toString(QTime::currentTime(), timeFormat.trimmed());
    std::ofstream out(RootPath("log.txt"), std::ios::binary | std::ios::app);
    out << stamp.toStdString() << "  " << message << "\r\n";
  } catch (...) {
  }
}

TVexaCustomNumberEdit::TVexaCustomNumberEdit(TVexaValueType valueType, QWidget* parent)
    : QLineEdit(parent), FValueType(valueType) {
  connect(this, &QLineEdit::textChanged, this, &TVexaCustomNumberEdit::TextChanged);
}

QChar TVexaCustomNumberEdit::DecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

double TVexaCustomNumberEdit::ClampValue(double x) const { return ClampToRange(x, FMinValue, FMaxValue); }

double TVexaCustomNumberEdit::ClampKoef(double k) const { return ClampToRange(k, FMinKoef, FMaxKoef); }

QString TVexaCustomNumberEdit::FormatValue(double v) const {
  if (FValueType == vtInteger) return WholeNumberText(v * FKoef);
  QString text = QString::fromStdString(FixedDecimalText(v * FKoef, FDecimal));
  text.replace(QLatin1Char('.'), DecimalSeparator());
  return text;
}

double TVexaCustomNumberEdit::ParseFloat(const QString& text) const {
  QString t = text;
  t.replace(DecimalSeparator(), QLatin1Char('.'));
  return ParseWhole<double>(t.toStdString());
}

void TVexaCustomNumberEdit::WriteValueText(double v) {
  // Cleared also when the write throws.
  struct TStopCheck {
    bool& On;
    ~TStopCheck() { On = false; }
  } stop{FStopCheck};
  // The flag stops the parsing but not OnChange, which still runs if the new text differs from the
  // old.
  FStopCheck = true;
  setText(FormatValue(v));
}

void TVexaCustomNumberEdit::SetValue(double x) {
  try {
    FValue = ClampValue(x);
    WriteValueText(FValue);
  } catch (...) {
    Crashed("Crash TVexaNumericEdit.SetValue  in  ");
  }
}

void TVexaCustomNumberEdit::SetKoef(double k) {
  try {
    FKoef = ClampKoef(k);
    // FValue itself stays: 50.8 at factor 1 reads 2 at factor 1 / 25.4.
    WriteValueText(ClampValue(FValue));
  } catch (...) {
    Crashed("Crash TVexaNumericEdit.SetKoef  in  ");
  }
}

void TVexaCustomNumberEdit::SetConvertTo(TVexaConvertType unit) {
  if (!FEnableConvert) return;
  try {
    FConvertTo = unit;
    double k = FKoef;
    switch (unit) {
      case ctMM:
      case ctMM2: k = 1; break;
      case ctM: k = 0.001; break;
      case ctInch: k = 1 / 25.4; break;
      case ctCM: k = 0.1; break;
      default: break;  // no factor of their own
    }
    SetKoef(k);
  } catch (...) {
    Crashed("Crash TVexaNumericEdit.SetConvertType in  ");
  }
}

bool TVexaCustomNumberEdit::IsNumText(const QString& text) {
  try {
    // An empty text or a lone minus is typing under way; FValue keeps its last number.
    if (text.isEmpty() || text == QLatin1String("-")) return false;
    const QChar sep = DecimalSeparator();
    const bool isFloat = FValueType == vtFloat;
    for (const QChar c : text) {
      const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                           (isFloat && c == sep);
      if (!allowed) return false;
    }
    const qsizetype minus = text.count(QLatin1Char('-'));
    if (minus > 1 || (minus == 1 && text.at(0) != QLatin1Char('-'))) return false;
    if (isFloat && text.count(sep) > 1) return false;
    return true;
  } catch (...) {
    Crashed("Crash TVexaNumericEdit.IsNumText  in  ");
    return false;
  }
}

bool TVexaCustomNumberEdit::IsValidChar(QChar ch) {
  try {
    const char16_t c = ch.unicode();
    const QChar sep = DecimalSeparator();
    const bool isFloat = FValueType == vtFloat;
    // Codes below 32, such as Backspace or Ctrl+C, are editing keys and pass, except Return.
    bool valid = (c >= u'0' && c <= u'9') || c == u'-' || (isFloat && ch == sep) || (c < 32 && c != 13);
    if (isFloat && ch == sep && text().contains(sep))
      valid = selectionStart() == 0 && selectedText().size() == text().size();
    if (c == u'-' && text().contains(QLatin1Char('-'))) valid = false;
    // A read-only field still lets control codes such as copy through, but not Backspace.
    if (isReadOnly()) valid = valid && c < 32 && c != 8;
    return valid;
  } catch (...) {
    Crashed("Crash TVexaNumericEdit.IsValidChar  in  ");
    return false;
  }
}

void TVexaCustomNumberEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Return goes on to the window (default buttons); Delete (127) is no typed character.
  const bool isChar = typed.size() == 1 && typed.at(0).unicode() != 127 && event->key() != Qt::Key_Return &&
                      event->key() != Qt::Key_Enter;
  if (isChar) {
    bool valid = false;
    try {
      valid = IsValidChar(typed.at(0));
    } catch (...) {
      Crashed("Crash TVexaNumericEdit.KeyPress  in  ");
    }
    if (!valid) {
      CharRefused();
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TVexaCustomNumberEdit::TextChanged() {
  // This call comes from the correcting setText below; the outer call reports the change.
  if (FFromEdit) return;
  if (!FStopCheck) {
    try {
      const QString t = text();
      if (IsNumText(t)) {
        double raw = 0;
        if (FValueType == vtFloat) {
          raw = ParseFloat(t) / FKoef;
        } else {
          double whole = 0;
          try {
            whole = ParseWhole<int>(t.toStdString());
            raw = std::nearbyint(whole / FKoef);
          } catch (const std::invalid_argument&) {
            // The text passed IsNumText, so it is the int range that fails, as with 5000000000. In
            // a TVexaNumericEdit this throws, and FValue stays as it was.
            raw = UnparsableInteger();
          }
        }
        const double c = ClampValue(raw);
        if (c != FValue) FValue = c;
        // Text is corrected at once when more digits can't bring it into range. With 10 to 100,
        // 150 becomes 100, but 5 stays on screen because 50 may follow, while FValue is already
        // 10. Below zero this is mirrored: with -50 to -10, -80 is replaced and -5 stays.
        bool correct = (c < 0 && raw < 0) ? c > raw : raw > c;
        // More digits can't mend a wrong sign: with 10 to 100, -3 is replaced by 10.
        if ((FMinValue > 0 && raw < 0) || (FMaxValue < 0 && raw > 0)) correct = true;
        if (correct) {
          FFromEdit = true;
          setText(FormatValue(FValue));
          FFromEdit = false;
        }
      }
    } catch (...) {
      FFromEdit = false;
      Crashed("Crash TVexaNumericEdit.Change  in  ");
    }
  }
  if (OnChange) OnChange();
}

TVexaNumericEdit::TVexaNumericEdit(QWidget* parent) : TVexaCustomNumberEdit(vtInteger, parent) {
  try {
    WriteValueText(0);
    resize(120, 20);
  } catch (...) {
    WriteLog(std::string("Crash TVexaNumericEdit.Create in ") + (parent ? parent->metaObject()->className() : ""));
  }
}

void TVexaNumericEdit::Crashed(const char* operation) { WriteLog(std::string(operation) + ClassName()); }

double TVexaNumericEdit::UnparsableInteger() { throw std::out_of_range("integer text out of range"); }

void TVexaNumericEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A context menu opening takes no focus from the field.
  if (event->reason() == Qt::PopupFocusReason) return;
  try {
    // Text left out of range while typing is replaced now: a 5 with minimum 10 turns into 10.
    WriteValueText(Value());
    if (ValueType() == vtFloat) {
      const double shown = ParseFloat(text());
      // The value takes on the rounding on display: 1.2345 shown as 1.23 is stored as 1.23. The
      // text usually stays the same then, so Qt sends no textChanged and OnChange is called here.
      if (shown != Value() * Koef()) {
        SetValue(shown / Koef());
        if (OnChange) OnChange();
      }
    }
  } catch (...) {
    Crashed("Crash TVexaNumericEdit.WMKILLFOCUS in  ");
  }
}

void ApplyUnits(QWidget* control, int unit, int baseDecimals) {
  if (!control || unit < ctMM || unit > ctCM) return;
  if (auto* edit = dynamic_cast<TVexaNumericEdit*>(control)) {
    if (!edit->EnableConvert()) return;
    const auto u = static_cast<TVexaConvertType>(unit);
    // With 2 base decimals, metres get 5 and inches or centimetres 4, so 0.01 mm can still show as
    // 0.00001 m. This comes before SetConvertTo, which writes the text with these decimals.
    edit->SetDecimal(u == ctMM || u == ctMM2 ? baseDecimals : u == ctM ? baseDecimals + 3 : baseDecimals + 2);
    edit->SetConvertTo(u);
    edit->update();
    return;
  }
  if (!IsUnitContainer(control)) return;
  // The recursion stops at other controls, so fields inside a compound control are left alone.
  for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) ApplyUnits(child, unit, baseDecimals);
}

}  // namespace vexa
