#include "common/StageLoader.h"

#include "common/Func.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qx {

std::string Key3(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", i);
    return buf;
}

namespace {

constexpr int kSpriteColumns = 12;
constexpr int kItemColumns = 9;  // item rows: columns 10..12 are not read

std::string Where(const std::string& file, std::string_view section, std::string_view key)
{
    std::string s = file;
    s += ": [";
    s += section;
    s += "] ";
    s += key;
    return s;
}

std::string Where(const std::string& file, std::string_view section, std::string_view key, int column)
{
    return Where(file, section, key) + " column " + std::to_string(column);
}

// Collects bounds problems. The loaders stop at the first one; the checking forms go on
// and list every one.
struct Problems {
    std::string file;                         // base name, as messages show it
    std::vector<std::string>* all = nullptr;  // checking: every problem
    std::string first;
    bool any = false;

    void Add(std::string msg)
    {
        if (!any) first = msg;
        any = true;
        if (all) all->push_back(std::move(msg));
    }
    bool Stop() const { return any && all == nullptr; }
};

class StageReader {
public:
    StageReader(const std::string& path, Problems& problems) : path_(path), p_(problems) {}

    std::string Read(std::string_view section, std::string_view key, std::string_view def) const
    {
        return ReadProfileString(section, key, def, path_);
    }

    // A count key. False (and a problem naming the limit "what") when the value is above max
    // or not a 16-bit number; out then holds what can still be checked: max for a count above
    // it, 0 otherwise.
    bool Count(std::string_view section, std::string_view key, int max, const char* what, int16_t& out)
    {
        const std::string text = Read(section, key, "0");
        const double v = Val(text);
        int16_t n = 0;
        if (TryCInt16(v, n) && n <= max) {
            out = n;  // KEEP: a count below 1 is stored as read and reads no rows
            return true;
        }
        if (v > 0) {
            p_.Add(Where(p_.file, section, key) + " = " + text + " (" + what + ")");
            out = static_cast<int16_t>(max);
        } else {
            p_.Add(Where(p_.file, section, key) + " = " + text + " (outside -32768..32767)");
            out = 0;
        }
        return false;
    }

    // Column col of a row as a 16-bit integer, rounded half to even.
    bool Int16Column(const std::string& row, std::string_view section, std::string_view key, int col,
                     int16_t& out)
    {
        const std::string field = GetField(row, static_cast<int16_t>(col), ",");
        if (TryCInt16(Val(field), out)) return true;
        p_.Add(Where(p_.file, section, key, col) + " = " + field + " (outside -32768..32767)");
        out = 0;
        return false;
    }

    // Column col of a row as a 32-bit float, times scale (16 for block positions).
    bool FloatColumn(const std::string& row, std::string_view section, std::string_view key, int col,
                     double scale, float& out)
    {
        const std::string field = GetField(row, static_cast<int16_t>(col), ",");
        const float f = static_cast<float>(Val(field) * scale);
        if (std::isfinite(f)) {
            out = f;
            return true;
        }
        p_.Add(Where(p_.file, section, key, col) + " = " + field + " (not a finite number" +
               (scale != 1 ? " after times 16)" : ")"));
        out = 0;
        return false;
    }

    void Sprite(std::string_view section, int index, int columns, SpriteDef& d)
    {
        const std::string key = "Info" + std::to_string(index);
        const std::string row = Read(section, key, "");
        int16_t* fields[kSpriteColumns] = {&d.Width,   &d.Height,  &d.HitWidth, &d.HitHeight,
                                           &d.SrcX[0], &d.SrcY[0], &d.MaskX[0], &d.MaskY[0],
                                           &d.SrcX[1], &d.SrcY[1], &d.MaskX[1], &d.MaskY[1]};
        for (int c = 1; c <= columns && !p_.Stop(); ++c) Int16Column(row, section, key, c, *fields[c - 1]);
    }

    void Tiles(const char* countKey, const char* rowKey, const char* limit, int16_t& count,
               std::array<TilePos, kTileMax + 1>& tiles)
    {
        Count("Tile", countKey, kTileMax + 1, limit, count);
        for (int i = 0; i < count && !p_.Stop(); ++i) {
            const std::string key = rowKey + std::to_string(i);
            const std::string row = Read("Tile", key, "");
            FloatColumn(row, "Tile", key, 1, 1, tiles[static_cast<size_t>(i)].X);
            FloatColumn(row, "Tile", key, 2, 1, tiles[static_cast<size_t>(i)].Y);
        }
    }

private:
    const std::string& path_;
    Problems& p_;
};

// Reads the whole file into m, as far as the bounds allow. With problems.all unset it stops
// at the first problem (m is then a scratch copy to throw away).
void ReadStageFile(StageModel& m, const std::string& path, Problems& p)
{
    StageReader r(path, p);
    m.StageName = r.Read("Setting", "Name", kNoNameMark);
    m.ImageFile = r.Read("Setting", "ImageFile", kNoNameMark);

    int32_t weightSum = 0;
    for (int i = 0; i < kItemRowsLoaded && !p.Stop(); ++i) {
        SpriteDef& d = m.ItemTypes[static_cast<size_t>(i)];
        r.Sprite("Item", i, kItemColumns, d);
        weightSum += d.Weight();
        if (weightSum < INT16_MIN || weightSum > INT16_MAX) {
            p.Add(Where(p.file, "Item", "Info" + std::to_string(i), kItemColumns) + " = " +
                  std::to_string(d.Weight()) + " (the weight sum " + std::to_string(weightSum) +
                  " is outside -32768..32767)");
            weightSum = 0;
        }
    }
    m.ItemWeightSum = static_cast<int16_t>(weightSum);
    if (p.Stop()) return;

    r.Tiles("BLTileCount", "BLTile", "at most 21 border tiles", m.BLTileCount, m.BLTiles);
    if (p.Stop()) return;
    r.Tiles("BGTileCount", "BGTile", "at most 21 floor tiles", m.BGTileCount, m.BGTiles);

    for (int i = 0; i <= kBallTypeMax && !p.Stop(); ++i)
        r.Sprite("Ball", i, kSpriteColumns, m.BallTypes[static_cast<size_t>(i)]);
    for (int i = 0; i <= kBarTypeMax && !p.Stop(); ++i)
        r.Sprite("Bar", i, kSpriteColumns, m.BarTypes[static_cast<size_t>(i)]);
    if (p.Stop()) return;

    r.Count("Block", "Count", kBlockTypeMax + 1, "at most 101 block types", m.BlockTypeCount);
    // KEEP: only entries below the new counts are read; the ones past them keep their values.
    for (int i = 0; i < m.BlockTypeCount && !p.Stop(); ++i)
        r.Sprite("Block", i, kSpriteColumns, m.BlockTypes[static_cast<size_t>(i)]);
    if (p.Stop()) return;

    r.Count("Screen", "Count", kScreenMax, "at most 100: the last stage index, stages 0..100", m.ScreenCount);
    // KEEP: "Screen" Count is the index of the last stage, so Count 2 lists three stages.
    for (int i = 0; i <= m.ScreenCount && !p.Stop(); ++i)
        m.ScreenNames[static_cast<size_t>(i)] = r.Read("Screen", Key3(i), "");
}

int16_t NameResult(const StageModel& m) { return m.StageName == kNoNameMark ? kStageNoName : kStageLoaded; }

// Reads stage m.CurScreen's blocks into out[1..count] with their hits, as far as the bounds
// allow. A block whose type is unusable keeps Type -1 (only the checking form sees it).
void ReadScreenBlocks(const StageModel& m, const std::string& stageFile, Problems& p,
                      std::array<BlockCell, kBlockMax + 1>& out, int16_t& count)
{
    count = 0;
    if (!ValidScreen(m.CurScreen)) {
        p.Add(p.file + ": stage " + std::to_string(m.CurScreen) + " is outside 0..100");
        return;
    }
    StageReader r(stageFile, p);
    const std::string& name = m.ScreenNames[static_cast<size_t>(m.CurScreen)];
    r.Count(name, "Count", kBlockMax, "at most 840 blocks", count);
    for (int i = 1; i <= count && !p.Stop(); ++i) {
        const std::string key = Key3(i);
        const std::string row = r.Read(name, key, "");
        BlockCell& b = out[static_cast<size_t>(i)];
        b = BlockCell{};
        r.FloatColumn(row, name, key, 1, 16, b.X);
        r.FloatColumn(row, name, key, 2, 16, b.Y);
        int16_t type = 0;
        if (!r.Int16Column(row, name, key, 3, type)) {
            b.Type = -1;
        } else if (!ValidBlockType(type)) {
            p.Add(Where(p.file, name, key, 3) + " = " + GetField(row, 3, ",") + " (block types are 0..100)");
            b.Type = -1;
        } else {
            b.Type = type;
            b.Hits = m.BlockTypes[static_cast<size_t>(type)].Hits();
        }
    }
}

}  // namespace

int16_t LoadStageFile(StageModel& model, const std::string& path, std::string* error)
{
    Problems p;
    p.file = BaseName(path);
    // A file that breaks the bounds changes nothing: parse into a copy, commit when whole.
    auto scratch = std::make_unique<StageModel>(model);
    ReadStageFile(*scratch, path, p);
    if (p.any) {
        if (error) *error = p.first;
        return kStageRejected;
    }
    model = std::move(*scratch);
    return NameResult(model);
}

int16_t LoadScreenBlocks(StageModel& model, const std::string& stageFile, const BlockDrawFn& draw,
                         std::string* error)
{
    Problems p;
    p.file = BaseName(stageFile);
    auto scratch = std::make_unique<std::array<BlockCell, kBlockMax + 1>>();
    int16_t count = 0;
    ReadScreenBlocks(model, stageFile, p, *scratch, count);
    if (p.any) {
        // Nothing half-read is drawn: the stage is empty.
        model.BlockCount = 0;
        if (error) *error = p.first;
        return kStageRejected;
    }
    model.BlockCount = count;
    for (int i = 1; i <= count; ++i) {
        model.Blocks[static_cast<size_t>(i)] = (*scratch)[static_cast<size_t>(i)];
        if (draw) draw(static_cast<int16_t>(i));
    }
    return kStageLoaded;
}

int16_t CheckStageFile(StageModel& model, const std::string& path, std::vector<std::string>& problems)
{
    Problems p;
    p.file = BaseName(path);
    p.all = &problems;
    ReadStageFile(model, path, p);
    return p.any ? int16_t{kStageRejected} : NameResult(model);
}

int16_t CheckScreenBlocks(StageModel& model, const std::string& stageFile, std::vector<std::string>& problems)
{
    Problems p;
    p.file = BaseName(stageFile);
    p.all = &problems;
    int16_t count = 0;
    ReadScreenBlocks(model, stageFile, p, model.Blocks, count);
    model.BlockCount = count;
    return p.any ? kStageRejected : kStageLoaded;
}

std::string FormatBlockRow(const BlockCell& cell)
{
    // KEEP: X/Y at least three digits of which the last three are kept, as the editor always
    // wrote them; the play field has 30 columns, so nothing real is ever cut.
    auto cellColumn = [](float v) {
        const int32_t c = IDiv(CInt32(v), 16);
        char buf[24];
        // The sign stands before three digits ("-001"), so cutting to three drops it.
        std::snprintf(buf, sizeof buf, "%s%03lld", c < 0 ? "-" : "", std::llabs(static_cast<long long>(c)));
        const std::string s = buf;
        return s.substr(s.size() - 3);
    };
    // Types 0..99 take two digits ("07"); 100 (and anything that is no valid type) is written
    // whole, so a type is never silently turned into another one.
    char type[16];
    std::snprintf(type, sizeof type, "%02d", static_cast<int>(cell.Type));
    return cellColumn(cell.X) + "," + cellColumn(cell.Y) + "," + type + ",";
}

std::vector<ProfileWrite> StageScreenWrites(const StageModel& model, const std::vector<int16_t>& alsoListed)
{
    std::vector<ProfileWrite> w;
    if (!ValidScreen(model.CurScreen)) return w;
    for (int16_t k : alsoListed)
        if (ValidScreen(k) && k != model.CurScreen)
            w.push_back({"Screen", Key3(k), model.ScreenNames[static_cast<size_t>(k)]});
    const std::string& name = model.ScreenNames[static_cast<size_t>(model.CurScreen)];
    const int count = std::min<int>(model.BlockCount, kBlockMax);
    w.reserve(w.size() + static_cast<size_t>(std::max(count, 0)) + 3);
    // KEEP: block keys above a smaller new Count stay in the file; readers stop at Count.
    w.push_back({name, "Count", std::to_string(std::max(count, 0))});
    for (int i = 1; i <= count; ++i)
        w.push_back({name, Key3(i), FormatBlockRow(model.Blocks[static_cast<size_t>(i)])});
    w.push_back({"Screen", "Count", std::to_string(model.ScreenCount)});
    w.push_back({"Screen", Key3(model.CurScreen), name});
    return w;
}

}  // namespace qx
