// Draws the option grid, the preset editor and the vector preview as a user sees them:
// screens_widgets OUTDIR SCALE writes <window>@<SCALE>.png into OUTDIR.
#include <QApplication>
#include <QFont>
#include <QPainterPath>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/VexaRoot.h"
#include "ui/BezierView.h"
#include "ui/IniSectionsEditor.h"
#include "ui/PMProjectManager.h"
#include "ui/VexaForm.h"

namespace vexa {
namespace {

// Builds sample windows filled with made-up options, presets and lettering and saves each as a
// picture. main sets the font and the scale factor first, then runs the three window functions,
// each of which builds, shows, saves and deletes its own windows. The option grid and the preset
// editor share the same sample options. Every picture waits for Settle, which runs the event loop
// for at least 200 ms so that pending layout and painting get time to finish before pixels are
// read.
void Settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

bool Save(QWidget* window, const std::string& out, const std::string& name, int scale) {
  Settle();
  const std::string file = out + "/" + name + "@" + std::to_string(scale) + ".png";
  return window->grab().save(QString::fromStdString(file));
}

// A window of the given size at 100 %, scaled by the global scale factor as every window is.
QWidget* NewWindow(int width, int height) {
  // No parent, so the caller has to delete it; that also deletes the child widgets.
  auto* w = new QWidget;
  w->setWindowTitle(QStringLiteral("Vexa"));
  w->resize(width, height);
  return w;
}

// Paints diagonal stripes, four pixels of each colour along a row, stored row by row: at (3, 0)
// the sum 3 gives the dark colour, at (4, 0) the light one, and at (7, 1) the sum 8 wraps to 0 and
// is dark again.
TPMPicture Swatch(int w, int h) {
  TPMPicture p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.Pixels[static_cast<std::size_t>(y) * w + x] = (x + y) % 8 < 4 ? 0xFF1F5FA8 : 0xFFA6CBF0;
  return p;
}

void FillOptions(TPMProjectManager& g) {
  TPMCategory* material = g.Categories().AddCategory("Material");
  auto& m = material->Variables();
  m.AddVar("Name", "Material", "Cast vinyl, matt", pmdtString);
  TPMVariable* width = m.AddVar("MatWidth", "Roll width", "610", pmdtFloat);
  width->SetEnableToConvert(true);
  width->SetDescription("usable width");
  m.AddVar("Rolls", "Rolls in stock", "3", pmdtInteger)->SetShowSpinButtons(true);
  m.AddVar("Mirror", "Mirror the job", "1", pmdtBoolean);
  TPMVariable* fast = m.AddVar("Fast", "Fast cutting", "1", pmdtBoolean);
  fast->SetValueBooleanType(pmcbRadio);
  TPMVariable* exact = m.AddVar("Exact", "Exact cutting", "0", pmdtBoolean);
  exact->SetValueBooleanType(pmcbRadio);
  TPMVariable* quality = m.AddVar("Quality", "Quality", "1", pmdtEnum);
  quality->SetItems({"Draft", "Normal", "Fine"});
  m.AddVar("Colour", "Film colour", "$d06020", pmdtColor);
  m.AddVar("Notes", "Notes", "Keep dry\r\nStore flat", pmdtMemo);
  TPMVariable* picture = m.AddVar("Pattern", "Pattern", "", pmdtImage);
  picture->SetPicture(Swatch(32, 14));
  m.AddVar("Hint", "Prices are per square metre of film used.", "", pmdtCaption);
  m.AddVar("Calculate", "Calculate now", "", pmdtButton);
  TPMCategory* units = g.Categories().AddCategory("Units");
  TPMVariable* unit = units->Variables().AddVar("ecUnits", "Unit", "0", pmdtEnum);
  unit->SetItems({"Millimetres", "Metres", "Inches", "Centimetres"});
  unit->SetItems2({"mm", "M", "inch", "CM"});
  units->Variables().AddVar("ecSpin", "Spin buttons", "0", pmdtBoolean);
  TPMCategory* advanced = g.Categories().AddCategory("Advanced");
  advanced->Variables().AddVar("Overcut", "Overcut", "0.5", pmdtFloat);
  advanced->Collapse();
  g.FullRefresh();
  g.GV("Rolls")->SetValueString("4");  // a changed value shows its mark
  g.SelectVariable("Category0", "Quality");
}

void GridWindow(const std::string& out, int scale) {
  QWidget* window = NewWindow(440, 420);
  auto* grid = new TPMProjectManager(window);
  grid->setObjectName(QStringLiteral("Options"));
  grid->setGeometry(0, 0, 440, 420);
  FillOptions(*grid);
  PrepareWindow(window);
  window->show();
  grid->setFocus();
  Save(window, out, "grid", scale);
  delete window;
}

void PresetWindow(const std::string& out, int scale) {
  const std::string file = RootPath("ini/AI/TTime2014Fm/preset.ini");
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  // Replaces the file on each run. The temporary stream closes at the end of this statement, so
  // the text is written out before SetFileName is given the path.
  std::ofstream(file) << "[Cast vinyl 610]\nName=Cast vinyl, matt\nMatWidth=610\nRolls=3\n"
                         "[Banner 1370]\nName=Frontlit banner\nMatWidth=1370\nRolls=1\n[Reflective]\nMatWidth=500\n";
  QWidget* window = NewWindow(440, 330);
  auto* grid = new TPMProjectManager(window);
  grid->setObjectName(QStringLiteral("Options"));
  grid->setGeometry(0, 34, 440, 296);
  FillOptions(*grid);
  auto* editor = new TIniSectionsEditor(window);
  editor->setGeometry(0, 0, 440, 34);
  editor->SetCaption("Preset:");
  editor->PMProjectManager = grid;
  editor->SetFileName(file);
  PrepareWindow(window);
  window->move(40, 40);  // room above for the list, which opens over the chosen item
  window->show();
  Save(window, out, "preset-editor", scale);
  editor->List()->showPopup();
  Settle();
  const QRect area = window->frameGeometry();
  // The open list is a window of its own, which window->grab() would leave out, so the screen area
  // is copied instead; the list must still be open here.
  QApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .save(QString::fromStdString(out + "/preset-editor-open@" + std::to_string(scale) + ".png"));
  editor->List()->hidePopup();
  delete window;
}

// Outlines of text in a sans font as filled preview shapes, one shape per letter, in millimetres.
void AddSign(TBezierView& view, const QString& text, double heightMm) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(100);
  // For a height of 120 mm, k is 120 / 73, about 1.64 mm per font pixel.
  const double k = heightMm / 73.0;  // cap height of the font at 100 pixels
  const std::uint32_t fills[] = {0x2030D0, 0x20A0F0, 0x30A040};
  double x = 0;
  for (int i = 0; i < text.size(); ++i) {
    QPainterPath glyph;
    glyph.addText(QPointF(x, 0), font, text.mid(i, 1));
    // Advances before the empty check, so the blank in "OPEN 24" gets no shape but keeps its
    // width. The 4 extra pixels are letter spacing, scaled by k like the rest.
    x += QFontMetricsF(font).horizontalAdvance(text.mid(i, 1)) + 4;
    if (glyph.isEmpty()) continue;
    TBezierShape* shape = view.Shapes().Add();
    shape->Filled = true;
    shape->FillColor = fills[i % 3];
    shape->StrokeWidth = 0.4f;
    TBezierPath* path = nullptr;
    TBezierPoint last;
    // Qt's y runs downwards; the sign change makes points above the baseline positive.
    const auto mm = [&](const QPointF& p) { return TBezierPoint{static_cast<float>(p.x() * k), static_cast<float>(-p.y() * k)}; };
    for (int e = 0; e < glyph.elementCount(); ++e) {
      const QPainterPath::Element el = glyph.elementAt(e);
      // Each move starts a new contour, so an O becomes two closed paths in one shape, its outer
      // edge and its hole.
      if (el.isMoveTo()) {
        path = &shape->AddPath();
        path->Closed = true;
        last = mm(el);
      } else if (el.isLineTo() && path) {
        const TBezierPoint p = mm(el);
        path->AddLine(last, p);
        last = p;
      } else if (el.isCurveTo() && path && e + 2 < glyph.elementCount()) {
        // A cubic curve takes three elements in a row: both control points and the end point. The
        // two extra ones are skipped at the end, and the bound check above keeps the reads inside
        // the glyph.
        const TBezierPoint c1 = mm(el), c2 = mm(glyph.elementAt(e + 1)), p = mm(glyph.elementAt(e + 2));
        path->AddCurve(last, c1, c2, p);
        last = p;
        e += 2;
      }
    }
  }
}

void BezierWindows(const std::string& out, int scale) {
  QWidget* window = NewWindow(620, 320);
  auto* view = new TBezierView(window);
  view->setGeometry(0, 0, 620, 320);
  PrepareWindow(window);
  window->show();
  view->ZoomToFit(20);
  Save(window, out, "preview-logo", scale);
  delete window;

  window = NewWindow(720, 360);
  view = new TBezierView(window);
  view->setGeometry(0, 0, 720, 360);
  PrepareWindow(window);
  // The first view was given no shapes and shows what a new one holds; this one is emptied so that
  // only the sign appears.
  view->Clear();
  AddSign(*view, QStringLiteral("OPEN 24"), 120);
  view->SetUnitType(utInches);
  view->SetDrawStatusString(true);
  window->show();
  view->ZoomToFit(15);
  view->SetSelectedShapeIndex(1);
  Save(window, out, "preview-sign", scale);
  delete window;
}

}  // namespace
}  // namespace vexa

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string out = argv[1];
  // Text that is no number, zero or a negative scale falls back to 100, which then also appears in
  // the file names.
  const int scale = std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 100;
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  // An animated list could be caught half open in the preset picture.
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
  vexa::SetScaleFactor(scale);
  std::filesystem::create_directories(out);
  vexa::GridWindow(out, scale);
  vexa::PresetWindow(out, scale);
  vexa::BezierWindows(out, scale);
  return 0;
}
