#pragma once
// The stage editor's state and operations: the map area, the block palette, the cursor
// block, and opening, choosing, adding and saving screens. No window code: dialogs, the
// beep and presenting go through EditorHost.

#include "common/Func.h"
#include "common/Random.h"
#include "common/StageModel.h"
#include "common/StageCheck.h"
#include "editor/EditorHost.h"
#include "editor/History.h"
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
constexpr int16_t kMiddleButton = 4;

// BTN indices.
enum : int16_t { kBtnOpen = 0, kBtnSave = 1, kBtnAdd = 2, kBtnTestPlay = 3, kBtnUndo = 4, kBtnRedo = 5 };

// The parts of the map where a block would be hidden under a wall or meet the bar
// (columns 0-1 and 28-29, rows 0-1, and from y 360 down). Placing there stays allowed.
const std::vector<Rect>& OutOfPlayRects();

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
    Surface AREA{kFieldWidth, kFieldHeight, kAreaColour};
    Surface ScoreBord{137, 305, kPaletteColour};
    Surface pic{192, 224};
    std::array<Surface, 2> svPic{Surface{kFieldWidth, kFieldHeight},
                                 Surface{kFieldWidth + 2, kFieldHeight + 1}};
    // The sheet the game draws a file with when it names none ("*NoData*"). Set by the
    // window; when empty such a file keeps the sheet in pic.
    Surface NoDataSheet;
    // Where test-play looks for the game program (the window sets the editor's own folder).
    std::string GameFolder;
    // Installed: the user's stage folder and the shared one holding the default stage file,
    // where the file dialogs start when no file is open. Empty when portable: the dialogs
    // then start in the working folder.
    std::string UserStageFolder;
    std::string DataFolder;
    // The folder a file dialog shows first: the open file's, else the user's stage folder
    // (made for a new file; for opening only when it exists, else the shared one).
    std::string DialogFolder(bool forNewFile) const;

    // Painting and palette.
    void DrawMapBackground();
    void LayoutPalette();
    void DrawBlockList(int32_t x, int32_t y, int16_t slot, Surface& target);
    void SaveUnderCursor();
    void RestoreUnderCursor();
    // Draws the chosen type half-blended with the map under it inside a dashed outline, so
    // it cannot be taken for a placed block.
    void DrawCursorBlock();
    bool CursorShown() const { return cursorShown_; }
    void PlaceBlock();
    void RemoveBlock();

    // Event handlers (X, Y in pixels of the control; button of a move: the buttons held).
    void AREA_MouseMove(int16_t button, int16_t shift, float X, float Y);
    // Left places, right removes (both go on while the button is held and the pointer
    // enters new cells: one drag is one undo step), middle picks the type of the block
    // under the pointer.
    void AREA_MouseDown(int16_t button, int16_t shift, float X, float Y);
    void AREA_MouseUp(int16_t button, int16_t shift, float X, float Y);
    // The pointer left the map: the cursor block goes.
    void AREA_MouseLeave();
    void ScoreBord_MouseDown(int16_t button, int16_t shift, float X, float Y);
    // The wheel over the palette: steps through the types (positive: towards the last).
    void ScoreBord_Wheel(int steps);
    // kBtnOpen, kBtnSave, kBtnAdd, kBtnTestPlay, kBtnUndo, kBtnRedo; others: nothing.
    void BTN_Click(int16_t index);
    // The user picked list position pos (asks first when the shown screen has changes).
    void MapName_Click(int16_t pos);
    // PageUp (-1) / PageDown (+1): the previous or next screen, asking first as above.
    void StepScreen(int delta);
    // Delete: removes the block under the cursor block, as a right click there does.
    void DeleteAtCursor();

    // Chooses a palette type (framed in the palette); false for a type the file lacks.
    bool ChooseBlockType(int16_t type);

    // Undo and redo of the shown screen's edits.
    bool CanUndo();
    bool CanRedo();
    void Undo();
    void Redo();
    // The shown screen's blocks, Blocks[1..BlockCount].
    BlockList ShownBlocks() const;
    // Replaces the shown screen's blocks (a command such as a flip, a shift or a clear):
    // one undo step, the map redrawn, the screen marked changed. False (nothing done) when
    // no screen is shown or the list has more than 840 blocks or a type the file lacks.
    bool ApplyScreenEdit(const BlockList& blocks);
    // Groups every edit until EndStep into one undo step (a drag does this).
    void BeginStep();
    void EndStep();

    // Test-play: writes a temporary copy of the file with the shown screen as it is on the
    // map and asks the window to run the game on it from that screen. Refuses with a
    // message when there is no screen to play or no game program.
    void TestPlay();

    // "path *" while saving would change the file.
    std::string CaptionText() const;
    // The status lines: the cell under the pointer, the chosen type, the block counts.
    std::vector<std::string> StatusLines() const;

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
    // the file at once, renumbering the "Screen" list without holes; each screen's undo
    // steps move with it (a deleted screen's go, a copy starts with none).
    void RenameScreen();
    void DeleteScreen();
    void DuplicateScreen();
    void MoveScreen(int delta);

    // A whole-screen transform of the shown screen: one undo step through ApplyScreenEdit.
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
    // Writes change, moves the screens' histories as renumber says (EditHistory::Renumber),
    // then reloads and shows pos. False (with a message, nothing written) on failure.
    bool CommitListChange(const ProfileChange& change, int16_t pos, const std::vector<int>& renumber);
    // Asks for a screen name until one is usable; false when cancelled.
    bool AskScreenName(const std::string& prompt, std::string& name, int except);
    void MoveCursorTo(int16_t col, int16_t row);
    void PublishMapNames();
    const SpriteDef& ChosenType() const;
    // Draws the remaining blocks again inside the rectangle of a removed one.
    void RedrawBlocksUnder(const BlockCell& gone);
    // The map from the clean background and the block list, with the cursor if shown.
    void RedrawMap();
    void HideCursor();
    void ShowCursor();
    void SetShownBlocks(const BlockList& blocks);
    // Shows the list undo or redo gave (nothing when there was none).
    void ShowFromHistory(const BlockList* blocks);
    // Moves the cursor to the cell of a control point (clamped as the cursor always is).
    void CursorToPoint(float X, float Y);
    // Records the change since before as a step (or as part of the open one).
    void RecordEdit(const BlockList& before);
    // An overlapping or impossible placement: one beep, or one per pointer move in a drag.
    void Refuse();
    void Changed();
    // The writes that save the shown screen and the list entries of added screens.
    std::vector<ProfileWrite> ScreenWrites() const;
    ScreenHistory& Shown() { return history_.For(Model.CurScreen); }
    int CursorX() const { return 16 * CursorCol; }
    int CursorY() const { return 16 * CursorRow; }

    EditorHost& host_;
    PictureReader& reader_;
    bool screenShown_ = false;
    bool dirty_ = false;
    bool screenUnreadable_ = false;  // the shown screen's section was refused on load
    bool cursorShown_ = false;
    bool pointerOnMap_ = false;
    EditHistory history_;
    bool grouping_ = false;       // BeginStep..EndStep
    bool groupRecorded_ = false;  // the open group has its step already
    int16_t dragButton_ = 0;      // the button held since a press on the map
    bool inMove_ = false;         // beeps of one pointer move are one beep
    bool refusedInMove_ = false;
    std::vector<int16_t> addedUnsaved_;  // list positions whose "Screen" entry is not yet written
    int savedW_ = 0;                     // size of the rectangle held in svPic(1)
    int savedH_ = 0;
};

}  // namespace qx
