// The message window and the Qt dialog back end.
#include "ui/DialogFm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace vexa {

namespace {

// The coordinates below are laid out by hand for a client width of 300: two buttons at 72 and 153
// cover 72 to 228 with a gap of 6, and a single one at 113 sits in the middle. Changing a width
// here means moving those positions too.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kClientWidth = 300;

QString ToQ(const std::string& s) { return QString::fromStdString(s); }

// A word-wrapped, centred label that takes the size of its text and is centred in the window.
QLabel* AddMessageLabel(TDialogFm* dlg, const QString& text) {
  auto* label = new QLabel(dlg);
  label->setObjectName(QStringLiteral("lblText"));
  label->setTextFormat(Qt::PlainText);  // message texts may quote file names: never markup
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setText(text);
  const QFontMetrics fm(label->font());
  // An empty text still takes one line, as a label sized to its text does.
  const QString measured = text.isEmpty() ? QStringLiteral(" ") : text;
  // Wraps at 260 pixels; the huge height leaves the measured height unlimited, so a long message
  // makes the window taller.
  const QRect r = fm.boundingRect(QRect(0, 0, 260, 1 << 20), Qt::AlignHCenter | Qt::TextWordWrap, measured);
  const int width = r.width();
  // 150 is half of kClientWidth, so a text 200 pixels wide starts at 50.
  label->setGeometry(150 - width / 2, 10, width, r.height());
  return label;
}

// Builds the window around its text, runs it modally and returns what ended it: mrYes or mrNo for
// a kind above 1, else mrOk, or mrNo when it was closed without the button.
int RunMessage(const std::string& text, const std::string& caption, int kind) {
  TDialogFm dlg;
  dlg.setWindowTitle(ToQ(caption));
  const QLabel* label = AddMessageLabel(&dlg, ToQ(WithNewLines(text)));
  // The label starts at 10, so this leaves 20 pixels under it: a label 13 high gives top 43 and a
  // client height of 74.
  const int top = label->height() + 30;
  if (kind > 1) {
    dlg.AddButton(ToQ(ButtonCaptions[0]), 72, top, mrYes, QStringLiteral("btnOK"));
    dlg.AddButton(ToQ(ButtonCaptions[1]), 153, top, mrNo, QStringLiteral("btnNo"));
  } else {
    dlg.AddButton(ToQ(ButtonCaptions[2]), 113, top, mrOk, QStringLiteral("btnOK"));
  }
  dlg.SetClientSize(kClientWidth, top + kButtonHeight + 6);
  return dlg.exec();
}

}  // namespace

TDialogFm::TDialogFm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Vexa"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  setFont(f);
  setModal(true);
  // Only a starting size; the dialogs in this file fix their own through SetClientSize once their
  // contents are measured.
  resize(301, 218);
}

QPushButton* TDialogFm::AddButton(const QString& caption, int left, int top, int modalResult, const QString& name) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Return could then press
  // one that lacks the focus.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setGeometry(left, top, kButtonWidth, kButtonHeight);
  connect(button, &QPushButton::clicked, this, [this, modalResult] { done(modalResult); });
  return button;
}

// Call it last, when the final size is known, because the position is computed from it. A 300 x 74
// window on a free area of 1920 x 1040 at the origin goes to (810, 483). Without a screen only the
// size is set.
void TDialogFm::SetClientSize(int width, int height) {
  setFixedSize(width, height);
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2);
  }
}

// QDialog routes its close box here as well, so both ways out give mrNo instead of QDialog's own
// rejected code.
void TDialogFm::reject() { done(mrNo); }

void TDialogFm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
    return;  // never a default action: Return in the edit does not confirm
  }
  QDialog::keyPressEvent(event);
}

bool TQtDialogs::ShowInfo(const std::string& text) { return RunMessage(text, "Vexa", 1) == mrOk; }

int TQtDialogs::ShowMessageDlg(const std::string& text, const std::string& caption, int kind) {
  return RunMessage(text, caption, kind);
}

// Returns the edited text after OK and an empty string otherwise. A confirmed empty edit looks the
// same as a cancel, so callers have to treat empty as no answer.
std::string TQtDialogs::InputValue(const std::string& caption, const std::string& prompt,
                                   const std::string& defaultValue) {
  TDialogFm dlg;
  dlg.setWindowTitle(ToQ(caption));
  auto* label = new QLabel(&dlg);
  label->setObjectName(QStringLiteral("lblText"));
  label->setTextFormat(Qt::PlainText);
  label->setText(ToQ(prompt));
  const QSize textSize = QFontMetrics(label->font()).size(Qt::TextSingleLine, label->text());
  label->setGeometry(20, 10, textSize.width(), textSize.height());
  auto* edit = new QLineEdit(ToQ(defaultValue), &dlg);
  edit->setObjectName(QStringLiteral("edtValue"));
  const int editHeight = edit->sizeHint().height();
  edit->setGeometry(20, 30, 260, editHeight);
  // The button row follows the style's edit height: an edit 20 high gives top 60 and a client
  // height of 95.
  const int top = 30 + editHeight + 10;
  dlg.AddButton(ToQ(ButtonCaptions[2]), 113, top, mrOk, QStringLiteral("btnOK"));
  dlg.SetClientSize(kClientWidth, top + kButtonHeight + 10);
  edit->setFocus();
  if (dlg.exec() == mrOk) return edit->text().toStdString();
  return std::string();
}

}  // namespace vexa
