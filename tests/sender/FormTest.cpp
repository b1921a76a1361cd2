// The sender's window on the offscreen platform: layout, defaults, help and the port setup.
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sender/ComSetupDialog.h"
#include "sender/Form1.h"
#include "sender/SenderIni.h"

namespace {

using namespace lintel;
namespace fs = std::filesystem;

// Drives the sender's real window and its stored port settings, with every fixture test in a fresh
// directory that VEXA_ROOT names. SetUp sets that variable before a test builds TForm1, whose
// default job path is expected under it. The help, port setup and file dialogs block their caller,
// so a test first queues its action with OnModal and then calls the form's method; the action runs
// inside the dialog's event loop. What it changed is checked after the call, in the form or in the
// ini file. The last test needs no window and makes its own directory.
class SenderFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char tmpl[] = "/tmp/vexa-lintel-form-XXXXXX";
    Root = mkdtemp(tmpl);
    setenv("VEXA_ROOT", Root.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VEXA_ROOT");
    // With an error code remove_all does not throw, so a failed cleanup does not fail the test.
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  // Runs f with the next modal widget once it is up; closes it with Escape if f leaves it open.
  template <typename F>
  static void OnModal(F f) {
    // The timer fires only once an event loop runs, which is after OnModal has returned; hence f
    // is captured by value. It fires once, so each dialog needs its own OnModal call.
    QTimer::singleShot(0, [f] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w) return;
      f(w);
      // f may already have ended the dialog. Only pointers are compared, and w is used again only
      // while it is still the active modal widget.
      if (QApplication::activeModalWidget() == w) QTest::keyClick(w, Qt::Key_Escape);
    });
  }
  fs::path Root;
};

TEST_F(SenderFormTest, WindowAndDefaults) {
  TForm1 form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Lintel v1.0"));
  EXPECT_EQ(form.centralWidget()->size(), QSize(550, 232));
  // Equal limits mean that the user cannot resize the window.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form.DelayTrack->minimum(), 0);
  EXPECT_EQ(form.DelayTrack->maximum(), 500);
  EXPECT_EQ(form.DelayTrack->singleStep(), 5);
  EXPECT_EQ(form.DelayTrack->value(), 0);
  EXPECT_TRUE(form.Edit1->isReadOnly());
  EXPECT_EQ(form.Edit1->text().toStdString(), (Root / "temp" / "temp.plt").string());
  EXPECT_EQ(form.Label2->text(), QStringLiteral("0/0"));
  EXPECT_EQ(form.PPB1->text(), QStringLiteral("0"));
  EXPECT_EQ(form.Button1->text(), QStringLiteral("Start"));
  EXPECT_EQ(form.Button2->text(), QStringLiteral("STOP"));
  QStringList menus;
  for (QAction* a : form.MainMenu1->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{QStringLiteral("File"), QStringLiteral("Options"), QStringLiteral("?")}));
  QStringList entries;
  // Joins the entries of the menus in bar order into one list; an action without a submenu adds
  // nothing.
  for (QAction* a : form.MainMenu1->actions())
    if (a->menu())
      for (QAction* e : a->menu()->actions()) entries << e->text();
  EXPECT_EQ(entries, (QStringList{QStringLiteral("Open"), QStringLiteral("Exit"), QStringLiteral("COM port"),
                                  QStringLiteral("Help")}));
  EXPECT_EQ(form.DelayLabel->text(), QStringLiteral("Delay, mks"));
  EXPECT_EQ(form.Label1->text(), QStringLiteral("File"));
}

TEST_F(SenderFormTest, HelpShowsTheRecommendedOptions) {
  TForm1 form;
  QString shown;
  // The callback only reads the text and leaves the box open; OnModal's Escape then lets ShowHelp
  // return.
  OnModal([&](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) shown = box->text();
  });
  form.ShowHelp();
  EXPECT_EQ(shown.toStdString(),
            "Recomended Port Options\n\n\nBoundRate           9600\nDataBits            8   \n"
            "StopBits            1   \nParity              None\nFlowControl         None\n");
}

TEST_F(SenderFormTest, PortSetupIsStoredInComIni) {
  TForm1 form;
  // A first visit stores the settings even when cancelled.
  OnModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  form.ComPortSetup();
  ASSERT_TRUE(fs::exists(ComIniPath()));
  // The empty default tells a stored 9600 from a missing key, which would read as "".
  EXPECT_EQ(TSenderIni(ComIniPath()).ReadString("ComPort", "BaudRate", ""), "9600");
  EXPECT_EQ(TSenderIni(ComIniPath()).ReadString("ComPort", "FlowControl", ""), "None");

  OnModal([](QWidget* w) {
    auto* dialog = qobject_cast<TComSetupDialog*>(w);
    // A failed ASSERT leaves only this callback; OnModal still closes the dialog and the test goes
    // on.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PortCombo->currentText(), QStringLiteral("ttyS0"));
    EXPECT_EQ(dialog->BaudCombo->currentText(), QStringLiteral("9600"));
    // setEditText works only on an editable combo box, so port and baud rate must accept typed
    // text.
    dialog->PortCombo->setEditText(QStringLiteral("ttyUSB3"));
    dialog->BaudCombo->setEditText(QStringLiteral("115200"));
    dialog->ParityCombo->setCurrentText(QStringLiteral("Even"));
    dialog->FlowCombo->setCurrentText(QStringLiteral("Hardware"));
    dialog->accept();
  });
  form.ComPortSetup();
  const TComSettings s = LoadComSettings(ComIniPath());
  EXPECT_EQ(s.Port, "ttyUSB3");
  EXPECT_EQ(s.BaudRate, 115200);
  // The callback left data bits and stop bits alone, so they keep their defaults through the save.
  EXPECT_EQ(s.DataBits, 8);
  EXPECT_EQ(s.StopBits, "1");
  EXPECT_EQ(s.Parity, "Even");
  EXPECT_EQ(s.FlowControl, "Hardware");

  // Cancel keeps what was stored.
  OnModal([](QWidget* w) {
    auto* dialog = qobject_cast<TComSetupDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->PortCombo->setEditText(QStringLiteral("ttyS7"));
    dialog->reject();
  });
  form.ComPortSetup();
  // Unlike the cancelled first visit, which wrote the defaults, this one must leave the file's
  // port alone.
  EXPECT_EQ(LoadComSettings(ComIniPath()).Port, "ttyUSB3");
}

TEST_F(SenderFormTest, OpenMakesTheChosenFileCurrent) {
  const fs::path job = Root / "sign.plt";
  // The two lines take 5 and 8 bytes with their CR LF, which gives the 13 in Label2 below.
  std::ofstream(job, std::ios::binary) << "IN;\r\nPU0,0;\r\n";
  TForm1 form;
  OnModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("HPGL (*.plt *.PLT)")});
    dialog->selectFile(QString::fromStdString(job.string()));
    // accept is protected in QFileDialog but public in QDialog; the virtual call still runs the
    // file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
  form.FileOpen();
  EXPECT_EQ(form.CurrentFile(), job.string());
  EXPECT_EQ(form.Edit1->text().toStdString(), job.string());
  EXPECT_EQ(form.Label2->text(), QStringLiteral("0/13 bytes"));
}

TEST(SenderSettings, BadValuesGiveTheDefaults) {
  char tmpl[] = "/tmp/vexa-lintel-ini-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const std::string file = (dir / "COM.ini").string();
  {
    TSenderIni ini(file);
    // Other letter case than in the writes below, yet the same section; the empty port must give
    // ttyS0.
    ini.WriteString("comport", "PORT", "");
    ini.WriteString("ComPort", "BaudRate", "fast");
    ini.WriteString("ComPort", "DataBits", "9");
    ini.WriteString("ComPort", "StopBits", "3");
    ini.WriteString("ComPort", "Parity", "Maybe");
    ini.WriteString("ComPort", "FlowControl", "Software");
  }
  const TComSettings s = LoadComSettings(file);
  EXPECT_EQ(s.Port, "ttyS0");
  EXPECT_EQ(s.BaudRate, 9600);
  EXPECT_EQ(s.DataBits, 8);
  EXPECT_EQ(s.StopBits, "1");
  EXPECT_EQ(s.Parity, "None");
  // "Software" is a valid choice and survives: each field falls back by itself, without resetting
  // the others.
  EXPECT_EQ(s.FlowControl, "Software");
  // Keys and sections match without regard to case; a rewrite keeps one entry per key.
  TSenderIni ini(file);
  ini.WriteInteger("COMPORT", "baudrate", 19200);
  EXPECT_EQ(ini.ReadInteger("ComPort", "BaudRate", 0), 19200);
  // ini still exists here, so the new rate must be readable from the file before the object is
  // destroyed.
  EXPECT_EQ(LoadComSettings(file).BaudRate, 19200);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
