/*
 * Drives the stage loader and checks the result. LoadStageFile reads a stage file's names, sprite
 * tables, tiles and stage list into a StageModel. LoadScreenBlocks then reads the blocks of the
 * stage that CurScreen picks, calling an optional draw callback per block. A file past any bound
 * is rejected with one message naming the file, section, key and column, and the model is left as
 * it was; CheckStageFile and CheckScreenBlocks collect every problem instead. FormatBlockRow and
 * StageScreenWrites turn blocks back into profile writes that WriteProfileStrings saves and the
 * loader reads again. DumpModel renders a model as text for comparison with a checked-in dump.
 */
#include "common/Func.h"
#include "common/StageLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <unistd.h>

namespace qx {
namespace {

namespace fs = std::filesystem;

// The fixture's expected dump is in basic.expected.txt in the same folder.
const std::string kFixture = std::string(QX_TEST_DATA) + "/stages/basic.dat";

struct TempDir {
    fs::path path;
    TempDir()
    {
        // The process id and a running counter keep folders apart across parallel test processes
        // and across several TempDirs in one test.
        path = fs::temp_directory_path() /
               ("qx-stage-" + std::to_string(getpid()) + "-" + std::to_string(counter()++));
        fs::create_directories(path);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Writes the bytes as given and returns the full path for the loader.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const fs::path p = path / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static int& counter()
    {
        static int n = 0;
        return n;
    }
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The twelve fields in a fixed order. The dump is compared as text, so this order is part of the
// checked-in expected file.
std::string Row(const SpriteDef& d)
{
    std::ostringstream o;
    o << d.Width << ',' << d.Height << ',' << d.HitWidth << ',' << d.HitHeight << ',' << d.SrcX[0] << ','
      << d.SrcY[0] << ',' << d.MaskX[0] << ',' << d.MaskY[0] << ',' << d.SrcX[1] << ',' << d.SrcY[1] << ','
      << d.MaskX[1] << ',' << d.MaskY[1];
    return o.str();
}

// The model as text: counts, every entry up to its count and any non-zero entry past it.
std::string DumpModel(const StageModel& m)
{
    std::ostringstream o;
    o << "StageName=" << m.StageName << "\nImageFile=" << m.ImageFile << '\n';
    // Item types are printed only when they differ from a default SpriteDef, as this dump gives
    // them no count.
    for (size_t i = 0; i < m.ItemTypes.size(); ++i)
        if (m.ItemTypes[i] != SpriteDef{}) o << "ItemTypes[" << i << "]=" << Row(m.ItemTypes[i]) << '\n';
    o << "ItemWeightSum=" << m.ItemWeightSum << '\n';
    // Entries below the count are printed, and so are non-zero entries past it. Values left from
    // an earlier load therefore show in the dump.
    auto tiles = [&](const char* name, int16_t count, const auto& list) {
        o << name << "Count=" << count << '\n';
        for (size_t i = 0; i < list.size(); ++i)
            if (static_cast<int>(i) < count || list[i] != TilePos{})
                o << name << "s[" << i << "]=" << list[i].X << ',' << list[i].Y << '\n';
    };
    tiles("BLTile", m.BLTileCount, m.BLTiles);
    tiles("BGTile", m.BGTileCount, m.BGTiles);
    for (size_t i = 0; i < m.BallTypes.size(); ++i)
        o << "BallTypes[" << i << "]=" << Row(m.BallTypes[i]) << '\n';
    for (size_t i = 0; i < m.BarTypes.size(); ++i)
        o << "BarTypes[" << i << "]=" << Row(m.BarTypes[i]) << '\n';
    o << "BlockTypeCount=" << m.BlockTypeCount << '\n';
    for (size_t i = 0; i < m.BlockTypes.size(); ++i)
        if (static_cast<int>(i) < m.BlockTypeCount || m.BlockTypes[i] != SpriteDef{})
            o << "BlockTypes[" << i << "]=" << Row(m.BlockTypes[i]) << '\n';
    o << "ScreenCount=" << m.ScreenCount << '\n';
    // The test is <=, not <, because ScreenCount is the last stage index: Count 2 lists stages 0,
    // 1 and 2.
    for (size_t i = 0; i < m.ScreenNames.size(); ++i)
        if (static_cast<int>(i) <= m.ScreenCount || !m.ScreenNames[i].empty())
            o << "ScreenNames[" << i << "]=" << m.ScreenNames[i] << '\n';
    return o.str();
}

std::string DumpBlocks(const StageModel& m)
{
    std::ostringstream o;
    // Blocks are 1-based: slots 1..BlockCount hold the stage, and slot 0 is not printed.
    for (int i = 1; i <= m.BlockCount; ++i) {
        const BlockCell& b = m.Blocks[static_cast<size_t>(i)];
        o << "Blocks[" << i << "]=" << b.X << ',' << b.Y << ',' << b.Type << ',' << b.Hits << '\n';
    }
    return o.str();
}

// Loads the file and every listed stage as the game does, dumping each step.
std::string LoadAndDump(StageModel& m, const std::string& path)
{
    std::string error;
    EXPECT_NE(LoadStageFile(m, path, &error), kStageRejected) << error;
    std::string out = DumpModel(m);
    // Each stage 0..ScreenCount is loaded by setting CurScreen, since LoadScreenBlocks reads the
    // stage CurScreen names. nullptr means no draw callback.
    for (int s = 0; s <= m.ScreenCount; ++s) {
        m.CurScreen = static_cast<int16_t>(s);
        const int16_t r = LoadScreenBlocks(m, path, nullptr, &error);
        out += "Stage " + std::to_string(s) + " [" + m.ScreenNames[static_cast<size_t>(s)] +
               "] result=" + std::to_string(r) + " BlockCount=" + std::to_string(m.BlockCount) + "\n";
        out += DumpBlocks(m);
    }
    return out;
}

TEST(StageLoader, FixtureLoadsAsTheCheckedInDump)
{
    // Covers: blanks inside numbers, 12.5 kept in a float column but rounded half to even in
    // 16-bit ones, E/D exponents and &O, item columns 10..12 ignored, the weight sum over
    // missing rows, rows past a count not read, Info10 read and Info010 not, "Screen" Count 2
    // listing three stages, 3,12,7 equal to 003,012,07,, a missing row 002, a missing section.
    auto m = std::make_unique<StageModel>();
    EXPECT_EQ(LoadAndDump(*m, kFixture), ReadText(std::string(QX_TEST_DATA) + "/stages/basic.expected.txt"));
}

TEST(StageLoader, MissingFileGivesTheErrSetAndResultOne)
{
    TempDir dir;
    auto m = std::make_unique<StageModel>();
    // A missing file is not rejected. It gives kStageNoName and resets the model to *ERR* names
    // and zero counts, and its blocks then load as an empty stage.
    EXPECT_EQ(LoadStageFile(*m, (dir.path / "nope.dat").string()), kStageNoName);
    EXPECT_EQ(m->StageName, "*ERR*");
    EXPECT_EQ(m->ImageFile, "*ERR*");
    EXPECT_EQ(m->BlockTypeCount, 0);
    EXPECT_EQ(m->ScreenCount, 0);
    EXPECT_EQ(m->ScreenNames[0], "");
    EXPECT_EQ(LoadScreenBlocks(*m, (dir.path / "nope.dat").string(), nullptr), kStageLoaded);
    EXPECT_EQ(m->BlockCount, 0);
}

// Block type i gets width base + i, so each width shows which file and which row it came from. The
// stage list's Count 3 names four stages, 000..003.
std::string TypesFile(int count, int base)
{
    std::string s = "[Setting]\nName=T\n[Block]\nCount=" + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i)
        s += "Info" + std::to_string(i) + "=" + std::to_string(base + i) + ",16,16,16,0,0,0,0,10,1,0,0\n";
    return s + "[Screen]\nCount=3\n000=A\n001=B\n002=C\n003=D\n";
}

TEST(StageLoader, EntriesPastTheNewCountsKeepTheirOldValues)
{
    TempDir dir;
    auto m = std::make_unique<StageModel>();
    ASSERT_EQ(LoadStageFile(*m, dir.Write("thirty.dat", TypesFile(30, 100))), kStageLoaded);
    std::string ten = TypesFile(10, 500);
    const std::string list = "Count=3\n000=A\n001=B\n002=C\n003=D";
    // The second file lists only stages 0 and 1 and has 10 types, so everything past those counts
    // must keep the 30-type file's values.
    ten.replace(ten.find(list), list.size(), "Count=1\n000=X\n001=Y");
    ASSERT_EQ(LoadStageFile(*m, dir.Write("ten.dat", ten)), kStageLoaded);
    EXPECT_EQ(m->BlockTypeCount, 10);
    EXPECT_EQ(m->BlockTypes[9].Width, 509);
    EXPECT_EQ(m->BlockTypes[10].Width, 110);  // the old file's type 10 stays
    EXPECT_EQ(m->BlockTypes[29].Width, 129);
    // Slot 30 was past the first file's 30 types too, so it is still the default.
    EXPECT_EQ(m->BlockTypes[30], SpriteDef{});
    EXPECT_EQ(m->ScreenCount, 1);
    EXPECT_EQ(m->ScreenNames[1], "Y");
    EXPECT_EQ(m->ScreenNames[2], "C");
    EXPECT_EQ(m->ScreenNames[3], "D");
}

TEST(StageLoader, CountsBelowOneReadNoRows)
{
    TempDir dir;
    auto m = std::make_unique<StageModel>();
    m->ScreenNames[0] = "kept";
    // Counts of zero or below read no rows, but the count is stored as written. Stage 0 is "kept",
    // whose negative Count means no blocks.
    const std::string f = dir.Write(
        "neg.dat",
        "[Setting]\nName=N\n[Tile]\nBLTileCount=-2\nBLTile0=5,5\n[Block]\nCount=0\n"
        "Info0=9,9,9,9,9,9,9,9,9,9,9,9\n[Screen]\nCount=-1\n000=gone\n[kept]\nCount=-3\n001=1,1,1\n");
    ASSERT_EQ(LoadStageFile(*m, f), kStageLoaded);
    EXPECT_EQ(m->BLTileCount, -2);
    EXPECT_EQ(m->BLTiles[0], TilePos{});
    EXPECT_EQ(m->BlockTypes[0], SpriteDef{});
    EXPECT_EQ(m->ScreenCount, -1);
    // The stage list reads no names, so the name set before the load stays.
    EXPECT_EQ(m->ScreenNames[0], "kept");
    int drawn = 0;
    EXPECT_EQ(LoadScreenBlocks(*m, f, [&](int16_t) { ++drawn; }), kStageLoaded);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(m->Blocks[1], BlockCell{});
}

TEST(StageLoader, BlocksTakeHitsFromTheirTypeAndAreDrawnAsStored)
{
    auto m = std::make_unique<StageModel>();
    ASSERT_EQ(LoadStageFile(*m, kFixture), kStageLoaded);
    m->CurScreen = 0;
    std::vector<std::string> seen;
    const StageModel* model = m.get();
    // The callback gets the index of the block just stored. It records that block's type and hits,
    // and the type in slot 3.
    ASSERT_EQ(LoadScreenBlocks(*m, kFixture,
                               [&](int16_t i) {
                                   // Block i is in place when it is drawn; later slots are not yet.
                                   const BlockCell& b = model->Blocks[static_cast<size_t>(i)];
                                   seen.push_back(std::to_string(i) + ":" + std::to_string(b.Type) + "/" +
                                                  std::to_string(b.Hits) + " next " +
                                                  std::to_string(model->Blocks[3].Type));
                               }),
              kStageLoaded);
    // Hits come from the block's type entry: type 7 gives 7 and type 10 gives 9. Slot 3 reads 0
    // until block 3 itself is stored, so each block is written just before it is drawn.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:7/7 next 0", "2:7/7 next 0", "3:10/9 next 10"}));
}

struct HostileCase {
    const char* name;
    std::string file;     // the stage file's bytes
    std::string message;  // expected error ("" when the file must load)
    bool blocks = false;  // the problem is in the blocks of stage 0
};

// gtest prints a case by its name rather than by up to 64 KiB of file bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// A header and two block types that load without fault, for cases whose problem lies in the
// blocks.
std::string Base(const std::string& extra)
{
    return "[Setting]\r\nName=Hostile\r\nImageFile=*NoData*\r\n[Block]\r\nCount=2\r\n"
           "Info0=32,16,32,16,0,0,0,0,10,1,0,0\r\nInfo1=32,16,32,16,0,0,0,0,10,2,0,0\r\n" +
           extra;
}

std::vector<HostileCase> HostileCases()
{
    // A fixed seed makes the garbage bytes the same on every run.
    std::mt19937 rng(7);
    std::string garbage(64 * 1024, '\0');
    for (char& c : garbage) c = static_cast<char>(rng());
    // In MegabyteLine the reported value is 254 digits long, because a value is read only up to
    // 254 characters. OddTextIsReadAsTheProfileRulesSay shows the same cut for Name.
    return {
        {"CountAboveTheTypes", "[Setting]\nName=X\n[Block]\nCount=150\n",
         "BASIC.DAT: [Block] Count = 150 (at most 101 block types)"},
        // Each bound plus one: a loader that let one of these through would write past its
        // table, so each is a row of its own that fails by name.
        {"BlockTypesOneAbove", "[Setting]\nName=X\n[Block]\nCount=102\n",
         "BASIC.DAT: [Block] Count = 102 (at most 101 block types)"},
        {"FloorTilesOneAbove", "[Tile]\nBGTileCount=22\n",
         "BASIC.DAT: [Tile] BGTileCount = 22 (at most 21 floor tiles)"},
        {"BorderTiles", "[Tile]\nBLTileCount=22\n",
         "BASIC.DAT: [Tile] BLTileCount = 22 (at most 21 border tiles)"},
        {"FloorTiles", "[Tile]\nBGTileCount=1E3\n",
         "BASIC.DAT: [Tile] BGTileCount = 1E3 (at most 21 floor tiles)"},
        {"StageIndex", "[Screen]\nCount=101\n",
         "BASIC.DAT: [Screen] Count = 101 (at most 100: the last stage index, stages 0..100)"},
        {"HugeNegativeCount", "[Block]\nCount=-40000\n",
         "BASIC.DAT: [Block] Count = -40000 (outside -32768..32767)"},
        {"Int16Column", "[Ball]\nInfo0=1,2,40000\n",
         "BASIC.DAT: [Ball] Info0 column 3 = 40000 (outside -32768..32767)"},
        {"HalfRoundsPastInt16", "[Bar]\nInfo5=32767.5\n",
         "BASIC.DAT: [Bar] Info5 column 1 = 32767.5 (outside -32768..32767)"},
        {"HexTooWide", "[Block]\nCount=1\nInfo0=&HFFFFFFFFFF\n",
         "BASIC.DAT: [Block] Info0 column 1 = &HFFFFFFFFFF (outside -32768..32767)"},
        {"WeightSum", "[Item]\nInfo0=,,,,,,,,20000\nInfo1=,,,,,,,,20000\n",
         "BASIC.DAT: [Item] Info1 column 9 = 20000 (the weight sum 40000 is outside -32768..32767)"},
        {"FloatOverflow", "[Tile]\nBLTileCount=1\nBLTile0=1E999,0\n",
         "BASIC.DAT: [Tile] BLTile0 column 1 = 1E999 (not a finite number)"},
        {"BeyondSinglePrecision", "[Tile]\nBGTileCount=1\nBGTile0=0,1E39\n",
         "BASIC.DAT: [Tile] BGTile0 column 2 = 1E39 (not a finite number)"},
        {"BlockCountAbove840", Base("[Screen]\nCount=0\n000=S\n[S]\nCount=900\n001=1,1,1\n"),
         "BASIC.DAT: [S] Count = 900 (at most 840 blocks)", true},
        {"BlockCountOneAbove", Base("[Screen]\nCount=0\n000=S\n[S]\nCount=841\n001=1,1,1\n"),
         "BASIC.DAT: [S] Count = 841 (at most 840 blocks)", true},
        {"BlockTypeAbove100", Base("[Screen]\nCount=0\n000=S\n[S]\nCount=2\n001=1,1,1\n002=1,1,101\n"),
         "BASIC.DAT: [S] 002 column 3 = 101 (block types are 0..100)", true},
        {"BlockTypeNegative", Base("[Screen]\nCount=0\n000=S\n[S]\nCount=1\n001=1,1,-1\n"),
         "BASIC.DAT: [S] 001 column 3 = -1 (block types are 0..100)", true},
        {"BlockPositionOverflow", Base("[Screen]\nCount=0\n000=S\n[S]\nCount=1\n001=1E38,1,1\n"),
         "BASIC.DAT: [S] 001 column 1 = 1E38 (not a finite number after times 16)", true},
        // Files that are strange but within the bounds load safely.
        {"BinaryGarbage", garbage, ""},
        {"InvalidUtf8", "[Setting]\nName=\xff\xfe\x80\x81zz\n[Screen]\nCount=0\n000=\x82\xa0\n", ""},
        {"MegabyteLine",
         "[Setting]\nName=" + std::string(1 << 20, 'x') +
             "\n[Block]\nCount=1\nInfo0=" + std::string(1 << 20, '7') + "\n",
         "BASIC.DAT: [Block] Info0 column 1 = " + std::string(254, '7') + " (outside -32768..32767)"},
    };
}

class Hostile : public testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, RejectedWholeOrLoadedSafely)
{
    const HostileCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Write("BASIC.DAT", c.file);
    auto m = std::make_unique<StageModel>();
    // The model is first filled from the fixture, including stage 1's blocks, so that any change
    // made by a rejected load shows against a non-default copy.
    ASSERT_EQ(LoadStageFile(*m, kFixture), kStageLoaded);
    m->CurScreen = 1;
    ASSERT_EQ(LoadScreenBlocks(*m, kFixture, nullptr), kStageLoaded);
    const StageModel before = *m;
    std::string error;

    if (c.blocks) {
        // For block cases the file itself must load; only the blocks of stage 0 are to be
        // rejected.
        ASSERT_EQ(LoadStageFile(*m, path, &error), kStageLoaded) << error;
        const StageModel loaded = *m;
        m->CurScreen = 0;
        int drawn = 0;
        EXPECT_EQ(LoadScreenBlocks(
                      *m, path, [&](int16_t) { ++drawn; }, &error),
                  kStageRejected);
        EXPECT_EQ(error, c.message);
        // A rejected stage leaves BlockCount at 0 and draws nothing, and every slot is as it was
        // before the call.
        EXPECT_EQ(m->BlockCount, 0);
        EXPECT_EQ(drawn, 0);
        EXPECT_EQ(m->Blocks, loaded.Blocks);  // nothing half-read is left in the slots
        return;
    }
    const int16_t r = LoadStageFile(*m, path, &error);
    if (!c.message.empty()) {
        EXPECT_EQ(r, kStageRejected);
        EXPECT_EQ(error, c.message);
        // The whole model is compared, so writing any field before the rejection fails here.
        EXPECT_TRUE(*m == before) << "a rejected file changed the model";
        return;
    }
    EXPECT_NE(r, kStageRejected) << error;
    // After conversion the name may be longer than the 254 characters read, but by no more than
    // three bytes for each.
    EXPECT_LE(m->StageName.size(), 254u * 3);
    // Garbage can set any ScreenCount, so the loop also stops at kScreenMax. Only the BlockCount
    // bound is checked here, not the results.
    for (int s = 0; s <= m->ScreenCount && s <= kScreenMax; ++s) {
        m->CurScreen = static_cast<int16_t>(s);
        LoadScreenBlocks(*m, path, nullptr);
        EXPECT_LE(m->BlockCount, kBlockMax);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Hostile, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(StageLoader, OddTextIsReadAsTheProfileRulesSay)
{
    TempDir dir;
    // The NUL ends the value, so Name reads "ab".
    std::string nul = "[Setting]\nName=ab";
    nul += '\0';
    nul += "cd\n";
    auto m = std::make_unique<StageModel>();
    EXPECT_EQ(LoadStageFile(*m, dir.Write("nul.dat", nul)), kStageLoaded);
    EXPECT_EQ(m->StageName, "ab");
    EXPECT_EQ(LoadStageFile(*m, dir.Write("long.dat", "[Setting]\nName=" + std::string(1 << 20, 'x') + "\n")),
              kStageLoaded);
    EXPECT_EQ(m->StageName, std::string(254, 'x'));
}

TEST(StageLoader, FileNearTheSizeCapLoads)
{
    TempDir dir;
    const std::string path = (dir.path / "big.dat").string();
    {
        std::ofstream out(path, std::ios::binary);
        // 840 blocks, the highest allowed count, with rows keyed 001..840 in three digits.
        out << "[Setting]\nName=Big\n[Screen]\nCount=0\n000=S\n[S]\nCount=840\n";
        for (int i = 1; i <= 840; ++i) out << (i < 100 ? (i < 10 ? "00" : "0") : "") << i << "=1,2,0\n";
        out << "[Junk]\n";
        const std::string filler(100, 'j');
        // Filler lines bring the file to about 15 MiB, under the 16 MiB cap that the settings
        // tests report.
        for (int i = 0; out.tellp() < 15 * 1024 * 1024; ++i) out << "k" << i << "=" << filler << "\n";
    }
    auto m = std::make_unique<StageModel>();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(LoadStageFile(*m, path), kStageLoaded);
    ASSERT_EQ(LoadScreenBlocks(*m, path, nullptr), kStageLoaded);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(m->StageName, "Big");
    EXPECT_EQ(m->BlockCount, 840);
    // Row 840 is 1,2,0: each coordinate is multiplied by 16, giving X 16 and Y 32, with type 0 and
    // hits 0.
    EXPECT_EQ(m->Blocks[840], (BlockCell{16, 32, 0, 0}));
    EXPECT_LT(seconds, 60.0);
}

TEST(StageLoader, CheckingFormsListEveryProblem)
{
    TempDir dir;
    const std::string path =
        dir.Write("BASIC.DAT", Base("[Ball]\nInfo0=40000,1,-40000\n[Screen]\nCount=0\n000=S\n"
                                    "[S]\nCount=3\n001=1,1,101\n002=2,2,1\n003=3,3,-5\n"));
    auto m = std::make_unique<StageModel>();
    std::vector<std::string> problems;
    // The checking forms keep going after a problem: both problems in [Ball] and both bad rows in
    // [S] are listed, in file order.
    EXPECT_EQ(CheckStageFile(*m, path, problems), kStageRejected);
    m->CurScreen = 0;
    EXPECT_EQ(CheckScreenBlocks(*m, path, problems), kStageRejected);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "BASIC.DAT: [Ball] Info0 column 1 = 40000 (outside -32768..32767)",
                            "BASIC.DAT: [Ball] Info0 column 3 = -40000 (outside -32768..32767)",
                            "BASIC.DAT: [S] 001 column 3 = 101 (block types are 0..100)",
                            "BASIC.DAT: [S] 003 column 3 = -5 (block types are 0..100)",
                        }));
    // The blocks are still filled in. Row 001's out-of-range type 101 is stored as -1, and row 002
    // gets X and Y 32 with hits 2 from type 1's entry.
    EXPECT_EQ(m->BlockCount, 3);
    EXPECT_EQ(m->Blocks[1].Type, -1);
    EXPECT_EQ(m->Blocks[2], (BlockCell{32, 32, 1, 2}));
}

TEST(FormatBlockRow, EditorForm)
{
    struct Case {
        const char* name;
        BlockCell cell;
        const char* row;
    };
    // In halfPixelRoundsToEven, 31.5 and 32.5 both round to 32, and 32 divided by 16 gives 2. Type
    // 100 keeps three digits where others get two.
    const Case cases[] = {
        {"column3row12type7", {48, 192, 7, 0}, "003,012,07,"},
        {"typeZeroTwoDigits", {0, 0, 0, 0}, "000,000,00,"},
        {"type100KeepsThreeDigits", {464, 432, 100, 0}, "029,027,100,"},
        {"halfPixelRoundsToEven", {31.5f, 32.5f, 1, 0}, "002,002,01,"},
        {"divisionTruncatesTowardZero", {-8, -17, 1, 0}, "000,001,01,"},  // -8\16 = 0; -17\16 = -1 -> "-001"
        {"lastThreeDigitsKept", {16000, 0, 1, 0}, "000,000,01,"},         // 1000 -> "1000" -> "000"
    };
    for (const Case& c : cases) EXPECT_EQ(FormatBlockRow(c.cell), c.row) << c.name;
}

TEST(StageScreenWrites, SaveListsTheStageAndReadsBack)
{
    TempDir dir;
    auto m = std::make_unique<StageModel>();
    ASSERT_EQ(LoadStageFile(*m, kFixture), kStageLoaded);
    m->ScreenCount = 4;
    m->ScreenNames[3] = "Added";
    m->ScreenNames[4] = "Added Too";
    m->CurScreen = 4;
    m->BlockCount = 2;
    m->Blocks[1] = {48, 192, 7, 7};
    m->Blocks[2] = {0, 16, 100, 0};
    // The listed index 3 has its name written first. Then come the current stage's count and rows,
    // the list's Count, and finally the current stage's name under its own three-digit key.
    const std::vector<ProfileWrite> w = StageScreenWrites(*m, {3});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"[Screen] 003", "Added"},           {"[Added Too] Count", "2"}, {"[Added Too] 001", "003,012,07,"},
        {"[Added Too] 002", "000,001,100,"}, {"[Screen] Count", "4"},    {"[Screen] 004", "Added Too"},
    };
    ASSERT_EQ(w.size(), expected.size());
    for (size_t i = 0; i < w.size(); ++i) {
        EXPECT_EQ("[" + w[i].Section + "] " + w[i].Key, expected[i].first);
        EXPECT_EQ(w[i].Value, expected[i].second);
    }

    const std::string path = dir.Write("saved.dat", ReadText(kFixture));
    std::string error;
    ASSERT_TRUE(WriteProfileStrings(path, w, &error)) << error;
    auto back = std::make_unique<StageModel>();
    ASSERT_EQ(LoadStageFile(*back, path), kStageLoaded);
    EXPECT_EQ(back->ScreenCount, 4);
    // Stage 2 keeps the fixture's name; the save touched only the listed stages and the current
    // one.
    EXPECT_EQ(back->ScreenNames[2], "NoSuchSection");
    EXPECT_EQ(back->ScreenNames[3], "Added");  // no added stage reads back without a name
    back->CurScreen = 4;
    ASSERT_EQ(LoadScreenBlocks(*back, path, nullptr), kStageLoaded);
    EXPECT_EQ(back->BlockCount, 2);
    EXPECT_EQ(back->Blocks[1], (BlockCell{48, 192, 7, 7}));
    EXPECT_EQ(back->Blocks[2], (BlockCell{0, 16, 100, 0}));  // type 100 is past this file's types
}

TEST(StageScreenWrites, ShorterSaveLeavesOldRowsInertInTheFile)
{
    TempDir dir;
    auto m = std::make_unique<StageModel>();
    m->ScreenNames[0] = "S";
    m->BlockCount = 50;
    // 50 blocks laid out 30 to a row: block i has X 16 times (i mod 30) and Y 16 times (i / 30).
    for (int i = 1; i <= 50; ++i)
        m->Blocks[static_cast<size_t>(i)] = {16.0f * (i % 30), 16.0f * (i / 30), 1, 1};
    const std::string path = dir.Write("s.dat", "[Setting]\nName=N\n[Block]\nCount=2\n");
    ASSERT_TRUE(WriteProfileStrings(path, StageScreenWrites(*m)));
    m->BlockCount = 40;
    // The shorter save writes Count 40 and rows 001..040. Rows 041..050 stay in the file.
    ASSERT_TRUE(WriteProfileStrings(path, StageScreenWrites(*m)));
    // Row 050 is left from the first save: i = 50 gives X 320 and Y 16, which is 020 and 001.
    EXPECT_EQ(ReadProfileString("S", "050", "", path), "020,001,01,");
    auto back = std::make_unique<StageModel>();
    ASSERT_EQ(LoadStageFile(*back, path), kStageLoaded);
    ASSERT_EQ(LoadScreenBlocks(*back, path, nullptr), kStageLoaded);
    // The stored Count limits what is read, so the leftover rows have no effect.
    EXPECT_EQ(back->BlockCount, 40);
}

}  // namespace
}  // namespace qx
