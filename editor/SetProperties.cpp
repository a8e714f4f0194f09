/*
 * Moves a set's properties between the loaded stage model and a text form, and back into the file
 * as a change that holds only what differs. FormOf turns model values into text. FormChange
 * compares each form column with the file's current line and gathers writes and key removals in
 * one ProfileChange. CheckForm applies that change to a scratch copy of the file and lets the
 * stage checker judge it. ItemChances and SheetNameFor work out values the form shows: item
 * percentages and a picture path relative to the stage folder.
 */
#include "editor/SetProperties.h"

#include "common/Numbers.h"
#include "common/Profile.h"
#include "common/StageLoader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace qx {

namespace {

// Whole values below 1e9 in size print with no decimal point, so 16.0 gives "16". Other values use
// %g, so 2.5 gives "2.5" (at most six significant digits).
std::string FloatText(float v)
{
    char buf[32];
    if (v == std::floor(v) && std::fabs(v) < 1e9f) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    } else {
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    }
    return buf;
}

// The twelve columns in file order: size, hit size, then the source and mask positions of picture
// 0 and then of picture 1.
SpriteRowText RowOf(const SpriteDef& d)
{
    const int16_t v[12] = {d.Width,    d.Height,   d.HitWidth, d.HitHeight, d.SrcX[0],  d.SrcY[0],
                           d.MaskX[0], d.MaskY[0], d.SrcX[1],  d.SrcY[1],   d.MaskX[1], d.MaskY[1]};
    SpriteRowText r;
    for (int i = 0; i < 12; ++i) r[static_cast<size_t>(i)] = std::to_string(v[i]);
    return r;
}

// Each comma ends a field, so empty fields survive: "1,,3" gives {"1","","3"}, and "" gives one
// empty field.
std::vector<std::string> SplitFields(const std::string& row)
{
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        const size_t comma = row.find(',', start);
        f.push_back(row.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return f;
}

// Reads a row as the loader does and writes it back when a column's value changes.
class RowWriter {
public:
    // Holds references to path and change, so both must outlive the writer. With typed true,
    // changed columns keep the form's text exactly as typed instead of the normalised value.
    RowWriter(const std::string& path, bool typed, ProfileChange& change)
        : path_(path), typed_(typed), c_(change)
    {
    }

    // Integer columns 1..n of section/key.
    void Ints(const std::string& section, const std::string& key, const std::string* texts, int n)
    {
        // A column counts as unchanged only when old and new text both parse to the same value, so
        // "07" against "7" writes nothing. New text that does not parse is written as it stands.
        Row(section, key, texts, n,
            [](const std::string& oldText, const std::string& text, std::string& out) {
                int16_t was = 0, now = 0;
                const bool valid = ColumnValue(text, now);
                if (valid && ColumnValue(oldText, was) && was == now) return false;
                out = valid ? std::to_string(now) : text;
                return true;
            });
    }

    // Float columns (tile positions).
    void Floats(const std::string& section, const std::string& key, const std::string* texts, int n)
    {
        // Unchanged when both texts give the same finite float. A non-finite value is written as
        // typed, never formatted.
        Row(section, key, texts, n,
            [](const std::string& oldText, const std::string& text, std::string& out) {
                const float now = static_cast<float>(Val(text));
                if (static_cast<float>(Val(oldText)) == now && std::isfinite(now)) return false;
                out = std::isfinite(now) ? FloatText(now) : text;
                return true;
            });
    }

    void Value(const std::string& section, const std::string& key, const std::string& text)
    {
        // Compares raw text, so any difference, even in spacing, becomes a write.
        if (ReadProfileString(section, key, kAbsent, path_) != text)
            c_.Writes.push_back({section, key, text});
    }

    void Count(const std::string& section, const std::string& key, int count)
    {
        int16_t was = 0;
        // A missing key reads as "0", so a count of 0 for an absent key writes nothing. An
        // unreadable stored count is always rewritten.
        if (!ColumnValue(ReadProfileString(section, key, "0", path_), was) || was != count)
            c_.Writes.push_back({section, key, std::to_string(count)});
    }

private:
    static constexpr const char* kAbsent = "\x01";

    template <typename Column>
    void Row(const std::string& section, const std::string& key, const std::string* texts, int n,
             Column column)
    {
        // Short rows are padded with empty fields up to n, so every form column has a slot. Fields
        // beyond n are kept and written back unchanged.
        std::vector<std::string> fields = SplitFields(ReadProfileString(section, key, "", path_));
        if (fields.size() < static_cast<size_t>(n)) fields.resize(static_cast<size_t>(n));
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            std::string out;
            if (column(fields[static_cast<size_t>(i)], texts[i], out)) {
                fields[static_cast<size_t>(i)] = typed_ ? texts[i] : out;
                changed = true;
            }
        }
        // When no column differs the line is left untouched, which keeps its formatting.
        if (!changed) return;
        std::string row;
        for (size_t i = 0; i < fields.size(); ++i) row += (i ? "," : "") + fields[i];
        c_.Writes.push_back({section, key, row});
    }

    const std::string& path_;
    bool typed_;
    ProfileChange& c_;
};

// Writes the count and each tile's two columns, then drops keys past the new count. For example,
// going from 5 tiles to 3 removes Tile3 and Tile4.
void Tiles(RowWriter& w, ProfileChange& c, const char* what, const std::vector<TileText>& tiles, int oldCount)
{
    const std::string prefix = what;
    w.Count("Tile", prefix + "TileCount", static_cast<int>(tiles.size()));
    for (size_t i = 0; i < tiles.size(); ++i)
        w.Floats("Tile", prefix + "Tile" + std::to_string(i), tiles[i].data(), 2);
    for (int i = static_cast<int>(tiles.size()); i < oldCount; ++i)
        c.RemoveKeys.push_back({"Tile", prefix + "Tile" + std::to_string(i)});
}

}  // namespace

bool ColumnValue(const std::string& text, int16_t& out) { return TryCInt16(Val(text), out); }

// Row counts are capped at the model's array bounds, so a file reporting more types or tiles gives
// at most kBlockTypeMax+1 or kTileMax+1 rows.
SetForm FormOf(const StageModel& m)
{
    SetForm f;
    f.Name = m.StageName;
    f.ImageFile = m.ImageFile;
    for (int i = 0; i < kItemRowsLoaded; ++i)
        f.Items[static_cast<size_t>(i)] = RowOf(m.ItemTypes[static_cast<size_t>(i)]);
    for (int i = 0; i <= kBallTypeMax; ++i)
        f.Balls[static_cast<size_t>(i)] = RowOf(m.BallTypes[static_cast<size_t>(i)]);
    for (int i = 0; i <= kBarTypeMax; ++i)
        f.Bars[static_cast<size_t>(i)] = RowOf(m.BarTypes[static_cast<size_t>(i)]);
    for (int i = 0; i < m.BlockTypeCount && i <= kBlockTypeMax; ++i)
        f.Blocks.push_back(RowOf(m.BlockTypes[static_cast<size_t>(i)]));
    for (int i = 0; i < m.BLTileCount && i <= kTileMax; ++i)
        f.BLTiles.push_back(
            {FloatText(m.BLTiles[static_cast<size_t>(i)].X), FloatText(m.BLTiles[static_cast<size_t>(i)].Y)});
    for (int i = 0; i < m.BGTileCount && i <= kTileMax; ++i)
        f.BGTiles.push_back(
            {FloatText(m.BGTiles[static_cast<size_t>(i)].X), FloatText(m.BGTiles[static_cast<size_t>(i)].Y)});
    return f;
}

ProfileChange FormChange(const SetForm& form, const std::string& path, bool typed)
{
    // The file is loaded only to learn its old tile and block counts, which decide which keys to
    // remove. Load messages are discarded.
    auto was = std::make_unique<StageModel>();
    std::string ignored;
    LoadStageFile(*was, path, &ignored);
    ProfileChange c;
    RowWriter w(path, typed, c);
    w.Value("Setting", "Name", form.Name);
    w.Value("Setting", "ImageFile", form.ImageFile);
    for (int i = 0; i < kItemRowsLoaded; ++i)
        w.Ints("Item", "Info" + std::to_string(i), form.Items[static_cast<size_t>(i)].data(),
               kItemColumnsRead);
    Tiles(w, c, "BL", form.BLTiles, was->BLTileCount);
    Tiles(w, c, "BG", form.BGTiles, was->BGTileCount);
    for (int i = 0; i <= kBallTypeMax; ++i)
        w.Ints("Ball", "Info" + std::to_string(i), form.Balls[static_cast<size_t>(i)].data(),
               kSpriteColumnsRead);
    for (int i = 0; i <= kBarTypeMax; ++i)
        w.Ints("Bar", "Info" + std::to_string(i), form.Bars[static_cast<size_t>(i)].data(),
               kSpriteColumnsRead);
    w.Count("Block", "Count", static_cast<int>(form.Blocks.size()));
    for (size_t i = 0; i < form.Blocks.size(); ++i)
        w.Ints("Block", "Info" + std::to_string(i), form.Blocks[i].data(), kSpriteColumnsRead);
    // Block Info keys past the form's row count, up to the file's old count, are removed so no
    // stale types remain.
    for (int i = static_cast<int>(form.Blocks.size()); i < was->BlockTypeCount; ++i)
        c.RemoveKeys.push_back({"Block", "Info" + std::to_string(i)});
    return c;
}

std::vector<std::string> CheckForm(const SetForm& form, const std::string& path)
{
    std::vector<std::string> problems;
    // The loader judges a scratch copy of the file with the form written into it, so the
    // messages are its own and name the same file.
    std::string dir = (std::filesystem::temp_directory_path() / "qxsetXXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the path string's buffer is
    // passed. On failure the check returns this single message.
    if (mkdtemp(dir.data()) == nullptr) return {"一時フォルダを作れないため確認できません。"};
    // The scratch copy keeps the real file name, so the checker's messages read as if about the
    // original.
    const std::string base = std::filesystem::path(path).filename().string();
    const std::string scratch = dir + "/" + base;
    std::error_code ec;
    std::filesystem::copy_file(path, scratch, ec);
    std::string error;
    if (ec) {
        problems.push_back(path + ": " + ec.message());
    } else if (!ChangeProfile(scratch, FormChange(form, path, true), &error)) {
        // The file cannot hold a value (its encoding, a line break): say so with the real name.
        const size_t at = error.find(scratch);
        if (at != std::string::npos) error.replace(at, scratch.size(), path);
        problems.push_back(error);
    } else {
        auto m = std::make_unique<StageModel>();
        CheckStageFile(*m, scratch, problems);
    }
    // Runs after every branch, so the scratch folder never outlives the call. Removal errors are
    // ignored.
    std::filesystem::remove_all(dir, ec);
    return problems;
}

std::array<double, kItemRowsLoaded> ItemChances(const SetForm& form)
{
    std::array<double, kItemRowsLoaded> chance{};
    double sum = 0;
    std::array<int16_t, kItemRowsLoaded> w{};
    for (size_t i = 0; i < w.size(); ++i) {
        // Column 8 of each item row is its weight. Text that does not parse counts as 0.
        if (!ColumnValue(form.Items[i][8], w[i])) w[i] = 0;
        sum += w[i];
    }
    // With no positive total every chance stays 0. Otherwise weights 1 and 3 give 25 and 75.
    if (sum <= 0) return chance;
    for (size_t i = 0; i < w.size(); ++i) chance[i] = 100.0 * w[i] / sum;
    return chance;
}

std::string SheetNameFor(const std::string& picture, const std::string& stageFolder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Both paths are resolved first, so links and ".." parts do not affect the comparison.
    const fs::path pic = fs::weakly_canonical(picture, ec);
    const fs::path folder = fs::weakly_canonical(stageFolder, ec);
    const fs::path rel = pic.lexically_relative(folder);
    // A picture outside the folder gives "" (for folder /a, picture /b/s.bmp yields "../b/s.bmp").
    // One inside gives a '/'-separated path such as "img/s.bmp".
    if (rel.empty() || *rel.begin() == "..") return "";
    return rel.generic_string();
}

}  // namespace qx
