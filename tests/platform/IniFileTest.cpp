// INI files: lookup rules, numbers, tolerant reading, line-preserving writes, atomic files.
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>

#include "tests/platform/TestFolder.h"
#include "tests/support/ProgramRun.h"

namespace vexa {
namespace {

using test::ReadAll;
using test::TTestFolder;
using test::WriteAll;

// Shared by LookupRules and Numbers, where a line stands for one reading case. Main and Key1 each
// occur twice on purpose, and a value changed here changes what both tests expect.
const char* const kSample =
    "; settings\n"
    "# also a comment\n"
    "orphan=before any section\n"
    "=no key\n"
    "[Main]\n"
    "  Key1 =  Value one  \n"
    "key1=shadowed\n"
    "Quoted=\"  padded  \"\n"
    "Single='x'\n"
    "Empty=\n"
    "Equals=a=b\n"
    "NoEquals line\n"
    "[main]\n"
    "Other=in the second Main\n"
    "[ Spaced ]\n"
    "A=1\n"
    "[Numbers]\n"
    "I1=42\n"
    "I2= -7\n"
    "I3=$1F\n"
    "I4=0x10\n"
    "I5=1.5\n"
    "I6=99999999999\n"
    "I7=+3\n"
    "I8=\n"
    "I9=--5\n"
    "I10=--9223372036854775808\n"
    "I11=+-5\n"
    "I12=-+5\n"
    "I13=$-5\n"
    "I14=-0x-5\n"
    "F1=2.5\n"
    "F2=2,5\n"
    "F3=-1e3\n"
    "F4=abc\n"
    "F5=nan\n"
    "F6=1,234.5\n"
    "B1=1\n"
    "B0=0\n"
    "B5=5\n"
    "BX=yes\n";

// The default "<def>" occurs nowhere in the sample, so a missing key cannot be mistaken for one
// that is present with an empty value.
TEST(IniFile, LookupRules) {
  TTestFolder dir;
  WriteAll(dir / "a.ini", kSample);
  const TIniFile ini(dir / "a.ini");
  struct Case {
    const char* Section;
    const char* Key;
    const char* Expected;
  };
  // Key1 stands twice in Main, as "Value one" and as "shadowed"; getting the second would mean
  // that a later duplicate had overwritten the first.
  const Case cases[] = {
      {"Main", "Key1", "Value one"},         // trimmed on both sides
      {"MAIN", "KEY1", "Value one"},         // case-insensitive, first match wins
      {" main ", " key1 ", "Value one"},     // the names asked for are trimmed too
      {"Main", "Other", "<def>"},            // a repeated section stays hidden behind the first
      {"Main", "Quoted", "  padded  "},      // quotes protect blanks
      {"Main", "Single", "x"},
      {"Main", "Empty", ""},                 // present but empty is not missing
      {"Main", "Equals", "a=b"},             // only the first "=" separates
      {"Main", "NoEquals line", "<def>"},
      {"Main", "orphan", "<def>"},           // keys before any section belong to none
      {"Spaced", "a", "1"},
      {"Nowhere", "A", "<def>"},
      {"Main", "Missing", "<def>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Section) + "/" + c.Key);
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<def>"), c.Expected);
  }
}

TEST(IniFile, Numbers) {
  TTestFolder dir;
  WriteAll(dir / "a.ini", kSample);
  const TIniFile ini(dir / "a.ini");
  // The default -1 marks refusal, since no accepted entry here has that value. "$1F" and "0x10"
  // are both hexadecimal, 31 and 16. "1.5" is refused rather than cut to 1, and 99999999999 does
  // not fit a 32-bit int, so it gives the default instead of a wrapped number.
  const std::pair<const char*, int> ints[] = {{"I1", 42}, {"I2", -7}, {"I3", 31}, {"I4", 16}, {"I5", -1},
                                              {"I6", -1}, {"I7", 3}, {"I8", -1}, {"None", -1},
                                              // one sign at most
                                              {"I9", -1}, {"I10", -1}, {"I11", -1}, {"I12", -1},
                                              {"I13", -1}, {"I14", -1}};
  for (const auto& [key, expected] : ints) {
    SCOPED_TRACE(key);
    EXPECT_EQ(ini.ReadInteger("Numbers", key, -1), expected);
  }
  // Here 9.0 marks refusal. One comma may stand for the decimal point, so "2,5" reads as 2.5, but
  // "1,234.5" has both signs and is refused. "nan" is refused too, which keeps a value that
  // compares unequal to itself away from callers.
  const std::pair<const char*, double> floats[] = {{"F1", 2.5}, {"F2", 2.5},  {"F3", -1000.0}, {"F4", 9.0},
                                                   {"F5", 9.0}, {"F6", 9.0}, {"I1", 42.0},    {"None", 9.0}};
  for (const auto& [key, expected] : floats) {
    SCOPED_TRACE(key);
    EXPECT_EQ(ini.ReadFloat("Numbers", key, 9.0), expected);
  }
  EXPECT_TRUE(ini.ReadBool("Numbers", "B1", false));
  EXPECT_FALSE(ini.ReadBool("Numbers", "B0", true));
  EXPECT_TRUE(ini.ReadBool("Numbers", "B5", false));
  // "yes" is not a number, so the default comes back. Asking with both defaults proves this; one
  // call alone could pass with a fixed answer.
  EXPECT_TRUE(ini.ReadBool("Numbers", "BX", true));
  EXPECT_FALSE(ini.ReadBool("Numbers", "BX", false));
}

TEST(IniFile, FloatText) {
  // The text has at most 15 significant digits, which is why 2/3 of 1000 ends in a rounded 7. The
  // cases sit on both sides of the change to exponent form: 123456789012345 is still plain and
  // 1E15 is not; 0.00001 is still plain and 1E-6 is not.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},          {2.5, "2.5"},           {-3.25, "-3.25"},  {100.0, "100"},
      {0.1, "0.1"},        {1.0 / 3, "0.333333333333333"},            {1e20, "1E20"},
      {1e-6, "1E-6"},      {1.5e-7, "1.5E-7"},     {0.00001, "0.00001"},
      {123456789012345.0, "123456789012345"},      {1e15, "1E15"},    {2.0 / 3 * 1000, "666.666666666667"}};
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FloatToIniText(value), text);
  }
}

TEST(IniFile, LineEndsAndByteOrderMarks) {
  TTestFolder dir;
  // The last line has no line end, so a write after it must first finish that line.
  const std::string body = "[S]\r\nA= 1 \r\n\r\n[T]\r\nB=2";
  // The UTF-16 texts contain NUL bytes, so their lengths are given explicitly: 2 bytes of mark and
  // 15 characters of 2 bytes make 32, and a second mark makes 34. The literals are split before a
  // digit because "\01" would be read as a single octal escape.
  const std::pair<const char*, std::string> files[] = {
      {"crlf", body},
      {"bom", "\xEF\xBB\xBF" + body},
      {"cr", "[S]\rA= 1 \r[T]\rB=2\r"},
      {"lf", "[S]\nA= 1 \n[T]\nB=2\n"},
      {"utf16", std::string("\xFF\xFE[\0S\0]\0\n\0A\0=\0" "1\0\n\0[\0T\0]\0\n\0B\0=\0" "2\0", 32)},
      // a second mark after the first is no part of the first line
      {"utf16twice", std::string("\xFF\xFE\xFF\xFE[\0S\0]\0\n\0A\0=\0" "1\0\n\0[\0T\0]\0\n\0B\0=\0" "2\0", 34)},
      {"utf16betwice", std::string("\xFE\xFF\xFE\xFF\0[\0S\0]\0\n\0A\0=\0" "1\0\n\0[\0T\0]\0\n\0B\0=\0" "2", 34)},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    WriteAll(dir / name, bytes);
    const TIniFile ini(dir / name);
    EXPECT_EQ(ini.ReadString("S", "A", "?"), "1");
    EXPECT_EQ(ini.ReadString("T", "B", "?"), "2");
  }
  // A written file keeps its byte-order mark and its line ends.
  TIniFile ini(dir / "bom");
  // "B=2" gets its missing CR LF before the new key is added, and the new line ends the same way.
  ini.WriteString("T", "C", "3");
  EXPECT_EQ(ReadAll(dir / "bom"), "\xEF\xBB\xBF[S]\r\nA= 1 \r\n\r\n[T]\r\nB=2\r\nC=3\r\n");
  // A UTF-16 file is written back as UTF-8.
  TIniFile(dir / "utf16twice").WriteString("T", "C", "3");
  // Both marks are gone, not just the first; one left over would end up in front of "[S]" and hide
  // that section from the next read.
  EXPECT_EQ(ReadAll(dir / "utf16twice"), "[S]\nA=1\n[T]\nB=2\nC=3\n");
}

TEST(IniFile, MalformedFilesReadSafely) {
  TTestFolder dir;
  // The fixed seed gives the same junk on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string junk(200000, '\0');
  for (char& c : junk) c = static_cast<char>(rng() & 0xFF);
  // A key of 8 MiB checks that line length has no small limit. The text ends without a line end,
  // so the expected result has a "\n" before "New=v".
  const std::string huge = std::string(8 << 20, 'x') + "=" + std::string(1000, 'y') + "\n[S]\nA=1";
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string AfterWrite;  // every other byte of the file stays
  };
  // The new key goes after the last line of S that holds something: before the blank line in
  // "keyfirst" and before the trailing NULs in "nuls". In "openbracket" the unclosed "[S" still
  // opens S, and the lone "[" ends it. In "mixedends" the new line takes the CR LF of the first
  // line, not the LF of the line just before it.
  const Case cases[] = {
      {"junk", junk + "\r\n[S]\nA=1\n", junk + "\r\n[S]\nA=1\nNew=v\n"},
      {"nuls", std::string("[S]\nX=a\0b\nA=1\n\0\0\0", 17), std::string("[S]\nX=a\0b\nA=1\nNew=v\n\0\0\0", 23)},
      {"huge", huge, huge + "\nNew=v\n"},
      {"openbracket", "[S\nA=1\n[\n]\n[]\n", "[S\nA=1\nNew=v\n[\n]\n[]\n"},
      {"equalsonly", "=\n==\n[S]\n=\n=A\nA=1\n", "=\n==\n[S]\n=\n=A\nA=1\nNew=v\n"},
      {"keyfirst", "A=0\nB=0\n[S]\nA=1\n\n[T]", "A=0\nB=0\n[S]\nA=1\nNew=v\n\n[T]"},
      {"mixedends", "[S]\r\nA=1\rB=2\n", "[S]\r\nA=1\rB=2\nNew=v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(dir / c.Name, c.Bytes);
    TIniFile ini(dir / c.Name);
    EXPECT_EQ(ini.ReadString("S", "A", "?"), "1");
    // The two results are not checked; the calls only have to get through the malformed bytes
    // without crashing.
    ini.ReadSections();
    ini.ReadSectionValues("S");
    ini.WriteString("S", "New", "v");
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of junk, as EXPECT_EQ
    // would.
    EXPECT_TRUE(ReadAll(dir / c.Name) == c.AfterWrite);
    EXPECT_EQ(TIniFile(dir / c.Name).ReadString("S", "New", "?"), "v");
  }
  // The length 3 is needed: built from the bare literal, the expected string would stop at the NUL
  // and be just "a".
  EXPECT_EQ(TIniFile(dir / "nuls").ReadString("S", "X", "?"), std::string("a\0b", 3));
}

TEST(IniFile, MissingAndUnreadableFiles) {
  TTestFolder dir;
  const TIniFile missing(dir / "none.ini");
  EXPECT_EQ(missing.ReadString("S", "A", "def"), "def");
  EXPECT_TRUE(missing.ReadSections().empty());
  EXPECT_FALSE(missing.SectionExists("S"));
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));

  // A folder where the file should be reads as missing and is never replaced.
  std::filesystem::create_directories(dir / "folder.ini/inner");
  TIniFile folder(dir / "folder.ini");
  EXPECT_EQ(folder.ReadInteger("S", "A", 5), 5);
  // The direct write returns nothing to check, so the folder still being there is the evidence;
  // the memory file reports the same refusal through UpdateFile.
  folder.WriteInteger("S", "A", 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini/inner"));
  TMemIniFile mem(dir / "folder.ini");
  mem.WriteInteger("S", "A", 1);
  EXPECT_FALSE(mem.UpdateFile());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini/inner"));
}

// A rename needs write permission on the folder, not on the file it replaces, so mode 0444 would
// not by itself stop a save that renames a new file into place. The refusal has to come from the
// INI classes.
TEST(IniFile, ProtectedFilesAreNeverReplaced) {
  TTestFolder dir;
  const std::string path = dir / "locked.ini";
  WriteAll(path, "[S]\nA=1\n");
  ::chmod(path.c_str(), 0444);
  TIniFile(path).WriteString("S", "A", "2");
  TIniFile(path).EraseSection("S");
  TMemIniFile mem(path);
  mem.WriteString("S", "B", "3");
  EXPECT_FALSE(mem.UpdateFile());
  EXPECT_EQ(ReadAll(path), "[S]\nA=1\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  // The one entry is the locked file, so the refused writes left no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(IniFile, ConcurrentWritersQueue) {
  TTestFolder dir;
  const std::string path = dir / "settings/shared.ini";
  // Processes that each read, change and write the one file many times, half through direct
  // files, half through memory files.
  constexpr int Writers = 12;
  constexpr int Updates = 25;
  // The whole set is started before the first Finish, so that the processes overlap; waiting
  // inside the starting loop would run them one after another and test nothing.
  std::vector<std::unique_ptr<test::TStartedProgram>> writers;
  for (int w = 0; w < Writers; ++w)
    writers.push_back(std::make_unique<test::TStartedProgram>(
        VEXA_FILE_PROBE, std::vector<std::string>{"ini", path, w % 2 ? "direct" : "memory",
                                                  "W" + std::to_string(w) + "_", std::to_string(Updates)}));
  for (auto& w : writers) EXPECT_EQ(w->Finish().Code, 0);
  const TIniFile ini(path);
  // Counts keys that do not hold their own number: W3_7 must read 7. The 12 writers with 25
  // updates make 300 keys under separate prefixes, so a missing one means that a writer saved over
  // another's update. Missing keys read as -1, which no i equals.
  int lost = 0;
  for (int w = 0; w < Writers; ++w)
    for (int i = 0; i < Updates; ++i) lost += ini.ReadInteger("S", "W" + std::to_string(w) + "_" + std::to_string(i), -1) != i;
  EXPECT_EQ(lost, 0);
  // Neither a lock file nor a temporary file stays.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "settings"), std::filesystem::directory_iterator()), 1);

  // A memory file read before another writer changed the file keeps that writer's change.
  TMemIniFile mem(path);
  TIniFile(path).WriteString("Other", "Kept", "yes");
  mem.WriteString("S", "W0_0", "changed");
  // Erasing a section that does not exist must not make the update fail.
  mem.EraseSection("Gone");
  // The update applies this object's own changes to the file as it is now. Writing back the copy
  // loaded earlier would drop the section "Other".
  ASSERT_TRUE(mem.UpdateFile());
  EXPECT_EQ(ini.ReadString("Other", "Kept", ""), "yes");
  EXPECT_EQ(ini.ReadString("S", "W0_0", ""), "changed");
  // After the update the memory file also shows what the other writer had added.
  EXPECT_EQ(mem.ReadString("Other", "Kept", ""), "yes");
}

TEST(IniFile, WritesKeepTheRestOfTheFile) {
  TTestFolder dir;
  WriteAll(dir / "a.ini",
           "; header comment\n"
           "[Main]\n"
           "Alpha = 1 ; not a comment\n"
           "# kept\n"
           "Beta=2\n"
           "\n"
           "[Other]\n"
           "Gamma=3\n");
  TIniFile ini(dir / "a.ini");
  // Only the value is replaced; the line does not become "BETA=20".
  ini.WriteString("main", "BETA", "20");     // the file's spelling of the names stays
  ini.WriteString("Main", "Delta", "4");     // after the section's last line, before the blank
  ini.WriteInteger("New", "Eps", -5);        // a new section goes to the end
  EXPECT_EQ(ReadAll(dir / "a.ini"),
            "; header comment\n"
            "[Main]\n"
            "Alpha = 1 ; not a comment\n"
            "# kept\n"
            "Beta=20\n"
            "Delta=4\n"
            "\n"
            "[Other]\n"
            "Gamma=3\n"
            "[New]\n"
            "Eps=-5\n");
  EXPECT_EQ(ini.ReadString("Main", "Alpha", ""), "1 ; not a comment");
  ini.DeleteKey("MAIN", "alpha");
  // The blank line before "[Other]" belongs to Main, so it outlives the erased section.
  ini.EraseSection("other");
  EXPECT_EQ(ReadAll(dir / "a.ini"),
            "; header comment\n"
            "[Main]\n"
            "# kept\n"
            "Beta=20\n"
            "Delta=4\n"
            "\n"
            "[New]\n"
            "Eps=-5\n");
}

TEST(IniFile, ValuesRoundTrip) {
  TTestFolder dir;
  // Reading trims blanks and strips a pair of quotes, so these values come back whole only if the
  // writer protects them. The single quote mark checks that one character is not taken for a pair.
  const std::string values[] = {"plain",       "  lead and trail  ", "\"quoted\"", "'single'",
                                "a=b;c#d[e]", "",                    "\xC3\xA4\xE2\x82\xAC", "\"", "x\ty"};
  TIniFile ini(dir / "a.ini");
  for (std::size_t i = 0; i < std::size(values); ++i) ini.WriteString("S", "K" + std::to_string(i), values[i]);
  const TIniFile again(dir / "a.ini");
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_EQ(again.ReadString("S", "K" + std::to_string(i), "?"), values[i]);
  }
  ini.WriteFloat("N", "F", 0.1);
  ini.WriteFloat("N", "G", -12345.678);
  ini.WriteBool("N", "B", true);
  // "again" was opened before these keys were written; it finds them because a direct file reads
  // what is on disk now.
  EXPECT_EQ(again.ReadFloat("N", "F", 0), 0.1);
  EXPECT_EQ(again.ReadFloat("N", "G", 0), -12345.678);
  EXPECT_EQ(again.ReadString("N", "B", ""), "1");
}

TEST(IniFile, StructureBreakingWritesAreRefused) {
  TTestFolder dir;
  WriteAll(dir / "a.ini", "[S]\nA=1\n");
  TIniFile ini(dir / "a.ini");
  // Written as it stands, this value would add a section and a key of its own.
  ini.WriteString("S", "A", "2\n[Evil]\nB=3");
  // This would read back as key "K" with the value "V=1", because the first "=" separates.
  // Likewise ";c" would read back as a comment, and "S]x" has a bracket inside the header.
  ini.WriteString("S", "K=V", "1");
  ini.WriteString("S", "", "1");
  ini.WriteString("S", ";c", "1");
  ini.WriteString("S]x", "A", "1");
  ini.WriteString("", "A", "1");
  EXPECT_EQ(ReadAll(dir / "a.ini"), "[S]\nA=1\n");
}

TEST(IniFile, SectionLists) {
  TTestFolder dir;
  WriteAll(dir / "a.ini", "[Zeta]\nb=1\na=2\nB=3\n[alpha]\nx=1\n[ZETA]\nc=4\n[Mid]\n");
  TIniFile ini(dir / "a.ini");
  // Zeta and ZETA are one name, listed once in the spelling that comes first. Mid is listed
  // although it holds no keys.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  // "B" repeats "b" and is left out, and "c" stands in the hidden second section, so neither list
  // shows them.
  EXPECT_EQ(ini.ReadSection("zeta"), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(ini.ReadSectionValues("Zeta"), (std::vector<std::string>{"b=1", "a=2"}));
  EXPECT_TRUE(ini.SectionExists("MID"));
  EXPECT_TRUE(ini.ValueExists("zeta", "A"));
  EXPECT_FALSE(ini.ValueExists("zeta", "c"));
  ini.EraseSection("zeta");  // every occurrence goes
  // Had only the first occurrence been erased, "[ZETA]" would now come into view with c=4.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"alpha", "Mid"}));
  EXPECT_EQ(ReadAll(dir / "a.ini"), "[alpha]\nx=1\n[Mid]\n");
}

TEST(IniFile, DirectFileReachesTheDiskAtOnce) {
  TTestFolder dir;
  const std::string path = dir / "deep/er/a.ini";
  TIniFile ini(path);
  ini.WriteString("S", "A", "1");  // missing folders are created
  EXPECT_EQ(ReadAll(path), "[S]\nA=1\n");
  // Another writer's change is seen by the next read.
  WriteAll(path, "[S]\nA=2\n");
  EXPECT_EQ(ini.ReadString("S", "A", ""), "2");
  // The write must start from the file's present content; starting from what this object wrote
  // earlier would bring A=1 back.
  ini.WriteString("S", "B", "3");
  EXPECT_EQ(ReadAll(path), "[S]\nA=2\nB=3\n");
  // Only the file itself is left in the folder: the temporary file was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "deep/er"), std::filesystem::directory_iterator()), 1);
}

TEST(IniFile, ReplacingKeepsModeAndLinks) {
  TTestFolder dir;
  WriteAll(dir / "real.ini", "[S]\nA=1\n");
  ::chmod((dir / "real.ini").c_str(), 0600);
  std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
  // Renaming over the link's own path would turn the link into a plain file and leave real.ini
  // with the old value.
  TIniFile(dir / "link.ini").WriteString("S", "A", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadAll(dir / "real.ini"), "[S]\nA=2\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "real.ini").c_str(), &st), 0);
  // A replaced file is a new one, so the old mode has to be carried over; otherwise a private file
  // could become readable to others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFile, MemoryFileWritesOnRequest) {
  TTestFolder dir;
  const std::string path = dir / "sub/m.ini";
  TMemIniFile mem(path);
  mem.WriteString("S", "A", "1");
  // A pending change is visible to this object before it reaches the disk.
  EXPECT_EQ(mem.ReadString("S", "A", ""), "1");
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(mem.UpdateFile());
  EXPECT_EQ(ReadAll(path), "[S]\nA=1\n");
  // Read once: later changes on disk are not seen.
  WriteAll(path, "[S]\nA=2\n");
  EXPECT_EQ(mem.ReadString("S", "A", ""), "1");
  // A path that cannot become a file reports failure.
  WriteAll(dir / "plain", "x");
  // "plain" is a file, so the folder needed for m.ini cannot be made, and UpdateFile has to return
  // false.
  TMemIniFile blocked(dir / "plain/m.ini");
  blocked.WriteString("S", "A", "1");
  EXPECT_FALSE(blocked.UpdateFile());
}

}  // namespace
}  // namespace vexa
