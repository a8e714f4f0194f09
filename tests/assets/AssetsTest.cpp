// The embedded pictures and the default stage file: sizes, the sprite-sheet conventions that
// the two-pass masked draw relies on, and BASIC.DAT against the built-in sheet.

#include "assets/Assets.h"
#include "common/StageLoader.h"
#include "common/StageModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

namespace qx {
namespace {

// Adjacent string literals join, so the path is the source tree's folder given by QX_SOURCE_DIR
// followed by /assets/BASIC.DAT.
const std::string kBasicDat = QX_SOURCE_DIR "/assets/BASIC.DAT";
// Widths in pixels of digits 0 to 9 in the number strip; they add up to 158, the strip's width,
// and digit d starts at the sum of the widths before it.
constexpr int kDigitWidths[10] = {17, 12, 16, 16, 16, 16, 16, 17, 16, 16};

// Image plugins (the icon reader) need an application object. It lives until the process
// ends: destroying it among the static destructors crashes on the way out.
void EnsureApp()
{
    // Static because QCoreApplication keeps argc and argv by reference, so both must live as long
    // as the application object.
    static int argc = 1;
    static char name[] = "test_assets";
    static char* argv[] = {name, nullptr};
    // Created on the first call only; later calls find the instance and reuse it.
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    // Runs on every call, before any test opens an asset path.
    InitAssets();
}

QImage Load(const char* path)
{
    EnsureApp();
    // Converting to RGB32 gives every picture the same pixel format, so pixel() comparisons mean
    // the same thing whatever the file stored.
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32);
}

// The mask drops the alpha byte, so an RGB32 pixel (alpha 0xff) counts as black or white by its
// colour alone.
bool IsBlack(QRgb c) { return (c & 0xffffff) == 0; }
bool IsWhite(QRgb c) { return (c & 0xffffff) == 0xffffff; }

struct PictureCase {
    const char* path;
    int width;
    int height;
};

TEST(Pictures, EveryBitmapHasItsSizeAndIs24Bit)
{
    // Expected width and height of each embedded picture.
    const PictureCase cases[] = {
        {kNumberImage, 158, 24}, {kScoreBoardImage, 137, 345},  {kSheetImage, 192, 512},
        {kLogoImage, 138, 88},   {kEditorSheetImage, 192, 224},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QImage img = Load(c.path);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), c.width);
        EXPECT_EQ(img.height(), c.height);
        QFile f(QString::fromLatin1(c.path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The first 30 bytes of a BMP cover the two-byte signature and, at offset 28, the
        // bits-per-pixel field of the info header.
        const QByteArray head = f.read(30);
        ASSERT_EQ(head.size(), 30);
        EXPECT_EQ(head.left(2), QByteArray("BM"));
        EXPECT_EQ(static_cast<unsigned char>(head[28]), 24);  // bits per pixel
    }
}

TEST(Pictures, IconHoldsA32And16PixelImage)
{
    EnsureApp();
    QImageReader reader(QString::fromLatin1(kIconImage));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    std::set<std::pair<int, int>> sizes;
    // Reads every image in the icon file; a set keeps each distinct size once.
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        sizes.insert({img.width(), img.height()});
    }
    // Exactly the two sizes, no more: a 48 pixel image would make the sets differ.
    EXPECT_EQ(sizes, (std::set<std::pair<int, int>>{{16, 16}, {32, 32}}));
}

TEST(Pictures, EveryDigitHasInkAcrossItsOwnColumns)
{
    const QImage strip = Load(kNumberImage);
    ASSERT_FALSE(strip.isNull());
    // The top-left pixel is taken as the strip's ground colour.
    const QRgb ground = strip.pixel(0, 0);
    int left = 0;
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        int inked = 0;
        bool yellow = false;
        // Columns of digit d run from left to left plus its width; for digit 2 that is 29 to 44.
        for (int x = left; x < left + kDigitWidths[d]; ++x) {
            bool ink = false;
            for (int y = 0; y < 24; ++y) {
                const QRgb p = strip.pixel(x, y);
                ink = ink || p != ground;
                yellow = yellow || (qRed(p) > 200 && qGreen(p) > 150 && qBlue(p) < 120);
            }
            inked += ink ? 1 : 0;
        }
        // At least half the columns carry ink: a 17 pixel digit needs 9, since 18 >= 17.
        EXPECT_GE(inked * 2, kDigitWidths[d]) << "digit drawn outside its columns";
        EXPECT_TRUE(yellow);
        // The strip's edges between digits stay ground, so a copied digit carries no part of its
        // neighbours.
        for (int y = 0; y < 24; ++y) EXPECT_EQ(strip.pixel(left, y), ground) << "x " << left << " y " << y;
        left += kDigitWidths[d];
    }
    // After all ten digits left is 158, so the widths cover the strip with no gap or spare column.
    EXPECT_EQ(left, strip.width());
}

TEST(Pictures, ScoreBoardRowsArePlainDigitGroundUnderTheirLabels)
{
    const QImage board = Load(kScoreBoardImage);
    const QImage strip = Load(kNumberImage);
    ASSERT_FALSE(board.isNull());
    const QRgb ground = strip.pixel(0, 0);
    // The four number rows, 56 pixels apart.
    for (const int top : {32, 88, 144, 200}) {
        SCOPED_TRACE(top);
        // Where digits land (right edge 129, up to seven digits) the row must match the strip's
        // ground, or every number would sit in a visible box.
        int off = 0;
        // Columns 10 to 129 of the row's 24 lines must all equal the strip's ground colour.
        for (int y = top; y < top + 24; ++y)
            for (int x = 10; x <= 129; ++x) off += board.pixel(x, y) != ground ? 1 : 0;
        EXPECT_EQ(off, 0);
        int light = 0;
        // The label band is the 22 lines from 24 above the row down to 3 above it, so the two
        // lines just over the digits are not counted.
        for (int y = top - 24; y < top - 2; ++y)
            for (int x = 0; x < board.width(); ++x) light += qGray(board.pixel(x, y)) > 200 ? 1 : 0;
        EXPECT_GT(light, 20) << "no label above the row";
    }
    int pink = 0;
    // The CONFIG hot spot, 101 columns by 25 lines, must hold over 100 strongly pink pixels.
    for (int y = 272; y <= 296; ++y)
        for (int x = 30; x <= 130; ++x) {
            const QRgb p = board.pixel(x, y);
            pink += (qRed(p) > 200 && qBlue(p) > 140 && qGreen(p) < 180) ? 1 : 0;
        }
    EXPECT_GT(pink, 100) << "no pink CONFIG label over the hot spot";
}

// The editor's sheet is the game sheet without the bar band: tiles in place, blocks and items
// 288 pixels higher.
TEST(Pictures, EditorSheetIsTheGameSheetWithoutBars)
{
    const QImage game = Load(kSheetImage);
    const QImage editor = Load(kEditorSheetImage);
    // The top 32 rows of tiles are identical in both sheets.
    EXPECT_EQ(editor.copy(0, 0, 192, 32), game.copy(0, 0, 192, 32));
    // Editor rows 32 to 223 equal game rows 320 to 511: the same pictures moved up 288 pixels.
    EXPECT_EQ(editor.copy(0, 32, 192, 192), game.copy(0, 320, 192, 192));
}

// ---------------------------------------------------------------------------------------------
// BASIC.DAT against the built-in sheet

class BasicDat : public ::testing::Test {
protected:
    // Loads the stage file once for the whole suite; the result and error are kept so each test
    // asserts them itself.
    static void SetUpTestSuite()
    {
        model_ = std::make_unique<StageModel>();
        std::string error;
        result_ = LoadStageFile(*model_, kBasicDat, &error);
        error_ = error;
    }
    static void TearDownTestSuite() { model_.reset(); }

    static std::unique_ptr<StageModel> model_;
    static int16_t result_;
    static std::string error_;
};
std::unique_ptr<StageModel> BasicDat::model_;
// Stays -1 until the suite loads, so a test run without the setup fails its kStageLoaded check.
int16_t BasicDat::result_ = -1;
std::string BasicDat::error_;

// Checks one sprite rectangle and its mask: inside the sheet, mask pure black or white, image
// black exactly where the mask is white, and something opaque.
void ExpectSprite(const QImage& sheet, const std::string& what, int w, int h, int sx, int sy, int mx, int my)
{
    SCOPED_TRACE(what);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const QRect bounds = sheet.rect();
    ASSERT_TRUE(bounds.contains(QRect(sx, sy, w, h))) << "image " << sx << "," << sy << " " << w << "x" << h;
    ASSERT_TRUE(bounds.contains(QRect(mx, my, w, h))) << "mask " << mx << "," << my << " " << w << "x" << h;
    int opaque = 0, wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb img = sheet.pixel(sx + x, sy + y), mask = sheet.pixel(mx + x, my + y);
            // A grey mask pixel counts as wrong; otherwise an opaque (black) mask needs a
            // non-black image pixel and a clear (white) mask needs a black one.
            if (!IsBlack(mask) && !IsWhite(mask))
                ++wrong;
            else if (IsBlack(mask) == IsBlack(img))
                ++wrong;  // opaque needs colour, clear needs black
            // Counts opaque pixels so a sprite that is entirely clear fails below.
            opaque += IsBlack(mask) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(opaque, 0);
}

TEST_F(BasicDat, LoadsWithAName)
{
    EXPECT_EQ(result_, kStageLoaded) << error_;
    EXPECT_EQ(model_->StageName, "Quarx Basic");
    EXPECT_EQ(model_->ImageFile, "*NoData*");
}

TEST_F(BasicDat, EverySpriteItNamesFitsTheBuiltInSheetWithAMatchingMask)
{
    ASSERT_EQ(result_, kStageLoaded) << error_;
    const QImage sheet = Load(kSheetImage);
    const StageModel& m = *model_;
    // kBallTypeMax is inclusive; each ball type has two animation frames, each with its own image
    // and mask position.
    for (int i = 0; i <= kBallTypeMax; ++i)
        for (int f = 0; f < 2; ++f) {
            const SpriteDef& d = m.BallTypes[i];
            ExpectSprite(sheet, "ball " + std::to_string(i) + " frame " + std::to_string(f), d.Width,
                         d.Height, d.SrcX[f], d.SrcY[f], d.MaskX[f], d.MaskY[f]);
        }
    for (int i = 0; i <= kBarTypeMax; ++i)
        for (int f = 0; f < 2; ++f) {
            const SpriteDef& d = m.BarTypes[i];
            ExpectSprite(sheet, "bar " + std::to_string(i) + " frame " + std::to_string(f), d.Width, d.Height,
                         d.SrcX[f], d.SrcY[f], d.MaskX[f], d.MaskY[f]);
        }
    // The table must hold exactly twelve block types.
    ASSERT_EQ(m.BlockTypeCount, 12);
    for (int i = 0; i < m.BlockTypeCount; ++i) {
        const SpriteDef& d = m.BlockTypes[i];
        ExpectSprite(sheet, "block " + std::to_string(i), d.Width, d.Height, d.SrcX[0], d.SrcY[0], d.MaskX[0],
                     d.MaskY[0]);
    }
    for (int i = 0; i < kItemRowsLoaded; ++i) {
        const SpriteDef& d = m.ItemTypes[i];
        ExpectSprite(sheet, "item " + std::to_string(i), d.Width, d.Height, d.SrcX[0], d.SrcY[0], d.MaskX[0],
                     d.MaskY[0]);
    }
    ASSERT_GT(m.BLTileCount, 0);
    ASSERT_GT(m.BGTileCount, 0);
    // Tiles are checked as 16 by 16 squares at their stored position.
    for (int i = 0; i < m.BLTileCount; ++i)
        EXPECT_TRUE(sheet.rect().contains(QRect(int(m.BLTiles[i].X), int(m.BLTiles[i].Y), 16, 16))) << i;
    for (int i = 0; i < m.BGTileCount; ++i)
        EXPECT_TRUE(sheet.rect().contains(QRect(int(m.BGTiles[i].X), int(m.BGTiles[i].Y), 16, 16))) << i;
}

TEST_F(BasicDat, BlockTypesUseEveryImageAndChainsEnd)
{
    ASSERT_EQ(result_, kStageLoaded) << error_;
    const StageModel& m = *model_;
    std::set<std::pair<int, int>> images;
    for (int i = 0; i < m.BlockTypeCount; ++i) {
        SCOPED_TRACE(i);
        const SpriteDef& d = m.BlockTypes[i];
        images.insert({d.SrcX[0], d.SrcY[0]});
        EXPECT_GE(d.Hits(), 1);
        EXPECT_GT(d.Points(), 0);
        // A hit block turns into NextType while hits remain: the chain must stay inside the
        // table and reach a type that keeps its look before the hits run out.
        int t = i, hits = d.Hits();
        // Follows NextType once per remaining hit; a type with 3 hits visits at most two
        // successors, and each must be a valid table index.
        while (hits > 1 && m.BlockTypes[t].NextType() > 0) {
            t = m.BlockTypes[t].NextType();
            ASSERT_LT(t, m.BlockTypeCount);
            --hits;
        }
    }
    // Twelve distinct source positions among twelve types means no two types share a picture.
    EXPECT_EQ(images.size(), 12u);
    // Multi-hit types exist and each one changes its look when hit.
    int multi = 0;
    for (int i = 0; i < m.BlockTypeCount; ++i)
        if (m.BlockTypes[i].Hits() > 1) {
            ++multi;
            const SpriteDef& next = m.BlockTypes[m.BlockTypes[i].NextType()];
            EXPECT_NE(std::make_pair(next.SrcX[0], next.SrcY[0]),
                      std::make_pair(m.BlockTypes[i].SrcX[0], m.BlockTypes[i].SrcY[0]));
        }
    EXPECT_GE(multi, 2);
}

TEST_F(BasicDat, TheSkullIsTheRarestItem)
{
    ASSERT_EQ(result_, kStageLoaded) << error_;
    const StageModel& m = *model_;
    EXPECT_GT(m.ItemWeightSum, 0);
    // Item 8 weighs less than each of items 0 to 7 but still above zero, so it can appear.
    for (int i = 0; i < 8; ++i) EXPECT_LT(m.ItemTypes[8].Weight(), m.ItemTypes[i].Weight()) << i;
    EXPECT_GT(m.ItemTypes[8].Weight(), 0);
}

TEST_F(BasicDat, StagesKeepInsideTheWallsWithoutOverlaps)
{
    ASSERT_EQ(result_, kStageLoaded) << error_;
    // A copy, because choosing a stage and loading its blocks writes CurScreen and Blocks; the
    // suite's shared model stays as loaded.
    StageModel m = *model_;
    // ScreenCount is the last stage index and the loop includes it, so 11 means twelve stages.
    ASSERT_GE(m.ScreenCount, 11) << "at least twelve stages";
    std::set<std::string> names;
    for (int s = 0; s <= m.ScreenCount; ++s) {
        SCOPED_TRACE("stage " + std::to_string(s) + " " + m.ScreenNames[s]);
        EXPECT_TRUE(names.insert(m.ScreenNames[s]).second) << "duplicate stage name";
        m.CurScreen = static_cast<int16_t>(s);
        std::string error;
        int drawn = 0;
        // The callback runs once per block drawn; the count must equal BlockCount.
        ASSERT_EQ(LoadScreenBlocks(
                      m, kBasicDat, [&](int16_t) { ++drawn; }, &error),
                  kStageLoaded)
            << error;
        ASSERT_GT(m.BlockCount, 0);
        EXPECT_EQ(drawn, m.BlockCount);
        std::set<std::pair<int, int>> used;
        // Blocks are numbered from 1 to BlockCount inclusive.
        for (int i = 1; i <= m.BlockCount; ++i) {
            const BlockCell& b = m.Blocks[i];
            ASSERT_GE(b.Type, 0);
            ASSERT_LT(b.Type, m.BlockTypeCount);
            const SpriteDef& t = m.BlockTypes[b.Type];
            const int col = static_cast<int>(b.X) / 16, row = static_cast<int>(b.Y) / 16;
            // Sizes round up to whole 16 pixel cells: a block 17 wide takes 2 columns.
            const int cols = (t.Width + 15) / 16, rows = (t.Height + 15) / 16;
            // Columns 2 to 27 and rows 2 to 19 are inside the walls.
            EXPECT_GE(col, 2);
            EXPECT_LE(col + cols - 1, 27) << "block " << i;
            EXPECT_GE(row, 2);
            EXPECT_LE(row + rows - 1, 19) << "block " << i;
            // Each covered cell goes into used; a second insert of the same cell reports the
            // overlap.
            for (int c = col; c < col + cols; ++c)
                for (int r = row; r < row + rows; ++r)
                    EXPECT_TRUE(used.insert({c, r}).second) << "overlap at column " << c << " row " << r;
        }
    }
}

TEST(BasicDatFile, HasCrlfLinesAndIsCopiedBesideThePrograms)
{
    QFile src(QString::fromStdString(kBasicDat));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray bytes = src.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    // Every LF must follow a CR; an LF at byte 0 fails since nothing precedes it.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
        // Any byte of 0x80 or above fails, so the file is plain ASCII.
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "not ASCII at byte " << i;
    }
    QFile copy(QString::fromLatin1(QX_BUILD_DIR "/BASIC.DAT"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "BASIC.DAT not copied into the build folder";
    // The build folder's copy must match the source byte for byte.
    EXPECT_EQ(copy.readAll(), bytes);
}

TEST(BasicDatFile, StageToolFindsNothingToReport)
{
    const QString tool = QString::fromLatin1(QX_BUILD_DIR "/qxstage");
    // Skipped rather than failed when the stage tool is not part of the build.
    if (!QFileInfo(tool).isExecutable()) GTEST_SKIP() << "qxstage is not built";
    EnsureApp();
    QProcess p;
    p.start(tool, {QStringLiteral("check"), QString::fromStdString(kBasicDat)});
    // Waits up to 60 seconds; a tool still running then fails the test.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    // stdout and stderr are joined, so any message on either stream, after trimming whitespace,
    // fails the check.
    EXPECT_TRUE(out.trimmed().isEmpty()) << out.toStdString();
}

}  // namespace
}  // namespace qx
