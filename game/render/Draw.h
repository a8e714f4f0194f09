#pragma once
// Blocks, sprites and the play-field background, all as rectangle copies between surfaces.
// The routines take what they draw; the game's sprite state lives in game/play/Sprites.h.

#include "common/StageModel.h"
#include "game/render/Surface.h"

#include <array>
#include <cstdint>
#include <functional>

namespace qx {

// The main window's surfaces.
struct GameSurfaces {
    Surface AREA{kFieldWidth, kFieldHeight};
    Surface ScoreBord{137, 345};
    Surface saveSCORE{137, 345};
    Surface Number{158, 24};
    Surface pic{192, 512};
    std::array<Surface, 2> svPic{Surface{kFieldWidth, kFieldHeight},
                                 Surface{kFieldWidth + 2, kFieldHeight + 1}};
};

// Sprite-save slots in svPic(1).
constexpr int kBarSlotY = 0;
constexpr int kItemSlotY = 64;
constexpr int BallSlotY(int i) { return 96 + 16 * i; }

// Masked draw of d, frame f (0..1), at the rounded (x, y): mask with SRCAND, then image
// with SRCINVERT, both from pic.
void MaskedDraw(Surface& target, const Surface& pic, const SpriteDef& d, int frame, float x, float y);

// Masked draw of Blocks[i] (frame 0) onto target; nothing for an index or type out of range.
void DrawBlock(const StageModel& m, const Surface& pic, int16_t i, Surface& target);
// Copies Blocks[i]'s rectangle (measured with its current type) from svPic0 to area.
void EraseBlock(const StageModel& m, const Surface& svPic0, int16_t i, Surface& area);

// The sheet entry of a ball kind, a bar type or an item type; nullptr out of range.
const SpriteDef* BallDef(const StageModel& m, int16_t kind);
const SpriteDef* BarDef(const StageModel& m, int16_t type);
const SpriteDef* ItemDef(const StageModel& m, int16_t type);
// Masked draw of d (nothing for nullptr), frame f, at (x, y) onto s.AREA from s.pic.
void DrawSprite(GameSurfaces& s, const SpriteDef* d, int frame, float x, float y);
// Save: the field under a sprite of d at (x, y) into svPic(1) at slotY. Restore: the slot
// back onto the field. Nothing for nullptr or a position that is no 16-bit value.
void SaveUnder(GameSurfaces& s, const SpriteDef* d, float x, float y, int slotY);
void RestoreUnder(GameSurfaces& s, const SpriteDef* d, float x, float y, int slotY);

// Tiles svPic0 with one border tile (columns 0, 1, 28, 29, rows 0, 1) and one floor tile,
// chosen as floor(r1 * BLTileCount) and floor(r2 * BGTileCount); an index outside 0..20
// (a count of 0 or below, or above 21) uses entry 0.
void TileBackground(const StageModel& m, const Surface& pic, Surface& svPic0, double r1, double r2);
// TileBackground, then svPic0 copied whole to svPic1.
void BuildBackground(const StageModel& m, GameSurfaces& s, double r1, double r2);
// Interlaced wipe of svPic1 onto area: even rows, then odd rows; presentRow() after each.
void RevealField(const Surface& svPic1, Surface& area, const std::function<void()>& presentRow);

}  // namespace qx
