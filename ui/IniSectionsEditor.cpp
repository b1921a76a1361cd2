// The preset picker: the section list, its item painting, the three buttons and their layout.
#include "ui/IniSectionsEditor.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <algorithm>

#include "platform/IniFile.h"
#include "ui/IniSections.h"
#include "ui/PMGridModel.h"
#include "ui/PMProjectManager.h"
#include "ui/VexaDialogs.h"

namespace vexa {

namespace {

// The list's open items, painted by the editor.
class TSectionItemDelegate : public QStyledItemDelegate {
 public:
  TSectionItemDelegate(TIniSectionsEditor* editor, QObject* parent) : QStyledItemDelegate(parent), FEditor(editor) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    // A handler in OnDrawItem replaces the built-in painting completely, here and in the closed
    // field of the list.
    if (FEditor->OnDrawItem)
      FEditor->OnDrawItem(*painter, option.rect, index.row(), selected);
    else
      FEditor->DrawItem(*painter, option.rect, index.row(), selected, option.palette);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // ItemHeight is a lower limit: a font that needs more room still gets it.
    s.setHeight(std::max(s.height(), ItemHeight));
    return s;
  }
  // LayoutControls keeps this in step with the height of the editor.
  int ItemHeight = 14;

 private:
  TIniSectionsEditor* FEditor;
};

// The built-in glyphs of the three buttons: add, rename, delete.
QIcon Glyph(int which) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (which == 0) {
    p.setPen(QPen(QColor(30, 130, 50), 2.4));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
  } else if (which == 1) {
    p.setPen(QPen(QColor(40, 80, 160), 2.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(4.5, 11.5), QPointF(12.5, 3.5));
    p.setPen(QPen(QColor(40, 80, 160), 1.2));
    p.drawLine(QPointF(2.5, 13.5), QPointF(5.5, 12.5));
    p.drawLine(QPointF(2, 14.5), QPointF(14, 14.5));
  } else {
    p.setPen(QPen(QColor(190, 40, 40), 2.4));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  }
  return QIcon(pixmap);
}

}  // namespace

TIniSectionsList::TIniSectionsList(TIniSectionsEditor* editor, QWidget* parent) : QComboBox(parent), FEditor(editor) {}

// The style draws only the empty combo box; the current item is then painted into its edit field
// by the same code as the open items. It is passed as not selected, so the closed field keeps the
// normal colours.
void TIniSectionsList::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  p.drawComplexControl(QStyle::CC_ComboBox, option);
  if (currentIndex() < 0) return;
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  if (FEditor->OnDrawItem)
    FEditor->OnDrawItem(p, field, currentIndex(), false);
  else
    FEditor->DrawItem(p, field, currentIndex(), false, palette());
}

// Creates the two panels first, as they are the parents of the list and the buttons.
// LayoutControls comes last because it reads the button sizes and the list's delegate, and it is
// called directly since a hidden widget gets its resize event only when shown.
TIniSectionsEditor::TIniSectionsEditor(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("IniSectionsEditor1"));
  setFrameShape(QFrame::NoFrame);
  FClient = new QWidget(this);
  FRight = new QWidget(this);
  // Unnamed: a window's control-state memory must not keep the list's index as a value of its own.
  FList = new TIniSectionsList(this, FClient);
  FList->setItemDelegate(new TSectionItemDelegate(this, FList));
  // Qt emits activated for a user's choice only, not for setCurrentIndex, so code that selects an
  // item has to call ApplyChoice itself when the choice should take effect.
  connect(FList, qOverload<int>(&QComboBox::activated), this, [this](int) { ApplyChoice(); });
  const char* names[] = {"AddButton", "EditButton", "RemoveButton"};
  for (int i = 0; i < 3; ++i) {
    FButtons[i] = new QToolButton(FRight);
    FButtons[i]->setObjectName(QLatin1String(names[i]));
    FButtons[i]->setAutoRaise(true);
    FButtons[i]->setIcon(Glyph(i));
    FButtons[i]->setFocusPolicy(Qt::NoFocus);
  }
  connect(FButtons[0], &QToolButton::clicked, this, [this] { AddSection(); });
  connect(FButtons[1], &QToolButton::clicked, this, [this] { RenameSection(); });
  connect(FButtons[2], &QToolButton::clicked, this, [this] { DeleteSection(); });
  for (QToolButton* b : FButtons) b->resize(FBtnMinSize + 10, FBtnMinSize + 10);
  resize(300, 34);
  LayoutControls();
}

// Defined here, where TIniFile is a complete type, as destroying FIniFile requires.
TIniSectionsEditor::~TIniSectionsEditor() = default;

// An empty name drops the ini object, and a Reload then leaves the list empty. Without AutoLoad
// the list keeps its old items until Reload is called.
void TIniSectionsEditor::SetFileName(const std::string& v) {
  FFileName = v;
  FIniFile = v.empty() ? nullptr : std::make_unique<TIniFile>(v);
  if (AutoLoad) Reload();
}

void TIniSectionsEditor::SetCaption(const std::string& v) {
  FCaption = v;
  FList->update();
}

// Images 0, 1 and 2 go to add, rename and delete; a button without an image keeps its present
// icon. The buttons are square, 4 pixels larger than the longer image side: 24 x 20 images give
// 28, unless FBtnMinSize is larger.
void TIniSectionsEditor::SetImages(const TPMImageList* v) {
  FImages = v;
  int side = 16;
  if (v && v->Count() > 0) side = std::max(v->Width, v->Height);
  const int size = std::max(side + 4, FBtnMinSize);
  for (int i = 0; i < 3; ++i) {
    if (v && i < v->Count()) FButtons[i]->setIcon(QIcon(QPixmap::fromImage(PMToQImage(v->Images[static_cast<std::size_t>(i)]))));
    FButtons[i]->resize(size, size);
  }
  LayoutControls();
}

void TIniSectionsEditor::SetBtnGap(int v) {
  FBtnGap = std::max(0, v);
  LayoutControls();
}

// Only enlarges buttons below the new minimum; lowering the minimum does not shrink any.
void TIniSectionsEditor::SetBtnMinSize(int v) {
  FBtnMinSize = std::max(6, v);
  for (QToolButton* b : FButtons)
    if (b->width() < FBtnMinSize) b->resize(FBtnMinSize, FBtnMinSize);
  LayoutControls();
}

std::string TIniSectionsEditor::SelectedSection() const {
  return FList->currentIndex() < 0 ? std::string() : FList->currentText().toStdString();
}

int TIniSectionsEditor::ItemIndex() const { return FList->currentIndex(); }

// Selects by exact name and reports through OnChange, but unlike SetItemIndex it does not load the
// section into the grid. An unknown name changes nothing and is not reported.
void TIniSectionsEditor::SetSelectedSection(const std::string& v) {
  const int index = FList->findText(QString::fromStdString(v), Qt::MatchExactly);
  if (index < 0) return;
  FList->setCurrentIndex(index);
  if (OnChange) OnChange(*this, v);
}

// An index out of range is ignored, so -1 cannot be used to clear the selection.
void TIniSectionsEditor::SetItemIndex(int v) {
  if (v < 0 || v >= FList->count()) return;
  FList->setCurrentIndex(v);
  ApplyChoice();
}

// Refills the list and applies its first section, whatever was selected before. A caller that
// wants another section has to select it afterwards.
void TIniSectionsEditor::Reload() {
  FList->clear();
  if (FIniFile)
    for (const std::string& name : FIniFile->ReadSections()) FList->addItem(QString::fromStdString(name));
  FList->setCurrentIndex(FList->count() > 0 ? 0 : -1);
  ApplyChoice();
}

// Loads the chosen section into the grid, if there is one, and refreshes it before OnChange fires,
// so the handler already finds the new values there. OnChange fires without a grid or file too,
// but not when nothing is selected.
void TIniSectionsEditor::ApplyChoice() {
  const std::string section = SelectedSection();
  if (section.empty()) return;
  if (TPMGridModel* grid = PMProjectManager; grid && !FFileName.empty()) {
    grid->LoadVariablesFromIni(FFileName, section);
    if (grid->OnVariableChanged) grid->OnVariableChanged(*grid, nullptr);
    grid->FullRefresh();
  }
  if (OnChange) OnChange(*this, section);
}

void TIniSectionsEditor::AddSection() {
  if (!FIniFile) return;
  const std::string name = NewSectionName(*FIniFile);
  // An entry with an empty value is enough to create the section, which lets Reload list it.
  FIniFile->WriteString(name, "Temp", "");
  Reload();
  FList->setCurrentIndex(FList->findText(QString::fromStdString(name), Qt::MatchExactly));
}

void TIniSectionsEditor::RenameSection() {
  const std::string old = SelectedSection();
  if (!FIniFile || old.empty()) return;
  const QString answer = QString::fromStdString(InputValue(CaptionRename, old + " ->", old)).trimmed();
  const std::string wanted = answer.toStdString();
  // An empty answer covers the cancelled prompt. The unchanged name must stop here: it exists
  // already, so RenameTarget would turn "Fast" into "Fast_2".
  if (wanted.empty() || wanted == old || !UsableSectionName(wanted)) return;
  const std::string target = RenameTarget(*FIniFile, old, wanted);
  if (!RenameSectionHeaders(FFileName, old, target)) return;
  Reload();
  // The target may differ from what was typed, so the selection goes by the name actually written.
  SetSelectedSection(target);
}

void TIniSectionsEditor::DeleteSection() {
  const std::string name = SelectedSection();
  if (!FIniFile || name.empty()) return;
  // Kind 2 asks with Yes and No; any result other than mrYes leaves the section alone.
  if (ShowMessageDlg(CaptionDelete + " \"" + name + "\"?", "Vexa", 2) != mrYes) return;
  FIniFile->EraseSection(name);
  Reload();
}

// Paints one item for both the open list and the closed field. With a caption set, it comes first
// in italics and the name follows in bold; otherwise the name stands alone in the list's font. The
// painter belongs to the caller, hence the save and restore.
void TIniSectionsEditor::DrawItem(QPainter& p, const QRect& rect, int index, bool selected,
                                  const QPalette& palette) const {
  p.save();
  p.fillRect(rect, selected ? palette.highlight() : palette.base());
  const QString name = FList->itemText(index);
  int x = rect.left() + 2;
  QFont f = FList->font();
  if (!FCaption.empty()) {
    QFont italic = f;
    italic.setItalic(true);
    p.setFont(italic);
    p.setPen(selected ? palette.highlightedText().color() : QColor(128, 128, 128));
    const QString caption = QString::fromStdString(FCaption) + QLatin1Char(' ');
    p.drawText(QRect(x, rect.top(), rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               caption);
    // The name begins where the caption ends: from x = 2, a caption 40 pixels wide moves it to 42.
    // The trailing blank is part of that width and separates the two.
    x += QFontMetrics(italic).horizontalAdvance(caption);
    f.setBold(true);
  }
  p.setFont(f);
  p.setPen(selected ? palette.highlightedText().color() : palette.windowText().color());
  const QRect textRect(QPoint(x, rect.top()), rect.bottomRight());
  // The name is shortened to the width left after the caption, measured in the font it is drawn
  // with, as bold is usually wider.
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QFontMetrics(f).elidedText(name, Qt::ElideRight, textRect.width()));
  p.restore();
}

// Puts the buttons in a right-hand panel just wide enough for them and gives the rest to the list.
// Everything that changes a button size, the gap or the editor's size has to end here.
void TIniSectionsEditor::LayoutControls() {
  const int h = height();
  int x = 2;
  for (QToolButton* b : FButtons) {
    b->move(x, (h - b->height()) / 2);
    if (!FImages) b->setIconSize(QSize(b->width() * 16 / 30, b->height() * 16 / 30));  // the glyphs grow with the button
    x += b->width() + FBtnGap;
  }
  // Takes off the gap added after the last button and leaves a margin of 2. Three buttons of 24
  // with a gap of 2 bring x to 80, the last one ends at 78, and the panel is 80 wide.
  const int rightWidth = x - FBtnGap + 4 - 2;
  FRight->setGeometry(width() - rightWidth, 0, rightWidth, h);
  FClient->setGeometry(0, 0, std::max(0, width() - rightWidth), h);
  const int panelHeight = std::max(18, FClient->height());
  // The cast relies on the delegate installed by the constructor; giving the list one of another
  // type would break it.
  auto* delegate = static_cast<TSectionItemDelegate*>(FList->itemDelegate());
  // A panel 34 high gives items of 28. The comparison saves a new item layout when only the width
  // changed.
  if (delegate->ItemHeight != std::max(14, panelHeight - 6)) {
    delegate->ItemHeight = std::max(14, panelHeight - 6);
    FList->view()->doItemsLayout();  // the list keeps the item sizes it measured before
  }
  FList->setGeometry(2, 2, std::max(20, FClient->width() - 4), std::max(14, FClient->height() - 4));
}

void TIniSectionsEditor::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  LayoutControls();
}

// Loads the sections on showing if none is selected yet, for example when AutoLoad was switched on
// after SetFileName. An existing selection survives hiding and showing again.
void TIniSectionsEditor::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  if (AutoLoad && FIniFile && ItemIndex() < 0) Reload();
}

}  // namespace vexa
