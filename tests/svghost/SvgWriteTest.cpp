// Writing through the automation interface: new paths and compound paths on the active layer,
// changes to existing items, and the atomic save that keeps the rest of the file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SvgTestSupport.h"

using namespace svgtest;
namespace fs = std::filesystem;

namespace {

constexpr double kPtPerMM = 72.0 / 25.4;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class SvgWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("vexa-svgwrite-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    FFile = (FDir / "doc.svg").string();
    fs::copy_file(DataPath("keep.svg"), FFile);
    ::chmod(FFile.c_str(), 0640);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::vector<std::string> DirEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(FDir)) names.push_back(e.path().filename().string());
    return names;
  }
  fs::path FDir;
  std::string FFile;
};

void AddPoint(ai::PathItem& path, ai::TPointArray anchor, ai::TPointArray left, ai::TPointArray right) {
  auto point = path.PathPoints()->Add();
  point->SetPointType(2);
  point->SetAnchor(anchor);
  point->SetLeftDirection(left);
  point->SetRightDirection(right);
}

TEST_F(SvgWrite, NewPathsGoOnTheActiveLayerAndSurviveReopening) {
  const std::string original = ReadAll(FFile);
  {
    auto document = OpenFile(FFile);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->Modified());
    auto layer = document->ActiveLayer();
    auto path = layer->AddPath();
    path->SetFilled(false);
    path->SetStroked(true);
    path->SetStrokeColor(ai::Color::MakeRGB(255, 0, 0));
    // A square of 10 mm with its last point on the first, written as an open path.
    const double s = 10 * kPtPerMM;
    const double x0 = 60 * kPtPerMM, y0 = 20 * kPtPerMM;
    AddPoint(*path, {x0, y0}, {x0, y0}, {x0, y0});
    AddPoint(*path, {x0 + s, y0}, {x0 + s, y0}, {x0 + s, y0 + s / 2});
    AddPoint(*path, {x0 + s, y0 + s}, {x0 + s / 2, y0 + s}, {x0 + s, y0 + s});
    AddPoint(*path, {x0, y0}, {x0, y0}, {x0, y0});

    auto compound = layer->AddCompoundPath();
    for (int k = 0; k < 2; ++k) {
      auto member = compound->PathItems()->Add();
      member->SetFilled(false);
      member->SetStroked(true);
      member->SetStrokeColor(ai::Color::MakeRGB(0, 0, 255));
      const double d = k * 5 * kPtPerMM;
      AddPoint(*member, {d, d}, {d, d}, {d, d});
      AddPoint(*member, {d + 1, d}, {d + 1, d}, {d + 1, d});
    }
    EXPECT_EQ(compound->PageItemType(), ai::aiCompoundPath);
    EXPECT_EQ(compound->PathItems()->Count(), 2);
    // Read back before saving, as the writer does.
    EXPECT_POINT(path->PathPoints()->Item(2)->Anchor(), x0 + s, y0);
    EXPECT_FALSE(path->Filled());
    EXPECT_TRUE(document->Modified());
    std::string reason;
    ASSERT_TRUE(document->Save(reason)) << reason;
    EXPECT_FALSE(document->Modified());
  }
  // No temporary file left, permissions kept.
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"doc.svg"});
  struct stat st{};
  ASSERT_EQ(::stat(FFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // Everything that was there is still there byte for byte: only the new elements were added.
  const std::string saved = ReadAll(FFile);
  const std::size_t at = saved.find("<path style=\"fill:none;stroke:#ff0000\"");
  ASSERT_NE(at, std::string::npos) << saved;
  const std::size_t end = saved.find("</g>", at);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(saved.substr(0, at) + saved.substr(end), original);

  auto reopened = OpenFile(FFile);
  ASSERT_TRUE(reopened);
  auto selection = reopened->Selection();
  ASSERT_EQ(selection.size(), 5u);  // square, box, text, the new path, the new compound path
  ai::PathItem& path = selection[3]->AsPath();
  EXPECT_FALSE(path.Filled());
  ASSERT_TRUE(path.Stroked());
  EXPECT_EQ(path.StrokeColor().Red(), 255);
  EXPECT_FALSE(path.Closed());
  ASSERT_EQ(path.PathPoints()->Count(), 4);
  const double s = 10 * kPtPerMM, x0 = 60 * kPtPerMM, y0 = 20 * kPtPerMM;
  auto p2 = path.PathPoints()->Item(2);
  const double tolerance = 1e-9;
  EXPECT_NEAR(p2->Anchor()[0], x0 + s, tolerance);
  EXPECT_NEAR(p2->Anchor()[1], y0, tolerance);
  EXPECT_NEAR(p2->RightDirection()[1], y0 + s / 2, tolerance);
  auto p3 = path.PathPoints()->Item(3);
  EXPECT_NEAR(p3->LeftDirection()[0], x0 + s / 2, tolerance);
  EXPECT_NEAR(path.PathPoints()->Item(4)->Anchor()[0], x0, tolerance);

  ASSERT_EQ(selection[4]->PageItemType(), ai::aiCompoundPath);
  auto members = selection[4]->AsCompoundPath().PathItems();
  ASSERT_EQ(members->Count(), 2);
  EXPECT_NEAR(members->Item(2)->AsPath().PathPoints()->Item(1)->Anchor()[0], 5 * kPtPerMM, tolerance);
  EXPECT_NEAR(members->Item(2)->AsPath().PathPoints()->Item(2)->Anchor()[1], 5 * kPtPerMM, tolerance);
  EXPECT_EQ(members->Item(1)->AsPath().StrokeColor().Blue(), 255);
}

TEST_F(SvgWrite, ChangedExistingItemsAreWrittenBack) {
  {
    auto document = OpenFile(FFile);
    ASSERT_TRUE(document);
    auto squareItem = ById(*document, "square");
    ai::PathItem& square = squareItem->AsPath();
    auto first = square.PathPoints()->Item(1);
    const ai::TPointArray a = first->Anchor();
    first->SetAnchor({a[0] - kPtPerMM, a[1]});
    first->SetLeftDirection({a[0] - kPtPerMM, a[1]});
    first->SetRightDirection({a[0] - kPtPerMM, a[1]});
    square.SetStrokeColor(ai::Color::MakeCMYK(0, 100, 0, 0));
    auto boxItem = ById(*document, "box");
    ai::PathItem& box = boxItem->AsPath();
    auto corner = box.PathPoints()->Item(1);
    corner->SetAnchor({0, 0});
    corner->SetLeftDirection({0, 0});
    corner->SetRightDirection({0, 0});
    EXPECT_THROW(box.SetStrokeColor(ai::Color::MakeOther()), ai::AutomationError);
    EXPECT_THROW(first->SetAnchor({std::nan(""), 0.0}), ai::AutomationError);
    std::string reason;
    ASSERT_TRUE(document->Save(reason)) << reason;
  }
  const std::string saved = ReadAll(FFile);
  EXPECT_NE(saved.find("d=\"M 9 10 L 20 10 L 20 20 L 10 20 Z\" style=\"fill:#00ff00;opacity:0.5;stroke:device-cmyk(0 1 0 0)\""),
            std::string::npos) << saved;
  // A changed rectangle becomes a path.
  EXPECT_NE(saved.find("<path id=\"box\" d=\"M 0 100 L 40 30 L 40 40 L 30 40 Z\"/>"), std::string::npos) << saved;
  auto reopened = OpenFile(FFile);
  ASSERT_TRUE(reopened);
  auto square = ById(*reopened, "square");
  EXPECT_NEAR(square->AsPath().PathPoints()->Item(1)->Anchor()[0], 9 * kPtPerMM, 1e-9);
  EXPECT_NEAR(square->StrokeColor().Magenta(), 100, 1e-12);
}

TEST_F(SvgWrite, FailedSaveLeavesTheFileAlone) {
  const std::string original = ReadAll(FFile);
  auto document = OpenFile(FFile);
  ASSERT_TRUE(document);
  document->ActiveLayer()->AddPath()->PathPoints()->Add();
  std::string reason;
  EXPECT_FALSE(document->Save(reason, (FDir / "missing" / "doc.svg").string()));
  EXPECT_NE(reason.find("cannot create a temporary file"), std::string::npos) << reason;
  EXPECT_EQ(ReadAll(FFile), original);
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"doc.svg"});

  // Renaming over a read-only file would bypass its protection: the save refuses it.
  ::chmod(FFile.c_str(), 0444);
  EXPECT_FALSE(document->Save(reason));
  EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
  EXPECT_EQ(ReadAll(FFile), original);
  ::chmod(FFile.c_str(), 0644);
}

TEST_F(SvgWrite, ActiveLayerTransformIsUndoneWhenWriting) {
  {
    auto document = OpenFile(FFile);
    ASSERT_TRUE(document);
    // The active layer "cut" is translated by 50 and scaled by 2 (user units of 1 mm).
    auto path = document->ActiveLayer()->AddPath();
    AddPoint(*path, {60 * kPtPerMM, 90 * kPtPerMM}, {60 * kPtPerMM, 90 * kPtPerMM}, {60 * kPtPerMM, 90 * kPtPerMM});
    std::string reason;
    ASSERT_TRUE(document->Save(reason)) << reason;
  }
  const std::string saved = ReadAll(FFile);
  // x: (60 - 50) / 2 = 5; y: (100 - 90) / 2 = 5, up to the rounding of the mapping.
  const std::size_t at = saved.find("d=\"M ");
  ASSERT_NE(at, std::string::npos);
  const std::size_t start = saved.rfind("<path", saved.find("stroke:#000000"));
  ASSERT_NE(start, std::string::npos);
  double x = 0, y = 0;
  ASSERT_EQ(std::sscanf(saved.c_str() + saved.find("d=\"M ", start), "d=\"M %lf %lf", &x, &y), 2);
  EXPECT_NEAR(x, 5, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);
}

TEST_F(SvgWrite, UnreadableDocumentIsNeverWritten) {
  std::ofstream(FFile, std::ios::binary | std::ios::trunc) << "<svg width='1' height='1'><path d='M 0 0'></svg>";
  const std::string original = ReadAll(FFile);
  vexa::svg::TSvgLoadResult result;
  EXPECT_FALSE(vexa::svg::TSvgDocument::Open(FFile, result));
  EXPECT_EQ(result.Line, 1);
  EXPECT_EQ(ReadAll(FFile), original);
}

// Paths added and saved the same way, with or without the loaded items let go first.
std::string AddedAndSaved(const std::string& source, const std::string& target, bool savingOnly) {
  auto document = OpenFile(source);
  if (!document) return "cannot open " + source;
  std::size_t read = 0;
  for (const auto& item : document->Selection()) read += item->PageItemType() >= 0 ? 1 : 0;
  if (savingOnly) {
    document->KeepSavingOnly();
    if (!document->Selection().empty()) return "a selection is left";
  }
  auto path = document->ActiveLayer()->AddPath();
  AddPoint(*path, {10, 20}, {10, 20}, {10, 20});
  AddPoint(*path, {30.5, -4}, {25, 0}, {30.5, -4});
  auto compound = document->ActiveLayer()->AddCompoundPath();
  for (int k = 0; k < 2; ++k) {
    auto member = compound->PathItems()->Add();
    AddPoint(*member, {1.0 + k, 2}, {1.0 + k, 2}, {1.0 + k, 2});
    AddPoint(*member, {7, 8.25 * k}, {7, 8.25 * k}, {7, 8.25 * k});
  }
  std::string reason;
  if (!document->Save(reason, target)) return reason;
  return ReadAll(target) + "\nitems read: " + std::to_string(read);
}

TEST_F(SvgWrite, ADocumentKeptForSavingOnlySavesWhatTheWholeOneSaves) {
  // A transformed active layer, layers, none, <use> copies, text, hidden content, entities.
  for (const std::string name : {"keep.svg", "layers.svg", "nolayers.svg", "containers.svg", "transforms.svg",
                                 "realworld/use_context.svg", "realworld/hidden_root.svg", "realworld/entities.svg",
                                 "realworld/beside_layers.svg"}) {
    SCOPED_TRACE(name);
    const std::string whole = AddedAndSaved(DataPath(name), (FDir / "whole.svg").string(), false);
    EXPECT_NE(whole.find("items read: "), std::string::npos) << whole;
    EXPECT_EQ(AddedAndSaved(DataPath(name), (FDir / "saving.svg").string(), true), whole);
  }
  auto document = OpenFile(FFile);
  ASSERT_TRUE(document);
  document->KeepSavingOnly();
  EXPECT_THROW(document->TopItems(), ai::AutomationError);
  const vexa::svg::TSvgLoadResult selected = document->SelectIds({"anything"});
  EXPECT_FALSE(selected);
  EXPECT_EQ(selected.Reason, "the document keeps only what saving needs");
}

TEST_F(SvgWrite, ALargeDocumentIsSavedInPiecesAsItsText) {
  // Well over the pieces the save writes in, and not a whole number of them.
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>\n";
  for (int i = 0; text.size() < 3500000; ++i)
    text += "<path id='p" + std::to_string(i) + "' d='M 1 2 L 3." + std::to_string(i) + " 4 Z'/>\n";
  text += "</svg>\n";
  std::ofstream(FFile, std::ios::binary | std::ios::trunc) << text;
  auto document = OpenFile(FFile);
  ASSERT_TRUE(document);
  AddPoint(*document->ActiveLayer()->AddPath(), {1, 2}, {1, 2}, {1, 2});
  const std::string expected = document->Text();
  std::string reason;
  ASSERT_TRUE(document->Save(reason, (FDir / "out.svg").string())) << reason;
  EXPECT_EQ(ReadAll((FDir / "out.svg").string()), expected);

  // A write that fails part-way (after the first pieces) leaves the target as it was.
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 2500000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = document->Save(reason);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(saved);
  EXPECT_EQ(reason, "cannot write " + FFile + ": File too large");
  EXPECT_EQ(ReadAll(FFile), text);
  std::vector<std::string> names = DirEntries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"doc.svg", "out.svg"}));
}

}  // namespace
