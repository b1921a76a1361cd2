// Single-line number fields: the value kept in internal units (millimetres, square millimetres)
// and shown multiplied by a display factor, clamped to a range, typed through a key filter.
#pragma once

#include <QLineEdit>
#include <functional>
#include <string>

namespace vexa {

enum TVexaValueType { vtInteger, vtFloat };
// Display units; ctCM (centimetres) is the spin edit's addition.
enum TVexaConvertType { ctMM, ctM, ctInch, ctYard, ctMM2, ctM2, ctInch2, ctYard2, ctCM };

// Appends one line (short date, three blanks, time, two blanks, message, CR LF) to <root>/log.txt;
// errors are swallowed.
void WriteLog(const std::string& message);

// What both number fields share: value, range, display factor, parsing and the key filter.
class TVexaCustomNumberEdit : public QLineEdit {
  Q_OBJECT

 public:
  // Fired after the text changed (also for the control's own writes, which are not parsed).
  std::function<void()> OnChange;

  bool EnableConvert() const { return FEnableConvert; }
  void SetEnableConvert(bool on) { FEnableConvert = on; }
  // Range in internal units; equal bounds mean no range.
  double MinValue() const { return FMinValue; }
  void SetMinValue(double v) { FMinValue = v; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double v) { FMaxValue = v; }
  // The value in internal units; setting it clamps and rewrites the text.
  double Value() const { return FValue; }
  void SetValue(double x);
  double MinKoef() const { return FMinKoef; }
  void SetMinKoef(double k) { FMinKoef = k; }
  double MaxKoef() const { return FMaxKoef; }
  void SetMaxKoef(double k) { FMaxKoef = k; }
  // Display factor: shown number = Value * Koef. Setting it clamps and rewrites the text.
  double Koef() const { return FKoef; }
  void SetKoef(double k);
  // Decimals shown for vtFloat.
  int Decimal() const { return FDecimal; }
  void SetDecimal(int d) { FDecimal = d; }
  TVexaValueType ValueType() const { return FValueType; }
  void SetValueType(TVexaValueType t) { FValueType = t; }
  // Display unit; ignored entirely while EnableConvert is false.
  TVexaConvertType ConvertTo() const { return FConvertTo; }
  void SetConvertTo(TVexaConvertType unit);

  // True when text is a number this field accepts (digits, a leading "-", one separator for vtFloat).
  bool IsNumText(const QString& text);
  // The key filter for one typed character.
  bool IsValidChar(QChar ch);
  // The system decimal separator.
  static QChar DecimalSeparator();

 protected:
  TVexaCustomNumberEdit(TVexaValueType valueType, QWidget* parent);
  // The edit's class name for crash-log lines.
  virtual const char* ClassName() const = 0;
  // An exception caught inside operation (its log text): the numeric edit logs it, the spin edit not.
  virtual void Crashed(const char* operation) = 0;
  // An integer text that does not parse: the numeric edit fails, the spin edit takes the current value.
  virtual double UnparsableInteger() = 0;
  // A refused character: the spin edit beeps.
  virtual void CharRefused() {}

  double ClampValue(double x) const;
  double ClampKoef(double k) const;
  QString FormatValue(double v) const;
  // The shown text as a number in internal display units; throws when it is none.
  double ParseFloat(const QString& text) const;
  // Rewrites the text from v with StopCheck set.
  void WriteValueText(double v);
  void keyPressEvent(QKeyEvent* event) override;

  bool FStopCheck = false;
  bool FFromEdit = false;

 private:
  void TextChanged();

  bool FEnableConvert = false;
  double FMinValue = 0;
  double FMaxValue = 0;
  double FValue = 0;
  double FMinKoef = 0.001;
  double FMaxKoef = 1000.0;
  double FKoef = 1.0;
  int FDecimal = 2;
  TVexaValueType FValueType;
  TVexaConvertType FConvertTo = ctMM;
};

// The number field of the plot and options windows; every operation logs what it catches to the
// crash log and carries on.
class TVexaNumericEdit : public TVexaCustomNumberEdit {
  Q_OBJECT

 public:
  explicit TVexaNumericEdit(QWidget* parent = nullptr);

 protected:
  const char* ClassName() const override { return "TVexaNumericEdit"; }
  void Crashed(const char* operation) override;
  double UnparsableInteger() override;
  // Leaving the field rounds the stored value to what is shown.
  void focusOutEvent(QFocusEvent* event) override;
};

// Switches every convertible numeric edit under control (through windows, frames, group boxes,
// tab widgets and their pages) to unit with baseDecimals (+3 for metres, +2 for other non-mm units).
void ApplyUnits(QWidget* control, int unit, int baseDecimals);

}  // namespace vexa
