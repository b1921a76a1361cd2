// The plotter options window.
#include "plot/PlotAdvForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "platform/IniFile.h"
#include "plot/PlotPersist.h"
#include "plot/PlotSettingsEdit.h"
#include "ui/TranslateWindow.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"
#include "ui/VexaNumericEdit.h"

namespace vexa {

namespace {

// Builds the modal plotter options window and moves values between its controls and a
// TPlotterSettings record. Object names are the link: the constructor gives each control its
// settings key as a name, and Settings and ShowSettings find the controls again by the keys
// PlotterSettingsText lists. A click on a preset reads the controls, lays the preset over them and
// shows the result, so nothing is stored yet. OpenPlotterOptions loads the plotter's section
// before the window is shown and saves it only after OK.
QString Tr(const char* s) { return QString::fromStdString(TranslateText(s)); }

// The name given here is the one findChild looks for later. A control whose name differs from its
// key is passed over without any message, both when read and when filled.
template <typename T>
T* Place(T* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(QLatin1String(name));
  w->setGeometry(x, y, width, height);
  return w;
}

void Caption(QWidget* parent, const char* text, int x, int y, int w) { (new QLabel(Tr(text), parent))->setGeometry(x, y, w, 20); }

// Only the two media sizes pass convert as true; the knife offset and the scales pass false.
TVexaNumericEdit* Number(QWidget* parent, const char* name, const TNumberRange& range, double value, int decimals,
                         bool convert, int x, int y) {
  auto* e = Place(new TVexaNumericEdit(parent), name, x, y, 100, 24);
  e->SetValueType(vtFloat);
  e->SetDecimal(decimals);
  e->SetMinValue(range.Min);
  e->SetMaxValue(range.Max);
  e->SetEnableConvert(convert);
  e->SetValue(value);
  return e;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text, bool on, int x, int y, int w) {
  auto* c = Place(new QCheckBox(text, parent), name, x, y, w, 22);
  c->setChecked(on);
  return c;
}

// The caption sits left of the field and 2 lower: y = 44 puts the label at (12, 46) and the field
// at (160, 44).
QLineEdit* Edit(QWidget* parent, const char* name, const char* caption, const char* text, int y) {
  Caption(parent, caption, 12, y + 2, 140);
  auto* e = Place(new QLineEdit(QString::fromLatin1(text), parent), name, 160, y, 200, 24);
  return e;
}

}  // namespace

TPlotAdvFm::TPlotAdvFm(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TPlotAdvFm"));
  setWindowTitle(QStringLiteral("Vexa"));
  // Default settings fill the numbers and check boxes; the HPGL fields take the literals written
  // in their own calls.
  const TPlotterSettings d;
  PageControl1 = Place(new QTabWidget(this), "PageControl1", 8, 8, 424, 300);

  TabPlotter = new QWidget;
  TabPlotter->setObjectName(QStringLiteral("TabPlotter"));
  PageControl1->addTab(TabPlotter, Tr("Plotter parameters"));
  auto* knife = Place(new QGroupBox(Tr("Knife"), TabPlotter), "GroupKnife", 6, 6, 406, 58);
  Caption(knife, "Offset, mm", 10, 26, 110);
  KnifeOffset = Number(knife, "KnifeOffset", KnifeOffsetRange, d.KnifeOffset, 2, false, 130, 24);
  auto* plotter = Place(new QGroupBox(Tr("Plotter"), TabPlotter), "GroupPlotter", 6, 70, 406, 196);
  Caption(plotter, "Width", 10, 26, 110);
  MediaWidth = Number(plotter, "MediaWidth", MediaWidthRange, d.MediaWidth, 0, true, 130, 24);
  Caption(plotter, "Length", 10, 56, 110);
  MediaHeight = Number(plotter, "MediaHeight", MediaHeightRange, d.MediaHeight, 0, true, 130, 54);
  MediaHeightAuto = Check(plotter, "MediaHeightAuto", Tr("Auto"), d.MediaHeightAuto, 240, 55, 150);
  auto* scale = new QLabel(Tr("Scale compensation"), plotter);
  scale->setGeometry(10, 86, 380, 20);
  Caption(plotter, "DX", 10, 110, 30);
  ScaleFactorX = Number(plotter, "ScaleFactorX", ScaleCompensationRange, d.ScaleFactorX, 2, false, 40, 108);
  Caption(plotter, "DY", 150, 110, 30);
  ScaleFactorY = Number(plotter, "ScaleFactorY", ScaleCompensationRange, d.ScaleFactorY, 2, false, 180, 108);
  ScaleFactorLock = Check(plotter, "ScaleFactorLock", Tr("Lock"), d.ScaleFactorLock, 290, 109, 100);
  RotateAxis = Check(plotter, "RotateAxis", Tr("Rotate axis (origin on the right)"), d.RotateAxis, 10, 140, 390);
  UseLINTEL = Check(plotter, "UseLINTEL", Tr("Use Lintel for output (set \"print to file\" first)"), d.UseLINTEL,
                    10, 166, 390);

  TabHPGL = new QWidget;
  TabHPGL->setObjectName(QStringLiteral("TabHPGL"));
  PageControl1->addTab(TabHPGL, Tr("HPGL comands"));
  HPGLIN = Edit(TabHPGL, "HPGLIN", "Initialization", "IN;", 12);
  HPGLPU = Edit(TabHPGL, "HPGLPU", "Carriage UP", "PU", 44);
  HPGLPD = Edit(TabHPGL, "HPGLPD", "Carriage DOWN", "PD", 76);
  HPGLEND = Edit(TabHPGL, "HPGLEND", "End", "", 108);
  HPGLDEV = Edit(TabHPGL, "HPGLDEV", "Divider", ",", 140);
  HPGLTERM = Edit(TabHPGL, "HPGLTERM", "Terminator", ";", 172);
  OneComandPerCurve = Check(TabHPGL, "OneComandPerCurve", Tr("Use one comand for one path"), d.OneComandPerCurve,
                            12, 206, 390);
  WriteEndOnRollDown = Check(TabHPGL, "WriteEndOnRollDown", Tr("Write END on roll down"), d.WriteEndOnRollDown, 12,
                             234, 390);

  TabManufacturers = new QWidget;
  TabManufacturers->setObjectName(QStringLiteral("TabManufacturers"));
  PageControl1->addTab(TabManufacturers, Tr("Manufacturers"));
  HPGLMANUFLIST = Place(new QListWidget(TabManufacturers), "HPGLMANUFLIST", 6, 6, 406, 260);
  // The names are listed untranslated because the clicked row's text is handed back to ApplyPreset
  // as the preset's name.
  for (const std::string& name : ManufacturerList(ManufacturerIniPath()))
    HPGLMANUFLIST->addItem(QString::fromStdString(name));
  // itemClicked comes with every mouse click, so clicking the selected row again applies its
  // preset anew.
  connect(HPGLMANUFLIST, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ApplyPreset(item->text().toStdString()); });

  ButtonOK = Place(new QPushButton(Tr("OK"), this), "ButtonOK", 252, 316, 86, 28);
  ButtonOK->setDefault(true);
  ButtonCancel = Place(new QPushButton(Tr("Cancel"), this), "ButtonCancel", 346, 316, 86, 28);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Attached only after all controls exist, since ScaleChange reads ScaleFactorLock and both scale
  // fields.
  ScaleFactorX->OnChange = [this] { ScaleChange(true); };
  ScaleFactorY->OnChange = [this] { ScaleChange(false); };
  // clicked follows the user's action but not setChecked, so ShowSettings can tick the box without
  // X being copied over Y. When the user ticks it, Y takes X's value.
  connect(ScaleFactorLock, &QCheckBox::clicked, this, [this] {
    if (ScaleFactorLock->isChecked()) ScaleChange(true);
  });
  resize(440, 352);
  setFixedSize(size());
}

// Copies the edited scale to the other one while Lock is ticked; x tells that X was edited. With
// Lock on, entering 1.5 in X sets Y to 1.5.
void TPlotAdvFm::ScaleChange(bool x) {
  // FQuiet stops a change made by SetValue from coming back here, and lets ShowSettings fill both
  // scales independently.
  if (FQuiet || !ScaleFactorLock->isChecked()) return;
  FQuiet = true;
  if (x)
    ScaleFactorY->SetValue(ScaleFactorX->Value());
  else
    ScaleFactorX->SetValue(ScaleFactorY->Value());
  FQuiet = false;
}

// Starts from the defaults and overwrites each key that has a control, so a key without one keeps
// its default.
TPlotterSettings TPlotAdvFm::Settings() const {
  TPlotterSettings s;
  s.ScaleFactorLock = false;  // the scales are taken as the controls show them
  for (const TSettingText& line : PlotterSettingsText(s, false)) {
    QWidget* w = findChild<QWidget*>(QString::fromStdString(line.first));
    std::string value;
    // qobject_cast gives null for a null widget, so a key without a control falls through to
    // continue.
    if (auto* number = qobject_cast<TVexaNumericEdit*>(w))
      value = FloatToIniText(number->Value());
    else if (auto* box = qobject_cast<QCheckBox*>(w))
      value.assign(1, box->isChecked() ? '1' : '0');
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
      value = edit->text().toStdString();
    else
      continue;
    // The lock is held back until the loop ends, so s stays unlocked while both scales are
    // written.
    if (line.first != "ScaleFactorLock") SetPlotterKey(s, line.first, value);
  }
  s.ScaleFactorLock = ScaleFactorLock->isChecked();
  return s;
}

void TPlotAdvFm::ShowSettings(const TPlotterSettings& settings) {
  FQuiet = true;
  for (const TSettingText& line : PlotterSettingsText(settings, false)) {
    QWidget* w = findChild<QWidget*>(QString::fromStdString(line.first));
    double v = 0;
    if (auto* number = qobject_cast<TVexaNumericEdit*>(w)) {
      // Text that does not parse as a number leaves the control's value as it was.
      if (ParseSettingNumber(line.second, v)) number->SetValue(v);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      // Only the exact text "1" ticks the box; anything else clears it.
      box->setChecked(line.second == "1");
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      edit->setText(QString::fromStdString(line.second));
    }
  }
  FQuiet = false;
}

void TPlotAdvFm::ApplyPreset(const std::string& presetName) {
  // Starting from the controls keeps the user's unsaved edits wherever the preset leaves s
  // unchanged.
  TPlotterSettings s = Settings();
  ApplyManufacturerPreset(ManufacturerIniPath(), presetName, s);
  ShowSettings(s);
}

bool OpenPlotterOptions(QWidget* parent, const std::string& printerName, int unit) {
  // The printer name selects the section to load and save, so without one the window is not even
  // created.
  if (printerName.empty()) {
    ShowInfo(ErrorTexts[19]);
    return false;
  }
  TPlotAdvFm window(parent);
  PrepareWindow(&window);
  TranslateWindow(&window);
  PersistPlotControls(&window, PlotterIniPath(), printerName, false);
  ApplyUnits(&window, unit, 0);
  // Cancel and Escape both end in Rejected, and the edits go with the window.
  if (window.exec() != QDialog::Accepted) return false;
  // The last argument chooses the direction: false above loads the controls, true here saves them.
  PersistPlotControls(&window, PlotterIniPath(), printerName, true);
  return true;
}

}  // namespace vexa
