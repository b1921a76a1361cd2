// A stand-in plug-in library for the host tests: it logs each call to $VEXA_TEST_PLUGIN_LOG and acts
// by code: 1 adds a line to the document, 2 opens a modeless window that closes itself, 3 does nothing.
#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/Automation.h"

namespace {

void Log(const std::string& line) {
  if (const char* file = std::getenv("VEXA_TEST_PLUGIN_LOG")) std::ofstream(file, std::ios::app) << line << "\n";
}

__attribute__((constructor)) void Loaded() { Log("loaded"); }

void AddLine() {
  auto layer = ai::CreateApplication()->ActiveDocument()->ActiveLayer();
  auto path = layer->AddPath();
  path->SetStroked(true);
  path->PathPoints()->Add()->SetAnchor({10.0, 10.0});
  path->PathPoints()->Add()->SetAnchor({90.0, 40.0});
}

void OpenModeless() {
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(window, &QObject::destroyed, [] { Log("closed"); });
  window->show();
  QTimer::singleShot(50, window, &QWidget::close);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void Vexa_Plotter(std::int32_t code, std::int32_t param) {
  const bool uiThread = qApp != nullptr && QThread::currentThread() == qApp->thread();
  Log("call " + std::to_string(code) + " " + std::to_string(param) + (uiThread ? " ui" : " other"));
  if (code == 1) AddLine();
  if (code == 2) OpenModeless();
}
