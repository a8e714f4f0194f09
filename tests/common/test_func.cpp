// The text and file helpers of Func.

#include <sys/stat.h>

#include <filesystem>

#include "common/Func.h"
#include "test_profile_util.h"

namespace qx {
namespace {

using test::TempDirTest;

TEST(FuncText, WithBackslash)
{
    const struct {
        const char* In;
        const char* Out;
    } rows[] = {{"/games", "/games/"}, {"/", "/"}, {"", "/"}, {"/a/b/", "/a/b/"}, {"ゲーム", "ゲーム/"}};
    // WithBackslash appends "/" only when the text does not already end with one, so "/" stays "/"
    // and an empty path becomes "/".
    for (const auto& r : rows) EXPECT_EQ(WithBackslash(r.In), r.Out) << r.In;
}

TEST(FuncText, CutAtControl)
{
    const struct {
        std::string In;
        const char* Out;
    } rows[] = {
        {std::string("ab\0cd", 5), "ab"},
        {" ab  ", " ab"},         // leading spaces stay
        {"abc\tmore", "abc"},     // tab is a control character
        {"abc   \x1F x", "abc"},  // spaces before the cut go too
        {"ab \t", "ab"},
        {"\x7F\xE3\x81\x82", "\x7F\xE3\x81\x82"},  // DEL and UTF-8 bytes are not control characters
        {"", ""},
        {"\n", ""},
    };
    // Per the rows, the text is kept up to the first byte below 0x20, and trailing spaces are then
    // dropped. For "abc   \x1F x" the cut at 0x1F leaves "abc   ", which becomes "abc".
    for (const auto& r : rows) EXPECT_EQ(CutAtControl(r.In), r.Out) << r.In;
}

TEST(FuncText, GetField)
{
    const struct {
        const char* Text;
        int16_t N;
        const char* Sep;
        const char* Out;
    } rows[] = {
        {"3,12,7", 1, ",", "3"},
        {"3,12,7", 2, ",", "12"},
        {"3,12,7", 3, ",", "7"},
        {"3,12,7", 4, ",", ""},
        {"3,,7", 2, ",", ""},
        {"003,012,07,", 3, ",", "07"},
        {"003,012,07,", 4, ",", ""},
        {"003,012,07,", 5, ",", ""},
        {"abc", 1, ",", "abc"},
        {"abc", 0, ",", "abc"},
        {"abc", -5, ",", "abc"},
        {" 1 , 2 ", 2, ",", " 2 "},
        {"", 1, ",", ""},
        {",x", 1, ",", ""},
        {"a;;b", 3, ";", "b"},
        // Fields start one character after a multi-character separator begins.
        {"a::b", 2, "::", ":b"},
    };
    // Fields are numbered from 1, and any number past the last field gives "". For "003,012,07,"
    // field 3 is "07" with its zero kept, and field 4 is the empty text after the trailing comma.
    // An empty field between two separators is also "", and spaces inside a field are kept.
    for (const auto& r : rows) EXPECT_EQ(GetField(r.Text, r.N, r.Sep), r.Out) << r.Text << " n=" << r.N;
}

TEST(FuncText, LastIndexOfAndFolderOf)
{
    const struct {
        const char* Text;
        const char* Pattern;
        int16_t Pos;
    } rows[] = {
        {"/maps/a.dat", "/", 6}, {"a.dat", "/", 0},  {"", "/", 0},           {"abc", "", 0},
        {"abcabc", "bc", 5},     {"abc", "abcd", 0}, {"ステージ/a", "/", 5},  // characters, not bytes
    };
    // LastIndexOf gives the 1-based character position where the last match starts, or 0 when
    // there is none. "bc" in "abcabc" starts at 5, and an empty pattern gives 0.
    for (const auto& r : rows) EXPECT_EQ(LastIndexOf(r.Text, r.Pattern), r.Pos) << r.Text;

    const struct {
        const char* Path;
        const char* Folder;
    } folders[] = {
        {"/maps/a.dat", "/maps/"}, {"a.dat", "a.dat/"}, {"/a.dat", "/"}, {"面/ステージ.dat", "面/"}};
    // FolderOf keeps everything up to and including the last "/". A path with no "/" is returned
    // whole with "/" appended, as "a.dat/".
    for (const auto& f : folders) EXPECT_EQ(FolderOf(f.Path), f.Folder) << f.Path;
}

TEST(FuncText, ByteLengthCountsCodePage932Bytes)
{
    const struct {
        const char* Text;
        int16_t Len;
    } rows[] = {
        {"", 0},    {"abc", 3}, {"あいう", 6}, {"ｱｲｳ", 3},  // half-width katakana: one byte each
        {"Ａ1", 3}, {"ⅰ纊", 4}, {"😀", 1},                   // no code: counted as the "?" it becomes
    };
    // Full-width characters count two bytes, ASCII and half-width katakana one. So "Ａ1" is 2 + 1 =
    // 3.
    for (const auto& r : rows) EXPECT_EQ(ByteLength(r.Text), r.Len) << r.Text;
    // The result is an int16_t, and a count past 32767 must stop there instead of turning
    // negative.
    EXPECT_EQ(ByteLength(std::string(40000, 'x')), 32767);  // clamped, not wrapped
}

class CheckFileTest : public TempDirTest {};

TEST_F(CheckFileTest, Results)
{
    test::WriteBytes(Path("full"), "x");
    test::WriteBytes(Path("empty"), "");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(Path("folder"));
    const struct {
        std::string Path;
        int16_t Result;
    } rows[] = {
        {Path("full"), 0},         {Path("empty"), 1}, {Path("missing"), 10},
        {Path("full/inside"), 10},  // a file as a folder: not found
        {Path("fifo"), 99},         // must not block
        {Path("folder"), 99},      {"/dev/null", 99},  {"", 10},
    };
    // Per the rows, 0 means a non-empty regular file, 1 an empty one, 10 a path that cannot be
    // found, and 99 something that exists but is not a readable regular file. A FIFO without a
    // writer would block a plain open for reading, so that row hangs rather than fails if
    // CheckFile opens it that way.
    for (const auto& r : rows) EXPECT_EQ(CheckFile(r.Path), r.Result) << r.Path;
}

TEST_F(CheckFileTest, UnreadableFileIs99)
{
    test::WriteBytes(Path("secret"), "x");
    chmod(Path("secret").c_str(), 0);
    // Root can read a file of mode 0, so the check is not called directly but handed to
    // test::AsOrdinaryUser together with the temporary folder.
    EXPECT_TRUE(test::AsOrdinaryUser(Dir, [&] { return CheckFile(Path("secret")) == 99; }));
}

class ResolvePathTest : public TempDirTest {};

TEST_F(ResolvePathTest, BackslashesAndCase)
{
    std::filesystem::create_directory(Path("Maps"));
    test::WriteBytes(Path("Maps/Sheet.BMP"), "x");
    const struct {
        std::string In;
        std::string Out;
    } rows[] = {
        {Path("Maps/Sheet.BMP"), Path("Maps/Sheet.BMP")}, {Dir + "\\Maps\\Sheet.BMP", Path("Maps/Sheet.BMP")},
        {Path("maps/sheet.bmp"), Path("Maps/Sheet.BMP")}, {Dir + "\\MAPS\\sheet.bmp", Path("Maps/Sheet.BMP")},
        {Path("maps/other.bmp"), Path("maps/other.bmp")},  // nothing better: as given
    };
    // Per the rows, backslashes become "/" and each path part is matched in any case to the
    // spelling on disk. In the last row, "maps" alone would match "Maps", but other.bmp does not
    // exist, so the input comes back unchanged rather than half corrected.
    for (const auto& r : rows) EXPECT_EQ(ResolvePath(r.In), r.Out) << r.In;
}

TEST(FuncPaths, AppFolderHoldsThisProgram)
{
    const std::string folder = AppFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    // The test binary itself, test_common, must lie in the returned folder, which has no trailing
    // "/".
    EXPECT_TRUE(std::filesystem::exists(folder + "/test_common"));
}

}  // namespace
}  // namespace qx
