// vexa weed end to end: the built program on SVG fixtures, the written document opened again.
#if defined(VEXA_PROGRAM) && defined(VEXA_HAVE_SVGHOST)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "geometry/ShapesClass.h"
#include "host/CollectorForm.h"
#include "host/SelectionCollector.h"
#include "svghost/SvgDocument.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace vexa {
namespace {

using TRun = test::TProgramRun;
using test::ReadWholeFile;

// Runs the built program as a separate process on SVG files and judges it by exit code, printed
// text and the document left on disk. The tests pass their arguments through Vexa and keep their
// output in a directory of their own, FDir. Where a written document matters, Collect opens it
// again and turns its items into shapes, so the checks see what was really saved. Items come back
// in document order, the input's own first and the added ones after them, which is why results are
// picked by index.
std::string Fixture(const std::string& name) { return std::string(VEXA_TEST_DATA_DIR) + "/tools/" + name; }

class WeedCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time in separate
    // directories; the remove_all below clears what an earlier process with the same id may have
    // left.
    FDir = fs::temp_directory_path() / ("vexa-weed-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override {
    // The error_code overloads do not throw, so a cleanup that fails cannot turn a finished test
    // into a failure. Owner rights come back first, because entries cannot be removed from a
    // directory without write permission.
    std::error_code ec;
    fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(FDir, ec);
  }

  TRun Vexa(const std::vector<std::string>& args) {
    // The root lies inside FDir, so repeated runs in one test share it and TearDown removes it
    // with the rest.
    return test::RunProgram(VEXA_PROGRAM, args, {{"VEXA_ROOT", (FDir / "root").string()}});
  }

  // The document's items as the selection collector reads them (mm, y up).
  static void Collect(const fs::path& file, TVexaShapes& shapes) {
    // A failed ASSERT returns from Collect alone, not from the calling test. The shapes then stay
    // empty, and the caller's check of ShapeCount stops it before it indexes into them.
    svg::TSvgLoadResult result;
    auto doc = svg::TSvgDocument::Open(file.string(), result);
    ASSERT_TRUE(doc) << result.Description();
    auto app = std::make_shared<svg::TSvgApplication>();
    app->SetActiveDocument(doc);
    // The collector takes no application argument, so the document reaches it through this global;
    // it is set back to null below so that nothing outlives the call.
    SetHostApplication(app);
    CollectShapesWithoutWindow(shapes);
    SetHostApplication(nullptr);
  }

  fs::path FDir;
};

// Direction counts: a line with its two ends swapped fails. The tolerance leaves room for
// coordinates that went through SVG text.
void ExpectLine(TVexaOnePath& p, double x1, double y1, double x2, double y2) {
  ASSERT_EQ(p.SegmentCount(), 1);
  const TVexaOneSegment& s = *p.Segments(0);
  EXPECT_NEAR(s.StartNode().X, x1, 1e-6);
  EXPECT_NEAR(s.StartNode().Y, y1, 1e-6);
  EXPECT_NEAR(s.EndNode().X, x2, 1e-6);
  EXPECT_NEAR(s.EndNode().Y, y2, 1e-6);
}

TEST_F(WeedCommand, LinesAreWrittenRedIntoTheOutputDocument) {
  const std::string input = Fixture("weed_squares.svg");
  const std::string original = ReadWholeFile(input);
  const fs::path out = FDir / "out.svg";
  const TRun run = Vexa({"weed", input, "--lines", "--margins", "5", "-o", out.string()});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "Weeding lines: 4\nSaved: " + out.string() + "\n");
  // With -o the result goes to the other file and the input must stay byte for byte as it was.
  EXPECT_EQ(ReadWholeFile(input), original);

  TVexaShapes shapes;
  Collect(out, shapes);
  ASSERT_EQ(shapes.ShapeCount(), 2);
  TVexaOneShape& lines = *shapes.Shapes(1);
  EXPECT_EQ(lines.Color().Outline, 255);
  EXPECT_EQ(lines.Color().Fill, -1);
  TVexaOneCurve& c = *lines.Curve();
  ASSERT_EQ(c.PathCount(), 4);
  // With 5 mm margins the frame reaches from -5 to 45. Lines to the right keep 0.01 off both ends
  // (10.01 to 14.99 in the gap 10..15); the line to the left frame edge comes last and keeps 0.02.
  ExpectLine(*c.Paths(0), 10.01, 5, 14.99, 5);
  ExpectLine(*c.Paths(1), 25.01, 5, 29.99, 5);
  ExpectLine(*c.Paths(2), 40.01, 5, 44.99, 5);
  ExpectLine(*c.Paths(3), -0.02, 5, -4.98, 5);
}

TEST_F(WeedCommand, SeparatorsFrameAndBoxes) {
  const std::string input = Fixture("weed_grid.svg");
  {
    const fs::path out = FDir / "lines.svg";
    // Margins of 2 around items spanning 10..40 put the frame at 8..42, which is where both
    // separators begin and end; they lie midway in the gap 20..30, at 25.
    const TRun run = Vexa({"weed", input, "--select", "a,b,c,d", "--lines", "--margins", "2", "--separators", "both",
                           "--bound-box", "-o", out.string()});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("Bound box: 4 lines\nSeparators: 2\n"), std::string::npos) << run.Out;
    TVexaShapes shapes;
    Collect(out, shapes);
    // Five items of the fixture, then the lines, the frame and the separators.
    ASSERT_EQ(shapes.ShapeCount(), 8);
    EXPECT_EQ(shapes.Shapes(5)->Color().Outline, 255);
    EXPECT_EQ(shapes.Shapes(6)->Color().Outline, 255);
    EXPECT_EQ(shapes.Shapes(6)->Curve()->PathCount(), 4);
    TVexaOneShape& separators = *shapes.Shapes(7);
    EXPECT_EQ(separators.Color().Outline, 65280);
    ASSERT_EQ(separators.Curve()->PathCount(), 2);
    // Rows 10 mm apart at y 10..20 and 30..40 (page 100 mm high); columns at x 10..20 and 30..40.
    ExpectLine(*separators.Curve()->Paths(0), 8, 25, 42, 25);
    ExpectLine(*separators.Curve()->Paths(1), 25, 8, 25, 42);
  }
  {
    const fs::path out = FDir / "boxes.svg";
    // A width of 10 grows the squares sideways: 10..20 becomes 0..30 and 30..40 becomes 20..50,
    // which overlap and merge to 0..50. Heights stay as they are, so the two rows remain separate
    // boxes.
    const TRun run = Vexa({"weed", input, "--select", "a,b,c,d", "--boxes", "--box-width", "10", "-o", out.string()});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "Weeding boxes: 2\nSaved: " + out.string() + "\n");
    TVexaShapes shapes;
    Collect(out, shapes);
    ASSERT_EQ(shapes.ShapeCount(), 6);
    TVexaOneCurve& boxes = *shapes.Shapes(5)->Curve();
    ASSERT_EQ(boxes.PathCount(), 2);
    // The first box belongs to the upper row, y 30..40.
    const TRectDbl b = boxes.Paths(0)->BoundBox();
    EXPECT_NEAR(b.Left, 0, 1e-6);
    EXPECT_NEAR(b.Right, 50, 1e-6);
    EXPECT_NEAR(b.Bottom, 30, 1e-6);
    EXPECT_NEAR(b.Top, 40, 1e-6);
    EXPECT_EQ(shapes.Shapes(5)->Color().Outline, 255);
  }
}

TEST_F(WeedCommand, SavesInPlace) {
  const fs::path doc = FDir / "doc.svg";
  fs::copy_file(Fixture("weed_squares.svg"), doc);
  // No -o, so the program writes to its input; hence the copy instead of the fixture itself.
  const TRun run = Vexa({"weed", doc.string(), "--boxes", "--box-width", "3"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  TVexaShapes shapes;
  Collect(doc, shapes);
  ASSERT_EQ(shapes.ShapeCount(), 2);
  EXPECT_EQ(shapes.Shapes(1)->Curve()->PathCount(), 1);  // the grown boxes touch: one rectangle
}

TEST_F(WeedCommand, SavesThroughALinkToTheRealDocument) {
  fs::create_directories(FDir / "real");
  fs::create_directories(FDir / "links");
  fs::copy_file(Fixture("weed_squares.svg"), FDir / "real" / "doc.svg");
  const fs::path link = FDir / "links" / "doc.svg";
  // A relative target is resolved from the directory of the link, not from the working directory.
  fs::create_symlink("../real/doc.svg", link);
  const TRun run = Vexa({"weed", link.string(), "--boxes", "--box-width", "3"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("Saved: " + link.string()), std::string::npos) << run.Out;
  // Renaming onto the link's own name would have replaced the link with a plain file.
  EXPECT_TRUE(fs::is_symlink(link));
  TVexaShapes shapes;
  Collect(FDir / "real" / "doc.svg", shapes);
  EXPECT_EQ(shapes.ShapeCount(), 2);
  // Written beside the real document and renamed over it: nothing else appeared.
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir / "links"), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir / "real"), fs::directory_iterator()), 1);
}

TEST_F(WeedCommand, RefusedWithoutDamage) {
  const fs::path readOnly = FDir / "readonly.svg";
  fs::copy_file(Fixture("weed_squares.svg"), readOnly);
  ::chmod(readOnly.c_str(), 0444);
  const std::string original = ReadWholeFile(readOnly);
  const std::string squares = Fixture("weed_squares.svg");
  // New paths cannot be placed on the flat layer: the lines are computed but never saved.
  const fs::path flat = FDir / "flat.svg";
  fs::copy_file(Fixture("weed_flat_layer.svg"), flat);
  const std::string flatOriginal = ReadWholeFile(flat);
  // Code 2 goes with arguments that are refused, code 1 with runs that fail on a file or its
  // content. InErr is a part of the message, so the wording around it may change.
  const struct {
    std::vector<std::string> Args;
    int Code;
    const char* InErr;
  } cases[] = {
      {{"weed", readOnly.string(), "--lines"}, 1, "read-only"},
      {{"weed", squares, "--lines", "-o", (FDir / "missing" / "out.svg").string()}, 1, "does not exist"},
      {{"weed", Fixture("weed_empty.svg"), "--lines", "-o", (FDir / "e.svg").string()}, 1,
       "nothing to weed"},
      {{"weed", (FDir / "absent.svg").string(), "--lines"}, 1, "absent.svg"},
      {{"weed", squares, "--lines", "--boxes"}, 2, "one of --lines and --boxes"},
      {{"weed", squares}, 2, "one of --lines and --boxes"},
      {{"weed", squares, "--lines", "--margins", "2000"}, 2, "--margins"},
      {{"weed", squares, "--lines", "--shorter", "-11"}, 2, "--shorter"},
      {{"weed", squares, "--lines", "--direction", "diagonal"}, 2, "auto|horizontal|vertical"},
      {{"weed", squares, "--lines", "--separators", "some"}, 2, "no|horizontal|vertical|both"},
      {{"weed", squares, "--boxes", "--box-width", "-1"}, 2, "--box-width"},
      {{"weed", squares, "--lines", "-o"}, 2, "-o needs a file name"},
      {{"weed", flat.string(), "--lines"}, 1, "into the document: "},
      {{"weed", flat.string(), "--boxes", "-o", (FDir / "f.svg").string()}, 1, "nothing was saved"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.Args) line += a + " ";
    SCOPED_TRACE(line);
    const TRun run = Vexa(c.Args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_NE(run.Err.find(c.InErr), std::string::npos) << run.Err;
  }
  // Compared after the whole table has run, so damage done by any of the cases shows up here.
  EXPECT_EQ(ReadWholeFile(readOnly), original);
  EXPECT_EQ(ReadWholeFile(flat), flatOriginal);
  EXPECT_FALSE(fs::exists(FDir / "e.svg"));
  EXPECT_FALSE(fs::exists(FDir / "f.svg"));
  EXPECT_FALSE(fs::exists(FDir / "missing"));
  // Nothing but the two documents and the root folder were left behind.
  std::size_t entries = 0;
  // Each entry adds 0 or 1. A temporary file left behind by a failed save would raise the count
  // above the two copied documents.
  for (const auto& e : fs::directory_iterator(FDir)) entries += e.path().filename() != "root" && e.path().filename() != "stderr.txt";
  EXPECT_EQ(entries, 2u);
}

}  // namespace
}  // namespace vexa

#endif
