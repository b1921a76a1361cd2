// The preset picker above an option grid: a list of the sections of one INI file and three
// flat buttons to add, rename and delete a section; choosing one loads it into the grid.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <string>

#include "ui/PMVariable.h"
#include "ui/VexaForm.h"

class QToolButton;

namespace vexa {

class TIniFile;
class TPMGridModel;
class TIniSectionsEditor;

// The drop-down list; it draws its items (closed and open) through the editor.
class TIniSectionsList : public QComboBox {
  Q_OBJECT

 public:
  explicit TIniSectionsList(TIniSectionsEditor* editor, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TIniSectionsEditor* FEditor;
};

class TIniSectionsEditor : public QFrame, public TFormSizedControl {
  Q_OBJECT

 public:
  using TSectionChangeEvent = std::function<void(TIniSectionsEditor&, const std::string& sectionName)>;
  // Replaces the item painting: painter, item rectangle, index, selected.
  using TDrawItemEvent = std::function<void(QPainter&, const QRect&, int index, bool selected)>;

  explicit TIniSectionsEditor(QWidget* parent = nullptr);
  ~TIniSectionsEditor() override;

  const std::string& FileName() const { return FFileName; }
  // Opens the file; with AutoLoad the list is read again.
  void SetFileName(const std::string& v);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  std::string CaptionRename = "Rename";
  std::string CaptionDelete = "Delete";
  bool AutoLoad = true;
  // Glyphs 0, 1, 2 of the three buttons; not owned.
  void SetImages(const TPMImageList* v);
  // The grid that receives the chosen preset; not owned.
  TPMGridModel* PMProjectManager = nullptr;
  int BtnGap() const { return FBtnGap; }
  void SetBtnGap(int v);
  int BtnMinSize() const { return FBtnMinSize; }
  void SetBtnMinSize(int v);
  // Empty when none is chosen.
  std::string SelectedSection() const;
  // Selects the named section when listed and fires OnChange (the grid is not loaded).
  void SetSelectedSection(const std::string& v);
  int ItemIndex() const;
  // Selects a valid index, loads it into the grid and fires OnChange.
  void SetItemIndex(int v);
  // 200 x 200 at 100 %; its window keeps no control-state memory.
  QSize FormMinimumSize() const override { return QSize(200, 200); }
  bool EditsPresets() const override { return true; }
  // The open preset file (null without a file name).
  TIniFile* IniFile() const { return FIniFile.get(); }
  // Reads the section list again and applies its first section.
  void Reload();

  // The buttons' actions (also run by the buttons).
  void AddSection();
  void RenameSection();
  void DeleteSection();

  QComboBox* List() const { return FList; }
  QToolButton* AddButton() const { return FButtons[0]; }
  QToolButton* EditButton() const { return FButtons[1]; }
  QToolButton* RemoveButton() const { return FButtons[2]; }

  TSectionChangeEvent OnChange;
  TDrawItemEvent OnDrawItem;

  // Paints one list item: caption in italic grey, then the name in bold.
  void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, const QPalette& palette) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ApplyChoice();
  void LayoutControls();

  std::string FFileName;
  std::string FCaption;
  std::unique_ptr<TIniFile> FIniFile;
  const TPMImageList* FImages = nullptr;
  int FBtnGap = 4;
  int FBtnMinSize = 20;
  QWidget* FClient = nullptr;
  QWidget* FRight = nullptr;
  TIniSectionsList* FList = nullptr;
  QToolButton* FButtons[3] = {nullptr, nullptr, nullptr};
};

}  // namespace vexa
