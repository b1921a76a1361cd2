// The launcher panel.
#include "entry/VexaPanelForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>

#include "entry/SvgIcon.h"
#include "platform/VexaRoot.h"
#include "ui/VexaForm.h"

namespace vexa {

namespace {

// Creates a button for each command tag, hidden ones included, and lays out the visible ones side
// by side. A click only passes the tag to OnToolButton; the panel runs no command itself. The
// position goes through three steps: PlaceWindow restores or centers it, moveEvent snaps it to the
// work area while the panel is visible, and the first close writes it back and then calls
// OnPanelClosed.
constexpr int kButtonSize = 32;
constexpr int kCommandCount = 61;  // tags 0 .. 60

// Our own pictures for the commands the panel shows; the other images are empty.
QIcon PanelImage(int image) {
  switch (image) {
    case 1: return SvgIcon(QStringLiteral(":/vexa/entry/plot_cut.svg"));
    case 5: return SvgIcon(QStringLiteral(":/vexa/entry/time_cost.svg"));
    case 6: return SvgIcon(QStringLiteral(":/vexa/entry/weeding.svg"));
    case 8: return SvgIcon(QStringLiteral(":/vexa/entry/settings.svg"));
    default: return {};
  }
}

const char* PanelHint(int tag) {
  switch (tag) {
    case 1: return "Plot/Cut";
    case 5: return "Time and cost";
    case 6: return "Weeding lines and boxes";
    case 8: return "Settings";
    default: return "";
  }
}

// Designer names of the shown buttons; the hidden ones are numbered on from there.
QString ButtonName(int tag, int& next) {
  switch (tag) {
    case 1: return QStringLiteral("ToolButton10");
    case 5: return QStringLiteral("ToolButton14");
    case 6: return QStringLiteral("ToolButton16");
    case 8: return QStringLiteral("ToolButton1");
    default:
      while (next == 1 || next == 10 || next == 14 || next == 16) ++next;
      // The counter is shared across calls and skips the four fixed numbers. Starting from 2, tag
      // 0 becomes ToolButton2, tag 2 becomes ToolButton3, and the number after 9 is 11.
      return QStringLiteral("ToolButton") + QString::number(next++);
  }
}

bool WhollyInside(const QRect& inner, const QRect& outer) { return outer.contains(inner); }

// The frame must fit on a single screen; one that straddles two monitors fits neither and gives
// false.
bool OnSomeWorkArea(const QRect& frame) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (WhollyInside(frame, screen->availableGeometry())) return true;
  return false;
}

QRect WorkAreaOf(const QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

// Tag -1 takes the place of 8 in the sequence and 8 comes last, which puts the settings button at
// the right end. The list has 62 entries: 0 to 7, -1, 9 to 60, and 8.
std::vector<int> PanelButtonTags() {
  std::vector<int> tags;
  for (int t = 0; t <= 7; ++t) tags.push_back(t);
  tags.push_back(-1);
  for (int t = 9; t < kCommandCount; ++t) tags.push_back(t);
  tags.push_back(8);
  return tags;
}

// The range is tested before the shift, because shifting by a negative or too large count is
// undefined. Tag 5, for example, is visible when the mask contains 32.
bool PanelButtonVisible(int tag) { return tag >= 0 && tag < 16 && ((PanelButtonMask >> tag) & 1u) != 0; }

// Tag -1 shares the settings picture, although PanelButtonVisible keeps it hidden.
int PanelButtonImage(int tag) { return tag == -1 ? 8 : tag; }

QPoint SnapToWorkArea(const QRect& proposed, const QRect& workArea) {
  // Wide integers: a position far off any screen must not overflow.
  const long long left = proposed.x(), top = proposed.y(), width = proposed.width(), height = proposed.height();
  const long long areaLeft = workArea.x(), areaTop = workArea.y();
  // These edges lie one past the last pixel, unlike QRect::right() and bottom(), so they compare
  // directly with left + width and top + height.
  const long long areaRight = areaLeft + workArea.width(), areaBottom = areaTop + workArea.height();
  long long x = left, y = top;
  // Each edge is tested on the proposed position; where both edges of an axis are near, the right
  // (bottom) rule comes second and wins.
  if (std::llabs(left - areaLeft) <= PanelSnapDistance) x = areaLeft;
  // A panel 200 wide at 1715 ends at 1915. On a work area ending at 1920 the gap is 5, and if that
  // is within the snap distance, x becomes 1720.
  if (std::llabs(left + width - areaRight) <= PanelSnapDistance) x = areaRight - width;
  if (std::llabs(top - areaTop) <= PanelSnapDistance) y = areaTop;
  if (std::llabs(top + height - areaBottom) <= PanelSnapDistance) y = areaBottom - height;
  return {static_cast<int>(x), static_cast<int>(y)};
}

TVexaPanelFm::TVexaPanelFm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("VexaPanelFm"));
  setWindowIcon(SvgIcon(QStringLiteral(":/vexa/entry/vexa.svg")));
  ToolBar2 = new QWidget(this);
  ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
  // Laid out as a toolbar that sizes itself: shown buttons side by side, hidden ones take no room.
  int next = 2;
  int left = 0;
  for (int tag : PanelButtonTags()) {
    auto* button = new QToolButton(ToolBar2);
    button->setObjectName(ButtonName(tag, next));
    button->setProperty("Tag", tag);
    button->setProperty("ImageIndex", PanelButtonImage(tag));
    button->setIcon(PanelImage(PanelButtonImage(tag)));
    button->setToolTip(QString::fromLatin1(PanelHint(tag)));
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, 0, kButtonSize, kButtonSize);
    button->setVisible(PanelButtonVisible(tag));
    // Only visible buttons advance the position, so three of them end at 96 and a hidden one
    // shares its place with the next button.
    if (PanelButtonVisible(tag)) left += kButtonSize;
    connect(button, &QToolButton::clicked, this, [this, tag] {
      // The callback is looked up at click time, so it may be assigned after construction or left
      // empty.
      if (OnToolButton) OnToolButton(tag);
    });
    Buttons.push_back(button);
  }
  // PanelButtonTags always contains 8, so the result is not null. Being last in the row, this
  // button determines the window width.
  const QToolButton* last = ButtonWithTag(8);
  ToolBar2->setGeometry(0, 0, left, kButtonSize);
  resize(last->x() + last->width() + 10, ToolBar2->height());
  setWindowTitle(QStringLiteral("Vexa"));
  PrepareWindow(this);
  // Done after PrepareWindow so that the icons follow the button size as it stands then; a
  // 32-pixel button gets a 28-pixel icon.
  for (QToolButton* button : Buttons) button->setIconSize(button->size() - QSize(4, 4));
  // Needs the final window size, since both the fit test and the centering use the frame.
  PlaceWindow();
}

QToolButton* TVexaPanelFm::ButtonWithTag(int tag) const {
  for (QToolButton* button : Buttons)
    if (button->property("Tag").toInt() == tag) return button;
  return nullptr;
}

void TVexaPanelFm::PlaceWindow() {
  const std::string file = MainConfigFile();
  const int left = ReadIniInteger(file, "Main", "Left", -1);
  const int top = ReadIniInteger(file, "Main", "Top", -1);
  const QSize frame = frameGeometry().size();
  // -1 stands for a missing value, so a stored coordinate of exactly -1 also leads to centering.
  // The fit test keeps the panel from opening out of reach when a monitor has gone or the
  // resolution has dropped.
  if (left != -1 && top != -1 && OnSomeWorkArea(QRect(QPoint(left, top), frame))) {
    move(left, top);
    return;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // Centers on the full screen, not the work area: a frame 170 wide on a 1920-pixel screen starts
  // at 875.
  move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}

void TVexaPanelFm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TVexaPanelFm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Placement before the panel is shown is not snapped. The flag stops the move() below from
  // entering the snapping again through its own move event.
  if (FSnapping || !isVisible()) return;
  const QRect frame = frameGeometry();
  // Uses the frame rectangle because move() also positions the window including its frame; client
  // coordinates would shift the panel by the title bar.
  const QPoint snapped = SnapToWorkArea(frame, WorkAreaOf(this));
  if (snapped == frame.topLeft()) return;
  FSnapping = true;
  move(snapped);
  FSnapping = false;
}

void TVexaPanelFm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A window can be closed more than once; only the first close stores the position and notifies.
  if (FClosed) return;
  FClosed = true;
  const std::string file = MainConfigFile();
  // The folder must exist before the two writes, which may be the first ones to this file.
  ForceDirectories(std::filesystem::path(file).parent_path().string());
  WriteIniInteger(file, "Main", "Left", x());
  WriteIniInteger(file, "Main", "Top", y());
  // Comes last, so the position is already written and no member is used after the callback.
  if (OnPanelClosed) OnPanelClosed();
}

}  // namespace vexa
