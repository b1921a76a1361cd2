// vexa weed: weeding lines or weeding boxes around the selection, written into the document
// as new paths (as "OK" of the weeding window does) and saved, in place or to -o OUT.svg.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "host/SelectionCollector.h"
#include "host/ShapeWriter.h"
#include "app/Commands.h"
#include "svghost/SvgModel.h"
#include "tools/WeedingLines.h"

namespace vexa {

namespace {

std::int32_t Choice(const TArguments& a, const std::string& name, std::initializer_list<const char*> words) {
  const std::string v = a.Value(name, *words.begin());
  std::int32_t i = 0;
  std::string list;
  for (const char* w : words) {
    if (v == w) return i;
    list += (i ? "|" : "") + std::string(w);
    ++i;
  }
  throw EUsageError("option --" + name + " takes " + list + ", not \"" + v + "\"");
}

// Refuses a target the save could not or should not replace, before anything is computed:
// a read-only document stays as it is even where the folder would allow replacing it.
void CheckWritable(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (const std::string problem = svg::ReplaceProblem(target); !problem.empty()) throw ECommandError(problem);
    return;
  }
  std::string folder = target;
  const std::size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
  struct stat fs {};
  if (::stat(folder.c_str(), &fs) != 0 || !S_ISDIR(fs.st_mode))
    throw ECommandError("cannot write " + target + ": the folder " + folder + " does not exist");
  if (::access(folder.c_str(), W_OK) != 0) throw ECommandError("cannot write " + target + ": the folder is read-only");
}

std::int32_t PathCount(TVexaShapes& list) {
  std::int32_t n = 0;
  for (std::int32_t s = 0; s < list.ShapeCount(); ++s) n += list.Shapes(s)->Curve()->PathCount();
  return n;
}

}  // namespace

int RunWeed(TCommandContext& context, std::vector<std::string> args) {
  // "-o FILE" is the one short option of this command.
  const std::string outFile = TakeOutputOption(args);
  const bool haveOut = !outFile.empty();
  const TArguments a(args, {{"select", true},
                            {"lines", false},
                            {"boxes", false},
                            {"margins", true},
                            {"shorter", true},
                            {"direction", true},
                            {"separators", true},
                            {"bound-box", false},
                            {"box-width", true},
                            {"box-height", true},
                            {"best-direction", false}});
  if (a.Positional().size() != 1) throw EUsageError("weed needs exactly one document");
  if (a.Has("lines") == a.Has("boxes")) throw EUsageError("weed needs one of --lines and --boxes");

  // The limits of the weeding window's grid.
  TWeedingOptions o;
  o.WLA_gap = a.NumberWithin("margins", 0, 0, 1000, "mm");
  o.WLA_shorter = a.NumberWithin("shorter", 0, -10, 10, "mm");
  o.WLA_Direction = Choice(a, "direction", {"auto", "horizontal", "vertical"});
  o.WLA_Separators = Choice(a, "separators", {"no", "horizontal", "vertical", "both"});
  o.WLA_BB = a.Has("bound-box");
  o.WBA_width = a.NumberWithin("box-width", 0, 0, 1000, "mm");
  o.WBA_height = a.NumberWithin("box-height", 0, 0, 1000, "mm");
  o.WBA_Auto = a.Has("best-direction");

  const std::string document = a.Positional()[0];
  const std::string target = haveOut ? outFile : document;
  svg::TSvgDocument& doc = context.OpenDocument(document, a);
  CheckWritable(target);

  // What a saved run reports, taken while the results are at hand.
  std::ostringstream report;
  {
    TWeedingLines weeding;
    // The boxes read the paths' boxes only; the lines trace the polylines.
    weeding.SelectionList().SetKeepsNodes(a.Has("lines"));
    weeding.SelectionList().SetKeepsSegments(a.Has("lines"));
    CollectShapesWithoutWindow(weeding.SelectionList());
    TVexaShapes& selection = weeding.SelectionList();
    if (selection.ShapeCount() == 0) {
      throw ECommandError("nothing to weed: the selection holds no shape with a usable path");
    }
    weeding.SetSelectionHairlines();
    // What was read is all the weeding needs of the loaded items: they go, and with them the
    // shapes' links to them; the document keeps its tree for the saving.
    for (std::int32_t s = 0; s < selection.ShapeCount(); ++s) selection.Shapes(s)->SetOriginalPointer(std::int32_t{0});
    doc.KeepSavingOnly();
    malloc_trim(0);

    // The window applies lines once when it opens; boxes then take that run's direction bias.
    weeding.LastDirection = o.WLA_Direction;
    // Only the results are written; the document takes the selection's room.
    weeding.FreeSelectionAfterRun = true;
    weeding.SelectionApproximated = true;
    if (a.Has("lines")) weeding.ApplyWeedingLines(o);
    else weeding.ApplyWeedingBoxes(o);

    std::string error;
    if (weeding.LinesList().ShapeCount() > 0 && !MoveShapesIntoDocument(weeding.LinesList(), &error))
      throw ECommandError("cannot write the weeding lines into the document: " + error + " (nothing was saved)");
    if (weeding.BoxesList().ShapeCount() > 0 && !MoveShapesIntoDocument(weeding.BoxesList(), &error))
      throw ECommandError("cannot write the weeding boxes into the document: " + error + " (nothing was saved)");

    if (a.Has("lines")) {
      TVexaShapes& lines = weeding.LinesList();
      const std::int32_t weedLines = lines.ShapeCount() > 0 ? lines.Shapes(0)->Curve()->PathCount() : 0;
      report << "Weeding lines: " << weedLines << "\n";
      if (o.WLA_BB) report << "Bound box: 4 lines\n";
      const std::int32_t separators = PathCount(lines) - weedLines - (o.WLA_BB ? 4 : 0);
      if (o.WLA_Separators != WeedSeparatorsNo) report << "Separators: " << separators << "\n";
    } else {
      report << "Weeding boxes: " << PathCount(weeding.BoxesList()) << "\n";
    }
  }
  // The results are in the document now; their room goes back too, for the saved text.
  malloc_trim(0);

  std::string reason;
  if (!doc.Save(reason, haveOut ? outFile : std::string()))
    throw ECommandError(reason + " (the document was not changed)");
  std::cout << report.str();
  std::cout << "Saved: " << target << "\n";
  return kExitOk;
}

}  // namespace vexa
