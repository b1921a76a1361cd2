// Control-state memory on a real window: every kind of control, containers, Qt's inner widgets,
// the property grid's hook, presets in their own file, and stored values that do not fit.
#include "ui/PersistControls.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>

#include "platform/IniFile.h"
#include "tests/platform/TestFolder.h"
#include "ui/VexaNumericEdit.h"
#include "ui/VexaNumericEditSpin.h"

namespace vexa {

// A control that keeps its own keys, as the property grid does.
class TGridStub : public QWidget, public TPersistableControl {
  Q_OBJECT

 public:
  explicit TGridStub(QWidget* parent) : QWidget(parent) {}
  // The stub builds its key from the name passed in, so the object name "Options" gives
  // "OptionsSplitterPos". On load the current Splitter is the fallback, which leaves it unchanged
  // when the key is missing.
  void PersistState(TPersistMode mode, TCustomIniFile& ini, const std::string& section,
                    const std::string& name) override {
    if (mode == pmSave)
      ini.WriteInteger(section, name + "SplitterPos", Splitter);
    else
      Splitter = ini.ReadInteger(section, name + "SplitterPos", Splitter);
  }
  int Splitter = 0;
};

// The kinds of control a tool window holds, some inside a group box and a tab page.
class TOptionsFm : public QWidget {
  Q_OBJECT

 public:
  // The object names set here come back as ini keys in the tests, so renaming a control also means
  // changing the expected keys and the preset text.
  TOptionsFm() {
    auto* group = Named(new QGroupBox(this), "gbOptions");
    Edit = Named(new QLineEdit(group), "edtTitle");
    Check = Named(new QCheckBox(group), "chkMirror");
    Radio = Named(new QRadioButton(group), "rbFast");
    auto* tabs = Named(new QTabWidget(this), "pcPages");
    // The page is created without a parent. addTab puts it into the tab widget, which makes it and
    // its controls descendants of the form, reachable from there and deleted with it.
    auto* page = Named(new QWidget, "tsFirst");
    tabs->addTab(page, QStringLiteral("First"));
    Combo = Named(new QComboBox(page), "cbxMode");
    Combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    Editable = Named(new QComboBox(page), "cbxFree");
    Editable->setEditable(true);
    Editable->addItems({QStringLiteral("x"), QStringLiteral("y")});
    Number = Named(new TVexaNumericEdit(page), "neLength");
    Number->SetValueType(vtFloat);
    Spin = Named(new TVexaSpinEdit(this), "seCount");
    QtSpin = Named(new QSpinBox(this), "spQt");
    Dialog = Named(new QFileDialog(this), "sdSave");
    Unused = Named(new QFileDialog(this), "odOpen");
    Grid = Named(new TGridStub(this), "Options");
  }
  // Returns the pointer with its own type, so a control can be created, named and assigned in one
  // expression. The name is read as Latin-1.
  template <typename W>
  static W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  }
  QLineEdit* Edit;
  QCheckBox* Check;
  QRadioButton* Radio;
  QComboBox* Combo;
  QComboBox* Editable;
  TVexaNumericEdit* Number;
  TVexaSpinEdit* Spin;
  QSpinBox* QtSpin;
  QFileDialog* Dialog;
  QFileDialog* Unused;
  TGridStub* Grid;
};

namespace {

using test::TTestFolder;
using test::WriteAll;

TEST(PersistControls, EveryKindRoundTripsUnderItsName) {
  TTestFolder dir;
  // The folder must exist before selectFile below, so that the save dialog can really move to it.
  std::filesystem::create_directories(dir / "work");
  {
    TOptionsFm form;
    form.Edit->setText(QStringLiteral("Shop sign"));
    form.Check->setChecked(true);
    form.Radio->setChecked(true);
    // Index 3 is the last of four items. The second form has a shorter list, so this value no
    // longer fits there.
    form.Combo->setCurrentIndex(3);
    form.Editable->setCurrentIndex(1);
    form.Number->SetValue(12.5);
    form.Spin->SetValue(0.1);
    // The plain Qt spin box gets a value too, yet spQt is missing from the expected keys: this
    // kind is not remembered.
    form.QtSpin->setValue(9);
    form.Dialog->selectFile(QString::fromStdString(dir / "work/job.plt"));
    form.Grid->Splitter = 160;
    PersistControls(&form, pmSave);
  }
  // Without an explicit file, the states go to a folder named after the window class, without its
  // namespace, and into the section "Form".
  const std::string file = dir / "ini/AI/TOptionsFm/config.ini";
  const TIniFile ini(file);
  std::vector<std::string> keys = ini.ReadSection("Form");
  // Sorting makes the comparison independent of the order in the file. Upper case sorts before
  // lower case, so "OptionsSplitterPos" leads the expected list.
  std::sort(keys.begin(), keys.end());
  const std::vector<std::string> expected = {"OptionsSplitterPos", "cbxFree", "cbxMode", "chkMirror", "edtTitle",
                                             "neLength",           "rbFast",  "sdSave",  "seCount"};
  EXPECT_EQ(keys, expected) << "Qt's inner widgets and the unused dialog write nothing";
  EXPECT_EQ(ini.ReadString("Form", "chkMirror", ""), "1");
  EXPECT_EQ(ini.ReadString("Form", "neLength", ""), "12.5");
  EXPECT_EQ(ini.ReadString("Form", "seCount", ""), "0.1");
  // The dialog was given work/job.plt, but just the folder is stored, without the file name.
  EXPECT_EQ(ini.ReadString("Form", "sdSave", ""), dir / "work");

  TOptionsFm again;
  // Removing from the end keeps the second index valid. Two items remain, so the stored index 3 is
  // cut to 1, the last one left.
  again.Combo->removeItem(3);
  again.Combo->removeItem(2);
  // The start folder depends on where the test runs, so it is noted before loading and compared
  // afterwards.
  const QString unusedFolder = again.Unused->directory().absolutePath();
  PersistControls(&again, pmLoad);
  EXPECT_EQ(again.Edit->text(), QStringLiteral("Shop sign"));
  EXPECT_TRUE(again.Check->isChecked());
  EXPECT_TRUE(again.Radio->isChecked());
  EXPECT_EQ(again.Combo->currentIndex(), 1) << "the list became shorter";
  EXPECT_EQ(again.Editable->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(again.Number->Value(), 12.5);
  // Besides the value, the shown text is checked: 12.5 appears with two decimals after loading.
  EXPECT_EQ(again.Number->text(), QStringLiteral("12.50"));
  EXPECT_DOUBLE_EQ(again.Spin->Value(), 0.1);
  EXPECT_EQ(again.Dialog->directory().absolutePath(), QString::fromStdString(dir / "work"));
  EXPECT_EQ(again.Unused->directory().absolutePath(), unusedFolder);
  EXPECT_EQ(again.Grid->Splitter, 160);
}

TEST(PersistControls, StoredValuesThatDoNotFit) {
  TTestFolder dir;
  WriteAll(dir / "presets.ini",
           "[Big]\ncbxMode=-5\nneLength=twelve\nchkMirror=maybe\nseCount=1e999\n"
           "[Small]\ncbxMode=99\nneLength=3,25\n");
  TOptionsFm form;
  // The starting states differ from what a fitting load would give: index 2 must become -1 and
  // later 3, while 7 and the tick must survive the first load.
  form.Combo->setCurrentIndex(2);
  form.Number->SetMinValue(0);
  form.Number->SetMaxValue(100);
  form.Number->SetValue(7);
  form.Check->setChecked(true);
  PersistControls(&form, pmLoad, dir / "presets.ini", "Big");
  // The stored -5 ends as -1, which in a combo box means that nothing is selected.
  EXPECT_EQ(form.Combo->currentIndex(), -1);
  EXPECT_DOUBLE_EQ(form.Number->Value(), 7) << "a text that is no number reads as the current value";
  EXPECT_TRUE(form.Check->isChecked());
  EXPECT_DOUBLE_EQ(form.Spin->Value(), 0) << "a number beyond double reads as the current value";
  PersistControls(&form, pmLoad, dir / "presets.ini", "Small");
  // 99 is beyond the four items and is cut to the last index, 3.
  EXPECT_EQ(form.Combo->currentIndex(), 3);
  // The decimal comma in "3,25" is accepted as well as a point, and the result lies within the
  // limits 0 to 100.
  EXPECT_DOUBLE_EQ(form.Number->Value(), 3.25);
  EXPECT_FALSE(std::filesystem::exists(dir / "ini/AI/TOptionsFm/config.ini")) << "an explicit file only";
}

TEST(PersistControls, UnreadableFileIsNeitherUsedNorReplaced) {
  TTestFolder dir;
  // A folder stands where the ini file should be, so it cannot be opened as a file. The inner
  // folder keeps it from being empty and shows at the end whether saving removed or replaced it.
  std::filesystem::create_directories(dir / "ini/AI/TOptionsFm/config.ini/inner");
  TOptionsFm form;
  form.Edit->setText(QStringLiteral("as designed"));
  PersistControls(&form, pmLoad);
  EXPECT_EQ(form.Edit->text(), QStringLiteral("as designed"));
  PersistControls(&form, pmSave);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "ini/AI/TOptionsFm/config.ini/inner"));
}

}  // namespace
}  // namespace vexa

#include "PersistControlsTest.moc"
