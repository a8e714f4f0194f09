// Reading profile files: each row is the raw bytes of a file, what is asked, and what
// ReadProfileString (or the raw buffer value, GetProfileValue) gives back.

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "common/Func.h"
#include "common/Profile.h"
#include "test_profile_util.h"

namespace qx {
namespace {

using namespace std::string_literals;
using test::TempDirTest;

struct ReadRow {
    const char* Name;
    std::string File;
    std::string Section, Key, Def;
    std::string Expected;
    const char* At = nullptr;  // read this path (in the test's folder) instead of a written file
};

class ProfileReadTest : public TempDirTest {
protected:
    void Check(const ReadRow* rows, std::size_t n, bool raw)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const ReadRow& r = rows[i];
            const std::string file = r.At ? Path(r.At) : Path("f" + std::to_string(i) + ".ini");
            if (!r.At) test::WriteBytes(file, r.File);
            const std::string got = raw ? GetProfileValue(r.Section, r.Key, r.Def, file)
                                        : ReadProfileString(r.Section, r.Key, r.Def, file);
            EXPECT_EQ(got, r.Expected) << r.Name;
            // The baseline reader and the one-time reader must agree with the cached one.
            if (!raw) {
                EXPECT_EQ(ReadProfileStringUncached(r.Section, r.Key, r.Def, file), r.Expected) << r.Name;
                EXPECT_EQ(ReadProfileStringOnce(r.Section, r.Key, r.Def, file), r.Expected) << r.Name;
            }
        }
    }
};

TEST_F(ProfileReadTest, Rules)
{
    const std::string longValue(300, 'a');
    const std::string a253(253, 'a'), a254(254, 'a'), a255(255, 'a');
    test::WriteBytes(Path("plain"), "x");
    std::string japanese = "a";
    for (int i = 0; i < 200; ++i) japanese += "あ";
    const ReadRow rows[] = {
        {"plain", "[S]\r\nk=v\r\n", "S", "k", "d", "v"},
        {"missing key", "[S]\r\nk=v\r\n", "S", "x", "d", "d"},
        {"missing section", "[S]\r\nk=v\r\n", "T", "k", "d", "d"},
        {"empty value is not the default", "[S]\nk=\n", "S", "k", "d", ""},
        {"no = gives the default", "[S]\nk\n", "S", "k", "d", "d"},
        {"trailing spaces of value", "[S]\nk=abc   \n", "S", "k", "d", "abc"},
        {"tab cuts the value", "[S]\nk=abc\tmore\n", "S", "k", "d", "abc"},
        {"blanks around key, value, header", " \t[ S ]\x0B\n  k \x1A = \x0C v v \t\n", "S", "k", "d", "v v"},
        {"arguments are trimmed", "[S]\nk=v\n", " S\t", "\tk ", "d", "v"},
        {"ASCII case ignored", "[SeCtIoN]\nKEY=1\n", "section", "key", "d", "1"},
        {"full-width letters not folded", "[S]\nＡ=1\n", "S", "ａ", "d", "d"},
        {"CR only", "[S]\rk=1\rj=2", "S", "j", "d", "2"},
        {"LF only, no final break", "[S]\nk=1\nj=2", "S", "j", "d", "2"},
        {"runs of breaks", "[S]\r\n\r\n\n\r\rj=2\r\n", "S", "j", "d", "2"},
        {"last ] ends the header", "[Stage] ; see [x]\nk=1\n", "Stage] ; see [x", "k", "d", "1"},
        {"text after ] ignored", "[S] trailing\nk=1\n", "S", "k", "d", "1"},
        // The nameless first section always exists, so it shadows "[]".
        {"[] is shadowed by the nameless section", "[]\nk=1\n", "", "k", "d", "d"},
        {"[] is a header", "[A]\n[]\nj=1\n", "A", "j", "d", "d"},
        {"[ without ] is a key", "[S]\n[T\nk=1\n", "S", "k", "d", "1"},
        {"[ without ] starts no section", "[S]\n[T\nk=1\n", "T", "k", "d", "d"},
        {"first = splits", "[S]\nk=a=b\n", "S", "k", "d", "a=b"},
        {"; is no comment", "[S]\n;k=x\n", "S", "k", "d", "d"},
        {"; key is readable", "[S]\n;k=x\n", "S", ";k", "d", "x"},
        {"# key is readable", "[S]\n#k=x\n", "S", "#k", "d", "x"},
        {"nameless first section", "k=0\n[S]\nk=1\n", "", "k", "d", "0"},
        {"only the first section is searched", "[A]\nk=1\n[A]\nj=2\n", "A", "j", "d", "d"},
        {"first of a duplicate key", "[A]\nk=1\nk=2\n", "A", "k", "d", "1"},
        {"first section wins", "[A]\nk=1\n[a]\nk=2\n", "a", "k", "d", "1"},
        {"NUL ends a value", "[S]\nk=ab\0cd\n"s, "S", "k", "d", "ab"},
        {"NUL ends a key name", "[S]\nk\0junk=1\n"s, "S", "k", "d", "1"},
        {"NUL ends no line", "[S]\nk=1\0j=2\n"s, "S", "j", "d", "d"},
        {"double quotes", "[S]\nk=\"a b \"\n", "S", "k", "d", "a b"},
        {"single quotes", "[S]\nk='x'\n", "S", "k", "d", "x"},
        {"mismatched quotes stay", "[S]\nk=\"x'\n", "S", "k", "d", "\"x'"},
        {"lone quote stays", "[S]\nk=\"\n", "S", "k", "d", "\""},
        {"empty quotes", "[S]\nk=\"\"\n", "S", "k", "d", ""},
        {"inner quotes stay", "[S]\nk=\"a\"b\"\n", "S", "k", "d", "a\"b"},
        {"quoted default", "", "S", "k", "'dq'", "dq"},
        {"default loses trailing spaces", "", "S", "k", "dd   ", "dd"},
        {"missing file", "", "S", "k", "d", "d"},
        {"254 bytes", "[S]\nk=" + longValue + "\n", "S", "k", "d", longValue.substr(0, 254)},
        {"254-byte cut keeps whole characters", "[S]\nk=" + japanese + "\n", "S", "k", "d",
         japanese.substr(0, 1 + 126 * 3)},
        {"long default cut too", "", "S", "k", longValue, longValue.substr(0, 254)},
        // A file that cannot be opened at all gives the default as it is; a missing file in an
        // existing folder reads like a file without sections.
        {"no such folder: quoted default as given", "", "S", "k", "\"dq\"", "\"dq\"", "nowhere/f.ini"},
        {"no such folder: single quotes stay", "", "S", "k", "'dq'", "'dq'", "nowhere/f.ini"},
        {"no such folder: trailing spaces still go", "", "S", "k", "\"dq\"  ", "\"dq\"", "nowhere/f.ini"},
        {"no such folder: long default cut, quote kept", "", "S", "k", "\"" + longValue + "\"",
         "\"" + longValue.substr(0, 253), "nowhere/f.ini"},
        {"parent is a file: as given", "", "S", "k", "\"dq\"", "\"dq\"", "plain/f.ini"},
        {"folder as the file: as given", "", "S", "k", "\"dq\"", "\"dq\"", "."},
        {"no such file: quotes removed", "", "S", "k", "\"dq\"", "dq", "nofile.ini"},
        // The closing quote is dropped by removing the last copied character.
        {"253 between quotes", "[S]\nk=\"" + a253 + "\"\n", "S", "k", "d", a253},
        {"254 between quotes: one cut", "[S]\nk=\"" + a254 + "\"\n", "S", "k", "d", a253},
        {"255 between quotes: nothing removed", "[S]\nk=\"" + a255 + "\"\n", "S", "k", "d", a254},
        {"254 between single quotes", "[S]\nk='" + a254 + "'\n", "S", "k", "d", a253},
        {"quoted default, 254 between", "", "S", "k", "\"" + a254 + "\"", a253},
        {"invalid UTF-8 reads as code page 932", "[S]\nk=\x82\xa0\n", "S", "k", "d", "あ"},
    };
    Check(rows, std::size(rows), false);
}

TEST_F(ProfileReadTest, BufferValueBeforeControlCut)
{
    const ReadRow rows[] = {
        {"default of spaces keeps one", "", "S", "k", "   ", " "},
        {"default keeps leading blanks", "", "S", "k", "\t x  ", "\t x"},
        {"default keeps trailing tab", "", "S", "k", "x\t ", "x\t"},
        {"value keeps inner tab", "[S]\nk=a\tb\n", "S", "k", "d", "a\tb"},
    };
    Check(rows, std::size(rows), true);
}

TEST(ProfileFixtures, ShiftJis)
{
    const std::string f = test::Fixture("sjis.ini");
    const struct {
        const char* Section;
        const char* Key;
        const char* Expected;
    } rows[] = {
        {"ゾ", "Name", "zo"},     // trail byte 0x5D is not "]"
        {"ゾ", "[ゾ", "inside"},  // "[" + lead + 0x5D is no header
        {"Kana", "ア", "big"},    // trail bytes 'a' / 'A' are not folded
        {"KANA", "ヂ", "small"},
        {"Kana", "纊", "nec"},   // NEC-selected IBM code found by the character
        {"Kana", "Ⅰ", "ibm"},    // FA4A and 8754 are one character
        {"Kana", "Bad", "・x"},  // unassigned code
        {"Kana", "Lead", "・"},  // lead byte before the line end keeps the break
        {"Kana", "After", "ok"},
        {"Kana", "Raw", "\u0080\uF8F0\uF8F1"},  // single bytes 80, A0, FD pass through
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ReadProfileString(r.Section, r.Key, "-", f), r.Expected) << r.Key;
        EXPECT_EQ(ReadProfileStringOnce(r.Section, r.Key, "-", f), r.Expected) << r.Key;
    }
}

TEST(ProfileFixtures, UnicodeWithBom)
{
    for (const char* name : {"utf16le.ini", "utf16be.ini"}) {
        const std::string f = test::Fixture(name);
        EXPECT_EQ(ReadProfileString("sec", "key", "-", f), "値") << name;
        EXPECT_EQ(ReadProfileString("Sec", "Q", "-", f), "q") << name;
        EXPECT_EQ(ReadProfileString("Sec", "Emoji", "-", f), "😀") << name;
    }
    EXPECT_EQ(ReadProfileString("Sec", "Key", "-", test::Fixture("utf8bom.ini")), "値");
}

class ProfileCacheTest : public TempDirTest {};

TEST_F(ProfileCacheTest, ParsedOnceAndRefreshedOnChange)
{
    const std::string f = Path("stage.dat");
    std::string text = "[Screen1]\r\nCount=840\r\n";
    for (int i = 1; i <= 840; ++i) text += std::to_string(i) + "=001,002,03,\r\n";
    test::WriteBytes(f, text);

    const uint64_t before = ProfileParseCount();
    for (int i = 1; i <= 840; ++i)
        ASSERT_EQ(ReadProfileString("Screen1", std::to_string(i), "", f), "001,002,03,");
    EXPECT_EQ(ProfileParseCount() - before, 1u);

    // Another size: seen at once.
    test::WriteBytes(f, "[Screen1]\r\n1=changed\r\n");
    EXPECT_EQ(ReadProfileString("Screen1", "1", "", f), "changed");

    // Same size, other content: seen through the modification time.
    test::WriteBytes(f, "[Screen1]\r\n1=CHANGED\r\n");
    const timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    EXPECT_EQ(ReadProfileString("Screen1", "1", "", f), "CHANGED");

    std::remove(f.c_str());
    EXPECT_EQ(ReadProfileString("Screen1", "1", "gone", f), "gone");
}

// A file rewritten in place with the same size within one tick of a coarse file clock keeps
// its size and modification time. Simulated here by putting the old time back. Neither a
// read nor a write may then work from the old content.
TEST_F(ProfileCacheTest, RewriteWithinOneClockTickIsSeen)
{
    const std::string f = Path("tick.ini");
    auto rewriteKeepingStamp = [&](const std::string& bytes) {
        struct stat st {};
        ASSERT_EQ(stat(f.c_str(), &st), 0);
        test::WriteBytes(f, bytes);
        const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    };

    test::WriteBytes(f, "[S]\r\nk=old\r\nj=1\r\n");
    ASSERT_EQ(ReadProfileString("S", "k", "d", f), "old");
    rewriteKeepingStamp("[S]\r\nk=new\r\nj=2\r\n");
    EXPECT_EQ(ReadProfileString("S", "k", "d", f), "new");

    // The writer edits the file as it is now, not as it was first read.
    rewriteKeepingStamp("[S]\r\nk=NEW\r\nj=3\r\n");
    ASSERT_NE(WriteProfileString("S", "x", "1", f), 0);
    EXPECT_EQ(test::ReadBytes(f), "[S]\r\nk=NEW\r\nj=3\r\nx=1\r\n");
}

TEST_F(ProfileCacheTest, SpecialFilesReadAsMissing)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(Path("folder"));
    for (const std::string& f : {Path("fifo"), Path("folder"), std::string("/dev/zero")}) {
        EXPECT_EQ(ReadProfileString("S", "k", "d", f), "d") << f;
        EXPECT_EQ(ReadProfileStringUncached("S", "k", "d", f), "d") << f;
    }
}

TEST_F(ProfileCacheTest, PathsFromFilesAreResolved)
{
    std::filesystem::create_directory(Path("Data"));
    test::WriteBytes(Path("Data/BASIC.DAT"), "[S]\nk=v\n");
    EXPECT_EQ(ReadProfileString("S", "k", "d", Dir + "\\data\\basic.dat"), "v");
}

// A file modified within one clock tick is compared on every read, but only until its change
// time is a tick old: a modification time in the future (which any program can set) does
// not keep it so. Each read costs one file-status call.
TEST_F(ProfileCacheTest, FutureModificationTimeReadsFromTheCache)
{
    const std::string f = Path("future.dat");
    std::string text = "[S]\r\n";
    for (int i = 1; i <= 840; ++i) text += std::to_string(i) + "=001,002,03,\r\n";
    test::WriteBytes(f, text);
    const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    // Waits until the change time is older than the cache's tick (100 ms).
    struct stat st {};
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    const auto changed =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec)));
    while (std::chrono::system_clock::now() < changed + std::chrono::milliseconds(150))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const ProfileIoCounts before = ProfileIo();
    for (int i = 1; i <= 840; ++i) ASSERT_EQ(ReadProfileString("S", std::to_string(i), "", f), "001,002,03,");
    const ProfileIoCounts after = ProfileIo();
    EXPECT_LE(after.Reads - before.Reads, 1u);
    EXPECT_EQ(after.Stats - before.Stats, 840u);
}

// Above the size cap a file reads as missing, and a write to it is refused with the reason
// and leaves it as it was.
TEST_F(ProfileCacheTest, FilesAboveTheCapReadAsMissing)
{
    const std::string f = Path("huge.ini");
    std::string bytes = "[S]\r\nk=1\r\n";
    bytes.resize(kMaxProfileBytes + 1, 'x');
    test::WriteBytes(f, bytes);
    EXPECT_EQ(ReadProfileString("S", "k", "\"d\"", f), "d");
    EXPECT_EQ(ReadProfileStringOnce("S", "k", "d", f), "d");
    std::string error;
    EXPECT_FALSE(WriteProfileStrings(f, {{"S", "k", "2"}}, &error));
    EXPECT_NE(error.find("16 MiB"), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::file_size(f), kMaxProfileBytes + 1);

    // At the cap it reads; a write that would take it past the cap is refused.
    bytes.resize(kMaxProfileBytes);
    test::WriteBytes(f, bytes);
    EXPECT_EQ(ReadProfileString("S", "k", "d", f), "1");
    EXPECT_FALSE(WriteProfileStrings(f, {{"S", "new", "2"}}, &error));
    EXPECT_NE(error.find("16 MiB"), std::string::npos) << error;
}

// A parsed file costs a small multiple of its size, also when its lines are as short as can
// be (one key or one header per two to four bytes).
TEST_F(ProfileCacheTest, ParsedFileMemoryIsASmallMultipleOfItsSize)
{
    std::string keys = "[S]\n", headers;
    while (keys.size() < (4u << 20)) keys += "a\n";
    keys += "k=1\n";
    for (int i = 0; headers.size() < (4u << 20); ++i) headers += "[" + std::to_string(i % 10) + "]\n";
    headers += "[T]\nk=1\n";
    for (const std::string* bytes : {&keys, &headers}) {
        const std::string f = Path("short.ini");
        test::WriteBytes(f, *bytes);
        ClearProfileCache();
        // Two reads: the second builds the sorted orders that searches use.
        EXPECT_EQ(ReadProfileString(bytes == &keys ? "S" : "T", "k", "d", f), "1");
        EXPECT_EQ(ReadProfileString(bytes == &keys ? "S" : "T", "j", "d", f), "d");
        const double multiple =
            static_cast<double>(ProfileCacheUsage().Bytes) / static_cast<double>(bytes->size());
        EXPECT_LE(multiple, 6.0);
        std::printf("parsed memory: %.2f x the file size\n", multiple);
    }
}

// The cache keeps a few files, the least recently used leaving first.
TEST_F(ProfileCacheTest, KeepsOnlyTheRecentlyUsedFiles)
{
    ClearProfileCache();
    for (int i = 0; i < 10; ++i) {
        test::WriteBytes(Path(std::to_string(i) + ".ini"), "[S]\nk=" + std::to_string(i) + "\n");
        ASSERT_EQ(ReadProfileString("S", "k", "", Path(std::to_string(i) + ".ini")), std::to_string(i));
    }
    EXPECT_LE(ProfileCacheUsage().Files, 4u);
    const uint64_t parses = ProfileParseCount();
    EXPECT_EQ(ReadProfileString("S", "k", "", Path("9.ini")), "9");
    EXPECT_EQ(ProfileParseCount(), parses);
    EXPECT_EQ(ReadProfileString("S", "k", "", Path("0.ini")), "0");
    EXPECT_EQ(ProfileParseCount(), parses + 1);
}

// Hostile input: no crash, no hang, time roughly linear in the size.
TEST_F(ProfileCacheTest, HostileFiles)
{
    using Clock = std::chrono::steady_clock;
    std::mt19937 rng(7);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) c = static_cast<char>(rng());
    std::string bigLine = "[S]\n" + std::string(1 << 20, 'x') + "=" + std::string(1 << 20, '[') + "]\nk=1\n";
    std::string brackets = "[S]\n" + std::string(1 << 20, '[') + "\nk=2\n";
    std::string big;
    big.reserve(15u << 20);
    for (int i = 0; big.size() < (15u << 20); ++i) {
        big += (i % 1000 == 0 ? "[Sec" + std::to_string(i / 1000) + "]\r\n" : "");
        big += "Key" + std::to_string(i) + " = some value with \x82\xa0 bytes " + std::to_string(i) + "\r\n";
    }
    big += "[Last]\r\nk=3\r\n";
    const struct {
        const char* Name;
        const std::string& Bytes;
        const char* Section;
        const char* Expected;
    } rows[] = {
        {"garbage", garbage, "S", "d"},
        {"1 MB line", bigLine, "S", "1"},
        {"1 MB of [", brackets, "S", "2"},
        {"15 MB file", big, "Last", "3"},
    };
    for (const auto& r : rows) {
        const std::string f = Path("hostile.ini");
        test::WriteBytes(f, r.Bytes);
        const auto start = Clock::now();
        EXPECT_EQ(ReadProfileString(r.Section, "k", "d", f), r.Expected) << r.Name;
        EXPECT_EQ(ReadProfileString("Sec7", "Key7001", "d", f).empty(), false) << r.Name;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(seconds, 20.0) << r.Name;
    }
    EXPECT_EQ(ReadProfileString("sec7", "key7001", "d", Path("hostile.ini")),
              "some value with あ bytes 7001");
}

}  // namespace
}  // namespace qx
