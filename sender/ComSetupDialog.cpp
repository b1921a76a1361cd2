/*
 * Edits one set of serial settings in a modal form and hands back the result. Combo fills each box
 * and selects the stored value, the constructor lays the boxes out and ties the OK and Cancel
 * buttons to accept and reject, and Settings() reads the boxes back over a copy of FStart. Nothing
 * is stored here: the caller runs exec() and decides whether to use Settings().
 */
#include "sender/ComSetupDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSerialPortInfo>

namespace lintel {

namespace {

QComboBox* Combo(QWidget* parent, const QStringList& items, const std::string& current, bool editable) {
  auto* combo = new QComboBox(parent);
  combo->addItems(items);
  combo->setEditable(editable);
  const QString text = QString::fromStdString(current);
  // A stored value outside the list, such as a baud rate of 250000, is added, so the lookup below
  // finds it. Otherwise the index would be -1 and the box would not show the setting in force.
  if (combo->findText(text) < 0) combo->addItem(text);
  combo->setCurrentIndex(combo->findText(text));
  return combo;
}

}  // namespace

TComSetupDialog::TComSetupDialog(const TComSettings& settings, QWidget* parent)
    : QDialog(parent), FStart(settings) {
  setWindowTitle(QStringLiteral("COM port"));
  QStringList ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) ports << info.portName();
  // Editable, so a port that is not among those present right now can still be typed in.
  PortCombo = Combo(this, ports, settings.Port, true);
  PortCombo->setObjectName(QStringLiteral("PortCombo"));
  BaudCombo = Combo(this,
                    {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
                     QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                     QStringLiteral("57600"), QStringLiteral("115200")},
                    std::to_string(settings.BaudRate), true);
  BaudCombo->setObjectName(QStringLiteral("BaudCombo"));
  DataBitsCombo = Combo(this, {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")},
                        std::to_string(settings.DataBits), false);
  DataBitsCombo->setObjectName(QStringLiteral("DataBitsCombo"));
  StopBitsCombo = Combo(this, {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")},
                        settings.StopBits, false);
  StopBitsCombo->setObjectName(QStringLiteral("StopBitsCombo"));
  ParityCombo = Combo(this,
                      {QStringLiteral("None"), QStringLiteral("Even"), QStringLiteral("Odd"),
                       QStringLiteral("Mark"), QStringLiteral("Space")},
                      settings.Parity, false);
  ParityCombo->setObjectName(QStringLiteral("ParityCombo"));
  FlowCombo = Combo(this, {QStringLiteral("None"), QStringLiteral("Hardware"), QStringLiteral("Software")},
                    settings.FlowControl, false);
  FlowCombo->setObjectName(QStringLiteral("FlowCombo"));

  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Port"), PortCombo);
  form->addRow(QStringLiteral("Baud rate"), BaudCombo);
  form->addRow(QStringLiteral("Data bits"), DataBitsCombo);
  form->addRow(QStringLiteral("Stop bits"), StopBitsCombo);
  form->addRow(QStringLiteral("Parity"), ParityCombo);
  form->addRow(QStringLiteral("Flow control"), FlowCombo);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// Starting from FStart gives each field a valid fallback and keeps whatever the form does not
// show.
TComSettings TComSetupDialog::Settings() const {
  TComSettings s = FStart;
  const QString port = PortCombo->currentText().trimmed();
  if (!port.isEmpty()) s.Port = port.toStdString();
  bool ok = false;
  const int baud = BaudCombo->currentText().trimmed().toInt(&ok);
  // toInt clears ok for text that is no number or does not fit an int, so "abc", an empty box or
  // "0" leave the starting baud rate in place.
  if (ok && baud > 0) s.BaudRate = baud;
  // The four boxes from here on cannot be typed into, so their text is a list entry or the value
  // the dialog started with and needs no check.
  s.DataBits = DataBitsCombo->currentText().toInt();
  s.StopBits = StopBitsCombo->currentText().toStdString();
  s.Parity = ParityCombo->currentText().toStdString();
  s.FlowControl = FlowCombo->currentText().toStdString();
  return s;
}

}  // namespace lintel
