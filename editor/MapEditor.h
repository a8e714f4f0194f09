#pragma once
// The stage editor's state and operations: the map area, the block palette, the cursor
// block, and opening, choosing, adding and saving screens. No window code: dialogs, the
// beep and presenting go through EditorHost.

#include "common/Func.h"
#include "common/Random.h"
#include "common/StageModel.h"
#include "common/StageCheck.h"
#include "editor/EditorHost.h"
#include "editor/Transforms.h"
#include "game/render/SheetPicture.h"
#include "game/render/Surface.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {

struct PaletteSlot {
    float X = 0;
    float Y = 0;
    int16_t Type = 0;
};

// Mouse button values as the handlers receive them.
constexpr int16_t kLeftButton = 1;
constexpr int16_t kRightButton = 2;

constexpr uint32_t kPaletteColour = 0xFFFF80;  // RGB 255, 255, 128
constexpr uint32_t kAreaColour = 0xFFFFFF;     // the system window colour

class MapEditor {
public:
    MapEditor(EditorHost& host, PictureReader& reader);

    // Editor state.
    std::string FilePath;
    int16_t CurBlockType = 0;
    std::array<PaletteSlot, kBlockTypeMax + 1> Palette{};
    int16_t CursorCol = 0;
    int16_t CursorRow = 0;
    StageModel Model;
    Random Rnd;

    // Surfaces: AREA and ScoreBord are shown, the others hidden.
    Surface AREA{480, 440, kAreaColour};
    Surface ScoreBord{137, 305, kPaletteColour};
    Surface pic{192, 224};
    std::array<Surface, 2> svPic{Surface{480, 440}, Surface{482, 441}};
    // The sheet the game draws a file with when it names none ("*NoData*"). Set by the
    // window; when empty such a file keeps the sheet in pic.
    Surface NoDataSheet;

    // Painting and palette.
    void DrawMapBackground();
    void LayoutPalette();
    void DrawBlockList(int32_t x, int32_t y, int16_t slot, Surface& target);
    void SaveUnderCursor();
    void RestoreUnderCursor();
    void DrawCursorBlock();
    void PlaceBlock();
    void RemoveBlock();

    // Event handlers (X, Y in pixels of the control).
    void AREA_MouseMove(int16_t button, int16_t shift, float X, float Y);
    void AREA_MouseDown(int16_t button, int16_t shift, float X, float Y);
    void ScoreBord_MouseDown(int16_t button, int16_t shift, float X, float Y);
    // 0: open a file; 1: save the shown screen; 2: add a screen; others: nothing.
    void BTN_Click(int16_t index);
    // The user picked list position pos (asks first when the shown screen has changes).
    void MapName_Click(int16_t pos);

    // Loads the stage file at path and shows its screen 0. False (nothing changed, the
    // user told why) when the file breaks the model's bounds.
    bool OpenStageFile(const std::string& path);
    // Asks for a name and appends a new screen; refuses bad names with a message.
    void AddScreen();
    // Writes the shown screen (and the list entries of added screens) to path in one
    // write. False, with a message and the file unchanged, when the write fails.
    bool SaveStageScreen(const std::string& path);

    // Why a name cannot be a new screen's name, or "" when it can. The list entry at except
    // (a screen being renamed) does not count as taken.
    std::string CheckScreenName(const std::string& name, int except = -1) const;

    // "新規": asks for a file and a set name, writes a playable set with one empty screen
    // (the default stage file's types and tiles, the built-in sheet) and opens it.
    void NewStageFile();
    // The complete text of a new set: defaults' types and tiles, ImageFile "*NoData*", the set
    // name, and one empty screen named screenName.
    static std::string NewSetText(const StageModel& defaults, const std::string& setName,
                                  const std::string& screenName);
    // Why a text cannot be a set name, or "" when it can.
    static std::string CheckSetName(const std::string& name);
    // Where "新規" takes the types and tiles from.
    std::string DefaultStageFile;

    // "セット設定": asks about unsaved changes, lets the user edit the set's properties and
    // writes them as one change of the file, then shows the file again with them.
    void EditSetProperties();
    // Writes the form: only its changed columns. False (with a message) when it cannot.
    bool WriteSetForm(const SetForm& form);

    // The stage list, on the shown screen. Each asks about unsaved changes first and writes
    // the file at once, renumbering the "Screen" list without holes.
    void RenameScreen();
    void DeleteScreen();
    void DuplicateScreen();
    void MoveScreen(int delta);

    // The shown screen's blocks, and one change that replaces them: redrawn, marked unsaved.
    BlockList ShownBlocks() const;
    void ReplaceShownBlocks(const BlockList& blocks);
    // A whole-screen transform of the shown screen, through ReplaceShownBlocks.
    void TransformShown(ScreenTransform t);

    // The problems `qxstage check` reports for the open file, with their places.
    struct CheckLine {
        std::string Text;
        CheckPlace Place;
    };
    std::vector<CheckLine> CheckOpenFile() const;
    // Shows the problem's screen (asking about unsaved changes) and puts the cursor on its cell.
    void GoToProblem(const CheckPlace& place);
    // Changes that a screen switch (includeList false) or a file switch or closing
    // (includeList true) would lose.
    bool HasUnsavedChanges(bool includeList) const;
    // Asks save/discard/cancel when there is something to lose; true to go on.
    bool ConfirmDiscard(bool includeList);
    // Called before the window closes; false keeps it open.
    bool QueryClose() { return ConfirmDiscard(true); }
    bool ScreenShown() const { return screenShown_; }

private:
    void ShowScreen(int16_t pos);
    // Asks about unsaved changes; when the user discards them, the file's state comes back.
    bool SettleUnsaved();
    // Reloads the open file and shows position pos (or the nearest that exists).
    void Reload(int16_t pos);
    // Writes change, then reloads and shows pos. False (with a message, nothing written) on failure.
    bool CommitListChange(const ProfileChange& change, int16_t pos);
    // Asks for a screen name until one is usable; false when cancelled.
    bool AskScreenName(const std::string& prompt, std::string& name, int except);
    void MoveCursorTo(int16_t col, int16_t row);
    void PublishMapNames();
    const SpriteDef& ChosenType() const;
    // Draws the remaining blocks again inside the rectangle of a removed one.
    void RedrawBlocksUnder(const BlockCell& gone);
    int CursorX() const { return 16 * CursorCol; }
    int CursorY() const { return 16 * CursorRow; }

    EditorHost& host_;
    PictureReader& reader_;
    bool screenShown_ = false;
    bool dirty_ = false;
    bool screenUnreadable_ = false;  // the shown screen's section was refused on load
    std::vector<int16_t> addedUnsaved_;  // list positions whose "Screen" entry is not yet written
    int savedW_ = 0;                     // size of the rectangle held in svPic(1)
    int savedH_ = 0;
};

}  // namespace qx
