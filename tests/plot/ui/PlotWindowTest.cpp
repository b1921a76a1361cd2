// The plot windows on the offscreen platform with real widgets and events: the lists of the
// plot window, profiles, Print/Cut's messages, the whole Plot/Cut command on a real document
// (its job byte for byte as `vexa cut` writes it), dragging, the knife way and the options window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "geometry/NumberRules.h"
#include "host/CollectorForm.h"
#include "platform/VexaRoot.h"
#include "plot/PlotAdvForm.h"
#include "plot/PlotForm.h"
#include "plot/PlotPersist.h"
#include "plot/PlotPreviewDraw.h"
#include "svghost/SvgDocument.h"
#include "tests/support/ProgramRun.h"
#include "ui/VexaDialogs.h"
#include "ui/VexaForm.h"
#include "ui/VexaNumericEdit.h"

namespace fs = std::filesystem;

namespace vexa {
namespace {

const fs::path DataDir = fs::path(VEXA_TEST_DATA_DIR) / "plot";

// A tool window built on the framework's window class.
class TToolWindow : public TVexaForm {
  Q_OBJECT
};

class PlotWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() / ("vexa_plot_window_" + std::to_string(::getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root / "ini" / "AI" / "Plot");
    ::setenv("VEXA_ROOT", Root.c_str(), 1);
    ASSERT_TRUE(EnsureWorkingFolders());
    // No print server answers: the list holds FILE only, without waiting.
    ::setenv("CUPS_SERVER", (Root / "no-cups.sock").c_str(), 1);
    Dialogs = std::make_shared<TRecordingDialogs>();
    SetDialogBackend(Dialogs);
    LoadMessageTable();
    PlotParams = TParameters{};
  }
  void TearDown() override {
    SetHostApplication(nullptr);
    svg::ServeApplication(nullptr);
    SetDialogBackend(std::make_shared<TConsoleDialogs>());
    fs::remove_all(Root);
    ::unsetenv("VEXA_ROOT");
    ::unsetenv("CUPS_SERVER");
  }
  void Write(const char* name, const std::string& text) const {
    std::ofstream(Root / "ini" / "AI" / "Plot" / name, std::ios::binary) << text;
  }
  std::string Read(const char* name) const { return test::ReadWholeFile(Root / "ini" / "AI" / "Plot" / name); }
  void Open(const fs::path& file) {
    svg::TSvgLoadResult result;
    Doc = svg::TSvgDocument::Open(file.string(), result);
    ASSERT_TRUE(Doc) << result.Description();
    auto app = std::make_shared<svg::TSvgApplication>();
    app->SetActiveDocument(Doc);
    svg::ServeApplication(app);
    SetHostApplication(nullptr);  // the collection finds the new server, not the last one
  }
  // The plot window shown on the sign's plot job, for a FILE plotter of 300 x 300 mm media.
  void ShowOnSign(TRivoFm4& w) {
    Write("DARED4.ini", "[FILE]\nRotateAxis=0\nMediaWidth=300\nMediaHeight=300\n");
    Write("RIVOPROFILESR4.ini", "[Vinyl]\nCurveQualityCombo=1\n");
    Open(DataDir / "cut_sign.svg");
    ASSERT_TRUE(StartPlotJob());
    w.SetupPlotWindow({});
    w.FillColorList();
    w.CanDraw = 17;
    w.show();
  }
  // Runs act on the plot window once it is the modal window, then lets the modal loop end; every
  // modal window still open after the deadline is closed, so a fault fails instead of hanging.
  static void WhenModal(const std::function<void(TRivoFm4&)>& act, bool& acted) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act, &acted] {
      if (auto* w = qobject_cast<TRivoFm4*>(QApplication::activeModalWidget())) {
        poll->stop();
        poll->deleteLater();
        acted = true;
        act(*w);
      }
    });
    poll->start(20);
    QTimer::singleShot(20000, [] {
      while (QWidget* w = QApplication::activeModalWidget()) {
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        else break;
      }
    });
  }
  std::vector<std::string> Infos() const {
    std::vector<std::string> t;
    for (const auto& c : Dialogs->Calls) {
      if (c.Kind == "ShowInfo") t.push_back(c.Text);
    }
    return t;
  }

  fs::path Root;
  std::shared_ptr<TRecordingDialogs> Dialogs;
  std::shared_ptr<svg::TSvgDocument> Doc;
};

TEST_F(PlotWindow, ListsPlotterChangeAndTheFilePlotter) {
  Write("DARED4.ini",
        "[COMMON]\nSelected=1\nShowPreview=0\n[Cutter1]\nProfileName=A\nSaveToFile=1\n[FILE]\nProfileName=Z\n");
  Write("RIVOPROFILESR4.ini", "[A]\nCurveQualityCombo=3\nSortCombo=1\nSortBlockHeight=20\n[B]\nMirror=1\n");
  TRivoFm4 w;
  w.SetupPlotWindow({"Cutter1"});
  ASSERT_EQ(w.PrinterName->count(), 2);
  EXPECT_EQ(w.PrinterName->itemText(1), QStringLiteral("FILE"));
  EXPECT_EQ(w.PrinterName->currentIndex(), 1);
  // FILE: "Print to file" ticked and disabled; its stored profile is not in the list, so the
  // last profile stays selected.
  EXPECT_TRUE(w.SaveToFile->isChecked());
  EXPECT_FALSE(w.SaveToFile->isEnabled());
  EXPECT_EQ(w.ProfileName->currentText(), QStringLiteral("B"));
  EXPECT_TRUE(w.Mirror->isChecked());
  EXPECT_TRUE(w.GBPreview->isHidden());
  EXPECT_EQ(w.width(), 548);
  EXPECT_EQ(w.ListColor->headerItem()->text(3), QStringLiteral("Subpath count"));
  EXPECT_FALSE(w.PageControl1->isTabEnabled(w.PageControl1->indexOf(w.TabColor)));
  // The printer: its stored print-to-file state and profile, the profile's Prepress values and note.
  w.PrinterName->setCurrentIndex(0);
  EXPECT_TRUE(w.SaveToFile->isEnabled());
  EXPECT_TRUE(w.SaveToFile->isChecked());
  EXPECT_EQ(w.ProfileName->currentText(), QStringLiteral("A"));
  EXPECT_EQ(w.CurveQualityCombo->currentIndex(), 3);
  EXPECT_TRUE(w.Mirror->isChecked());  // a key the profile lacks leaves its control as it was
  EXPECT_EQ(w.profD->text(), QStringLiteral("Sort 20; "));
  // The preview switch widens the window by the panel.
  w.ButtonPrintPreview->click();
  EXPECT_EQ(w.width(), 876);
  EXPECT_EQ(w.CanDraw, 17);
}

TEST_F(PlotWindow, NoPrintersAndNoProfiles) {
  TRivoFm4 w;
  w.SetupPlotWindow({});
  ASSERT_EQ(w.PrinterName->count(), 1);
  EXPECT_EQ(w.PrinterName->currentText(), QStringLiteral("FILE"));
  ASSERT_EQ(w.ProfileName->count(), 1);
  EXPECT_EQ(w.ProfileName->currentText(), QStringLiteral("New Profile"));
}

TEST_F(PlotWindow, ProfileAddRefusesUnusableNamesAndDeleteKeepsTheLast) {
  Write("RIVOPROFILESR4.ini", "[A]\nCurveQualityCombo=2\n");
  const std::string before = Read("RIVOPROFILESR4.ini");
  TRivoFm4 w;
  w.SetupPlotWindow({});
  Dialogs->InputAnswers = {"a]b", "x=y", "two\nlines", std::string(300, 'n'), "", "Flex"};
  for (int i = 0; i < 5; ++i) w.ButtonProfileAdd->click();
  EXPECT_EQ(Read("RIVOPROFILESR4.ini"), before);
  EXPECT_EQ(Infos().size(), 4u);
  EXPECT_EQ(w.ProfileName->count(), 1);
  // A usable name stores the Prepress controls as they stand and selects the new profile.
  w.SortCombo->setCurrentIndex(2);
  w.ButtonProfileAdd->click();
  ASSERT_EQ(w.ProfileName->count(), 2);
  EXPECT_EQ(w.ProfileName->currentText(), QStringLiteral("Flex"));
  EXPECT_EQ(ReadSectionList(ProfileIniPath()), (std::vector<std::string>{"A", "Flex"}));
  EXPECT_EQ(LoadProfile(ProfileIniPath(), "Flex").SortCombo, 2);
  EXPECT_EQ(LoadProfile(ProfileIniPath(), "Flex").CurveQualityCombo, 2);
  // Delete: the selected profile goes, the first is selected; the only profile stays.
  w.ButtonProfileDelete->click();
  EXPECT_EQ(w.ProfileName->count(), 1);
  EXPECT_EQ(w.ProfileName->currentText(), QStringLiteral("A"));
  w.ButtonProfileDelete->click();
  EXPECT_EQ(ReadSectionList(ProfileIniPath()), std::vector<std::string>{"A"});
}

TEST_F(PlotWindow, PrintCutMessagesKeepTheWindowOpen) {
  TRivoFm4 w;
  w.SetupPlotWindow({});
  w.show();
  w.ProfileName->clear();
  w.ButtonPLOT->click();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Infos(), std::vector<std::string>{"Create Profile!"});
  // The unit and the log switch are stored first.
  w.epUnits->setCurrentIndex(2);
  w.ButtonPLOT->click();
  EXPECT_EQ(ReadPlotUnit(PlotConfIniPath()), 2);
  EXPECT_EQ(w.PositionDX->Decimal(), 2);
  EXPECT_EQ(w.CloseCurveVal->Decimal(), 2);
  w.epUnits->setCurrentIndex(1);
  EXPECT_EQ(w.SizeW->Decimal(), 3);
  EXPECT_EQ(w.CloseCurveVal->Decimal(), 5);
}

TEST_F(PlotWindow, PlotCommandCutsTheJobAsTheBatchCutDoes) {
  Write("DARED4.ini", "[FILE]\nHPGLDEV=,\nKnifeOffset=0.25\nRotateAxis=0\n");
  Write("RIVOPROFILESR4.ini", "[Vinyl]\nCurveQualityCombo=1\nSortCombo=2\nSortBlockHeight=100\n"
                              "ChangeFirstPointCombo=1\nCloseCurve=1\nCloseCurveVal=0.5\n");
  Open(DataDir / "cut_sign.svg");
  Dialogs->InputAnswers = {""};  // the copy's path: cancelled, the job stays in temp.plt
  bool acted = false;
  int rows = 0;
  double width = 0;
  WhenModal(
      [&](TRivoFm4& w) {
        rows = w.ListColor->topLevelItemCount();
        width = w.SizeW->Value();
        // A selection changed after the collection does not change the job.
        EXPECT_TRUE(Doc->SelectIds({"dot"}));
        w.ButtonPLOT->click();
      },
      acted);
  PlotCommand();
  ASSERT_TRUE(acted);
  EXPECT_EQ(Infos(), std::vector<std::string>{});
  EXPECT_EQ(rows, ColorOrder.Count + 1);
  EXPECT_DOUBLE_EQ(width, (std::int64_t{SelectionRect.Right} - SelectionRect.Left) / 10000.0);
  const std::string windowJob = test::ReadWholeFile(Root / "temp" / "temp.plt");
  ASSERT_FALSE(windowJob.empty());
  const test::TProgramRun run = test::RunProgram(
      test::VexaExe(), {"cut", (DataDir / "cut_sign.svg").string(), "--plotter", "FILE", "--profile", "Vinyl"},
      {{"VEXA_ROOT", Root.string()}, {"CUPS_SERVER", (Root / "no-cups.sock").string()}});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(test::ReadWholeFile(Root / "temp" / "temp.plt"), windowJob);
}

TEST_F(PlotWindow, DraggingAndTheKnifeWay) {
  TRivoFm4 w;
  ShowOnSign(w);
  const double k = w.Sheet.KOEFF;
  ASSERT_GT(k, 0);
  // Dragging right by 20 pixels without rotation moves the job right; "no" is chosen.
  QTest::mousePress(w.PreviewSheet, Qt::LeftButton, {}, QPoint(100, 200));
  QMouseEvent move(QEvent::MouseMove, QPointF(120, 190), QPointF(120, 190), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(w.PreviewSheet, &move);
  EXPECT_TRUE(w.DrawBound);
  QTest::mouseRelease(w.PreviewSheet, Qt::LeftButton, {}, QPoint(120, 190));
  EXPECT_EQ(w.PositionDX->Value(), static_cast<double>(Round(20 / k)));
  EXPECT_EQ(w.AlignCB->currentIndex(), alNo);
  EXPECT_EQ(w.PositionDY->Value(), static_cast<double>(Round(10 / k)));
  EXPECT_FALSE(w.DrawBound);
  // The knife way draws its lines over the sheet and restores the preview geometry.
  auto countKnife = [&] {
    int n = 0;
    const QImage& img = w.PreviewSheet->Picture();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == KnifeWayColor;
    return n;
  };
  EXPECT_EQ(countKnife(), 0);
  w.DrawHH->click();
  EXPECT_GT(countKnife(), 10);
  EXPECT_FALSE(PlotRunBusy);
  EXPECT_EQ(w.ProgressBar1->value(), 0);
  // The preview geometry put back equals a new preview flattening.
  const TCMXRecords after = PlotJob;
  FlattenRecords(4, 0, false, -1);
  UpdatePointRects();
  for (std::int32_t i = 1; i <= PlotJob.SbpCount; ++i) {
    const TCMXOneRecord& a = after.Sbp[static_cast<std::size_t>(i)];
    const TCMXOneRecord& b = PlotJob.Sbp[static_cast<std::size_t>(i)];
    ASSERT_EQ(a.PointCount, b.PointCount) << i;
    for (std::size_t j = 0; j < a.Point.size(); ++j) ASSERT_TRUE(a.Point[j].X == b.Point[j].X && a.Point[j].Y == b.Point[j].Y);
    EXPECT_EQ(a.PointRect.Left, b.PointRect.Left);
    EXPECT_EQ(a.PointRect.Top, b.PointRect.Top);
  }
}

// The sheet is painted once for a burst of changes, when it is shown or read: it must show what
// drawing at once after the last change showed, also when a run or the knife way came between.
TEST_F(PlotWindow, TheSheetShowsTheLastChangeAlsoAcrossRuns) {
  TRivoFm4 w;
  ShowOnSign(w);
  w.CloseAfterPrint->setChecked(false);
  auto drawnAtOnce = [&] {
    QImage image(w.PreviewSheet->size(), QImage::Format_RGB32);
    image.fill(w.PreviewSheet->palette().color(QPalette::Button));
    TSheetState state = w.Sheet;
    QPainter p(&image);
    DrawPreviewSheet(p, image.size(), w.SheetInput(), state);
    return image;
  };
  for (const char* x : {"10", "40", "25"}) w.PositionDX->setText(QString::fromLatin1(x));
  w.PositionDY->setText(QStringLiteral("30"));
  const QImage expected = drawnAtOnce();
  EXPECT_EQ(w.PreviewSheet->Picture(), expected);

  w.PositionDX->setText(QStringLiteral("60"));
  const QImage beforeRun = drawnAtOnce();
  w.ButtonPLOT->click();
  EXPECT_EQ(w.PreviewSheet->Picture(), beforeRun) << "Print/Cut leaves the sheet as it was";
  w.PositionDX->setText(QStringLiteral("61"));
  w.DrawHH->click();
  w.PositionDX->setText(QStringLiteral("60"));
  EXPECT_EQ(w.PreviewSheet->Picture(), beforeRun) << "the knife way left the job as it was";
}

TEST_F(PlotWindow, DragFrameAndSheetOnAnyDevice) {
  Open(DataDir / "cut_sign.svg");
  ASSERT_TRUE(StartPlotJob());
  TSheetInput in;
  in.MediaWidth = 200;
  in.MediaHeight = 100;
  in.X = 3;
  for (const bool dragging : {true, false}) {
    in.Dragging = dragging;
    TSheetState direct, drawn;
    direct.FDrawRect = drawn.FDrawRect = EnabledGroupsRect(ColorOrder);
    QImage a(300, 200, QImage::Format_RGB32);
    QImage b(300, 200, QImage::Format_RGB32);
    {
      QPainter p(&a);
      DrawPreviewSheet(p, a.size(), in, direct);
    }
    {
      QPainter p(&b);
      p.setClipRect(QRect(0, 0, 300, 200));  // a clip sends everything through the painter
      DrawPreviewSheet(p, b.size(), in, drawn);
    }
    EXPECT_EQ(a, b) << "dragging " << dragging;
  }
  // No colour group enabled: the media, its shadow, the origin marker and nothing else.
  for (auto& g : ColorOrder.Item) g.Enable = false;
  QImage c(300, 200, QImage::Format_RGB32);
  TSheetState state;
  {
    QPainter p(&c);
    DrawPreviewSheet(p, c.size(), in, state);
  }
  QSet<QRgb> colours;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) colours.insert(c.pixel(x, y));
  EXPECT_EQ(colours.size(), 5);
  EXPECT_TRUE(colours.contains(qRgb(255, 0, 0)));
  EXPECT_TRUE(colours.contains(qRgb(255, 255, 255)));
  EXPECT_TRUE(colours.contains(qRgb(128, 128, 128)));
}

// The red origin marker sits just outside the media's frame, below its origin corner, at any
// sheet size; the preview panel draws no frame of its own around the sheet's buttons.
TEST_F(PlotWindow, OriginMarkerOutsideTheMediaAndAFramelessPanel) {
  ColorOrder = TCMXColorOrder{};
  struct TCase {
    int Clip;
    std::int32_t W, H;
  };
  for (const TCase c : {TCase{320, 1000, 1000}, TCase{320, 1000, 600}, TCase{301, 777, 1234}, TCase{980, 600, 5000}}) {
    for (const bool rotate : {false, true}) {
      SCOPED_TRACE(std::to_string(c.Clip) + " " + std::to_string(c.W) + "x" + std::to_string(c.H) +
                   (rotate ? " rotated" : ""));
      TSheetInput in;
      in.MediaWidth = c.W;
      in.MediaHeight = c.H;
      in.RotateAxis = rotate;
      TSheetState state;
      QImage img(c.Clip, c.Clip, QImage::Format_RGB32);
      TSheetLayout s;
      {
        QPainter p(&img);
        s = DrawPreviewSheet(p, img.size(), in, state);
      }
      // The media's frame: from (Ox - 1, Oy - 1) to its far edges, both included.
      const std::int64_t right = s.Ox + Round(s.K * static_cast<double>(s.W) + 0.5);
      const std::int64_t bottom = s.Oy + Round(s.K * static_cast<double>(s.H) + 0.5);
      QRect red;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (img.pixel(x, y) == qRgb(255, 0, 0)) red |= QRect(x, y, 1, 1);
      ASSERT_EQ(red.size(), QSize(3, 3));
      EXPECT_EQ(red.top(), bottom + 1);
      if (rotate)
        EXPECT_EQ(red.left(), right + 1);
      else
        EXPECT_EQ(red.right(), s.Ox - 2);
    }
  }
  TRivoFm4 w;
  w.SetupPlotWindow({});
  w.show();
  const QImage panel = w.GBPreview->grab().toImage();
  const QRgb face = panel.pixel(panel.width() - 2, w.PreviewSheet->height() + 2);
  for (int y = w.PreviewSheet->height(); y < panel.height(); ++y)
    EXPECT_EQ(panel.pixel(panel.width() - 1, y), face) << y;
  for (int x = w.SpeedButton1->geometry().right() + 1; x < panel.width(); ++x)
    EXPECT_EQ(panel.pixel(x, panel.height() - 1), face) << x;
}

TEST_F(PlotWindow, KeysCheckBeforeCutAndCloseAfterCutting) {
  Write("DARED4.ini", "[FILE]\nHPGLDEV=,\nRotateAxis=1\n");
  Write("RIVOPROFILESR4.ini", "[Check]\nCheckMedia=1\n");
  Open(DataDir / "cut_square.svg");
  ASSERT_TRUE(StartPlotJob());
  std::vector<std::pair<std::int64_t, std::int64_t>> frames;
  int sent = 0;
  PlotOutputChannels().TraceJobFrame = [&](const std::string&, std::int64_t w, std::int64_t h, bool, bool) {
    frames.emplace_back(w, h);
  };
  PlotOutputChannels().SendPlt = [&](const std::string&, TPltJobFile&) { ++sent; };
  TRivoFm4 w;
  w.SetupPlotWindow({});
  w.FillColorList();
  w.show();
  // The R and Z keys: roll-down by the field's whole millimetres, and the origin.
  w.RollDownValue->SetValue(10.7);
  QTest::keyClick(w.PositionDX, Qt::Key_R);
  EXPECT_EQ(test::ReadWholeFile(Root / "temp" / "temp.plt"), "IN;;PU400,0;\r\n");
  QTest::keyClick(w.PageControl1, Qt::Key_Z);
  EXPECT_EQ(test::ReadWholeFile(Root / "temp" / "temp.plt"), "IN;;PU0,0;\r\n");
  // They act in the plotter list too, which has the focus when the window opens.
  QTest::keyClick(w.PrinterName, Qt::Key_R);
  EXPECT_EQ(test::ReadWholeFile(Root / "temp" / "temp.plt"), "IN;;PU400,0;\r\n");
  QTest::keyClick(w.PrinterName, Qt::Key_Z);
  EXPECT_EQ(test::ReadWholeFile(Root / "temp" / "temp.plt"), "IN;;PU0,0;\r\n");
  // Typing into the plotter list is discarded.
  QTest::keyClick(w.PrinterName, 'x');
  EXPECT_EQ(w.PrinterName->currentText(), QStringLiteral("FILE"));
  // Check before cut: the frame tour, then "Continue?"; No ends without cutting, and the window
  // closes as "Close after cutting" says.
  Dialogs->MessageAnswers = {mrNo, mrYes};
  w.PositionDX->SetValue(5);
  QTest::keyClick(w.PrinterName, Qt::Key_Return);  // Enter runs Print/Cut
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].first, 100000 + 50000);
  EXPECT_EQ(sent, 0);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  w.show();
  w.CloseAfterPrint->setChecked(false);
  w.ButtonPLOT->click();
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(Dialogs->Calls.size(), 2u);
  EXPECT_EQ(Dialogs->Calls[0].Text, "Continue?");
  ResetPlotOutputChannels();
}

// While Print/Cut runs the window lets events through at its progress steps; a key or a click
// arriving then must not reload the parameters under the run (here: the crop-mark overrides).
TEST_F(PlotWindow, ARunIsNotChangedByTheWindowMeanwhile) {
  Write("DARED4.ini", "[FILE]\nHPGLDEV=,\nRotateAxis=1\n");
  Write("RIVOPROFILESR4.ini", "[Crop]\nCropMarkCB=1\n[Plain]\nCropMarkCB=0\n");
  Open(DataDir / "cut_sign.svg");
  ASSERT_TRUE(StartPlotJob());
  TRivoFm4 w;
  w.SetupPlotWindow({});
  w.FillColorList();
  w.show();
  w.CloseAfterPrint->setChecked(false);
  w.ProfileName->setCurrentIndex(0);
  w.ButtonPLOT->click();
  const std::string alone = test::ReadWholeFile(Root / "temp" / "temp.plt");
  ASSERT_NE(alone.find("EC0"), std::string::npos);
  QCoreApplication::postEvent(w.PositionDX, new QKeyEvent(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, QStringLiteral("r")));
  QTest::mouseClick(w.PageControl1->tabBar(), Qt::LeftButton, {}, w.PageControl1->tabBar()->tabRect(3).center());
  bool duringRun = false;
  QTimer::singleShot(0, [&] {
    duringRun = PlotRunBusy;
    QTest::keyClick(w.ProfileName, Qt::Key_Down);
  });
  w.ButtonPLOT->click();
  EXPECT_TRUE(duringRun);
  EXPECT_EQ(test::ReadWholeFile(Root / "temp" / "temp.plt"), alone);
  EXPECT_EQ(w.ProfileName->currentIndex(), 0);
  EXPECT_TRUE(w.PageControl1->isEnabled());
  EXPECT_TRUE(w.ButtonPLOT->isEnabled());
  // Enter in the plotter list runs Print/Cut; the list keeps the focus afterwards.
  w.activateWindow();
  w.PrinterName->setFocus();
  QTest::keyClick(w.PrinterName, Qt::Key_Return);
  EXPECT_TRUE(w.PrinterName->hasFocus());
}

TEST_F(PlotWindow, PlotControlStatesByExactClass) {
  QWidget page;
  auto* text = new QLineEdit(QStringLiteral("kept"), &page);
  text->setObjectName(QStringLiteral("Text"));
  auto* number = new TVexaNumericEdit(&page);
  number->setObjectName(QStringLiteral("Number"));
  number->SetValueType(vtFloat);
  number->SetMinValue(0);
  number->SetMaxValue(5);
  auto* group = new QGroupBox(&page);
  auto* box = new QCheckBox(group);
  box->setObjectName(QStringLiteral("Box"));
  auto* combo = new QComboBox(group);
  combo->setObjectName(QStringLiteral("Combo"));
  combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  auto* skipped = new QComboBox(group);
  skipped->setObjectName(QStringLiteral("Skipped"));
  skipped->addItems({QStringLiteral("a"), QStringLiteral("b")});
  skipped->setProperty(ControlTagProperty, -2147483647LL);
  const std::string file = (Root / "ini" / "state.ini").string();
  std::ofstream(file) << "[S]\nNumber=7.5\nBox=1\nCombo=9\nSkipped=1\n";
  PersistPlotControls(&page, file, "S", false);
  EXPECT_EQ(text->text(), QStringLiteral("kept"));  // missing key: the current state
  EXPECT_EQ(number->Value(), 5);                    // the edit clamps
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(combo->currentIndex(), 0);  // not one of the items
  EXPECT_EQ(skipped->currentIndex(), 0);
  std::ofstream(file) << "[S]\nCombo=2.5\n";
  combo->setCurrentIndex(1);
  PersistPlotControls(&page, file, "S", false);
  EXPECT_EQ(combo->currentIndex(), 1);  // not a whole number: the current index
  PersistPlotControls(&page, file, "S", true);
  const std::string saved = test::ReadWholeFile(file);
  for (const char* line : {"Text=kept", "Number=5", "Box=1", "Combo=1"}) EXPECT_NE(saved.find(line), std::string::npos) << line;
  EXPECT_EQ(saved.find("Skipped"), std::string::npos);
  // A window passes the visit on only when it derives directly from the plain window class.
  std::ofstream(file) << "[S]\nBox=1\n";
  TToolWindow tool;
  auto* toolBox = new QCheckBox(&tool);
  toolBox->setObjectName(QStringLiteral("Box"));
  PersistPlotControls(&tool, file, "S", false);
  EXPECT_FALSE(toolBox->isChecked());
  QDialog plain;
  auto* plainBox = new QCheckBox(&plain);
  plainBox->setObjectName(QStringLiteral("Box"));
  PersistPlotControls(&plain, file, "S", false);
  EXPECT_TRUE(plainBox->isChecked());
}

TEST_F(PlotWindow, OptionsWindow) {
  Write("RIVO_manuf.ini", "; manual\n[Cutter X]\nIN=IN;PA;\nDEV=,\nSCALE=2000\nROTATE_AXIS=0\nOCPC=1\n");
  EXPECT_FALSE(OpenPlotterOptions(nullptr, "", 0));
  EXPECT_EQ(Infos(), std::vector<std::string>{"Select plotter"});
  // A plotter never configured shows "," and one command per path; OK stores them.
  QTimer::singleShot(0, [] {
    auto* w = qobject_cast<TPlotAdvFm*>(QApplication::activeModalWidget());
    if (!w) return;
    EXPECT_EQ(w->HPGLDEV->text(), QStringLiteral(","));
    EXPECT_TRUE(w->OneComandPerCurve->isChecked());
    EXPECT_EQ(w->HPGLMANUFLIST->count(), 1);
    w->ScaleFactorX->SetValue(150);
    EXPECT_EQ(w->ScaleFactorY->Value(), 150);  // locked
    w->ButtonOK->click();
  });
  QTimer::singleShot(10000, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(QDialog::Rejected);
  });
  ASSERT_TRUE(OpenPlotterOptions(nullptr, "Cutter 1", 0));
  TParameters p;
  LoadPlotParameters(p, PlotterIniPath(), ProfileIniPath(), "Cutter 1", "x");
  EXPECT_EQ(p.HPGL.DEV, ",");
  EXPECT_TRUE(p.OneComandPerCurve);
  EXPECT_EQ(p.ScaleFactorY, 150);
  // A preset copies its command set; its scale is held to the field's range.
  TPlotAdvFm w;
  w.ApplyPreset("Cutter X");
  EXPECT_EQ(w.HPGLIN->text(), QStringLiteral("IN;PA;"));
  EXPECT_EQ(w.ScaleFactorX->Value(), 1000);
  EXPECT_FALSE(w.RotateAxis->isChecked());
  EXPECT_TRUE(w.OneComandPerCurve->isChecked());
  EXPECT_EQ(w.HPGLPU->text(), QStringLiteral("PU"));
}

}  // namespace
}  // namespace vexa

#include "PlotWindowTest.moc"
