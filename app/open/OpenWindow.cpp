// The vexa open window.
#include "app/open/OpenWindow.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QEvent>
#include <QStatusBar>
#include <QToolBar>

#include "app/open/DocumentView.h"
#include "platform/IniFile.h"
#include "platform/VexaRoot.h"

namespace vexa::open {

namespace {

// RecentFiles and AddRecentFile both loop over the keys File1 to File8 with this bound, so a ninth
// file is neither stored nor read.
constexpr int kRecentFiles = 8;
const char* const kRecentSection = "Recent";
const QString kCaption = QStringLiteral("Vexa");

std::string RecentIniPath() { return RootPath("ini/AI/TVexaOpenFm/config.ini"); }

// Paths are kept as std::string in the document and the ini file. They go through this function
// and FromLocal so that the file name encoding of the system is used in both directions; layer
// names use UTF-8 instead.
std::string LocalName(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

QString FromLocal(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

// A local SVG file among dropped URLs; empty when there is none.
QString DroppedSvg(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
      return url.toLocalFile();
  }
  return {};
}

}  // namespace

// The list is built at the first call and lives until the program ends, so callers can keep the
// reference. Its order is the order in the menu and the toolbar.
const std::vector<TVexaCommand>& VexaCommands() {
  static const std::vector<TVexaCommand> commands = {
      {"Plot/Cut...", 1}, {"Time and cost...", 5}, {"Weeding...", 6}, {"Panel", 8}, {"Settings...", 0}};
  return commands;
}

TOpenWindow::TOpenWindow(std::shared_ptr<svg::TSvgApplication> application, TCommandCall call, QWidget* parent)
    : QMainWindow(parent), FApplication(std::move(application)), FCall(std::move(call)) {
  setObjectName(QStringLiteral("TVexaOpenFm"));
  // Qt replaces [*] with an asterisk while the window is marked modified, so every title set on
  // this window has to contain it.
  setWindowTitle(kCaption + QStringLiteral("[*]"));
  setAcceptDrops(true);
  resize(1000, 700);
  FView = new TDocumentView(this);
  setCentralWidget(FView);
  connect(FView, &TDocumentView::SelectionChanged, this, &TOpenWindow::UpdateStatus);

  auto* dock = new QDockWidget(tr("Layers"), this);
  dock->setObjectName(QStringLiteral("LayersDock"));
  FLayers = new QListWidget(dock);
  FLayers->setObjectName(QStringLiteral("Layers"));
  dock->setWidget(FLayers);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  resizeDocks({dock}, {160}, Qt::Horizontal);
  // Choosing a layer selects what lies in it.
  connect(FLayers, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
    // The layer's name comes from the entry's data, not its text, because items without a layer
    // are listed as "(document)" while their name is empty.
    const std::string layer = entry->data(Qt::UserRole).toString().toStdString();
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < FView->Items().size(); ++i) {
      if (FView->Items()[i].Layer == layer) indexes.push_back(i);
    }
    FView->SetSelection(indexes);
  });

  FStatus = new QLabel(this);
  statusBar()->addWidget(FStatus);
  // ShowDocument enables or disables the actions that BuildMenus collects and writes to FStatus,
  // so the label and the menus must exist before it runs.
  BuildMenus();
  ShowDocument(nullptr, false);
}

void TOpenWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  QAction* open = file->addAction(tr("&Open..."), this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, tr("Open"), QString(), tr("SVG documents (*.svg);;All files (*)"));
    if (!name.isEmpty()) OpenFile(name);
  });
  open->setShortcut(QKeySequence::Open);
  FRecentMenu = file->addMenu(tr("Open &Recent"));
  FillRecentMenu();
  file->addSeparator();
  QAction* save = file->addAction(tr("&Save"), this, [this] { Save(); });
  save->setShortcut(QKeySequence::Save);
  QAction* saveAs = file->addAction(tr("Save &As..."), this, [this] {
    // FDocument is used here without a test for null; the action is in FDocumentActions and so is
    // disabled while no document is shown.
    const QString name = QFileDialog::getSaveFileName(this, tr("Save As"), FromLocal(FDocument->FullName()),
                                                      tr("SVG documents (*.svg)"));
    if (!name.isEmpty()) SaveAs(name);
  });
  saveAs->setShortcut(QKeySequence::SaveAs);
  QAction* revert = file->addAction(tr("Re&vert"), this, [this] { Revert(); });
  file->addSeparator();
  QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  QAction* all = edit->addAction(tr("Select &All"), this, [this] { FView->SelectAll(); });
  all->setShortcut(QKeySequence::SelectAll);
  QAction* none = edit->addAction(tr("&Deselect"), this, [this] { FView->SetSelection({}); });
  none->setShortcut(Qt::Key_Escape);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  QAction* fit = view->addAction(tr("Zoom to &Fit"), this, [this] { FView->ZoomToFit(); });
  fit->setShortcut(Qt::Key_5);
  // The factors 1.25 and 0.8 are reciprocal (1.25 * 0.8 = 1), so one step in followed by one step
  // out multiplies the zoom by 1. Both keep the centre of the view in place.
  QAction* in = view->addAction(tr("Zoom &In"), this, [this] { FView->ZoomAbout(FView->rect().center(), 1.25); });
  in->setShortcut(QKeySequence::ZoomIn);
  QAction* out = view->addAction(tr("Zoom &Out"), this, [this] { FView->ZoomAbout(FView->rect().center(), 0.8); });
  out->setShortcut(QKeySequence::ZoomOut);

  QMenu* vexa = menuBar()->addMenu(tr("Ve&xa"));
  QToolBar* bar = addToolBar(tr("Vexa"));
  bar->setObjectName(QStringLiteral("VexaToolBar"));
  bar->addAction(open);
  bar->addAction(save);
  bar->addSeparator();
  for (const TVexaCommand& c : VexaCommands()) {
    QAction* action = vexa->addAction(tr(c.Caption), this, [this, code = c.Code] { RunCommand(code); });
    action->setObjectName(QStringLiteral("Command%1").arg(c.Code));
    bar->addAction(action);
    FDocumentActions.push_back(action);
  }
  // Open, Open Recent and Quit are left out of this list because they must work without a
  // document.
  FDocumentActions.insert(FDocumentActions.end(), {save, saveAs, revert, all, none, fit, in, out});
}

// The question comes first: after Cancel, or a save that failed, the new file is not read at all.
bool TOpenWindow::OpenFile(const QString& fileName) { return MayDiscardChanges() && ReadFile(fileName); }

// Replaces the current document without asking, so callers settle unsaved changes beforehand. When
// reading fails, nothing has been replaced yet and the old document stays on view.
bool TOpenWindow::ReadFile(const QString& fileName) {
  svg::TSvgLoadResult result;
  auto document = svg::TSvgDocument::Open(LocalName(QFileInfo(fileName).absoluteFilePath()), result);
  if (!document) {
    ShowError(FromLocal(result.Description()));
    return false;
  }
  ShowDocument(document, false);
  // The absolute path keeps the entry usable from another working directory and lets AddRecentFile
  // recognise the same file when it was first given by a relative path.
  AddRecentFile(QFileInfo(fileName).absoluteFilePath());
  // What the host repaired while reading, once for the document.
  if (const std::string repaired = svg::WarningsText(document->Warnings()); !repaired.empty()) {
    ShowError(FromLocal(repaired));
  }
  return true;
}

bool TOpenWindow::Save() {
  if (!FDocument) return false;
  std::string reason;
  if (!FDocument->Save(reason)) {
    ShowError(tr("The document was not saved: %1").arg(FromLocal(reason)));
    return false;
  }
  // Reached only after a successful save; a failed one leaves the mark set, so the user is still
  // asked before the changes are dropped.
  setWindowModified(false);
  return true;
}

bool TOpenWindow::SaveAs(const QString& fileName) {
  if (!FDocument) return false;
  const QString target = QFileInfo(fileName).absoluteFilePath();
  std::string reason;
  if (!FDocument->Save(reason, LocalName(target))) {
    ShowError(tr("The document was not saved: %1").arg(FromLocal(reason)));
    return false;
  }
  // The saved file is the document from now on.
  svg::TSvgLoadResult result;
  auto saved = svg::TSvgDocument::Open(LocalName(target), result);
  if (!saved) {
    ShowError(FromLocal(result.Description()));
    return false;
  }
  // Taken before ShowDocument, which clears the selection in the view. The indexes are then
  // applied by position to the items of the document just read.
  const std::vector<std::size_t> selection = FView->Selection();
  ShowDocument(saved, false);
  FView->SetSelection(selection);
  AddRecentFile(target);
  return true;
}

void TOpenWindow::Revert() {
  if (!FDocument) return;
  if (isWindowModified() &&
      QMessageBox::question(this, kCaption, tr("Discard the changes and read the document again?")) != QMessageBox::Yes)
    return;
  // ReadFile is called directly because OpenFile would ask a second time and offer to save the
  // very changes being discarded.
  ReadFile(FromLocal(FDocument->FullName()));
}

void TOpenWindow::RunCommand(int code) {
  if (!FDocument) return;
  // The command works on the served document and its selection, so the selection, the active
  // document and the application are all set before FCall.
  FDocument->SelectTopItems(FView->Selection());
  FApplication->SetActiveDocument(FDocument);
  svg::ServeApplication(FApplication);
  const std::string error = FCall(code);
  if (!error.empty()) ShowError(FromLocal(error));
  // Runs after an error too, so that whatever the command changed before it is shown and marked as
  // unsaved.
  ShowChanges();
}

void TOpenWindow::ShowChanges() {
  if (!FDocument || !FDocument->Modified()) return;
  // The changed document is read again from its text, so that the view and the items show
  // what the command added; the changes stay unsaved.
  svg::TSvgLoadResult result;
  auto changed = svg::TSvgDocument::OpenText(FDocument->FullName(), FDocument->Text(), result);
  if (!changed) {
    ShowError(FromLocal(result.Description()));
    return;
  }
  // The new object takes the old one's place, so the application must be pointed to it as well;
  // otherwise later commands would work on the replaced document.
  FDocument = changed;
  FApplication->SetActiveDocument(FDocument);
  FView->ReplaceDocument(QByteArray::fromStdString(FDocument->Text()), FDocument->TopItems());
  // The unsaved state is kept in the window's flag, which Changed and MayDiscardChanges read, so
  // it does not depend on the newly read document object.
  setWindowModified(true);
  FillLayers();
}

bool TOpenWindow::event(QEvent* event) {
  // A command of the panel may have changed the document while another window was active.
  if (event->type() == QEvent::WindowActivate) ShowChanges();
  return QMainWindow::event(event);
}

void TOpenWindow::ShowDocument(std::shared_ptr<svg::TSvgDocument> document, bool changed) {
  // Set before the view is filled, because UpdateStatus, which the view's signal calls, writes the
  // selection into FDocument.
  FDocument = std::move(document);
  FApplication->SetActiveDocument(FDocument);
  if (FDocument) {
    FView->SetDocument(QByteArray::fromStdString(FDocument->Text()), FDocument->PageWidth(), FDocument->PageHeight(),
                       FDocument->TopItems());
    setWindowFilePath(FromLocal(FDocument->FullName()));
    // For sign.svg this gives "sign.svg[*] - Vexa", shown as "sign.svg* - Vexa" while there are
    // unsaved changes.
    setWindowTitle(QFileInfo(FromLocal(FDocument->FullName())).fileName() + QStringLiteral("[*] - ") + kCaption);
  } else {
    FView->Clear();
    setWindowTitle(kCaption + QStringLiteral("[*]"));
  }
  setWindowModified(changed);
  for (QAction* action : FDocumentActions) action->setEnabled(FDocument != nullptr);
  FillLayers();
  UpdateStatus();
}

bool TOpenWindow::MayDiscardChanges() {
  if (!FDocument || !isWindowModified()) return true;
  const auto answer = QMessageBox::question(
      this, kCaption, tr("The document %1 has changes that are not saved. Save them?")
                          .arg(QFileInfo(FromLocal(FDocument->FullName())).fileName()),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Cancel) return false;
  // The result of Save is passed on, so a save that fails also stops the closing or opening that
  // asked.
  if (answer == QMessageBox::Save) return Save();
  return true;
}

QStringList TOpenWindow::RecentFiles() const {
  const TIniFile ini(RecentIniPath());
  QStringList files;
  for (int i = 1; i <= kRecentFiles; ++i) {
    const std::string name = ini.ReadString(kRecentSection, "File" + std::to_string(i), "");
    if (!name.empty()) files << FromLocal(name);
  }
  return files;
}

void TOpenWindow::AddRecentFile(const QString& fileName) {
  QStringList files = RecentFiles();
  // Removing the name first moves a known file to the top instead of listing it twice: A, B, C
  // becomes B, A, C when B is opened.
  files.removeAll(fileName);
  files.prepend(fileName);
  TIniFile ini(RecentIniPath());
  // Every slot is written, so no old entry remains: with three files, File4 to File8 become empty,
  // and RecentFiles skips them.
  for (int i = 1; i <= kRecentFiles; ++i) {
    ini.WriteString(kRecentSection, "File" + std::to_string(i), i <= files.size() ? LocalName(files[i - 1]) : "");
  }
  FillRecentMenu();
}

void TOpenWindow::FillRecentMenu() {
  FRecentMenu->clear();
  for (const QString& name : RecentFiles()) {
    // The name is captured by value because the loop's list is gone by the time the entry is
    // chosen.
    FRecentMenu->addAction(name, this, [this, name] { OpenFile(name); });
  }
  FRecentMenu->setEnabled(!FRecentMenu->isEmpty());
}

void TOpenWindow::FillLayers() {
  FLayers->clear();
  std::vector<std::string> layers;
  for (const svg::TSvgTopItem& item : FView->Items()) {
    // The search keeps layers in the order they first appear: items in B, A, B give the entries B,
    // A.
    if (std::find(layers.begin(), layers.end(), item.Layer) == layers.end()) layers.push_back(item.Layer);
  }
  for (const std::string& layer : layers) {
    // Passing FLayers as the parent adds the entry to the list and gives it ownership, so clear()
    // deletes it on the next fill.
    auto* entry = new QListWidgetItem(layer.empty() ? tr("(document)") : QString::fromStdString(layer), FLayers);
    entry->setData(Qt::UserRole, QString::fromStdString(layer));
  }
}

// Called for each selection change in the view and at the end of ShowDocument, with or without a
// document.
void TOpenWindow::UpdateStatus() {
  // The document always holds the view's selection, for the panel's commands too.
  if (FDocument) FDocument->SelectTopItems(FView->Selection());
  if (!FDocument) {
    FStatus->setText(tr("Open an SVG document (File > Open, or drop it here)."));
    return;
  }
  FStatus->setText(tr("%1 of %2 items selected").arg(FView->Selection().size()).arg(FView->Items().size()));
}

void TOpenWindow::ShowError(const QString& text) { QMessageBox::warning(this, kCaption, text); }

void TOpenWindow::closeEvent(QCloseEvent* event) {
  // Quit calls close() and so arrives here too; an ignored event keeps the window open.
  if (MayDiscardChanges()) event->accept();
  else event->ignore();
}

void TOpenWindow::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here is not delivered to dropEvent.
  if (!DroppedSvg(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TOpenWindow::dropEvent(QDropEvent* event) {
  const QString name = DroppedSvg(event->mimeData());
  if (name.isEmpty()) return;
  event->acceptProposedAction();
  OpenFile(name);
}

}  // namespace vexa::open
