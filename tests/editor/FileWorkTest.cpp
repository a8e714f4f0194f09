// Opening, choosing, adding and saving screens: the exact bytes written, and the
// checks that keep the user's file whole.

#include "tests/editor/EditorFixture.h"

#include "common/Func.h"
#include "common/StageLoader.h"

#include <cstdio>
#include <functional>

namespace qx::test {
namespace {

// Comments, a blank line, an unknown key and a foreign section: all must survive a save.
const std::string kScreens =
    "; hand-written notes\r\n"
    "[Screen]\r\nCount=2\r\n000=A\r\n001=B\r\n002=C\r\nAuthor=someone\r\n"
    "\r\n"
    "[A]\r\nCount=1\r\n001=3,12,7\r\n"
    "[B]\r\nCount=0\r\n"
    "[C]\r\nCount=0\r\n"
    "[Other]\r\nCount=1\r\n001=5,5,2\r\n";

// One save scenario: Act runs on the file just opened from kScreens, then the editor saves, and
// Expected is the whole file that must result.
struct SaveCase {
    const char* Name;
    std::function<void(MapEditor&, FakeHost&)> Act;
    std::string Expected;  // the whole file after "保存"
};

// Only the first match is replaced; if from is absent, s comes back unchanged, and the case then
// fails on the whole-file comparison.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Exactly the bytes Open(kScreens) writes, the text that every Expected edits.
const std::string kBase = std::string(kHeadSection) + kTypesSection + kScreens;

// The first case only saves. The stored row "3,12,7" comes back in the editor's form, with x and y
// padded to three digits, the type to two, and a trailing comma.
const SaveCase kSaveCases[] = {
    {"RowRewrittenInEditorForm", [](MapEditor&, FakeHost&) {},
     Replace(kBase, "001=3,12,7\r\n", "001=003,012,07,\r\n")},
    {"PositionTwoWithOneBlock",
     [](MapEditor& ed, FakeHost&) {
         // Shows screen C, then puts a block straight into the model. Blocks are numbered from 1,
         // and pixel (48, 192) is saved as cell 003,012 because 48 / 16 = 3 and 192 / 16 = 12.
         ed.MapName_Click(2);
         ed.Model.BlockCount = 1;
         ed.Model.Blocks[1] = BlockCell{48, 192, 7, 0};
     },
     Replace(kBase, "[C]\r\nCount=0\r\n", "[C]\r\nCount=1\r\n001=003,012,07,\r\n")},
    {"AddedScreenBonus",
     [](MapEditor& ed, FakeHost& host) {
         // The list's Count holds the highest key number (2 for keys 000..002). Adding Bonus
         // raises it to 3, writes key 003 after the foreign Author key, and appends an empty
         // [Bonus] section at the end of the file.
         host.Inputs.push_back("Bonus");
         ed.BTN_Click(2);
     },
     Replace(kBase, "[Screen]\r\nCount=2\r\n000=A\r\n001=B\r\n002=C\r\nAuthor=someone\r\n",
             "[Screen]\r\nCount=3\r\n000=A\r\n001=B\r\n002=C\r\nAuthor=someone\r\n003=Bonus\r\n") +
         "[Bonus]\r\nCount=0\r\n"},
    {"TypeHundredKeepsThreeDigits",
     [](MapEditor& ed, FakeHost&) {
         // Pixel (32, 32) becomes cell 002,002, and a type of 100 widens its field to three digits
         // instead of being cut to two.
         ed.MapName_Click(1);
         ed.Model.BlockCount = 1;
         ed.Model.Blocks[1] = BlockCell{32, 32, 100, 0};
     },
     Replace(kBase, "[B]\r\nCount=0\r\n", "[B]\r\nCount=1\r\n001=002,002,100,\r\n")},
};

class SaveContent : public EditorTest, public ::testing::WithParamInterface<SaveCase> {};

// BTN_Click(1) saves. Apart from the expected edit, every byte, comment and foreign key must
// survive; no message may appear, and nothing may count as unsaved afterwards.
TEST_P(SaveContent, WritesExactlyTheShownScreenAndItsListEntry)
{
    std::string path = Open(kScreens);
    GetParam().Act(Ed, Host);
    Ed.BTN_Click(1);
    EXPECT_EQ(ReadFile(path), GetParam().Expected);
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_FALSE(Ed.HasUnsavedChanges(true));
}

// Each case's Name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Editor, SaveContent, ::testing::ValuesIn(kSaveCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(EditorTest, FortyOverFiftyLeavesKeys041To050)
{
    std::string rows;
    for (int i = 1; i <= 50; ++i) {
        char line[40];
        // Fifty blocks of type 3 in five rows of ten: block i sits at x = 2 + ((i - 1) % 10) * 2
        // and y = 2 + (i - 1) / 10, so block 10 is at (20, 2) and block 11 at (2, 3).
        std::snprintf(line, sizeof line, "%03d=%d,%d,3\r\n", i, 2 + (i - 1) % 10 * 2, 2 + (i - 1) / 10);
        rows += line;
    }
    std::string path = Open("[Screen]\r\nCount=0\r\n000=Big\r\n[Big]\r\nCount=50\r\n" + rows);
    ASSERT_EQ(Ed.Model.BlockCount, 50);
    Ed.CurBlockType = 0;  // removal measures with the chosen type: 32 wide, one block per hit
    // Each click lands one pixel inside a block of row y = 2, at 16 * x + 1, so the ten blocks of
    // that row are removed.
    for (int i = 1; i <= 10; ++i) RightAt(16.0f * (2 + (i - 1) * 2) + 1, 16.0f * 2 + 1);
    ASSERT_EQ(Ed.Model.BlockCount, 40);
    Ed.BTN_Click(1);

    std::string expected =
        std::string(kHeadSection) + kTypesSection + "[Screen]\r\nCount=0\r\n000=Big\r\n[Big]\r\nCount=40\r\n";
    for (int i = 1; i <= 40; ++i) {
        char line[40];
        // The 40 remaining blocks are renumbered from 1, so key i holds old block i + 10: key 1 is
        // at (2, 3), and key 40 is at (20, 6).
        std::snprintf(line, sizeof line, "%03d=%03d,%03d,03,\r\n", i, 2 + (i + 9) % 10 * 2, 2 + (i + 9) / 10);
        expected += line;
    }
    // Keys 041..050 are left in the file exactly as first written, after the rewritten rows,
    // because only rows up to the new Count are rewritten.
    expected += rows.substr(rows.find("041="));
    EXPECT_EQ(ReadFile(path), expected);

    StageModel back;
    back.ScreenNames[0] = "Big";
    // The loader stops at Count, so the leftover keys beyond 040 are not read back.
    EXPECT_EQ(LoadScreenBlocks(back, path, [](int16_t) {}), kStageLoaded);
    EXPECT_EQ(back.BlockCount, 40);
}

TEST_F(EditorTest, OpeningListsScreensAndShowsScreenZero)
{
    std::string path = Open(kScreens);
    EXPECT_EQ(Host.Caption, path);
    EXPECT_EQ(Host.Names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Host.Selected, 0);
    EXPECT_EQ(Ed.Model.CurScreen, 0);
    ASSERT_EQ(Ed.Model.BlockCount, 1);
    // The stored cell (3, 12) is held in pixels (48, 192), and the hits come from block type 7.
    EXPECT_EQ(Ed.Model.Blocks[1], (BlockCell{48, 192, 7, Ed.Model.BlockTypes[7].Hits()}));
}

TEST_F(EditorTest, FileWithoutStagesShowsNoMapAndTakesNoEdits)
{
    Open(kScreens);
    // A block is placed and drawn first, so the next check proves the map is cleared when the
    // other file opens.
    LeftAt(200, 200);
    ASSERT_EQ(Ed.AREA.Pixel(200, 200), kRed);
    // Count=-1 leaves the list without any screen: the map is blanked to kAreaColour, and a click
    // neither adds a block nor draws one.
    Open("[Screen]\r\nCount=-1\r\n", "empty.dat");
    EXPECT_TRUE(Host.Names.empty());
    EXPECT_EQ(Ed.AREA.Pixel(200, 200), kAreaColour);
    EXPECT_EQ(Ed.AREA.Pixel(0, 0), kAreaColour);
    const int16_t count = Ed.Model.BlockCount;
    LeftAt(300, 300);
    EXPECT_EQ(Ed.Model.BlockCount, count);
    EXPECT_EQ(Ed.AREA.Pixel(300, 300), kAreaColour);
}

TEST_F(EditorTest, ButtonsDoNothingWithoutAFile)
{
    // An answer is queued anyway, to show that adding a screen does not even open the input box
    // while no file is open.
    Host.Inputs.push_back("Bonus");
    Ed.BTN_Click(1);
    Ed.BTN_Click(2);
    Ed.BTN_Click(7);
    EXPECT_EQ(Host.InputsAsked, 0);
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(Ed.Model.ScreenCount, 0);
    EXPECT_TRUE(Ed.FilePath.empty());
}

TEST_F(EditorTest, OpenButtonCancelledChangesNothing)
{
    std::string path = Open(kScreens);
    // With no queued file the dialog answers "", and as nothing was changed, no save question is
    // asked either.
    Ed.BTN_Click(0);  // the dialog returns ""
    EXPECT_EQ(Ed.FilePath, path);
    EXPECT_EQ(Host.Asked, 0);
}

// Where the file dialogs start: the open file's folder; with none, installed, the user's
// stage folder (made for a new file; for opening, the shared folder until it exists);
// portable, the working folder.
TEST_F(EditorTest, FileDialogsStartWhereTheAuthorsFilesAre)
{
    const std::string stages = (Dir / "home/stages").string();
    const std::string shared = (Dir / "share").string();
    Ed.BTN_Click(0);
    Ed.NewStageFile();
    // With neither folder set, both dialogs start at "", the working folder.
    EXPECT_EQ(Host.StartFolders, (std::vector<std::string>{"", ""}));  // portable

    Ed.UserStageFolder = stages;
    Ed.DataFolder = shared;
    Host.StartFolders.clear();
    Ed.BTN_Click(0);
    EXPECT_FALSE(std::filesystem::exists(stages));  // not made just to look
    Ed.NewStageFile();
    EXPECT_TRUE(std::filesystem::is_directory(stages));
    Ed.BTN_Click(0);
    // Opening starts in the shared folder while the user's stage folder is missing; a new file
    // creates that folder and starts there; a later open also starts there, since it now exists.
    EXPECT_EQ(Host.StartFolders, (std::vector<std::string>{shared, stages, stages}));

    Open(kScreens);
    Host.StartFolders.clear();
    Ed.BTN_Click(0);
    Ed.NewStageFile();
    // With a file open, both dialogs start in its folder, given with a trailing "/".
    EXPECT_EQ(Host.StartFolders, (std::vector<std::string>{Dir.string() + "/", Dir.string() + "/"}));
}

struct NameCase {
    const char* Typed;
    bool Accepted;
};

TEST_F(EditorTest, NewScreenNamesAreChecked)
{
    // Refused: blank names, leading or trailing whitespace, brackets, a control character, the
    // reserved section names in any case, quotes, and "b", which matches the listed B regardless
    // of case. Other is accepted: its section exists, but it is not in the list.
    const NameCase cases[] = {
        {"   ", false},    {" Bonus", false},  {"Bonus\t", false}, {"a[b", false},   {"a]", false},
        {"a\x01z", false}, {"setting", false}, {"SCREEN", false},  {"block", false}, {"b", false},
        {"\"Q\"", false},  {"Other", true},    {"ボーナス", true}, {"Bo nus", true},
    };
    std::string path = Open(kScreens);
    for (const NameCase& c : cases) {
        int16_t before = Ed.Model.ScreenCount;
        // An empty reason means the name is accepted.
        const std::string why = Ed.CheckScreenName(c.Typed);
        Host.Prompts.clear();
        // A refused name comes back in the box with the reason; cancelled there.
        Host.Inputs.push_back(c.Typed);
        // For a refused name the box reopens and this "\x01" cancels it; for an accepted name it
        // is left queued and cleared below.
        Host.Inputs.push_back("\x01");
        Ed.BTN_Click(2);
        EXPECT_EQ(Ed.Model.ScreenCount, before + (c.Accepted ? 1 : 0)) << "[" << c.Typed << "]";
        EXPECT_EQ(why.empty(), c.Accepted) << "[" << c.Typed << "]";
        if (c.Accepted) {
            Host.Inputs.clear();
            EXPECT_EQ(Host.Prompts.size(), 1u);
        } else {
            ASSERT_EQ(Host.Prompts.size(), 2u) << "[" << c.Typed << "]";
            // The reopened box shows the reason, a newline and the usual prompt, and opens with
            // the refused text.
            EXPECT_EQ(Host.Prompts[1], why + "\nマップ名を入力してください。|" + c.Typed);
        }
    }
    EXPECT_TRUE(Host.Messages.empty());
    // Corrected in the reopened box, the name is taken.
    Host.Inputs = {"a[b", "ab"};
    Ed.BTN_Click(2);
    // The rejected "a[b" is followed by "ab", which becomes the newest screen.
    EXPECT_EQ(Ed.Model.ScreenNames[Ed.Model.ScreenCount], "ab");
    // An existing section that is not in the list shows its blocks.
    Ed.MapName_Click(3);
    EXPECT_EQ(Ed.Model.ScreenNames[3], "Other");
    EXPECT_EQ(Ed.Model.BlockCount, 1);
    // Cancelled or empty input: nothing, and no message.
    Host.Inputs.push_back("\x01");
    Host.Inputs.push_back("");
    size_t messages = Host.Messages.size();
    Ed.BTN_Click(2);
    Ed.BTN_Click(2);
    EXPECT_EQ(Host.Messages.size(), messages);
    // The list grew from 2 by Other, the Japanese name, "Bo nus" and "ab", so 2 + 4 = 6.
    EXPECT_EQ(Ed.Model.ScreenCount, 6);
}

TEST_F(EditorTest, The102ndScreenIsRefused)
{
    // Count=100 with keys 000..100 means 101 screens are already listed.
    std::string list = "[Screen]\r\nCount=100\r\n";
    for (int i = 0; i <= 100; ++i) {
        char line[32];  // room for any two ints: no truncation warning at -O1
        std::snprintf(line, sizeof line, "%03d=S%d\r\n", i, i);
        list += line;
    }
    Open(list);
    ASSERT_EQ(Ed.Model.ScreenCount, 100);
    Host.Inputs.push_back("Extra");
    Ed.BTN_Click(2);
    EXPECT_EQ(Ed.Model.ScreenCount, 100);
    // The refusal comes with a message before the input box is ever opened.
    EXPECT_EQ(Host.InputsAsked, 0);
    EXPECT_EQ(Host.Messages.size(), 1u);
}

TEST_F(EditorTest, EarlierAddedScreensKeepTheirNamesWhenALaterOneIsSaved)
{
    std::string path = Open(kScreens);
    Host.Inputs = {"First", "Second"};
    Ed.BTN_Click(2);
    Ed.BTN_Click(2);
    Ed.BTN_Click(1);
    // Both added names are saved, not just the last one, and Count becomes 4.
    EXPECT_EQ(ReadProfileString("Screen", "Count", "", path), "4");
    EXPECT_EQ(ReadProfileString("Screen", "003", "", path), "First");
    EXPECT_EQ(ReadProfileString("Screen", "004", "", path), "Second");
    StageModel back;
    // Reading the saved file back from scratch keeps the first added name at index 3.
    ASSERT_NE(LoadStageFile(back, path), kStageRejected);
    EXPECT_EQ(back.ScreenNames[3], "First");
}

TEST_F(EditorTest, OutOfBoundsScreensAreRefusedWithAMessage)
{
    struct Case {
        const char* Section;
        const char* Needle;  // the message names key and value
    };
    // A block count of 841 and a block type of 101 both make the screen refused; each message must
    // name the bad value and the section.
    const Case cases[] = {
        {"[A]\r\nCount=841\r\n", "841"},
        {"[A]\r\nCount=2\r\n001=3,3,0\r\n002=5,5,101\r\n", "101"},
    };
    for (const Case& c : cases) {
        Host.Messages.clear();
        Open(std::string("[Screen]\r\nCount=0\r\n000=A\r\n") + c.Section);
        EXPECT_EQ(Ed.Model.BlockCount, 0) << c.Section;
        ASSERT_EQ(Host.Messages.size(), 1u) << c.Section;
        EXPECT_NE(Host.Messages[0].find(c.Needle), std::string::npos) << Host.Messages[0];
        EXPECT_NE(Host.Messages[0].find("[A]"), std::string::npos) << Host.Messages[0];
        // Nothing of the refused screen stays on the map.
        EXPECT_EQ(Ed.AREA.Pixel(3 * 16 + 1, 3 * 16 + 1), kGreen);

        // Saving the empty screen would wipe the stored blocks: refused, file untouched.
        const std::string before = ReadFile(Ed.FilePath);
        Host.Messages.clear();
        EXPECT_FALSE(Ed.SaveStageScreen(Ed.FilePath));
        EXPECT_EQ(Host.Messages.size(), 1u);
        EXPECT_EQ(ReadFile(Ed.FilePath), before) << c.Section;
    }
}

// A [Block] Count of 150 is more than the model takes, so the open is refused while the open file,
// the caption and the four types stay.
TEST_F(EditorTest, FileBeyondTheModelIsRefusedAndTheOpenFileStays)
{
    std::string path = Open(kScreens);
    std::string bad = WriteFile("bad.dat", "[Setting]\r\nName=X\r\n[Block]\r\nCount=150\r\n");
    EXPECT_FALSE(Ed.OpenStageFile(bad));
    EXPECT_EQ(Ed.FilePath, path);
    EXPECT_EQ(Host.Caption, path);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_NE(Host.Messages[0].find("150"), std::string::npos);
    EXPECT_EQ(Ed.Model.BlockTypeCount, 4);
}

TEST_F(EditorTest, FailedSaveTellsTheUserAndLeavesTheFileAsItWas)
{
    // A Shift-JIS file cannot hold the name typed, so the write is refused as a whole.
    std::string path = Open(kScreens + "; \x83\x65\x83\x58\x83\x67\r\n");
    std::string before = ReadFile(path);
    // Places a block, so the screen counts as changed.
    LeftAt(200, 200);
    Host.Inputs.push_back("\xF0\x9F\x98\x80");  // an emoji
    // Discard is queued for any save question about the changed screen that adding a screen may
    // raise.
    Host.Choices.push_back(SaveChoice::Discard);
    Ed.BTN_Click(2);
    ASSERT_EQ(Ed.Model.ScreenCount, 3);
    Ed.BTN_Click(1);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Host.Messages.size(), 1u);
    // Both before and after the refused save, the added screen still counts as unsaved.
    EXPECT_TRUE(Ed.HasUnsavedChanges(true));
}

// One answer to the save question: ShownAfter is the screen shown afterwards, SavedCount the Count
// of [A] in the file afterwards.
struct AskCase {
    const char* Name;
    SaveChoice Choice;
    int16_t ShownAfter;
    int16_t SavedCount;  // "Count" of [A] in the file afterwards
};

class UnsavedChanges : public EditorTest, public ::testing::WithParamInterface<AskCase> {};

// The click adds a second block to screen A, and switching to B asks once. Save writes Count 2 and
// shows B; Discard leaves 1 and shows B; Cancel stays on A and leaves the file as it was.
TEST_P(UnsavedChanges, AskedBeforeAnotherScreenReplacesThem)
{
    const AskCase& c = GetParam();
    std::string path = Open(kScreens);
    LeftAt(200, 200);
    Host.Choices.push_back(c.Choice);
    Ed.MapName_Click(1);
    EXPECT_EQ(Host.Asked, 1);
    EXPECT_EQ(Ed.Model.CurScreen, c.ShownAfter);
    EXPECT_EQ(Host.Selected, c.ShownAfter);
    EXPECT_EQ(ReadProfileString("A", "Count", "", path), std::to_string(c.SavedCount));
}

INSTANTIATE_TEST_SUITE_P(Editor, UnsavedChanges,
                         ::testing::Values(AskCase{"Save", SaveChoice::Save, 1, 2},
                                           AskCase{"Discard", SaveChoice::Discard, 1, 1},
                                           AskCase{"Cancel", SaveChoice::Cancel, 0, 1}),
                         [](const auto& p) { return std::string(p.param.Name); });

// Leaving an unchanged screen asks nothing. An added screen counts as unsaved for closing and for
// opening another file, and Cancel keeps the current file. Discard opens the other file, which
// leaves the added name out of the first file and counts the third question; the fresh file then
// closes without one.
TEST_F(EditorTest, AskedBeforeAnotherFileOrClosingOnlyWhenSomethingWouldBeLost)
{
    std::string path = Open(kScreens);
    Ed.MapName_Click(1);  // nothing changed: no question
    EXPECT_TRUE(Ed.QueryClose());
    EXPECT_EQ(Host.Asked, 0);

    Host.Inputs.push_back("Fresh");  // an added screen is lost with the file
    Ed.BTN_Click(2);
    Host.Choices.push_back(SaveChoice::Cancel);
    EXPECT_FALSE(Ed.QueryClose());
    EXPECT_EQ(Host.Asked, 1);

    std::string other = WriteFile("other.dat", kBase);
    Host.Files.push_back(other);
    Host.Choices.push_back(SaveChoice::Cancel);
    Ed.BTN_Click(0);
    EXPECT_EQ(Ed.FilePath, path);

    Host.Files.push_back(other);
    Host.Choices.push_back(SaveChoice::Discard);
    Ed.BTN_Click(0);
    EXPECT_EQ(Ed.FilePath, other);
    EXPECT_EQ(Host.Asked, 3);
    EXPECT_EQ(ReadProfileString("Screen", "003", "none", path), "none");
    EXPECT_TRUE(Ed.QueryClose());
}

}  // namespace
}  // namespace qx::test
