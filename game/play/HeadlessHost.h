#pragma once
// A Host without a window, for tests and the headless runner qxplay. It records what the
// game asks of the window and delivers scripted input, frame by frame, in the event
// dispatch, as a window would.
//
// Frames: every DoEvents and every WaitEvents is one dispatch and advances Frame() by one
// (a paused game waits one scripted frame per WaitEvents). Input scheduled for frame F is
// delivered in the dispatch that makes Frame() == F. A pointer warp (SetCursorPos) raises
// a pointer move that arrives in the next dispatch, so the bar follows one frame later.
// While the pointer is confined, warps and scripted moves are clamped to the clip.

#include "game/play/Game.h"
#include "game/play/Host.h"
#include "game/render/SheetPicture.h"
#include "game/render/Text.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qx {

struct InputEvent {
    enum Kind : uint8_t {
        Move,         // pointer to field point (A, B)
        KeyDown,      // virtual-key code A
        KeyUp,        // virtual-key code A
        Click,        // click on the play field
        BoardPress,   // press on the score board at (A, B)
        Deactivate,   // the window loses activation
        CloseWindow,  // the window's close box
    };
    Kind What = Click;
    int A = 0;
    int B = 0;
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(World& world) : world_(world) {}
    // The game whose handlers receive the input; set before the first dispatch.
    void Attach(Game& game) { game_ = &game; }

    // Schedules input for the dispatch of frame `frame` (at least Frame() + 1).
    void At(int64_t frame, InputEvent e) { script_[frame].push_back(e); }
    // Input for the next dispatch.
    void Post(InputEvent e) { script_[frame_ + 1].push_back(e); }
    bool HasScriptAfter(int64_t frame) const { return script_.upper_bound(frame) != script_.end(); }

    // Called at the start of every dispatch with the new frame number, before any input
    // of that frame is delivered (qxplay prints its line here; tests steer the bar).
    std::function<void(int64_t frame)> OnFrame;
    std::function<void()> OnStageDialog;
    std::function<void()> OnConfigDialog;
    // The host starts closing once Frame() reaches this (<= 0: no limit).
    int64_t MaxFrames = 0;

    // Host
    void DoEvents() override;
    void WaitEvents() override;
    void Sleep(int ms) override;
    bool Closing() const override { return closing_; }
    void SetCaption(const std::string& text) override { Captions.push_back(text); }
    void Refresh(Surface& surface) override;
    void SetCursorPos(int fieldX, int fieldY) override;
    void ClipCursor(const Rect* field) override;
    void SetFieldPointer(bool blank) override { FieldPointerBlank = blank; }
    void ShowStageDialog() override;
    void ShowConfigDialog() override;
    void MessageBox(const std::string& title, const std::string& text) override;
    void Close() override;

    int64_t Frame() const { return frame_; }
    int PointerX() const { return pointerX_; }
    int PointerY() const { return pointerY_; }
    const std::optional<Rect>& Clip() const { return clip_; }

    // What the game asked for.
    struct Presented {
        int64_t Refreshes = 0;
        int64_t Pixels = 0;       // sum of the areas of the rectangles presented
        int64_t OutOfBounds = 0;  // rectangles reaching outside the surface (must stay 0)
    };
    Presented Area, Board, Other;
    std::vector<std::string> Captions;
    struct Message {
        std::string Title;
        std::string Text;
    };
    std::vector<Message> Messages;
    std::vector<std::pair<int, int>> Warps;  // SetCursorPos calls, as asked
    bool FieldPointerBlank = false;
    int64_t Sleeps = 0;
    int64_t SleptMs = 0;
    int LastSleepMs = -1;
    int64_t Waits = 0;
    int StageDialogs = 0;
    int ConfigDialogs = 0;
    int Closes = 0;

private:
    void Dispatch();
    void Deliver(const InputEvent& e);
    void MovePointer(int x, int y, bool deliverNow);

    World& world_;
    Game* game_ = nullptr;
    std::map<int64_t, std::vector<InputEvent>> script_;
    int64_t frame_ = 0;
    bool closing_ = false;
    int pointerX_ = 0;
    int pointerY_ = 0;
    std::optional<Rect> clip_;
    bool movePending_ = false;
};

// A text painter that draws nothing but counts lines and remembers the last texts.
class NullTextPainter : public TextPainter {
public:
    void DrawText(Surface& target, float sizePt, uint32_t rgb, int left, int top, int right, int bottom,
                  std::string_view utf8) override;
    struct Line {
        std::string Text;
        float Size = 0;
        uint32_t Rgb = 0;
        int Left = 0;
        int Top = 0;
    };
    std::vector<Line> Lines;  // every call, in order
};

// Decodes no picture: reports success and leaves the surface as it was, so pic keeps
// its blank sheet and no message box appears.
class BlankPictureReader : public PictureReader {
public:
    bool Read(const std::string& path, Surface& out, int& errNumber, std::string& errText) override;
    int Reads = 0;
};

}  // namespace qx
