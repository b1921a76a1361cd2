// The update check: the date rules around CheckDay and one TCP connection attempt.
#include "entry/SiteOnline.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "platform/VexaRoot.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"

namespace vexa {

namespace {

// A check has two stages: the date rules read CheckDay, may rewrite it and decide whether the
// server is contacted, then a probe opens one TCP connection and drops it without exchanging data.
// CheckForUpdates drives both stages. An automatic run starts the probe and leaves, while a manual
// run waits in a local event loop and reports a failure. The stored day is written and read in the
// same locale format, so DateText and ReadCheckDay must keep agreeing on CheckDayFormat.
const char* const kUpdatesSection = "Updates";
const char* const kDefaultCheckDay = "01.01.2014";

// Day 0 of the stored dates: anything unreadable counts as this long ago.
QDate DayZero() { return {1899, 12, 30}; }

// "yyyy" also contains "yy", so the second test is needed to keep four-digit formats out.
bool HasTwoDigitYear(const QString& format) {
  return format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));
}

QString DateText(const QDate& date) { return QLocale().toString(date, CheckDayFormat()); }

void ShowBadConnection() {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Vexa for DIRI"),
                  QString::fromStdString(TranslateText(BadConnectionText)), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("UpdateCheckMessage"));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

}  // namespace

QString CheckDayFormat() { return QLocale().dateFormat(QLocale::ShortFormat); }

QDate ReadCheckDay(const QString& text, const QString& format, const QDate& today) {
  QDate date = QLocale().toDate(text.trimmed(), format);
  if (!date.isValid()) return DayZero();
  if (HasTwoDigitYear(format)) {
    const int top = today.year() + 20;
    const int yy = date.year() % 100;
    // Picks the one year ending in yy within the hundred years up to top. With today in 2026, top
    // is 2046: 46 stays 2046, 47 becomes 1947 and 14 becomes 2014.
    const int year = top - ((top - yy) % 100 + 100) % 100;
    if (!date.setDate(year, date.month(), date.day())) return DayZero();
  }
  return date;
}

qint64 DaysApart(const QDate& a, const QDate& b) {
  const qint64 d = a.daysTo(b);
  return d < 0 ? -d : d;
}

bool UpdateCheckDue(bool manual, const QDate& today, const std::function<int()>& draw) {
  QDate last = DayZero();
  try {
    const std::string file = MainConfigFile();
    std::string stored = ReadIniString(file, kUpdatesSection, "CheckDay", kDefaultCheckDay);
    if (stored.empty()) stored = kDefaultCheckDay;
    last = ReadCheckDay(QString::fromStdString(stored), CheckDayFormat(), today);
    if (DaysApart(last, today) > 5) {
      const std::string todayText = DateText(today).toStdString();
      // A missing installation root is never created here; that write counts as failed.
      std::error_code ec;
      // The stored day is renewed only once it is more than 5 days old, so checks in between do
      // not push the next one back. A manual check passes through here too.
      if (std::filesystem::is_directory(VexaRoot(), ec)) WriteIniString(file, kUpdatesSection, "CheckDay", todayText);
      // After a good write, last keeps the old day and the check is due. If the text does not read
      // back, last becomes today and an automatic check is skipped, except when draw() gives 0;
      // otherwise an unwritable file would cause a contact after every command.
      if (ReadIniString(file, kUpdatesSection, "CheckDay", std::string()) != todayText && draw() != 0) last = today;
    }
  } catch (...) {
    // The date step never stops the check; what was read so far stands.
  }
  return manual || DaysApart(last, today) >= 6;
}

TUpdateServer UpdateServer() {
  TUpdateServer server;
  const std::string file = MainConfigFile();
  server.Host = ReadIniString(file, kUpdatesSection, "Host", std::string());
  server.Port = ReadIniInteger(file, kUpdatesSection, "Port", 80);
  return server;
}

void ProbeUpdateServer(const TUpdateServer& server, int timeoutMs, std::function<void(bool connected)> done) {
  // Owned by the application so that an attempt still running at exit goes with it.
  auto* socket = new QTcpSocket(QCoreApplication::instance());
  // Shared because finish is copied into each connection below; a plain captured bool would be
  // separate in each copy.
  auto reported = std::make_shared<bool>(false);
  auto finish = [socket, reported, done = std::move(done)](bool connected) {
    if (*reported) return;
    *reported = true;
    // The flag is already set here, so a signal raised by abort() cannot report a second time.
    // Deletion is deferred because finish runs inside the socket's own signal.
    socket->abort();
    socket->deleteLater();
    done(connected);
  };
  QObject::connect(socket, &QTcpSocket::connected, socket, [finish] { finish(true); });
  QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [finish] { finish(false); });
  QTimer::singleShot(timeoutMs, socket, [finish] { finish(false); });
  if (server.Host.empty() || server.Port < 1 || server.Port > 65535) {
    // The failure goes through the event loop, so that done is not called before this function
    // returns.
    QTimer::singleShot(0, socket, [finish] { finish(false); });
    return;
  }
  socket->connectToHost(QString::fromStdString(server.Host), static_cast<quint16>(server.Port));
}

void CheckForUpdates(bool manual) {
  try {
    if (!QCoreApplication::instance()) return;
    if (!UpdateCheckDue(manual, QDate::currentDate(), [] { return QRandomGenerator::global()->bounded(100); }))
      return;
    if (!manual) {
      ProbeUpdateServer(UpdateServer(), AutomaticCheckTimeoutMs, [](bool) {});
      return;
    }
    bool connected = false;
    bool finished = false;
    QEventLoop loop;
    ProbeUpdateServer(UpdateServer(), ManualCheckTimeoutMs, [&](bool ok) {
      connected = ok;
      finished = true;
      loop.quit();
    });
    // A quit() issued before exec() would have no effect, hence the test of finished first.
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!connected) ShowBadConnection();
  } catch (...) {
  }
}

}  // namespace vexa
