#include "editor/MapEditor.h"

#include "common/Ascii.h"
#include "common/Func.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/Profile.h"
#include "common/StageLoader.h"
#include "editor/TestPlay.h"
#include "game/render/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace qx {

namespace {

constexpr int kPaletteWidth = 137;
constexpr int16_t kLastCol = 28;  // cursor columns stop before the right border
constexpr int16_t kLastRow = 20;  // rows 20..27 stay free for the bar
constexpr int16_t kFirstCell = 2;

int16_t ToInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// The mean of a and b per channel, rounded down; a colour blended with itself stays.
uint32_t Blend(uint32_t a, uint32_t b) { return (a & b) + (((a ^ b) & 0xFEFEFE) >> 1); }

}  // namespace

const std::vector<Rect>& OutOfPlayRects()
{
    static const std::vector<Rect> kRects{
        {0, 0, 32, 440}, {448, 0, 32, 440}, {32, 0, 416, 32}, {32, 360, 416, 80}};
    return kRects;
}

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
    // The chosen type is framed: black outside, white inside, seen on any block colour.
    if (CurBlockType >= 0 && CurBlockType < count) {
        const SpriteDef& d = Model.BlockTypes[CurBlockType];
        const int fx = CInt16(Palette[CurBlockType].X), fy = CInt16(Palette[CurBlockType].Y);
        const int w = std::min<int>(d.Width, kPaletteWidth), h = d.Height;
        for (int ring = 0; ring < 2 && w > 2 * ring && h > 2 * ring; ++ring) {
            const uint32_t c = ring == 0 ? 0x000000 : 0xFFFFFF;
            const int x0 = fx + ring, y0 = fy + ring, x1 = fx + w - 1 - ring, y1 = fy + h - 1 - ring;
            for (int px = x0; px <= x1; ++px) {
                for (int py : {y0, y1}) {
                    if (px >= 0 && px < ScoreBord.Width() && py >= 0 && py < ScoreBord.Height())
                        ScoreBord.Bits()[py * ScoreBord.Width() + px] = c;
                }
            }
            for (int py = y0; py <= y1; ++py) {
                for (int px : {x0, x1}) {
                    if (px >= 0 && px < ScoreBord.Width() && py >= 0 && py < ScoreBord.Height())
                        ScoreBord.Bits()[py * ScoreBord.Width() + px] = c;
                }
            }
        }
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
    const SpriteDef& d = ChosenType();
    if (d.Width <= 0 || d.Height <= 0) return;
    Surface sprite(d.Width, d.Height);
    BitBlt(sprite, 0, 0, d.Width, d.Height, AREA, CursorX(), CursorY(), Rop::SRCCOPY);
    MaskedDraw(sprite, pic, d, 0, 0, 0);
    for (int y = 0; y < d.Height; ++y) {
        const int ay = CursorY() + y;
        if (ay < 0 || ay >= AREA.Height()) continue;
        for (int x = 0; x < d.Width; ++x) {
            const int ax = CursorX() + x;
            if (ax < 0 || ax >= AREA.Width()) continue;
            uint32_t& under = AREA.Bits()[ay * AREA.Width() + ax];
            const bool edge = x == 0 || y == 0 || x == d.Width - 1 || y == d.Height - 1;
            // A dashed outline marks it even over a block of its own type.
            under = edge ? (((x + y) / 2) % 2 ? 0xFFFFFFu : 0x000000u) : Blend(under, sprite.Pixel(x, y));
        }
    }
    AREA.MarkDrawn(Rect{CursorX(), CursorY(), d.Width, d.Height});
}

void MapEditor::HideCursor()
{
    if (!cursorShown_) return;
    RestoreUnderCursor();
    cursorShown_ = false;
}

void MapEditor::ShowCursor()
{
    SaveUnderCursor();
    DrawCursorBlock();
    cursorShown_ = true;
}

void MapEditor::Refuse()
{
    if (inMove_) {
        refusedInMove_ = true;
    } else {
        host_.Beep();
    }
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
            Refuse();
            return;
        }
    }
    // No slot left, or a type this file does not define: nothing to place.
    if (Model.BlockCount >= kBlockMax || Model.BlockCount < 0 || CurBlockType >= Model.BlockTypeCount ||
        !ValidBlockType(CurBlockType)) {
        Refuse();
        return;
    }
    const BlockList before = ShownBlocks();
    const bool withCursor = cursorShown_;
    HideCursor();
    ++Model.BlockCount;
    BlockCell& cell = Model.Blocks[Model.BlockCount];
    cell.X = static_cast<float>(x);
    cell.Y = static_cast<float>(y);
    cell.Type = CurBlockType;
    cell.Hits = d.Hits();
    DrawBlock(Model, pic, Model.BlockCount, AREA);
    if (withCursor) ShowCursor();
    host_.Refresh(AREA);
    RecordEdit(before);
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
    const BlockList before = ShownBlocks();
    const bool withCursor = cursorShown_;
    HideCursor();
    EraseBlock(Model, svPic[0], static_cast<int16_t>(found), AREA);
    const BlockCell gone = Model.Blocks[found];
    // Close the gap so that the next save numbers the blocks 1.. without holes.
    for (int j = found; j < Model.BlockCount; ++j) Model.Blocks[j] = Model.Blocks[j + 1];
    --Model.BlockCount;
    RedrawBlocksUnder(gone);
    if (withCursor) ShowCursor();
    host_.Refresh(AREA);
    RecordEdit(before);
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

void MapEditor::CursorToPoint(float X, float Y)
{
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
}

void MapEditor::AREA_MouseMove(int16_t button, int16_t, float X, float Y)
{
    if (FilePath.empty() || !screenShown_) return;
    pointerOnMap_ = true;
    // A release the map never saw (a dialog took the pointer) ends the drag.
    if (dragButton_ != 0 && (button & dragButton_) == 0) AREA_MouseUp(dragButton_, 0, X, Y);
    const int16_t fromCol = CursorCol, fromRow = CursorRow;
    const bool wasShown = cursorShown_;
    HideCursor();
    CursorToPoint(X, Y);
    const int16_t toCol = CursorCol, toRow = CursorRow;
    if (dragButton_ != 0 && wasShown && (toCol != fromCol || toRow != fromRow)) {
        // Every cell on the way counts, also those a quick move jumps over.
        ShowCursor();
        inMove_ = true;
        refusedInMove_ = false;
        const int steps = std::max(std::abs(toCol - fromCol), std::abs(toRow - fromRow));
        for (int i = 1; i <= steps; ++i) {
            // The nearest cell to the straight way, halves away from the start.
            auto along = [&](int from, int to) {
                const int d = to - from;
                return ToInt16(from + IDiv(2 * d * i + (d >= 0 ? steps : -steps), 2 * steps));
            };
            const int16_t col = along(fromCol, toCol), row = along(fromRow, toRow);
            HideCursor();
            CursorCol = col;
            CursorRow = row;
            ShowCursor();
            if (dragButton_ == kLeftButton) {
                PlaceBlock();
            } else {
                RemoveBlock();
            }
        }
        inMove_ = false;
        if (refusedInMove_) host_.Beep();
        host_.Refresh(AREA);
    } else {
        ShowCursor();
        host_.Refresh(AREA);
    }
    host_.StatusChanged();
}

void MapEditor::AREA_MouseLeave()
{
    pointerOnMap_ = false;
    if (!cursorShown_) return;
    HideCursor();
    host_.Refresh(AREA);
    host_.StatusChanged();
}

void MapEditor::AREA_MouseDown(int16_t button, int16_t, float X, float Y)
{
    if (FilePath.empty() || !screenShown_) return;
    if (button == kMiddleButton) {
        // The block drawn on top at the pointer: the last in the list that covers it.
        const int px = CInt32(X), py = CInt32(Y);
        for (int e = std::min<int>(Model.BlockCount, kBlockMax); e >= 1; --e) {
            const BlockCell& b = Model.Blocks[e];
            if (!ValidBlockType(b.Type)) continue;
            const SpriteDef& d = Model.BlockTypes[b.Type];
            const int bx = CInt32(b.X), by = CInt32(b.Y);
            if (bx <= px && px < bx + d.Width && by <= py && py < by + d.Height) {
                ChooseBlockType(b.Type);
                return;
            }
        }
        return;
    }
    if (button != kLeftButton && button != kRightButton) return;
    // One press, and the cells its drag enters, are one undo step.
    dragButton_ = button;
    BeginStep();
    // The press acts on the cell of the last pointer move, not on its own position.
    if (button == kLeftButton) {
        PlaceBlock();
    } else {
        RemoveBlock();
    }
}

void MapEditor::AREA_MouseUp(int16_t button, int16_t, float, float)
{
    if (dragButton_ == 0 || button != dragButton_) return;
    dragButton_ = 0;
    EndStep();
}

void MapEditor::DeleteAtCursor()
{
    if (FilePath.empty() || !screenShown_ || !cursorShown_) return;
    RemoveBlock();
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
            ChooseBlockType(static_cast<int16_t>(i));
            return;
        }
    }
}

void MapEditor::ScoreBord_Wheel(int steps)
{
    const int count = std::min<int>(Model.BlockTypeCount, kBlockTypeMax + 1);
    if (count <= 0 || steps == 0) return;
    ChooseBlockType(static_cast<int16_t>(std::clamp(CurBlockType + steps, 0, count - 1)));
}

bool MapEditor::ChooseBlockType(int16_t type)
{
    if (type < 0 || type >= std::min<int>(Model.BlockTypeCount, kBlockTypeMax + 1)) return false;
    if (type == CurBlockType) return true;
    const bool withCursor = cursorShown_;
    HideCursor();
    CurBlockType = type;
    LayoutPalette();
    if (withCursor) {
        // The new type's size may keep the cursor in other cells.
        CursorToPoint(static_cast<float>(CursorX()), static_cast<float>(CursorY()));
        ShowCursor();
        host_.Refresh(AREA);
    }
    host_.StatusChanged();
    return true;
}

void MapEditor::BTN_Click(int16_t index)
{
    switch (index) {
        case 0: {
            std::string path = host_.ChooseStageFile(DialogFolder(false));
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
        case kBtnTestPlay:
            TestPlay();
            break;
        case kBtnUndo:
            Undo();
            break;
        case kBtnRedo:
            Redo();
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
    history_.Clear();
    dragButton_ = 0;
    grouping_ = false;
    CurBlockType = 0;
    // The sheet is always taken relative to the stage file's folder; a sheet that cannot
    // be loaded is skipped and pic keeps the one it had.
    // A file without a sheet of its own is drawn by the game from its built-in sheet, so
    // the editor shows it from that sheet too rather than from its small start-up picture.
    if (Model.ImageFile == kNoDataSheet && NoDataSheet.Width() > 0) {
        pic = NoDataSheet;
    } else {
        LoadSheetPicture(FolderOf(path) + Model.ImageFile, pic, reader_,
                         [](const std::string&, const std::string&) {});
    }
    LayoutPalette();
    addedUnsaved_.clear();
    dirty_ = false;
    screenShown_ = false;
    cursorShown_ = false;
    if (Model.ScreenCount >= 0) {
        ShowScreen(0);
    } else {
        // A file without stages shows no map: nothing of the last file's may stay in view.
        AREA.Fill(kAreaColour);
        host_.Refresh(AREA);
    }
    PublishMapNames();
    Changed();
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
    Changed();
}

void MapEditor::StepScreen(int delta)
{
    if (FilePath.empty() || !screenShown_) return;
    const int pos = Model.CurScreen + delta;
    if (pos < 0 || pos > std::min<int>(Model.ScreenCount, kScreenMax)) return;
    MapName_Click(static_cast<int16_t>(pos));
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
    dragButton_ = 0;
    grouping_ = false;
    CursorCol = 0;
    CursorRow = 0;
    cursorShown_ = false;
    SaveUnderCursor();
    // Read from the file: the screen's history goes on from its saved position.
    Shown().Reloaded(ShownBlocks());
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
        if (AsciiEqualNoCase(name, fixed)) return "マップ名" + quoted + "はファイルの設定に使われています。";
    }
    for (int i = 0; i <= Model.ScreenCount && i <= kScreenMax; ++i) {
        if (i != except && AsciiEqualNoCase(name, Model.ScreenNames[i]))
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
        host_.MessageBox("マップは" + std::to_string(kScreenMax + 1) +
                         "個までです。これ以上追加できません。");
        return;
    }
    const std::string prompt = "マップ名を入力してください。";
    std::string name;
    std::string why;
    // A refused name comes back in the box with the reason above it, to be corrected.
    for (;;) {
        if (!host_.InputBox(why.empty() ? prompt : why + "\n" + prompt, name) || name.empty()) return;
        why = CheckScreenName(name);
        if (why.empty()) break;
    }
    if (!ConfirmDiscard(false)) return;
    int16_t pos = static_cast<int16_t>(std::max<int>(Model.ScreenCount, -1) + 1);
    Model.ScreenCount = pos;
    Model.ScreenNames[pos] = name;
    addedUnsaved_.push_back(pos);
    ShowScreen(pos);
    PublishMapNames();
    Changed();
}

std::vector<ProfileWrite> MapEditor::ScreenWrites() const
{
    std::vector<int16_t> also;
    for (int16_t p : addedUnsaved_) {
        if (p != Model.CurScreen) also.push_back(p);
    }
    return StageScreenWrites(Model, also);
}

bool MapEditor::SaveStageScreen(const std::string& path)
{
    if (path.empty() || !screenShown_) return false;
    if (screenUnreadable_) {
        // Saving what is shown would replace the blocks in the file that could not be read.
        host_.MessageBox(
            "マップ「" + Model.ScreenNames[Model.CurScreen] +
            "」はファイルから読み込めなかったため、保存しません。ファイルの内容はそのままです。");
        return false;
    }
    std::string error;
    if (!WriteProfileStrings(path, ScreenWrites(), &error)) {
        host_.MessageBox(error.empty() ? path + ": 保存できませんでした。" : error);
        return false;
    }
    Shown().MarkSaved();
    // A drag still held goes on as a new step, after the saved one.
    groupRecorded_ = false;
    addedUnsaved_.clear();
    Changed();
    host_.Saved();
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
    std::string t = "[Setting]" + eol + "Name=" + setName + eol + "ImageFile=" + kNoDataSheet + eol + eol;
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

std::string MapEditor::DialogFolder(bool forNewFile) const
{
    if (!FilePath.empty()) return FolderOf(FilePath);
    if (UserStageFolder.empty()) return "";
    if (forNewFile) return EnsureFolder(UserStageFolder) ? UserStageFolder : "";
    std::error_code ec;
    if (std::filesystem::is_directory(UserStageFolder, ec)) return UserStageFolder;
    return DataFolder;
}

void MapEditor::NewStageFile()
{
    const std::string path = host_.ChooseNewStageFile(DialogFolder(true));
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

void MapEditor::TransformShown(ScreenTransform t)
{
    if (FilePath.empty() || !screenShown_) return;
    if (screenUnreadable_) {
        host_.Beep();
        return;
    }
    // One step of its own, also while a drag is held: the drag's later cells start another.
    const bool grouping = grouping_;
    grouping_ = false;
    ApplyScreenEdit(TransformBlocks(ShownBlocks(), Model.BlockTypes, t));
    grouping_ = grouping;
    groupRecorded_ = false;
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

bool MapEditor::CommitListChange(const ProfileChange& change, int16_t pos, const std::vector<int>& renumber)
{
    std::string error;
    if (!ChangeProfile(FilePath, change, &error)) {
        host_.MessageBox(error.empty() ? FilePath + ": 保存できませんでした。" : error);
        return false;
    }
    // Each screen keeps its undo steps at its new place.
    history_.Renumber(renumber);
    Reload(pos);
    host_.FileWritten();
    return true;
}

bool MapEditor::AskScreenName(const std::string& prompt, std::string& name, int except)
{
    if (!host_.InputBox(prompt, name) || name.empty()) return false;
    std::string why = CheckScreenName(name, except);
    // A section of that name that no list entry names would be taken over.
    const bool own = except >= 0 && AsciiEqualNoCase(name, Model.ScreenNames[static_cast<size_t>(except)]);
    if (why.empty() && !own && ProfileHasSection(FilePath, name))
        why = "マップ名「" + name + "」のセクションはファイルにすでにあります。";
    if (!why.empty()) {
        host_.MessageBox(why);
        return false;
    }
    return true;
}

namespace {

// Where each of the screens 0..last goes.
template <typename To>
std::vector<int> ListOrder(int last, To to)
{
    std::vector<int> order;
    for (int i = 0; i <= last && i <= kScreenMax; ++i) order.push_back(to(i));
    return order;
}

// Whether another entry of the list names the same section as entry pos.
bool SectionShared(const StageModel& m, int pos)
{
    for (int i = 0; i <= m.ScreenCount && i <= kScreenMax; ++i) {
        if (i != pos &&
            AsciiEqualNoCase(m.ScreenNames[static_cast<size_t>(i)], m.ScreenNames[static_cast<size_t>(pos)]))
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
    CommitListChange(c, pos, ListOrder(Model.ScreenCount, [](int i) { return i; }));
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
    CommitListChange(c, std::min<int16_t>(pos, static_cast<int16_t>(last - 1)), ListOrder(last, [pos](int i) {
                         return i < pos ? i : i == pos ? -1 : i - 1;
                     }));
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
    // The copy comes right after the screen it copies; the entries after it move down by one.
    for (int i = last; i > pos; --i)
        c.Writes.push_back({"Screen", Key3(i + 1), Model.ScreenNames[static_cast<size_t>(i)]});
    c.Writes.push_back({"Screen", Key3(pos + 1), name});
    c.Writes.push_back({"Screen", "Count", std::to_string(last + 1)});
    AppendSectionWrites(c.Writes, name, ShownBlocks());
    // The copy starts without steps: it was never edited.
    CommitListChange(c, static_cast<int16_t>(pos + 1),
                     ListOrder(last, [pos](int i) { return i <= pos ? i : i + 1; }));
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
    CommitListChange(c, static_cast<int16_t>(target), ListOrder(Model.ScreenCount, [pos, target](int i) {
                         return i == pos ? target : i == target ? pos : i;
                     }));
}

std::vector<MapEditor::CheckLine> MapEditor::CheckOpenFile() const
{
    std::vector<CheckLine> lines;
    if (FilePath.empty()) return lines;
    std::vector<std::string> text;
    std::vector<CheckPlace> places;
    const SheetPictureCheck picture = [this](const std::string& file, std::string& why) {
        return SheetPictureUsable(file, reader_, why);
    };
    CheckStageProblems(FilePath, picture, text, &places);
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
    HideCursor();
    CursorCol = std::clamp<int16_t>(col, 0, 29);
    CursorRow = std::clamp<int16_t>(row, 0, 27);
    ShowCursor();
    host_.Refresh(AREA);
    host_.StatusChanged();
}

BlockList MapEditor::ShownBlocks() const
{
    const int n = std::clamp<int>(Model.BlockCount, 0, kBlockMax);
    return BlockList(Model.Blocks.begin() + 1, Model.Blocks.begin() + 1 + n);
}

void MapEditor::SetShownBlocks(const BlockList& blocks)
{
    Model.BlockCount = static_cast<int16_t>(blocks.size());
    std::copy(blocks.begin(), blocks.end(), Model.Blocks.begin() + 1);
}

void MapEditor::RedrawMap()
{
    const bool withCursor = cursorShown_;
    cursorShown_ = false;
    BitBlt(AREA, 0, 0, svPic[0].Width(), svPic[0].Height(), svPic[0], 0, 0, Rop::SRCCOPY);
    for (int e = 1; e <= Model.BlockCount && e <= kBlockMax; ++e)
        DrawBlock(Model, pic, static_cast<int16_t>(e), AREA);
    if (withCursor) ShowCursor();
    host_.Refresh(AREA);
}

void MapEditor::BeginStep()
{
    grouping_ = true;
    groupRecorded_ = false;
}

void MapEditor::EndStep()
{
    grouping_ = false;
    groupRecorded_ = false;
}

void MapEditor::RecordEdit(const BlockList& before)
{
    const BlockList after = ShownBlocks();
    if (before == after) return;
    if (grouping_ && groupRecorded_) {
        Shown().Amend(before, after);
    } else {
        Shown().Record(before, after);
        groupRecorded_ = grouping_;
    }
    Changed();
}

bool MapEditor::ApplyScreenEdit(const BlockList& blocks)
{
    if (FilePath.empty() || !screenShown_ || blocks.size() > static_cast<size_t>(kBlockMax)) return false;
    const int types = std::min<int>(Model.BlockTypeCount, kBlockTypeMax + 1);
    for (const BlockCell& b : blocks) {
        if (b.Type < 0 || b.Type >= types) return false;
    }
    const BlockList before = ShownBlocks();
    SetShownBlocks(blocks);
    RedrawMap();
    RecordEdit(before);
    return true;
}

bool MapEditor::CanUndo() { return screenShown_ && Shown().CanUndo(); }

bool MapEditor::CanRedo() { return screenShown_ && Shown().CanRedo(); }

void MapEditor::Undo()
{
    if (FilePath.empty() || !screenShown_) return;
    ShowFromHistory(Shown().Undo());
}

void MapEditor::Redo()
{
    if (FilePath.empty() || !screenShown_) return;
    ShowFromHistory(Shown().Redo());
}

void MapEditor::ShowFromHistory(const BlockList* blocks)
{
    if (!blocks) return;
    // Edits of a drag still held after this start a new step.
    groupRecorded_ = false;
    SetShownBlocks(*blocks);
    RedrawMap();
    Changed();
}

void MapEditor::Changed()
{
    dirty_ = screenShown_ && !Shown().AtSaved();
    host_.SetCaption(CaptionText());
    host_.StatusChanged();
}

std::string MapEditor::CaptionText() const
{
    if (FilePath.empty()) return "Quarrix";
    return HasUnsavedChanges(true) ? FilePath + " *" : FilePath;
}

std::vector<std::string> MapEditor::StatusLines() const
{
    std::vector<std::string> lines;
    if (FilePath.empty()) return lines;
    if (screenShown_ && cursorShown_ && pointerOnMap_) {
        lines.push_back("位置 (" + std::to_string(CursorCol) + ", " + std::to_string(CursorRow) + ")");
    } else {
        lines.push_back("位置 -");
    }
    const SpriteDef& d = ChosenType();
    lines.push_back("種類 " + std::to_string(CurBlockType) + ": " + std::to_string(d.Points()) + "点 " +
                    std::to_string(d.Hits()) + "回");
    if (screenShown_) {
        // The game clears a screen when as many blocks broke as it started with.
        const int n = std::clamp<int>(Model.BlockCount, 0, kBlockMax);
        lines.push_back("ブロック " + std::to_string(n) + " / 壊す " + std::to_string(n));
    }
    return lines;
}

void MapEditor::TestPlay()
{
    if (FilePath.empty() || !screenShown_) {
        host_.MessageBox("テストプレイするマップがありません。ファイルを読み込んでください。");
        return;
    }
    const std::string& name = Model.ScreenNames[Model.CurScreen];
    if (screenUnreadable_) {
        host_.MessageBox("マップ「" + name +
                         "」はファイルから読み込めなかったため、テストプレイできません。");
        return;
    }
    if (Model.BlockCount <= 0) {
        // The game would call it cleared in its first frame.
        host_.MessageBox("マップ「" + name + "」にはブロックがないため、テストプレイできません。");
        return;
    }
    const std::string game = FindGameProgram(GameFolder);
    if (game.empty()) {
        host_.MessageBox("ゲーム本体 Quarx が見つからないため、テストプレイできません。\n" +
                         WithBackslash(GameFolder) + "Quarx に置いてください。");
        return;
    }
    // Screens added since the last save are listed in the copy too, so the game finds
    // the shown one.
    std::string error;
    const std::string copy = WriteTestPlayCopy(FilePath, ScreenWrites(), error);
    if (copy.empty()) {
        host_.MessageBox("テストプレイ用のファイルを作れませんでした。\n" + error);
        return;
    }
    if (!host_.StartTestPlay(game, copy, Model.CurScreen, FolderOf(FilePath), error)) {
        std::remove(copy.c_str());
        host_.MessageBox("ゲームを起動できませんでした。\n" + error);
    }
}

}  // namespace qx
