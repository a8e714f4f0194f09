// Removing and renaming sections and removing keys, together with writes in one replacement.

#include "common/Func.h"
#include "common/Profile.h"
#include "test_profile_util.h"

namespace qx {
namespace {

using test::TempDirTest;

// The fixture provides Path(), which points into the test's own folder, and EntryCount().
class ProfileChangeTest : public TempDirTest {};

// Each row gives the exact file bytes before a change, the change, and the exact bytes expected
// after it.
struct ChangeRow {
    const char* Name;
    std::string Before;
    // The fields, in order: sections to remove, section renames (old, new), keys to remove
    // (section, key), and writes (section, key, value).
    ProfileChange Change;
    std::string After;
};

// Section names match without regard to ASCII case ("b" removes [B]). Only the first of two
// same-named sections goes, a missing section is a successful no-op, and a removed section that is
// written again is added at the end.
TEST_F(ProfileChangeTest, KeepsEveryOtherByte)
{
    const ChangeRow rows[] = {
        {"middle section with its blank line",
         "; top\r\n[A]\r\nk=1\r\n\r\n[B]\r\nx=1\r\n;note=2\r\n\r\n[C]\r\ny=1\r\n",
         {{"b"}, {}, {}, {}},
         "; top\r\n[A]\r\nk=1\r\n\r\n[C]\r\ny=1\r\n"},
        {"last section without a final break", "[A]\nk=1\n[B]\nx=1", {{"B"}, {}, {}, {}}, "[A]\nk=1\n"},
        {"only the first of two same-named sections",
         "[A]\nk=1\n[A]\nk=2\n",
         {{"A"}, {}, {}, {}},
         "[A]\nk=2\n"},
        {"missing section: no change", "[A]\nk=1\n", {{"Z"}, {}, {}, {}}, "[A]\nk=1\n"},
        {"rename keeps the text after the bracket",
         "[A] ; c\r\nk=1\r\n",
         {{}, {{"a", "New"}}, {}, {}},
         "[New] ; c\r\nk=1\r\n"},
        {"key removed with its own line end only",
         "[S]\nCount=2\n000=A\n\n001=B\n002=C\n[T]\n",
         {{}, {}, {{"S", "001"}}, {}},
         "[S]\nCount=2\n000=A\n\n002=C\n[T]\n"},
        {"renumbered list: removal, rename and writes in one",
         "[Screen]\r\nCount=2\r\n000=A\r\n001=B\r\n002=C\r\n[A]\r\nCount=0\r\n[B]\r\nCount=1\r\n001=1,1,1\r\n"
         "[C]\r\nCount=0\r\n",
         {{"B"},
          {{"C", "D"}},
          {{"Screen", "002"}},
          {{"Screen", "Count", "1"}, {"Screen", "001", "D"}, {"D", "Count", "3"}}},
         "[Screen]\r\nCount=1\r\n000=A\r\n001=D\r\n[A]\r\nCount=0\r\n[D]\r\nCount=3\r\n"},
        {"a key added after the last key that stays",
         "[S]\nk=1\nj=2\n[T]\n",
         {{}, {}, {{"S", "j"}}, {{"S", "n", "3"}}},
         "[S]\nk=1\nn=3\n[T]\n"},
        {"a removed section written again comes back at the end",
         "[A]\nk=1\n[B]\nx=1",
         {{"A"}, {}, {}, {{"A", "k", "2"}}},
         "[B]\nx=1\n[A]\nk=2\n"},
        {"new section after a removed last one needs no extra break",
         "[A]\nk=1\n[B]\nx=1",
         {{"B"}, {}, {}, {{"C", "c", "1"}}},
         "[A]\nk=1\n[C]\nc=1\n"},
    };
    for (const ChangeRow& r : rows) {
        const std::string f = Path("c.ini");
        test::WriteBytes(f, r.Before);
        std::string error;
        EXPECT_TRUE(ChangeProfile(f, r.Change, &error)) << r.Name << ": " << error;
        EXPECT_EQ(test::ReadBytes(f), r.After) << r.Name;
        // A single entry in the folder afterwards means the change leaves no extra file next to
        // c.ini.
        EXPECT_EQ(EntryCount(), 1u) << r.Name;
    }
}

// The names are in code page 932. One of them has a trail byte equal to "]", which must not end
// its header.
TEST_F(ProfileChangeTest, CodePage932WithCrLf)
{
    // Shift-JIS names and values ("面1", "ステージ", "ゾ" whose trail byte is "]").
    const std::string head = "[Setting]\r\nName=\x83\x58\x83\x65\x81\x5B\x83\x57\r\n";
    const std::string gone = "[\x96\xCA\x31]\r\nCount=1\r\n001=1,1,1\r\n\r\n";
    const std::string tail = "[\x83\x5D]\r\nCount=0\r\n;\x82\xA0=\x88\xEA\r\n";
    const std::string f = Path("sjis.dat");
    test::WriteBytes(f, head + gone + tail);
    // Reading the section before removing it shows that the later "none" comes from the removal
    // and not from a failed lookup.
    ASSERT_EQ(ReadProfileString("面1", "Count", "", f), "1");
    std::string error;
    EXPECT_TRUE(RemoveProfileSection(f, "面1", &error)) << error;
    // The removal also takes the blank line after the section, so head and tail meet directly.
    EXPECT_EQ(test::ReadBytes(f), head + tail);
    EXPECT_EQ(ReadProfileString("面1", "Count", "none", f), "none");
    EXPECT_EQ(ReadProfileString("Setting", "Name", "", f), "ステージ");

    ProfileChange rename;
    rename.RenameSections = {{"ゾ", "面2"}};  // 0x835D: its trail byte is "]"
    EXPECT_TRUE(ChangeProfile(f, rename, &error)) << error;
    // The rename replaces only the name between the brackets; the section's lines stay byte for
    // byte.
    EXPECT_EQ(test::ReadBytes(f), head + "[\x96\xCA\x32]\r\nCount=0\r\n;\x82\xA0=\x88\xEA\r\n");
    EXPECT_TRUE(ProfileHasSection(f, "面2"));
    EXPECT_FALSE(ProfileHasSection(f, "ゾ"));
}

TEST_F(ProfileChangeTest, RefusalsLeaveTheFileWhole)
{
    const std::string f = Path("r.ini");
    const std::string before = "k=1\n[A]\nx=1\n";
    test::WriteBytes(f, before);
    const ProfileChange bad[] = {
        {{""}, {}, {}, {}},                           // the lines before the first header
        {{}, {{"Missing", "B"}}, {}, {}},             // nothing to rename
        {{}, {{"A", "B\nC"}}, {}, {}},                // a name that cannot stand in a line
        {{"A"}, {}, {}, {{"A", "x", "bad\nvalue"}}},  // a bad write spoils the whole change
    };
    // The same file serves every case, so each refusal must leave it whole for the next: the error
    // names the file, the bytes are unchanged, and no other file remains.
    for (const ProfileChange& c : bad) {
        std::string error;
        EXPECT_FALSE(ChangeProfile(f, c, &error));
        EXPECT_NE(error.find(f), std::string::npos) << error;
        EXPECT_EQ(test::ReadBytes(f), before);
        EXPECT_EQ(EntryCount(), 1u);
    }
}

}  // namespace
}  // namespace qx
