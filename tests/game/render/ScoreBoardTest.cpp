#include "game/render/ScoreBoard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qx {
namespace {

// Every column of digit d in the strip holds 0x0D0000 + d, so a board column tells which
// digit landed there.
uint32_t DigitColour(int d) { return 0x0D0000u + static_cast<uint32_t>(d); }
uint32_t Clean(int x, int y)
{
    return 0x000100u * static_cast<uint32_t>(x) + static_cast<uint32_t>(y) % 256u;
}

struct Board : ::testing::Test {
    Surface number{158, 24};
    Surface saveSCORE{137, 345};
    Surface scoreBord{137, 345};

    void SetUp() override
    {
        int x = 0;
        for (int d = 0; d <= 9; ++d)
            for (int i = 0; i < kDigitWidths[static_cast<size_t>(d)]; ++i, ++x)
                for (int y = 0; y < 24; ++y) number.Bits()[y * 158 + x] = DigitColour(d);
        ASSERT_EQ(x, 158);
        for (int y = 0; y < 345; ++y)
            for (int c = 0; c < 137; ++c) saveSCORE.Bits()[y * 137 + c] = Clean(c, y);
        scoreBord = saveSCORE;
    }

    // What a board row shows, column by column: the digit, or -1 for clean board.
    std::vector<int> Row(int16_t y) const
    {
        std::vector<int> out;
        for (int x = 0; x < 137; ++x) {
            const uint32_t p = scoreBord.Pixel(x, y + 5);
            out.push_back(p == Clean(x, y + 5) ? -1 : static_cast<int>(p - DigitColour(0)));
        }
        return out;
    }
    // Expected row from runs of (first column, digit, width).
    static std::vector<int> Runs(std::initializer_list<std::tuple<int, int, int>> runs)
    {
        std::vector<int> out(137, -1);
        for (auto [x, d, w] : runs)
            for (int i = 0; i < w; ++i) out[static_cast<size_t>(x + i)] = d;
        return out;
    }
};

TEST_F(Board, DigitsAreLaidRightAlignedAt129)
{
    struct Case {
        const char* name;
        int32_t value;
        std::vector<int> row;
    };
    const Case cases[] = {
        {"0 starts at 112", 0, Runs({{112, 0, 17}})},
        {"1 spans 117..128", 1, Runs({{117, 1, 12}})},
        {"307 starts at 79", 307, Runs({{79, 3, 16}, {95, 0, 17}, {112, 7, 17}})},
        {"negative shows 0", -42, Runs({{112, 0, 17}})},
        {"eight sevens lose their left edge", 77777777,
         Runs({{0, 7, 10},
               {10, 7, 17},
               {27, 7, 17},
               {44, 7, 17},
               {61, 7, 17},
               {78, 7, 17},
               {95, 7, 17},
               {112, 7, 17}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScoreNumber(scoreBord, saveSCORE, number, kDigitWidths, c.value, kRowScore);
        EXPECT_EQ(Row(kRowScore), c.row);
    }
}

TEST_F(Board, ShorterNumberLeavesNoStaleDigitsAndOtherRowsStay)
{
    DrawScoreNumber(scoreBord, saveSCORE, number, kDigitWidths, 2147483647, kRowHiScore);
    DrawScoreNumber(scoreBord, saveSCORE, number, kDigitWidths, 99999, kRowLives);
    DrawScoreNumber(scoreBord, saveSCORE, number, kDigitWidths, 4, kRowLives);
    EXPECT_EQ(Row(kRowLives), Runs({{113, 4, 16}}));
    // Ten digits: everything stays inside the row; rows above and below are clean.
    for (int y = 0; y < 345; ++y) {
        if (y >= kRowHiScore && y < kRowHiScore + 24) continue;
        if (y >= kRowLives && y < kRowLives + 24) continue;
        for (int x = 0; x < 137; ++x) ASSERT_EQ(scoreBord.Pixel(x, y), Clean(x, y)) << x << "," << y;
    }
    EXPECT_EQ(Row(kRowHiScore)[128], 7);
    EXPECT_EQ(Row(kRowHiScore)[0], 4);  // "2147483647": its second 4 lies at x -1..14
}

}  // namespace
}  // namespace qx
