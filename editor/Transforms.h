#pragma once
// Whole-screen edits as pure functions of a block list: flips about the playable area,
// shifts by one cell (with or without wrap-around), clearing. The editor applies the result
// as one change of the shown screen.

#include "common/StageModel.h"

#include <array>
#include <vector>

namespace qx {

using BlockList = std::vector<BlockCell>;
using BlockTypeTable = std::array<SpriteDef, kBlockTypeMax + 1>;

// The cells the editor lets blocks stand on: columns 2..27 and rows 2..19 (the border
// around them, and rows 20..27 are the bar's).
constexpr int kPlayFirstCol = 2;
constexpr int kPlayEndCol = 28;  // one past the last column
constexpr int kPlayFirstRow = 2;
constexpr int kPlayEndRow = 20;

enum class ScreenTransform {
    FlipHorizontal,
    FlipVertical,
    ShiftLeft,
    ShiftRight,
    ShiftUp,
    ShiftDown,
    WrapLeft,
    WrapRight,
    WrapUp,
    WrapDown,
    Clear,
};

// The blocks after the transform, in their old order. Only blocks standing wholly inside the
// playable area move; others stay where they are. A plain shift drops the blocks that would
// leave the area; a wrapping shift moves such a block whole to the opposite edge.
BlockList TransformBlocks(const BlockList& blocks, const BlockTypeTable& types, ScreenTransform t);

}  // namespace qx
