// Mutated stage files through the loaders: whatever the bytes, nothing may crash, no count
// may leave its bounds, entries past the counts keep what they held, and a refused file or
// stage changes nothing. Deterministic seeds, so a failure names a variant that reproduces.

#include "common/StageLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qx {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, which the size check on the seeds then reports.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only LF ends a line and every CR is dropped, so a lone CR joins its neighbours into one line. A
// last line without LF is kept only if it is non-empty.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// Every line, the last included, gets eol, so the result always ends with a line end.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& eol)
{
    std::string out;
    for (const std::string& l : lines) out += l + eol;
    return out;
}

// Applies one to three random edits drawn from a std::mt19937. That engine's output is fixed by
// the standard, so a given seed gives the same bytes on every platform.
class Mutator {
public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    std::string Mutate(std::string text)
    {
        const int rounds = 1 + Below(3);
        // Stops once the text is empty, because the byte flips write through s[Pos(s)], which
        // needs at least one byte.
        for (int r = 0; r < rounds && !text.empty(); ++r) text = Once(std::move(text));
        return text;
    }

private:
    // The result is in 0 to n-1, so n must be positive.
    int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
    // The result is always below size for a non-empty string, so insertions never land after the
    // last byte.
    std::size_t Pos(const std::string& s) { return s.empty() ? 0 : rng_() % s.size(); }

    std::string Once(std::string s)
    {
        static const char* const kNumbers[] = {"99999",  "-99999",  "1E999",       "-1E999",   "&HFFFFFFFF",
                                               "&H7FFF", "&H8000",  "32767.5",     "-32768.5", "32768",
                                               "840",    "841",     "101",         "100",      "21",
                                               "22",     "-1",      "4294967296",  "1D308",    "0.5",
                                               "  1 2 ", "&O77777", "&H1FFFFFFFF", "-0",       "1e-999"};
        static const char* const kSjis[] = {"\x82\xa0", "\x81", "\x95\x5c",  "\x83\x5d",
                                            "\xfc\xfc", "\xa0", "\x81\x5b]", "[\x81"};
        // Ten draws over nine cases: both 4 and 5 replace numbers, and 9 falls to the count edit
        // in default.
        switch (Below(10)) {
            case 0:  // byte flips
                // Each flip writes a random byte, which may equal the one already there.
                for (int k = 1 + Below(8); k > 0; --k) s[Pos(s)] = static_cast<char>(rng_());
                return s;
            case 1:  // truncation
                // Pos is below size, so a non-empty text always loses at least its last byte.
                return s.substr(0, Pos(s));
            case 2: {  // duplicated lines
                std::vector<std::string> lines = SplitLines(s);
                for (int k = 1 + Below(4); k > 0 && !lines.empty(); --k) {
                    const std::size_t i = rng_() % lines.size();
                    // The source line and the insert position are drawn independently from the
                    // current line count, so a line can be duplicated next to itself or far away.
                    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(rng_() % lines.size()),
                                 lines[i]);
                }
                // Rejoining with CR LF also drops every lone CR, so this edit changes line ends
                // too.
                return JoinLines(lines, "\r\n");
            }
            case 3: {  // removed lines
                std::vector<std::string> lines = SplitLines(s);
                // Keeps at least one line.
                for (int k = 1 + Below(6); k > 0 && lines.size() > 1; --k)
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(rng_() % lines.size()));
                return JoinLines(lines, "\r\n");
            }
            case 4:  // a number replaced by one at or past a bound, or not representable
            case 5: {
                for (int k = 1 + Below(4); k > 0; --k) {
                    std::size_t p = Pos(s);
                    while (p < s.size() && (s[p] < '0' || s[p] > '9')) ++p;
                    // No digits after the chosen position ends this edit early, even if rounds
                    // remain.
                    if (p >= s.size()) break;
                    std::size_t e = p;
                    while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
                    s.replace(p, e - p, kNumbers[Below(static_cast<int>(std::size(kNumbers)))]);
                }
                return s;
            }
            case 6:  // NUL bytes
                // The insert position is drawn from the string as it grows, so several NULs can
                // land next to each other.
                for (int k = 1 + Below(4); k > 0; --k) s.insert(Pos(s), 1, '\0');
                return s;
            case 7: {  // line ends mixed: CR, LF, CR LF, LF CR
                static const char* const kEol[] = {"\r", "\n", "\r\n", "\n\r"};
                std::string out;
                // Each line gets its own ending, so one file can mix all four forms and "\n\r" can
                // be read as two line ends.
                for (const std::string& l : SplitLines(s)) out += l + kEol[Below(4)];
                return out;
            }
            case 8:  // Shift-JIS bytes, lone lead bytes and bracket-looking trail bytes
                for (int k = 1 + Below(4); k > 0; --k)
                    s.insert(Pos(s), kSjis[Below(static_cast<int>(std::size(kSjis)))]);
                return s;
            default: {  // a count set anywhere from far below to far above its bound
                // Searches from a random position and falls back to the first "Count=". A text
                // without one is returned unchanged.
                std::size_t p = s.find("Count=", Pos(s));
                if (p == std::string::npos) p = s.find("Count=");
                if (p == std::string::npos) return s;
                p += 6;
                std::size_t e = p;
                while (e < s.size() && s[e] != '\r' && s[e] != '\n') ++e;
                // Below(1200) - 100 spans -100 to 1099. The whole rest of the line is replaced, so
                // any trailing text on it is dropped.
                return s.replace(p, e - p, std::to_string(Below(1200) - 100));
            }
        }
    }

    std::mt19937 rng_;
};

// A model whose every field holds a value no load gives by chance.
std::unique_ptr<StageModel> SentinelModel()
{
    auto m = std::make_unique<StageModel>();
    auto sprite = [](int seed) {
        SpriteDef d;
        int16_t* f[] = {&d.Width,    &d.Height,   &d.HitWidth, &d.HitHeight, &d.SrcX[0],  &d.SrcY[0],
                        &d.MaskX[0], &d.MaskY[0], &d.SrcX[1],  &d.SrcY[1],   &d.MaskX[1], &d.MaskY[1]};
        // For sprite(2), Width becomes -1000 - 24 - 0 = -1024 and the twelfth field -1035, so each
        // seed gives a run of twelve values.
        for (int i = 0; i < 12; ++i) *f[i] = static_cast<int16_t>(-1000 - seed * 12 - i);
        return d;
    };
    m->StageName = "sentinel name";
    m->ImageFile = "sentinel image";
    for (std::size_t i = 0; i < m->ItemTypes.size(); ++i) m->ItemTypes[i] = sprite(static_cast<int>(i));
    m->ItemWeightSum = -4242;
    m->BLTileCount = 17;
    m->BGTileCount = 19;
    for (std::size_t i = 0; i < m->BLTiles.size(); ++i) {
        // Negative fractional coordinates mark each tile, so any entry a load rewrites shows up as
        // changed.
        m->BLTiles[i] = {-7.25f - static_cast<float>(i), -3.5f};
        m->BGTiles[i] = {-9.75f, -11.125f - static_cast<float>(i)};
    }
    for (std::size_t i = 0; i < m->BallTypes.size(); ++i) m->BallTypes[i] = sprite(20 + static_cast<int>(i));
    for (std::size_t i = 0; i < m->BarTypes.size(); ++i) m->BarTypes[i] = sprite(30 + static_cast<int>(i));
    m->BlockTypeCount = 77;
    for (std::size_t i = 0; i < m->BlockTypes.size(); ++i)
        m->BlockTypes[i] = sprite(40 + static_cast<int>(i));
    m->ScreenCount = 55;
    for (std::size_t i = 0; i < m->ScreenNames.size(); ++i)
        m->ScreenNames[i] = "sentinel " + std::to_string(i);
    m->CurScreen = 3;
    m->BlockCount = 600;
    for (std::size_t i = 0; i < m->Blocks.size(); ++i)
        m->Blocks[i] = {-16.0f * static_cast<float>(i), 8.5f, static_cast<int16_t>(i % 101), -5};
    return m;
}

// What has to hold of the model after a LoadStageFile that was not refused.
void ExpectLoadedWithinBounds(const StageModel& m, const StageModel& before, const std::string& name)
{
    SCOPED_TRACE(name);
    // Tile and block-type counts may reach max + 1, but ScreenCount only kScreenMax. The loops
    // below treat the first two as counts of entries from 0 and ScreenCount as the last index
    // used.
    EXPECT_LE(m.BLTileCount, kTileMax + 1);
    EXPECT_LE(m.BGTileCount, kTileMax + 1);
    EXPECT_LE(m.BlockTypeCount, kBlockTypeMax + 1);
    EXPECT_LE(m.ScreenCount, kScreenMax);
    // A file load must leave the current screen and all blocks alone, since those change only
    // through LoadScreenBlocks.
    EXPECT_EQ(m.CurScreen, before.CurScreen);
    EXPECT_EQ(m.BlockCount, before.BlockCount);
    EXPECT_EQ(m.Blocks, before.Blocks);
    // Item rows 9 and 10 are never loaded.
    EXPECT_EQ(m.ItemTypes[9], before.ItemTypes[9]);
    EXPECT_EQ(m.ItemTypes[10], before.ItemTypes[10]);
    int sum = 0;
    for (int i = 0; i < kItemRowsLoaded; ++i) sum += m.ItemTypes[static_cast<std::size_t>(i)].Weight();
    // The sentinel sum is -4242, so this holds only if every accepted load recomputes
    // ItemWeightSum from the rows it read.
    EXPECT_EQ(m.ItemWeightSum, sum);
    // Entries past the new counts keep what they held.
    for (int i = std::max<int>(m.BLTileCount, 0); i <= kTileMax; ++i)
        EXPECT_EQ(m.BLTiles[static_cast<std::size_t>(i)], before.BLTiles[static_cast<std::size_t>(i)]) << i;
    for (int i = std::max<int>(m.BGTileCount, 0); i <= kTileMax; ++i)
        EXPECT_EQ(m.BGTiles[static_cast<std::size_t>(i)], before.BGTiles[static_cast<std::size_t>(i)]) << i;
    for (int i = std::max<int>(m.BlockTypeCount, 0); i <= kBlockTypeMax; ++i)
        EXPECT_EQ(m.BlockTypes[static_cast<std::size_t>(i)], before.BlockTypes[static_cast<std::size_t>(i)])
            << i;
    for (int i = std::max<int>(m.ScreenCount + 1, 0); i <= kScreenMax; ++i)
        EXPECT_EQ(m.ScreenNames[static_cast<std::size_t>(i)], before.ScreenNames[static_cast<std::size_t>(i)])
            << i;
    // This covers all entries, not just those below the count, so a load must never write a
    // non-finite coordinate anywhere.
    for (const TilePos& t : m.BLTiles) EXPECT_TRUE(std::isfinite(t.X) && std::isfinite(t.Y));
    for (const TilePos& t : m.BGTiles) EXPECT_TRUE(std::isfinite(t.X) && std::isfinite(t.Y));
}

// Loads the blocks of stage m.CurScreen and checks them against the model before the load.
int16_t LoadStageAndCheck(StageModel& m, const std::string& path, const std::string& name)
{
    SCOPED_TRACE(name + " stage " + std::to_string(m.CurScreen));
    // The snapshot is taken before the load, so every comparison below sees the model exactly as
    // the caller passed it.
    const auto before = std::make_unique<StageModel>(m);
    std::vector<int16_t> drawn;
    bool drawnInOrder = true;
    std::string error;
    const int16_t r = LoadScreenBlocks(
        m, path,
        [&](int16_t i) {
            // Drawn as read: the block is in place, with a usable type, when it is drawn.
            drawnInOrder &= i == static_cast<int16_t>(drawn.size() + 1) && i <= m.BlockCount;
            // The callback runs while loading, so m.BlockCount and the block's type are checked as
            // they stand at the moment each block is reported. Indices must come as 1, 2, 3 and so
            // on.
            if (i >= 1 && i <= kBlockMax)
                drawnInOrder &= ValidBlockType(m.Blocks[static_cast<std::size_t>(i)].Type);
            drawn.push_back(i);
        },
        &error);
    EXPECT_TRUE(drawnInOrder);
    // A refused stage reports nothing, sets BlockCount to 0, and leaves every other field as it
    // was.
    if (r == kStageRejected) {
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(drawn.empty());
        EXPECT_EQ(m.BlockCount, 0);
        StageModel expected = *before;
        expected.BlockCount = 0;
        EXPECT_TRUE(m == expected) << "a refused stage changed the model: " << error;
        return r;
    }
    EXPECT_EQ(r, kStageLoaded);
    EXPECT_LE(m.BlockCount, kBlockMax);
    // A negative BlockCount counts as zero reported blocks.
    EXPECT_EQ(static_cast<int>(drawn.size()), std::max<int>(m.BlockCount, 0));
    for (int i = 0; i <= kBlockMax; ++i) {
        const BlockCell& b = m.Blocks[static_cast<std::size_t>(i)];
        // Every slot, loaded or not, must hold a type from -1 to kBlockTypeMax.
        EXPECT_TRUE(b.Type >= -1 && b.Type <= kBlockTypeMax) << i;
        if (i >= 1 && i <= m.BlockCount) {
            if (!ValidBlockType(b.Type)) {
                ADD_FAILURE() << "block " << i << " has type " << b.Type;
                continue;
            }
            EXPECT_EQ(b.Hits, m.BlockTypes[static_cast<std::size_t>(b.Type)].Hits()) << i;
            EXPECT_TRUE(std::isfinite(b.X) && std::isfinite(b.Y)) << i;
        } else {
            // Slot 0 and the slots past the new count keep their earlier contents.
            EXPECT_EQ(b, before->Blocks[static_cast<std::size_t>(i)]) << i;
        }
    }
    // Putting the old blocks and count back must give the earlier model, so nothing outside the
    // blocks changed.
    StageModel rest = m;
    rest.BlockCount = before->BlockCount;
    rest.Blocks = before->Blocks;
    EXPECT_TRUE(rest == *before) << "a block load changed more than the blocks";
    return r;
}

TEST(FuzzLoader, MutatedStageFilesStayWithinTheModel)
{
    const auto start = std::chrono::steady_clock::now();
    // QX_SOURCE_DIR and QX_TEST_DATA come from the build. Variants alternate between the two seeds
    // by v % 2.
    const std::string seeds[] = {ReadAll(std::string(QX_SOURCE_DIR) + "/assets/BASIC.DAT"),
                                 ReadAll(std::string(QX_TEST_DATA) + "/stages/basic.dat")};
    for (const std::string& s : seeds) ASSERT_GT(s.size(), 100u);

    const fs::path dir = fs::temp_directory_path() / ("qx-fuzz-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto sentinel = SentinelModel();
    constexpr int kVariants = 400;
    int rejected = 0, loaded = 0, stagesRejected = 0, stagesLoaded = 0;

    for (int v = 0; v < kVariants; ++v) {
        const std::string name = "variant " + std::to_string(v);
        // The seed depends only on v, so the variant number printed in a failure rebuilds the same
        // bytes.
        const std::string bytes = Mutator(static_cast<uint32_t>(v) * 2654435761u + 1).Mutate(seeds[v % 2]);
        // A fresh name per variant: each file is new to the reader.
        const std::string path = (dir / ("v" + std::to_string(v) + ".dat")).string();
        std::ofstream(path, std::ios::binary) << bytes;
        // Aged like any stage file on disk: a file written this instant is re-read on every
        // lookup until the file clock has moved on, which only slows the test down.
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::minutes(1));

        // Each variant starts from a fresh sentinel copy, so a change left by an earlier variant
        // cannot hide or fake one.
        auto m = std::make_unique<StageModel>(*sentinel);
        std::string error;
        const int16_t r = LoadStageFile(*m, path, &error);
        if (r == kStageRejected) {
            ++rejected;
            EXPECT_FALSE(error.empty()) << name;
            EXPECT_TRUE(*m == *sentinel) << name << ": a refused file changed the model: " << error;
        } else {
            ++loaded;
            EXPECT_TRUE(r == kStageLoaded || r == kStageNoName) << name;
            // kStageNoName comes back exactly when the stage name was set to "*ERR*".
            EXPECT_EQ(r == kStageNoName, m->StageName == "*ERR*") << name;
            ExpectLoadedWithinBounds(*m, *sentinel, name);
        }

        // The checking form refuses exactly what the loader refuses and stays in bounds too.
        auto checked = std::make_unique<StageModel>(*sentinel);
        std::vector<std::string> problems;
        const int16_t rc = CheckStageFile(*checked, path, problems);
        EXPECT_EQ(rc == kStageRejected, r == kStageRejected) << name;
        // CheckStageFile reports through its problem list, which must be empty exactly when the
        // loader accepts the file.
        EXPECT_EQ(problems.empty(), r != kStageRejected) << name;
        EXPECT_LE(checked->BlockTypeCount, kBlockTypeMax + 1) << name;
        EXPECT_LE(checked->ScreenCount, kScreenMax) << name;
        EXPECT_LE(checked->BLTileCount, kTileMax + 1) << name;
        EXPECT_LE(checked->BGTileCount, kTileMax + 1) << name;

        // Every listed stage (a refused file leaves the sentinel list), and two indices
        // outside the list, which must be refused without reading anything.
        const int last = std::min<int>(m->ScreenCount, kScreenMax);
        for (int s = 0; s <= last; ++s) {
            m->CurScreen = static_cast<int16_t>(s);
            // A loaded stage is counted only when it placed at least one block, so empty stages do
            // not satisfy the threshold below.
            if (LoadStageAndCheck(*m, path, name) == kStageRejected)
                ++stagesRejected;
            else if (m->BlockCount > 0)
                ++stagesLoaded;
            checked->CurScreen = static_cast<int16_t>(s);
            problems.clear();
            // The checking model goes through the same stages in the same order, and its blocks
            // are held to the type range only.
            CheckScreenBlocks(*checked, path, problems);
            EXPECT_LE(checked->BlockCount, kBlockMax) << name;
            for (int i = 1; i <= checked->BlockCount; ++i)
                EXPECT_TRUE(checked->Blocks[static_cast<std::size_t>(i)].Type >= -1 &&
                            checked->Blocks[static_cast<std::size_t>(i)].Type <= kBlockTypeMax)
                    << name;
        }
        for (int16_t outside : {int16_t{-1}, int16_t{kScreenMax + 1}}) {
            m->CurScreen = outside;
            std::string e;
            // No callback is given, because an index outside 0 to kScreenMax must be refused
            // before any block is read.
            EXPECT_EQ(LoadScreenBlocks(*m, path, nullptr, &e), kStageRejected) << name;
        }
        fs::remove(path);
        // HasFailure covers every failure of this test so far, so the loop stops after the first
        // bad variant.
        if (::testing::Test::HasFailure()) break;  // one reproducible variant is enough
    }
    fs::remove_all(dir);

    // The mutations must reach both outcomes, or the test proves little.
    EXPECT_GT(rejected, kVariants / 20);
    EXPECT_GT(loaded, kVariants / 4);
    EXPECT_GT(stagesLoaded, kVariants);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", std::to_string(seconds));
    std::printf("fuzz: %d variants: %d refused, %d loaded; stages: %d with blocks, %d refused; %.2f s\n",
                kVariants, rejected, loaded, stagesLoaded, stagesRejected, seconds);
}

}  // namespace
}  // namespace qx
