#pragma once
// The game's sprite state (balls, bar, falling item) and the routines that save, draw and
// restore all of it for one frame.

#include "common/StageModel.h"
#include "game/render/Draw.h"

#include <array>
#include <cstdint>

namespace qx {

struct Ball {
    float X = 0;
    float Y = 0;
    int16_t Kind = kBallNormal;  // a BallKind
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

}  // namespace qx
