// Shared pieces of the tool window tests: a real SVG document served as the host's application,
// and a modal window run with a deadline.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "host/CollectorForm.h"
#include "svghost/SvgDocument.h"
#include "tests/platform/TestFolder.h"
#include "ui/VexaDialogs.h"

namespace vexa::test {

// A copy of a document of tests/data/tools in the test folder, served as the active document;
// the dialogs are recorded. Everything is undone at the end.
struct TServedDocument {
  TTestFolder Dir;
  std::string File;
  std::shared_ptr<svg::TSvgDocument> Document;
  std::shared_ptr<TRecordingDialogs> Dialogs = std::make_shared<TRecordingDialogs>();

  explicit TServedDocument(const std::string& name, const std::vector<std::string>& ids = {}) {
    File = Dir / name;
    WriteAll(File, ReadAll(std::string(VEXA_TEST_DATA_DIR) + "/tools/" + name));
    svg::TSvgLoadResult result;
    Document = svg::TSvgDocument::Open(File, result);
    EXPECT_TRUE(Document) << result.Description();
    if (Document && !ids.empty()) {
      EXPECT_TRUE(Document->SelectIds(ids));
    }
    auto app = std::make_shared<svg::TSvgApplication>();
    app->SetActiveDocument(Document);
    SetHostApplication(app);
    SetDialogBackend(Dialogs);
  }
  ~TServedDocument() {
    SetHostApplication(nullptr);
    SetDialogBackend(std::make_shared<TConsoleDialogs>());
  }
};

// Runs call; act gets the first visible modal window of type T and must end it. A window left
// open is closed after 10 s. False when no such window came.
template <typename T>
bool WithModal(const std::function<void()>& call, const std::function<void(T&)>& act) {
  bool seen = false;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* window = qobject_cast<T*>(modal);
    if (window && window->isVisible() && !seen) {
      seen = true;
      act(*window);
    } else if (++tries > 2000 && modal) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
    }
  });
  poll.start(5);
  call();
  return seen;
}

}  // namespace vexa::test
