// The shipped product data copied into the root: missing files arrive, the user's files stay.
#include "platform/ProductData.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/TestFolder.h"

namespace vexa {
namespace {

using test::ReadAll;
using test::WriteAll;

TEST(ProductData, MissingFilesAreCopiedAndTheUsersOwnAreKept) {
  test::TTestFolder root;
  const std::string shipped = root.Path() + "-shipped";
  WriteAll(shipped + "/ini/AI/Plot/RIVO_manuf.ini", "[Cutter]\nHPGLIN=IN;\n");
  WriteAll(shipped + "/ini/LangAI.ini", "[Errors]\n1=shipped\n");
  WriteAll(root / "ini/LangAI.ini", "[Errors]\n1=mine\n");

  EXPECT_TRUE(CopyProductData(shipped));
  EXPECT_EQ(ReadAll(root / "ini/AI/Plot/RIVO_manuf.ini"), "[Cutter]\nHPGLIN=IN;\n");
  EXPECT_EQ(ReadAll(root / "ini/LangAI.ini"), "[Errors]\n1=mine\n");

  // A later start copies nothing again, even when the shipped file has changed.
  WriteAll(shipped + "/ini/AI/Plot/RIVO_manuf.ini", "changed");
  EXPECT_TRUE(CopyProductData(shipped));
  EXPECT_EQ(ReadAll(root / "ini/AI/Plot/RIVO_manuf.ini"), "[Cutter]\nHPGLIN=IN;\n");
  std::filesystem::remove_all(shipped);
}

TEST(ProductData, NoDataFolderIsNoFailureAndABuildTreeHasNone) {
  test::TTestFolder root;
  EXPECT_TRUE(CopyProductData(""));
  EXPECT_TRUE(CopyProductData(root / "missing"));
  EXPECT_EQ(ProductDataFolder(), "");
}

TEST(ProductData, AnUnwritableRootIsReported) {
  test::TTestFolder root;
  const std::string shipped = root / "shipped";
  WriteAll(shipped + "/ini/LangAI.ini", "x");
  ::setenv("VEXA_ROOT", (root / "file/sub").c_str(), 1);
  WriteAll(root / "file", "not a folder");
  EXPECT_FALSE(CopyProductData(shipped));
}

}  // namespace
}  // namespace vexa
