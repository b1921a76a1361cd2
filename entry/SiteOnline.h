// The update check: whether the maker's update server can be reached, at most once every six
// days after a command and whenever the settings window's button asks.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <string>

namespace vexa {

// The format CheckDay is written and read in: the user's short date format.
QString CheckDayFormat();
// The date a CheckDay text stands for, read in format; an unreadable text gives day 0
// (30 Dec 1899), which counts as long ago. A two-digit year falls into the hundred years that end
// twenty years after today.
QDate ReadCheckDay(const QString& text, const QString& format, const QDate& today);
// Whole days between two dates, whichever comes first (a stored day in the future counts as far).
qint64 DaysApart(const QDate& a, const QDate& b);

// The date rules of one check. Reads CheckDay (section "Updates" of the main config.ini; empty
// means "01.01.2014"); when more than 5 days lie between it and today, writes today's date and
// reads it back (a missing root folder is not created: the write counts as failed): a write that
// does not read back makes today the last check day, unless draw()
// (a number from 0 to 99) gives 0. True when the server is to be contacted: always when manual,
// otherwise when 6 or more days lie between the last check day and today. Never throws.
bool UpdateCheckDue(bool manual, const QDate& today, const std::function<int()>& draw);

// Where the update server is: "Host" and "Port" (default 80) in section "Updates". There is no
// default host; a missing one makes every check fail.
struct TUpdateServer {
  std::string Host;
  int Port = 80;
};
TUpdateServer UpdateServer();

// Time limits of a connection attempt, milliseconds.
inline constexpr int AutomaticCheckTimeoutMs = 2000;
inline constexpr int ManualCheckTimeoutMs = 5000;

// One connection attempt on the event loop: done(true) once the connection is established (it is
// closed again at once), done(false) on any error or when timeoutMs have passed. done is called
// exactly once and never before this function returns; the attempt never blocks.
void ProbeUpdateServer(const TUpdateServer& server, int timeoutMs, std::function<void(bool connected)> done);

// Text of the message a failed manual check shows (before translation).
inline constexpr const char* BadConnectionText = "Bad internet connection. Cannot connect to server.";

// The update check. manual: the settings window's button; it waits for the answer (painting goes
// on, input is held back) and shows BadConnectionText in a message box on failure. Automatic
// (false, after every command): returns at once, the attempt runs on the event loop and ends
// silently. Every error is absorbed.
void CheckForUpdates(bool manual);

}  // namespace vexa
