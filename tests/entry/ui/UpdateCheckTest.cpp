// The update check: CheckDay in the user's date format with its 5-day and 6-day rules, the
// write-and-read-back rule with its draw, and real connection attempts on 127.0.0.1.
#include "entry/SiteOnline.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/IniFile.h"
#include "tests/entry/MainConfigPath.h"
#include "tests/platform/TestFolder.h"

namespace vexa {
namespace {

using test::TTestFolder;

// A fixed day handed in as today, so the day counts in the cases hold whatever the clock says: 20
// December is 5 days back, 19 December is 6.
const QDate kToday(2026, 12, 25);

// A locale for the duration of a test.
class TLocaleScope {
 public:
  // CheckDayFormat and Text follow the default locale, so the scope has to be created before
  // either is used. The destructor goes back to the system locale and not to the one set before,
  // so scopes must not be nested.
  explicit TLocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~TLocaleScope() { QLocale::setDefault(QLocale::system()); }
};

QLocale German() { return QLocale(QLocale::German, QLocale::Germany); }
QLocale American() { return QLocale(QLocale::English, QLocale::UnitedStates); }

// "(none)" tells a missing key from one that is stored empty.
std::string StoredCheckDay(const TTestFolder& dir) {
  return TIniFile(test::MainConfigPath(dir)).ReadString("Updates", "CheckDay", "(none)");
}

// Uses the same format as the check itself, so the result can be compared with the stored text
// directly.
std::string Text(const QDate& d) { return QLocale().toString(d, CheckDayFormat()).toStdString(); }

// Waits for the probe's answer, at most 5 s.
std::optional<bool> Probe(const TUpdateServer& server, int timeoutMs) {
  // Three outcomes: true, false, or still empty when no answer came within 5 s. The empty one
  // equals none of the expected values, so a lost answer fails the test.
  std::optional<bool> answer;
  ProbeUpdateServer(server, timeoutMs, [&](bool ok) { answer = ok; });
  EXPECT_FALSE(answer.has_value()) << "the answer never comes before the call returns";
  // The answer is delivered by the event loop, which does not run by itself in a test, so it is
  // pumped here until the answer or the deadline.
  QElapsedTimer deadline;
  deadline.start();
  while (!answer && deadline.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return answer;
}

// Whether a connection came in (taken off the queue, so that the next one can be seen).
bool Accepted(QTcpServer& server) {
  // The kernel can complete a connection before QTcpServer has noticed it; waiting gives the
  // server the chance to pick it up, for at most 2 s.
  if (!server.hasPendingConnections() && !server.waitForNewConnection(2000)) return false;
  // Left alone, the socket would live as long as the server, which owns it.
  delete server.nextPendingConnection();
  return true;
}

TEST(UpdateCheckDay, ReadsTheUserDateFormat) {
  const TLocaleScope locale(German());
  const QString format = CheckDayFormat();
  EXPECT_EQ(ReadCheckDay(QLocale().toString(kToday, format), format, kToday), kToday);
  // Two-digit years are placed in a century: with today in 2026, 46 is read as 2046 and 50 as
  // 1950. Spaces around the text are ignored. Text in another format or an impossible day such as
  // 31 February gives 30 December 1899, which is day 0.
  const struct {
    const char* Text;
    QDate Date;
  } cases[] = {
      {"20.12.26", QDate(2026, 12, 20)},  {" 20.12.26 ", QDate(2026, 12, 20)}, {"01.01.50", QDate(1950, 1, 1)},
      {"01.01.46", QDate(2046, 1, 1)},    {"hello", QDate(1899, 12, 30)},      {"", QDate(1899, 12, 30)},
      {"2026-12-20", QDate(1899, 12, 30)}, {"12/20/26", QDate(1899, 12, 30)},  {"31.02.26", QDate(1899, 12, 30)},
  };
  ASSERT_EQ(format, QStringLiteral("dd.MM.yy"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ReadCheckDay(QString::fromLatin1(c.Text), format, kToday), c.Date);
  }
  // The distance has no sign: 5 days back and 5 days ahead both give 5.
  EXPECT_EQ(DaysApart(kToday, QDate(2026, 12, 20)), 5);
  EXPECT_EQ(DaysApart(QDate(2026, 12, 30), kToday), 5);
}

TEST(UpdateCheckDay, DaysRulesDecideWhetherToConnect) {
  const TLocaleScope locale(German());
  // An automatic check is due when the stored day lies more than 5 days away in either direction,
  // and today is then written in its place. A manual check is due at any distance and leaves the
  // stored day as it is.
  const struct {
    const char* Stored;  // nullptr: no key
    bool Manual;
    bool Due;
    bool Rewritten;
  } cases[] = {
      {"22.12.26", false, false, false},  // three days ago: nothing automatic
      {"22.12.26", true, true, false},    // the button still connects
      {"20.12.26", false, false, false},  // five days: not more than 5
      {"19.12.26", false, true, true},    // six days
      {"15.12.26", false, true, true},    // ten days
      {nullptr, false, true, true},       // never checked
      {"", false, true, true},            // empty: the default day, long ago
      {"junk", false, true, true},
      {"2026-12-20", false, true, true},  // another format reads as day 0
      {"27.12.26", false, false, false},  // two days ahead
      {"25.12.30", false, true, true},    // years ahead: a wrong day is replaced, not waited for
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Stored ? c.Stored : "(none)") + (c.Manual ? " manual" : " automatic"));
    TTestFolder dir;
    // With nullptr the key is never written, while "" stores an empty value; both must end in a
    // check.
    if (c.Stored) TIniFile(test::MainConfigPath(dir)).WriteString("Updates", "CheckDay", c.Stored);
    int draws = 0;
    // The comma expression counts the call and then returns 7. A non-zero draw would suppress the
    // check if it were consulted, so Due and the count both show that it was not.
    EXPECT_EQ(UpdateCheckDue(c.Manual, kToday, [&] { return ++draws, 7; }), c.Due);
    EXPECT_EQ(StoredCheckDay(dir), c.Rewritten ? Text(kToday) : (c.Stored ? c.Stored : "(none)"));
    EXPECT_EQ(draws, 0) << "a write that reads back draws nothing";
  }
}

TEST(UpdateCheckDay, TheNextCommandAfterACheckDoesNotConnect) {
  const TLocaleScope locale(American());
  TTestFolder dir;
  // Ten days before kToday, so the first call is due and stores 12/25/26. The second call reads
  // that back as a distance of 0; read as 1926 it would be due again on every command.
  TIniFile(test::MainConfigPath(dir)).WriteString("Updates", "CheckDay", "12/15/26");
  EXPECT_TRUE(UpdateCheckDue(false, kToday, [] { return 1; }));
  EXPECT_EQ(StoredCheckDay(dir), "12/25/26");
  EXPECT_FALSE(UpdateCheckDue(false, kToday, [] { return 1; })) << "a two-digit year reads back as this century";
}

TEST(UpdateCheckDay, AWriteThatFailsSuppressesTheCheckUnlessTheDrawIsZero) {
  const TLocaleScope locale(German());
  // Of the draws only 0 lets the check through; 1 and 99 stand for all the others.
  for (const int draw : {0, 1, 99}) {
    SCOPED_TRACE(draw);
    TTestFolder dir;
    TIniFile(test::MainConfigPath(dir)).WriteString("Updates", "CheckDay", "15.12.26");
    // A read-only file can still be read, so the old day is found, the check is due, and today
    // does not read back after the write. That is the one situation in which a number is drawn.
    // File modes do not bind root, so this needs an ordinary user.
    ASSERT_EQ(::chmod(test::MainConfigPath(dir).c_str(), 0444), 0);
    int draws = 0;
    EXPECT_EQ(UpdateCheckDue(false, kToday, [&] { return ++draws, draw; }), draw == 0);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(StoredCheckDay(dir), "15.12.26");
    EXPECT_TRUE(UpdateCheckDue(true, kToday, [] { return 5; })) << "the button always connects";
  }
  TTestFolder dir;
  // The settings root now points to a folder that does not exist. No day can be read, so the check
  // is due, but none can be stored either, and again the draw decides: 5 suppresses, 0 connects.
  const std::string absent = dir / "absent";
  ::setenv("VEXA_ROOT", absent.c_str(), 1);
  EXPECT_FALSE(UpdateCheckDue(false, kToday, [] { return 5; }));
  EXPECT_TRUE(UpdateCheckDue(false, kToday, [] { return 0; }));
  EXPECT_FALSE(std::filesystem::exists(absent)) << "the root folder is not made by the check";
  ::setenv("VEXA_ROOT", dir.Path().c_str(), 1);
}

TEST(UpdateServer, HostAndPortAreSettings) {
  TTestFolder dir;
  // Without keys the host is empty and the port is 80. The settings are read afresh on each call,
  // so the values written below show up at once.
  EXPECT_EQ(UpdateServer().Host, "");
  EXPECT_EQ(UpdateServer().Port, 80);
  TIniFile ini(test::MainConfigPath(dir));
  ini.WriteString("Updates", "Host", "updates.example.org");
  ini.WriteInteger("Updates", "Port", 8080);
  EXPECT_EQ(UpdateServer().Host, "updates.example.org");
  EXPECT_EQ(UpdateServer().Port, 8080);
}

TEST(UpdateServer, ConnectsToAListeningServerAndFailsOtherwise) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  const int port = server.serverPort();
  // The server accepts and never answers: the connection alone is the success.
  EXPECT_EQ(Probe({"127.0.0.1", port}, AutomaticCheckTimeoutMs), std::optional<bool>(true));
  EXPECT_TRUE(Accepted(server));

  // A port that was just given back: nothing listens there, so the attempt is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const int closedPort = closed.serverPort();
  closed.close();
  EXPECT_EQ(Probe({"127.0.0.1", closedPort}, AutomaticCheckTimeoutMs), std::optional<bool>(false));
  EXPECT_EQ(Probe({"", 80}, AutomaticCheckTimeoutMs), std::optional<bool>(false)) << "no host set";
  // Ports outside 1 to 65535 must fail through the callback like any other failure. Cut down to 16
  // bits, 70000 would become 4464 and reach some other port.
  EXPECT_EQ(Probe({"127.0.0.1", 0}, AutomaticCheckTimeoutMs), std::optional<bool>(false));
  EXPECT_EQ(Probe({"127.0.0.1", 70000}, AutomaticCheckTimeoutMs), std::optional<bool>(false));
  // The top-level name "invalid" is reserved and never resolves, so this covers a failed name
  // lookup.
  EXPECT_EQ(Probe({"no-such-host.invalid", 80}, AutomaticCheckTimeoutMs), std::optional<bool>(false));
}

// A listening port whose queue is full: the kernel leaves further connection attempts unanswered.
class TSilentPort {
 public:
  TSilentPort() {
    FListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // On failure Full stays false, which the test asserts on before it probes.
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(FListener, 0) != 0) return;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
    // The address was bound with port 0, so the kernel chose a free port; getsockname has just
    // filled it in.
    Port = ntohs(address.sin_port);
    // A connection that the queue still takes becomes writable within 100 ms. The first one that
    // does not shows that the queue is full. If all 8 get through, Full stays false.
    for (int i = 0; i < 8; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      // Kept open until the destructor, because the waiting connections are what fills the queue.
      FFillers.push_back(fd);
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), length);
      pollfd wait{fd, POLLOUT, 0};
      if (::poll(&wait, 1, 100) == 0) {
        Full = true;
        return;
      }
    }
  }
  ~TSilentPort() {
    for (int fd : FFillers) ::close(fd);
    ::close(FListener);
  }
  int Port = 0;
  bool Full = false;

 private:
  int FListener = -1;
  std::vector<int> FFillers;
};

TEST(UpdateServer, GivesUpAtItsTimeLimit) {
  const TSilentPort silent;
  ASSERT_TRUE(silent.Full) << "could not fill the listening queue";
  // Probe itself waits 5 s and would then return an empty value, so a false here can only come
  // from the 200 ms limit.
  EXPECT_EQ(Probe({"127.0.0.1", silent.Port}, 200), std::optional<bool>(false));
}

// Runs CheckForUpdates(manual) and answers any message box it shows; returns its text.
QString CheckAndCloseMessage(bool manual) {
  QString shown;
  // A manual check that fails holds up the call with its message box, so the box has to be
  // answered from a timer that was started beforehand.
  QTimer poll;
  int tries = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Title and text are joined with a bar so that one comparison covers both; no box leaves the
      // string empty.
      shown = box->windowTitle() + QLatin1Char('|') + box->text();
      box->accept();
    } else if (++tries > 1000) {
      // Reached after 1000 ticks of 5 ms without a box, 5 s in all.
      poll.stop();
    }
  });
  poll.start(5);
  CheckForUpdates(manual);
  return shown;
}

TEST(CheckForUpdates, ManualCheckTellsOnlyOfAFailure) {
  TTestFolder dir;
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  TIniFile ini(test::MainConfigPath(dir));
  // Checked today, so an automatic check would not be due; the manual one connects all the same.
  ini.WriteString("Updates", "CheckDay", Text(QDate::currentDate()));
  ini.WriteString("Updates", "Host", "127.0.0.1");
  ini.WriteInteger("Updates", "Port", server.serverPort());
  EXPECT_EQ(CheckAndCloseMessage(true), QString());
  EXPECT_TRUE(Accepted(server));

  server.close();
  EXPECT_EQ(CheckAndCloseMessage(true),
            QStringLiteral("Vexa for DIRI|Bad internet connection. Cannot connect to server."));
  ini.WriteString("Updates", "Host", "");
  EXPECT_EQ(CheckAndCloseMessage(true),
            QStringLiteral("Vexa for DIRI|Bad internet connection. Cannot connect to server."))
      << "no host set counts as a failure";
}

TEST(CheckForUpdates, AutomaticCheckRunsOnTheEventLoopAndStaysSilent) {
  TTestFolder dir;
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  TIniFile ini(test::MainConfigPath(dir));
  // Unreadable text counts as day 0, which makes the automatic check due.
  ini.WriteString("Updates", "CheckDay", "junk");
  ini.WriteString("Updates", "Host", "127.0.0.1");
  ini.WriteInteger("Updates", "Port", server.serverPort());
  EXPECT_EQ(CheckAndCloseMessage(false), QString());
  EXPECT_TRUE(Accepted(server)) << "the attempt goes on after the call returned";
  EXPECT_EQ(StoredCheckDay(dir), Text(QDate::currentDate()));

  // The next command within six days does not connect; a failure is silent.
  EXPECT_EQ(CheckAndCloseMessage(false), QString());
  // Gives an attempt that should not have been made the time to arrive before the queue is looked
  // at.
  QTest::qWait(50);
  EXPECT_FALSE(server.hasPendingConnections());
  server.close();
  // Today was stored by the first check, so the day has to be spoilt again for the failing attempt
  // to be made at all. The wait after it lets the failure come in.
  ini.WriteString("Updates", "CheckDay", "junk");
  EXPECT_EQ(CheckAndCloseMessage(false), QString());
  QTest::qWait(50);
}

}  // namespace
}  // namespace vexa
