// Stand-ins for the tool windows and the launcher panel.
#include "entry/ToolPlaceholder.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "entry/VexaPlotter.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"

namespace vexa {

namespace {

// Shows one small text dialog in two ways: ShowToolPlaceholder runs it from the stack and blocks
// until it closes, while CreatePanel allocates it and hands it back unshown, to delete itself on
// closing. The texts pass through TranslateText as whole sentences, so the tool name is part of
// the text that is looked up.
QString Text(const std::string& english) { return QString::fromStdString(TranslateText(english)); }

// A small top-most window with one line of text and an "OK" button.
class TPlaceholderFm : public QDialog {
  Q_OBJECT

 public:
  TPlaceholderFm(const QString& name, const QString& text) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Vexa"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("lblText"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* ok = new QPushButton(QString::fromStdString(ButtonCaptions[2]), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(320, 110);
    PrepareWindow(this);
  }
};

}  // namespace

void ShowToolPlaceholder(const char* toolName) {
  TPlaceholderFm window(QStringLiteral("ToolPlaceholder"),
                        Text(std::string(toolName) + ": this window is not part of this version yet."));
  window.exec();
}

QWidget* CreatePanel() {
  auto* panel = new TPlaceholderFm(QStringLiteral("PanelPlaceholder"),
                                   Text("The launcher panel is not part of this version yet."));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  // PanelOpen is cleared when the object is destroyed rather than when it is hidden, so it stays
  // set as long as the panel exists. The lambda captures nothing and so does not depend on the
  // dying panel.
  QObject::connect(panel, &QObject::destroyed, [] { PanelOpen = false; });
  QObject::connect(panel, &QDialog::finished, panel, &QWidget::close);
  return panel;
}

}  // namespace vexa

#include "ToolPlaceholder.moc"
