// Path data of large documents is read ahead on several cores: the result, the repairs and the
// refusals must be those of reading each path as the walk meets it, on any number of cores.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "svghost/GeometryBuilder.h"
#include "svghost/ParsedPaths.h"
#include "svghost/SvgDocument.h"
#include "SvgTestSupport.h"
#include "tests/platform/TestFolder.h"

namespace {

using namespace vexa::svg;

// Path data of every kind: lines, curves, arcs, several subpaths, a zero-length subpath, an
// error midway, an unknown command.
std::string Data(std::size_t i) {
  const std::string n = std::to_string(i % 97);
  switch (i % 6) {
    case 0: return "M " + n + " 0 L 10 " + n + " 5 5 Z";
    case 1: return "m0,0c1,2 3,4 " + n + ",6s1,1 2,2q3 3 4 " + n + "t1 1";
    case 2: return "M 0 0 A 5 3 30 1 0 " + n + " 4 M 7 7 h 3 v 3 z";
    case 3: return "M 1 1 L 1 1 M 2 2 L " + n + " 3";
    case 4: return "M 0 0 L 5 5 L " + n + ".5.5e1 x 9 9";
    default: return "M 3 3 L 4 4 Q 1";
  }
}

void ExpectSameGeometry(const TGeometry& a, const TGeometry& b, std::size_t i) {
  ASSERT_EQ(a.size(), b.size()) << i;
  for (std::size_t s = 0; s < a.size(); ++s) {
    EXPECT_EQ(a[s].Closed, b[s].Closed) << i;
    ASSERT_EQ(a[s].Count(), b[s].Count()) << i;
    for (std::size_t p = 0; p < a[s].Count(); ++p) {
      EXPECT_EQ(a[s].Node(p).Anchor, b[s].Node(p).Anchor) << i;
      EXPECT_EQ(a[s].Node(p).Left, b[s].Node(p).Left) << i;
      EXPECT_EQ(a[s].Node(p).Right, b[s].Node(p).Right) << i;
    }
  }
}

TEST(ParallelPaths, EveryCoreCountReadsWhatTheWalkWouldRead) {
  // More than one piece read ahead.
  const std::size_t count = TParsedPaths::kPiecePaths + 2 * TParsedPaths::kPathsPerWorker + 7;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) texts.push_back(Data(i));
  std::vector<std::pair<const void*, const char*>> paths;
  for (const std::string& t : texts) paths.emplace_back(&t, t.c_str());
  for (unsigned workers : {2u, 3u, 7u, 64u}) {
    TModelArenas arenas;
    TParsedPaths parsed;
    parsed.Note(paths, workers, arenas, false);
    TGeometryScratch scratch;
    std::size_t cursor = 0;
    // Odd counts take the paths backwards, as a walk out of document order would.
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = workers % 2 == 1 ? count - 1 - k : k;
      TGeometry expected;
      const TPathDataResult want = ParsePathGeometry(texts[i], expected, scratch);
      std::shared_ptr<TGeometry> geometry;
      TPathDataResult got;
      ASSERT_TRUE(parsed.Take(&texts[i], cursor, true, geometry, got)) << workers << " " << i;
      EXPECT_EQ(got.Ok, want.Ok) << i;
      EXPECT_EQ(got.Offset, want.Offset) << i;
      EXPECT_EQ(got.Reason, want.Reason) << i;
      ExpectSameGeometry(*geometry, expected, i);
      EXPECT_FALSE(parsed.Take(&texts[i], cursor, true, geometry, got)) << "taken twice";
    }
  }
  // One worker's worth is read as the walk meets it.
  TModelArenas arenas;
  TParsedPaths few;
  few.Note(std::vector(paths.begin(), paths.begin() + 2 * TParsedPaths::kPathsPerWorker - 1), 8, arenas, false);
  std::shared_ptr<TGeometry> geometry;
  TPathDataResult result;
  std::size_t cursor = 0;
  EXPECT_FALSE(few.Take(&texts[0], cursor, true, geometry, result));
  // One of several runs reads nothing ahead; a walk that frees the text behind it reads a piece
  // from the path it asks for on, and leaves those behind to itself.
  TParsedPaths freeing;
  freeing.Note(paths, 4, arenas, true);
  cursor = 10;
  EXPECT_FALSE(freeing.Take(&texts[10], cursor, false, geometry, result));
  cursor = 10;
  ASSERT_TRUE(freeing.Take(&texts[10], cursor, true, geometry, result));
  EXPECT_EQ(geometry->size(), 1u);
  EXPECT_FALSE(freeing.Take(&texts[9], cursor, true, geometry, result));
  EXPECT_TRUE(freeing.Take(&texts[11], cursor, false, geometry, result));
}

// A document of many paths, one a line, with path `special` drawn as given.
std::string Sheet(std::size_t count, std::size_t special, const std::string& data) {
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">\n";
  for (std::size_t i = 0; i < count; ++i) {
    text += "<path id=\"p" + std::to_string(i) + "\" d=\"" + (i == special ? data : Data(i % 4)) + "\"/>\n";
  }
  return text + "</svg>\n";
}

std::vector<ai::TPathPointValues> PointsOf(TSvgDocument& document, const std::string& id) {
  EXPECT_TRUE(document.SelectIds({id}));
  std::vector<ai::TPathPointValues> points;
  document.Selection().front()->AsPath().ReadPathPoints(points);
  return points;
}

// Lines are numbered the same where the file's newlines are looked for in several pieces (a
// sheet of over 8 MB).
TEST(ParallelPaths, ALargeDocumentRepairsAndRefusesAsASmallOne) {
  const std::size_t count = 4 * TParsedPaths::kPathsPerWorker;
  const std::size_t lines = 140000;
  // Data with a character reference is left to the walk, which resolves it first.
  for (const std::string broken : {"M 0 0 L 5 5 L 7", "M 0 0 L 5&#32;5 L 7"}) {
    for (std::size_t size : {std::size_t{10}, count, lines}) {
      SCOPED_TRACE(broken + " " + std::to_string(size));
      const std::size_t at = size > 10 ? size - 100 : 5;
      TSvgLoadResult result;
      auto document = TSvgDocument::OpenText("sheet.svg", Sheet(size, at, broken), result);
      ASSERT_TRUE(result) << result.Description();
      ASSERT_EQ(document->Warnings().size(), 1u);
      EXPECT_EQ(document->Warnings()[0].Line, static_cast<int>(at + 2));
      EXPECT_EQ(document->Warnings()[0].Reason, "broken path data at character 16: missing number for 'L'; drawn up to there");
      const auto points = PointsOf(*document, "p" + std::to_string(at));
      ASSERT_EQ(points.size(), 2u);
      EXPECT_EQ(points[1].Anchor, (ai::TPointArray{5 * 72 / 25.4, (100 - 5) * 72 / 25.4}));

      auto refused = TSvgDocument::OpenText("sheet.svg", Sheet(size, at, "M 0 0 L 1e11 0"), result);
      EXPECT_FALSE(refused);
      EXPECT_EQ(result.Line, static_cast<int>(at + 2));
    }
  }
}

// Elements of every kind that draw, repair or hide, child i of a large layer.
std::string Element(std::size_t i) {
  const std::string n = std::to_string(i);
  switch (i % 10) {
    case 0: return "<g id=\"g" + n + "\" fill=\"#10" + std::to_string(i % 90 + 10) + "c0\" transform=\"translate(" + n + " 1)\"><path d=\"M 0 0 L 4 0 4 4 Z\"/><rect width=\"2\" height=\"3\" style=\"fill:red\"/></g>";
    case 1: return "<path id=\"p" + n + "\" d=\"M 0 0 C 1 2 3 4 " + n + " 6 L 7\"/>";
    case 2: return "<polygon points=\"0 0 5 0 5 5 1\"/>";
    case 3: return "<rect x=\"2\" y=\"3\" width=\"5mm\" height=\"10%\" rx=\"1\" transform=\"rotate(" + n + ")\"/>";
    case 4: return "<g visibility=\"hidden\"><circle r=\"3\"/><circle r=\"4\" visibility=\"visible\" stroke=\"blue\"/></g>";
    case 5: return "<ellipse rx=\"3\" ry=\"1\" transform=\"bogus(1)\"/>";
    case 6: return "<svg x=\"5\" width=\"20\" height=\"10\" viewBox=\"0 0 40 20\"><line x1=\"0\" y1=\"0\" x2=\"50%\" y2=\"1em\"/></svg>";
    case 7: return "<switch><path systemLanguage=\"de\" d=\"M 0 0 L 1 1\"/><path d=\"M 1 1 L 2 " + n + "\"/></switch>";
    case 8: return "<path display=\"none\" d=\"M 0 0 L 9 9\"/><text x=\"1\" y=\"2\">t</text>";
    default: return "<path d=\"M 0 0 L 3 3 Q 1\" fill-rule=\"evenodd\"/><path font-size=\"-2\" d=\"M 0 0 h 2 v 2\"/>";
  }
}

// The first core of a set, alone.
cpu_set_t FirstCoreOf(const cpu_set_t& all) {
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &one);
      break;
    }
  }
  return one;
}

// The children of a large container are built in runs on several cores: the items, their order
// and every repair (once per line and reason, also across runs) are those of one core.
TEST(ParallelPaths, ElementsBuiltInRunsAreThoseOfOneCore) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one = FirstCoreOf(all);
  // Each child on a line of its own, and all on one line, where repairs of the same reason in
  // different runs are one repair.
  for (const char* separator : {"\n", ""}) {
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
                       "width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\"><style>rect { stroke: green }</style>\n"
                       "<g inkscape:groupmode=\"layer\" id=\"layer\">\n";
    for (std::size_t i = 0; i < 6000; ++i) text += Element(i) + separator;
    text += "</g>\n</svg>\n";
    std::vector<std::string> descriptions;
    for (const cpu_set_t* set : {&one, &all}) {
      ASSERT_EQ(sched_setaffinity(0, sizeof *set, set), 0);
      TSvgLoadResult result;
      auto document = TSvgDocument::OpenText("runs.svg", text, result);
      sched_setaffinity(0, sizeof all, &all);
      ASSERT_TRUE(result) << result.Description();
      std::ostringstream out;
      out.precision(17);
      for (const TSvgWarning& w : document->Warnings()) out << w.Line << ": " << w.Reason << '\n';
      for (const auto& item : document->Selection()) svgtest::Describe(*item, out);
      descriptions.push_back(out.str());
    }
    EXPECT_GT(descriptions[0].size(), 100000u);
    EXPECT_TRUE(descriptions[0] == descriptions[1]) << separator;
  }
}

}  // namespace

namespace {

// A sheet of many rows, one a line (row i on line i + 4), with a style sheet before the rows,
// one among them, an id with a character reference and an id that every row repeats; extra
// is put into row `at`.
std::string ScanSheet(std::size_t at, const std::string& extra) {
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
                     "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">\n<style>.c { fill: #ff0000 }</style>\n"
                     "<g inkscape:groupmode=\"layer\" id=\"layer\">\n";
  for (std::size_t i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(i);
    const std::string id = i == 1700 ? "&#x41;lpha" : "p" + n;
    text += "<g id=\"row" + n + "\">" + (i == 1500 ? "<style>.c { fill: #00ff00 }</style>" : "") + "<path id=\"" + id +
            "\" class=\"c\" d=\"M 0 0 L " + n + " 1\"/><path id=\"dup\" d=\"M 0 0 L 1 " + n + "\"/>" +
            (i == at ? extra : "") + "</g>\n";
  }
  return text + "</g>\n</svg>\n";
}

// A large tree is scanned in pieces on several cores: its ids, style sheets and refusals are
// those of one scan in document order.
TEST(ParallelPaths, TheTreeScannedInPiecesIsTheTreeInOrder) {
  constexpr double k = 72.0 / 25.4;
  TSvgLoadResult result;
  auto document = TSvgDocument::OpenText("rows.svg", ScanSheet(0, ""), result);
  ASSERT_TRUE(result) << result.Description();
  // The first element with an id is the one it names.
  auto points = PointsOf(*document, "dup");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].Anchor, (ai::TPointArray{1 * k, (100 - 0) * k}));
  points = PointsOf(*document, "Alpha");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].Anchor, (ai::TPointArray{1700 * k, (100 - 1) * k}));
  // The later style sheet wins over the earlier one.
  ASSERT_TRUE(document->SelectIds({"p5"}));
  const ai::Color fill = document->Selection().front()->FillColor();
  EXPECT_EQ(fill.Red(), 0.0);
  EXPECT_EQ(fill.Green(), 255.0);

  // Nesting too deep is refused at the first place in document order.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<g>";
  deep += "<path d=\"M 0 0 L 1 1\"/>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  std::string text = ScanSheet(1200, deep);
  const std::size_t later = text.find("<g id=\"row1800\">");
  text.insert(later + 16, deep);
  EXPECT_FALSE(TSvgDocument::OpenText("rows.svg", text, result));
  EXPECT_EQ(result.Status, TSvgStatus::LimitExceeded);
  EXPECT_EQ(result.Line, 1200 + 4);
  EXPECT_EQ(result.Reason, "elements nested deeper than 256 levels");
}

}  // namespace

namespace {

// Everything a reader reads of a document: repairs, items (or the refusal), the items the ids
// select.
std::string ReadAll(const std::shared_ptr<TSvgDocument>& document, const TSvgLoadResult& result,
                    const std::vector<std::string>& ids) {
  std::ostringstream out;
  out.precision(17);
  out << static_cast<int>(result.Status) << ' ' << result.Line << ' ' << result.Reason << '\n';
  if (!document) return out.str();
  for (const TSvgWarning& w : document->Warnings()) out << w.Line << ": " << w.Reason << '\n';
  document->PrepareSelectionReading();
  for (const auto& item : document->Selection()) svgtest::Describe(*item, out);
  for (const std::string& id : ids) {
    const TSvgLoadResult selected = document->SelectIds({id});
    out << id << ' ' << selected.Line << ' ' << selected.Reason << '\n';
    if (!selected) continue;
    for (const auto& item : document->Selection()) svgtest::Describe(*item, out);
  }
  return out.str();
}

// A reader's open gives back the file's text behind its walk, in runs on several cores and on
// one: what it reads, repairs, selects by id and refuses is what an ordinary open gives, and
// what it gives back is never read again (its pages would fault).
TEST(ParallelPaths, AReadersOpenFreesTheTextAndReadsAsAnOrdinaryOpen) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one = FirstCoreOf(all);
  std::string mixed = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
                      "width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\"><style>rect { stroke: green }</style>\n"
                      "<g inkscape:groupmode=\"layer\" id=\"layer\">\n";
  for (std::size_t i = 0; i < 8000; ++i) mixed += Element(i) + "\n";
  mixed += "</g>\n<text id=\"last\" x=\"4\" y=\"5\">t</text></svg>\n";
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<g>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  std::string tooDeep = ScanSheet(0, "");
  tooDeep.insert(tooDeep.find("<g id=\"row1800\">") + 16, deep);
  const std::vector<std::pair<std::string, std::vector<std::string>>> sheets{
      {mixed, {"g10", "p7991", "last", "none"}},
      {ScanSheet(0, ""), {"dup", "Alpha", "p5", "row7"}},
      {tooDeep, {}},
      {Sheet(12000, 9000, "M 0 0 L 5 5 L 7"), {"p9000", "p3"}},
      {Sheet(12000, 9000, "M 0 0 L 1e11 0"), {}},
      {Sheet(12000, 11990, "M 0 0 L 1e11 0") + "<!-- " + std::string(300000, 'x') + " -->", {}},
  };
  const vexa::test::TTestFolder folder;
  const std::string file = folder / "reading-open.svg";
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    SCOPED_TRACE(s);
    const auto& [text, ids] = sheets[s];
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    TSvgLoadResult result;
    auto ordinary = TSvgDocument::Open(file, result);
    const std::string plain = ReadAll(ordinary, result, {});
    const std::string want = ReadAll(ordinary, result, ids);
    EXPECT_GT(want.size(), s == 0 ? 100000u : 10u);
    for (const cpu_set_t* set : {&one, &all}) {
      ASSERT_EQ(sched_setaffinity(0, sizeof *set, set), 0);
      auto reader = TSvgDocument::Open(file, result, kMaxSvgFileBytes, TSvgOpenFor::ReadingById);
      sched_setaffinity(0, sizeof all, &all);
      EXPECT_TRUE(ReadAll(reader, result, ids) == want) << (set == &one ? "one core" : "all cores");
      if (!reader) continue;
      EXPECT_THROW(reader->Text(), ai::AutomationError);
      const std::string read = ReadAll(reader, result, {});
      reader->KeepReadingOnly();
      EXPECT_TRUE(ReadAll(reader, result, {}) == read);
    }
    // Reading without ids keeps none: the look-ups refuse.
    auto reader = TSvgDocument::Open(file, result, kMaxSvgFileBytes, TSvgOpenFor::Reading);
    EXPECT_TRUE(ReadAll(reader, result, {}) == plain);
    if (reader) {
      EXPECT_EQ(reader->SelectIds({"p3"}).Reason, "the document is open for reading only");
    }
  }
}

}  // namespace
