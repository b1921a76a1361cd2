// Window translation on a small window with translation files in the root: captions, items,
// hints, and windows that are not translated.
#include "ui/TranslateWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "tests/platform/TestFolder.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"

namespace vexa {

// A tool window as a designer lays it out.
class TSignFm : public TVexaForm {
  Q_OBJECT

 public:
  // The controls cover different outcomes: some have a key in the language file, chkMirror has
  // just a hint, and edtName has neither. Changing a name here also changes its key.
  TSignFm() {
    setWindowTitle(QStringLiteral("Sign"));
    Label = Named(new QLabel(QStringLiteral("Width"), this), "Label1");
    Button = Named(new QPushButton(QStringLiteral("Start"), this), "Button1");
    // This hint has no key in the hint file, so it shows the difference between a missing key and
    // a missing file.
    Button->setToolTip(QStringLiteral("designed hint"));
    Check = Named(new QCheckBox(QStringLiteral("Mirror"), this), "chkMirror");
    Edit = Named(new QLineEdit(this), "edtName");
    Edit->setToolTip(QStringLiteral("edit hint"));
    Combo = Named(new QComboBox(this), "cbxUnit");
    Combo->addItems({QStringLiteral("mm"), QStringLiteral("inch")});
    // Selecting the second item lets the test notice if replacing item texts resets the selection
    // to the first.
    Combo->setCurrentIndex(1);
    // The tab widget itself stays unnamed, because the tab caption is looked up by the name of its
    // page, tsMain.
    Tabs = new QTabWidget(this);
    Page = Named(new QWidget, "tsMain");
    Tabs->addTab(Page, QStringLiteral("Main"));
  }
  template <typename W>
  static W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  }
  QLabel* Label;
  QPushButton* Button;
  QCheckBox* Check;
  QLineEdit* Edit;
  QComboBox* Combo;
  QTabWidget* Tabs;
  QWidget* Page;
};

// A window that is not a tool window.
class TPlainFm : public QDialog {
  Q_OBJECT

 public:
  // The label has the same name and text as in TSignFm, so the base class is what sets this window
  // apart.
  TPlainFm() {
    setWindowTitle(QStringLiteral("Plain"));
    Label = new QLabel(QStringLiteral("Width"), this);
    Label->setObjectName(QStringLiteral("Label1"));
  }
  QLabel* Label;
};

namespace {

using test::TTestFolder;
using test::WriteAll;

std::string Key(const char* name) { return NameKey(std::string(name)); }

// Each section is a window class. Key -1 holds the window caption, a name key holds a control's
// caption, and a name key with "_0" holds the first item of a list. There is no entry for
// chkMirror or for the second unit, so their designed texts must stay. TPlainFm has full entries,
// so a missing text cannot be why it stays untranslated.
void WriteLanguageFiles(const TTestFolder& dir, bool withHints) {
  WriteAll(dir / "ini/LangAI.ini", "[TSignFm]\n-1=Schild\n" + Key("Label1") + "=Breite\n" + Key("Button1") +
                                       "=Los\n" + Key("cbxUnit") + "_0=Millimeter\n" + Key("tsMain") +
                                       "=Haupt\n[TPlainFm]\n-1=Einfach\n" + Key("Label1") + "=Breite\n");
  // The "#" in a hint stands for a line break, as the tooltip check shows.
  if (withHints)
    WriteAll(dir / "ini/HintAI.ini", "[TSignFm]\n" + Key("chkMirror") + "=Spiegeln#vor dem Schneiden\n");
}

TEST(TranslateWindow, CaptionsItemsAndHints) {
  TTestFolder dir;
  WriteLanguageFiles(dir, true);
  // The files are written with the same key function that the lookup relies on, so a changed
  // function could still match itself. This fixed value catches such a change, which would break
  // existing language files.
  ASSERT_EQ(Key("Button1"), "0034195");
  TSignFm form;
  int changes = 0;
  // Connected after the constructor, so selecting the designed item is not counted.
  QObject::connect(form.Combo, &QComboBox::currentIndexChanged, [&changes] { ++changes; });
  TranslateWindow(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Schild"));
  EXPECT_EQ(form.Label->text(), QStringLiteral("Breite"));
  EXPECT_EQ(form.Button->text(), QStringLiteral("Los"));
  EXPECT_EQ(form.Check->text(), QStringLiteral("Mirror"));
  EXPECT_EQ(form.Combo->itemText(0), QStringLiteral("Millimeter"));
  EXPECT_EQ(form.Combo->itemText(1), QStringLiteral("inch"));
  EXPECT_EQ(form.Combo->currentIndex(), 1);
  EXPECT_EQ(changes, 0) << "items are replaced without the change handler";
  EXPECT_EQ(form.Tabs->tabText(0), QStringLiteral("Haupt"));
  EXPECT_EQ(form.Check->toolTip(), QStringLiteral("Spiegeln\nvor dem Schneiden"));
  EXPECT_EQ(form.Button->toolTip(), QString()) << "a hint file without the key clears the hint";
  EXPECT_EQ(form.Edit->toolTip(), QStringLiteral("edit hint")) << "an edit keeps its designed hint";
}

TEST(TranslateWindow, WithoutHintFileDesignedHintsStay) {
  TTestFolder dir;
  // No hint file is written here. The button's caption is still translated, so captions do not
  // depend on hints.
  WriteLanguageFiles(dir, false);
  TSignFm form;
  TranslateWindow(&form);
  EXPECT_EQ(form.Button->toolTip(), QStringLiteral("designed hint"));
  EXPECT_EQ(form.Button->text(), QStringLiteral("Los"));
}

TEST(TranslateWindow, OnlyDirectToolWindowsAreTranslated) {
  TTestFolder dir;
  // Both files are present, and the language file has a caption and a label text for TPlainFm.
  // Unchanged texts therefore come from the kind of window.
  WriteLanguageFiles(dir, true);
  TPlainFm plain;
  TranslateWindow(&plain);
  EXPECT_EQ(plain.windowTitle(), QStringLiteral("Plain"));
  EXPECT_EQ(plain.Label->text(), QStringLiteral("Width"));
}

}  // namespace
}  // namespace vexa

#include "TranslateWindowTest.moc"
