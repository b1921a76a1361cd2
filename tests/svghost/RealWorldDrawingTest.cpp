// Drawings as editors write them, read through `vexa info` (and its --job report of what will
// be cut): items beside layers, percentage sizes, CSS units and transforms, entities,
// namespaces, degenerate subpaths, the repairs SVG's error rules make, and file checks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SvgTestSupport.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using TRun = vexa::test::TProgramRun;

const fs::path Root = fs::temp_directory_path() / ("vexa-realworld-root-" + std::to_string(::getpid()));

// Removes the root folder the runs create once the tests are done.
class TRootCleanup : public testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
};
const testing::Environment* const RootCleanup = testing::AddGlobalTestEnvironment(new TRootCleanup);

std::string Fixture(const std::string& name) { return svgtest::DataPath("realworld/" + name); }

TRun Info(const std::string& file, bool job = false) {
  std::vector<std::string> args{"info", file};
  if (job) args.push_back("--job");
  return vexa::test::RunProgram(VEXA_EXE, args, {{"VEXA_ROOT", Root.string()}});
}

// What vexa info printed after the "document" line.
std::string Listing(const TRun& run) {
  const std::size_t end = run.Out.find('\n');
  return end == std::string::npos ? run.Out : run.Out.substr(end + 1);
}

// The warnings the run printed: "warning: FILE:LINE: reason" lines, the first with the
// console's prefix.
std::string Warnings(const std::string& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += (text.empty() ? "Vexa: warning: " : "warning: ") + fs::absolute(file).lexically_normal().string() + ":" + line + "\n";
  }
  return text;
}

struct TDrawing {
  const char* File;
  std::string Listing;
  std::vector<std::string> Warnings;
};

TEST(RealWorldDrawing, ItemsSizesUnitsTransformsEntitiesAndNamespaces) {
  const TDrawing drawings[] = {
      // A logo beside the layers is cut with what lies in them.
      {"beside_layers.svg",
       "page width=100.000 height=100.000 mm, 2 selected items\n"
       "path \"inside\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=90.000 width=20.000 height=20.000\n"
       "path \"logo\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=50.000 top=40.000 width=30.000 height=10.000\n",
       {}},
      // A percentage side follows from the other and the viewBox's aspect ratio.
      {"percent_a4.svg",
       "page width=210.021 height=297.000 mm, 1 selected item\n"
       "path \"page\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=0.000 top=297.000 width=210.021 height=297.000\n",
       {}},
      {"percent_wide.svg",
       "page width=200.000 height=100.000 mm, 1 selected item\n"
       "path \"page\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=0.000 top=100.000 width=200.000 height=100.000\n",
       {}},
      // Both sides percentages: the viewBox at 96 px per inch.
      {"percent_both.svg",
       "page width=25.400 height=12.700 mm, 1 selected item\n"
       "path \"page\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=0.000 top=12.700 width=25.400 height=12.700\n",
       {}},
      // One user unit is 1 mm; the group's font is 20, the root's 10. em 20, ex and ch 10,
      // rem 10, 40q = 10 mm = 37.795 px, 5vw of a 100 mm page = 18.898 px, 10vmin = 37.795 px.
      // Lengths that cannot be read take their initial value; a rect of width 0 draws nothing.
      {"units.svg",
       "page width=100.000 height=100.000 mm, 1 selected item\n"
       "group \"\" items=4 fill=rgb(0,0,0) stroke=none bounds(mm) left=0.000 top=90.000 width=40.000 height=70.000\n"
       "  path \"em\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=20.000 top=90.000 width=20.000 height=10.000\n"
       "  path \"ch\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=62.205 width=18.898 height=37.795\n"
       "  path \"furlong\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=0.000 top=50.000 width=10.000 height=10.000\n"
       "  path \"inherit\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=0.000 top=30.000 width=10.000 height=10.000\n",
       {"5: attribute x \"1furlong\": unknown unit \"furlong\"; ignored",
        "6: attribute x \"inherit\": not a length: \"inherit\"; ignored",
        "7: attribute width \"44mmx\": unknown unit \"mmx\"; ignored"}},
      // rotate(45) about 50 50; scale(2) in style doubles a 20 mm square; a style sheet's
      // transform wins over the attribute; rotate(0.5turn) about the centre of the viewport;
      // rotate(90) about its bottom right corner; rotate(90deg) about the centre of the
      // rect's own box (transform-box: fill-box).
      {"transforms_css.svg",
       "page width=100.000 height=100.000 mm, 6 selected items\n"
       "path \"turned\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=35.858 top=64.142 width=28.284 height=28.284\n"
       "path \"doubled\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=20.000 top=80.000 width=40.000 height=40.000\n"
       "path \"moved\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=75.000 top=90.000 width=10.000 height=10.000\n"
       "path \"centred\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=90.000 top=10.000 width=10.000 height=10.000\n"
       "path \"corner\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=195.000 top=100.000 width=5.000 height=10.000\n"
       "path \"spun\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=65.000 top=45.000 width=10.000 height=20.000\n",
       {}},
      // Markup and text from internal entities, the namespace too; an external entity is
      // never read.
      {"entities.svg",
       "page width=100.000 height=100.000 mm, 3 selected items\n"
       "path \"fromEntity\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=90.000 width=30.000 height=20.000\n"
       "path \"textEntity\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=50.000 top=50.000 width=40.000 height=10.000\n"
       "text \"external\" fill=rgb(0,0,0) stroke=none bounds(mm) left=5.000 top=5.000 width=0.000 height=0.000\n",
       {"8: the external entity \"secret\" is not read"}},
      // Prefixed SVG elements under another default namespace; the other namespace's
      // elements are not items.
      {"namespaces.svg",
       "page width=100.000 height=100.000 mm, 2 selected items\n"
       "group \"svgGroup\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=90.000 width=20.000 height=20.000\n"
       "  path \"prefixed\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=90.000 width=20.000 height=20.000\n"
       "path \"plain\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=60.000 top=90.000 width=10.000 height=10.000\n",
       {}},
      // Prefixed markup from an entity is SVG where the reference stands, also when an
      // element below the root declares a namespace.
      {"entity_prefixed.svg",
       "page width=100.000 height=100.000 mm, 1 selected item\n"
       "group \"holder\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=90.000 width=30.000 height=20.000\n"
       "  path \"badge\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=90.000 width=30.000 height=20.000\n",
       {}},
      // Each copy of a <use> measures em against its own font size and percentages against
      // its own viewport; the width and height of a <use> size the <svg> it shows.
      {"use_context.svg",
       "page width=100.000 height=100.000 mm, 4 selected items\n"
       "group \"small\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=5.000 top=90.000 width=5.000 height=10.000\n"
       "  path \"tile\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=5.000 top=90.000 width=5.000 height=10.000\n"
       "group \"large\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=20.000 top=90.000 width=20.000 height=10.000\n"
       "  path \"tile\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=20.000 top=90.000 width=20.000 height=10.000\n"
       "group \"half\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=55.000 top=45.000 width=5.000 height=5.000\n"
       "  group \"inner\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=55.000 top=45.000 width=5.000 height=5.000\n"
       "    path \"tile\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=55.000 top=45.000 width=5.000 height=5.000\n"
       "group \"sized\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=40.000 width=20.000 height=10.000\n"
       "  group \"frame\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=40.000 width=20.000 height=10.000\n"
       "    path \"pane\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=40.000 width=20.000 height=10.000\n",
       {}},
      // Points that differ only by the rounding of relative coordinates are one place: the
      // arc back to its start draws nothing, the line back to its start is no knife plunge,
      // the last point on the first is merged into it.
      {"near_points.svg",
       "page width=100.000 height=100.000 mm, 3 selected items\n"
       "path \"arc\" points=2 open fill=rgb(0,0,0) stroke=none bounds(mm) left=41.831 top=50.000 width=8.169 height=4.278\n"
       "path \"plunge\" points=2 open fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=90.000 width=10.000 height=10.000\n"
       "path \"closing\" points=3 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=41.831 top=45.722 width=18.169 height=15.722\n",
       {}},
      // Path data kept up to its first error, an odd points list without its last number, a
      // <use> on a cycle and an element with an unreadable transform not drawn; !important
      // in a style sheet wins over a later normal declaration.
      {"repairs.svg",
       "page width=100.000 height=100.000 mm, 4 selected items\n"
       "path \"arcflag\" points=2 open fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=90.000 width=10.000 height=0.000\n"
       "path \"odd\" points=3 open fill=none stroke=rgb(0,0,0) bounds(mm) left=0.000 top=100.000 width=10.000 height=10.000\n"
       "group \"cycle\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=0.000 top=100.000 width=1.000 height=1.000\n"
       "  group \"a\" items=1 fill=rgb(0,0,0) stroke=none bounds(mm) left=0.000 top=100.000 width=1.000 height=1.000\n"
       "    path \"ra\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=0.000 top=100.000 width=1.000 height=1.000\n"
       "path \"imp\" points=4 closed fill=rgb(255,0,0) stroke=rgb(0,128,0) bounds(mm) left=40.000 top=60.000 width=10.000 height=10.000\n",
       {"3: broken path data at character 25: an arc flag must be 0 or 1; drawn up to there",
        "4: odd number of coordinates in the points list; the last is dropped",
        "2: <use> of \"b\" lies on a cycle of references; not drawn",
        "6: transform \"spin(3)\": unknown transform 'spin' with 1 arguments; the element is not drawn"}},
  };
  for (const TDrawing& d : drawings) {
    SCOPED_TRACE(d.File);
    const TRun run = Info(Fixture(d.File));
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(Listing(run), d.Listing);
    EXPECT_EQ(run.Err, Warnings(Fixture(d.File), d.Warnings));
  }
}

TEST(RealWorldDrawing, WhatDrawsNothingIsNotCut) {
  // Zero-length subpaths would be knife plunges: dropped like a lone moveto. A loop whose
  // anchors meet but whose handles do not is kept.
  TRun run = Info(Fixture("zero_length.svg"), true);
  ASSERT_EQ(run.Code, 0) << run.Err;
  for (const char* line : {
           "page width=100.000 height=100.000 mm, 2 selected items\n",
           "path \"nicks\" points=4 closed fill=rgb(0,0,0) stroke=none bounds(mm) left=10.000 top=90.000 width=20.000 height=20.000\n",
           "path \"loop\" points=1 closed",
           "  shapes: 2, subpaths: 2, nodes: 7, not curves: 0\n",
           "  record 1: colour 0x00000000, nodes 13, points 5, box left 10.0000 right 30.0000 bottom 70.0000 top 90.0000 mm\n",
           "  record 2: colour 0x00000000, nodes 4, points 34, box left 70.0000 right 84.9853 bottom 21.112",
       }) {
    EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;
  }
  // display="none" on the root hides everything, a child's display notwithstanding.
  run = Info(Fixture("hidden_root.svg"), true);
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("0 selected items\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  records: 0, nodes: 0, points: 0\n"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Err, "Vexa: Select objects!\n");
}

// vexa cut with the file plotter and a plain profile of the cut fixtures.
TRun Cut(const std::string& file) {
  const fs::path root = Root / "cut";
  const fs::path plot = root / "ini" / "AI" / "Plot";
  fs::create_directories(plot);
  for (const char* f : {"DARED4.ini", "RIVOPROFILESR4.ini"}) {
    fs::copy_file(fs::path(VEXA_TEST_DATA_DIR) / "plot" / "cut_root" / "ini" / "AI" / "Plot" / f, plot / f,
                  fs::copy_options::overwrite_existing);
  }
  return vexa::test::RunProgram(VEXA_EXE, {"cut", file, "--plotter", "FILE", "--profile", "Plain"},
                                {{"VEXA_ROOT", root.string()}});
}

TEST(RealWorldDrawing, CutMessages) {
  // A hidden root: nothing to cut, said once.
  TRun run = Cut(Fixture("hidden_root.svg"));
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Err, "Vexa: Select objects!\n");
  EXPECT_EQ(run.Out, "");
  // What is not a curve is counted and listed with its kind and name; the square is cut.
  run = Cut(Fixture("not_curves.svg"));
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Err,
            "Vexa: Lost object not in curves: 3\n"
            "vexa: not cut: text \"label\"\n"
            "vexa: not cut: image \"photo\"\n"
            "vexa: not cut: other \"fo\"\n");
  EXPECT_NE(run.Out.find("Cut length: 80.000 mm\n"), std::string::npos) << run.Out;
}

TEST(RealWorldDrawing, AStrayMovetoLeavesEstimateAndWeedAsIfItWereAbsent) {
  const fs::path dir = Root / "stray";
  fs::create_directories(dir);
  const auto run = [&](std::vector<std::string> args) {
    return vexa::test::RunProgram(VEXA_EXE, args, {{"VEXA_ROOT", Root.string()}});
  };
  const TRun plain = run({"estimate", Fixture("weed_sheet.svg")});
  const TRun stray = run({"estimate", Fixture("weed_sheet_moveto.svg")});
  ASSERT_EQ(plain.Code, 0) << plain.Err;
  ASSERT_EQ(stray.Code, 0) << stray.Err;
  EXPECT_NE(plain.Out.find("Bound box area (mm2): 1400"), std::string::npos) << plain.Out;
  EXPECT_EQ(stray.Out, plain.Out);

  for (const char* kind : {"--lines", "--boxes"}) {
    SCOPED_TRACE(kind);
    const fs::path plainOut = dir / "plain.svg", strayOut = dir / "stray.svg";
    ASSERT_EQ(run({"weed", Fixture("weed_sheet.svg"), kind, "-o", plainOut.string()}).Code, 0);
    const TRun weeded = run({"weed", Fixture("weed_sheet_moveto.svg"), kind, "-o", strayOut.string()});
    ASSERT_EQ(weeded.Code, 0) << weeded.Err;
    // The same weeding, in a document that still holds the stray path.
    std::string withStray = vexa::test::ReadWholeFile(strayOut);
    const std::string strayLine = "  <path id=\"stray\" d=\"M 0 0 m 5 5\"/>\n";
    const std::size_t at = withStray.find(strayLine);
    ASSERT_NE(at, std::string::npos);
    withStray.erase(at, strayLine.size());
    EXPECT_EQ(withStray, vexa::test::ReadWholeFile(plainOut));
    EXPECT_GT(withStray.size(), vexa::test::ReadWholeFile(Fixture("weed_sheet.svg")).size());
  }
  fs::remove_all(dir);
}

TEST(RealWorldDrawing, SavingKeepsTheTextAsRead) {
  // Parsed in place, saved from the tree: entities, doctype, prefixes and white space come
  // back byte for byte.
  const fs::path dir = Root / "saved";
  fs::create_directories(dir);
  for (const char* name : {"entities.svg", "namespaces.svg", "repairs.svg", "units.svg", "zero_length.svg"}) {
    SCOPED_TRACE(name);
    auto document = svgtest::OpenFile(Fixture(name));
    ASSERT_TRUE(document);
    std::string reason;
    const fs::path copy = dir / name;
    ASSERT_TRUE(document->Save(reason, copy.string())) << reason;
    EXPECT_EQ(vexa::test::ReadWholeFile(copy), vexa::test::ReadWholeFile(Fixture(name)));
  }
  fs::remove_all(dir);
}

TEST(RealWorldDrawing, OnlyRegularFilesOfBoundedSizeAreRead) {
  const fs::path dir = Root / "files";
  fs::create_directories(dir);
  const fs::path fifo = dir / "pipe.svg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string File;
    const char* Reason;
  } cases[] = {
      {"/dev/zero", "/dev/zero: is not a regular file"},
      {fifo.string(), "pipe.svg: is not a regular file"},
      {dir.string(), "files: is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const TRun run = Info(c.File);
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << run.Err;
  }
  // The limit is named in the message.
  vexa::svg::TSvgLoadResult result;
  EXPECT_FALSE(vexa::svg::TSvgDocument::Open(Fixture("beside_layers.svg"), result, 100));
  EXPECT_EQ(result.Status, vexa::svg::TSvgStatus::FileError);
  EXPECT_EQ(result.Reason, "is larger than the limit of 100 bytes");
  EXPECT_TRUE(vexa::svg::TSvgDocument::Open(Fixture("beside_layers.svg"), result, 1024));
  EXPECT_EQ(vexa::svg::SizeText(vexa::svg::kMaxSvgFileBytes), "2 GB");
  fs::remove_all(dir);
}

}  // namespace
