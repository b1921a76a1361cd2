// The settings window.
#include "entry/VexaAboutForm.h"

#include <QDesktopServices>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "entry/SiteOnline.h"
#include "host/CollectorForm.h"
#include "ui/PMProjectManager.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"

namespace vexa {

namespace {

// Builds the settings dialog around an option grid, which holds the choices while the window is
// open. ShowSettingsWindow sets the order: build the rows with defaults, prepare the window, load
// the ini values, run modally and store. The information rows are filled separately by
// FillVersions, on show, on activation and after a grid change. Rows are looked up by name, so a
// name given in BuildGrid must match the one used when loading, storing or filling.
constexpr int kClientWidth = 500;
constexpr int kClientHeight = 594;
constexpr int kBottomMargin = 40;
const char* const kEditionLabel = "KELDOR";

// The product logo: the mark and the name, as the grid's picture row shows it.
TPMPicture LogoPicture() {
  // This format keeps one 32-bit QRgb per pixel, which the copy loop below relies on when it casts
  // each scan line.
  QImage image(180, 48, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer mark(QStringLiteral(":/vexa/entry/vexa.svg"));
  mark.render(&painter, QRectF(4, 4, 40, 40));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(28);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0x1a, 0x36, 0x5d));
  painter.drawText(QRect(52, 0, 128, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vexa"));
  painter.end();
  TPMPicture picture;
  picture.Width = image.width();
  picture.Height = image.height();
  picture.Pixels.reserve(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
  // Copies the rows top to bottom without gaps, so pixel (x, y) lands at index y * 180 + x, 8640
  // values in all.
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    picture.Pixels.insert(picture.Pixels.end(), line, line + image.width());
  }
  return picture;
}

// The value of a choice is the zero-based position in items, so the order of the items carries
// meaning and cannot be changed on its own.
TPMVariable* AddChoice(TPMVariables& vars, const std::string& name, const std::string& caption,
                       const std::vector<std::string>& items, std::int32_t index) {
  TPMVariable* v = vars.AddVar(name, caption, "", pmdtEnum);
  v->SetItems(items);
  v->SetValueSilent(index);
  return v;
}

// The text goes into the HTML unescaped, so callers must pass it free of markup characters. QLabel
// does not open links by itself by default; it emits linkActivated, which is passed to the desktop
// here.
QLabel* LinkLabel(QWidget* parent, const QString& name, const char* target, const QString& text) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setText(QStringLiteral("<a href=\"") + QString::fromLatin1(target) + QStringLiteral("\">") + text +
                 QStringLiteral("</a>"));
  label->setTextFormat(Qt::RichText);
  label->setAlignment(Qt::AlignCenter);
  QObject::connect(label, &QLabel::linkActivated, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
  return label;
}

}  // namespace

TVexaAboutFm::TVexaAboutFm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("VexaAboutFm"));
  setWindowTitle(QStringLiteral("Vexa"));
  Options = new TPMProjectManager(this);
  Options->setObjectName(QStringLiteral("Options"));
  Options->SetShowScrollBar(false);
  Options->setGeometry(0, 0, kClientWidth, kClientHeight - kBottomMargin);
  Options->SetSplitterPos(300);
  BuildGrid();
  // The grid ends at 594 - 40 = 554, so the buttons start at 561 and, being 26 high, leave 7
  // pixels below as well as above.
  const int buttonTop = kClientHeight - kBottomMargin + 7;
  UpdatesButton = new QPushButton(QString::fromStdString(TranslateText("Check for updates")), this);
  UpdatesButton->setObjectName(QStringLiteral("UpdatesButton"));
  UpdatesButton->setGeometry(8, buttonTop, 140, 26);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setGeometry(kClientWidth - 8 - 100, buttonTop, 100, 26);
  OkButton->setDefault(true);
  MailLabel = LinkLabel(this, QStringLiteral("MailLabel"), VexaMailLink, QStringLiteral("support@vexa.example"));
  // The labels span 156 to 384, which leaves 8 pixels to the updates button ending at 148 and to
  // the OK button starting at 392.
  MailLabel->setGeometry(156, kClientHeight - kBottomMargin + 2, 228, 18);
  WebLabel = LinkLabel(this, QStringLiteral("WebLabel"), VexaWebLink, QStringLiteral("vexa.example"));
  WebLabel->setGeometry(156, kClientHeight - kBottomMargin + 20, 228, 18);
  connect(UpdatesButton, &QPushButton::clicked, this, [] { CheckForUpdates(true); });
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  // Assigned after BuildGrid, so building the rows does not reach it. The Pack row is not
  // read-only; an edit there is replaced by the edition label again through this call.
  Options->OnVariableChanged = [this](TPMGridModel&, TPMVariable*) { FillVersions(); };
  resize(kClientWidth, kClientHeight);
  setFixedSize(kClientWidth, kClientHeight);
}

void TVexaAboutFm::BuildGrid() {
  // Rows are added between the two SetLoading calls, followed by one full refresh for the whole
  // grid.
  Options->SetLoading(true);
  TPMCategory* about = Options->Categories().AddCategory("Vexa");
  about->SetName("Category2");
  TPMVariables& a = about->Variables();
  TPMVariable* logo = a.AddVar("...", "", "", pmdtImage);
  logo->SetShowCaption(false);
  logo->SetPicture(LogoPicture());
  logo->SetRowHeight(56);
  a.AddVar("Pack", "Pack", kEditionLabel, pmdtString);
  a.AddVar("PluginVersion", "Plugin version", PluginVersionText, pmdtString)->SetReadOnly(true);
  a.AddVar("IllustratorVersion", "Adobe Illustrator version", "", pmdtString)->SetReadOnly(true);

  TPMCategory* settings = Options->Categories().AddCategory("Common plugin settings");
  settings->SetName("CategorySettings");
  TPMVariables& s = settings->Variables();
  AddChoice(s, "LanguageNamesCB", "User interface language", {"Select to set."}, 0)->SetVisible(false);
  // These entries must stay in step with SettingsScaleFactors, since loading and storing convert
  // between the two by index.
  AddChoice(s, "FormScaleFactorCB", "Window size", {"100%", "125%", "150%", "200%"}, 0);
  TPMVariable* rowHeight = s.AddVar("FormRowHeight", "Row height for options", "", pmdtInteger);
  rowHeight->SetMinValue(20);
  rowHeight->SetMaxValue(30);
  rowHeight->SetValueSilent(std::int32_t{20});
  AddChoice(s, "FormSizeAndPositionCB", "Remember window size/position", {"no", "position only", "size and position"},
            2);
  TPMVariable* log = s.AddVar("Log", "", "", pmdtCaption);
  log->SetVisible(false);
  log->SetReadOnly(true);
  Options->SetLoading(false);
  Options->FullRefresh();
}

void TVexaAboutFm::LoadSettings() {
  const std::string file = MainConfigFile();
  const int factor = ReadIniInteger(file, "Position", "FormScaleFactor", 100);
  const auto* found = std::find(std::begin(SettingsScaleFactors), std::end(SettingsScaleFactors), factor);
  // A stored 150 gives index 2, the entry "150%". A stored 130 is not in the list and gives index
  // 0; as closing the window stores the choices, the file then holds 100.
  const int index = found == std::end(SettingsScaleFactors) ? 0 : static_cast<int>(found - std::begin(SettingsScaleFactors));
  // Out-of-range modes move to the nearest entry: 7 becomes 2 and -1 becomes 0.
  const int placement = std::clamp(ReadIniInteger(file, "Position", "FormSizeAndPosition", 2), 0, 2);
  Options->GV("FormScaleFactorCB")->SetValueSilent(std::int32_t{index});
  Options->GV("FormSizeAndPositionCB")->SetValueSilent(std::int32_t{placement});
  Options->GV("FormRowHeight")->SetValueSilent(std::int32_t{ReadIniInteger(file, "Position", "FormRowHeight", 20)});
  Options->FullRefresh();
}

void TVexaAboutFm::StoreSettings() {
  const std::string file = MainConfigFile();
  // The clamp keeps the index within the four elements of SettingsScaleFactors.
  const int index = std::clamp(Options->GI("FormScaleFactorCB"), 0, 3);
  const int factor = SettingsScaleFactors[index];
  WriteIniInteger(file, "Position", "FormScaleFactor", factor);
  // Unlike the scale, which is stored as a percentage, this setting is stored as the index itself.
  WriteIniInteger(file, "Position", "FormSizeAndPosition", std::clamp(Options->GI("FormSizeAndPositionCB"), 0, 2));
  WriteIniInteger(file, "Position", "FormRowHeight", std::clamp(Options->GI("FormRowHeight"), 20, 30));
  // The values have to be in the file before this point, because the framework reads them from
  // there again.
  ResetPlacementMode();
  LoadWindowSettings();
  SetScaleFactor(factor);
}

void TVexaAboutFm::FillVersions() {
  // Filling changes grid values, and the grid's change handler calls this method; the flag stops
  // such a nested call.
  if (FFilling) return;
  FFilling = true;
  std::string version;
  try {
    // Any exception on the way to the host leaves version empty, and the remaining rows are still
    // filled.
    version = RequireHostApplication()->Version();
  } catch (...) {
    // Without a host there is no version to show.
  }
  Options->GV("Pack")->SetValueSilent(std::string(kEditionLabel));
  Options->GV("IllustratorVersion")->SetValueSilent(version);
  Options->GV("PluginVersion")->SetValueSilent(std::string(PluginVersionText));
  Options->FullRefresh();
  FFilling = false;
}

bool TVexaAboutFm::event(QEvent* event) {
  // Activation counts as well as showing, so the host version is read again when the user returns
  // to an open window.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) FillVersions();
  return QDialog::event(event);
}

void ShowSettingsWindow() {
  TVexaAboutFm window;
  PrepareWindow(&window);
  window.LoadSettings();
  window.exec();
  // Runs while the window object still exists, since the choices are read from its grid. The
  // result of exec() is ignored, so there is no way to cancel.
  window.StoreSettings();
}

}  // namespace vexa
