// A connected pair of pseudo-terminals from socat, with a reader collecting every byte that
// arrives at the far end. Link names are fresh for each pair (the port lock uses the name).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace lintel::test {

// The constructor starts socat in a child process, waits for both links, opens the far end and
// starts a reader thread. ReadLoop appends to FBytes under FMutex, and Received and WaitFor copy
// it out under the same lock. The destructor joins the reader before closing the descriptor it
// polls, then ends and reaps socat.
class TPtyPair {
 public:
  explicit TPtyPair(const std::filesystem::path& dir) {
    static std::atomic<int> counter{0};
    const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(counter++);
    FNear = (dir / ("ttyLintelA" + tag)).string();
    FFar = (dir / ("ttyLintelB" + tag)).string();
    const std::string a = "pty,raw,echo=0,link=" + FNear;
    const std::string b = "pty,raw,echo=0,link=" + FFar;
    FPid = ::fork();
    if (FPid == 0) {
      const int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) ::dup2(devnull, 2);
      ::execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Allows 500 rounds of 10 ms, about 5 s. If the links never appear, the open below fails and
    // Ready() returns false.
    for (int i = 0; i < 500; ++i) {
      if (std::filesystem::exists(FNear) && std::filesystem::exists(FFar)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FFd = ::open(FFar.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (FFd >= 0) FReader = std::thread([this] { ReadLoop(); });
  }
  ~TPtyPair() {
    FStop = true;
    if (FReader.joinable()) FReader.join();
    if (FFd >= 0) ::close(FFd);
    // After a failed fork FPid is -1, and kill(-1) would signal every process this user may
    // signal.
    if (FPid > 0) {
      ::kill(FPid, SIGTERM);
      int status = 0;
      ::waitpid(FPid, &status, 0);
    }
  }
  TPtyPair(const TPtyPair&) = delete;
  TPtyPair& operator=(const TPtyPair&) = delete;

  bool Ready() const { return FFd >= 0; }
  // The end the sender opens.
  const std::string& Near() const { return FNear; }
  std::string Received() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FBytes;
  }
  // Waits until at least n bytes arrived (or a deadline passed); the bytes.
  std::string WaitFor(std::size_t n, int timeoutMs = 20000) const {
    // Counts the 5 ms pauses: 20000 ms is 4000 rounds. After the deadline the caller still gets
    // what arrived, so a failed comparison shows it.
    for (int waited = 0; waited < timeoutMs; waited += 5) {
      {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FBytes.size() >= n) return FBytes;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Received();
  }

 private:
  void ReadLoop() {
    char buffer[4096];
    while (!FStop) {
      pollfd p{FFd, POLLIN, 0};
      // The 20 ms limit bounds how long the destructor waits for the thread to notice FStop.
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(FFd, buffer, sizeof buffer);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(FMutex);
        FBytes.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // After a hang-up poll returns at once, so this pause keeps the loop from spinning until
        // FStop is set.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }

  std::string FNear, FFar;
  pid_t FPid = -1;
  int FFd = -1;
  std::thread FReader;
  std::atomic<bool> FStop{false};
  mutable std::mutex FMutex;
  std::string FBytes;
};

}  // namespace lintel::test
