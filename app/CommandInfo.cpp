// vexa info: prints the selection as the automation interface reports it.
#include <iostream>
#include <string>

#include "host/CollectorForm.h"
#include "host/JobReport.h"
#include "app/Commands.h"

namespace vexa {

namespace {

// A point is 1/72 inch, so the factor is 25.4 / 72: a length of 72 points prints as 25.400 mm.
constexpr double kMMPerPoint = 0.3527777777777778;

// A tiny negative value such as -0.0004 rounds to "-0.000"; the sign is dropped so that equal
// positions print equal text.
std::string Number(double v) {
  std::string s = FixedText(v, 3);
  if (s == "-0.000") s = "0.000";
  return s;
}

std::string ColorText(const ai::Color& c) {
  switch (c.Kind()) {
    case ai::TColorKind::None: return "none";
    case ai::TColorKind::RGB:
      // Number ends in a point and three decimals, so cutting four characters leaves the whole
      // part: 255 becomes "255.000" and then "255". This truncates, so 127.6 prints as 127.
      return "rgb(" + Number(c.Red()).substr(0, Number(c.Red()).size() - 4) + "," +
             Number(c.Green()).substr(0, Number(c.Green()).size() - 4) + "," +
             Number(c.Blue()).substr(0, Number(c.Blue()).size() - 4) + ")";
    case ai::TColorKind::CMYK:
      return "cmyk(" + Number(c.Cyan()) + "," + Number(c.Magenta()) + "," + Number(c.Yellow()) + "," +
             Number(c.Black()) + ")";
    case ai::TColorKind::Other: return "other";
  }
  // The cases above all return; this covers a value that matches none of them and gives the
  // function a result on each way out.
  return "none";
}

// Writes one line for the item and then calls itself for the children of a group or compound path,
// one depth further in. Each depth indents by two spaces, so a path in a group in the selection
// starts after two.
void PrintItem(std::ostream& out, ai::PageItem& item, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  std::string line = indent;
  const int type = item.PageItemType();
  switch (type) {
    case ai::aiPath: {
      ai::PathItem& path = item.AsPath();
      line += "path \"" + item.Name() + "\" points=" + std::to_string(path.PathPoints()->Count()) +
              (path.Closed() ? " closed" : " open");
      break;
    }
    case ai::aiCompoundPath:
      line += "compound \"" + item.Name() + "\" paths=" + std::to_string(item.AsCompoundPath().PathItems()->Count());
      break;
    case ai::aiGroup: {
      ai::GroupItem& group = item.AsGroup();
      line += "group \"" + item.Name() + "\" items=" + std::to_string(group.PageItems()->Count());
      if (group.Clipped()) line += " clipped";
      break;
    }
    case ai::aiTextFrame: line += "text \"" + item.Name() + "\""; break;
    case ai::aiRaster: line += "raster \"" + item.Name() + "\""; break;
    // A kind without a case of its own still gets a line with its colours and bounds, but its
    // contents are not walked.
    default: line += "other \"" + item.Name() + "\""; break;
  }
  // The colour is read only when the item is filled, and the same goes for the stroke below.
  // "none" can therefore mean either no fill at all or a fill whose colour kind is None.
  line += " fill=" + (item.Filled() ? ColorText(item.FillColor()) : std::string("none"));
  line += " stroke=" + (item.Stroked() ? ColorText(item.StrokeColor()) : std::string("none"));
  const ai::TPointArray p = item.Position();
  line += " bounds(mm) left=" + Number(p[0] * kMMPerPoint) + " top=" + Number(p[1] * kMMPerPoint) +
          " width=" + Number(item.Width() * kMMPerPoint) + " height=" + Number(item.Height() * kMMPerPoint);
  // The line goes out before the recursion, so a parent stands above its children.
  out << line << "\n";
  if (type == ai::aiGroup) {
    auto items = item.AsGroup().PageItems();
    // These collections count from 1, so the loop runs up to and including Count; an empty group
    // runs it zero times.
    for (int i = 1; i <= items->Count(); ++i) PrintItem(out, *items->Item(i), depth + 1);
  } else if (type == ai::aiCompoundPath) {
    auto paths = item.AsCompoundPath().PathItems();
    for (int i = 1; i <= paths->Count(); ++i) PrintItem(out, *paths->Item(i), depth + 1);
  }
}

}  // namespace

int RunInfo(TCommandContext& context, std::vector<std::string> args) {
  const TArguments arguments(args, {{"select", true}, {"job", false}});
  if (arguments.Positional().size() != 1) throw EUsageError("info needs exactly one document");
  context.OpenDocumentForReading(arguments.Positional()[0], arguments);
  // Read back through the served interface, as the library does.
  std::shared_ptr<ai::Application> app = ai::CreateApplication();
  std::shared_ptr<ai::Document> document = app->ActiveDocument();
  // The active page index counts from 0 but Item counts from 1, hence the added one: index 0 reads
  // Item(1).
  const auto rect = document->Pages()->Item(document->Pages()->ActivePageIndex() + 1)->Rect();
  const auto selection = document->Selection();
  std::cout << "document " << document->FullName() << "\n";
  // The rectangle is left, top, right, bottom with y growing upwards, so the height is top minus
  // bottom. A page of 0, 841.89, 595.276, 0 points prints as 210.000 by 297.000 mm.
  std::cout << "page width=" << Number((rect[2] - rect[0]) * kMMPerPoint)
            << " height=" << Number((rect[1] - rect[3]) * kMMPerPoint) << " mm, "
            << selection.size() << (selection.size() == 1 ? " selected item" : " selected items") << "\n";
  for (const auto& item : selection) PrintItem(std::cout, *item, 0);
  if (arguments.Has("job")) {
    // What will be cut: the job as the Print/Cut command collects and prepares it.
    RunJobCollection();
    // The report is given only the stream, so it depends on the collection having run just before
    // it.
    PrintJobReport(std::cout);
  }
  return kExitOk;
}

}  // namespace vexa
