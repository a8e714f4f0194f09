#include "editor/MapEditor.h"

#include "common/Func.h"
#include "common/Numbers.h"
#include "common/StageLoader.h"
#include "game/render/Draw.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

constexpr int kPaletteWidth = 137;
constexpr int16_t kLastCol = 28;  // cursor columns stop before the right border
constexpr int16_t kLastRow = 20;  // rows 20..27 stay free for the bar
constexpr int16_t kFirstCell = 2;

int16_t ToInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameAsciiNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// The blanks that the profile reader trims from names and values.
bool IsProfileBlank(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A; }

}  // namespace

MapEditor::MapEditor(EditorHost& host, PictureReader& reader) : host_(host), reader_(reader) {}

const SpriteDef& MapEditor::ChosenType() const
{
    static const SpriteDef kNone{};
    // cppcheck-suppress returnTempReference ; both branches are lvalues of one type: no temporary
    return ValidBlockType(CurBlockType) ? Model.BlockTypes[CurBlockType] : kNone;
}

void MapEditor::DrawMapBackground()
{
    // r1 before r2: the border tile is drawn from the first number.
    double r1 = Rnd.Next();
    double r2 = Rnd.Next();
    TileBackground(Model, pic, svPic[0], r1, r2);
    BitBlt(AREA, 0, 0, svPic[0].Width(), svPic[0].Height(), svPic[0], 0, 0, Rop::SRCCOPY);
}

void MapEditor::LayoutPalette()
{
    // Cleared first so that a smaller palette of the next file leaves nothing of the last.
    ScoreBord.Fill(kPaletteColour);
    ScoreBord.MarkAllDrawn();
    int32_t x = 0;
    int32_t y = 0;
    int32_t rowHeight = 0;
    int count = std::min<int>(Model.BlockTypeCount, kBlockTypeMax + 1);
    for (int i = 0; i < count; ++i) {
        const SpriteDef& d = Model.BlockTypes[i];
        if (static_cast<float>(x) + static_cast<float>(d.Width) > static_cast<float>(kPaletteWidth)) {
            x = 0;
            // KEEP: the next row starts below the last type placed, not below the tallest.
            y = ToInt16(y + rowHeight);
        }
        Palette[i] = PaletteSlot{static_cast<float>(x), static_cast<float>(y), static_cast<int16_t>(i)};
        DrawBlockList(x, y, static_cast<int16_t>(i), ScoreBord);
        x = ToInt16(x + d.Width);
        rowHeight = d.Height;
    }
    host_.Refresh(ScoreBord);
}

void MapEditor::DrawBlockList(int32_t x, int32_t y, int16_t slot, Surface& target)
{
    if (slot < 0 || slot > kBlockTypeMax) return;
    int16_t t = Palette[slot].Type;
    if (!ValidBlockType(t)) return;
    MaskedDraw(target, pic, Model.BlockTypes[t], 0, static_cast<float>(x), static_cast<float>(y));
}

void MapEditor::SaveUnderCursor()
{
    const SpriteDef& d = ChosenType();
    savedW_ = d.Width;
    savedH_ = d.Height;
    BitBlt(svPic[1], 0, 0, savedW_, savedH_, AREA, CursorX(), CursorY(), Rop::SRCCOPY);
}

void MapEditor::RestoreUnderCursor()
{
    // The size saved, not the chosen type's: a type chosen since the save may be larger
    // than what svPic(1) holds.
    BitBlt(AREA, CursorX(), CursorY(), savedW_, savedH_, svPic[1], 0, 0, Rop::SRCCOPY);
}

void MapEditor::DrawCursorBlock()
{
    MaskedDraw(AREA, pic, ChosenType(), 0, static_cast<float>(CursorX()), static_cast<float>(CursorY()));
}

void MapEditor::PlaceBlock()
{
    const SpriteDef& d = ChosenType();
    int x = CursorX(), y = CursorY(), w = d.Width, h = d.Height;
    for (int e = 1; e <= Model.BlockCount && e <= kBlockMax; ++e) {
        int bx = CInt16(Model.Blocks[e].X);
        int by = CInt16(Model.Blocks[e].Y);
        // KEEP: every placed block is measured with the chosen type's size, not its own.
        if (bx < x + w && x < bx + w && by < y + h && y < by + h) {
            host_.Beep();
            return;
        }
    }
    // No slot left, or a type this file does not define: nothing to place.
    if (Model.BlockCount >= kBlockMax || Model.BlockCount < 0 || CurBlockType >= Model.BlockTypeCount ||
        !ValidBlockType(CurBlockType)) {
        host_.Beep();
        return;
    }
    ++Model.BlockCount;
    BlockCell& cell = Model.Blocks[Model.BlockCount];
    cell.X = static_cast<float>(x);
    cell.Y = static_cast<float>(y);
    cell.Type = CurBlockType;
    cell.Hits = d.Hits();
    dirty_ = true;
    RestoreUnderCursor();
    DrawBlock(Model, pic, Model.BlockCount, AREA);
    SaveUnderCursor();
    DrawCursorBlock();
    host_.Refresh(AREA);
}

void MapEditor::RemoveBlock()
{
    const SpriteDef& d = ChosenType();
    int x = CursorX(), y = CursorY(), w = d.Width, h = d.Height;
    int found = 0;
    for (int e = 1; e <= Model.BlockCount && e <= kBlockMax; ++e) {
        int bx = CInt16(Model.Blocks[e].X);
        int by = CInt16(Model.Blocks[e].Y);
        if (bx <= x && x < bx + w && by <= y && y < by + h) {
            found = e;
            break;
        }
    }
    if (found == 0) return;
    RestoreUnderCursor();
    EraseBlock(Model, svPic[0], static_cast<int16_t>(found), AREA);
    const BlockCell gone = Model.Blocks[found];
    // Close the gap so that the next save numbers the blocks 1.. without holes.
    for (int j = found; j < Model.BlockCount; ++j) Model.Blocks[j] = Model.Blocks[j + 1];
    --Model.BlockCount;
    RedrawBlocksUnder(gone);
    dirty_ = true;
    SaveUnderCursor();
    DrawCursorBlock();
    host_.Refresh(AREA);
}

void MapEditor::RedrawBlocksUnder(const BlockCell& gone)
{
    // Blocks of different sizes can overlap (placing measures with the chosen type), and
    // the erase above also wiped the parts of other blocks inside the removed one. They are
    // drawn again there, in list order as when the screen is read, so the map keeps
    // showing what the file will hold.
    if (!ValidBlockType(gone.Type)) return;
    const SpriteDef& g = Model.BlockTypes[gone.Type];
    int16_t gx = 0, gy = 0;
    if (g.Width <= 0 || g.Height <= 0 || !TryCInt16(gone.X, gx) || !TryCInt16(gone.Y, gy)) return;
    Surface part(g.Width, g.Height);
    BitBlt(part, 0, 0, g.Width, g.Height, AREA, gx, gy, Rop::SRCCOPY);
    bool any = false;
    for (int e = 1; e <= Model.BlockCount && e <= kBlockMax; ++e) {
        const BlockCell& b = Model.Blocks[e];
        if (!ValidBlockType(b.Type)) continue;
        const SpriteDef& d = Model.BlockTypes[b.Type];
        int16_t bx = 0, by = 0;
        if (!TryCInt16(b.X, bx) || !TryCInt16(b.Y, by)) continue;
        if (bx >= gx + g.Width || gx >= bx + d.Width || by >= gy + g.Height || gy >= by + d.Height) continue;
        MaskedDraw(part, pic, d, 0, static_cast<float>(bx - gx), static_cast<float>(by - gy));
        any = true;
    }
    if (any) BitBlt(AREA, gx, gy, g.Width, g.Height, part, 0, 0, Rop::SRCCOPY);
}

void MapEditor::AREA_MouseMove(int16_t, int16_t, float X, float Y)
{
    if (FilePath.empty() || !screenShown_) return;
    RestoreUnderCursor();
    const SpriteDef& d = ChosenType();
    // KEEP: positions round half to even before the truncating division by 16.
    int32_t col = IDiv(CInt32(X), 16);
    int32_t row = IDiv(CInt32(Y), 16);
    int32_t maxCol = kLastCol - IDiv(d.Width, 16);
    int32_t maxRow = kLastRow - IDiv(d.Height, 16);
    if (col < kFirstCell) {
        col = kFirstCell;
    } else if (col > maxCol) {
        col = maxCol;
    }
    if (row < kFirstCell) {
        row = kFirstCell;
    } else if (row > maxRow) {
        row = maxRow;
    }
    CursorCol = ToInt16(col);
    CursorRow = ToInt16(row);
    SaveUnderCursor();
    DrawCursorBlock();
    host_.Refresh(AREA);
}

void MapEditor::AREA_MouseDown(int16_t button, int16_t, float, float)
{
    if (FilePath.empty() || !screenShown_) return;
    // The press acts on the cell of the last pointer move, not on its own position.
    if (button == kLeftButton) {
        PlaceBlock();
    } else {
        RemoveBlock();
    }
}

void MapEditor::ScoreBord_MouseDown(int16_t, int16_t, float X, float Y)
{
    int count = std::min<int>(Model.BlockTypeCount, kBlockTypeMax + 1);
    for (int i = 0; i < count; ++i) {
        int a = CInt16(Palette[i].X);
        int b = CInt16(Palette[i].Y);
        int right = a + Model.BlockTypes[i].Width;
        int bottom = b + Model.BlockTypes[i].Height;
        // Both edges count: on a shared edge the lower index wins.
        if (a <= X && X <= right && b <= Y && Y <= bottom) {
            CurBlockType = static_cast<int16_t>(i);
            return;
        }
    }
}

void MapEditor::BTN_Click(int16_t index)
{
    switch (index) {
    case 0: {
        std::string path = host_.ChooseStageFile();
        if (path.empty()) return;
        if (!ConfirmDiscard(true)) return;
        OpenStageFile(path);
        break;
    }
    case 1:
        if (FilePath.empty()) return;
        SaveStageScreen(FilePath);
        break;
    case 2:
        AddScreen();
        break;
    default:
        break;
    }
}

bool MapEditor::OpenStageFile(const std::string& path)
{
    std::string error;
    if (LoadStageFile(Model, path, &error) == kStageRejected) {
        host_.MessageBox(error);
        return false;
    }
    FilePath = path;
    host_.SetCaption(path);
    // The sheet is always taken relative to the stage file's folder; a sheet that cannot
    // be loaded is skipped and pic keeps the one it had.
    // A file without a sheet of its own is drawn by the game from its built-in sheet, so
    // the editor shows it from that sheet too rather than from its small start-up picture.
    if (Model.ImageFile == "*NoData*" && NoDataSheet.Width() > 0) {
        pic = NoDataSheet;
    } else {
        LoadSheetPicture(FolderOf(path) + Model.ImageFile, pic, reader_,
                         [](const std::string&, const std::string&) {});
    }
    LayoutPalette();
    addedUnsaved_.clear();
    dirty_ = false;
    screenShown_ = false;
    if (Model.ScreenCount >= 0) {
        ShowScreen(0);
    } else {
        // A file without stages shows no map: nothing of the last file's may stay in view.
        AREA.Fill(kAreaColour);
        host_.Refresh(AREA);
    }
    PublishMapNames();
    CurBlockType = 0;
    return true;
}

void MapEditor::PublishMapNames()
{
    std::vector<std::string> names;
    for (int i = 0; i <= Model.ScreenCount && i <= kScreenMax; ++i) names.push_back(Model.ScreenNames[i]);
    host_.ShowMapNames(names, screenShown_ ? Model.CurScreen : -1);
}

void MapEditor::MapName_Click(int16_t pos)
{
    if (FilePath.empty() || pos < 0 || pos > Model.ScreenCount || !ValidScreen(pos)) return;
    if (ConfirmDiscard(false)) ShowScreen(pos);
    // Puts the list back on the shown screen when the user cancelled.
    PublishMapNames();
}

void MapEditor::ShowScreen(int16_t pos)
{
    Model.CurScreen = pos;
    DrawMapBackground();
    std::string error;
    int16_t r = LoadScreenBlocks(
        Model, FilePath, [this](int16_t i) { DrawBlock(Model, pic, i, AREA); }, &error);
    screenUnreadable_ = r == kStageRejected;
    if (screenUnreadable_) {
        // Blocks drawn before the bad row are taken away again: the screen shows empty.
        BitBlt(AREA, 0, 0, svPic[0].Width(), svPic[0].Height(), svPic[0], 0, 0, Rop::SRCCOPY);
        host_.MessageBox(error);
    }
    host_.Refresh(AREA);
    screenShown_ = true;
    dirty_ = false;
    CursorCol = 0;
    CursorRow = 0;
    SaveUnderCursor();
}

std::string MapEditor::CheckScreenName(const std::string& name) const
{
    const std::string quoted = "「" + name + "」";
    bool allBlank = std::all_of(name.begin(), name.end(), [](char c) { return IsProfileBlank(c); });
    if (allBlank) return "マップ名が空です。";
    if (IsProfileBlank(name.front()) || IsProfileBlank(name.back()))
        return "マップ名" + quoted + "の前後に空白は使えません。";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return "マップ名に制御文字は使えません。";
        if (c == '[' || c == ']') return "マップ名" + quoted + "に [ と ] は使えません。";
    }
    // A value in quotes reads back without them, so the list would name another section.
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        return "マップ名" + quoted + "を引用符で囲むことはできません。";
    // Longer names would read back cut at 254 bytes.
    if (name.size() > 1024 || ByteLength(name) > 254) return "マップ名が長すぎます（254バイトまで）。";
    static const char* const kFixed[] = {"Setting", "Item", "Tile", "Ball", "Bar", "Block", "Screen"};
    for (const char* fixed : kFixed) {
        if (SameAsciiNoCase(name, fixed)) return "マップ名" + quoted + "はファイルの設定に使われています。";
    }
    for (int i = 0; i <= Model.ScreenCount && i <= kScreenMax; ++i) {
        if (SameAsciiNoCase(name, Model.ScreenNames[i])) return "マップ名" + quoted + "はすでにあります。";
    }
    return "";
}

void MapEditor::AddScreen()
{
    if (FilePath.empty()) return;
    if (Model.ScreenCount >= kScreenMax) {
        host_.MessageBox("マップは" + std::to_string(kScreenMax + 1) + "個までです。これ以上追加できません。");
        return;
    }
    std::string name;
    if (!host_.InputBox("マップ名を入力してください。", name) || name.empty()) return;
    std::string why = CheckScreenName(name);
    if (!why.empty()) {
        host_.MessageBox(why);
        return;
    }
    if (!ConfirmDiscard(false)) return;
    int16_t pos = static_cast<int16_t>(std::max<int>(Model.ScreenCount, -1) + 1);
    Model.ScreenCount = pos;
    Model.ScreenNames[pos] = name;
    addedUnsaved_.push_back(pos);
    ShowScreen(pos);
    PublishMapNames();
}

bool MapEditor::SaveStageScreen(const std::string& path)
{
    if (path.empty() || !screenShown_) return false;
    if (screenUnreadable_) {
        // Saving what is shown would replace the blocks in the file that could not be read.
        host_.MessageBox("マップ「" + Model.ScreenNames[Model.CurScreen] +
                         "」はファイルから読み込めなかったため、保存しません。ファイルの内容はそのままです。");
        return false;
    }
    std::vector<int16_t> also;
    for (int16_t p : addedUnsaved_) {
        if (p != Model.CurScreen) also.push_back(p);
    }
    std::string error;
    if (!WriteProfileStrings(path, StageScreenWrites(Model, also), &error)) {
        host_.MessageBox(error.empty() ? path + ": 保存できませんでした。" : error);
        return false;
    }
    dirty_ = false;
    addedUnsaved_.clear();
    return true;
}

bool MapEditor::HasUnsavedChanges(bool includeList) const
{
    return dirty_ || (includeList && !addedUnsaved_.empty());
}

bool MapEditor::ConfirmDiscard(bool includeList)
{
    if (!HasUnsavedChanges(includeList)) return true;
    switch (host_.AskSaveChanges()) {
    case SaveChoice::Save:
        return SaveStageScreen(FilePath);
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
    default:
        return false;
    }
}

}  // namespace qx
