// Control-state memory over one INI section held in memory for the call.
#include "ui/PersistControls.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>

#include "platform/IniFile.h"
#include "platform/VexaRoot.h"
#include "ui/VexaForm.h"
#include "ui/VexaNumericEdit.h"

namespace vexa {

namespace {

// Copies the state of a widget tree to or from one INI section, keyed by each control's object
// name. The entry point at the end opens the file and starts the walk. Each visited object goes
// through a chain of class rules, and a rule that returns true stops the descent into that object.
// One path serves both modes, so a rule loads the key it saved. The INI file is written only after
// a save has passed the whole tree.
bool IsExactly(const QObject* o, const QMetaObject& m) { return o->metaObject() == &m; }

// Names Qt gives its own inner widgets; they are walked through but never stored.
bool IsStoredName(const QString& name) { return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")); }

void PersistChecked(QAbstractButton* button, TPersistMode mode, TCustomIniFile& ini, const std::string& section,
                    const std::string& key) {
  // The current state is the default when loading, so a missing key changes nothing. Qt ignores
  // unchecking the checked button of an exclusive group; the check moves when the partner's stored
  // true is applied.
  if (mode == pmSave)
    ini.WriteBool(section, key, button->isChecked());
  else
    button->setChecked(ini.ReadBool(section, key, button->isChecked()));
}

void PersistCombo(QComboBox* combo, TPersistMode mode, TCustomIniFile& ini, const std::string& section,
                  const std::string& key) {
  if (mode == pmSave) {
    ini.WriteInteger(section, key, combo->currentIndex());
    return;
  }
  const int stored = ini.ReadInteger(section, key, combo->currentIndex());
  // The list may have shrunk since the save: a stored 7 with 3 items selects index 2. An empty
  // combo gives -1, which means no selection.
  combo->setCurrentIndex(std::max(-1, std::min(stored, combo->count() - 1)));
}

void PersistFileDialog(QFileDialog* dialog, TPersistMode mode, TCustomIniFile& ini, const std::string& section,
                       const std::string& key) {
  if (mode == pmLoad) {
    dialog->setDirectory(QString::fromStdString(
        ini.ReadString(section, key, dialog->directory().absolutePath().toStdString())));
    return;
  }
  const QStringList files = dialog->selectedFiles();
  // A folder entry is skipped because absolutePath() of "/a/b" would yield its parent "/a". The
  // key then keeps its former value.
  if (files.isEmpty() || files.first().isEmpty() || QFileInfo(files.first()).isDir()) return;
  ini.WriteString(section, key, QFileInfo(files.first()).absolutePath().toStdString());
}

// Applies the class rule of one control; true when the rule covers the control's inner widgets too.
bool PersistOne(QObject* o, TPersistMode mode, TCustomIniFile& ini, const std::string& section) {
  const QString name = o->objectName();
  const bool stored = IsStoredName(name);
  const std::string key = name.toStdString();
  // The interface is not reached through Qt's meta-object, so this needs dynamic_cast. An unnamed
  // control is not stored, yet its inner widgets are still skipped.
  if (auto* custom = dynamic_cast<TPersistableControl*>(o)) {
    if (stored) custom->PersistState(mode, ini, section, key);
    return true;
  }
  // Tested ahead of the line edit rule, so a control matching both is stored as a number and not
  // as text.
  if (auto* number = dynamic_cast<TVexaCustomNumberEdit*>(o)) {
    if (!stored) return true;
    if (mode == pmSave)
      ini.WriteFloat(section, key, number->Value());
    else
      number->SetValue(ini.ReadFloat(section, key, number->Value()));
    return true;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(o)) {
    // Only a plain QLineEdit is stored. A derived edit falls in here too, but just ends the
    // descent.
    if (stored && IsExactly(o, QLineEdit::staticMetaObject)) {
      if (mode == pmSave)
        ini.WriteString(section, key, edit->text().toStdString());
      else
        edit->setText(QString::fromStdString(ini.ReadString(section, key, edit->text().toStdString())));
    }
    return true;
  }
  if (stored && (IsExactly(o, QCheckBox::staticMetaObject) || IsExactly(o, QRadioButton::staticMetaObject))) {
    PersistChecked(static_cast<QAbstractButton*>(o), mode, ini, section, key);
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(o)) {
    if (stored && IsExactly(o, QComboBox::staticMetaObject)) PersistCombo(combo, mode, ini, section, key);
    return true;
  }
  if (auto* dialog = qobject_cast<QFileDialog*>(o)) {
    if (stored) PersistFileDialog(dialog, mode, ini, section, key);
    return true;
  }
  // Spin boxes store nothing; true keeps the walk out of their inner line edit.
  return qobject_cast<QAbstractSpinBox*>(o) != nullptr;
}

// Each control before the controls it owns, depth first.
void PersistTree(QObject* o, TPersistMode mode, TCustomIniFile& ini, const std::string& section) {
  if (PersistOne(o, mode, ini, section)) return;
  // The section is flat: controls with the same object name share one key, and the one saved last
  // wins.
  for (QObject* child : o->children()) PersistTree(child, mode, ini, section);
}

}  // namespace

void PersistControls(QWidget* control, TPersistMode mode, const std::string& fileName, const std::string& section) {
  if (!control) return;
  try {
    const std::string file =
        fileName.empty() ? WindowIniFile(WindowClassName(control->window()), "config.ini") : fileName;
    const std::string sectionName = section.empty() ? std::string("Form") : section;
    ForceDirectories(std::filesystem::path(file).parent_path().string());
    TMemIniFile ini(file);
    PersistTree(control, mode, ini, sectionName);
    // An exception during the walk skips this call, so a half-finished save is not written out.
    if (mode == pmSave) ini.UpdateFile();
  } catch (...) {
  }
}

}  // namespace vexa
