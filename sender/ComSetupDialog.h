// The "COM port" setup dialog: port, baud rate, data bits, stop bits, parity, flow control.
#pragma once

#include <QComboBox>
#include <QDialog>

#include "sender/SerialLink.h"

namespace lintel {

class TComSetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TComSetupDialog(const TComSettings& settings, QWidget* parent = nullptr);
  // The settings as edited (invalid entries keep the values the dialog started with).
  TComSettings Settings() const;

  QComboBox* PortCombo;
  QComboBox* BaudCombo;
  QComboBox* DataBitsCombo;
  QComboBox* StopBitsCombo;
  QComboBox* ParityCombo;
  QComboBox* FlowCombo;

 private:
  TComSettings FStart;
};

}  // namespace lintel
