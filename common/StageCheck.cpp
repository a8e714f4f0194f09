// The problems of a stage file as `qxstage check` prints them, for the tool and the editor.

#include "common/StageCheck.h"

#include "common/Func.h"
#include "common/StageLoader.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace qx {
namespace stagecheck {

std::string Key3(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", i);
    return buf;
}

std::string BaseName(const std::string& path)
{
    const size_t p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string Num(float v)
{
    std::ostringstream o;
    o << v;
    return o.str();
}

}  // namespace stagecheck

namespace {

using namespace stagecheck;

constexpr int kFieldWidth = 480;
constexpr int kFieldHeight = 440;
constexpr int kCell = 16;
constexpr int kColumns = 30;
constexpr int kRows = 28;

std::string CurrentFolder()
{
    std::vector<char> buf(4096);
    if (getcwd(buf.data(), buf.size()) == nullptr) return ".";
    return buf.data();
}

const char* CheckFileText(int16_t r)
{
    switch (r) {
        case 1:
            return "an empty file";
        case 10:
            return "not found";
        default:
            return "cannot be read";
    }
}

// The sheet picture as the game finds it (relative to the current folder) and as the editor
// does (beside the stage file).
void CheckSheet(const StageModel& m, const std::string& path, const std::string& file,
                std::vector<std::string>& out)
{
    const std::string where = file + ": [Setting] ImageFile = " + m.ImageFile;
    if (m.ImageFile == "*ERR*") {
        out.push_back(file + ": [Setting] ImageFile is missing (reads as *ERR*)");
        return;
    }
    if (m.ImageFile == "*NoData*") return;
    const std::string fromCwd = ResolvePath(m.ImageFile);
    const int16_t cwd = CheckFile(fromCwd);
    if (cwd == 0) return;
    std::string beside;
    int16_t besideResult = 10;
    if (!m.ImageFile.empty() && m.ImageFile[0] != '/' && m.ImageFile[0] != '\\') {
        beside = ResolvePath(FolderOf(path) + m.ImageFile);
        besideResult = CheckFile(beside);
    }
    std::string msg = where + " (" + CheckFileText(cwd) + " from the current folder " + CurrentFolder();
    if (besideResult == 0)
        msg +=
            "; found beside the stage file as " + beside + ", where the editor looks but the game does not)";
    else if (!beside.empty())
        msg += std::string("; beside the stage file: ") + CheckFileText(besideResult) + ")";
    else
        msg += ")";
    out.push_back(msg);
}

void NegativeCount(const std::string& file, const char* section, const char* key, int v,
                   std::vector<std::string>& out)
{
    if (v < 0) out.push_back(file + ": [" + section + "] " + key + " = " + std::to_string(v) + " (below 0)");
}

// Field, type and overlap checks of the blocks loaded for one stage.
void CheckBlocks(const StageModel& m, const std::string& path, const std::string& file,
                 const std::string& name, std::vector<std::string>& out)
{
    struct Box {
        int index;
        float x, y, w, h;
    };
    std::vector<Box> boxes;
    // A run of missing rows is one problem (a Count far above the rows would list hundreds).
    int missingFrom = 0;
    auto flushMissing = [&](int upTo) {
        if (missingFrom == 0) return;
        if (upTo == missingFrom)
            out.push_back(file + ": [" + name + "] " + Key3(missingFrom) +
                          " is missing (reads as a type-0 block at (0, 0))");
        else
            out.push_back(file + ": [" + name + "] " + Key3(missingFrom) + ".." + Key3(upTo) +
                          " are missing (each reads as a type-0 block at (0, 0))");
        missingFrom = 0;
    };
    const int last = std::min<int>(m.BlockCount, kBlockMax);
    for (int i = 1; i <= last; ++i) {
        const BlockCell& b = m.Blocks[static_cast<size_t>(i)];
        const std::string key = Key3(i);
        const std::string text = ReadProfileString(name, key, kAbsent, path);
        if (text == kAbsent) {
            if (missingFrom == 0) missingFrom = i;
            if (i == last) flushMissing(i);
            continue;
        }
        flushMissing(i - 1);
        const std::string where = file + ": [" + name + "] " + key + " = " + text;
        if (b.Type < 0) continue;  // an unusable type: reported by the loader
        const float col = b.X / kCell, row = b.Y / kCell;
        if (col < 0 || col > kColumns - 1)
            out.push_back(where + " (column " + Num(col) + " is outside 0..29)");
        if (row < 0 || row > kRows - 1) out.push_back(where + " (row " + Num(row) + " is outside 0..27)");
        const SpriteDef& t = m.BlockTypes[static_cast<size_t>(b.Type)];
        if (b.Type >= m.BlockTypeCount)
            out.push_back(where + " (type " + std::to_string(b.Type) +
                          " is at or above [Block] Count = " + std::to_string(m.BlockTypeCount) + ")");
        const float w = t.Width > 0 ? t.Width : kCell, h = t.Height > 0 ? t.Height : kCell;
        if (col >= 0 && col <= kColumns - 1 && row >= 0 && row <= kRows - 1 &&
            (b.X + w > kFieldWidth || b.Y + h > kFieldHeight))
            out.push_back(where + " (a " + Num(w) + "x" + Num(h) + " block at (" + Num(b.X) + ", " +
                          Num(b.Y) + ") reaches past the 480x440 field)");
        boxes.push_back({i, b.X, b.Y, w, h});
    }
    // Sorted by x, a block can only overlap the ones that start before its right edge.
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x < b.x; });
    std::vector<std::pair<int, int>> pairs;
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size() && boxes[b].x < boxes[a].x + boxes[a].w; ++b)
            if (boxes[b].y < boxes[a].y + boxes[a].h && boxes[a].y < boxes[b].y + boxes[b].h)
                pairs.emplace_back(std::min(boxes[a].index, boxes[b].index),
                                   std::max(boxes[a].index, boxes[b].index));
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [first, second] : pairs)
        out.push_back(file + ": [" + name + "] " + Key3(second) + " overlaps " + Key3(first));
}

// Gives the lines one stage's checks add their place: the stage, and the cell of the block
// whose key a line names ("... [name] 012 ...").
class PlaceLines {
public:
    PlaceLines(std::vector<CheckPlace>* places, const std::vector<std::string>& out, const StageModel& m,
               const std::string& file, int screen)
        : places_(places), out_(out), m_(m), file_(file), screen_(screen), first_(out.size())
    {
    }
    ~PlaceLines()
    {
        if (!places_) return;
        const std::string prefix = file_ + ": [" + m_.ScreenNames[static_cast<size_t>(screen_)] + "] ";
        for (size_t i = first_; i < out_.size(); ++i) {
            CheckPlace p;
            p.Screen = static_cast<int16_t>(screen_);
            const std::string& line = out_[i];
            if (line.compare(0, prefix.size(), prefix) == 0 && line.size() >= prefix.size() + 3) {
                const std::string digits = line.substr(prefix.size(), 3);
                if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    const int block = std::stoi(digits);
                    if (block >= 1 && block <= m_.BlockCount && block <= kBlockMax) {
                        const BlockCell& b = m_.Blocks[static_cast<size_t>(block)];
                        p.Block = static_cast<int16_t>(block);
                        p.Col = static_cast<int16_t>(std::clamp<float>(b.X / kCell, -1, kColumns));
                        p.Row = static_cast<int16_t>(std::clamp<float>(b.Y / kCell, -1, kRows));
                    }
                }
            }
            places_->push_back(p);
        }
    }

private:
    std::vector<CheckPlace>* places_;
    const std::vector<std::string>& out_;
    const StageModel& m_;
    const std::string& file_;
    int screen_;
    size_t first_;
};

}  // namespace

int16_t CheckStageProblems(const std::string& path, std::vector<std::string>& out, std::vector<CheckPlace>* places)
{
    const std::string file = BaseName(path);
    const int16_t readable = CheckFile(path);
    if (readable != 0) {
        out.push_back(file + ": " + CheckFileText(readable) + " (" + path + ")");
        return 1;
    }
    auto m = std::make_unique<StageModel>();
    CheckStageFile(*m, path, out);
    if (m->StageName == "*ERR*") out.push_back(file + ": [Setting] Name is missing (the set reads as *ERR*)");
    CheckSheet(*m, path, file, out);
    NegativeCount(file, "Tile", "BLTileCount", m->BLTileCount, out);
    NegativeCount(file, "Tile", "BGTileCount", m->BGTileCount, out);
    NegativeCount(file, "Block", "Count", m->BlockTypeCount, out);
    NegativeCount(file, "Screen", "Count", m->ScreenCount, out);
    if (places) places->assign(out.size(), CheckPlace{});
    for (int s = 0; s <= m->ScreenCount && s <= kScreenMax; ++s) {
        const PlaceLines placeLines(places, out, *m, file, s);
        const std::string& name = m->ScreenNames[static_cast<size_t>(s)];
        const std::string listed = file + ": [Screen] " + Key3(s);
        if (ReadProfileString("Screen", Key3(s), kAbsent, path) == kAbsent) {
            out.push_back(listed + " is missing (the stage reads as an empty section name)");
            continue;
        }
        if (ReadProfileString(name, "Count", kAbsent, path) == kAbsent) {
            out.push_back(listed + " = " + name + " (no section [" + name +
                          "] with a Count: the stage plays empty)");
            continue;
        }
        m->CurScreen = static_cast<int16_t>(s);
        CheckScreenBlocks(*m, path, out);
        NegativeCount(file, name.c_str(), "Count", m->BlockCount, out);
        CheckBlocks(*m, path, file, name, out);
    }
    return out.empty() ? 0 : 1;
}


}  // namespace qx
