// The plot window, its progress window and the Plot/Cut command.
#include "plot/PlotForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <memory>

#include "geometry/NumberRules.h"
#include "host/CollectorForm.h"
#include "host/CollectorWindow.h"
#include "host/WorkWindow.h"
#include "platform/PrintSpooler.h"
#include "platform/VexaRoot.h"
#include "plot/PlotAdvForm.h"
#include "plot/PlotOutput.h"
#include "plot/PlotPersist.h"
#include "plot/PlotPreviewDraw.h"
#include "plot/PlotPreviewForm.h"
#include "plot/PlotSettingsEdit.h"
#include "ui/TranslateWindow.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"
#include "ui/VexaNumericEdit.h"

namespace vexa {

namespace {

// X11 key codes of the R and Z keys, the same on every keyboard layout.
constexpr quint32 kScanCodeR = 27;
constexpr quint32 kScanCodeZ = 52;

QString Text(const std::string& s) { return QString::fromStdString(s); }
QString Tr(const char* s) { return Text(TranslateText(s)); }

// The label belongs to its Qt parent, which deletes it, so callers drop the returned pointer.
// Coordinates count from the parent's own corner, not from the window's.
QLabel* Caption(QWidget* parent, const char* text, int x, int y, int w = 76) {
  auto* l = new QLabel(Tr(text), parent);
  l->setGeometry(x, y, w, 20);
  return l;
}

// Returning the same pointer with its own type lets callers create, name and position a control in
// one expression and still assign it to a typed member. The parent must already be set by the
// constructor call, since nothing here assigns one.
template <typename T>
T* Place(T* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(QLatin1String(name));
  w->setGeometry(x, y, width, height);
  return w;
}

QComboBox* Combo(QWidget* parent, const char* name, std::span<const char* const> items, int x, int y, int w) {
  auto* c = Place(new QComboBox(parent), name, x, y, w, 24);
  for (const char* item : items) c->addItem(Tr(item));
  return c;
}

// The value is set last, after type, limits and decimals, and starts at the lower limit. Fields
// that need another start, such as the scales at 100, set it after this call. Float fields begin
// with two decimals, integer fields with none.
TVexaNumericEdit* Number(QWidget* parent, const char* name, double low, double high, int x, int y, int w,
                         bool convert, TVexaValueType type = vtFloat) {
  auto* e = Place(new TVexaNumericEdit(parent), name, x, y, w, 24);
  e->SetValueType(type);
  e->SetMinValue(low);
  e->SetMaxValue(high);
  e->SetEnableConvert(convert);
  e->SetDecimal(type == vtFloat ? 2 : 0);
  e->SetValue(low);
  return e;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  return Place(new QCheckBox(Tr(text), parent), name, x, y, w, 22);
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  return Place(new QPushButton(Tr(text), parent), name, x, y, w, 28);
}

// The colour keeps red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128,
// blue 255. Bits above these are ignored. The frame covers pixels 0 to 15 and the fill 2 to 13,
// which leaves a transparent ring between them.
QIcon Swatch(std::int32_t color) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 15, 15);
  painter.fillRect(QRect(2, 2, 12, 12), QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  return QIcon(p);
}

// While a run lets pending events through, the given controls take no input: a plotter,
// profile or layout change there would reload the parameters under the run.
class TRunInputLock {
 public:
  // The focus is read in the initialiser list, before the loop, because Qt moves the focus away
  // from a widget that gets disabled.
  explicit TRunInputLock(std::initializer_list<QWidget*> widgets)
      : FWidgets(widgets), FFocus(QApplication::focusWidget()) {
    for (QWidget* w : FWidgets) w->setEnabled(false);
  }
  // Enabling comes first, since a disabled widget cannot take the focus. The earlier enabled state
  // is not remembered, so the list should hold only controls that are enabled when the run starts.
  // Being a destructor, this also happens when the run throws.
  ~TRunInputLock() {
    for (QWidget* w : FWidgets) w->setEnabled(true);
    // The QPointer is null when nothing had the focus or when that widget was destroyed during the
    // run; then the focus stays where Qt left it.
    if (FFocus) FFocus->setFocus();
  }
  // A copy would enable the controls as soon as the first of the two objects ended, while the run
  // was still going.
  TRunInputLock(const TRunInputLock&) = delete;
  TRunInputLock& operator=(const TRunInputLock&) = delete;

 private:
  std::vector<QWidget*> FWidgets;
  QPointer<QWidget> FFocus;  // the focus goes back where the run found it
};

}  // namespace

// ---------------------------------------------------------------------------------------------

TSheetImage::TSheetImage(QWidget* parent) : QWidget(parent) {}

// Gives the kept image, up to date: a size change replaces it with a blank one in the button
// colour, and a waiting drawing is then carried out. Whoever wants to read the picture or paint
// over it must go through here, or the waiting drawing would later cover that work.
QImage& TSheetImage::Picture() {
  if (FPicture.size() != size()) {
    FPicture = QImage(size(), QImage::Format_RGB32);
    FPicture.fill(palette().color(QPalette::Button));
  }
  if (FPending) {
    // The request is taken out and cleared before it runs, so a new request made while drawing
    // stays pending instead of being wiped. The explicit null is needed because a moved-from
    // std::function has no guaranteed state.
    const std::function<void(QPainter&)> draw = std::move(FPending);
    FPending = nullptr;
    QPainter painter(&FPicture);
    draw(painter);
  }
  return FPicture;
}

// Only the newest request is kept: three refreshes before the next paint event cost one drawing.
// update() merely schedules that event, so the drawing function runs later and must own whatever
// it uses.
void TSheetImage::PaintLater(std::function<void(QPainter&)> draw) {
  FPending = std::move(draw);
  update();
}

// Painting copies the kept image instead of drawing the sheet again, so lines added to that image,
// such as the knife way, survive when the window is covered and shown again.
void TSheetImage::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(0, 0, Picture());
}

// The three mouse handlers pass on positions in widget pixels, and an unset callback is skipped.
// Without mouse tracking, which is Qt's default, moves arrive only while a button is held.
void TSheetImage::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) OnMouseDown(event->position().toPoint());
}

void TSheetImage::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event->position().toPoint());
}

void TSheetImage::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp) OnMouseUp(event->position().toPoint());
}

TPlotProgressFm::TPlotProgressFm(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TPlotProgressFm"));
  setWindowTitle(QStringLiteral("Vexa"));
  setFixedSize(300, 35);
  ProgressBar1 = Place(new QProgressBar(this), "ProgressBar1", 10, 10, 280, 16);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
}

// ---------------------------------------------------------------------------------------------

TRivoFm4::TRivoFm4(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TRivoFm4"));
  setWindowTitle(QStringLiteral("Vexa"));
  // The tab control must exist before the Build methods run, because they add their pages to it.
  PageControl1 = Place(new QTabWidget(this), "PageControl1", 8, 8, 532, 320);
  BuildMain();
  BuildLayout();
  BuildColor();
  BuildPrepress();
  BuildAdvanced();
  BuildBottom();
  // Signals are wired after the controls have their starting values, so setting those defaults
  // runs no handler while the window is half built.
  Connect();
  // Key preview: the window sees the keys of its controls first.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // 876 is the right edge of the preview panel (556 + 320) and 378 its bottom edge (8 + 370).
  // ResizeClient later changes only the width.
  resize(876, 378);
  setFixedSize(size());
}

void TRivoFm4::BuildMain() {
  TabMain = new QWidget;
  TabMain->setObjectName(QStringLiteral("TabMain"));
  PageControl1->addTab(TabMain, Tr("Main"));
  auto* plotter = Place(new QGroupBox(Tr("Plotter"), TabMain), "GroupPlotter", 6, 6, 514, 196);
  Caption(plotter, "Name", 10, 26);
  // Both combo boxes stay empty here; SetupPlotWindow fills them, the plotters first and then the
  // profiles.
  PrinterName = Place(new QComboBox(plotter), "PrinterName", 90, 24, 300, 24);
  ButtonPrinterParameters = Button(plotter, "ButtonPrinterParameters", "Options", 400, 22, 104);
  Caption(plotter, "Preset", 10, 60);
  ProfileName = Place(new QComboBox(plotter), "ProfileName", 90, 58, 300, 24);
  ButtonProfileAdd = Place(new QToolButton(plotter), "ButtonProfileAdd", 400, 56, 28, 28);
  ButtonProfileAdd->setText(QStringLiteral("+"));
  ButtonProfileDelete = Place(new QToolButton(plotter), "ButtonProfileDelete", 434, 56, 28, 28);
  ButtonProfileDelete->setText(QStringLiteral("\u2212"));
  Caption(plotter, "Note", 10, 92);
  profD = Place(new QLabel(plotter), "profD", 90, 92, 414, 60);
  profD->setWordWrap(true);
  profD->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SaveToFile = Check(plotter, "SaveToFile", "Print to file", 90, 162, 300);

  auto* commands = Place(new QGroupBox(Tr("Comands"), TabMain), "GroupComands", 6, 208, 514, 76);
  RollDownValue = Number(commands, "RollDownValue", 0, RollDownValueMax, 10, 32, 110, true);
  ButtonRollDown = Button(commands, "ButtonRollDown", "Roll down", 130, 30, 130);
  ButtonGoToOrigin = Button(commands, "ButtonGoToOrigin", "Go to origin", 268, 30, 130);
}

void TRivoFm4::BuildLayout() {
  TabLayout = new QWidget;
  TabLayout->setObjectName(QStringLiteral("TabLayout"));
  PageControl1->addTab(TabLayout, Tr("Layout"));
  Caption(TabLayout, "Align", 12, 14);
  AlignCB = Combo(TabLayout, "AlignCB", AlignItems, 100, 12, 200);
  // The list index itself is the alignment value given to AlignPosition and compared with the al
  // constants, so the order of AlignItems must match them.
  AlignCB->setCurrentIndex(alRightBottom);
  auto* transform = Place(new QGroupBox(Tr("Transform"), TabLayout), "GroupTransform", 6, 46, 514, 140);
  Caption(transform, "x:", 12, 30, 24);
  PositionDX = Number(transform, "PositionDX", 0, PositionXMax, 40, 28, 120, true);
  Caption(transform, "y:", 190, 30, 24);
  PositionDY = Number(transform, "PositionDY", 0, PositionYMax, 218, 28, 120, true);
  Caption(transform, "w:", 12, 64, 24);
  SizeW = Number(transform, "SizeW", 0, 0, 40, 62, 120, true);
  SizeW->SetDecimal(3);
  Caption(transform, "h:", 190, 64, 24);
  SizeH = Number(transform, "SizeH", 0, 0, 218, 62, 120, true);
  SizeH->SetDecimal(3);
  Caption(transform, "%", 12, 98, 24);
  // The scales are percentages, so they are created without conversion and ApplyUnit leaves them
  // alone, unlike the position and size fields around them.
  SizeWScale = Number(transform, "SizeWScale", LayoutScaleMin, LayoutScaleMax, 40, 96, 120, false);
  Caption(transform, "%", 190, 98, 24);
  SizeHScale = Number(transform, "SizeHScale", LayoutScaleMin, LayoutScaleMax, 218, 96, 120, false);
  SizeWScale->SetValue(100);
  SizeHScale->SetValue(100);
  SizeScaleLock = Check(transform, "SizeScaleLock", "lock", 356, 97, 140);
  // With the lock on from the start, a change of width carries the height along, and the other way
  // round.
  SizeScaleLock->setChecked(true);
  Caption(TabLayout, "Pass count", 12, 200, 100);
  PassC = Number(TabLayout, "PassC", 1, 10, 120, 198, 80, false, vtInteger);
}

void TRivoFm4::BuildColor() {
  TabColor = new QWidget;
  TabColor->setObjectName(QStringLiteral("TabColor"));
  PageControl1->addTab(TabColor, Tr("Color"));
  ListColor = Place(new QTreeWidget(TabColor), "ListColor", 6, 6, 514, 278);
  ListColor->setRootIsDecorated(false);
  ListColor->setColumnCount(4);
  ListColor->header()->setStretchLastSection(true);
  ListColor->setColumnWidth(0, 120);
  ListColor->setColumnWidth(1, 110);
  ListColor->setColumnWidth(2, 110);
  // The page starts disabled, but its list is still filled by FillColorList, whose row order
  // ListColorChange relies on.
  PageControl1->setTabEnabled(PageControl1->indexOf(TabColor), false);
}

void TRivoFm4::BuildPrepress() {
  TabPrepress = new QWidget;
  TabPrepress->setObjectName(QStringLiteral("TabPrepress"));
  PageControl1->addTab(TabPrepress, Tr("Prepress"));
  auto* prepress = Place(new QGroupBox(Tr("Prepress"), TabPrepress), "GroupPrepress", 6, 6, 292, 278);
  Caption(prepress, "Quality", 10, 28, 80);
  CurveQualityCombo = Combo(prepress, "CurveQualityCombo", CurveQualityItems, 92, 26, 190);
  Caption(prepress, "Sorting", 10, 62, 80);
  SortCombo = Combo(prepress, "SortCombo", SortItems, 92, 60, 190);
  SortBlockHeight = Number(prepress, "SortBlockHeight", SortBlockHeightRange.Min, SortBlockHeightRange.Max, 92, 90, 90, true);
  SortBlockHeight->SetValue(100);
  Caption(prepress, "First point", 10, 128, 80);
  ChangeFirstPointCombo = Combo(prepress, "ChangeFirstPointCombo", FirstPointItems, 92, 126, 190);
  ChangeFirstPointAngleCombo = Combo(prepress, "ChangeFirstPointAngleCombo", FirstPointAngleItems, 92, 156, 90);
  CloseCurve = Check(prepress, "CloseCurve", "Close", 10, 200, 80);
  CloseCurveVal = Number(prepress, "CloseCurveVal", CloseCurveValRange.Min, CloseCurveValRange.Max, 92, 198, 90, true);

  auto* output = Place(new QGroupBox(Tr("Output"), TabPrepress), "GroupOutput", 304, 6, 216, 278);
  CheckMedia = Check(output, "CheckMedia", "Check before cut", 10, 26, 196);
  DrawDots = Check(output, "DrawDots", "Draw dots", 10, 54, 196);
  MarkPlot = Check(output, "MarkPlot", "Mark plotted", 10, 82, 196);
  RollDown = Check(output, "RollDown", "Roll cutted", 10, 112, 114);
  RollDownVal = Number(output, "RollDownVal", RollDownValRange.Min, RollDownValRange.Max, 128, 110, 78, true);
  Caption(output, "Cropmarks", 10, 150, 84);
  CropMarkCB = Combo(output, "CropMarkCB", CropMarkItems, 96, 148, 110);
  Mirror = Check(output, "Mirror", "Mirror", 10, 188, 196);
}

void TRivoFm4::BuildAdvanced() {
  TabAdvanced = new QWidget;
  TabAdvanced->setObjectName(QStringLiteral("TabAdvanced"));
  PageControl1->addTab(TabAdvanced, Tr("Advanced"));
  Caption(TabAdvanced, "Units", 12, 14, 80);
  // As with the alignment, the index is the unit number: it is stored, and passed to the functions
  // that choose decimals and format lengths.
  epUnits = Combo(TabAdvanced, "epUnits", UnitItems, 100, 12, 120);
  // The caption names the folder the logs really go to on this machine.
  WriteLOGS = Check(TabAdvanced, "WriteLOGS", "Write log", 12, 50, 480);
  WriteLOGS->setText(WriteLOGS->text() + QStringLiteral(" (") + Text(RootPath("logs")) + QLatin1Char(')'));
  WriteLOGS->setToolTip(Text(RootPath("logs")));
}

void TRivoFm4::BuildBottom() {
  ButtonPrintPreview = Button(this, "ButtonPrintPreview", "Preview", 8, 338, 80);
  CloseAfterPrint = Check(this, "CloseAfterPrint", "Close after cutting", 96, 341, 150);
  CloseAfterPrint->setChecked(true);
  ProgressBar1 = Place(new QProgressBar(this), "ProgressBar1", 252, 344, 112, 16);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ButtonPLOT = Button(this, "ButtonPLOT", "Print/Cut", 370, 338, 90);
  ButtonPLOT->setDefault(true);
  ButtonClose = Button(this, "ButtonClose", "Close", 466, 338, 74);
  // A plain panel: the sheet fills its top, the knife way buttons sit below it.
  GBPreview = Place(new QFrame(this), "GBPreview", 556, 8, 320, 370);
  PreviewSheet = Place(new TSheetImage(GBPreview), "PreviewSheet", 0, 0, 320, 320);
  DrawHH = Button(GBPreview, "DrawHH", "Knife way", 0, 330, 110);
  SpeedButton1 = Place(new QToolButton(GBPreview), "SpeedButton1", 116, 330, 28, 28);
  SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  SpeedButton1->setToolTip(Tr("Large preview"));
}

// Handlers of signals that code can also raise look at FQuiet first, so values set inside Quietly
// do not start reloads or redraws. The clicked signals come only from the user, so they need no
// such test.
void TRivoFm4::Connect() {
  connect(PrinterName, &QComboBox::currentIndexChanged, this, [this] {
    if (!FQuiet) PrinterNameChange();
  });
  connect(ProfileName, &QComboBox::currentIndexChanged, this, [this] {
    if (!FQuiet) ProfileNameChange();
  });
  // Setting the box from code does not raise clicked, which is why the methods that reload the
  // parameters copy its state into PlotParams themselves.
  connect(SaveToFile, &QCheckBox::clicked, this, [this] { PlotParams.SaveToFile = SaveToFile->isChecked(); });
  // activated comes only from a user's choice, even of the entry already selected, and computes a
  // new position. currentIndexChanged also follows a change made by code, and that one only
  // redraws at the present position.
  connect(AlignCB, &QComboBox::activated, this, [this] {
    if (!FQuiet) AlignChange();
  });
  connect(AlignCB, &QComboBox::currentIndexChanged, this, [this] {
    if (!FQuiet) RefreshPreview();
  });
  auto redraw = [this] {
    if (!FQuiet) RefreshPreview();
  };
  PositionDX->OnChange = redraw;
  PositionDY->OnChange = redraw;
  connect(Mirror, &QCheckBox::clicked, this, redraw);
  // The size and scale handlers pass straight on, because LayoutSizeChange does the FQuiet test
  // for all four fields.
  SizeW->OnChange = [this] { SizeChange(true); };
  SizeH->OnChange = [this] { SizeChange(false); };
  SizeWScale->OnChange = [this] { ScaleChange(true); };
  SizeHScale->OnChange = [this] { ScaleChange(false); };
  connect(SizeScaleLock, &QCheckBox::clicked, this, [this] { ScaleLockClick(); });
  connect(ListColor, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { ListColorChange(item); });
  connect(epUnits, &QComboBox::currentIndexChanged, this, [this] {
    if (!FQuiet) UnitChange();
  });
  connect(ButtonPrintPreview, &QPushButton::clicked, this, [this] { PreviewClick(); });
  connect(ButtonRollDown, &QPushButton::clicked, this, [this] { ServiceJob(true); });
  connect(ButtonGoToOrigin, &QPushButton::clicked, this, [this] { ServiceJob(false); });
  connect(ButtonPrinterParameters, &QPushButton::clicked, this, [this] { OptionsClick(); });
  connect(ButtonProfileAdd, &QToolButton::clicked, this, [this] { ProfileAddClick(); });
  connect(ButtonProfileDelete, &QToolButton::clicked, this, [this] { ProfileDeleteClick(); });
  connect(ButtonPLOT, &QPushButton::clicked, this, [this] { PrintCutClick(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { LargePreviewClick(); });
  connect(DrawHH, &QPushButton::clicked, this, [this] { DrawKnifeWay(PreviewSheet); });
  PreviewSheet->OnMouseDown = [this](const QPoint& p) { SheetMouseDown(p); };
  PreviewSheet->OnMouseMove = [this](const QPoint& p) { SheetMouseMove(p); };
  PreviewSheet->OnMouseUp = [this](const QPoint& p) { SheetMouseUp(p); };
}

// The old flag is put back rather than cleared, so a call nested inside another leaves the outer
// one still quiet.
void TRivoFm4::Quietly(const std::function<void()>& f) {
  const bool old = FQuiet;
  FQuiet = true;
  f();
  FQuiet = old;
}

std::string TRivoFm4::Plotter() const { return PrinterName->currentText().toStdString(); }
std::string TRivoFm4::Profile() const { return ProfileName->currentText().toStdString(); }

// ---------------------------------------------------------------------------------------------
// Setup and lists

void TRivoFm4::SetupPlotWindow(const std::vector<std::string>& installedPrinters) {
  // The steps depend on each other: plotters are listed and one is selected, profiles are listed,
  // and only then does PrinterNameChange look up the plotter's stored profile in that list and
  // load it.
  const TPlotCommon common = ReadPlotCommon(PlotterIniPath());
  Quietly([&] {
    // Clearing and filling a combo box changes its current index, which would load parameters for
    // entries that are only passed through. The whole fill is therefore quiet.
    PrinterName->clear();
    for (const std::string& p : PlotterChoices(installedPrinters)) PrinterName->addItem(Text(p));
    // The stored index can be out of date when printers have been added or removed: a stored 5 in
    // a list of four falls back to 0.
    const int selected = common.Selected >= 0 && common.Selected < PrinterName->count() ? common.Selected : 0;
    PrinterName->setCurrentIndex(selected);
    GBPreview->setVisible(common.ShowPreview);
    SaveToFile->setChecked(!Plotter().empty() && ReadPlotterSaveToFile(PlotterIniPath(), Plotter()));
  });
  // No profile is loaded at this point, because the next call picks the plotter's own profile and
  // loads that one.
  ReloadProfiles(-1, false);
  PrinterNameChange();
  RefreshPreview();
  ListColor->clear();
  PageControl1->setCurrentWidget(TabMain);
  const std::vector<std::string>& t = ProgressTexts[1];
  // The column titles are entries 22 to 25, so the text table must have at least 26 entries.
  ListColor->setHeaderLabels({Text(t[22]), Text(t[23]), Text(t[24]), Text(t[25])});
  ResizeClient();
}

// With a margin of 8 and a tab control of 532, the width is 548 without the preview and 548 + 320
// + 8 = 876 with it. isHidden is asked rather than isVisible, since a child of a window not yet
// shown is never visible.
void TRivoFm4::ResizeClient() {
  int width = 2 * PageControl1->x() + PageControl1->width();
  if (!GBPreview->isHidden()) width += GBPreview->width() + PageControl1->x();
  setFixedSize(width, height());
}

// A negative selection means the last profile. An empty list then gives index -1, no selection,
// and ProfileNameChange returns at once. Since the list is filled quietly, the new selection loads
// nothing unless load is set.
void TRivoFm4::ReloadProfiles(int select, bool load) {
  Quietly([&] {
    ProfileName->clear();
    for (const std::string& p : ProfileList(ProfileIniPath())) ProfileName->addItem(Text(p));
    ProfileName->setCurrentIndex(select < 0 ? ProfileName->count() - 1 : select);
  });
  if (load) ProfileNameChange();
}

// Row 0 stands for the whole selection and row g for colour group g, counted from 1, so a row
// number doubles as a group number. Ticks and sizes set here would raise change signals, hence the
// quiet block.
void TRivoFm4::FillColorList() {
  const std::int32_t unit = epUnits->currentIndex();
  Quietly([&] {
    ListColor->clear();
    auto row = [&](std::int64_t w, std::int64_t h, std::int32_t count, bool ticked) {
      auto* item = new QTreeWidgetItem(ListColor);
      item->setText(1, Text(ColorListLength(w, unit)));
      item->setText(2, Text(ColorListLength(h, unit)));
      item->setText(3, QString::number(count));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
      return item;
    };
    const TCMXRect& s = SelectionRect;
    // One side is widened to 64 bits before the subtraction, so a span between far negative and
    // far positive coordinates does not overflow. Heights are top minus bottom, as the vertical
    // axis points up.
    row(std::int64_t{s.Right} - s.Left, std::int64_t{s.Top} - s.Bottom, PlotJob.SbpCount, true);
    for (std::int32_t g = 1; g <= ColorOrder.Count; ++g) {
      const TCMXColorOneRec& group = ColorOrder.Item[static_cast<std::size_t>(g)];
      QTreeWidgetItem* item = row(std::int64_t{group.Rect.Right} - group.Rect.Left,
                                  std::int64_t{group.Rect.Top} - group.Rect.Bottom, group.ShapeCount, group.Enable);
      item->setIcon(0, Swatch(group.Color));
    }
    // The sizes must fit the rectangle they are computed from, so the drawing rectangle, both
    // scales and both sizes are reset together.
    Sheet.FDrawRect = SelectionRect;
    SizeWScale->SetValue(100);
    SizeHScale->SetValue(100);
    SizeW->SetValue(SizeFromScale(100, std::int64_t{s.Right} - s.Left));
    SizeH->SetValue(SizeFromScale(100, std::int64_t{s.Top} - s.Bottom));
  });
}

// ---------------------------------------------------------------------------------------------
// Plotter and profile

void TRivoFm4::PrinterNameChange() {
  const std::string name = Plotter();
  if (name.empty()) return;
  // The last entry in the list is treated as output to a file. For it the box is ticked and
  // locked; other plotters get their stored choice back and can change it.
  const bool isFile = PrinterName->currentIndex() == PrinterName->count() - 1;
  SaveToFile->setEnabled(!isFile);
  SaveToFile->setChecked(ReadPlotterSaveToFile(PlotterIniPath(), name) || isFile);
  const std::string stored = ReadPlotterProfileName(PlotterIniPath(), name);
  const int index = ProfileName->findText(Text(stored));
  // The selection is changed quietly because the call below loads the profile in every case, also
  // when the index stays the same. A stored name that is no longer in the list leaves the current
  // profile selected.
  if (!stored.empty() && index >= 0) Quietly([&] { ProfileName->setCurrentIndex(index); });
  ProfileNameChange();
}

void TRivoFm4::ProfileNameChange() {
  const std::string name = Profile();
  if (name.empty()) return;
  // The last argument gives the direction: false fills the prepress page from the profile, true
  // stores the page under that name.
  PersistPlotControls(TabPrepress, ProfileIniPath(), name, false);
  LoadPlotParameters(Plotter(), name);
  // Loading has replaced the parameters, so the choice shown in the window is put back on top of
  // them.
  PlotParams.SaveToFile = SaveToFile->isChecked();
  RefreshPreview();
  profD->setText(Text(ProfileDescription(PlotParams)));
}

void TRivoFm4::OptionsClick() {
  if (!OpenPlotterOptions(this, Plotter(), epUnits->currentIndex())) return;
  LoadPlotParameters(Plotter(), Profile());
  PlotParams.SaveToFile = SaveToFile->isChecked();
  // The alignment choice is re-applied for the new axis (a programmatic change only redraws).
  AlignCB->setCurrentIndex(PlotParams.RotateAxis ? alRightBottom : alLeftBottom);
  // Needed even after the alignment change, because an index that stays the same raises no signal
  // while the media size may have changed.
  RefreshPreview();
}

void TRivoFm4::ProfileAddClick() {
  const std::string name = InputValue("RIVO", ProgressTexts[1][8], std::string());
  if (name.empty()) return;
  const std::string error = SettingsNameError(name);
  if (!error.empty()) {
    ShowInfo(TranslateText("The profile name cannot be used") + ": " + TranslateText(error));
    return;
  }
  // A new profile starts with the values now on the prepress page. The list is then read again,
  // and its last entry is selected and loaded.
  PersistPlotControls(TabPrepress, ProfileIniPath(), name, true);
  ReloadProfiles(-1, true);
}

void TRivoFm4::ProfileDeleteClick() {
  // The last profile cannot be deleted, as both the plot and the knife way refuse to start without
  // one.
  if (ProfileName->count() <= 1) return;
  if (!DeleteProfile(ProfileIniPath(), Profile())) return;
  ReloadProfiles(0, false);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TRivoFm4::AlignChange() {
  // Alignment works on the rectangle around the enabled colour groups, so it is taken afresh
  // before the position is computed. Setting both fields quietly gives one redraw at the end
  // instead of one for each field.
  Sheet.FDrawRect = EnabledGroupsRect(ColorOrder);
  const TJobPosition p = AlignPosition(AlignCB->currentIndex(), Sheet.FDrawRect, SizeWScale->Value(),
                                       SizeHScale->Value(), PlotParams.MediaWidth, PlotParams.MediaHeight,
                                       PlotParams.RotateAxis, {PositionDX->Value(), PositionDY->Value()});
  Quietly([&] {
    PositionDX->SetValue(p.X);
    PositionDY->SetValue(p.Y);
  });
  RefreshPreview();
}

void TRivoFm4::SizeChange(bool width) { LayoutSizeChange(width, true); }

void TRivoFm4::ScaleChange(bool width) { LayoutSizeChange(width, false); }

// The edited field is the source and its partner is computed from it. With the lock on, a width
// scale of 50 sets the width to half, copies 50 to the height scale and computes the height from
// that. With the lock off, the other axis keeps its values. The unscaled extents come from the
// drawing rectangle, so repeated edits do not compound.
void TRivoFm4::LayoutSizeChange(bool width, bool fromSize) {
  // The fields written below have this same handler; without the test they would call back into
  // it.
  if (FQuiet) return;
  const TCMXRect& r = Sheet.FDrawRect;
  const std::int64_t w = std::int64_t{r.Right} - r.Left;
  const std::int64_t h = std::int64_t{r.Top} - r.Bottom;
  Quietly([&] {
    TVexaNumericEdit* scale = width ? SizeWScale : SizeHScale;
    TVexaNumericEdit* size = width ? SizeW : SizeH;
    if (fromSize)
      scale->SetValue(ScaleFromSize(size->Value(), width ? w : h));
    else
      size->SetValue(SizeFromScale(scale->Value(), width ? w : h));
    if (SizeScaleLock->isChecked()) {
      (width ? SizeHScale : SizeWScale)->SetValue(scale->Value());
      (width ? SizeH : SizeW)->SetValue(SizeFromScale(scale->Value(), width ? h : w));
    }
  });
  RefreshPreview();
}

// Turning the lock on makes the width win: scales of 80 and 120 both become 80, and the height
// follows. Turning it off changes nothing.
void TRivoFm4::ScaleLockClick() {
  if (!isVisible() || !SizeScaleLock->isChecked()) return;
  const TCMXRect& r = Sheet.FDrawRect;
  Quietly([&] {
    SizeHScale->SetValue(SizeWScale->Value());
    SizeH->SetValue(SizeFromScale(SizeHScale->Value(), std::int64_t{r.Top} - r.Bottom));
  });
  RefreshPreview();
}

void TRivoFm4::ListColorChange(QTreeWidgetItem* item) {
  if (FQuiet || !isVisible()) return;
  // The ticks are read from the list, handed over with the changed row, and written back
  // afterwards, so the list shows the state that was applied to the groups. The write-back is
  // quiet, since setCheckState raises itemChanged again.
  std::vector<bool> ticks;
  for (int i = 0; i < ListColor->topLevelItemCount(); ++i)
    ticks.push_back(ListColor->topLevelItem(i)->checkState(0) == Qt::Checked);
  ApplyColorListChange(ticks, static_cast<std::size_t>(ListColor->indexOfTopLevelItem(item)), ColorOrder);
  Quietly([&] {
    for (int i = 0; i < ListColor->topLevelItemCount() && i < static_cast<int>(ticks.size()); ++i)
      ListColor->topLevelItem(i)->setCheckState(0, ticks[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  });
  // Groups switched on or off change the enclosing rectangle. The scales stay as they are, and the
  // two size fields are computed again from the new extents.
  Sheet.FDrawRect = EnabledGroupsRect(ColorOrder);
  RefreshPreview();
  const TCMXRect& r = Sheet.FDrawRect;
  Quietly([&] {
    SizeW->SetValue(SizeFromScale(SizeWScale->Value(), std::int64_t{r.Right} - r.Left));
    SizeH->SetValue(SizeFromScale(SizeHScale->Value(), std::int64_t{r.Top} - r.Bottom));
  });
}

void TRivoFm4::UnitChange() { ApplyUnit(); }

// Each length field is set to its own value after its decimals change, so that its text follows
// the new precision. The block is quiet because the layout itself has not changed. Overlap has its
// own number of decimals, so it stands outside the loop.
void TRivoFm4::ApplyUnit() {
  const std::int32_t unit = epUnits->currentIndex();
  ApplyUnits(this, unit, 0);
  Quietly([&] {
    for (TVexaNumericEdit* e : {RollDownValue, PositionDX, PositionDY, SizeW, SizeH, SortBlockHeight, RollDownVal}) {
      e->SetDecimal(LengthDecimals(unit));
      e->SetValue(e->Value());
    }
    CloseCurveVal->SetDecimal(OverlapDecimals(unit));
    CloseCurveVal->SetValue(CloseCurveVal->Value());
  });
}

// ---------------------------------------------------------------------------------------------
// Preview

TSheetInput TRivoFm4::SheetInput() const {
  // The values are copied out of the controls, so the deferred painting works with one consistent
  // set even if a field changes before it runs.
  TSheetInput in;
  in.MediaWidth = PlotParams.MediaWidth;
  in.MediaHeight = PlotParams.MediaHeight;
  in.AutoLength = PlotParams.MediaHeightAuto;
  in.X = PositionDX->Value();
  in.Y = PositionDY->Value();
  // Fields hold percent while the sheet wants factors: 150 becomes 1.5. RunLayout, in contrast,
  // passes the percent values unchanged.
  in.WidthScale = SizeWScale->Value() / 100;
  in.HeightScale = SizeHScale->Value() / 100;
  in.RotateAxis = PlotParams.RotateAxis;
  in.Mirror = Mirror->isChecked();
  in.Dragging = DrawBound;
  in.DragStartY = static_cast<double>(StartDXY.Y);
  return in;
}

void TRivoFm4::RefreshPreview() {
  // CanDraw takes the values 0 and 17 here, and 17 is 0x11, the two bits tested. While the panel
  // is hidden no layout is computed.
  if ((CanDraw & 0x11) == 0) return;
  // The sheet is placed now (the drag and the knife way read its scale); its pixels follow when
  // the picture is shown or read, from the job as it stands now: a run paints what is pending
  // before it reshapes the job.
  const TSheetInput input = SheetInput();
  const QSize clip = PreviewSheet->size();
  const TSheetLayout sheet = LayoutSheet(input, ColorOrder, clip.width(), clip.height(), Sheet);
  // Input, size and layout are captured by value, since the function runs after this method has
  // returned.
  PreviewSheet->PaintLater([input, clip, sheet](QPainter& painter) { PaintPreviewSheet(painter, clip, input, sheet); });
}

void TRivoFm4::PreviewClick() {
  GBPreview->setVisible(GBPreview->isHidden());
  ResizeClient();
  CanDraw = GBPreview->isHidden() ? 0 : 17;
  // Changes made while the panel was hidden were not drawn, so showing it asks for a fresh
  // picture.
  if (CanDraw) RefreshPreview();
}

void TRivoFm4::SheetMouseDown(const QPoint& p) {
  // The starting pixel and position stay fixed for the whole drag, and each move is measured from
  // them. Rounding errors therefore do not add up from one move to the next.
  StartPoint = {p.x(), p.y()};
  StartDXY = {Round(PositionDX->Value()), Round(PositionDY->Value())};
  DrawBound = true;
  StartM = true;
}

void TRivoFm4::SheetMouseMove(const QPoint& p) {
  if (!StartM) return;
  const TJobPosition pos = DragPosition(StartPoint, {p.x(), p.y()}, StartDXY.X, StartDXY.Y, Sheet.KOEFF,
                                        PlotParams.RotateAxis);
  // A sheet placed by hand no longer follows an alignment, so the list goes to alNo. The quiet
  // block keeps these three changes to the single redraw below.
  Quietly([&] {
    PositionDX->SetValue(pos.X);
    PositionDY->SetValue(pos.Y);
    AlignCB->setCurrentIndex(alNo);
  });
  RefreshPreview();
}

void TRivoFm4::SheetMouseUp(const QPoint& /*p*/) {
  StartM = false;
  DrawBound = false;
  // Draws once more with Dragging off, so that the sheet is shown in its resting state.
  RefreshPreview();
}

void TRivoFm4::LargePreviewClick() {
  TPlotPreviewFm preview(this);
  ShowLargePreview(preview, *this);
}

// ---------------------------------------------------------------------------------------------
// Runs

TPlotRunLayout TRivoFm4::RunLayout() const {
  TPlotRunLayout l;
  l.WidthScale = SizeWScale->Value();
  l.HeightScale = SizeHScale->Value();
  l.BlockHeightMM = SortBlockHeight->Value();
  l.PositionX = PositionDX->Value();
  l.PositionY = PositionDY->Value();
  l.PassCount = PassC->Value();
  return l;
}

// Both run handlers call this before they test PlotRunBusy, so the unit and log choices are stored
// even when the run is refused.
void TRivoFm4::StoreUnitAndLog() {
  PlotParams.WriteLOGS = WriteLOGS->isChecked();
  WritePlotUnit(PlotConfIniPath(), epUnits->currentIndex());
  WriteWriteLogs(PlotConfIniPath(), WriteLOGS->isChecked());
}

void TRivoFm4::ServiceJob(bool rollDown) {
  const std::string name = Plotter();
  // The R and Z keys can arrive while a run lets events through. Loading parameters then would
  // change them under that run, so the request is dropped.
  if (name.empty() || PlotRunBusy) return;
  LoadPlotParameters(name, Profile());
  // The fraction is cut off, not rounded: a field value of 12.9 sends 12. Going to the origin is
  // the same job with a length of 0.
  SendRollDown(name, rollDown ? static_cast<std::int32_t>(Trunc(RollDownValue->Value())) : 0,
               SaveToFile->isChecked());
}

void TRivoFm4::PrintCutClick() {
  StoreUnitAndLog();
  if (PlotRunBusy) return;
  if (Profile().empty() || ProfileName->currentIndex() < 0) {
    ShowInfo(TranslateText("Create Profile!"));
    return;
  }
  if (Plotter().empty() || PrinterName->currentIndex() < 0) {
    ShowInfo(TranslateText("Select Printer!"));
    return;
  }
  const std::string plotter = Plotter();
  const std::string profile = Profile();
  // The page is stored before LoadProfile reads the profile below, so the run uses the values on
  // screen, including edits not saved before.
  PersistPlotControls(TabPrepress, ProfileIniPath(), profile, true);
  WritePlotCommon(PlotterIniPath(), {PrinterName->currentIndex(), !GBPreview->isHidden()});
  // The preview geometry is set aside during the run instead of being flattened anew afterwards.
  TPrintCutOptions options;
  options.RestorePreview = false;
  PreviewSheet->Picture();  // a pending preview is painted from the job before the run reshapes it
  // From here the job geometry belongs to the run. The restore further down has to be reached
  // after success and failure alike, which is why errors are caught in between.
  TJobGeometry preview = TakeJobGeometry();
  try {
    // Living inside the try block, the lock ends before the catch body runs, so the controls are
    // usable again when the message appears.
    const TRunInputLock lock{PageControl1, GBPreview, ButtonPrintPreview, ButtonPLOT};
    PrintCut(plotter, profile, LoadProfile(ProfileIniPath(), profile), SaveToFile->isChecked(), RunLayout(), options,
             BarProgress(ProgressBar1));
  } catch (const std::exception& e) {
    ShowInfo(e.what());
  }
  RestoreJobGeometry(std::move(preview));
  ProgressBar1->setValue(0);
  if (CloseAfterPrint->isChecked()) accept();
}

void TRivoFm4::DrawKnifeWay(TSheetImage* image) {
  StoreUnitAndLog();
  if (PlotRunBusy) return;
  // The flag is raised only after the test above, and the local object lowers it on every way out,
  // including the early returns. Setting up that object before the test would clear the flag of a
  // run already in progress.
  PlotRunBusy = true;
  struct TBusy {
    ~TBusy() { PlotRunBusy = false; }
  } busy;
  if (Profile().empty() || ProfileName->currentIndex() < 0) {
    ShowInfo(TranslateText("Create Profile!"));
    return;
  }
  PersistPlotControls(TabPrepress, ProfileIniPath(), Profile(), true);
  // The page has just been stored, so loading here brings its current values into the parameters.
  LoadPlotParameters(Plotter(), Profile());
  PlotParams.SaveToFile = SaveToFile->isChecked();
  PreviewSheet->Picture();  // a pending preview is painted from the job before the run reshapes it
  TJobGeometry preview = TakeJobGeometry();
  try {
    const TRunInputLock lock{PageControl1, GBPreview, ButtonPrintPreview, ButtonPLOT};
    if (PrepareKnifeWay(RunLayout(), BarProgress(ProgressBar1))) {
      // With automatic length the configured height does not apply, and the length found by the
      // last sheet layout is used.
      const std::int32_t length = PlotParams.MediaHeightAuto ? Sheet.AutoMediaHeight : PlotParams.MediaHeight;
      // The lines go straight into the kept image, on top of the sheet, and remain until the next
      // refresh paints it anew. Drawing into the image does not repaint the widget, hence the
      // update() afterwards.
      QPainter painter(&image->Picture());
      DrawKnifeWayLines(painter, KnifeWayLines(image->width(), image->height(), PlotParams.MediaWidth, length,
                                               PlotParams.RotateAxis));
      painter.end();
      image->update();
    }
  } catch (const std::exception& e) {
    ShowInfo(e.what());
  }
  RestoreJobGeometry(std::move(preview));
  ProgressBar1->setValue(0);
}

// ---------------------------------------------------------------------------------------------
// Window events

void TRivoFm4::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The profile is loaded on each show event, which replaces values on the prepress page that were
  // not stored. The focus goes to the plotter list, where Enter starts the run.
  ProfileNameChange();
  PrinterName->setFocus();
}

void TRivoFm4::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends this event both when the window gains and when it loses activation; only the gain is
  // wanted.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    try {
      ApplyUnit();
    } catch (...) {
      // Re-applying the unit is a courtesy; a failure keeps the fields as they are.
    }
  }
}

bool TRivoFm4::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // The window sees the keys first, so R and Z act whichever control has the focus; the
  // physical key, whatever the layout (platforms without scan codes give the key itself).
  if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    // A nonzero scan code decides alone, so the letter printed on the key does not matter. Shift
    // is not excluded, but combinations with Ctrl or Alt pass through to the controls.
    const quint32 scan = key->nativeScanCode();
    const bool r = scan != 0 ? scan == kScanCodeR : key->key() == Qt::Key_R;
    const bool z = scan != 0 ? scan == kScanCodeZ : key->key() == Qt::Key_Z;
    if (r || z) {
      // R rolls down and Z goes to the origin. Returning true swallows the key, so neither letter
      // reaches a focused field.
      ServiceJob(r);
      return true;
    }
  }
  // In the plotter list Enter starts the run, and printable characters are swallowed so that
  // typing cannot jump to another plotter. Arrow keys still pass and change the selection.
  if (watched == PrinterName) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      PrintCutClick();
      return true;
    }
    if (!key->text().isEmpty() && key->text().at(0).isPrint()) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TRivoFm4::done(int result) {
  // Accepting, rejecting and closing the window all come through here, so the selected plotter and
  // the preview state are stored whichever way it ends.
  WritePlotCommon(PlotterIniPath(), {PrinterName->currentIndex(), !GBPreview->isHidden()});
  QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------

void PlotCommand() {
  // Both flags are global and outlive the window, so a new command clears what an earlier one left
  // behind.
  PlotRunFailed = false;
  PlotRunBusy = false;
  RunCollectorWindow();
  if (CollectedJob.count <= 0) {
    ShowInfo(ErrorTexts[1]);
    return;
  }
  TRivoFm4 window;
  PrepareWindow(&window);
  window.SetupPlotWindow(InstalledPrinters());
  TranslateWindow(&window);
  window.CanDraw = 17;

  std::int32_t lost = 0;
  {
    // The inner block limits the life of the progress window: it is gone before the message about
    // lost objects and before the plot window opens.
    TPlotProgressFm progress;
    progress.show();
    const TPlotProgressEvent step = BarProgress(progress.ProgressBar1);
    // The unit is chosen before FillColorList, which formats its lengths with it. A stored number
    // outside the list is clamped. If it equals the current index no signal is raised, so the unit
    // is applied explicitly further down.
    window.epUnits->setCurrentIndex(ClampUnitIndex(ReadPlotUnit(PlotConfIniPath())));
    window.WriteLOGS->setChecked(ReadWriteLogs(PlotConfIniPath()));
    try {
      // Without a job there is nothing to plot, so a failure here shows its message and ends the
      // command before the plot window appears.
      lost = BuildPlotJob(step, true);
    } catch (const std::exception& e) {
      ShowInfo(e.what());
      return;
    }
    // The plot job holds all the window and its runs read: the collected shapes go, as in a
    // batch run, so that their memory serves the runs.
    ReleaseCollectedShapes();
    // Has to follow the build, since the rows come from the selection rectangle, the colour groups
    // and the count in the finished job.
    window.FillColorList();
    step(100);
  }
  ShowLostObjects(lost);
  // The roll length starts as the height of the selection divided by 10000: a span of 2500000
  // gives 250. The subtraction is done in 64 bits, and the division in floating point, so
  // fractions are kept.
  window.RollDownValue->SetValue(
      static_cast<double>(std::int64_t{SelectionRect.Top} - SelectionRect.Bottom) / 10000);
  window.CanDraw = window.GBPreview->isHidden() ? 0 : 17;
  // A job without content opens no window. The test stands after the message about lost objects,
  // so the user still learns what was left out.
  if (PlotJob.SbpCount < 1) return;
  try {
    window.ApplyUnit();
  } catch (...) {
    // The unit is applied again when the window becomes active.
  }
  // exec() blocks until the window closes, which is what allows it to be a local object.
  window.exec();
}

}  // namespace vexa
