#include "game/render/Draw.h"

#include "common/Numbers.h"

#include <cmath>

namespace qx {

namespace {

// The rounded position of a sprite; false when it cannot be a 16-bit value.
bool SpritePos(float x, float y, int16_t& ix, int16_t& iy)
{
    // KEEP: positions round half to even, as the game's integer conversion does.
    return TryCInt16(x, ix) && TryCInt16(y, iy);
}

const SpriteDef* BlockDef(const StageModel& m, int16_t i)
{
    if (i < 0 || i > kBlockMax) return nullptr;
    const int16_t t = m.Blocks[static_cast<size_t>(i)].Type;
    // A destroyed block (-1) and a type beyond the table draw nothing.
    if (!ValidBlockType(t)) return nullptr;
    return &m.BlockTypes[static_cast<size_t>(t)];
}

// A random draw scaled to a tile index; an index the table cannot hold (a count above 21,
// a negative count) falls back to tile 0, as an empty table does.
size_t TileIndex(double r, int16_t count)
{
    const double v = std::floor(r * count);
    if (!(v >= 0 && v <= kTileMax)) return 0;
    return static_cast<size_t>(v);
}

}  // namespace

void MaskedDraw(Surface& target, const Surface& pic, const SpriteDef& d, int frame, float x, float y)
{
    if (frame < 0 || frame > 1) return;
    int16_t ix = 0, iy = 0;
    if (!SpritePos(x, y, ix, iy)) return;
    const size_t f = static_cast<size_t>(frame);
    BitBlt(target, ix, iy, d.Width, d.Height, pic, d.MaskX[f], d.MaskY[f], Rop::SRCAND);
    BitBlt(target, ix, iy, d.Width, d.Height, pic, d.SrcX[f], d.SrcY[f], Rop::SRCINVERT);
}

void DrawBlock(const StageModel& m, const Surface& pic, int16_t i, Surface& target)
{
    const SpriteDef* d = BlockDef(m, i);
    if (d == nullptr) return;
    const BlockCell& b = m.Blocks[static_cast<size_t>(i)];
    MaskedDraw(target, pic, *d, 0, b.X, b.Y);
}

void EraseBlock(const StageModel& m, const Surface& svPic0, int16_t i, Surface& area)
{
    const SpriteDef* d = BlockDef(m, i);
    if (d == nullptr) return;
    const BlockCell& b = m.Blocks[static_cast<size_t>(i)];
    int16_t x = 0, y = 0;
    if (!SpritePos(b.X, b.Y, x, y)) return;
    BitBlt(area, x, y, d->Width, d->Height, svPic0, x, y, Rop::SRCCOPY);
}

const SpriteDef* BallDef(const StageModel& m, int16_t kind)
{
    if (kind < 0 || kind > kBallTypeMax) return nullptr;
    return &m.BallTypes[static_cast<size_t>(kind)];
}

const SpriteDef* BarDef(const StageModel& m, int16_t type)
{
    if (type < 0 || type > kBarTypeMax) return nullptr;
    return &m.BarTypes[static_cast<size_t>(type)];
}

const SpriteDef* ItemDef(const StageModel& m, int16_t type)
{
    if (type < 0 || type > kItemTypeMax) return nullptr;
    return &m.ItemTypes[static_cast<size_t>(type)];
}

void DrawSprite(GameSurfaces& s, const SpriteDef* d, int frame, float x, float y)
{
    if (d != nullptr) MaskedDraw(s.AREA, s.pic, *d, frame, x, y);
}

void SaveUnder(GameSurfaces& s, const SpriteDef* d, float x, float y, int slotY)
{
    int16_t ix = 0, iy = 0;
    if (d == nullptr || !SpritePos(x, y, ix, iy)) return;
    BitBlt(s.svPic[1], 0, slotY, d->Width, d->Height, s.AREA, ix, iy, Rop::SRCCOPY);
}

void RestoreUnder(GameSurfaces& s, const SpriteDef* d, float x, float y, int slotY)
{
    int16_t ix = 0, iy = 0;
    if (d == nullptr || !SpritePos(x, y, ix, iy)) return;
    BitBlt(s.AREA, ix, iy, d->Width, d->Height, s.svPic[1], 0, slotY, Rop::SRCCOPY);
}

void TileBackground(const StageModel& m, const Surface& pic, Surface& svPic0, double r1, double r2)
{
    const TilePos& border = m.BLTiles[TileIndex(r1, m.BLTileCount)];
    const TilePos& floor = m.BGTiles[TileIndex(r2, m.BGTileCount)];
    int16_t bx = 0, by = 0, fx = 0, fy = 0;
    // A corner that is no 16-bit number lies far outside any sheet: that tile is not drawn.
    const bool haveBorder = TryCInt16(border.X, bx) && TryCInt16(border.Y, by);
    const bool haveFloor = TryCInt16(floor.X, fx) && TryCInt16(floor.Y, fy);
    for (int c = 0; c <= 29; ++c) {
        for (int r = 0; r <= 27; ++r) {
            const bool isBorder = c <= 1 || c >= 28 || r <= 1;
            if (isBorder ? !haveBorder : !haveFloor) continue;
            // KEEP: the grid is 448 pixels high; the 440-pixel buffer cuts row 27, so the
            // bottom edge has no border.
            BitBlt(svPic0, 16 * c, 16 * r, 16, 16, pic, isBorder ? bx : fx, isBorder ? by : fy, Rop::SRCCOPY);
        }
    }
}

void BuildBackground(const StageModel& m, GameSurfaces& s, double r1, double r2)
{
    TileBackground(m, s.pic, s.svPic[0], r1, r2);
    BitBlt(s.svPic[1], 0, 0, s.svPic[0].Width(), s.svPic[0].Height(), s.svPic[0], 0, 0, Rop::SRCCOPY);
}

void RevealField(const Surface& svPic1, Surface& area, const std::function<void()>& presentRow)
{
    const int w = svPic1.Width();
    const int h = svPic1.Height();
    // KEEP: even rows run to H - 1 and odd rows to H, one row past the buffer, which copies nothing.
    for (int y = 0; y <= h - 1; y += 2) {
        BitBlt(area, 0, y, w, 1, svPic1, 0, y, Rop::SRCCOPY);
        if (presentRow) presentRow();
    }
    for (int y = 1; y <= h; y += 2) {
        BitBlt(area, 0, y, w, 1, svPic1, 0, y, Rop::SRCCOPY);
        if (presentRow) presentRow();
    }
}

}  // namespace qx
