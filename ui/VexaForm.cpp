// The base tool window, window scaling and placement, the global window settings, INI helpers.
#include "ui/VexaForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "geometry/NumberRules.h"
#include "platform/IniFile.h"
#include "platform/VexaRoot.h"
#include "ui/PersistControls.h"

namespace vexa {

namespace {

// Scales, labels and places the tool windows, sharing the scale, row height and placement mode
// through one process-wide Settings() record read from the main config.ini. CompleteCreation takes
// a window through this once its controls exist: it gathers the minimum size, scales, restores the
// stored placement and then loads the control states. Closing ends in FormClosing, which writes
// placement and states before the window's own FormClose. Sizes are stored at 100 % and positions
// in plain pixels, so a window saved at one scale reopens in proportion at another.
constexpr int kPlacementNotRead = -1;
constexpr int kMinRowHeight = 20;
constexpr int kMaxRowHeight = 30;
const char* const kEditionLabel = "KELDOR";

struct TWindowSettings {
  int ScaleFactor = 100;
  int RowHeight = kMinRowHeight;
  int Placement = kPlacementNotRead;
};

TWindowSettings& Settings() {
  static TWindowSettings settings;
  return settings;
}

int ReadRowHeight() {
  return std::clamp(ReadIniInteger(MainConfigFile(), "Position", "FormRowHeight", kMinRowHeight), kMinRowHeight,
                    kMaxRowHeight);
}

// The scale a window is drawn at: the stored factor, with 0 or below counting as 100.
int DrawingScale() {
  const int stored = StoredScaleFactor();
  return stored > 0 ? stored : 100;
}

QRect PrimaryScreen(bool workArea) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the rectangle is empty, so no window of real size passes WhollyOnScreen.
  if (!screen) return {};
  return workArea ? screen->availableGeometry() : screen->geometry();
}

void CentreOnScreen(QWidget* window, const QRect& screen) {
  const QSize size = window->frameGeometry().size();
  window->move((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
}

bool WhollyOnScreen(const QPoint& topLeft, const QSize& size, const QRect& screen) {
  // Touching the edge still fits: 1920 wide on a 1920 wide screen passes at left 0 and fails at
  // left 1.
  return topLeft.x() >= 0 && topLeft.x() + size.width() <= screen.width() && topLeft.y() >= 0 &&
         topLeft.y() + size.height() <= screen.height();
}

// Stored size at 100 % to pixels at scale, never below 32 nor beyond what int holds.
int ScaledStoredSize(int stored, int scale) {
  // Multiplied in 64 bits, since a large number from the INI file could overflow int. 400 at 150
  // gives 600; 10 gives 15, raised to 32.
  const std::int64_t v = static_cast<std::int64_t>(stored) * scale / 100;
  return static_cast<int>(std::clamp<std::int64_t>(v, 32, 1 << 24));
}

int Scaled(int v, double f) { return static_cast<int>(Round(v * f)); }

QSize ScaledSize(const QSize& s, double f) {
  // QWIDGETSIZE_MAX is Qt's mark for no maximum, so it is passed on unchanged; scaled down it
  // would become a real limit.
  auto one = [f](int v) { return v == 0 || v >= QWIDGETSIZE_MAX ? v : Scaled(v, f); };
  return {one(s.width()), one(s.height())};
}

void ScaleFont(QWidget* w, double f) {
  QFont font = w->font();
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * f);
  else if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, Scaled(font.pixelSize(), f)));
  w->setFont(font);
}

void ScaleLayout(QLayout* layout, double f) {
  const QMargins m = layout->contentsMargins();
  layout->setContentsMargins(Scaled(m.left(), f), Scaled(m.top(), f), Scaled(m.right(), f), Scaled(m.bottom(), f));
  if (layout->spacing() > 0) layout->setSpacing(Scaled(layout->spacing(), f));
  // Nested layouts belong to no widget of their own, so ScaleWindow's walk over the child widgets
  // can't reach them.
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout* inner = layout->itemAt(i)->layout()) ScaleLayout(inner, f);
}

// The platform's scaling of a whole window: fonts, positions, sizes and layout metrics.
void ScaleWindow(QWidget* window, double f) {
  // Taken first, because the new font and size limits below may already resize the window; the
  // final resize scales from this size.
  const QSize client = window->size();
  ScaleFont(window, f);
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (child->isWindow()) continue;
    // A child without a font of its own inherits the window's scaled one. Scaling it again would
    // turn 10 points at 150 % into 22.5 instead of 15.
    if (child->testAttribute(Qt::WA_SetFont)) ScaleFont(child, f);
    child->setMinimumSize(ScaledSize(child->minimumSize(), f));
    child->setMaximumSize(ScaledSize(child->maximumSize(), f));
    const QWidget* parent = child->parentWidget();
    if (parent && !parent->layout()) child->setGeometry(QRect(Scaled(child->x(), f), Scaled(child->y(), f),
                                                              Scaled(child->width(), f), Scaled(child->height(), f)));
    if (QLayout* layout = child->layout()) ScaleLayout(layout, f);
  }
  if (QLayout* layout = window->layout()) ScaleLayout(layout, f);
  window->setMinimumSize(ScaledSize(window->minimumSize(), f));
  window->setMaximumSize(ScaledSize(window->maximumSize(), f));
  window->resize(Scaled(client.width(), f), Scaled(client.height(), f));
}

}  // namespace

int ReadIniInteger(const std::string& file, const std::string& section, const std::string& key, int def) {
  return TIniFile(file).ReadInteger(section, key, def);
}

void WriteIniInteger(const std::string& file, const std::string& section, const std::string& key, int value) {
  TIniFile(file).WriteInteger(section, key, value);
}

std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& def) {
  return TIniFile(file).ReadString(section, key, def);
}

void WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  TIniFile(file).WriteString(section, key, value);
}

std::string MainConfigFile() { return RootPath("ini/AI/TVexaMainFm/config.ini"); }

std::string WindowIniFile(const QString& className, const std::string& fileName) {
  return RootPath("ini/AI/" + className.toStdString() + "/" + fileName);
}

QString WindowClassName(const QWidget* window) {
  const QString name = QString::fromLatin1(window->metaObject()->className());
  // In vexa::TVexaForm the last colons are at index 4, so the name starts at index 6.
  const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
  return colons < 0 ? name : name.mid(colons + 2);
}

void LoadWindowSettings() {
  Settings().ScaleFactor = ReadIniInteger(MainConfigFile(), "Position", "FormScaleFactor", 100);
  Settings().RowHeight = ReadRowHeight();
}

int GetScaleFactor() { return std::max(100, Settings().ScaleFactor); }

int StoredScaleFactor() { return Settings().ScaleFactor; }

void SetScaleFactor(int percent) {
  Settings().ScaleFactor = percent;
  WriteIniInteger(MainConfigFile(), "Position", "FormScaleFactor", percent);
}

int GlobalRowHeight() { return Settings().RowHeight; }

int PlacementMode() {
  TWindowSettings& s = Settings();
  if (s.Placement == kPlacementNotRead) {
    const int mode = ReadIniInteger(MainConfigFile(), "Position", "FormSizeAndPosition", 0);
    // A mode outside 0 to 2 counts as 0. The result is kept, so later calls skip the file until
    // ResetPlacementMode.
    s.Placement = mode >= 0 && mode <= 2 ? mode : 0;
    s.RowHeight = ReadRowHeight();
  }
  return s.Placement;
}

void ResetPlacementMode() { Settings().Placement = kPlacementNotRead; }

void PrepareWindow(QWidget* window) {
  const int scale = DrawingScale();
  // Call this once per window: each call scales from the current sizes and appends the label
  // again.
  if (scale != 100) ScaleWindow(window, scale / 100.0);
  window->setWindowTitle(window->windowTitle() + QLatin1Char(' ') + QLatin1String(kEditionLabel));
}

void RestoreWindowPlacement(QWidget* window, bool fixedBorder) {
  const int mode = PlacementMode();
  const QRect screen = PrimaryScreen(false);
  // Centring comes first as the fallback for the early returns below.
  CentreOnScreen(window, screen);
  if (mode == 0) return;
  const std::string file = WindowIniFile(WindowClassName(window), "FormPosition.ini");
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  const TIniFile ini(file);
  if (mode == 2 && !fixedBorder) {
    const int scale = GetScaleFactor();
    const QSize current = window->size();
    // A missing key keeps the current size: the default is the current size at 100 %.
    const int w = ScaledStoredSize(ini.ReadInteger("Size", "Width", current.width() * 100 / scale), scale);
    const int h = ScaledStoredSize(ini.ReadInteger("Size", "Height", current.height() * 100 / scale), scale);
    const QRect area = PrimaryScreen(true);
    // resize() takes client sizes, so the border and title bar are subtracted to keep the whole
    // frame within the work area.
    const QSize frame = window->frameGeometry().size() - window->size();
    window->resize(std::min(w, std::max(32, area.width() - frame.width())),
                   std::min(h, std::max(32, area.height() - frame.height())));
    CentreOnScreen(window, screen);
  }
  const QSize size = window->frameGeometry().size();
  // A window that doesn't fit even when centred stays centred. Otherwise the stored place is
  // tried, with the current place standing in for a missing key.
  if (!WhollyOnScreen(window->pos(), size, screen)) return;
  const QPoint stored(ini.ReadInteger("Position", "Left", window->x()), ini.ReadInteger("Position", "Top", window->y()));
  if (WhollyOnScreen(stored, size, screen)) window->move(stored);
}

void SaveWindowPlacement(QWidget* window) {
  const std::string file = WindowIniFile(WindowClassName(window), "FormPosition.ini");
  const int scale = GetScaleFactor();
  // At 150 % a width of 600 is stored as 400 and reopens as 800 at 200 %. The division drops the
  // remainder, so 601 is stored as 400 too.
  WriteIniInteger(file, "Size", "Width", static_cast<int>(std::int64_t{window->width()} * 100 / scale));
  WriteIniInteger(file, "Size", "Height", static_cast<int>(std::int64_t{window->height()} * 100 / scale));
  WriteIniInteger(file, "Position", "Left", window->x());
  WriteIniInteger(file, "Position", "Top", window->y());
}

// The set-up that needs controls waits for CompleteCreation: none exist here, and metaObject()
// would still name this base class and so pick the wrong FormPosition.ini.
TVexaForm::TVexaForm(QWidget* parent) : QDialog(parent) {
  // Its own taskbar button and on top of the host.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("Vexa"));
}

void TVexaForm::CompleteCreation() {
  if (FCreated) return;
  FCreated = true;
  // Read before ApplyMinimumSize, which raises the minimum but not the maximum and could make a
  // fixed window look resizable.
  const bool fixedBorder = minimumSize() == maximumSize();
  RaiseMinimumByContent();
  for (const QWidget* w : findChildren<QWidget*>()) {
    const auto* sized = dynamic_cast<const TFormSizedControl*>(w);
    // Searched at every depth, unlike the minimum size. FormClosing then skips saving as well.
    if (sized && sized->EditsPresets()) FVexaLoadOptions = false;
  }
  PrepareWindow(this);
  // FScaleFactor is still 100, so the unscaled minimum applies first, by default 150 x 50. The
  // second call uses the real factor and at 150 % raises this to 225 x 75.
  ApplyMinimumSize();
  RestoreWindowPlacement(this, fixedBorder);
  FScaleFactor = GetScaleFactor();
  ApplyMinimumSize();
  // Growing to the minimum may push a restored window over the screen's edge.
  const QRect screen = PrimaryScreen(false);
  if (!WhollyOnScreen(pos(), frameGeometry().size(), screen)) CentreOnScreen(this, screen);
  if (FVexaLoadOptions) PersistControls(this, pmLoad);
}

void TVexaForm::RaiseMinimumByContent() {
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    auto* sized = dynamic_cast<TFormSizedControl*>(child);
    if (!sized) continue;
    const QSize need = sized->FormMinimumSize();
    // The larger need wins in each direction, nothing is added up: 300 x 200 and 250 x 400 give
    // 300 x 400.
    FFormMinWidth = std::max(FFormMinWidth, need.width());
    FFormMinHeight = std::max(FFormMinHeight, need.height());
    sized->SetFormRowHeight(GlobalRowHeight());
  }
}

void TVexaForm::ApplyMinimumSize() {
  int controls = 0;
  for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) ++controls;
  // A window with at most one direct control keeps the minimum it was given.
  if (controls <= 1) return;
  const double f = FScaleFactor == 100 ? 1.0 : GetScaleFactor() / 100.0;
  const QSize least(static_cast<int>(Trunc(FFormMinWidth * f)), static_cast<int>(Trunc(FFormMinHeight * f)));
  setMinimumSize(minimumSize().expandedTo(least));
  resize(size().expandedTo(minimumSize()));
}

void TVexaForm::setVisible(bool visible) {
  if (visible && !FCreated) CompleteCreation();
  QDialog::setVisible(visible);
}

void TVexaForm::showEvent(QShowEvent* event) {
  // A window shown again must save again at its next closing.
  FClosingDone = false;
  FormShow();
  QDialog::showEvent(event);
}

void TVexaForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TVexaForm::FormClosing() {
  // One closing can arrive twice: QDialog::closeEvent calls reject(), which leads to done(). The
  // flag keeps FormClose from running a second time.
  if (FClosingDone) return;
  FClosingDone = true;
  SaveWindowPlacement(this);
  if (FVexaLoadOptions) PersistControls(this, pmSave);
  FormClose();
}

void TVexaForm::closeEvent(QCloseEvent* event) {
  FormClosing();
  QDialog::closeEvent(event);
}

void TVexaForm::done(int result) {
  FormClosing();
  QDialog::done(result);
}

}  // namespace vexa
