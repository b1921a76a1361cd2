// Runs a command that shows a modal window and acts in that window once it is up, as a sign
// maker would: the window benchmarks time what the user waits for between the two.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace vexa::bench {

// Calls command; act gets the first visible modal window of type T (once) and must end it.
// False when no such window came.
template <typename T>
bool AtModal(const std::function<void()>& command, const std::function<void(T&)>& act) {
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (window == nullptr || !window->isVisible() || seen) return;
    seen = true;
    act(*window);
  });
  poll.start(1);
  command();
  return seen;
}

}  // namespace vexa::bench
