// Whole-screen transforms as functions of a block list.

#include "editor/Transforms.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Places a block of the given type on a 16-pixel grid cell, so At(2, 5, 0) stands at pixel (32,
// 80).
BlockCell At(int col, int row, int16_t type) { return BlockCell{col * 16.0f, row * 16.0f, type, 1}; }

BlockTypeTable Types()
{
    BlockTypeTable t{};
    t[0].Width = 48, t[0].Height = 16;  // 3 x 1 cells
    t[1].Width = 24, t[1].Height = 32;  // 2 x 2 cells (a part-cell counts whole)
    return t;
}

struct Case {
    const char* Name;
    ScreenTransform T;
    BlockList Before;
    BlockList After;
};

TEST(Transforms, MoveBlocksInsideThePlayableArea)
{
    const BlockCell outside = At(10, 24, 0);  // in the bar's rows: never moved
    // The playable field spans columns 2 to 27 and rows 2 to 19. A flip sends a block's last cell
    // to its mirror, 29 minus the column: the 3-wide block at column 2 ends at 4 and so starts at
    // 25, and the 2-wide one at 10 ends at 11 and lands at 18. A shift or wrap acts on the whole
    // block, so At(5, 18, 1), two rows tall, would reach row 20 on a shift down and is dropped.
    const Case cases[] = {
        {"flip H: left edge to right edge",
         ScreenTransform::FlipHorizontal,
         {At(2, 5, 0), At(10, 3, 1), outside},
         {At(25, 5, 0), At(18, 3, 1), outside}},
        {"flip V", ScreenTransform::FlipVertical, {At(4, 2, 0), At(4, 18, 1)}, {At(4, 19, 0), At(4, 2, 1)}},
        {"shift right drops what leaves",
         ScreenTransform::ShiftRight,
         {At(2, 2, 0), At(25, 2, 0), outside},
         {At(3, 2, 0), outside}},
        {"shift up drops what leaves", ScreenTransform::ShiftUp, {At(5, 2, 0), At(5, 10, 1)}, {At(5, 9, 1)}},
        {"shift down drops what leaves",
         ScreenTransform::ShiftDown,
         {At(5, 17, 1), At(5, 18, 1)},
         {At(5, 18, 1)}},
        {"wrap right: the whole block to the left edge",
         ScreenTransform::WrapRight,
         {At(25, 4, 0), At(24, 4, 0)},
         {At(2, 4, 0), At(25, 4, 0)}},
        {"wrap left", ScreenTransform::WrapLeft, {At(2, 4, 0)}, {At(25, 4, 0)}},
        {"wrap down", ScreenTransform::WrapDown, {At(3, 18, 1)}, {At(3, 2, 1)}},
        {"wrap up", ScreenTransform::WrapUp, {At(3, 2, 1), At(3, 3, 0)}, {At(3, 18, 1), At(3, 2, 0)}},
        {"clear", ScreenTransform::Clear, {At(3, 3, 0), outside}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TransformBlocks(c.Before, Types(), c.T), c.After) << c.Name;
}

TEST(Transforms, FlipsAndWrapsUndoThemselves)
{
    // Every cell a 3 x 1 or 2 x 2 block can stand on, and a block of an unknown type (one cell).
    BlockList all;
    // The bounds keep every block wholly inside columns 2..27 and rows 2..19, so no case rests on
    // how a transform treats a block that already sticks out.
    for (int row = 2; row < 20; ++row)
        for (int col = 2; col < 28; ++col) {
            if (col + 3 <= 28) all.push_back(At(col, row, 0));
            if (col + 2 <= 28 && row + 2 <= 20) all.push_back(At(col, row, 1));
            all.push_back(At(col, row, 77));
        }
    const BlockTypeTable t = Types();
    for (ScreenTransform f : {ScreenTransform::FlipHorizontal, ScreenTransform::FlipVertical}) {
        const BlockList once = TransformBlocks(all, t, f);
        // Without this check, a transform that returned its input unchanged would pass the next
        // check.
        EXPECT_NE(once, all);
        EXPECT_EQ(TransformBlocks(once, t, f), all);
    }
    const std::pair<ScreenTransform, ScreenTransform> inverse[] = {
        {ScreenTransform::WrapLeft, ScreenTransform::WrapRight},
        {ScreenTransform::WrapUp, ScreenTransform::WrapDown},
    };
    for (const auto& [there, back] : inverse) {
        // Both orders are checked: a wrap moves blocks round the edge instead of dropping them, so
        // each wrap must be undone by its opposite.
        EXPECT_EQ(TransformBlocks(TransformBlocks(all, t, there), t, back), all);
        EXPECT_EQ(TransformBlocks(TransformBlocks(all, t, back), t, there), all);
    }
}

}  // namespace
}  // namespace qx
