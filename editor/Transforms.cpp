/*
 * Moves the shown screen's blocks by whole cells. Each block's pixel position is divided into a
 * cell position, and its type gives its size in cells. A block lying wholly inside the playable
 * area is flipped, shifted or wrapped, then turned back into pixels. Any other block is copied
 * unchanged, so the output keeps the input's order. Clear short-cuts to an empty list.
 */
#include "editor/Transforms.h"

#include <cmath>

namespace qx {

namespace {

constexpr float kCell = 16;

// Cells a block covers: its size in whole cells, at least one.
int CellsOf(int pixels) { return pixels > 0 ? (pixels + 15) / 16 : 1; }

struct Extent {
    int W = 1;
    int H = 1;
};

Extent ExtentOf(const BlockCell& b, const BlockTypeTable& types)
{
    // A type outside the table counts as one cell, so such a block still moves.
    if (!ValidBlockType(b.Type)) return {};
    const SpriteDef& d = types[static_cast<size_t>(b.Type)];
    return {CellsOf(d.Width), CellsOf(d.Height)};
}

// Positions may be fractional (X 40 is column 2.5), so a block off the cell grid is tested where
// it really lies.
bool Inside(float col, float row, Extent e)
{
    return col >= kPlayFirstCol && col + e.W <= kPlayEndCol && row >= kPlayFirstRow &&
           row + e.H <= kPlayEndRow;
}

}  // namespace

BlockList TransformBlocks(const BlockList& blocks, const BlockTypeTable& types, ScreenTransform t)
{
    if (t == ScreenTransform::Clear) return {};
    int dx = 0, dy = 0;
    bool wrap = false;
    switch (t) {
        case ScreenTransform::ShiftLeft:
            dx = -1;
            break;
        case ScreenTransform::ShiftRight:
            dx = 1;
            break;
        case ScreenTransform::ShiftUp:
            dy = -1;
            break;
        case ScreenTransform::ShiftDown:
            dy = 1;
            break;
        case ScreenTransform::WrapLeft:
            dx = -1, wrap = true;
            break;
        case ScreenTransform::WrapRight:
            dx = 1, wrap = true;
            break;
        case ScreenTransform::WrapUp:
            dy = -1, wrap = true;
            break;
        case ScreenTransform::WrapDown:
            dy = 1, wrap = true;
            break;
        default:
            break;
    }
    BlockList out;
    out.reserve(blocks.size());
    for (const BlockCell& b : blocks) {
        const Extent e = ExtentOf(b, types);
        float col = b.X / kCell, row = b.Y / kCell;
        if (!Inside(col, row, e)) {
            out.push_back(b);
            continue;
        }
        if (t == ScreenTransform::FlipHorizontal) {
            // Mirrored about the area's middle: the left edge goes where the right edge was.
            col = kPlayFirstCol + kPlayEndCol - col - e.W;
        } else if (t == ScreenTransform::FlipVertical) {
            // Works like the horizontal flip: row 2 with height 3 goes to 2 + 20 - 2 - 3 = 17,
            // covering rows 17..19.
            row = kPlayFirstRow + kPlayEndRow - row - e.H;
        } else {
            col += dx;
            row += dy;
            if (wrap) {
                // A block pushed past one edge lands flush against the opposite one: a block 2
                // wide leaving on the left goes to column 28 - 2 = 26.
                if (col < kPlayFirstCol) col = static_cast<float>(kPlayEndCol - e.W);
                if (col + e.W > kPlayEndCol) col = kPlayFirstCol;
                if (row < kPlayFirstRow) row = static_cast<float>(kPlayEndRow - e.H);
                if (row + e.H > kPlayEndRow) row = kPlayFirstRow;
            } else if (!Inside(col, row, e)) {
                continue;
            }
        }
        BlockCell moved = b;
        moved.X = col * kCell;
        moved.Y = row * kCell;
        out.push_back(moved);
    }
    return out;
}

}  // namespace qx
