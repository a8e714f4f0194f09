#include "game/render/Draw.h"

#include "common/Numbers.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// The rounded position of a sprite; false when it cannot be a 16-bit value.
bool SpritePos(float x, float y, int16_t& ix, int16_t& iy)
{
    // KEEP: positions round half to even, as the game's integer conversion does.
    return TryCInt16(x, ix) && TryCInt16(y, iy);
}

const SpriteDef* BallDef(const DrawWorld& w, int16_t i)
{
    if (i < 0 || i >= static_cast<int>(w.V.Balls.size())) return nullptr;
    const int16_t kind = w.V.Balls[static_cast<size_t>(i)].Kind;
    if (kind < 0 || kind > kBallTypeMax) return nullptr;
    return &w.M.BallTypes[static_cast<size_t>(kind)];
}

const SpriteDef* BarDef(const DrawWorld& w)
{
    if (w.V.BarType < 0 || w.V.BarType > kBarTypeMax) return nullptr;
    return &w.M.BarTypes[static_cast<size_t>(w.V.BarType)];
}

const SpriteDef* ItemDef(const DrawWorld& w)
{
    if (w.V.ItemType < 0 || w.V.ItemType > kItemTypeMax) return nullptr;
    return &w.M.ItemTypes[static_cast<size_t>(w.V.ItemType)];
}

const SpriteDef* BlockDef(const StageModel& m, int16_t i)
{
    if (i < 0 || i > kBlockMax) return nullptr;
    const int16_t t = m.Blocks[static_cast<size_t>(i)].Type;
    // A destroyed block (-1) and a type beyond the table draw nothing.
    if (!ValidBlockType(t)) return nullptr;
    return &m.BlockTypes[static_cast<size_t>(t)];
}

// Save: field under the sprite into its slot. Restore: the slot back onto the field.
void SaveUnder(const DrawWorld& w, const SpriteDef* d, float x, float y, int slotY)
{
    int16_t ix = 0, iy = 0;
    if (d == nullptr || !SpritePos(x, y, ix, iy)) return;
    BitBlt(w.S.svPic[1], 0, slotY, d->Width, d->Height, w.S.AREA, ix, iy, Rop::SRCCOPY);
}

void RestoreUnder(const DrawWorld& w, const SpriteDef* d, float x, float y, int slotY)
{
    int16_t ix = 0, iy = 0;
    if (d == nullptr || !SpritePos(x, y, ix, iy)) return;
    BitBlt(w.S.AREA, ix, iy, d->Width, d->Height, w.S.svPic[1], 0, slotY, Rop::SRCCOPY);
}

// The balls the composites visit: 0..LastBall, never past the array.
int LastBallIndex(const DrawWorld& w)
{
    return std::min<int>(w.V.LastBall, static_cast<int>(w.V.Balls.size()) - 1);
}

bool BallInPlay(const DrawWorld& w, int i) { return w.V.Balls[static_cast<size_t>(i)].Kind >= 0; }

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

void DrawBall(const DrawWorld& w, int16_t i)
{
    const SpriteDef* d = BallDef(w, i);
    if (d == nullptr) return;
    const Ball& b = w.V.Balls[static_cast<size_t>(i)];
    MaskedDraw(w.S.AREA, w.S.pic, *d, w.V.AnimFrame, b.X, b.Y);
}

void DrawBar(const DrawWorld& w)
{
    const SpriteDef* d = BarDef(w);
    if (d == nullptr) return;
    MaskedDraw(w.S.AREA, w.S.pic, *d, w.V.AnimFrame, w.V.BarX, w.V.BarY);
}

void DrawItem(const DrawWorld& w)
{
    const SpriteDef* d = ItemDef(w);
    if (d == nullptr) return;
    MaskedDraw(w.S.AREA, w.S.pic, *d, 0, w.V.ItemX, w.V.ItemY);
}

void SaveUnderBall(const DrawWorld& w, int16_t i)
{
    const SpriteDef* d = BallDef(w, i);
    if (d == nullptr) return;
    const Ball& b = w.V.Balls[static_cast<size_t>(i)];
    SaveUnder(w, d, b.X, b.Y, BallSlotY(i));
}

void RestoreUnderBall(const DrawWorld& w, int16_t i)
{
    const SpriteDef* d = BallDef(w, i);
    if (d == nullptr) return;
    const Ball& b = w.V.Balls[static_cast<size_t>(i)];
    RestoreUnder(w, d, b.X, b.Y, BallSlotY(i));
}

void SaveUnderBar(const DrawWorld& w) { SaveUnder(w, BarDef(w), w.V.BarX, w.V.BarY, kBarSlotY); }

void RestoreUnderBar(const DrawWorld& w) { RestoreUnder(w, BarDef(w), w.V.BarX, w.V.BarY, kBarSlotY); }

void SaveUnderItem(const DrawWorld& w) { SaveUnder(w, ItemDef(w), w.V.ItemX, w.V.ItemY, kItemSlotY); }

void RestoreUnderItem(const DrawWorld& w) { RestoreUnder(w, ItemDef(w), w.V.ItemX, w.V.ItemY, kItemSlotY); }

void SaveUnderSprites(const DrawWorld& w)
{
    for (int i = 0; i <= LastBallIndex(w); ++i) {
        if (BallInPlay(w, i)) SaveUnderBall(w, static_cast<int16_t>(i));
    }
    SaveUnderBar(w);
    if (w.V.ItemFalling != 0) SaveUnderItem(w);
}

void RestoreUnderSprites(const DrawWorld& w)
{
    for (int i = 0; i <= LastBallIndex(w); ++i) {
        if (BallInPlay(w, i)) RestoreUnderBall(w, static_cast<int16_t>(i));
    }
    RestoreUnderBar(w);
    if (w.V.ItemFalling != 0) RestoreUnderItem(w);
}

void DrawSprites(const DrawWorld& w)
{
    // The item lies below the balls, the bar above everything.
    if (w.V.ItemFalling != 0) DrawItem(w);
    for (int i = 0; i <= LastBallIndex(w); ++i) {
        if (BallInPlay(w, i)) DrawBall(w, static_cast<int16_t>(i));
    }
    DrawBar(w);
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
