// Sends a generated HPGL job of about 1 MB (or the size given in bytes as the first argument)
// through the sender window to a pseudo-terminal and reports the throughput, how long the
// window went without processing events, and the peak memory.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sender/Form1.h"
#include "sender/SenderIni.h"
#include "tests/sender/PtyPair.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::size_t target = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024 * 1024;
  char tmpl[] = "/tmp/vexa-bench-lintel-XXXXXX";
  const std::filesystem::path root = mkdtemp(tmpl);
  setenv("VEXA_ROOT", root.c_str(), 1);
  QApplication app(argc, argv);

  // A plotter-like job: one short command per line.
  std::string job, payload;
  std::uint32_t seed = 12345;
  job += "IN;\r\n";
  payload += "IN;";
  while (job.size() < target) {
    seed = seed * 1103515245u + 12345u;
    const std::string line = std::string(seed & 1 ? "PD" : "PU") + std::to_string((seed >> 8) % 40000) + "," +
                             std::to_string((seed >> 4) % 20000) + ";";
    job += line + "\r\n";
    payload += line;
  }
  const std::string file = (root / "job.plt").string();
  std::ofstream(file, std::ios::binary) << job;

  int rc = 0;
  {
    lintel::test::TPtyPair pty(root);
    if (!pty.Ready()) {
      std::fprintf(stderr, "no pseudo-terminal pair (is socat installed?)\n");
      return 2;
    }
    lintel::TComSettings s;
    s.Port = pty.Near();
    s.BaudRate = 115200;
    lintel::StoreComSettings(lintel::ComIniPath(), s);

    lintel::TForm1 form;
    form.show();
    form.SetCurrentFile(file);
    // The longest stretch without event processing is what a user feels as a frozen window.
    QElapsedTimer tick;
    // The port settles for 2 x 100 ms around its opening; that start-up is counted apart.
    qint64 longestGap = 0, startGap = 0;
    QTimer probe;
    probe.setInterval(5);
    bool sending = false;  // a line had been sent when the gap began
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const qint64 gap = tick.restart();
      if (sending)
        longestGap = std::max(longestGap, gap);
      else
        startGap = std::max(startGap, gap);
      sending = form.Transfer().SentLines() > 0;
    });
    QElapsedTimer clock;
    clock.start();
    tick.start();
    probe.start();
    form.StartTransfer();
    probe.stop();
    const double sendSeconds = clock.nsecsElapsed() / 1e9;
    const std::string got = pty.WaitFor(payload.size(), 60000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double baudBytes = 115200.0 / 10;  // 8 data bits, start and stop bit
    std::printf("lintel: job %zu bytes in file, %zu bytes sent, %lld lines\n", job.size(), payload.size(),
                form.Transfer().TotalLines());
    std::printf("lintel: transfer %.3f s, all bytes at the far end %.3f s\n", sendSeconds, seconds);
    std::printf("lintel: %.1f kB/s (115200 baud needs %.1f kB/s: %.1fx)\n", payload.size() / seconds / 1000,
                baudBytes / 1000, payload.size() / seconds / baudBytes);
    std::printf("lintel: longest time without event processing %lld ms while sending, %lld ms at the start\n",
                static_cast<long long>(longestGap), static_cast<long long>(startGap));
    std::printf("lintel: peak memory %ld KiB\n", ru.ru_maxrss);
    if (got != payload) {
      std::fprintf(stderr, "lintel: bytes differ (%zu of %zu arrived)\n", got.size(), payload.size());
      rc = 1;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}
