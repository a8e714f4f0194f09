// The map area, the cursor block, placing and removing blocks, and the palette.

#include "tests/editor/EditorFixture.h"

namespace qx::test {
namespace {

const char* kOneScreen = "[Screen]\r\nCount=0\r\n000=One\r\n";

struct CursorCase {
    const char* Name;
    int16_t Type;
    float X, Y;
    int16_t Col, Row;
};

// 32 x 16 reaches columns 2..26 and rows 2..19; 48 x 32 columns 2..25, rows 2..18.
const CursorCase kCursorCases[] = {
    {"LeftBorderClampsToColumn2", 0, 5, 300, 2, 18},
    {"BottomRightCorner32x16", 0, 479, 439, 26, 19},
    {"BottomRightCorner48x32", 1, 479, 439, 25, 18},
    {"HalfRoundsToEvenBelow_39_5_is_40", 0, 39.5f, 100, 2, 6},
    {"HalfRoundsToEvenAbove_40_5_is_40", 0, 40.5f, 100, 2, 6},
    {"HalfRoundsUp_47_5_is_48_column3", 0, 47.5f, 100, 3, 6},
    {"Width24ReachesColumn27", 2, 479, 100, 27, 6},
    {"NegativeTruncatesTowardZeroThenClamps", 0, -20, -20, 2, 2},
};

class CursorLimits : public EditorTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorLimits, MovesToTheCellAPressWouldUse)
{
    const CursorCase& c = GetParam();
    Open(kOneScreen);
    Ed.CurBlockType = c.Type;
    MoveTo(c.X, c.Y);
    EXPECT_EQ(Ed.CursorCol, c.Col);
    EXPECT_EQ(Ed.CursorRow, c.Row);
    // The cursor block is drawn there, outlined, and half over the floor inside.
    EXPECT_EQ(Ed.AREA.Pixel(16 * c.Col, 16 * c.Row), 0x000000u);
    EXPECT_EQ(Ed.AREA.Pixel(16 * c.Col + 2, 16 * c.Row + 2), 0x7F7F00u);
}

INSTANTIATE_TEST_SUITE_P(Editor, CursorLimits, ::testing::ValuesIn(kCursorCases),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(EditorTest, NothingHappensOverTheMapWithoutAFile)
{
    MoveTo(100, 100);
    Ed.AREA_MouseDown(kLeftButton, 0, 100, 100);
    Ed.AREA_MouseDown(kRightButton, 0, 100, 100);
    EXPECT_EQ(Ed.Model.BlockCount, 0);
    EXPECT_EQ(Ed.CursorCol, 0);
    EXPECT_EQ(Ed.AREA.Pixel(100, 100), kAreaColour);
    EXPECT_EQ(Host.Beeps, 0);
}

TEST_F(EditorTest, ShownScreenHasBorderAndFloorAndNoCursorBlock)
{
    Open(kOneScreen);
    EXPECT_EQ(Ed.AREA.Pixel(0, 0), kBlue);
    EXPECT_EQ(Ed.AREA.Pixel(479, 100), kBlue);   // column 29
    EXPECT_EQ(Ed.AREA.Pixel(100, 20), kBlue);    // row 1
    EXPECT_EQ(Ed.AREA.Pixel(100, 439), kGreen);  // row 27 is floor
    EXPECT_EQ(Ed.svPic[0].Pixel(100, 100), kGreen);
    EXPECT_EQ(Ed.CursorCol, 0);
    EXPECT_EQ(Ed.CursorRow, 0);
}

TEST_F(EditorTest, PlaceRefusesOverlapWithBeepAndRemoveClosesTheGap)
{
    Open(kOneScreen);
    Ed.CurBlockType = 0;  // 32 x 16
    LeftAt(100, 100);     // cell (6, 6), corner (96, 96)
    ASSERT_EQ(Ed.Model.BlockCount, 1);
    EXPECT_EQ(Ed.Model.Blocks[1], (BlockCell{96, 96, 0, 1}));

    LeftAt(116, 100);  // corner 112 lies inside block 1: refused
    EXPECT_EQ(Host.Beeps, 1);
    EXPECT_EQ(Ed.Model.BlockCount, 1);

    LeftAt(130, 100);  // corner 128 touches block 1's right edge: no overlap
    LeftAt(40, 40);
    LeftAt(200, 40);
    LeftAt(300, 40);
    ASSERT_EQ(Ed.Model.BlockCount, 5);
    EXPECT_EQ(Host.Beeps, 1);

    RightAt(40, 40);  // block 3
    ASSERT_EQ(Ed.Model.BlockCount, 4);
    const float xs[] = {96, 128, 192, 288};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Ed.Model.Blocks[i].X, xs[i - 1]) << "slot " << i;
    // The removed block's cells show the floor again once the cursor leaves them.
    MoveTo(300, 250);
    EXPECT_EQ(Ed.AREA.Pixel(40, 40), kGreen);
    EXPECT_EQ(Ed.AREA.Pixel(100, 100), kRed);

    RightAt(300, 250);  // empty floor
    EXPECT_EQ(Ed.Model.BlockCount, 4);
    EXPECT_EQ(Host.Beeps, 1);
}

TEST_F(EditorTest, ChosenTypeSizeMeasuresOverlapAndRemoval)
{
    Open(kOneScreen);
    Ed.CurBlockType = 3;  // 40 x 16 at corner (96, 96): covers 96..135
    LeftAt(100, 100);
    Ed.CurBlockType = 0;  // measured as 32 wide, so a corner at 128 no longer overlaps
    LeftAt(130, 100);
    EXPECT_EQ(Ed.Model.BlockCount, 2);
    EXPECT_EQ(Host.Beeps, 0);
    // A press without a move uses the last cell with the newly chosen type.
    Ed.CurBlockType = 1;  // 48 x 32
    Ed.AREA_MouseDown(kLeftButton, 0, 0, 0);
    EXPECT_EQ(Host.Beeps, 1);
}

TEST_F(EditorTest, RemovingABlockKeepsTheBlocksItOverlappedOnTheMap)
{
    Open(kOneScreen);
    Ed.CurBlockType = 1;  // 48 x 32 at (96, 96): covers x 96..143
    LeftAt(100, 100);
    Ed.CurBlockType = 0;  // 32 x 16 at (128, 96): measured 32 wide, so no overlap is seen
    LeftAt(130, 100);
    ASSERT_EQ(Ed.Model.BlockCount, 2);
    RightAt(130, 100);  // removes block 2, whose rectangle covers part of block 1
    ASSERT_EQ(Ed.Model.BlockCount, 1);
    MoveTo(300, 250);
    EXPECT_EQ(Ed.AREA.Pixel(135, 100), kRed);    // block 1, still in the list
    EXPECT_EQ(Ed.AREA.Pixel(150, 100), kGreen);  // where only block 2 was
    EXPECT_EQ(Ed.AREA.Pixel(135, 120), kRed);
}

TEST_F(EditorTest, BorderTileFromTheFirstRandomNumberFloorFromTheSecond)
{
    // Border tiles: blue, red; floor tiles: green, black.
    const std::string text =
        "[Setting]\r\nName=T\r\nImageFile=sheet.bmp\r\n"
        "[Tile]\r\nBLTileCount=2\r\nBLTile0=144,0\r\nBLTile1=64,0\r\n"
        "BGTileCount=2\r\nBGTile0=128,0\r\nBGTile1=0,0\r\n" +
        std::string(kTypesSection) + "[Screen]\r\nCount=1\r\n000=One\r\n001=Two\r\n";
    const std::string path = WriteFile("tiles.dat", text);
    struct Case {
        double R1, R2;
        uint32_t Border, Floor;
    };
    const Case cases[] = {{0.2, 0.7, kBlue, 0}, {0.7, 0.2, kRed, kGreen}};
    bool opened = false;
    for (const Case& c : cases) {
        Ed.Rnd.Script({c.R1, c.R2});
        if (!opened) {
            ASSERT_TRUE(Ed.OpenStageFile(path));
            opened = true;
        } else {
            Ed.MapName_Click(1);
        }
        EXPECT_EQ(Ed.AREA.Pixel(5, 200), c.Border) << c.R1;
        EXPECT_EQ(Ed.AREA.Pixel(200, 200), c.Floor) << c.R2;
    }
}

TEST_F(EditorTest, PlacingRefusedWhenAll840SlotsAreUsed)
{
    Open(kOneScreen);
    Ed.Model.BlockCount = kBlockMax;
    for (int i = 1; i <= kBlockMax; ++i) Ed.Model.Blocks[i] = BlockCell{0, 0, 0, 0};
    LeftAt(200, 200);
    EXPECT_EQ(Ed.Model.BlockCount, kBlockMax);
    EXPECT_EQ(Host.Beeps, 1);
}

TEST_F(EditorTest, PaletteRowsAndSharedEdgeClick)
{
    Open(kOneScreen);
    // 32 + 48 + 24 = 104; the 40-wide type does not fit in 137 and starts a row 16 lower
    // (the height of the last type placed, not of the tallest).
    const PaletteSlot expect[] = {{0, 0, 0}, {32, 0, 1}, {80, 0, 2}, {0, 16, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Ed.Palette[i].X, expect[i].X) << i;
        EXPECT_EQ(Ed.Palette[i].Y, expect[i].Y) << i;
        EXPECT_EQ(Ed.Palette[i].Type, i);
    }
    EXPECT_EQ(Ed.ScoreBord.Pixel(90, 5), kRed);
    EXPECT_EQ(Ed.ScoreBord.Pixel(110, 5), kPaletteColour);

    struct Click {
        float X, Y;
        int16_t Chosen;
    };
    const Click clicks[] = {
        {32, 5, 0},   // shared edge of types 0 and 1: the lower index wins
        {33, 5, 1},   // inside type 1
        {80, 32, 1},  // bottom edge of type 1 (edges inclusive) and left edge of type 2
        {20, 33, 1},  // below everything: unchanged
        {10, 20, 3},  // second row, left of type 1
    };
    for (const Click& c : clicks) {
        Ed.ScoreBord_MouseDown(kLeftButton, 0, c.X, c.Y);
        EXPECT_EQ(Ed.CurBlockType, c.Chosen) << c.X << "," << c.Y;
    }
}

TEST_F(EditorTest, PaletteIsClearedBeforeTheNextFileIsLaidOut)
{
    Open(kOneScreen);
    EXPECT_EQ(Ed.ScoreBord.Pixel(10, 20), kRed);  // type 3 in the second row
    std::string two = std::string(kHeadSection) +
                      "[Block]\r\nCount=1\r\nInfo0=16,16,16,16,64,0,0,0,0,1,0,0\r\n" + kOneScreen;
    ASSERT_TRUE(Ed.OpenStageFile(WriteFile("two.dat", two)));
    EXPECT_EQ(Ed.ScoreBord.Pixel(5, 5), kRed);
    EXPECT_EQ(Ed.ScoreBord.Pixel(10, 20), kPaletteColour);
    EXPECT_EQ(Ed.ScoreBord.Pixel(40, 5), kPaletteColour);
}

TEST_F(EditorTest, SheetIsTakenBesideTheStageFileWithBackslashesAndAnyCase)
{
    WriteFile("img/Sheet.bmp", "x");
    std::string text = std::string("[Setting]\r\nName=T\r\nImageFile=IMG\\sheet.BMP\r\n") + kOneScreen;
    ASSERT_TRUE(Ed.OpenStageFile(WriteFile("a.dat", text)));
    ASSERT_EQ(Reader.Paths.size(), 1u);
    EXPECT_EQ(Reader.Paths[0], (Dir / "img/Sheet.bmp").string());

    // A missing sheet is skipped silently and the sheet in use stays.
    std::string missing = std::string("[Setting]\r\nName=T\r\nImageFile=none.bmp\r\n") + kOneScreen;
    ASSERT_TRUE(Ed.OpenStageFile(WriteFile("b.dat", missing)));
    EXPECT_EQ(Reader.Paths.size(), 1u);
    EXPECT_EQ(Ed.pic.Pixel(70, 0), kRed);
    EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(EditorTest, FileWithoutSheetIsDrawnFromTheGamesBuiltInSheet)
{
    Ed.NoDataSheet = Surface(192, 512, kBlue);
    std::string text = std::string("[Setting]\r\nName=T\r\nImageFile=*NoData*\r\n") + kOneScreen;
    ASSERT_TRUE(Ed.OpenStageFile(WriteFile("a.dat", text)));
    EXPECT_TRUE(Reader.Paths.empty());
    EXPECT_EQ(Ed.pic.Height(), 512);
    EXPECT_EQ(Ed.pic.Pixel(0, 400), kBlue);
}

}  // namespace
}  // namespace qx::test
