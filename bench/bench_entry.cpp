// Interactive start and control-state memory: times of vexa --command's steps in process (open a
// 10 000-glyph document, load the library, create the application, call the export until its
// first window is on screen), the bare start of the vexa program for comparison, and
// PersistControls saving and loading a window of 200 controls.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Commands.h"
#include "app/HostApplication.h"
#include "app/PlotterLibrary.h"
#include "bench/BenchSupport.h"
#include "bench/LetteringGenerator.h"
#include "platform/VexaRoot.h"
#include "svghost/SvgDocument.h"
#include "tests/support/ProgramRun.h"
#include "ui/PersistControls.h"
#include "ui/VexaNumericEdit.h"

VEXA_DEFINE_AUTOMATION_SERVER()

namespace {

using vexa::bench::Clock;
using vexa::bench::Seconds;

double Ms(Clock::time_point from) { return Seconds(from) * 1000; }

// Calls the export and returns the milliseconds until its first modal window is visible.
double FirstWindowMs(const vexa::TPlotterLibrary& library, int code) {
  double shown = -1;
  const Clock::time_point start = Clock::now();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!modal || !modal->isVisible()) return;
    if (shown < 0) shown = Ms(start);
    modal->done(QDialog::Rejected);
  });
  poll.start(0);
  library.Call(code, -1);
  return shown;
}

// 200 controls of the four stored kinds, in group boxes as tool windows hold them.
void BuildWindow(QWidget& window) {
  auto* layout = new QGridLayout(&window);
  for (int g = 0; g < 10; ++g) {
    auto* group = new QGroupBox(&window);
    group->setObjectName(QStringLiteral("gb%1").arg(g));
    auto* inner = new QGridLayout(group);
    for (int i = 0; i < 5; ++i) {
      const QString n = QString::number(g * 5 + i);
      auto* edit = new QLineEdit(QStringLiteral("text ") + n, group);
      edit->setObjectName(QStringLiteral("edt") + n);
      auto* check = new QCheckBox(group);
      check->setObjectName(QStringLiteral("chk") + n);
      auto* combo = new QComboBox(group);
      combo->setObjectName(QStringLiteral("cbx") + n);
      combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
      auto* number = new vexa::TVexaNumericEdit(group);
      number->setObjectName(QStringLiteral("ne") + n);
      number->SetValueType(vexa::vtFloat);
      number->SetValue(12.5 + i);
      inner->addWidget(edit, i, 0);
      inner->addWidget(check, i, 1);
      inner->addWidget(combo, i, 2);
      inner->addWidget(number, i, 3);
    }
    layout->addWidget(group, g / 2, g % 2);
  }
}

}  // namespace

int main() {
  char folder[] = "/tmp/vexa-bench-entry-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("VEXA_ROOT", folder, 1);
  ::setenv("VEXA_PLUGIN", VEXA_PLOTTER_LIBRARY, 1);
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string document = std::string(folder) + "/lettering.svg";
  if (!vexa::bench::WriteLettering(document, 10000, 1)) return 1;
  vexa::EnsureWorkingFolders();

  // The steps of vexa --command 1 DOC.svg, in its order.
  const Clock::time_point start = Clock::now();
  vexa::TCommandContext context;
  context.OpenDocument(document, "");
  const double opened = Ms(start);
  std::string error;
  const auto library = vexa::TPlotterLibrary::Load(error);
  if (!library) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const double loaded = Ms(start);
  const auto app = vexa::CreateHostApplication();
  const double created = Ms(start);
  const double window = FirstWindowMs(*library, 1);
  const double total = Ms(start);
  std::printf("vexa --command 1 on 10000 glyphs, in process (ms from start):\n");
  std::printf("  document open       %8.1f\n", opened);
  std::printf("  library loaded      %8.1f  (+%.1f)\n", loaded, loaded - opened);
  std::printf("  QApplication        %8.1f  (+%.1f)\n", created, created - loaded);
  std::printf("  first window shown  %8.1f  (+%.1f after the call)\n", created + window, window);
  std::printf("  library + window    %8.1f  (load, application and first window)\n", total - opened);
  std::printf("  a further call's window: %.1f ms\n", FirstWindowMs(*library, 1));

  // The program's own start (process, dynamic linking of Qt), without a document.
  double bare = 1e9;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point t = Clock::now();
    vexa::test::RunProgram(VEXA_EXE, {"help"});
    bare = std::min(bare, Ms(t));
  }
  std::printf("vexa help (process start, best of 5): %.1f ms\n", bare);

  QWidget form;
  form.setObjectName(QStringLiteral("TBenchFm"));
  BuildWindow(form);
  const std::string presets = std::string(folder) + "/presets.ini";
  const int rounds = 200;
  Clock::time_point t = Clock::now();
  for (int i = 0; i < rounds; ++i) vexa::PersistControls(&form, vexa::pmSave, presets, "Form");
  const double save = Ms(t) / rounds;
  t = Clock::now();
  for (int i = 0; i < rounds; ++i) vexa::PersistControls(&form, vexa::pmLoad, presets, "Form");
  const double load = Ms(t) / rounds;
  std::printf("PersistControls, 200 controls: save %.3f ms, load %.3f ms (mean of %d)\n", save, load, rounds);
  std::printf("peak memory: %ld KiB\n", vexa::bench::PeakKiB());

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
