// Undo and redo: the per-screen history on its own, and through the editor's commands
// (clicks, drags, Delete, whole-list edits) with the unsaved state and the caption.

#include "tests/editor/EditorFixture.h"

#include "common/Func.h"

namespace qx::test {
namespace {

BlockList Cells(std::initializer_list<int> columns)
{
    BlockList l;
    for (int c : columns) l.push_back(BlockCell{static_cast<float>(16 * c), 32, 0, 1});
    return l;
}

TEST(ScreenHistory, StepsTheSavedMarkerAndTheDroppedBranch)
{
    ScreenHistory h;
    EXPECT_TRUE(h.AtSaved());
    h.Record(Cells({}), Cells({}));  // no change: no step
    EXPECT_EQ(h.Steps(), 0u);
    h.Record(Cells({}), Cells({2}));
    h.Record(Cells({2}), Cells({2, 5}));
    h.MarkSaved();
    h.Record(Cells({2, 5}), Cells({2, 5, 9}));
    EXPECT_FALSE(h.AtSaved());
    EXPECT_EQ(*h.Undo(), Cells({2, 5}));
    EXPECT_TRUE(h.AtSaved());  // back at the saved list: clean
    EXPECT_EQ(*h.Undo(), Cells({2}));
    EXPECT_EQ(*h.Undo(), Cells({}));
    EXPECT_EQ(h.Undo(), nullptr);
    EXPECT_EQ(*h.Redo(), Cells({2}));
    // A new command here drops the two redoable steps, the saved one with them.
    h.Record(Cells({2}), Cells({2, 7}));
    EXPECT_FALSE(h.CanRedo());
    EXPECT_FALSE(h.AtSaved());
    EXPECT_EQ(*h.Undo(), Cells({2}));
    EXPECT_FALSE(h.AtSaved());

    // A drag grows its step; one that ends where it began leaves none.
    ScreenHistory d;
    d.Record(Cells({}), Cells({2}));
    d.Amend(Cells({}), Cells({2, 4}));
    EXPECT_EQ(d.Steps(), 1u);
    EXPECT_EQ(*d.Undo(), Cells({}));
    EXPECT_EQ(*d.Redo(), Cells({2, 4}));
    d.Amend(Cells({}), Cells({}));
    EXPECT_EQ(d.Steps(), 0u);
    // After a save the drag goes on as a new step, so undo returns to the saved list.
    d.Record(Cells({}), Cells({3}));
    d.MarkSaved();
    d.Amend(Cells({3}), Cells({3, 6}));
    EXPECT_EQ(d.Steps(), 2u);
    d.Undo();
    EXPECT_TRUE(d.AtSaved());
}

TEST(ScreenHistory, ReloadGoesOnFromTheSavedListOrRestarts)
{
    ScreenHistory h;
    h.Record(Cells({}), Cells({2}));
    h.MarkSaved();
    h.Record(Cells({2}), Cells({2, 5}));
    // Changes discarded on leaving: the file holds the saved list, and they can be redone.
    h.Reloaded(Cells({2}));
    EXPECT_TRUE(h.AtSaved());
    EXPECT_EQ(*h.Redo(), Cells({2, 5}));
    // The file changed behind the editor: the history starts again from it.
    h.Reloaded(Cells({8}));
    EXPECT_EQ(h.Steps(), 0u);
    EXPECT_TRUE(h.AtSaved());
}

TEST(ScreenHistory, KeepsAtMostItsLimitOfSteps)
{
    ScreenHistory h;
    BlockList l;
    for (size_t i = 0; i < ScreenHistory::kMaxSteps + 20; ++i) {
        BlockList next = l;
        next.push_back(BlockCell{static_cast<float>(i), 0, 0, 1});
        h.Record(l, next);
        l = next;
    }
    EXPECT_EQ(h.Steps(), ScreenHistory::kMaxSteps);
    EXPECT_FALSE(h.AtSaved());  // the saved (empty) list was among the dropped steps
    while (h.CanUndo()) h.Undo();
    EXPECT_EQ(h.Redo()->size(), 21u);
}

const char* kTwoScreens =
    "[Screen]\r\nCount=1\r\n000=One\r\n001=Two\r\n[Two]\r\nCount=1\r\n001=010,010,00,\r\n";

TEST_F(EditorTest, UndoRedoFollowTheSavedStateAndTheCaption)
{
    const std::string path = Open(kTwoScreens);
    Ed.CurBlockType = 0;  // 32 x 16
    for (float x : {100.f, 200.f, 300.f}) {
        LeftAt(x, 100);
        Ed.AREA_MouseUp(kLeftButton, 0, x, 100);
    }
    ASSERT_EQ(Ed.Model.BlockCount, 3);
    EXPECT_EQ(Host.Caption, path + " *");
    Ed.Undo();
    Ed.Undo();
    EXPECT_EQ(Ed.Model.BlockCount, 1);
    EXPECT_EQ(Ed.AREA.Pixel(200, 100), kGreen);  // taken off the map too
    Ed.Redo();
    ASSERT_EQ(Ed.Model.BlockCount, 2);
    EXPECT_EQ(Ed.AREA.Pixel(200, 100), kRed);
    Ed.BTN_Click(kBtnSave);
    EXPECT_EQ(Host.Caption, path);
    EXPECT_EQ(Host.SavedNotes, 1);
    EXPECT_EQ(ReadProfileString("One", "Count", "", path), "2");

    // Across the save and back: the saved state is clean again.
    Ed.BTN_Click(kBtnUndo);
    EXPECT_EQ(Host.Caption, path + " *");
    EXPECT_TRUE(Ed.HasUnsavedChanges(false));
    Ed.BTN_Click(kBtnRedo);
    EXPECT_EQ(Host.Caption, path);
    EXPECT_FALSE(Ed.HasUnsavedChanges(true));

    // Each screen keeps its own history; changes discarded on leaving can be redone.
    Ed.Undo();
    Host.Choices.push_back(SaveChoice::Discard);
    Ed.StepScreen(1);  // PageDown
    ASSERT_EQ(Ed.Model.CurScreen, 1);
    EXPECT_FALSE(Ed.CanUndo());
    RightAt(164, 164);  // removes Two's block
    Ed.AREA_MouseUp(kRightButton, 0, 164, 164);
    EXPECT_EQ(Ed.Model.BlockCount, 0);
    Host.Choices.push_back(SaveChoice::Save);
    Ed.StepScreen(-1);  // PageUp, saving Two
    ASSERT_EQ(Ed.Model.CurScreen, 0);
    EXPECT_EQ(Ed.Model.BlockCount, 2);  // the file's, at the saved step
    EXPECT_FALSE(Ed.HasUnsavedChanges(false));
    Ed.Undo();
    EXPECT_EQ(Ed.Model.BlockCount, 1);
    Ed.Redo();
    Ed.Redo();  // the third block, undone before the save, is still there to redo
    EXPECT_EQ(Ed.Model.BlockCount, 3);
    EXPECT_FALSE(Ed.CanRedo());
    Ed.StepScreen(1);
    EXPECT_EQ(Host.Asked, 3);
    EXPECT_EQ(Ed.Model.CurScreen, 0);  // cancelled
}

TEST_F(EditorTest, DragPaintsEveryCellOnItsWayAsOneStep)
{
    Open(kTwoScreens);
    Ed.CurBlockType = 0;  // 32 x 16: one block per row going down
    MoveTo(100, 40);
    Ed.AREA_MouseDown(kLeftButton, 0, 100, 40);
    // Two moves; the second jumps three rows at once.
    Ed.AREA_MouseMove(kLeftButton, 0, 100, 56);
    Ed.AREA_MouseMove(kLeftButton, 0, 100, 104);
    Ed.AREA_MouseUp(kLeftButton, 0, 100, 104);
    ASSERT_EQ(Ed.Model.BlockCount, 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(Ed.Model.Blocks[i].Y, 16.0f * (i + 1)) << i;
    // Sideways by one cell: every cell overlaps a block of the drag; one beep per move.
    Ed.AREA_MouseDown(kLeftButton, 0, 100, 104);
    EXPECT_EQ(Host.Beeps, 1);
    Ed.AREA_MouseMove(kLeftButton, 0, 116, 40);
    Ed.AREA_MouseUp(kLeftButton, 0, 116, 40);
    EXPECT_EQ(Host.Beeps, 2);
    EXPECT_EQ(Ed.Model.BlockCount, 5);
    Ed.Undo();
    EXPECT_EQ(Ed.Model.BlockCount, 0);
    EXPECT_FALSE(Ed.HasUnsavedChanges(false));
    // A right drag removes; Delete removes under the cursor; each is one step.
    Ed.Redo();
    MoveTo(100, 40);
    Ed.AREA_MouseDown(kRightButton, 0, 100, 40);
    Ed.AREA_MouseMove(kRightButton, 0, 100, 72);
    Ed.AREA_MouseUp(kRightButton, 0, 100, 72);
    EXPECT_EQ(Ed.Model.BlockCount, 2);
    MoveTo(100, 88);
    Ed.DeleteAtCursor();
    EXPECT_EQ(Ed.Model.BlockCount, 1);
    Ed.Undo();
    Ed.Undo();
    EXPECT_EQ(Ed.Model.BlockCount, 5);
    // With the pointer off the map there is no cursor, and Delete does nothing.
    Ed.AREA_MouseLeave();
    EXPECT_FALSE(Ed.CursorShown());
    Ed.DeleteAtCursor();
    EXPECT_EQ(Ed.Model.BlockCount, 5);
}

TEST_F(EditorTest, WholeListEditsAreOneStepAndRefuseWhatTheFileCannotHold)
{
    Open(kTwoScreens);
    const BlockList shifted = {BlockCell{64, 64, 1, 1}, BlockCell{160, 64, 2, 1}};
    ASSERT_TRUE(Ed.ApplyScreenEdit(shifted));
    EXPECT_EQ(Ed.ShownBlocks(), shifted);
    EXPECT_EQ(Ed.AREA.Pixel(64, 64), kRed);
    EXPECT_TRUE(Ed.HasUnsavedChanges(false));
    EXPECT_FALSE(Ed.ApplyScreenEdit({BlockCell{64, 64, 4, 1}}));  // type 4 is not in the file
    EXPECT_FALSE(Ed.ApplyScreenEdit(BlockList(841, BlockCell{64, 64, 0, 1})));
    Ed.Undo();
    EXPECT_TRUE(Ed.ShownBlocks().empty());
    EXPECT_EQ(Ed.AREA.Pixel(64, 64), kGreen);
    EXPECT_FALSE(Ed.HasUnsavedChanges(false));
}

TEST_F(EditorTest, PaletteFramesTheChosenTypeWheelStepsMiddleClickPicks)
{
    Open(kTwoScreens);
    // Type 0 (32 x 16) sits at (0, 0), type 1 (48 x 32) at (32, 0).
    EXPECT_EQ(Ed.ScoreBord.Pixel(0, 0), 0x000000u);
    EXPECT_EQ(Ed.ScoreBord.Pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(Ed.ScoreBord.Pixel(32, 0), kRed);
    Ed.ScoreBord_Wheel(1);
    EXPECT_EQ(Ed.CurBlockType, 1);
    EXPECT_EQ(Ed.ScoreBord.Pixel(0, 0), kRed);
    EXPECT_EQ(Ed.ScoreBord.Pixel(32, 0), 0x000000u);
    Ed.ScoreBord_Wheel(10);
    EXPECT_EQ(Ed.CurBlockType, 3);
    Ed.ScoreBord_Wheel(-10);
    EXPECT_EQ(Ed.CurBlockType, 0);
    Ed.ChooseBlockType(2);
    LeftAt(100, 100);
    Ed.ChooseBlockType(0);
    Ed.AREA_MouseDown(kMiddleButton, 0, 110, 104);
    EXPECT_EQ(Ed.CurBlockType, 2);
    EXPECT_EQ(Ed.Model.BlockCount, 1);  // a middle click neither places nor removes
}

TEST_F(EditorTest, StatusLinesNameTheCellTypeAndCounts)
{
    Open(kTwoScreens);
    Ed.CurBlockType = 0;
    LeftAt(100, 100);
    EXPECT_EQ(Ed.StatusLines(),
              (std::vector<std::string>{"位置 (6, 6)", "種類 0: 10点 1回", "ブロック 1 / 壊す 1"}));
    Ed.AREA_MouseLeave();
    EXPECT_EQ(Ed.StatusLines().front(), "位置 -");
    EXPECT_EQ(Ed.AREA.Pixel(96, 96), kRed);  // the placed block stays, the cursor went
}

}  // namespace
}  // namespace qx::test
