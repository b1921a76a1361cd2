// Preloaded into the vexa program: plays a sign maker at the plot window of `vexa --command 1`
// and writes what the window showed, one "name=value" line each, to $VEXA_SESSION_LOG. Answers
// every other dialog (names asked, messages) as the session script says.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <thread>

namespace {

std::ofstream& Log() {
  static std::ofstream log(std::getenv("VEXA_SESSION_LOG") ? std::getenv("VEXA_SESSION_LOG") : "/dev/null");
  return log;
}

void Note(const std::string& name, const QString& value) {
  Log() << name << "=" << value.toStdString() << "\n";
  Log().flush();
}

QString Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items.join(QLatin1Char('|'));
}

void Mouse(QWidget* target, QEvent::Type type, const QPoint& at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// The session: the answers to the names the library asks for, and the steps at the plot window.
struct TSession {
  std::deque<QString> Answers;
  int Step = 0;
  int Messages = 0;
};

TSession& Session() {
  static TSession s;
  return s;
}

template <typename T>
T* Child(QWidget* window, const char* name) {
  return window->findChild<T*>(QLatin1String(name));
}

void Click(QAbstractButton* button) { QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection); }

void AtPlotWindow(QWidget* w) {
  TSession& s = Session();
  auto* plotters = Child<QComboBox>(w, "PrinterName");
  auto* profiles = Child<QComboBox>(w, "ProfileName");
  switch (s.Step++) {
    case 0: {
      Note("plotters", Items(plotters));
      auto* toFile = Child<QAbstractButton>(w, "SaveToFile");
      Note("print-to-file", QString::fromLatin1(toFile->isChecked() ? "ticked" : "clear") +
                                QLatin1String(toFile->isEnabled() ? " enabled" : " disabled"));
      Note("profiles", Items(profiles));
      s.Answers = {QStringLiteral("Shop]Sign")};
      Click(Child<QAbstractButton>(w, "ButtonProfileAdd"));
      break;
    }
    case 1:
      Note("profiles-after-refused-name", Items(profiles));
      s.Answers = {QStringLiteral("Shop Sign")};
      Click(Child<QAbstractButton>(w, "ButtonProfileAdd"));
      break;
    case 2: {
      Note("profiles-after-add", Items(profiles));
      Note("profile", profiles->currentText());
      Note("size", Child<QLineEdit>(w, "SizeW")->text() + QLatin1Char('x') + Child<QLineEdit>(w, "SizeH")->text());
      // A drag from the middle of the sheet to far beyond its lower left corner.
      QWidget* sheet = Child<QWidget>(w, "PreviewSheet");
      Mouse(sheet, QEvent::MouseButtonPress, QPoint(160, 160));
      Mouse(sheet, QEvent::MouseMove, QPoint(-5000, 9000));
      Mouse(sheet, QEvent::MouseButtonRelease, QPoint(-5000, 9000));
      Note("drag-position", Child<QLineEdit>(w, "PositionDX")->text() + QLatin1Char(',') +
                                Child<QLineEdit>(w, "PositionDY")->text());
      Note("drag-align", Child<QComboBox>(w, "AlignCB")->currentText());
      // Back to a place on the media, by hand.
      Child<QLineEdit>(w, "PositionDX")->setText(QStringLiteral("25"));
      Child<QLineEdit>(w, "PositionDY")->setText(QStringLiteral("40"));
      s.Answers = {QString()};  // the file name: keep the one offered
      Click(Child<QAbstractButton>(w, "ButtonPLOT"));
      break;
    }
    default: break;
  }
}

void AtDialog(QDialog* d) {
  TSession& s = Session();
  if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("edtValue"))) {
    Note("asked", d->findChild<QLabel*>(QStringLiteral("lblText"))->text());
    if (!s.Answers.empty() && !s.Answers.front().isNull()) edit->setText(s.Answers.front());
    if (!s.Answers.empty()) s.Answers.pop_front();
    d->accept();
    return;
  }
  QStringList texts;
  for (const QLabel* label : d->findChildren<QLabel*>())
    if (!label->text().isEmpty()) texts << label->text();
  Note("message" + std::to_string(++s.Messages), texts.join(QLatin1Char(' ')));
  d->accept();
}

void Tick() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) return;
  if (modal->objectName() == QLatin1String("TRivoFm4"))
    AtPlotWindow(modal);
  else if (auto* d = qobject_cast<QDialog*>(modal))
    AtDialog(d);
}

void StartDriver() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, &Tick);
  timer->start(30);
  // A session that hangs ends the program instead of the test.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    Note("timeout", QStringLiteral("1"));
    std::_Exit(3);
  }).detach();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)
