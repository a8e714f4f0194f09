// Keys, pointer tracking, the bar's limits and the pointer capture.

#include "PlayWorld.h"

#include <gtest/gtest.h>
#include <vector>

namespace qx::test {
namespace {

// Each test starts from a served game whose pointer position came from a real move event to (200,
// 400), so MouseX and MouseY are 200 and 400 before any key or nudge.
struct InputFixture : ::testing::Test {
    PlayWorld P;
    void SetUp() override
    {
        P.Serve();
        // Bring the pointer to (200, 400) the way a player would.
        P.Host.Post({InputEvent::Move, 200, 400});
        P.Host.DoEvents();
    }
};

// One key combination: the keys held when KeyNudge runs, whether it should warp the pointer, and
// the offset of that warp in pixels.
struct NudgeCase {
    const char* name;
    std::vector<int16_t> held;
    bool warps;
    int dx, dy;
};

// Keypad digits act as the arrows around 5, diagonals included. Opposite directions cancel per
// axis: up with keypad 3 (down-right) leaves only x + 8, and right with left gives no warp at all.
const NudgeCase kNudges[] = {
    {"right_arrow", {vk::Right}, true, 8, 0},
    {"keypad_6", {vk::Numpad0 + 6}, true, 8, 0},
    {"right_and_left_cancel", {vk::Right, vk::Left}, false, 0, 0},
    {"keypad_9_up_right", {vk::Numpad0 + 9}, true, 8, -8},
    {"keypad_1_down_left", {vk::Numpad0 + 1}, true, -8, 8},
    {"up_and_keypad_3", {vk::Up, vk::Numpad0 + 3}, true, 8, 0},  // up and down cancel
    {"keypad_5_nothing", {vk::Numpad0 + 5}, false, 0, 0},
    {"letter_nothing", {'A'}, false, 0, 0},
};

// KeyNudge only warps the pointer; the game's position changes once DoEvents delivers the
// resulting move. After each warping case the pointer is moved back to (200, 400), and every held
// key is released, so no case inherits the previous one's state.
TEST_F(InputFixture, KeyNudgeWarpsThePointerAndTheBarFollowsNextFrame)
{
    for (const NudgeCase& c : kNudges) {
        SCOPED_TRACE(c.name);
        for (int16_t k : c.held) P.G.Form_KeyDown(k, 0);
        size_t warps = P.Host.Warps.size();
        P.Steps.KeyNudge();
        ASSERT_EQ(P.Host.Warps.size(), warps + (c.warps ? 1 : 0));
        // The game's pointer position waits for the move event.
        EXPECT_EQ(P.V().MouseX, 200);
        EXPECT_EQ(P.V().MouseY, 400);
        if (c.warps) {
            EXPECT_EQ(P.Host.Warps.back(), std::make_pair(200 + c.dx, 400 + c.dy));
            P.Host.DoEvents();
            EXPECT_EQ(P.V().MouseX, 200 + c.dx);
            EXPECT_EQ(P.V().MouseY, 400 + c.dy);
            P.Host.Post({InputEvent::Move, 200, 400});
            P.Host.DoEvents();
        }
        for (int16_t k : c.held) P.G.Form_Keyup(k, 0);
    }
}

// Each Tick warps the pointer 8 pixels and the following DoEvents delivers that move, so the bar
// lags one frame: 200, 208, 216. The pointer clip stops at client x 473, where the bar's x limit
// is 448 - 48 = 400.
TEST_F(InputFixture, HeldRightMovesTheBarEightPixelsPerFrameWithinTheClip)
{
    P.G.Form_KeyDown(vk::Right, 0);
    std::vector<float> barX;
    for (int f = 0; f < 40; ++f) {
        P.G.Tick();
        barX.push_back(P.V().BarX);
        P.Host.DoEvents();
    }
    EXPECT_EQ(barX[0], 200);  // the first warp arrives after this frame
    EXPECT_EQ(barX[1], 208);
    EXPECT_EQ(barX[2], 216);
    EXPECT_EQ(P.Host.PointerX(), 473);  // the clip holds the pointer at client x 473
    EXPECT_EQ(barX.back(), 400);        // 448 - 48
}

// Example: 200.5 + 8 = 208.5 rounds to 208, and 401.5 + 0 rounds to 402, both to the even
// neighbour.
TEST_F(InputFixture, NudgeRoundsHalvesToEven)
{
    P.V().MouseX = 200.5f;  // + 8 = 208.5 -> 208
    P.V().MouseY = 401.5f;  // + 0 = 401.5 -> 402
    P.G.Form_KeyDown(vk::Right, 0);
    P.Steps.KeyNudge();
    EXPECT_EQ(P.Host.Warps.back(), std::make_pair(208, 402));
}

// UpdateBarAndItem clamps the bar to the pointer's zone. The lowest x is 32. The highest x is 448
// minus the bar's hit width: 400 for type 1, 288 for type 5. The pointer's y 439 gives the bar y
// 433 for type 1. For bar type 9 the row expects x 448 and y 439, the clamps of an empty hit box.
TEST_F(InputFixture, BarStaysInItsZone)
{
    struct Row {
        const char* name;
        float mx, my;
        int16_t barType;
        float barX, barY;
    };
    const Row rows[] = {
        {"inside", 200.5f, 380.25f, 1, 200.5f, 380.25f},
        {"pointer_x_473_bar_48", 473, 439, 1, 400, 433},  // 441 - 8
        {"left_and_top", 10, 300, 1, 32, 360},
        {"bar_160_right", 473, 400, 5, 288, 400},
        {"bar_type_out_of_range_empty_box", 473, 439, 9, 448, 439},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        P.V().MouseX = r.mx;
        P.V().MouseY = r.my;
        P.V().BarType = r.barType;
        P.Steps.UpdateBarAndItem();
        EXPECT_EQ(P.V().BarX, r.barX);
        EXPECT_EQ(P.V().BarY, r.barY);
    }
}

// The click pauses, and moves are then ignored while the state is Playing. Switching the state to
// Title, with the pointer still released, makes moves count again; a captured pointer during play
// is tracked as well.
TEST_F(InputFixture, PointerIsTrackedAtTheTitleAndWhilePlayingButNotWhilePaused)
{
    P.G.AREA_Click();  // pause
    ASSERT_EQ(P.V().MouseCaptured, 0);
    P.G.AREA_MouseMove(0, 0, 50, 60);
    EXPECT_EQ(P.V().MouseX, 200);
    P.V().GameState = Title;
    P.G.AREA_MouseMove(0, 0, 50, 60);
    EXPECT_EQ(P.V().MouseX, 50);
    P.V().GameState = Playing;
    P.V().MouseCaptured = -1;
    P.G.AREA_MouseMove(0, 0, 70, 380);
    EXPECT_EQ(P.V().MouseY, 380);
}

// The clip {32, 360, 442, 80} covers client x 32..473 and y 360..439. Releasing changes the
// caption, shows the pointer, drops the clip and refreshes the field once.
TEST_F(InputFixture, CaptureAndReleaseTalkToTheWindow)
{
    // Captured by Serve: caption, blank pointer, clip to client x 32..473, y 360..439.
    EXPECT_EQ(P.Host.Captions.back(), "Quarrix");
    EXPECT_TRUE(P.Host.FieldPointerBlank);
    ASSERT_TRUE(P.Host.Clip().has_value());
    EXPECT_EQ(*P.Host.Clip(), (Rect{32, 360, 442, 80}));

    int64_t areaRefreshes = P.Host.Area.Refreshes;
    P.Steps.ToggleMouseCapture();
    EXPECT_EQ(P.V().MouseCaptured, 0);
    EXPECT_EQ(P.Host.Captions.back(), "Quarrix[待機中]");
    EXPECT_FALSE(P.Host.FieldPointerBlank);
    EXPECT_FALSE(P.Host.Clip().has_value());
    EXPECT_EQ(P.Host.Area.Refreshes, areaRefreshes + 1);

    // Resuming warps to the remembered position, halves to even.
    P.V().MouseX = 100.5f;
    P.V().MouseY = 401.5f;
    P.Steps.ToggleMouseCapture();
    EXPECT_EQ(P.Host.Warps.back(), std::make_pair(100, 402));
    EXPECT_EQ(P.V().MouseCaptured, -1);

    // Any other flag value does nothing.
    P.V().MouseCaptured = 1;
    size_t captions = P.Host.Captions.size();
    P.Steps.ToggleMouseCapture();
    EXPECT_EQ(P.Host.Captions.size(), captions);
}

// Key down alone changes nothing. Key up of Space or Enter works like a field click, toggling
// pause. Escape closes the window and releases the pointer.
TEST_F(InputFixture, SpaceAndEnterActOnReleaseEscCloses)
{
    P.G.Form_KeyDown(vk::Space, 0);
    EXPECT_EQ(P.V().MouseCaptured, -1);
    P.G.Form_Keyup(vk::Space, 0);  // a click during play: pause
    EXPECT_EQ(P.V().MouseCaptured, 0);
    P.G.Form_Keyup(vk::Enter, 0);  // and resume
    EXPECT_EQ(P.V().MouseCaptured, -1);

    P.G.Form_KeyDown(vk::Escape, 0);
    EXPECT_TRUE(P.Host.Closing());
    EXPECT_EQ(P.V().MouseCaptured, 0);  // released on the way out
    EXPECT_FALSE(P.Host.Clip().has_value());
}

// Each row first captures the pointer from 0 so a clip is set, then forces MouseCaptured to the
// row's value. Deactivation releases only when the value is non-zero, adding one caption; the game
// state never changes.
TEST_F(InputFixture, DeactivationReleasesThePointer)
{
    struct Row {
        const char* name;
        int16_t state;
        int16_t captured;
    };
    for (Row r : {Row{"playing", Playing, -1}, Row{"missed", Missed, -1}, Row{"title", Title, -1},
                  Row{"already_paused", Playing, 0}}) {
        SCOPED_TRACE(r.name);
        P.V().GameState = r.state;
        P.V().MouseCaptured = 0;
        P.Steps.ToggleMouseCapture();
        P.V().MouseCaptured = r.captured;
        size_t captions = P.Host.Captions.size();
        P.G.Form_Deactivate();
        EXPECT_EQ(P.V().MouseCaptured, 0);
        // When the flag is already 0 the clip from the toggle may remain, so the clip is checked
        // only for captured rows.
        EXPECT_FALSE(P.Host.Clip().has_value() && r.captured != 0);
        EXPECT_EQ(P.Host.Captions.size(), captions + (r.captured != 0 ? 1 : 0));
        EXPECT_EQ(P.V().GameState, r.state);
    }
}

// Deactivation three frames in pauses the loop. The next three dispatches wait for events (Waits
// 3) without frame work or sleep, and the click six frames in resumes, so sleeping starts again
// with one more sleep by frame 6.
TEST_F(InputFixture, DeactivationDuringPlayPausesTheLoop)
{
    P.Host.At(P.Host.Frame() + 3, {InputEvent::Deactivate});
    std::vector<int64_t> sleepsAtFrame;
    P.Host.OnFrame = [&](int64_t) { sleepsAtFrame.push_back(P.Host.Sleeps); };
    P.Host.At(P.Host.Frame() + 6, {InputEvent::Click});  // resume
    P.Host.MaxFrames = P.Host.Frame() + 8;
    P.Steps.RunGameLoop();
    ASSERT_EQ(sleepsAtFrame.size(), 8u);
    // The three dispatches after the pause wait for events: no frame work, no sleep.
    EXPECT_EQ(sleepsAtFrame[3], sleepsAtFrame[2]);
    EXPECT_EQ(sleepsAtFrame[5], sleepsAtFrame[2]);
    EXPECT_EQ(sleepsAtFrame[6], sleepsAtFrame[2] + 1);
    EXPECT_EQ(P.Host.Waits, 3);
}

}  // namespace
}  // namespace qx::test
