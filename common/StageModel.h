#pragma once
// The in-memory form of one stage file plus the blocks of the stage being played.
// Plain data with the fixed bounds of the file format; every index that comes from a
// file or from arithmetic is checked against these bounds before use.

#include <array>
#include <cstdint>
#include <string>

namespace qx {

constexpr int kItemTypeMax = 10;  // ItemTypes[0..10]; rows 0..8 are loaded
constexpr int kItemRowsLoaded = 9;
constexpr int kTileMax = 20;        // BLTiles/BGTiles[0..20]
constexpr int kBallTypeMax = 2;     // BallTypes[0..2]
constexpr int kBarTypeMax = 5;      // BarTypes[0..5]
constexpr int kBlockTypeMax = 100;  // BlockTypes[0..100]
constexpr int kScreenMax = 100;     // ScreenNames[0..100]
constexpr int kBlockMax = 840;      // Blocks[1..840]; slot 0 never used

// The play field, in pixels: 30 columns of 16, cut at 440 rows.
constexpr int kFieldWidth = 480;
constexpr int kFieldHeight = 440;

// What a stage file writes for a missing "Setting"/"Name" (and a refused file shows as),
// and the "Setting"/"ImageFile" that asks for the built-in sheet.
constexpr const char* kNoNameMark = "*ERR*";
constexpr const char* kNoDataSheet = "*NoData*";

// A ball's Kind, also the row of BallTypes it is drawn with.
enum BallKind : int16_t {
    kBallLost = -1,  // left the field; removed at the end of the frame
    kBallNormal = 0,
    kBallStrong = 1,    // breaks a block in one hit
    kBallPiercing = 2,  // breaks a block in one hit and does not bounce
};

// The item kinds, rows 0..8 of ItemTypes, by what catching one does.
enum ItemKind : int16_t {
    kItemStrongBall = 0,    // the first normal ball turns strong
    kItemPiercingBall = 1,  // the first ball below piercing turns piercing
    kItemExtraBall = 2,     // a copy of ball 0, mirrored
    kItemWiderBar = 3,
    kItemSlowDown = 4,  // SpeedLevel 0
    kItemExtraLife = 5,
    kItemNarrowerBar = 6,
    kItemSpeedUp = 7,    // SpeedLevel 10
    kItemLoseBalls = 8,  // SpeedLevel 10 and every ball gone
};

// One drawable thing. Block types reuse frame 1 as Points/Hits/NextType,
// item types reuse SrcX[1] as Weight.
struct SpriteDef {
    int16_t Width = 0;
    int16_t Height = 0;
    int16_t HitWidth = 0;
    int16_t HitHeight = 0;
    std::array<int16_t, 2> SrcX{};
    std::array<int16_t, 2> SrcY{};
    std::array<int16_t, 2> MaskX{};
    std::array<int16_t, 2> MaskY{};

    int16_t Points() const { return SrcX[1]; }
    int16_t Hits() const { return SrcY[1]; }
    int16_t NextType() const { return MaskX[1]; }
    int16_t Weight() const { return SrcX[1]; }
    bool operator==(const SpriteDef&) const = default;
};

struct TilePos {
    float X = 0;
    float Y = 0;
    bool operator==(const TilePos&) const = default;
};

struct BlockCell {
    float X = 0;  // pixels, multiple of 16
    float Y = 0;
    int16_t Type = 0;  // index into BlockTypes; -1 once destroyed
    int16_t Hits = 0;  // hits left
    bool operator==(const BlockCell&) const = default;
};

struct StageModel {
    std::string StageName;
    std::string ImageFile;
    std::array<SpriteDef, kItemTypeMax + 1> ItemTypes{};
    int16_t ItemWeightSum = 0;
    int16_t BLTileCount = 0;
    std::array<TilePos, kTileMax + 1> BLTiles{};
    int16_t BGTileCount = 0;
    std::array<TilePos, kTileMax + 1> BGTiles{};
    std::array<SpriteDef, kBallTypeMax + 1> BallTypes{};
    std::array<SpriteDef, kBarTypeMax + 1> BarTypes{};
    int16_t BlockTypeCount = 0;
    std::array<SpriteDef, kBlockTypeMax + 1> BlockTypes{};
    int16_t ScreenCount = 0;  // index of the last stage: stages 0..ScreenCount
    std::array<std::string, kScreenMax + 1> ScreenNames{};
    int16_t CurScreen = 0;
    int16_t BlockCount = 0;
    std::array<BlockCell, kBlockMax + 1> Blocks{};

    bool operator==(const StageModel&) const = default;
};

// Bounds checks shared by every user of the model.
inline bool ValidBlockType(int t) { return t >= 0 && t <= kBlockTypeMax; }
inline bool ValidScreen(int s) { return s >= 0 && s <= kScreenMax; }

}  // namespace qx
