// The vexa open window: a document drawn and selected with the mouse, its layers, the file
// commands and the product's commands in a "Vexa" menu and toolbar.
#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "svghost/SvgDocument.h"

class QListWidget;
class QMenu;
class QLabel;

namespace vexa::open {

class TDocumentView;

// Runs one command of the plug-in library (Vexa_Plotter code) on the served document and its
// selection; returns "" when the call was made, else why it could not be.
using TCommandCall = std::function<std::string(int code)>;

// The product's commands offered in the "Vexa" menu: caption and code.
struct TVexaCommand {
  const char* Caption;
  int Code;
};
const std::vector<TVexaCommand>& VexaCommands();

class TOpenWindow : public QMainWindow {
  Q_OBJECT

 public:
  TOpenWindow(std::shared_ptr<svg::TSvgApplication> application, TCommandCall call, QWidget* parent = nullptr);

  // Opens a document in place of the current one (after asking about unsaved changes);
  // false, with a message shown, when it cannot be read or the user cancelled.
  bool OpenFile(const QString& fileName);
  bool Save();
  bool SaveAs(const QString& fileName);
  void Revert();
  // Hands the view's selection to the document and runs a command; the view shows the document
  // again when the command changed it.
  void RunCommand(int code);

  TDocumentView* View() const { return FView; }
  std::shared_ptr<svg::TSvgDocument> Document() const { return FDocument; }
  // True while the document has changes that are not saved.
  bool Changed() const { return isWindowModified(); }
  // The recent files, newest first.
  QStringList RecentFiles() const;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  // Reads a document and shows it; false, with a message shown, when it cannot be read.
  bool ReadFile(const QString& fileName);
  // Shows the document again when a command changed it.
  void ShowChanges();
  // Shows a document that was read: view, layers, title, recent files.
  void ShowDocument(std::shared_ptr<svg::TSvgDocument> document, bool changed);
  // Asks what to do with unsaved changes; false when the user cancelled.
  bool MayDiscardChanges();
  void AddRecentFile(const QString& fileName);
  void FillRecentMenu();
  void FillLayers();
  void UpdateStatus();
  void ShowError(const QString& text);

  std::shared_ptr<svg::TSvgApplication> FApplication;
  TCommandCall FCall;
  std::shared_ptr<svg::TSvgDocument> FDocument;
  TDocumentView* FView = nullptr;
  QListWidget* FLayers = nullptr;
  QMenu* FRecentMenu = nullptr;
  QLabel* FStatus = nullptr;
  std::vector<QAction*> FDocumentActions;  // enabled only with a document
};

}  // namespace vexa::open
