// The vexa open window with real widgets and events on the offscreen platform: the drawing fitted,
// selection by click, shift-click, band and select-all handed over as --select would give it,
// zoom about the pointer and pan, a command that changes the document, saving and closing, a
// document refused for the memory it needs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/open/DocumentView.h"
#include "app/open/OpenWindow.h"
#include "host/CollectorForm.h"
#include "host/SelectionCollector.h"
#include "host/ShapeWriter.h"
#include "platform/MemoryFit.h"
#include "tests/platform/TestFolder.h"
#include "tools/WeedingLines.h"

namespace fs = std::filesystem;

namespace vexa::open {
namespace {

const std::string kSign = std::string(VEXA_SOURCE_DIR) + "/examples/sign.svg";

// The names and bounds of the items a document's selection holds.
std::vector<std::string> Described(const std::vector<std::shared_ptr<ai::PageItem>>& items) {
  std::vector<std::string> lines;
  for (const auto& item : items) {
    const ai::TPointArray p = item->Position();
    lines.push_back(item->Name() + " " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                    std::to_string(item->Width()) + " " + std::to_string(item->Height()));
  }
  return lines;
}

// The selection `--select ids` gives on the same file.
std::vector<std::string> SelectedByIds(const std::string& file, const std::vector<std::string>& ids) {
  svg::TSvgLoadResult result;
  auto document = svg::TSvgDocument::Open(file, result);
  EXPECT_TRUE(document) << result.Description();
  EXPECT_TRUE(document->SelectIds(ids)) << "ids";
  return Described(document->Selection());
}

// Presses a button of the next modal message box once it is up; the deadline closes a box
// nobody expected, so that no test hangs.
void AnswerNextMessageBox(QMessageBox::StandardButton button, QString* text = nullptr) {
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [button, text, tries, poll] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      if (text) *text = box->text();
      if (QAbstractButton* b = box->button(button)) b->click();
      else box->reject();
      return;
    }
    if (++*tries < 200) QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

class OpenWindow : public ::testing::Test {
 protected:
  void SetUp() override { NewWindow(); }
  void NewWindow() {
    FWindow = std::make_unique<TOpenWindow>(FApplication, [this](int code) { return FCommand(code); });
    FWindow->resize(900, 600);
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
  }
  void TearDown() override {
    if (FWindow) FWindow->setWindowModified(false);
    svg::ServeApplication(nullptr);
    SetHostApplication(nullptr);
  }

  TDocumentView& View() { return *FWindow->View(); }
  // The widget centre of a top item.
  QPoint Centre(std::size_t index) { return View().ItemRect(index).center().toPoint(); }
  std::size_t IndexOf(const std::string& id) {
    for (std::size_t i = 0; i < View().Items().size(); ++i) {
      if (View().Items()[i].Id == id) return i;
    }
    ADD_FAILURE() << "no item " << id;
    return 0;
  }
  // What the library sees when the window runs a command now.
  std::vector<std::string> HandedOver() {
    std::vector<std::string> seen;
    FCommand = [this, &seen](int) {
      seen = Described(FApplication->ActiveDocument()->Selection());
      return std::string();
    };
    FWindow->RunCommand(1);
    return seen;
  }

  test::TTestFolder FRoot;
  std::shared_ptr<svg::TSvgApplication> FApplication = std::make_shared<svg::TSvgApplication>();
  std::function<std::string(int)> FCommand = [](int) { return std::string(); };
  std::unique_ptr<TOpenWindow> FWindow;
};

TEST_F(OpenWindow, ShowsTheDocumentFittedWithItsItemsAndLayers) {
  ASSERT_TRUE(FWindow->OpenFile(QString::fromStdString(kSign)));
  ASSERT_EQ(View().Items().size(), 3u);
  const QRectF page(View().ToWidget(0, FWindow->Document()->PageHeight()),
                    View().ToWidget(FWindow->Document()->PageWidth(), 0));
  EXPECT_TRUE(QRectF(View().rect()).contains(page));
  // Fitted: the page fills the view's width or height up to the margins, centred.
  EXPECT_TRUE(std::abs(page.width() - (View().width() - 32)) < 1 || std::abs(page.height() - (View().height() - 32)) < 1);
  EXPECT_NEAR(page.center().x(), View().rect().center().x(), 1);
  auto* layers = FWindow->findChild<QListWidget*>(QStringLiteral("Layers"));
  ASSERT_EQ(layers->count(), 1);
  EXPECT_EQ(layers->item(0)->text(), QStringLiteral("Sign"));
  // Choosing the layer selects what lies in it.
  QTest::mouseClick(layers->viewport(), Qt::LeftButton, {}, layers->visualItemRect(layers->item(0)).center());
  EXPECT_EQ(View().Selection(), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(FWindow->RecentFiles().value(0), QString::fromStdString(kSign));
  const QImage shot = View().grab().toImage();
  // The red word is drawn: the left side of its O, 24 mm from the left and 40 mm from the top.
  EXPECT_EQ(shot.pixelColor(View().ToWidget(24 * 72 / 25.4, (80 - 40) * 72 / 25.4).toPoint()), QColor(Qt::red));
}

TEST_F(OpenWindow, MouseAndKeySelectionIsHandedOverAsSelectGivesIt) {
  ASSERT_TRUE(FWindow->OpenFile(QString::fromStdString(kSign)));
  const std::size_t dot = IndexOf("dot");
  const std::size_t word = IndexOf("word");

  QTest::mouseClick(&View(), Qt::LeftButton, {}, Centre(dot));
  EXPECT_EQ(View().Selection(), std::vector<std::size_t>{dot});
  QTest::mouseClick(&View(), Qt::LeftButton, Qt::ShiftModifier, Centre(word));
  // In document order, as the same ids in --select give it.
  EXPECT_EQ(HandedOver(), SelectedByIds(kSign, {"dot", "word"}));
  QTest::mouseClick(&View(), Qt::LeftButton, Qt::ShiftModifier, Centre(dot));
  EXPECT_EQ(HandedOver(), SelectedByIds(kSign, {"word"}));

  // A band selects what lies wholly inside it: around the dot only.
  const QRectF d = View().ItemRect(dot);
  QTest::mousePress(&View(), Qt::LeftButton, {}, (d.topLeft() - QPointF(5, 5)).toPoint());
  QTest::mouseMove(&View(), (d.center()).toPoint());
  QTest::mouseRelease(&View(), Qt::LeftButton, {}, (d.bottomRight() + QPointF(5, 5)).toPoint());
  EXPECT_EQ(HandedOver(), SelectedByIds(kSign, {"dot"}));

  QTest::keyClick(&View(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(HandedOver(), SelectedByIds(kSign, {"frame", "dot", "word"}));

  // A click on the empty table clears it: the library sees an empty selection.
  QTest::mouseClick(&View(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(HandedOver().empty());
}

TEST_F(OpenWindow, ZoomKeepsThePointUnderThePointerAndPanMovesThePage) {
  ASSERT_TRUE(FWindow->OpenFile(QString::fromStdString(kSign)));
  const QPointF pointer(300, 200);
  const QPointF before = View().ToPage(pointer);
  const double zoom = View().Zoom();
  QWheelEvent wheel(pointer, View().mapToGlobal(pointer), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&View(), &wheel);
  EXPECT_NEAR(View().Zoom(), zoom * 1.5625, 1e-9);
  EXPECT_NEAR(View().ToPage(pointer).x(), before.x(), 1e-9);
  EXPECT_NEAR(View().ToPage(pointer).y(), before.y(), 1e-9);

  const QPointF offset = View().Offset();
  QTest::mousePress(&View(), Qt::MiddleButton, {}, QPoint(100, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(160, 130), View().mapToGlobal(QPointF(160, 130)), Qt::NoButton,
                   Qt::MiddleButton, Qt::NoModifier);
  QApplication::sendEvent(&View(), &move);
  QTest::mouseRelease(&View(), Qt::MiddleButton, {}, QPoint(160, 130));
  EXPECT_EQ(View().Offset(), offset + QPointF(60, 30));
}

TEST_F(OpenWindow, ACommandThatChangesTheDocumentIsShownAndAskedAboutBeforeClosing) {
  const std::string copy = FRoot / "sign copy.svg";
  fs::copy_file(kSign, copy);
  ASSERT_TRUE(FWindow->OpenFile(QString::fromStdString(copy)));
  QTest::mouseClick(&View(), Qt::LeftButton, {}, Centre(IndexOf("word")));
  // The weeding lines, written as the weeding window's OK writes them.
  FCommand = [this](int code) {
    EXPECT_EQ(code, 6);
    SetHostApplication(FApplication);
    TWeedingLines weeding;
    CollectShapesWithoutWindow(weeding.SelectionList());
    weeding.SetSelectionHairlines();
    TWeedingOptions options;
    options.WLA_gap = 5;
    weeding.ApplyWeedingLines(options);
    EXPECT_TRUE(CreateShapeInDocument(weeding.LinesList()));
    return std::string();
  };
  FWindow->RunCommand(6);
  EXPECT_TRUE(FWindow->Changed());
  ASSERT_EQ(View().Items().size(), 4u);
  EXPECT_EQ(View().Items()[3].Layer, "Sign");

  // Closing asks first: Cancel keeps the window and its changes, Discard closes.
  AnswerNextMessageBox(QMessageBox::Cancel);
  EXPECT_FALSE(FWindow->close());
  EXPECT_TRUE(FWindow->isVisible());
  EXPECT_TRUE(FWindow->Changed());

  // Revert reads the file again after asking; a refused question keeps the changes.
  AnswerNextMessageBox(QMessageBox::No);
  FWindow->Revert();
  EXPECT_TRUE(FWindow->Changed());
  EXPECT_EQ(View().Items().size(), 4u);

  // Save writes the lines; the file then reads back with them.
  ASSERT_TRUE(FWindow->Save());
  EXPECT_FALSE(FWindow->Changed());
  svg::TSvgLoadResult result;
  auto saved = svg::TSvgDocument::Open(copy, result);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->TopItems().size(), 4u);
  EXPECT_TRUE(FWindow->close());
}

// An accepted Revert drops the changes; the closing prompt's Discard leaves the file as it was and
// its Save writes it before the window closes.
TEST_F(OpenWindow, RevertAndTheClosingPromptDoWhatTheirAnswersSay) {
  const std::string copy = FRoot / "sign copy.svg";
  fs::copy_file(kSign, copy);
  const std::string original = test::ReadAll(copy);
  FCommand = [this](int) {
    auto path = FApplication->ActiveDocument()->ActiveLayer()->AddPath();
    path->PathPoints()->Add()->SetAnchor({1, 1});
    path->PathPoints()->Add()->SetAnchor({50, 50});
    return std::string();
  };
  ASSERT_TRUE(FWindow->OpenFile(QString::fromStdString(copy)));
  FWindow->RunCommand(6);
  ASSERT_EQ(View().Items().size(), 4u);

  AnswerNextMessageBox(QMessageBox::Yes);
  FWindow->Revert();
  EXPECT_FALSE(FWindow->Changed());
  EXPECT_EQ(View().Items().size(), 3u);
  EXPECT_EQ(FWindow->Document()->TopItems().size(), 3u);

  FWindow->RunCommand(6);
  AnswerNextMessageBox(QMessageBox::Discard);
  EXPECT_TRUE(FWindow->close());
  EXPECT_EQ(test::ReadAll(copy), original);

  NewWindow();
  ASSERT_TRUE(FWindow->OpenFile(QString::fromStdString(copy)));
  FWindow->RunCommand(6);
  AnswerNextMessageBox(QMessageBox::Save);
  EXPECT_TRUE(FWindow->close());
  svg::TSvgLoadResult result;
  auto saved = svg::TSvgDocument::Open(copy, result);
  ASSERT_TRUE(saved) << result.Description();
  EXPECT_EQ(saved->TopItems().size(), 4u);
}

TEST_F(OpenWindow, ADroppedSvgFileIsOpenedAndOtherFilesAreNotTaken) {
  QMimeData text;
  text.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FWindow.get(), &refused);
  EXPECT_FALSE(refused.isAccepted());

  QMimeData svgFile;
  svgFile.setUrls({QUrl::fromLocalFile(QString::fromStdString(kSign))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &svgFile, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FWindow.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &svgFile, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FWindow.get(), &drop);
  ASSERT_TRUE(FWindow->Document());
  EXPECT_EQ(FWindow->Document()->FullName(), kSign);
}

TEST_F(OpenWindow, RepairsMadeWhileReadingAreShownOnce) {
  const std::string file = std::string(VEXA_SOURCE_DIR) + "/tests/data/svghost/realworld/units.svg";
  QString message;
  AnswerNextMessageBox(QMessageBox::Ok, &message);
  ASSERT_TRUE(FWindow->OpenFile(QString::fromStdString(file)));
  EXPECT_EQ(message.count(QStringLiteral("warning: ")), 3) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("units.svg:5: attribute x \"1furlong\": unknown unit \"furlong\"; ignored")))
      << message.toStdString();
  // A command that changes the document does not show them again.
  FCommand = [this](int) {
    ai::Application& app = *FApplication;
    auto path = app.ActiveDocument()->ActiveLayer()->AddPath();
    path->PathPoints()->Add()->SetAnchor({1, 1});
    return std::string();
  };
  message.clear();
  AnswerNextMessageBox(QMessageBox::Ok, &message);  // a box shown again would be answered
  FWindow->RunCommand(1);
  QTest::qWait(50);
  EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  EXPECT_TRUE(FWindow->Changed());
}

TEST_F(OpenWindow, BadFilesAreRefusedWithAMessageAndNothingIsLost) {
  const std::string notSvg = FRoot / "notes.svg";
  test::WriteAll(notSvg, "this is not a drawing");
  QString message;
  AnswerNextMessageBox(QMessageBox::Ok, &message);
  EXPECT_FALSE(FWindow->OpenFile(QString::fromStdString(notSvg)));
  EXPECT_TRUE(message.contains(QStringLiteral("notes.svg")));
  EXPECT_FALSE(FWindow->Document());

  const std::string locked = FRoot / "locked.svg";
  fs::copy_file(kSign, locked);
  ASSERT_TRUE(FWindow->OpenFile(QString::fromStdString(locked)));
  ::chmod(locked.c_str(), 0444);
  FWindow->setWindowModified(true);
  AnswerNextMessageBox(QMessageBox::Ok, &message);
  EXPECT_FALSE(FWindow->Save());
  EXPECT_TRUE(message.startsWith(QStringLiteral("The document was not saved")));
  EXPECT_TRUE(FWindow->Changed());
  EXPECT_EQ(test::ReadAll(locked), test::ReadAll(kSign));

  // Save As elsewhere works and makes the new file the document.
  const std::string other = FRoot / "other.svg";
  ASSERT_TRUE(FWindow->SaveAs(QString::fromStdString(other)));
  EXPECT_FALSE(FWindow->Changed());
  EXPECT_EQ(FWindow->Document()->FullName(), other);
  EXPECT_EQ(FWindow->RecentFiles().value(0), QString::fromStdString(other));
}

TEST_F(OpenWindow, ADocumentThatDoesNotFitTheMemoryIsRefusedWithAMessageAndTheOpenOneStays) {
  ASSERT_TRUE(FWindow->OpenFile(QString::fromStdString(kSign)));
  const std::string copy = FRoot / "copy.svg";
  fs::copy_file(kSign, copy);
  svg::SetDocumentMemoryFactor(41);
  ::setenv(kMemoryLimitVariable, "1k", 1);
  QString message;
  AnswerNextMessageBox(QMessageBox::Ok, &message);
  const bool opened = FWindow->OpenFile(QString::fromStdString(copy));
  ::unsetenv(kMemoryLimitVariable);
  svg::SetDocumentMemoryFactor(0);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(message.startsWith(QString::fromStdString(copy + ": is "))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral(" of memory, but only 1.0 kB is available"))) << message.toStdString();
  EXPECT_EQ(FWindow->Document()->FullName(), kSign);
}

}  // namespace
}  // namespace vexa::open
