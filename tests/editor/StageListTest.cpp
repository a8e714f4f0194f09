// The stage list (rename, delete, duplicate, move), new sets, transforms of the shown screen
// and the check panel's problems: the exact bytes written and what the editor shows.

#include "tests/editor/EditorFixture.h"

#include "common/Func.h"
#include "common/StageCheck.h"
#include "common/StageLoader.h"

#include <functional>
#include <memory>

namespace qx::test {
namespace {

// Count=2 holds the highest entry index for three entries, with a foreign Author key among them,
// blank lines between sections, and an [Other] section that no entry names. The cases check that
// rewriting keeps all of these in place.
const std::string kScreens =
    "; notes\r\n"
    "[Screen]\r\nCount=2\r\n000=A\r\n001=B\r\n002=C\r\nAuthor=someone\r\n"
    "\r\n"
    "[A]\r\nCount=1\r\n001=3,12,1\r\n"
    "[B]\r\nCount=0\r\n"
    "\r\n"
    "[C]\r\nCount=0\r\n"
    "[Other]\r\nCount=1\r\n001=5,5,2\r\n";

// Replaces only the first occurrence. If the text is missing, the calling test fails and the
// string comes back unchanged.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The whole file as Open writes it for kScreens, with the head and types sections first; the
// cancelled cases expect exactly this.
const std::string kBase = std::string(kHeadSection) + kTypesSection + kScreens;
// The list section as it stands, swapped out whole in the expected texts.
const std::string kList = "[Screen]\r\nCount=2\r\n000=A\r\n001=B\r\n002=C\r\nAuthor=someone\r\n";

struct ListCase {
    const char* Name;
    int16_t Shown;  // the screen shown before the command
    std::function<void(MapEditor&, FakeHost&)> Act;
    std::string Expected;  // the whole file afterwards
    // The names the host list shows afterwards.
    std::vector<std::string> Names;
    // The screen index both shown in the editor and selected in the host list afterwards.
    int16_t ShownAfter;
};

const ListCase kListCases[] = {
    {"delete the middle screen and its section",
     1,
     [](MapEditor& ed, FakeHost& h) {
         // Answer 0 deletes the entry and its section, taking [B]'s trailing blank line with it.
         // Later entries move up so the list keeps no hole, and Count falls to 1.
         h.Answers.push_back(0);
         ed.DeleteScreen();
     },
     Replace(Replace(kBase, kList, "[Screen]\r\nCount=1\r\n000=A\r\n001=C\r\nAuthor=someone\r\n"),
             "[B]\r\nCount=0\r\n\r\n", ""),
     {"A", "C"},
     1},
    {"delete the last screen, keeping its section",
     2,
     [](MapEditor& ed, FakeHost& h) {
         // Answer 1 drops only the list entry, so [C] stays in the file, and the shown screen
         // falls back to the new last one, 1.
         h.Answers.push_back(1);
         ed.DeleteScreen();
     },
     Replace(kBase, kList, "[Screen]\r\nCount=1\r\n000=A\r\n001=B\r\nAuthor=someone\r\n"),
     {"A", "B"},
     1},
    {"delete cancelled",
     1,
     [](MapEditor& ed, FakeHost& h) {
         // Answer 2 cancels, so the file stays byte for byte kBase.
         h.Answers.push_back(2);
         ed.DeleteScreen();
     },
     kBase,
     {"A", "B", "C"},
     1},
    {"rename: only the list entry and the header change",
     0,
     [](MapEditor& ed, FakeHost& h) {
         // Only the entry and the section header change; the block line under [Alpha] is kept as
         // it was.
         h.Inputs.push_back("Alpha");
         ed.RenameScreen();
     },
     Replace(Replace(kBase, "000=A\r\n", "000=Alpha\r\n"), "[A]\r\n", "[Alpha]\r\n"),
     {"Alpha", "B", "C"},
     0},
    {"rename to a name the list has",
     0,
     [](MapEditor& ed, FakeHost& h) {
         // Refused because names compare without regard to case, and "c" matches the listed C.
         h.Inputs.push_back("c");
         ed.RenameScreen();
     },
     kBase,
     {"A", "B", "C"},
     0},
    {"rename to a section outside the list",
     0,
     [](MapEditor& ed, FakeHost& h) {
         // Refused because [Other] already exists as a section, even though no entry lists it.
         h.Inputs.push_back("other");
         ed.RenameScreen();
     },
     kBase,
     {"A", "B", "C"},
     0},
    {"duplicate: the copy follows its screen",
     0,
     [](MapEditor& ed, FakeHost& h) {
         // The copy goes right after the shown screen and later entries are renumbered. The entry
         // beyond the old last index lands after the Author key, and the new section is appended
         // at the end with its block written in the padded form 003,012,01.
         h.Inputs.push_back("A2");
         ed.DuplicateScreen();
     },
     Replace(kBase, kList, "[Screen]\r\nCount=3\r\n000=A\r\n001=A2\r\n002=B\r\nAuthor=someone\r\n003=C\r\n") +
         "[A2]\r\nCount=1\r\n001=003,012,01,\r\n",
     {"A", "A2", "B", "C"},
     1},
    {"move down",
     0,
     [](MapEditor& ed, FakeHost&) { ed.MoveScreen(1); },
     Replace(kBase, "000=A\r\n001=B\r\n", "000=B\r\n001=A\r\n"),
     {"B", "A", "C"},
     1},
    {"move up",
     2,
     [](MapEditor& ed, FakeHost&) { ed.MoveScreen(-1); },
     Replace(kBase, "001=B\r\n002=C\r\n", "001=C\r\n002=B\r\n"),
     {"A", "C", "B"},
     1},
    {"move past the end", 2, [](MapEditor& ed, FakeHost&) { ed.MoveScreen(1); }, kBase, {"A", "B", "C"}, 2},
};

class StageList : public EditorTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(StageList, WritesTheListWithoutHolesAndKeepsEveryOtherByte)
{
    const ListCase& c = GetParam();
    const std::string path = Open(kScreens);
    // Show the case's screen first, since delete, rename, duplicate and move act on the shown
    // screen.
    Ed.MapName_Click(c.Shown);
    c.Act(Ed, Host);
    EXPECT_EQ(ReadFile(path), c.Expected);
    EXPECT_EQ(Host.Names, c.Names);
    EXPECT_EQ(Ed.Model.CurScreen, c.ShownAfter);
    EXPECT_EQ(Host.Selected, c.ShownAfter);
    // A list command leaves nothing unsaved, whichever way it ended.
    EXPECT_FALSE(Ed.HasUnsavedChanges(true));
    // The shown screen's blocks are the ones its section holds.
    StageModel back = Ed.Model;
    ASSERT_EQ(LoadScreenBlocks(back, path, nullptr), kStageLoaded);
    EXPECT_EQ(back.BlockCount, Ed.Model.BlockCount);
}

INSTANTIATE_TEST_SUITE_P(Editor, StageList, ::testing::ValuesIn(kListCases), [](const auto& p) {
    std::string n = p.param.Name;
    // Test parameter names may hold only letters, digits and underscores, so spaces, colons and
    // other signs become '_'.
    for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

TEST_F(EditorTest, ListCommandsAskAboutUnsavedChangesFirst)
{
    const std::string path = Open(kScreens);
    // The placed block leaves A unsaved, so each list command below asks about it first.
    LeftAt(200, 200);
    Host.Choices = {SaveChoice::Cancel};
    // Cancel stops the move: nothing is written and the unsaved change stays.
    Ed.MoveScreen(1);
    EXPECT_EQ(Host.Asked, 1);
    EXPECT_EQ(ReadFile(path), kBase);
    EXPECT_TRUE(Ed.HasUnsavedChanges(false));

    // Discarded: the duplicate gets the blocks of the file, not the dropped ones.
    Host.Choices = {SaveChoice::Discard};
    Host.Inputs.push_back("Copy");
    // With the change discarded, A's copy holds only the file's one block, written in the padded
    // form.
    Ed.DuplicateScreen();
    EXPECT_EQ(Host.Asked, 2);
    EXPECT_NE(ReadFile(path).find("[Copy]\r\nCount=1\r\n001=003,012,01,\r\n"), std::string::npos);

    // An added screen not yet saved is saved with the list change.
    Host.Inputs.push_back("Added");
    // The added screen is not saved yet; the move's Save writes it along with the list, leaving
    // five entries with Count 4, the highest index.
    Ed.AddScreen();
    Host.Choices = {SaveChoice::Save};
    Ed.MoveScreen(-1);
    EXPECT_EQ(Host.Asked, 3);
    EXPECT_EQ(Host.Names, (std::vector<std::string>{"A", "Copy", "B", "Added", "C"}));
    EXPECT_EQ(ReadProfileString("Screen", "Count", "", path), "4");
}

TEST_F(EditorTest, TheOnlyScreenIsNotDeleted)
{
    const std::string path = Open("[Screen]\r\nCount=0\r\n000=Only\r\n[Only]\r\nCount=0\r\n");
    const std::string before = ReadFile(path);
    // Even with the answer that deletes both entry and section, the only screen is refused with
    // one message and the file is untouched.
    Host.Answers.push_back(0);
    Ed.DeleteScreen();
    EXPECT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(EditorTest, NewSetIsCompleteAndCheckedClean)
{
    // The new set copies its types and tiles from this default file; they are compared field by
    // field below.
    Ed.DefaultStageFile = std::string(QX_SOURCE_DIR) + "/assets/BASIC.DAT";
    const std::string path = (Dir / "new.dat").string();
    Host.NewFiles.push_back(path);
    // The first name, with its leading space, is refused with a message; the second is taken.
    Host.Inputs = {" padded", "My Set"};
    Ed.NewStageFile();
    EXPECT_EQ(Host.Messages.size(), 1u);  // the padded name was refused, then asked again
    EXPECT_EQ(Ed.FilePath, path);
    EXPECT_EQ(Host.Names, (std::vector<std::string>{"Stage 1"}));
    EXPECT_EQ(ReadProfileString("Setting", "Name", "", path), "My Set");
    EXPECT_EQ(ReadProfileString("Setting", "ImageFile", "", path), "*NoData*");

    auto defaults = std::make_unique<StageModel>();
    ASSERT_EQ(LoadStageFile(*defaults, Ed.DefaultStageFile), kStageLoaded);
    EXPECT_EQ(Ed.Model.ItemTypes, defaults->ItemTypes);
    EXPECT_EQ(Ed.Model.BallTypes, defaults->BallTypes);
    EXPECT_EQ(Ed.Model.BarTypes, defaults->BarTypes);
    EXPECT_EQ(Ed.Model.BlockTypeCount, defaults->BlockTypeCount);
    EXPECT_EQ(Ed.Model.BlockTypes, defaults->BlockTypes);
    EXPECT_EQ(Ed.Model.BLTileCount, defaults->BLTileCount);
    EXPECT_EQ(Ed.Model.BLTiles, defaults->BLTiles);
    EXPECT_EQ(Ed.Model.BGTiles, defaults->BGTiles);
    std::vector<std::string> problems;
    // The new file is checked with the default picture check and must report no problems.
    EXPECT_EQ(CheckStageProblems(path, SheetPictureCheck{}, problems), 0);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(EditorTest, TransformIsOneChangeOfTheShownScreen)
{
    const std::string path = Open(kScreens);
    // Taken before any transform so that both flips and both undos can be compared with it.
    const BlockList before = Ed.ShownBlocks();
    Ed.TransformShown(ScreenTransform::FlipHorizontal);
    EXPECT_TRUE(Ed.HasUnsavedChanges(false));
    ASSERT_EQ(Ed.Model.BlockCount, 1);
    // Type 1 is 48 wide: column 3 mirrors to 30 - 3 - 3 = 24; the map shows it there.
    EXPECT_EQ(Ed.Model.Blocks[1].X, 24 * 16);
    EXPECT_EQ(Ed.AREA.Pixel(24 * 16 + 1, 12 * 16 + 1), kRed);
    EXPECT_NE(Ed.AREA.Pixel(3 * 16 + 1, 12 * 16 + 1), kRed);
    // A second flip maps column 24 back to column 3.
    Ed.TransformShown(ScreenTransform::FlipHorizontal);
    EXPECT_EQ(Ed.ShownBlocks(), before);
    // Each transform is one undo step; undoing both makes the screen clean again.
    Ed.Undo();
    EXPECT_EQ(Ed.Model.Blocks[1].X, 24 * 16);
    Ed.Undo();
    EXPECT_EQ(Ed.ShownBlocks(), before);
    EXPECT_FALSE(Ed.HasUnsavedChanges(false));
    EXPECT_FALSE(Ed.CanUndo());
    // A transform while a drag is held is a step of its own, not part of the drag's.
    Ed.BeginStep();
    Ed.TransformShown(ScreenTransform::ShiftDown);
    Ed.TransformShown(ScreenTransform::ShiftDown);
    Ed.EndStep();
    Ed.Undo();
    EXPECT_EQ(Ed.Model.Blocks[1].Y, 13 * 16);
    // Clear and then save: the file's A now holds no blocks, so the undo that follows moves away
    // from the saved state.
    Ed.TransformShown(ScreenTransform::Clear);
    Ed.BTN_Click(1);
    EXPECT_EQ(ReadProfileString("A", "Count", "", path), "0");
    Ed.Undo();
    EXPECT_TRUE(Ed.HasUnsavedChanges(false));  // the file holds the cleared screen
}

// Undo steps stay with their screen when the list is renumbered: a deleted screen's go, the
// screens after it keep theirs at their new places, a copy starts with none, a move takes
// them along.
TEST_F(EditorTest, UndoStepsFollowTheirScreenThroughListChanges)
{
    const std::string path = Open(kScreens);
    const BlockList a = Ed.ShownBlocks();
    // A gets one saved step and C gets another, so both have history to follow through the list
    // changes.
    Ed.TransformShown(ScreenTransform::ShiftRight);  // A: one step, saved
    Ed.BTN_Click(1);
    Ed.MapName_Click(2);
    ASSERT_TRUE(Ed.ApplyScreenEdit({BlockCell{64, 64, 0, 1}}));  // C: one step, saved
    Ed.BTN_Click(1);

    Ed.MapName_Click(1);
    Host.Answers.push_back(0);
    // Deleting B renumbers C from 2 to 1, and its step moves with it.
    Ed.DeleteScreen();  // B goes; C is now screen 1
    ASSERT_EQ(Host.Names, (std::vector<std::string>{"A", "C"}));
    ASSERT_EQ(Ed.Model.CurScreen, 1);
    ASSERT_TRUE(Ed.CanUndo());
    // C's section was empty before its edit, so undoing the saved step empties the screen and
    // makes it unsaved; redo returns to the saved state.
    Ed.Undo();
    EXPECT_TRUE(Ed.ShownBlocks().empty());
    EXPECT_TRUE(Ed.HasUnsavedChanges(false));
    Ed.Redo();
    EXPECT_FALSE(Ed.HasUnsavedChanges(false));

    Host.Inputs.push_back("C2");
    // The copy C2 starts with no steps, even though C has one.
    Ed.DuplicateScreen();  // the copy is screen 2
    ASSERT_EQ(Ed.Model.CurScreen, 2);
    EXPECT_FALSE(Ed.CanUndo());

    Ed.MapName_Click(0);
    // Nothing is asked here because A is saved; A's shift step moves with it to index 1.
    Ed.MoveScreen(1);  // A is now screen 1, C screen 0
    ASSERT_EQ(Host.Names, (std::vector<std::string>{"C", "A", "C2"}));
    ASSERT_EQ(Ed.Model.CurScreen, 1);
    Ed.Undo();
    EXPECT_EQ(Ed.ShownBlocks(), a);
    Ed.MapName_Click(0);  // the undo left A unsaved: asked, and cancelled (no answer given)
    EXPECT_EQ(Host.Asked, 1);
    Host.Choices.push_back(SaveChoice::Discard);
    Ed.MapName_Click(0);
    ASSERT_EQ(Ed.Model.CurScreen, 0);
    // C, now at index 0, still holds its step.
    ASSERT_TRUE(Ed.CanUndo());  // C's step
    Ed.Undo();
    EXPECT_TRUE(Ed.ShownBlocks().empty());
    EXPECT_EQ(ReadProfileString("Screen", "000", "", path), "C");
}

TEST_F(EditorTest, CheckProblemLeadsToItsScreenAndCell)
{
    // [D] holds two type 0 blocks, 32 wide, at columns 4 and 5 of row 6, so the second starts
    // inside the first. Adding D makes it screen 3, and the save writes once.
    Open(kScreens + "[D]\r\nCount=2\r\n001=4,6,0\r\n002=5,6,0\r\n");
    Host.Inputs.push_back("D");
    Ed.AddScreen();
    Ed.BTN_Click(1);
    EXPECT_EQ(Host.Written, 1);
    // The panel's lines must match, one for one, a direct check that uses the same picture reader.
    const auto lines = Ed.CheckOpenFile();
    std::vector<std::string> direct;
    CheckStageProblems(
        Ed.FilePath,
        [&](const std::string& f, std::string& why) { return SheetPictureUsable(f, Reader, why); }, direct);
    ASSERT_EQ(lines.size(), direct.size());
    const auto overlap = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.Text == "stage.dat: [D] 002 overlaps 001";
    });
    ASSERT_NE(overlap, lines.end());
    // The overlap is placed at the later block's cell: screen 3, column 5, row 6.
    EXPECT_EQ(overlap->Place.Screen, 3);
    EXPECT_EQ(overlap->Place.Col, 5);
    EXPECT_EQ(overlap->Place.Row, 6);
    // Start from screen 0 so that going to the problem must switch screens, select the screen in
    // the host and move the cursor.
    Ed.MapName_Click(0);
    Ed.GoToProblem(overlap->Place);
    EXPECT_EQ(Ed.Model.CurScreen, 3);
    EXPECT_EQ(Host.Selected, 3);
    EXPECT_EQ(Ed.CursorCol, 5);
    EXPECT_EQ(Ed.CursorRow, 6);
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

TEST_F(EditorTest, SetPropertiesAreWrittenAndShownOnOk)
{
    const std::string path = Open(kScreens);
    Ed.MapName_Click(2);
    // The first edit is cancelled, so the file stays kBase.
    Host.PropertyEdits.push_back([](SetForm& f) {
        f.Blocks[1][8] = "500";
        return false;  // cancelled: nothing written
    });
    // Accepted: only the name and the ninth column of Info1 change, from 10 to 500. The model
    // shows the new points, the shown screen stays 2, and one write is counted.
    Host.PropertyEdits.push_back([](SetForm& f) {
        f.Blocks[1][8] = "500";
        f.Name = "Renamed";
        return true;
    });
    Ed.EditSetProperties();
    EXPECT_EQ(ReadFile(path), kBase);
    Ed.EditSetProperties();
    EXPECT_EQ(ReadFile(path), Replace(Replace(kBase, "Name=Test", "Name=Renamed"),
                                      "Info1=48,32,48,32,64,0,0,0,10,", "Info1=48,32,48,32,64,0,0,0,500,"));
    EXPECT_EQ(Ed.Model.BlockTypes[1].Points(), 500);
    EXPECT_EQ(Ed.Model.CurScreen, 2);
    EXPECT_EQ(Host.Written, 1);
}

}  // namespace
}  // namespace qx::test
