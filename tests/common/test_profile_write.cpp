// Writing profile files: edits in place that keep every other byte, atomically.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/Func.h"
#include "common/Profile.h"
#include "test_profile_util.h"

namespace qx {
namespace {

using namespace std::string_literals;
using test::TempDirTest;

class ProfileWriteTest : public TempDirTest {};

// One table row: the file's bytes before, a batch handed to WriteProfileStrings in a single call,
// and the exact bytes expected after.
struct WriteRow {
    const char* Name;
    std::string Before;  // "" with Missing: no file
    std::vector<ProfileWrite> Writes;
    std::string After;
    // True means the file is deleted and not recreated, so the write must create it. With Before
    // empty and Missing false, an empty file exists instead; both cases give the same result.
    bool Missing = false;
};

// Each row is checked against the whole file, byte for byte. Any change to how lines are found,
// trimmed or appended therefore fails the row named by r.Name. The rows pin down these rules: a
// found key's line becomes name=value in the file's own spelling. A new key goes after its
// section's last non-blank line, and a new section goes at the end. Added lines take the file's
// break style, and a new or empty file gets CR LF.
TEST_F(ProfileWriteTest, EditsKeepEveryOtherByte)
{
    // In the batch row, writes to one key apply in order (n=1, then n=9, leaves n=9). Section
    // names match without regard to case, so c joins C. Sections created in the batch appear in
    // order of first use.
    const WriteRow rows[] = {
        {"key found, comments and blank lines kept",
         "; top\r\n[A]\r\n  k = 1 \r\nj=2\r\n\r\n[B]\r\nx=y",
         {{"A", "k", "5"}},
         "; top\r\n[A]\r\nk=5\r\nj=2\r\n\r\n[B]\r\nx=y"},
        {"key keeps its spelling", "[A]\nKey=1\n", {{"a", "KEY", "2"}}, "[A]\nKey=2\n"},
        {"key without =", "[A]\nk\n", {{"A", "k", "v"}}, "[A]\nk=v\n"},
        {"new key after the section's last line",
         "[A]\nk=1\n\n[B]\nx=1\n",
         {{"A", "new", "2"}},
         "[A]\nk=1\nnew=2\n\n[B]\nx=1\n"},
        {"new key keeps blank-only lines after it",
         "[A]\nk=1\n  \t\n[B]\n",
         {{"A", "j", "2"}},
         "[A]\nk=1\nj=2\n  \t\n[B]\n"},
        {"new key in a header-only section", "[A]\r\n[B]\r\n", {{"A", "k", "1"}}, "[A]\r\nk=1\r\n[B]\r\n"},
        {"new section, file ends with a break",
         "[A]\r\nk=1\r\n",
         {{"B", "x", "2"}},
         "[A]\r\nk=1\r\n[B]\r\nx=2\r\n"},
        {"new section, no final break", "[A]\nk=1", {{"B", "x", "2"}}, "[A]\nk=1\n[B]\nx=2\n"},
        {"CR-only file", "[A]\rk=1", {{"A", "j", "2"}}, "[A]\rk=1\rj=2\r"},
        // Every added line ends with a line break, also when it is the file's last.
        {"new key after a last line without a line end",
         "[A]\r\nk=1",
         {{"A", "j", "2"}},
         "[A]\r\nk=1\r\nj=2\r\n"},
        {"new key after a last header without a line end", "[A]\n[B]", {{"B", "x", "1"}}, "[A]\n[B]\nx=1\n"},
        {"new key and new section after a last line without a line end",
         "[A]\nk=1",
         {{"A", "j", "2"}, {"B", "x", "3"}},
         "[A]\nk=1\nj=2\n[B]\nx=3\n"},
        {"new key in an earlier section, no final break",
         "[A]\nk=1\n[B]\nx=1",
         {{"A", "j", "2"}},
         "[A]\nk=1\nj=2\n[B]\nx=1"},
        // New names keep the caller's trailing blanks and lose the leading ones.
        {"new section keeps trailing blanks",
         "[A]\r\nk=1\r\n",
         {{" B  ", "x", "2"}},
         "[A]\r\nk=1\r\n[B  ]\r\nx=2\r\n"},
        {"new key keeps trailing blanks", "[A]\nk=1\n", {{"A", " j \t", "2"}}, "[A]\nk=1\nj \t=2\n"},
        {"new section and key in a new file", "", {{"\tB ", " k  ", "v"}}, "[B ]\r\nk  =v\r\n", true},
        {"found names keep the file's spelling", "[A]\nk=1\n", {{"a  ", "K ", "2"}}, "[A]\nk=2\n"},
        {"second write to a new section with other blanks",
         "",
         {{"B ", "k", "1"}, {" b", "j", "2"}},
         "[B ]\r\nk=1\r\nj=2\r\n"},
        {"value: leading blanks go, the rest stays",
         "[A]\nk=1\n",
         {{"A", "k", " \t \"v\" = "}},
         "[A]\nk=\"v\" = \n"},
        {"arguments trimmed", "[A]\nk=1\n", {{" A ", "\tk ", "2"}}, "[A]\nk=2\n"},
        {"only the first section of a name",
         "[A]\nk=1\n[A]\nj=2\n",
         {{"A", "j", "3"}},
         "[A]\nk=1\nj=3\n[A]\nj=2\n"},
        {"; key is another key", "[A]\n;k=1\n", {{"A", "k", "2"}}, "[A]\n;k=1\nk=2\n"},
        {"header with trailing text", "[A] ; c\nk=1\n", {{"A", "k", "2"}}, "[A] ; c\nk=2\n"},
        {"nameless section", "k=1\n[A]\n", {{"", "k", "2"}, {"", "j", "3"}}, "k=2\nj=3\n[A]\n"},
        {"empty nameless section: at the top", "[A]\nx=1\n", {{"", "j", "3"}}, "j=3\n[A]\nx=1\n"},
        {"new file", "", {{"Sec", "Key", "v"}}, "[Sec]\r\nKey=v\r\n", true},
        {"empty file", "", {{"Sec", "Key", "v"}}, "[Sec]\r\nKey=v\r\n"},
        {"NUL bytes elsewhere kept", "[A]\nz=\0\0\nk=1\n"s, {{"A", "k", "2"}}, "[A]\nz=\0\0\nk=2\n"s},
        {"batch",
         "[A]\r\nk=1\r\n\r\n[B]\r\nx=1\r\n",
         {{"A", "k", "2"},
          {"B", "y", "2"},
          {"C", "c", "1"},
          {"A", "n", "1"},
          {"D", "d", "1"},
          {"c", "C2", "2"},
          {"A", "n", "9"},
          {"B", "x", "1"}},
         "[A]\r\nk=2\r\nn=9\r\n\r\n[B]\r\nx=1\r\ny=2\r\n[C]\r\nc=1\r\nC2=2\r\n[D]\r\nd=1\r\n"},
    };
    // Every row reuses one path, so std::remove clears the previous row's file and a Missing row
    // really starts without one.
    for (const WriteRow& r : rows) {
        const std::string f = Path("w.ini");
        std::remove(f.c_str());
        if (!r.Missing) test::WriteBytes(f, r.Before);
        std::string error;
        EXPECT_TRUE(WriteProfileStrings(f, r.Writes, &error)) << r.Name << ": " << error;
        EXPECT_EQ(test::ReadBytes(f), r.After) << r.Name;
        // The only entry should be the target itself; a temporary file left by the atomic save
        // would make the count two.
        EXPECT_EQ(EntryCount(), 1u) << r.Name;  // no temporary file left
    }
}

TEST_F(ProfileWriteTest, WrittenValuesReadBack)
{
    const std::string f = Path("rb.ini");
    // The single-write form takes section, key, value and then the path, unlike
    // WriteProfileStrings, which takes the path first. It returns 1 when written and 0 when
    // refused.
    ASSERT_EQ(WriteProfileString("Stage", "Name", "面 1", f), 1);
    ASSERT_EQ(WriteProfileString("Stage", "Count", "3", f), 1);
    // Section and key match without regard to case, and the non-ASCII value comes back unchanged.
    EXPECT_EQ(ReadProfileString("stage", "name", "", f), "面 1");
    EXPECT_EQ(ReadProfileString("Stage", "Count", "", f), "3");
    ASSERT_EQ(WriteProfileString("Stage", "Count", "4", f), 1);  // the cache follows our own writes
    EXPECT_EQ(ReadProfileString("Stage", "Count", "", f), "4");
}

TEST_F(ProfileWriteTest, NoChangeNoWrite)
{
    const std::string f = Path("same.ini");
    test::WriteBytes(f, "[A]\nk=v\n");
    struct stat before {};
    ASSERT_EQ(stat(f.c_str(), &before), 0);
    // ProfileWriteCount counts saves that reached the disk, so comparing it before and after shows
    // whether a batch wrote at all.
    const uint64_t writes = ProfileWriteCount();
    // The second write differs only in the case of the names and in the value's leading blanks.
    // The writer drops both, so the batch asks for nothing new.
    EXPECT_TRUE(WriteProfileStrings(f, {{"A", "k", "v"}, {"a", "K", "  v"}}));
    EXPECT_EQ(ProfileWriteCount(), writes);
    struct stat after {};
    ASSERT_EQ(stat(f.c_str(), &after), 0);
    // An unchanged inode and modification time show the file was neither replaced nor rewritten.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // Case matters for the value.
    EXPECT_TRUE(WriteProfileStrings(f, {{"A", "k", "V"}}));
    EXPECT_EQ(ProfileWriteCount(), writes + 1);
}

TEST_F(ProfileWriteTest, BatchIsOneWriteAndAllOrNothing)
{
    const std::string f = Path("batch.ini");
    test::WriteBytes(f, "[A]\nk=1\n");
    std::vector<ProfileWrite> writes;
    // 840 keys in one section, the same number as the 840-block bound in the stage loader tests.
    for (int i = 0; i < 840; ++i) writes.push_back({"Screen1", std::to_string(i), "001,002,03,"});
    const uint64_t before = ProfileWriteCount();
    ASSERT_TRUE(WriteProfileStrings(f, writes));
    // The whole batch is one save, not 840.
    EXPECT_EQ(ProfileWriteCount() - before, 1u);
    EXPECT_EQ(ReadProfileString("Screen1", "839", "", f), "001,002,03,");

    // A refused write anywhere in the batch leaves the file as it was.
    const std::string was = test::ReadBytes(f);
    std::string error;
    // The first write alone is valid, but the second value holds a line break. The whole batch is
    // refused before anything is saved, and k stays 1.
    EXPECT_FALSE(WriteProfileStrings(f, {{"A", "k", "2"}, {"A", "bad", "x\ny"}}, &error));
    EXPECT_EQ(test::ReadBytes(f), was);
    // Error text names the file's path, here and in every refusal below.
    EXPECT_NE(error.find(f), std::string::npos) << error;
}

TEST_F(ProfileWriteTest, RefusedValues)
{
    const std::string f = Path("r.ini");
    const std::string before = "[A]\nk=1\n[j=2\n";  // "[j" is a key: the line has no "]"
    test::WriteBytes(f, before);
    const struct {
        const char* Name;
        ProfileWrite W;
    } rows[] = {
        {"LF", {"A", "k", "a\nb"}},
        {"CR", {"A", "k", "a\rb"}},
        {"NUL", {"A", "k", "a\0b"s}},
        {"line break in key", {"A", "k\nx", "1"}},
        {"line break in section", {"A\r\n[B", "k", "1"}},
        {"invalid UTF-8", {"A", "k", "\xff"}},
        // The line would become a section header or define another key.
        {"] after a found [ key", {"A", "[j", "x]"}},
        {"] after a new [ key", {"A", "[n", "]"}},
        {"[ key with ]", {"A", "[n]", "1"}},
        {"= in a key", {"A", "n=m", "1"}},
    };
    // Each bad write is tried through both entry points, and the file must stay byte for byte as
    // it was after both.
    for (const auto& r : rows) {
        std::string error;
        EXPECT_FALSE(WriteProfileStrings(f, {r.W}, &error)) << r.Name;
        EXPECT_NE(error.find(f), std::string::npos) << r.Name << ": " << error;
        // The single-write form reports a refusal only as 0, with no error text.
        EXPECT_EQ(WriteProfileString(r.W.Section, r.W.Key, r.W.Value, f), 0) << r.Name;
        EXPECT_EQ(test::ReadBytes(f), before) << r.Name;
    }
}

TEST_F(ProfileWriteTest, EncodingKept)
{
    const struct {
        const char* Name;
        std::string Before, After;
    } rows[] = {
        {"code page 932", "[A]\r\nk=\x83\x5d\r\n", "[A]\r\nk=\x82\xa0\r\nn=\xfa\x5c\r\n"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[A]\nk=1\n", "\xEF\xBB\xBF[A]\nk=あ\nn=纊\n"},
        {"UTF-16LE", test::Utf16(u"[A]\r\nk=1\r\n", false), test::Utf16(u"[A]\r\nk=あ\r\nn=纊\r\n", false)},
        {"UTF-16BE", test::Utf16(u"[A]\r\nk=1\r\n", true), test::Utf16(u"[A]\r\nk=あ\r\nn=纊\r\n", true)},
    };
    for (const auto& r : rows) {
        const std::string f = Path("enc.ini");
        test::WriteBytes(f, r.Before);
        // The same two values come out as code page 932 bytes, as UTF-8 after the BOM, or as
        // UTF-16 units in the BOM's byte order, depending on the file.
        EXPECT_TRUE(WriteProfileStrings(f, {{"A", "k", "あ"}, {"A", "n", "纊"}})) << r.Name;
        EXPECT_EQ(test::ReadBytes(f), r.After) << r.Name;
        // Reading converts back, so the value returns as the UTF-8 that was written.
        EXPECT_EQ(ReadProfileString("A", "n", "", f), "纊") << r.Name;
    }
}

TEST_F(ProfileWriteTest, CodePage932KeepsUntouchedBytesAndRefusesWhatItCannotHold)
{
    // ED40 and FA5C are the same character; the untouched line must keep ED40.
    const std::string before = "[A]\r\n\xed\x40=1\r\nraw=\x80\xa0\xfd\r\nk=0\r\n";
    const std::string f = Path("sjis.ini");
    test::WriteBytes(f, before);
    // The value read from raw is passed straight back. The written bytes equal raw's original
    // bytes, so bytes that decode on read are encoded back to the same bytes.
    EXPECT_TRUE(WriteProfileStrings(f, {{"A", "k", ReadProfileString("A", "raw", "", f)}}));
    EXPECT_EQ(test::ReadBytes(f), "[A]\r\n\xed\x40=1\r\nraw=\x80\xa0\xfd\r\nk=\x80\xa0\xfd\r\n");
    EXPECT_TRUE(WriteProfileStrings(f, {{"A", "纊", "2"}}));  // found through the other code
    EXPECT_EQ(test::ReadBytes(f), "[A]\r\n\xed\x40=2\r\nraw=\x80\xa0\xfd\r\nk=\x80\xa0\xfd\r\n");

    const std::string was = test::ReadBytes(f);
    // Code page 932 cannot represent these characters. The error names the code page and the file,
    // and the file keeps every byte.
    for (const char* value : {"😀", "é", "¥"}) {
        std::string error;
        EXPECT_FALSE(WriteProfileStrings(f, {{"A", "k", value}}, &error)) << value;
        EXPECT_NE(error.find("932"), std::string::npos) << error;
        EXPECT_NE(error.find(f), std::string::npos) << error;
        EXPECT_EQ(test::ReadBytes(f), was);
    }
}

// A write never changes how the keys it does not touch read, so it never changes the
// encoding a file is read in. Half-width "ﾃｽ" in code page 932 (C3 BD) is also valid UTF-8.
TEST_F(ProfileWriteTest, FileKeepsTheEncodingItIsReadIn)
{
    // When a write would leave code page 932 text that also reads as valid UTF-8, the writer adds
    // a two-byte mark after the first header's trailing text, before its trailing blanks. This
    // keeps the file reading in its old encoding. Without a header there is nowhere to put the
    // mark, so the write is refused. In the last two rows, the nameless-section key would become
    // the file's first bytes and read as a byte order mark.
    const struct {
        const char* Name;
        std::string Before;
        ProfileWrite Write;
        std::string After;  // "" : refused, the file unchanged
    } rows[] = {
        {"code page 932 that would read as UTF-8 gets a mark after its first header",
         "[S]\r\na=\xC3\xBD\r\nb=\x82\xA0\r\n",
         {"S", "b", "x"},
         "[S]\x81\x45\r\na=\xC3\xBD\r\nb=x\r\n"},
        {"the mark stands after whatever follows the last ]",
         "[S] ; note  \r\na=\xC3\xBD\r\nb=\x82\xA0\r\n",
         {"S", "b", "x"},
         "[S] ; note\x81\x45  \r\na=\xC3\xBD\r\nb=x\r\n"},
        {"without a header it is refused", "a=\xC3\xBD\r\nb=\x82\xA0\r\n", {"", "b", "x"}, ""},
        {"code page 932 that becomes ASCII reads the same either way",
         "[S]\r\nb=\x82\xA0\r\n",
         {"S", "b", "x"},
         "[S]\r\nb=x\r\n"},
        {"code page 932 starting with FF FE would read as UTF-16",
         "[S]\r\nb=\x82\xA0\r\n",
         {"", "\uF8F3\uF8F2", "x"},
         ""},
        {"UTF-8 starting with EF BB BF would lose its first key",
         "[S]\r\nb=\xC3\xA9\r\n",
         {"", "\uFEFF", "x"},
         ""},
    };
    for (const auto& r : rows) {
        const std::string f = Path("enc.ini");
        test::WriteBytes(f, r.Before);
        // a is never written; its reading is taken before and compared after, so a change of
        // encoding would show up there.
        const std::string otherBefore = ReadProfileString("S", "a", "-", f);
        std::string error;
        // Success is expected exactly when the row has After bytes.
        EXPECT_EQ(WriteProfileStrings(f, {r.Write}, &error), !r.After.empty()) << r.Name;
        EXPECT_EQ(test::ReadBytes(f), r.After.empty() ? r.Before : r.After) << r.Name;
        EXPECT_EQ(ReadProfileString("S", "a", "-", f), otherBefore) << r.Name;
        if (r.After.empty()) {
            // Every refusal for an encoding change shares this phrase.
            EXPECT_NE(error.find("would no longer read as"), std::string::npos) << r.Name << ": " << error;
        } else {
            EXPECT_EQ(ReadProfileString(r.Write.Section, r.Write.Key, "-", f), r.Write.Value) << r.Name;
        }
    }
}

TEST_F(ProfileWriteTest, FailuresLeaveTheFileWhole)
{
    test::WriteBytes(Path("plain"), "x");
    const std::string missingFolder = Path("nowhere/a.ini");
    const std::string parentIsFile = Path("plain/a.ini");
    // The three targets are a file in a missing folder, a file under a path whose parent is a
    // plain file, and the temporary folder itself.
    for (const std::string& f : {missingFolder, parentIsFile, Dir}) {
        std::string error;
        EXPECT_FALSE(WriteProfileStrings(f, {{"A", "k", "1"}}, &error)) << f;
        EXPECT_NE(error.find(f), std::string::npos) << error;
        EXPECT_EQ(WriteProfileString("A", "k", "1", f), 0) << f;
    }
    EXPECT_EQ(test::ReadBytes(Path("plain")), "x");
    // Only "plain" remains, so no failed save left a temporary file behind.
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ProfileWriteTest, ReadOnlyFileOrFolderRefused)
{
    const std::string ro = Path("ro.ini");
    test::WriteBytes(ro, "[A]\nk=0\n");
    // As root, permission bits stop nothing. AsOrdinaryUser therefore runs this check in a child
    // that has changed to an unprivileged user, and gives it the folder first.
    const bool refused = test::AsOrdinaryUser(Dir, [&] {
        std::string error;
        chmod(ro.c_str(), 0444);
        bool ok = !WriteProfileStrings(ro, {{"A", "k", "1"}}, &error) && error.find(ro) != std::string::npos;
        chmod(ro.c_str(), 0644);
        // The file is writable again but the folder is not, and the save must still be refused.
        chmod(Dir.c_str(), 0555);
        ok = ok && !WriteProfileStrings(ro, {{"A", "k", "1"}}, &error) && error.find(ro) != std::string::npos;
        chmod(Dir.c_str(), 0755);
        return ok;
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(test::ReadBytes(ro), "[A]\nk=0\n");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ProfileWriteTest, WriteErrorMidwayLeavesTheFileWhole)
{
    // A file size limit makes write() fail part-way, as a full disk does.
    const std::string f = Path("full.ini");
    test::WriteBytes(f, "[A]\nk=0\n");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, going past the limit makes write() fail instead of ending the process.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 4096 bytes is more than the old 8-byte file but less than the roughly 6000 bytes the two
    // values need, so the save fails partway through.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool ok = WriteProfileStrings(
        f, {{"A", "k", std::string(3000, 'x')}, {"A", "j", std::string(3000, 'y')}}, &error);
    // The limit and the handler are put back before any check, so they never outlast this call.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(f), std::string::npos) << error;
    EXPECT_EQ(test::ReadBytes(f), "[A]\nk=0\n");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ProfileWriteTest, SymlinkWrittenThroughAndPermissionsKept)
{
    std::filesystem::create_directory(Path("real"));
    const std::string target = Path("real/stage.dat");
    test::WriteBytes(target, "[A]\nk=0\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // The link's target is relative, so it resolves against the link's own folder.
    std::filesystem::create_symlink("real/stage.dat", Path("link.dat"));

    EXPECT_EQ(ReadProfileString("A", "k", "", Path("link.dat")), "0");
    ASSERT_EQ(WriteProfileString("A", "k", "1", Path("link.dat")), 1);
    // The save writes through the link to its target; the link itself is not replaced by a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.dat")));
    EXPECT_EQ(test::ReadBytes(target), "[A]\nk=1\n");
    EXPECT_EQ(ReadProfileString("A", "k", "", Path("link.dat")), "1");
    EXPECT_EQ(ReadProfileString("A", "k", "", target), "1");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The target keeps its 0640 mode through the save.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A dangling link creates its target.
    std::filesystem::create_symlink("real/new.dat", Path("dangling.dat"));
    ASSERT_EQ(WriteProfileString("A", "k", "2", Path("dangling.dat")), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling.dat")));
    // The new target gets the CR LF layout that any new file gets.
    EXPECT_EQ(test::ReadBytes(Path("real/new.dat")), "[A]\r\nk=2\r\n");
}

// Two programs saving one file at the same moment: every write reported as done is in it.
TEST_F(ProfileWriteTest, TwoProcessesWritingOneFileLoseNoWrite)
{
    const std::string f = Path("shared.ini");
    test::WriteBytes(f, "[A]\r\n");
    constexpr int kWrites = 100;
    pid_t kids[2] = {};
    for (int p = 0; p < 2; ++p) {
        kids[p] = fork();
        ASSERT_GE(kids[p], 0);
        if (kids[p] == 0) {
            bool ok = true;
            // The call comes before && ok, so it runs even after an earlier failure; one failed
            // write still makes the child exit 1.
            for (int i = 0; i < kWrites; ++i)
                ok =
                    WriteProfileString("A", "p" + std::to_string(p) + "k" + std::to_string(i), "v", f) != 0 &&
                    ok;
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The cache is cleared so the reads below see the file as both children left it.
    ClearProfileCache();
    int lost = 0;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kWrites; ++i)
            lost +=
                ReadProfileString("A", "p" + std::to_string(p) + "k" + std::to_string(i), "lost", f) != "v";
    // Each of the 200 keys must read "v"; a key missing from the final file counts as lost.
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(EntryCount(), 1u);
}

// A save killed midway leaves its temporary file; the next save of the same file removes
// those older than a minute that no running save holds, and nothing else.
TEST_F(ProfileWriteTest, SaveRemovesItsStaleTemporaryFiles)
{
    const std::string f = Path("stage.dat");
    test::WriteBytes(f, "[A]\nk=0\n");
    // ProfileTempPrefix gives the name prefix of a target's temporary files. A name counts as such
    // a file only with exactly six characters after the prefix.
    const std::string prefix = ProfileTempPrefix(f);
    // Writes the file and moves its modification time back by ageSeconds. UTIME_OMIT leaves the
    // access time alone.
    auto leave = [&](const std::string& path, int ageSeconds) {
        test::WriteBytes(path, "half a save");
        const timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - ageSeconds, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // Only stale matches every rule for removal. users has a different name, fresh is 10 seconds
    // old, held is locked, otherTarget belongs to another file, and longer has seven characters
    // after the prefix.
    const std::string stale = prefix + "a1B2c3", users = Path(".stage.dat.backup"), fresh = prefix + "bbbbbb",
                      held = prefix + "cccccc", otherTarget = ProfileTempPrefix(Path("other.dat")) + "dddddd",
                      longer = prefix + "eeeeeee";
    for (const std::string& p : {stale, users, held, otherTarget, longer}) leave(p, 120);
    leave(fresh, 10);
    const int holder = open(held.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // An exclusive flock stands in for a save still running that holds its temporary file.
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    ASSERT_EQ(WriteProfileString("A", "k", "1", f), 1);
    close(holder);
    EXPECT_EQ(test::ReadBytes(f), "[A]\nk=1\n");
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const std::string& kept : {fresh, held, otherTarget, longer, users})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
}

// The temporary name does not grow with the target's: the longest file name saves.
TEST_F(ProfileWriteTest, LongestFileNameSaves)
{
    // 251 characters plus ".dat" make a 255-byte name, the usual largest file name on Linux.
    const std::string f = Path(std::string(251, 'n') + ".dat");
    ASSERT_EQ(std::filesystem::path(f).filename().string().size(), 255u);
    std::string error;
    EXPECT_TRUE(WriteProfileStrings(f, {{"A", "k", "1"}}, &error)) << error;
    EXPECT_TRUE(WriteProfileStrings(f, {{"A", "k", "2"}}, &error)) << error;
    EXPECT_EQ(test::ReadBytes(f), "[A]\r\nk=2\r\n");
    // Both saves succeed and leave no temporary file.
    EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
}  // namespace qx
