#pragma once
// Blocks, sprites and the play-field background, all as rectangle copies between surfaces.

#include "common/StageModel.h"
#include "game/render/Surface.h"

#include <array>
#include <cstdint>
#include <functional>

namespace qx {

struct Ball {
    float X = 0;
    float Y = 0;
    int16_t Kind = 0;  // -1 lost, 0 normal, 1 strong, 2 piercing
    bool operator==(const Ball&) const = default;
};

// The game variables that drawing reads (the game's variables extend this).
struct SpriteVars {
    std::array<Ball, 9> Balls{};
    int16_t LastBall = -1;
    float BarX = 0;
    float BarY = 0;
    int16_t BarType = 0;
    float ItemX = 0;
    float ItemY = 0;
    int16_t ItemType = 0;
    int16_t ItemFalling = 0;  // -1 true
    int16_t AnimFrame = 0;
};

// The main window's surfaces.
struct GameSurfaces {
    Surface AREA{480, 440};
    Surface ScoreBord{137, 345};
    Surface saveSCORE{137, 345};
    Surface Number{158, 24};
    Surface pic{192, 512};
    std::array<Surface, 2> svPic{Surface{480, 440}, Surface{482, 441}};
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

// The game's sprite routines over one world.
struct DrawWorld {
    const StageModel& M;
    SpriteVars& V;
    GameSurfaces& S;
};

void DrawBall(const DrawWorld& w, int16_t i);
void DrawBar(const DrawWorld& w);
void DrawItem(const DrawWorld& w);
void SaveUnderBall(const DrawWorld& w, int16_t i);
void RestoreUnderBall(const DrawWorld& w, int16_t i);
void SaveUnderBar(const DrawWorld& w);
void RestoreUnderBar(const DrawWorld& w);
void SaveUnderItem(const DrawWorld& w);
void RestoreUnderItem(const DrawWorld& w);
void SaveUnderSprites(const DrawWorld& w);
void RestoreUnderSprites(const DrawWorld& w);
void DrawSprites(const DrawWorld& w);

// Tiles svPic0 with one border tile (columns 0, 1, 28, 29, rows 0, 1) and one floor tile,
// chosen as floor(r1 * BLTileCount) and floor(r2 * BGTileCount); an index outside 0..20
// (a count of 0 or below, or above 21) uses entry 0.
void TileBackground(const StageModel& m, const Surface& pic, Surface& svPic0, double r1, double r2);
// TileBackground, then svPic0 copied whole to svPic1.
void BuildBackground(const StageModel& m, GameSurfaces& s, double r1, double r2);
// Interlaced wipe of svPic1 onto area: even rows, then odd rows; presentRow() after each.
void RevealField(const Surface& svPic1, Surface& area, const std::function<void()>& presentRow);

}  // namespace qx
