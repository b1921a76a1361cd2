// The launcher panel: a small floating window on top of the host with one large button per
// command; it remembers where it was left and snaps to the edges of the work area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

class QToolButton;

namespace vexa {

// Bit t of the mask shows the button with tag t (0 <= t < 16): tags 1, 5, 6 and 8.
inline constexpr unsigned PanelButtonMask = 0x162;
// Distance in pixels within which an edge of the panel snaps onto an edge of the work area.
inline constexpr int PanelSnapDistance = 10;

// The tags of the panel's buttons in toolbar order: 0 .. 7, -1, 9 .. 60, then 8.
std::vector<int> PanelButtonTags();
// Whether the button with this tag is shown.
bool PanelButtonVisible(int tag);
// The image of a button: its tag, 8 for the button with tag -1.
int PanelButtonImage(int tag);

// The top-left corner a window of frame proposed takes: each edge within PanelSnapDistance of the
// same edge of workArea (exactly that distance included) moves onto it, left before right and top
// before bottom.
QPoint SnapToWorkArea(const QRect& proposed, const QRect& workArea);

class TVexaPanelFm : public QWidget {
  Q_OBJECT

 public:
  // Reads the stored position (section "Main" of the main config.ini; centred when either value
  // is -1 or the panel would not lie wholly on a screen's work area) and builds the buttons.
  explicit TVexaPanelFm(QWidget* parent = nullptr);

  // Called with a button's tag when it is clicked (the library runs the command).
  std::function<void(int tag)> OnToolButton;
  // Called once the panel has closed and stored its position.
  std::function<void()> OnPanelClosed;

  QWidget* ToolBar2 = nullptr;
  // Every button in toolbar order; the tag is the "Tag" property.
  std::vector<QToolButton*> Buttons;
  // The button with the tag, or nullptr.
  QToolButton* ButtonWithTag(int tag) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void PlaceWindow();
  bool FSnapping = false;
  bool FClosed = false;
};

}  // namespace vexa
