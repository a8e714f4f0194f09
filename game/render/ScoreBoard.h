#pragma once
// Numbers on the score board, laid right-aligned at x 129 from the digit strip.

#include "game/render/Surface.h"

#include <array>
#include <cstdint>

namespace qx {

using DigitWidthTable = std::array<int16_t, 10>;
constexpr DigitWidthTable kDigitWidths{17, 12, 16, 16, 16, 16, 16, 17, 16, 16};

// Score-board rows.
constexpr int16_t kRowScore = 32;
constexpr int16_t kRowHiScore = 88;
constexpr int16_t kRowLives = 144;
constexpr int16_t kRowStage = 200;

// Cleans the 137 x 24 row at y from saveSCORE, then draws value into scoreBord.
// A negative value shows 0; digits left of x 0 are cut off. The caller presents.
void DrawScoreNumber(Surface& scoreBord, const Surface& saveSCORE, const Surface& number,
                     const DigitWidthTable& widths, int32_t value, int16_t y);

}  // namespace qx
