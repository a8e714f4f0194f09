#include "editor/MapEditor.h"

#include "common/Func.h"
#include "common/Numbers.h"
#include "common/Profile.h"
#include "common/StageLoader.h"
#include "game/render/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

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

namespace {

// Why text cannot stand as a one-line profile value that reads back as typed ("" when it
// can); what names the thing in the messages ("マップ名"). Section names also refuse brackets.
std::string ProfileTextProblem(const std::string& text, const std::string& what, bool sectionName)
{
    const std::string quoted = "「" + text + "」";
    bool allBlank = std::all_of(text.begin(), text.end(), [](char c) { return IsProfileBlank(c); });
    if (allBlank) return what + "が空です。";
    if (IsProfileBlank(text.front()) || IsProfileBlank(text.back()))
        return what + quoted + "の前後に空白は使えません。";
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return what + "に制御文字は使えません。";
        if (sectionName && (c == '[' || c == ']')) return what + quoted + "に [ と ] は使えません。";
    }
    // A value in quotes reads back without them, so the list would name another section.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return what + quoted + "を引用符で囲むことはできません。";
    // Longer values would read back cut at 254 bytes.
    if (text.size() > 1024 || ByteLength(text) > 254) return what + "が長すぎます（254バイトまで）。";
    return "";
}

}  // namespace

std::string MapEditor::CheckScreenName(const std::string& name, int except) const
{
    std::string why = ProfileTextProblem(name, "マップ名", true);
    if (!why.empty()) return why;
    const std::string quoted = "「" + name + "」";
    static const char* const kFixed[] = {"Setting", "Item", "Tile", "Ball", "Bar", "Block", "Screen"};
    for (const char* fixed : kFixed) {
        if (SameAsciiNoCase(name, fixed)) return "マップ名" + quoted + "はファイルの設定に使われています。";
    }
    for (int i = 0; i <= Model.ScreenCount && i <= kScreenMax; ++i) {
        if (i != except && SameAsciiNoCase(name, Model.ScreenNames[i]))
            return "マップ名" + quoted + "はすでにあります。";
    }
    return "";
}

std::string MapEditor::CheckSetName(const std::string& name)
{
    return ProfileTextProblem(name, "セット名", false);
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
    host_.FileWritten();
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

namespace qx {

namespace {

using stagecheck::Key3;

// The writes that give section name exactly these blocks.
void AppendSectionWrites(std::vector<ProfileWrite>& w, const std::string& name, const BlockList& blocks)
{
    const size_t count = std::min<size_t>(blocks.size(), kBlockMax);
    w.push_back({name, "Count", std::to_string(count)});
    for (size_t i = 0; i < count; ++i)
        w.push_back({name, Key3(static_cast<int>(i + 1)), FormatBlockRow(blocks[i])});
}

}  // namespace

std::string MapEditor::NewSetText(const StageModel& d, const std::string& setName,
                                  const std::string& screenName)
{
    // The rows as the set dialog shows them: every number as a file states it.
    const SetForm f = FormOf(d);
    const std::string eol = "\r\n";
    auto rows = [&](const auto& list, int columns) {
        std::string t;
        for (size_t i = 0; i < list.size(); ++i) {
            t += "Info" + std::to_string(i) + "=";
            for (int c = 0; c < columns; ++c) t += (c ? "," : "") + list[i][static_cast<size_t>(c)];
            t += eol;
        }
        return t;
    };
    auto tiles = [&](const char* what, const std::vector<TileText>& list) {
        std::string t = std::string(what) + "Count=" + std::to_string(list.size()) + eol;
        for (size_t i = 0; i < list.size(); ++i)
            t += what + std::to_string(i) + "=" + list[i][0] + "," + list[i][1] + eol;
        return t;
    };
    std::string t = "[Setting]" + eol + "Name=" + setName + eol + "ImageFile=*NoData*" + eol + eol;
    t += "[Item]" + eol + rows(f.Items, kItemColumnsRead) + eol;
    t += "[Tile]" + eol + tiles("BLTile", f.BLTiles) + tiles("BGTile", f.BGTiles) + eol;
    t += "[Ball]" + eol + rows(f.Balls, kSpriteColumnsRead) + eol;
    t += "[Bar]" + eol + rows(f.Bars, kSpriteColumnsRead) + eol;
    t += "[Block]" + eol + "Count=" + std::to_string(f.Blocks.size()) + eol +
         rows(f.Blocks, kSpriteColumnsRead) + eol;
    t += "[Screen]" + eol + "Count=0" + eol + "000=" + screenName + eol + eol;
    t += "[" + screenName + "]" + eol + "Count=0" + eol;
    return t;
}

void MapEditor::NewStageFile()
{
    const std::string path = host_.ChooseNewStageFile();
    if (path.empty()) return;
    std::string name;
    for (;;) {
        if (!host_.InputBox("セット名を入力してください。", name)) return;
        const std::string why = CheckSetName(name);
        if (why.empty()) break;
        host_.MessageBox(why);
    }
    if (!ConfirmDiscard(true)) return;
    auto defaults = std::make_unique<StageModel>();
    std::string error;
    if (DefaultStageFile.empty() || LoadStageFile(*defaults, DefaultStageFile, &error) == kStageRejected) {
        host_.MessageBox(error.empty() ? "既定のステージファイル " + DefaultStageFile + " を読み込めません。"
                                       : error);
        return;
    }
    if (!ReplaceProfileText(path, NewSetText(*defaults, name, "Stage 1"), error)) {
        host_.MessageBox(error);
        return;
    }
    OpenStageFile(path);
    host_.FileWritten();
}

void MapEditor::EditSetProperties()
{
    if (FilePath.empty() || !ConfirmDiscard(true)) return;
    if (HasUnsavedChanges(true)) Reload(Model.CurScreen);
    SetForm form = FormOf(Model);
    if (host_.EditSetProperties(form)) WriteSetForm(form);
}

bool MapEditor::WriteSetForm(const SetForm& form)
{
    const ProfileChange change = FormChange(form, FilePath, false);
    if (change.Writes.empty() && change.RemoveKeys.empty()) return true;
    std::string error;
    if (!ChangeProfile(FilePath, change, &error)) {
        host_.MessageBox(error.empty() ? FilePath + ": 保存できませんでした。" : error);
        return false;
    }
    // Types, sizes and the sheet may all have changed: the file is shown again whole.
    const int16_t pos = Model.CurScreen;
    const int16_t type = CurBlockType;
    if (OpenStageFile(FilePath) && pos > 0 && pos <= Model.ScreenCount) {
        ShowScreen(pos);
        PublishMapNames();
    }
    if (type < Model.BlockTypeCount) CurBlockType = type;
    host_.FileWritten();
    return true;
}

BlockList MapEditor::ShownBlocks() const
{
    BlockList blocks;
    for (int i = 1; i <= Model.BlockCount && i <= kBlockMax; ++i)
        blocks.push_back(Model.Blocks[static_cast<size_t>(i)]);
    return blocks;
}

void MapEditor::ReplaceShownBlocks(const BlockList& blocks)
{
    if (FilePath.empty() || !screenShown_ || screenUnreadable_) return;
    const int count = static_cast<int>(std::min<size_t>(blocks.size(), kBlockMax));
    Model.BlockCount = static_cast<int16_t>(count);
    for (int i = 1; i <= count; ++i)
        Model.Blocks[static_cast<size_t>(i)] = blocks[static_cast<size_t>(i - 1)];
    // Drawn again whole over the screen's floor and border, in list order as when read.
    BitBlt(AREA, 0, 0, svPic[0].Width(), svPic[0].Height(), svPic[0], 0, 0, Rop::SRCCOPY);
    for (int i = 1; i <= count; ++i) DrawBlock(Model, pic, static_cast<int16_t>(i), AREA);
    dirty_ = true;
    SaveUnderCursor();
    DrawCursorBlock();
    host_.Refresh(AREA);
}

void MapEditor::TransformShown(ScreenTransform t)
{
    if (FilePath.empty() || !screenShown_) return;
    if (screenUnreadable_) {
        host_.Beep();
        return;
    }
    ReplaceShownBlocks(TransformBlocks(ShownBlocks(), Model.BlockTypes, t));
}

void MapEditor::Reload(int16_t pos)
{
    std::string error;
    if (LoadStageFile(Model, FilePath, &error) == kStageRejected) {
        host_.MessageBox(error);
        return;
    }
    addedUnsaved_.clear();
    dirty_ = false;
    screenShown_ = false;
    if (Model.ScreenCount >= 0) {
        ShowScreen(
            static_cast<int16_t>(std::clamp<int>(pos, 0, std::min<int>(Model.ScreenCount, kScreenMax))));
    } else {
        AREA.Fill(kAreaColour);
        host_.Refresh(AREA);
    }
    PublishMapNames();
}

bool MapEditor::SettleUnsaved()
{
    if (!ConfirmDiscard(true)) return false;
    // Discarded: the file's own list and blocks come back before the list changes.
    if (HasUnsavedChanges(true)) Reload(Model.CurScreen);
    return screenShown_;
}

bool MapEditor::CommitListChange(const ProfileChange& change, int16_t pos)
{
    std::string error;
    if (!ChangeProfile(FilePath, change, &error)) {
        host_.MessageBox(error.empty() ? FilePath + ": 保存できませんでした。" : error);
        return false;
    }
    Reload(pos);
    host_.FileWritten();
    return true;
}

bool MapEditor::AskScreenName(const std::string& prompt, std::string& name, int except)
{
    if (!host_.InputBox(prompt, name) || name.empty()) return false;
    std::string why = CheckScreenName(name, except);
    // A section of that name that no list entry names would be taken over.
    const bool own = except >= 0 && SameAsciiNoCase(name, Model.ScreenNames[static_cast<size_t>(except)]);
    if (why.empty() && !own && ProfileHasSection(FilePath, name))
        why = "マップ名「" + name + "」のセクションはファイルにすでにあります。";
    if (!why.empty()) {
        host_.MessageBox(why);
        return false;
    }
    return true;
}

namespace {

// Whether another entry of the list names the same section as entry pos.
bool SectionShared(const StageModel& m, int pos)
{
    for (int i = 0; i <= m.ScreenCount && i <= kScreenMax; ++i) {
        if (i != pos &&
            SameAsciiNoCase(m.ScreenNames[static_cast<size_t>(i)], m.ScreenNames[static_cast<size_t>(pos)]))
            return true;
    }
    return false;
}

}  // namespace

void MapEditor::RenameScreen()
{
    if (FilePath.empty() || !screenShown_ || !SettleUnsaved()) return;
    const int16_t pos = Model.CurScreen;
    const std::string old = Model.ScreenNames[static_cast<size_t>(pos)];
    std::string name;
    if (!AskScreenName("新しいマップ名を入力してください。", name, pos) || name == old) return;
    ProfileChange c;
    if (SectionShared(Model, pos) || !ProfileHasSection(FilePath, old)) {
        // The old section stays for the other entry that names it; the new one gets the blocks.
        AppendSectionWrites(c.Writes, name, ShownBlocks());
    } else {
        c.RenameSections.push_back({old, name});
    }
    c.Writes.push_back({"Screen", Key3(pos), name});
    CommitListChange(c, pos);
}

void MapEditor::DeleteScreen()
{
    if (FilePath.empty() || !screenShown_ || !SettleUnsaved()) return;
    const int16_t last = Model.ScreenCount;
    if (last <= 0) {
        host_.MessageBox("マップが1つしかないため削除できません。");
        return;
    }
    const int16_t pos = Model.CurScreen;
    const std::string name = Model.ScreenNames[static_cast<size_t>(pos)];
    const bool shared = SectionShared(Model, pos);
    std::vector<std::string> buttons = {"削除"};
    if (!shared) buttons.push_back("リストからだけ外す");
    buttons.push_back("キャンセル");
    const int answer =
        host_.Choose("マップ「" + name + "」を削除しますか？" +
                         (shared ? "" : "\n「リストからだけ外す」ではブロックがファイルに残ります。"),
                     buttons);
    if (answer < 0 || answer + 1 == static_cast<int>(buttons.size())) return;
    ProfileChange c;
    if (!shared && answer == 0) c.RemoveSections.push_back(name);
    for (int i = pos; i < last; ++i)
        c.Writes.push_back({"Screen", Key3(i), Model.ScreenNames[static_cast<size_t>(i + 1)]});
    c.Writes.push_back({"Screen", "Count", std::to_string(last - 1)});
    c.RemoveKeys.push_back({"Screen", Key3(last)});
    CommitListChange(c, std::min<int16_t>(pos, static_cast<int16_t>(last - 1)));
}

void MapEditor::DuplicateScreen()
{
    if (FilePath.empty() || !screenShown_) return;
    if (Model.ScreenCount >= kScreenMax) {
        host_.MessageBox("マップは" + std::to_string(kScreenMax + 1) +
                         "個までです。これ以上追加できません。");
        return;
    }
    if (!SettleUnsaved()) return;
    const int16_t pos = Model.CurScreen;
    const int16_t last = Model.ScreenCount;
    std::string name;
    if (!AskScreenName("複製するマップの名前を入力してください。", name, -1)) return;
    ProfileChange c;
    // The copy comes right after the original; the entries after it move down by one.
    for (int i = last; i > pos; --i)
        c.Writes.push_back({"Screen", Key3(i + 1), Model.ScreenNames[static_cast<size_t>(i)]});
    c.Writes.push_back({"Screen", Key3(pos + 1), name});
    c.Writes.push_back({"Screen", "Count", std::to_string(last + 1)});
    AppendSectionWrites(c.Writes, name, ShownBlocks());
    CommitListChange(c, static_cast<int16_t>(pos + 1));
}

void MapEditor::MoveScreen(int delta)
{
    if (FilePath.empty() || !screenShown_) return;
    const int target = Model.CurScreen + delta;
    if (target < 0 || target > Model.ScreenCount || !SettleUnsaved()) return;
    const int16_t pos = Model.CurScreen;
    if (target > Model.ScreenCount) return;
    ProfileChange c;
    c.Writes.push_back({"Screen", Key3(pos), Model.ScreenNames[static_cast<size_t>(target)]});
    c.Writes.push_back({"Screen", Key3(target), Model.ScreenNames[static_cast<size_t>(pos)]});
    CommitListChange(c, static_cast<int16_t>(target));
}

std::vector<MapEditor::CheckLine> MapEditor::CheckOpenFile() const
{
    std::vector<CheckLine> lines;
    if (FilePath.empty()) return lines;
    std::vector<std::string> text;
    std::vector<CheckPlace> places;
    CheckStageProblems(FilePath, text, &places);
    for (size_t i = 0; i < text.size(); ++i)
        lines.push_back({text[i], i < places.size() ? places[i] : CheckPlace{}});
    return lines;
}

void MapEditor::GoToProblem(const CheckPlace& place)
{
    if (FilePath.empty() || place.Screen < 0 || place.Screen > Model.ScreenCount) return;
    if (place.Screen != Model.CurScreen || !screenShown_) MapName_Click(place.Screen);
    if (Model.CurScreen != place.Screen || !screenShown_ || place.Col < 0) return;
    MoveCursorTo(place.Col, place.Row);
}

void MapEditor::MoveCursorTo(int16_t col, int16_t row)
{
    RestoreUnderCursor();
    CursorCol = std::clamp<int16_t>(col, 0, 29);
    CursorRow = std::clamp<int16_t>(row, 0, 27);
    SaveUnderCursor();
    DrawCursorBlock();
    host_.Refresh(AREA);
}

}  // namespace qx
