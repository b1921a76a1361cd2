// Window translation over the Qt controls that stand for the designed components.
#include "ui/TranslateWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "platform/IniFile.h"
#include "platform/VexaRoot.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"

namespace vexa {

namespace {

// Replaces the visible texts of a window with those of a language file and its tool tips with
// those of a hint file. The entry point at the end collects the owned objects once, then makes one
// pass for captions and one for hints. Both passes derive a key from the object name and look it
// up in the section of the window's class. Widgets are matched by exact class, so a derived class
// gets no caption or hint through its base's rule. Lists and menus extend the key with item
// positions, which ties the files to the item order.
template <typename Widget>
Widget* Exactly(QObject* o) {
  return o->metaObject() == &Widget::staticMetaObject ? static_cast<Widget*>(o) : nullptr;
}

// Reads section/key of ini with the current text as default.
class TTextSource {
 public:
  // The INI object is held by reference and must outlive this reader.
  TTextSource(const TCustomIniFile& ini, std::string section) : FIni(ini), FSection(std::move(section)) {}
  QString Read(const std::string& key, const QString& current) const {
    return QString::fromStdString(FIni.ReadString(FSection, key, current.toStdString()));
  }

 private:
  const TCustomIniFile& FIni;
  std::string FSection;
};

// Replaces item i of a list through get/set with key k + "_" + i.
void TranslateItems(const TTextSource& lang, const std::string& k, int count, const std::function<QString(int)>& get,
                    const std::function<void(int, const QString&)>& set) {
  // Each old text is fetched just before its replacement is set, so an absent key writes the same
  // text back.
  for (int i = 0; i < count; ++i) set(i, lang.Read(k + "_" + std::to_string(i), get(i)));
}

// The page of a tab widget that w is, or null.
QTabWidget* TabOwner(QWidget* w) {
  // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
  // grandparent. A page of a free-standing stack yields null.
  QWidget* stack = w->parentWidget();
  if (!stack || !qobject_cast<QStackedWidget*>(stack)) return nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
  return tabs && tabs->indexOf(w) >= 0 ? tabs : nullptr;
}

// Handles two levels: with key k, the second top action reads k_1 and the first entry of its
// submenu k_1_0. Separators are actions too and count in the numbering.
void TranslateMenuActions(const TTextSource& lang, const std::string& k, const QList<QAction*>& top) {
  for (int i = 0; i < top.size(); ++i) {
    const std::string ki = k + "_" + std::to_string(i);
    top[i]->setText(lang.Read(ki, top[i]->text()));
    if (QMenu* sub = top[i]->menu()) {
      const QList<QAction*> items = sub->actions();
      for (int j = 0; j < items.size(); ++j) items[j]->setText(lang.Read(ki + "_" + std::to_string(j), items[j]->text()));
    }
  }
}

void TranslateCaptions(QObject* o, const TTextSource& lang, const std::string& k) {
  if (auto* w = Exactly<QGroupBox>(o)) return w->setTitle(lang.Read(k, w->title()));
  if (auto* w = Exactly<QCheckBox>(o)) return w->setText(lang.Read(k, w->text()));
  if (auto* w = Exactly<QLabel>(o)) return w->setText(lang.Read(k, w->text()));
  if (auto* w = Exactly<QPushButton>(o)) return w->setText(lang.Read(k, w->text()));
  if (auto* w = Exactly<QToolButton>(o)) return w->setText(lang.Read(k, w->text()));
  if (auto* w = Exactly<QRadioButton>(o)) return w->setText(lang.Read(k, w->text()));
  if (auto* combo = Exactly<QComboBox>(o)) {
    const int index = combo->currentIndex();
    // Renaming items must not look like a user's choice to connected slots, so the combo's signals
    // stay blocked until the selection is restored.
    const QSignalBlocker quiet(combo);
    TranslateItems(lang, k, combo->count(), [combo](int i) { return combo->itemText(i); },
                   [combo](int i, const QString& t) { combo->setItemText(i, t); });
    combo->setCurrentIndex(index);
    return;
  }
  if (auto* list = Exactly<QListWidget>(o)) {
    return TranslateItems(lang, k, list->count(), [list](int i) { return list->item(i)->text(); },
                          [list](int i, const QString& t) { list->item(i)->setText(t); });
  }
  if (auto* tree = Exactly<QTreeWidget>(o)) {
    // The iterator visits a parent before its children, so numbering runs through all levels: A
    // with children B and C, then D, gives 0, 1, 2, 3. Collecting the pointers first keeps those
    // numbers fixed while texts change. Only column 0 is translated.
    QList<QTreeWidgetItem*> flat;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) flat.append(*it);
    return TranslateItems(lang, k, static_cast<int>(flat.size()), [&flat](int i) { return flat[i]->text(0); },
                          [&flat](int i, const QString& t) { flat[i]->setText(0, t); });
  }
  if (auto* table = Exactly<QTableWidget>(o)) {
    return TranslateItems(
        lang, k, table->columnCount(),
        [table](int i) { return table->horizontalHeaderItem(i) ? table->horizontalHeaderItem(i)->text() : QString(); },
        [table](int i, const QString& t) { table->setHorizontalHeaderItem(i, new QTableWidgetItem(t)); });
  }
  if (auto* bar = Exactly<QToolBar>(o)) {
    const QList<QAction*> actions = bar->actions();
    return TranslateItems(lang, k, static_cast<int>(actions.size()), [&actions](int i) { return actions[i]->text(); },
                          [&actions](int i, const QString& t) { actions[i]->setText(t); });
  }
  if (auto* menuBar = Exactly<QMenuBar>(o)) return TranslateMenuActions(lang, k, menuBar->actions());
  if (auto* menu = Exactly<QMenu>(o)) return TranslateMenuActions(lang, k, menu->actions());
  if (auto* w = qobject_cast<QWidget*>(o)) {
    // Reached by widgets that match no class above. A tab's title is stored under the object name
    // of its page, not of the tab widget.
    if (QTabWidget* tabs = TabOwner(w)) {
      const int i = tabs->indexOf(w);
      tabs->setTabText(i, lang.Read(k, tabs->tabText(i)));
    }
  }
}

void ApplyHint(QWidget* w, QString hint) {
  // Hint texts sit on one INI line, so "#" stands for a line break: "Width#in mm" shows as two
  // lines.
  hint.replace(QLatin1Char('#'), QLatin1Char('\n'));
  w->setToolTip(hint);
}

void TranslateHint(QObject* o, const TTextSource& hints, const std::string& k, bool hintFileExists) {
  if (auto* edit = Exactly<QLineEdit>(o)) {
    // A line edit's own tool tip is the default, so a missing key leaves it in place, though any
    // "#" in it becomes a line break.
    const QString hint = hints.Read(k, edit->toolTip());
    if (!hint.isEmpty()) ApplyHint(edit, hint);
    return;
  }
  QWidget* w = Exactly<QCheckBox>(o);
  if (!w) w = Exactly<QLabel>(o);
  if (!w) w = Exactly<QComboBox>(o);
  if (!w) w = Exactly<QPushButton>(o);
  if (!w) return;
  const QString hint = hints.Read(k, QString());
  // For these classes the default is empty. With a hint file present, a missing key clears the
  // tool tip; without the file the designed tool tip stays.
  if (!hint.isEmpty() || hintFileExists) ApplyHint(w, hint);
}

}  // namespace

void TranslateWindow(QWidget* window) {
  // The meta-object's parent must be TVexaForm itself, so deeper descendants are refused. A direct
  // subclass without Q_OBJECT reports TVexaForm's own meta-object and is refused as well.
  if (!window || window->metaObject()->superClass() != &TVexaForm::staticMetaObject) return;
  const std::string hintFile = RootPath("ini/HintAI.ini");
  std::error_code ec;
  // The error_code overload does not throw; a failed check counts as no hint file.
  const bool hintFileExists = std::filesystem::exists(hintFile, ec);
  const std::string section = WindowClassName(window).toStdString();
  const TMemIniFile langIni(RootPath("ini/LangAI.ini"));
  const TMemIniFile hintIni(hintFile);
  const TTextSource lang(langIni, section);
  const TTextSource hints(hintIni, section);
  window->setWindowTitle(lang.Read("-1", window->windowTitle()));
  // The search is recursive, but does not return the window itself, whose title is set separately
  // above.
  const QList<QObject*> owned = window->findChildren<QObject*>();
  for (QObject* o : owned) TranslateCaptions(o, lang, NameKey(o->objectName().toStdU16String()));
  for (QObject* o : owned) TranslateHint(o, hints, NameKey(o->objectName().toStdU16String()), hintFileExists);
}

}  // namespace vexa
