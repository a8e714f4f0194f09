/*
 * Applies Draw's save, restore and draw routines to the balls, bar and falling item held in
 * SpriteVars. Each sprite has a fixed slot row in svPic(1). A restore recomputes its rectangle
 * from the current position and type, so it must run before these change since the matching save.
 */
#include "game/play/Sprites.h"

#include <algorithm>

namespace qx {

namespace {

// Ball i's sheet entry; nullptr for an index outside the array or a lost ball.
const SpriteDef* BallDefAt(const DrawWorld& w, int16_t i)
{
    // Both the index and, through BallDef, the kind are range-checked; either failing gives
    // nullptr, which every caller treats as nothing to do.
    if (i < 0 || i >= static_cast<int>(w.V.Balls.size())) return nullptr;
    return BallDef(w.M, w.V.Balls[static_cast<size_t>(i)].Kind);
}

const SpriteDef* BarDefOf(const DrawWorld& w) { return BarDef(w.M, w.V.BarType); }

const SpriteDef* ItemDefOf(const DrawWorld& w) { return ItemDef(w.M, w.V.ItemType); }

// The balls the composites visit: 0..LastBall, never past the array.
int LastBallIndex(const DrawWorld& w)
{
    // A LastBall of -1 gives -1, so the loops run zero times; a LastBall of 20 is cut to 8 for the
    // 9-entry array.
    return std::min<int>(w.V.LastBall, static_cast<int>(w.V.Balls.size()) - 1);
}

bool BallInPlay(const DrawWorld& w, int i) { return w.V.Balls[static_cast<size_t>(i)].Kind >= kBallNormal; }

}  // namespace

void DrawBall(const DrawWorld& w, int16_t i)
{
    const SpriteDef* d = BallDefAt(w, i);
    if (d == nullptr) return;
    const Ball& b = w.V.Balls[static_cast<size_t>(i)];
    DrawSprite(w.S, d, w.V.AnimFrame, b.X, b.Y);
}

void DrawBar(const DrawWorld& w) { DrawSprite(w.S, BarDefOf(w), w.V.AnimFrame, w.V.BarX, w.V.BarY); }

// The item always uses frame 0, while balls and bar use AnimFrame, which MaskedDraw ignores
// outside 0..1.
void DrawItem(const DrawWorld& w) { DrawSprite(w.S, ItemDefOf(w), 0, w.V.ItemX, w.V.ItemY); }

void SaveUnderBall(const DrawWorld& w, int16_t i)
{
    const SpriteDef* d = BallDefAt(w, i);
    if (d == nullptr) return;
    const Ball& b = w.V.Balls[static_cast<size_t>(i)];
    SaveUnder(w.S, d, b.X, b.Y, BallSlotY(i));
}

void RestoreUnderBall(const DrawWorld& w, int16_t i)
{
    const SpriteDef* d = BallDefAt(w, i);
    if (d == nullptr) return;
    const Ball& b = w.V.Balls[static_cast<size_t>(i)];
    RestoreUnder(w.S, d, b.X, b.Y, BallSlotY(i));
}

void SaveUnderBar(const DrawWorld& w) { SaveUnder(w.S, BarDefOf(w), w.V.BarX, w.V.BarY, kBarSlotY); }

void RestoreUnderBar(const DrawWorld& w) { RestoreUnder(w.S, BarDefOf(w), w.V.BarX, w.V.BarY, kBarSlotY); }

void SaveUnderItem(const DrawWorld& w) { SaveUnder(w.S, ItemDefOf(w), w.V.ItemX, w.V.ItemY, kItemSlotY); }

void RestoreUnderItem(const DrawWorld& w)
{
    RestoreUnder(w.S, ItemDefOf(w), w.V.ItemX, w.V.ItemY, kItemSlotY);
}

void SaveUnderSprites(const DrawWorld& w)
{
    for (int i = 0; i <= LastBallIndex(w); ++i) {
        if (BallInPlay(w, i)) SaveUnderBall(w, static_cast<int16_t>(i));
    }
    SaveUnderBar(w);
    // The item is saved only while falling; RestoreUnderSprites checks the same flag, so clearing
    // ItemFalling between save and restore leaves the item's last image on the field.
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

}  // namespace qx
