#include "game/render/ScoreBoard.h"

#include <string>

namespace qx {

void DrawScoreNumber(Surface& scoreBord, const Surface& saveSCORE, const Surface& number,
                     const DigitWidthTable& widths, int32_t value, int16_t y)
{
    // The whole row comes back clean first, so a shorter number leaves no stale digits.
    BitBlt(scoreBord, 0, y, 137, 24, saveSCORE, 0, y, Rop::SRCCOPY);

    // The digit strip has no minus sign: a negative value (never reached in play) shows 0
    // rather than a misleading magnitude.
    const std::string s = std::to_string(value < 0 ? 0 : value);
    int right = 129;
    for (size_t t = s.size(); t > 0; --t) {
        const int d = s[t - 1] - '0';
        if (d < 0 || d > 9) continue;
        int offset = 0;
        for (int k = 0; k < d; ++k) offset += widths[static_cast<size_t>(k)];
        const int width = widths[static_cast<size_t>(d)];
        // Digits that run past the left edge (eight or more) are clipped by the blit.
        BitBlt(scoreBord, right - width, y, width, 24, number, offset, 0, Rop::SRCCOPY);
        right -= width;
    }
}

}  // namespace qx
