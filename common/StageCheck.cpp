// The problems of a stage file as `qxstage check` prints them, for the tool and the editor.

#include "common/StageCheck.h"

#include "common/Func.h"
#include "common/Numbers.h"
#include "common/Profile.h"
#include "common/StageLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace qx {
namespace stagecheck {

// Formats with the stream's default float output: up to six significant digits, no trailing zeros,
// so 16 prints "16", 1.5 prints "1.5" and 1234567 prints "1.23457e+06".
std::string Num(float v)
{
    std::ostringstream o;
    o << v;
    return o.str();
}

}  // namespace stagecheck

namespace {

using stagecheck::kAbsent;
using stagecheck::Num;

// Block positions are in pixels; dividing by this 16-pixel cell gives the column and row that the
// messages check against 0..29 and 0..27.
constexpr int kCell = 16;
constexpr int kColumns = 30;
constexpr int kRows = 28;

// On failure, for example a path longer than the buffer, the message shows "." instead of a
// folder.
std::string CurrentFolder()
{
    std::vector<char> buf(4096);
    if (getcwd(buf.data(), buf.size()) == nullptr) return ".";
    return buf.data();
}

// Maps a nonzero CheckFile result to message text: 1 and 10 have their own words, and every other
// code reads as "cannot be read".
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
                const SheetPictureCheck& picture, std::vector<std::string>& out)
{
    const std::string where = file + ": [Setting] ImageFile = " + m.ImageFile;
    if (m.ImageFile == kNoNameMark) {
        out.push_back(file + ": [Setting] ImageFile is missing (reads as *ERR*)");
        return;
    }
    // A sheet of this mark has no picture file, so there is nothing to find or read.
    if (m.ImageFile == kNoDataSheet) return;
    const std::string fromCwd = ResolvePath(m.ImageFile);
    const int16_t cwd = CheckFile(fromCwd);
    if (cwd == 0) {
        // Read as the programs read it: the same reader and limits.
        std::string message;
        // An empty checker skips the content check; a found file is then taken as usable.
        if (picture && !picture(fromCwd, message))
            out.push_back(where + " (the picture cannot be used: " + message + ")");
        return;
    }
    std::string beside;
    int16_t besideResult = 10;
    // Only a relative name is tried beside the stage file; with an absolute one, beside stays
    // empty and the message ends after the current-folder part.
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

// True when text is a number as a whole (blanks ignored), so that it reads as written; an
// empty column reads 0 and is no text.
bool IsWholeNumber(std::string_view text)
{
    // Only space, TAB and LF are dropped here; a CR or other character stays and makes the text no
    // number.
    std::string t;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') t.push_back(c);
    if (t.empty()) return true;
    std::size_t i = 0;
    auto digits = [&](auto isDigit) {
        const std::size_t from = i;
        while (i < t.size() && isDigit(t[i])) ++i;
        return i > from;
    };
    auto dec = [](char c) { return c >= '0' && c <= '9'; };
    // "&H" and "&O" prefixes: the "& ~0x20" upper-cases the ASCII letter, so "&hff" passes as hex;
    // "&H" with no digits, or any other letter, is false.
    if (t[0] == '&' && t.size() > 1) {
        const char p = static_cast<char>(t[1] & ~0x20);
        i = 2;
        const bool any =
            p == 'H'   ? digits([](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })
            : p == 'O' ? digits([](char c) { return c >= '0' && c <= '7'; })
                       : false;
        // One trailing "&" is allowed after the digits, so "&H1F&" is a whole number.
        if (i < t.size() && t[i] == '&') ++i;
        return any && i == t.size();
    }
    if (t[i] == '+' || t[i] == '-') ++i;
    bool any = digits(dec);
    // Digits may stand on either side of the point ("5." and ".5" pass), but a lone "." or sign
    // has none and is false.
    if (i < t.size() && t[i] == '.') {
        ++i;
        any = digits(dec) || any;
    }
    if (!any) return false;
    // An exponent may use E or D and needs digits: "1E5" and "2d-3" pass, "1E" and "1E+" do not.
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits(dec)) return false;
    }
    return i == t.size();
}

// A row whose columns hold text that is no number (a wrong separator: "48;16;16") loads
// as something else: one line with the columns at fault and what the row reads as.
void CheckRowText(const std::string& file, const std::string& path, const std::string& section,
                  const std::string& key, int columns, std::vector<std::string>& out)
{
    const std::string row = ReadProfileString(section, key, kAbsent, path);
    if (row == kAbsent) return;
    std::string bad, reads;
    int badCount = 0;
    // Columns are 1-based. An empty column counts as a number, so "48;16;16" with 3 columns
    // reports only column 1.
    for (int c = 1; c <= columns; ++c) {
        const std::string field = GetField(row, static_cast<int16_t>(c), ",");
        if (!IsWholeNumber(field)) bad += (badCount++ ? ", " : "") + std::to_string(c);
        reads += (c > 1 ? "," : "") + Num(static_cast<float>(Val(field)));
    }
    if (badCount > 0)
        out.push_back(file + ": [" + section + "] " + key + " = " + row +
                      (badCount == 1 ? " (column " + bad + " is not a number"
                                     : " (columns " + bad + " are not numbers") +
                      "; the row reads as " + reads + ")");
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
    // Emits the open run missingFrom..upTo as one line: rows 005 to 009 missing before a present
    // 010 give "005..009 are missing".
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
            // A run that reaches the last row is flushed here, since the loop ends without a
            // present row to close it.
            if (i == last) flushMissing(i);
            continue;
        }
        // A present row closes the run that ends just before it; with no run open this does
        // nothing.
        flushMissing(i - 1);
        CheckRowText(file, path, name, key, 3, out);
        const std::string where = file + ": [" + name + "] " + key + " = " + text;
        // Such rows are not put into boxes either, so they take no part in the overlap check.
        if (b.Type < 0) continue;  // an unusable type: reported by the loader
        // The division is in float, so X = 24 gives column 1.5, which is still inside 0..29 and
        // not reported.
        const float col = b.X / kCell, row = b.Y / kCell;
        if (col < 0 || col > kColumns - 1)
            out.push_back(where + " (column " + Num(col) + " is outside 0..29)");
        if (row < 0 || row > kRows - 1) out.push_back(where + " (row " + Num(row) + " is outside 0..27)");
        const SpriteDef& t = m.BlockTypes[static_cast<size_t>(b.Type)];
        if (b.Type >= m.BlockTypeCount)
            out.push_back(where + " (type " + std::to_string(b.Type) +
                          " is at or above [Block] Count = " + std::to_string(m.BlockTypeCount) + ")");
        // A type with no positive size is measured as one 16x16 cell.
        const float w = t.Width > 0 ? t.Width : kCell, h = t.Height > 0 ? t.Height : kCell;
        // Only a block whose origin is inside the grid is checked for reaching past the field, so
        // an off-grid block gets one line, not two.
        if (col >= 0 && col <= kColumns - 1 && row >= 0 && row <= kRows - 1 &&
            (b.X + w > kFieldWidth || b.Y + h > kFieldHeight))
            out.push_back(where + " (a " + Num(w) + "x" + Num(h) + " block at (" + Num(b.X) + ", " +
                          Num(b.Y) + ") reaches past the 480x440 field)");
        // Every row with a usable type is boxed, also one outside the field, so it can still be
        // found overlapping.
        boxes.push_back({i, b.X, b.Y, w, h});
    }
    // Each block that overlaps earlier ones is one line: how many, and the first of them.
    // Sorted by x, a block can only overlap the ones that start before its right edge.
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x < b.x; });
    // Both are indexed by row key: earlier[k] counts overlaps of block k with lower-keyed blocks,
    // first[k] holds the lowest such key.
    std::vector<int> earlier(kBlockMax + 1, 0), first(kBlockMax + 1, 0);
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size() && boxes[b].x < boxes[a].x + boxes[a].w; ++b)
            if (boxes[b].y < boxes[a].y + boxes[a].h && boxes[a].y < boxes[b].y + boxes[b].h) {
                const int lo = std::min(boxes[a].index, boxes[b].index),
                          hi = std::max(boxes[a].index, boxes[b].index);
                // Each pair is charged to its higher key. Blocks 003 and 007 both overlapping 009
                // give earlier[9] = 2, first[9] = 3, printed as "009 overlaps 2 earlier blocks,
                // the first 003".
                if (earlier[hi]++ == 0 || lo < first[hi]) first[hi] = lo;
            }
    for (int i = 1; i <= kBlockMax; ++i) {
        if (earlier[i] == 1)
            out.push_back(file + ": [" + name + "] " + Key3(i) + " overlaps " + Key3(first[i]));
        else if (earlier[i] > 1)
            out.push_back(file + ": [" + name + "] " + Key3(i) + " overlaps " + std::to_string(earlier[i]) +
                          " earlier blocks, the first " + Key3(first[i]));
    }
}

// A "Count" the loader refuses makes it refuse the stage whole: the stage plays empty.
bool CountRefused(const std::string& path, const std::string& section)
{
    int16_t n = 0;
    // A missing Count defaults to "0" and is not refused; a negative one passes here and is
    // reported by NegativeCount instead.
    return !TryCInt16(Val(ReadProfileString(section, "Count", "0", path)), n) || n > kBlockMax;
}

// The place of a line of stage s: the stage, and the cell of the block whose key the line
// names ("... [name] 012 ..."), when the stage's blocks are loaded.
CheckPlace PlaceOf(const std::string& line, const StageModel& m, const std::string& file, int s,
                   bool blocksLoaded)
{
    CheckPlace p;
    p.Screen = static_cast<int16_t>(s);
    // Without loaded blocks only the stage is known; block, column and row keep CheckPlace's
    // defaults.
    if (!blocksLoaded) return p;
    const std::string prefix = file + ": [" + m.ScreenNames[static_cast<size_t>(s)] + "] ";
    // The line must begin with this stage's "file: [name] " and have three characters after it.
    if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 3) return p;
    const std::string digits = line.substr(prefix.size(), 3);
    // Only a three-digit key is a block: "[S1] 012 = ..." gives block 12, while "[S1] Count = ..."
    // keeps the stage-only place.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return p;
    const int block = std::stoi(digits);
    // Checked against both the loaded count and kBlockMax, so Blocks is only indexed at a loaded
    // row.
    if (block < 1 || block > m.BlockCount || block > kBlockMax) return p;
    const BlockCell& b = m.Blocks[static_cast<size_t>(block)];
    p.Block = static_cast<int16_t>(block);
    // Clamping to -1..30 marks an off-grid block just outside the grid; the cast then truncates
    // toward zero, so X = -8 (column -0.5) gives 0 and X = -40 gives -1.
    p.Col = static_cast<int16_t>(std::clamp<float>(b.X / kCell, -1, kColumns));
    p.Row = static_cast<int16_t>(std::clamp<float>(b.Y / kCell, -1, kRows));
    return p;
}

}  // namespace

std::string StageFileUnusable(const std::string& path)
{
    switch (CheckFile(ResolvePath(path))) {
        case 0:
            break;
        case 1:
            return "is empty (it reads like a missing file)";
        case 10:
            return "does not exist";
        default:
            return "cannot be read (not a regular file, or no permission)";
    }
    // Reached only for a file CheckFile finds usable; if stat fails the size check is passed and
    // the file counts as usable.
    struct stat st {};
    if (stat(ResolvePath(path).c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) > kMaxProfileBytes)
        return "is larger than " + std::to_string(kMaxProfileBytes >> 20) +
               " MiB (it reads like a missing file)";
    return "";
}

int16_t CheckStageProblems(const std::string& path, const SheetPictureCheck& picture,
                           const CheckLineFn& report)
{
    const std::string file = BaseName(path);
    // An unusable file gives one line with no place and no further checks.
    if (const std::string why = StageFileUnusable(path); !why.empty()) {
        report(file + ": the file " + why + " (" + path + ")", CheckPlace{});
        return 1;
    }
    bool any = false;
    std::vector<std::string> out;
    // Reports the lines gathered so far, each with the place placeOf gives it, and records whether
    // any line was reported.
    auto flush = [&](auto placeOf) {
        for (const std::string& line : out) report(line, placeOf(line));
        any = any || !out.empty();
        out.clear();
    };
    auto m = std::make_unique<StageModel>();
    // Loads the model the later checks read, and adds the loader's own problems to out.
    CheckStageFile(*m, path, out);
    if (m->StageName == kNoNameMark)
        out.push_back(file + ": [Setting] Name is missing (the set reads as *ERR*)");
    CheckSheet(*m, path, file, picture, out);
    NegativeCount(file, "Tile", "BLTileCount", m->BLTileCount, out);
    NegativeCount(file, "Tile", "BGTileCount", m->BGTileCount, out);
    NegativeCount(file, "Block", "Count", m->BlockTypeCount, out);
    NegativeCount(file, "Screen", "Count", m->ScreenCount, out);
    for (int i = 0; i < kItemRowsLoaded; ++i)
        CheckRowText(file, path, "Item", "Info" + std::to_string(i), 9, out);
    // Rows are checked up to both the stored count and the largest index the model holds; a
    // negative count checks no rows.
    for (int i = 0; i < m->BLTileCount && i <= kTileMax; ++i)
        CheckRowText(file, path, "Tile", "BLTile" + std::to_string(i), 2, out);
    for (int i = 0; i < m->BGTileCount && i <= kTileMax; ++i)
        CheckRowText(file, path, "Tile", "BGTile" + std::to_string(i), 2, out);
    for (int i = 0; i <= kBallTypeMax; ++i)
        CheckRowText(file, path, "Ball", "Info" + std::to_string(i), 12, out);
    for (int i = 0; i <= kBarTypeMax; ++i)
        CheckRowText(file, path, "Bar", "Info" + std::to_string(i), 12, out);
    for (int i = 0; i < m->BlockTypeCount && i <= kBlockTypeMax; ++i)
        CheckRowText(file, path, "Block", "Info" + std::to_string(i), 12, out);
    // Lines about the whole file have no place.
    flush([](const std::string&) { return CheckPlace{}; });
    // Stage keys run from 000 through Count inclusive, capped at kScreenMax.
    for (int s = 0; s <= m->ScreenCount && s <= kScreenMax; ++s) {
        const std::string& name = m->ScreenNames[static_cast<size_t>(s)];
        const std::string listed = file + ": [Screen] " + Key3(s);
        // The screen loaders below work on CurScreen, so it is set to stage s first.
        m->CurScreen = static_cast<int16_t>(s);
        bool blocksLoaded = false;
        if (ReadProfileString("Screen", Key3(s), kAbsent, path) == kAbsent) {
            out.push_back(listed + " is missing (the stage reads as an empty section name)");
        } else if (ReadProfileString(name, "Count", kAbsent, path) == kAbsent) {
            out.push_back(listed + " = " + name + " (no section [" + name +
                          "] with a Count: the stage plays empty)");
        } else if (CountRefused(path, name)) {
            // Refused whole: its rows are never read, so nothing is said about them.
            std::string error;
            // Called only for the text of the refusal; the stage's rows are not checked.
            LoadScreenBlocks(*m, path, nullptr, &error);
            out.push_back(error + ": the stage is refused and plays empty");
        } else {
            CheckScreenBlocks(*m, path, out);
            NegativeCount(file, name.c_str(), "Count", m->BlockCount, out);
            CheckBlocks(*m, path, file, name, out);
            blocksLoaded = true;
        }
        // Lines of this stage get its number, and a block's cell when its blocks were loaded.
        flush([&](const std::string& line) { return PlaceOf(line, *m, file, s, blocksLoaded); });
    }
    // 1 when any line was reported, 0 when the file had no problems.
    return any ? 1 : 0;
}

int16_t CheckStageProblems(const std::string& path, const SheetPictureCheck& picture,
                           std::vector<std::string>& out, std::vector<CheckPlace>* places)
{
    // Each line and its place are appended in the same step, so places stays parallel to out when
    // both start aligned.
    return CheckStageProblems(path, picture, [&](const std::string& line, const CheckPlace& place) {
        out.push_back(line);
        if (places != nullptr) places->push_back(place);
    });
}

}  // namespace qx
