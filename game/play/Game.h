#pragma once
// The game: start-up, the six states, the frame loop, ball, bar, items and score.
// Plain C++; the window translates its events into the handlers below.

#include "common/Paths.h"
#include "common/Random.h"
#include "common/Settings.h"
#include "common/StageModel.h"
#include "game/play/Host.h"
#include "game/play/Sprites.h"
#include "game/render/ScoreBoard.h"
#include "game/render/SheetPicture.h"
#include "game/render/Text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qx {

enum GameStateValue : int16_t {
    Title = 0,
    Playing = 1,
    Missed = 2,
    GameOver = 3,
    ScreenCleared = 4,
    AllCleared = 5,
};

struct BallVelocity {
    float DX = 0;
    float DY = 0;
    bool operator==(const BallVelocity&) const = default;
};

// Virtual-key codes the game reacts to.
namespace vk {
constexpr int16_t Enter = 13, Escape = 27, Space = 32;
constexpr int16_t Left = 37, Up = 38, Right = 39, Down = 40;
constexpr int16_t Numpad0 = 96;  // keypad n is Numpad0 + n
}  // namespace vk

struct GameVars : SpriteVars {
    int16_t GameState = AllCleared;
    int16_t MouseCaptured = 0;  // -1 true
    std::array<BallVelocity, 9> BallVel{};
    float MouseX = 0;
    float MouseY = 0;
    std::array<int16_t, 9> KeyDir{};  // 1..8 used
    int32_t Score = 0;
    int32_t HiScore = 0;
    int32_t BrokenCount = 0;
    int32_t BlocksToBreak = 0;
    int16_t Lives = 0;
    int16_t SpeedLevel = 0;
};

// Test-play from the editor: one stage file played from one stage, with the settings
// file only read for the speed, never written, and no clear record read or raised.
struct TestPlayRun {
    std::string StageFile;
    int16_t Screen = 0;
};

// A stage file chosen in CONFIG while a game was on: it is loaded when the game next shows
// the title, so the running game keeps the data it started with.
struct PendingStageFile {
    std::string Path;           // the new StageFile, already stored
    std::string Previous;       // the StageFile whose data the model holds
    bool PreviousKept = false;  // Previous came from the command line: it is never stored
    Surface Sheet;              // its sheet picture, read when it was chosen
};

// Everything one run of the game owns; a test makes a fresh one.
struct World {
    std::string AppFolder;  // folder of the program, without trailing "/"
    // Where settings and stage files are; unset: all in AppFolder (tests, qxplay).
    std::optional<Locations> Loc;
    // A stage file named on the command line: played this run, "File" stays as stored.
    std::string PlayFile;
    StageModel Model;
    Settings Set;
    GameSurfaces Surf;
    GameVars Vars;
    Random Rng;
    DigitWidthTable DigitWidth{};
    // InitMainWindow seeds Rng with it. The program's main takes it from the clock; tests
    // and qxplay fix it, so the core itself never reads the time.
    uint64_t Seed = 0;
    std::optional<TestPlayRun> TestPlay;
    std::optional<PendingStageFile> PendingStage;
};

// w.Loc, or the portable layout in w.AppFolder.
Locations FileLocations(const World& w);

// Play-field geometry shared by the ball, the bar and the pointer clip.
constexpr int16_t kWallLeft = 32;
constexpr int16_t kWallRight = 448;
constexpr int16_t kWallTop = 32;
constexpr int16_t kBarZoneTop = 360;
constexpr Rect kPointerClip{32, 360, 442, 80};  // client x 32..473, y 360..439
constexpr int16_t kLastBallMax = 5;             // at most 6 balls in play
// The CONFIG label on the score board; a press inside it, edges included, opens the dialog.
constexpr Rect kConfigButton{30, 272, 100, 24};  // board x 30..130, y 272..296

class Game {
public:
    Game(World& world, Host& host, TextPainter& text, PictureReader& pictures);

    // Start-up steps before the window is shown: settings read and written back, the
    // stage file loaded. A rejected stage file's message is kept for Form_Load to show.
    void StartUp();
    // The window's load event: InitMainWindow, the start-up message if any, then
    // AREA_Click (shows the title).
    void Form_Load();

    // Window events, translated by the shell.
    void AREA_Click();
    void Form_KeyDown(int16_t keyCode, int16_t shift);
    void Form_Keyup(int16_t keyCode, int16_t shift);
    void AREA_MouseMove(int16_t button, int16_t shift, float x, float y);
    void ScoreBord_MouseDown(int16_t button, int16_t shift, float x, float y);
    void Form_QueryUnload();
    // The window lost activation: a confined pointer is released and play pauses.
    void Form_Deactivate();

    // One frame's work (RunGameLoop steps 4 to 11); no sleep, no event dispatch.
    void Tick();

    World& world() { return w_; }

    // The click at the title without the frame loop: a new game, the stage dialog when a
    // stage was ever cleared, the stage drawn and revealed, the pointer captured. False
    // when the window closed while the dialog was open (nothing is served then).
    bool ServeStage();
    // The click after a miss without the frame loop: ball and bar back, field revealed.
    void ServeAgain();

private:
    // Tests drive the single steps below through it (tests/game/play/PlayWorld.h).
    friend struct GameSteps;

    DrawWorld drawWorld() { return DrawWorld{w_.Model, w_.Vars, w_.Surf}; }
    void InitMainWindow();
    void ToggleMouseCapture();
    // Runs frames until GameState leaves Playing or the window closes.
    void RunGameLoop();
    void ResetGame();
    void PrepareStage();
    void ResetBallAndBar();
    void BuildBackground();
    void RevealField();
    // One frame of ball i (0..8; anything else does nothing).
    void StepBall(int16_t i);
    void MoveItem();
    // Warps the pointer by the held direction keys; MouseX/MouseY follow only when the
    // resulting pointer move arrives.
    void KeyNudge();
    void UpdateBarAndItem();
    void RemoveLostBalls();
    void DrawScoreBoard();
    void ShowTitle();
    void ShowMiss();
    void ShowStageClear();
    // (Speed + 10 - SpeedLevel) * 3; 3 ms where that is 0 or less.
    int FrameDelay() const;
    // Index of the last stage that can be played: ScreenCount kept within 0..100.
    int16_t LastScreen() const;

    const SpriteDef& BallType(int16_t kind) const;
    const SpriteDef& BarType() const;
    const SpriteDef& ItemType() const;
    void ApplyItem(int16_t itemType);
    void DropItem(int16_t cx, int16_t ny);
    void ShowMessageOnce(const std::string& text);
    // A failed settings or record write, told once a run: the next ones fail the same way.
    void SaveFailed(const std::string& error);

    World& w_;
    Host& host_;
    TextPainter& text_;
    PictureReader& pictures_;
    std::vector<std::string> startUpMessages_;  // shown by Form_Load, once there is a window
    bool saveFailureShown_ = false;
    std::set<std::string> messagesShown_;
    bool stageRejected_ = false;  // the stage in play was refused by the loader
};

}  // namespace qx
