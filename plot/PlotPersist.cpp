// Control states of the plot windows in one INI section.
#include "plot/PlotPersist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <filesystem>

#include "platform/IniFile.h"
#include "ui/VexaNumericEdit.h"

namespace vexa {

namespace {

std::string Name(const QWidget* w) { return w->objectName().toStdString(); }

// Containers pass the visit on; every class is matched exactly, so a numeric edit is never
// taken for a plain line edit. A window passes it on when its class derives directly from the
// plain window class (a tool window built on another window class keeps its states itself).
bool IsContainer(const QWidget* w) {
  const QMetaObject* m = w->metaObject();
  if (w->isWindow() && (m->superClass() == &QDialog::staticMetaObject || m->superClass() == &QWidget::staticMetaObject))
    return true;
  return m == &QWidget::staticMetaObject || m == &QDialog::staticMetaObject || m == &QFrame::staticMetaObject ||
         m == &QGroupBox::staticMetaObject || m == &QTabWidget::staticMetaObject ||
         m == &QStackedWidget::staticMetaObject;
}

void Visit(QWidget* w, TIniFile& ini, const std::string& section, bool save) {
  const QMetaObject* m = w->metaObject();
  if (m == &QLineEdit::staticMetaObject) {
    auto* edit = static_cast<QLineEdit*>(w);
    if (save)
      ini.WriteString(section, Name(w), edit->text().toStdString());
    else
      edit->setText(QString::fromStdString(ini.ReadString(section, Name(w), edit->text().toStdString())));
  } else if (m == &TVexaNumericEdit::staticMetaObject) {
    auto* edit = static_cast<TVexaNumericEdit*>(w);
    if (save)
      ini.WriteFloat(section, Name(w), edit->Value());
    else
      edit->SetValue(ini.ReadFloat(section, Name(w), edit->Value()));
  } else if (m == &QCheckBox::staticMetaObject || m == &QRadioButton::staticMetaObject) {
    auto* box = static_cast<QAbstractButton*>(w);
    if (save)
      ini.WriteBool(section, Name(w), box->isChecked());
    else
      box->setChecked(ini.ReadBool(section, Name(w), box->isChecked()));
  } else if (m == &QComboBox::staticMetaObject) {
    auto* combo = static_cast<QComboBox*>(w);
    const QVariant tag = w->property(ControlTagProperty);
    if (tag.isValid() && tag.toLongLong() < -2147483646LL) return;
    if (save) {
      ini.WriteInteger(section, Name(w), combo->currentIndex());
    } else {
      const int index = ini.ReadInteger(section, Name(w), combo->currentIndex());
      combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
    }
  }
  if (!IsContainer(w)) return;
  for (QObject* child : w->children()) {
    if (auto* cw = qobject_cast<QWidget*>(child); cw != nullptr && !cw->isWindow()) Visit(cw, ini, section, save);
  }
}

}  // namespace

void PersistPlotControls(QWidget* container, const std::string& fileName, const std::string& section, bool save) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ec);
  TIniFile ini(fileName);
  Visit(container, ini, section, save);
}

}  // namespace vexa
