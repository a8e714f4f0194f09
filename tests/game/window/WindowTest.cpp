// The main window and its Host on the offscreen platform: which Qt events reach which game
// handler, with what arguments, and what a present repaints.

#include "game/render/qt/KeyMap.h"
#include "game/window/QtHost.h"
#include "game/render/qt/QtPictureReader.h"
#include "game/window/frmMain.h"
#include "tests/game/window/QtTestEnvironment.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

using namespace game_window;

// Registers one QApplication for the whole program, made before the first test and destroyed after
// the last. The pointer is kept only so the registration runs during static initialisation.
[[maybe_unused]] auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// Every handler call as one line of text, so a test compares the whole sequence.
class Recorder : public FormEvents {
public:
    // Holds one entry per handler call, in the order the calls arrive.
    std::vector<std::string> Calls;
    void AREA_Click() override { Calls.push_back("AREA_Click"); }
    void AREA_MouseMove(int16_t b, int16_t s, float x, float y) override
    {
        Calls.push_back(Format("AREA_MouseMove", b, s, x, y));
    }
    void ScoreBord_MouseDown(int16_t b, int16_t s, float x, float y) override
    {
        Calls.push_back(Format("ScoreBord_MouseDown", b, s, x, y));
    }
    void Form_KeyDown(int16_t k, int16_t s) override
    {
        Calls.push_back("Form_KeyDown " + std::to_string(k) + " " + std::to_string(s));
    }
    void Form_Keyup(int16_t k, int16_t s) override
    {
        Calls.push_back("Form_Keyup " + std::to_string(k) + " " + std::to_string(s));
    }
    void Form_QueryUnload() override { Calls.push_back("Form_QueryUnload"); }
    void Form_Deactivate() override { Calls.push_back("Form_Deactivate"); }

private:
    // Coordinates are printed cut to whole numbers. " (fraction)" is appended when either one was
    // not whole, so an expected "473,439" also proves that the handler got whole pixel values.
    static std::string Format(const char* name, int16_t b, int16_t s, float x, float y)
    {
        return std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
               std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
               (x == static_cast<int>(x) && y == static_cast<int>(y) ? "" : " (fraction)");
    }
};

using Calls = std::vector<std::string>;

// ---- key translation -------------------------------------------------------------------

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // The native key symbol passed to VirtualKeyFromQt, or 0 where a platform gives none.
    quint32 keysym;
    // 0 means the key is not one the game knows, so no code comes back.
    int16_t expected;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

// The same Qt key can give different codes, depending on the keypad flag and the keysym. For
// example, Key_Left gives 37 alone, but 100 with kPad and keysym 0xff96.
const KeyCase kKeyCases[] = {
    {"arrow left", Qt::Key_Left, kNone, 0xff51, 37},
    {"arrow up", Qt::Key_Up, kNone, 0xff52, 38},
    {"arrow right", Qt::Key_Right, kNone, 0xff53, 39},
    {"arrow down", Qt::Key_Down, kNone, 0xff54, 40},
    {"arrow without keysym", Qt::Key_Left, kNone, 0, 37},
    // NumLock on: digits with the keypad flag, keysyms KP_0..KP_9.
    {"numlock on, keypad 0", Qt::Key_0, kPad, 0xffb0, 96},
    {"numlock on, keypad 5", Qt::Key_5, kPad, 0xffb5, 101},
    {"numlock on, keypad 8", Qt::Key_8, kPad, 0xffb8, 104},
    {"numlock on, keypad 9", Qt::Key_9, kPad, 0xffb9, 105},
    // NumLock off: the cursor block with the keypad flag; the digit on the key counts.
    {"numlock off, keypad 7 (Home)", Qt::Key_Home, kPad, 0xff95, 103},
    {"numlock off, keypad 4 (Left)", Qt::Key_Left, kPad, 0xff96, 100},
    {"numlock off, keypad 8 (Up)", Qt::Key_Up, kPad, 0xff97, 104},
    {"numlock off, keypad 6 (Right)", Qt::Key_Right, kPad, 0xff98, 102},
    {"numlock off, keypad 2 (Down)", Qt::Key_Down, kPad, 0xff99, 98},
    {"numlock off, keypad 9 (PageUp)", Qt::Key_PageUp, kPad, 0xff9a, 105},
    {"numlock off, keypad 3 (PageDown)", Qt::Key_PageDown, kPad, 0xff9b, 99},
    {"numlock off, keypad 1 (End)", Qt::Key_End, kPad, 0xff9c, 97},
    {"numlock off, keypad 5 (Begin)", Qt::Key_Clear, kPad, 0xff9d, 101},
    {"numlock off, keypad 0 (Insert)", Qt::Key_Insert, kPad, 0xff9e, 96},
    // No keysym (other platforms): the keypad flag alone decides.
    {"keypad Up without keysym", Qt::Key_Up, kPad, 0, 104},
    {"keypad 3 without keysym", Qt::Key_3, kPad, 0, 99},
    {"keypad PageUp without keysym", Qt::Key_PageUp, kPad, 0, 105},
    {"space", Qt::Key_Space, kNone, 0x20, 32},
    {"return", Qt::Key_Return, kNone, 0xff0d, 13},
    {"keypad enter", Qt::Key_Enter, kPad, 0xff8d, 13},
    {"escape", Qt::Key_Escape, kNone, 0xff1b, 27},
    {"letter a", Qt::Key_A, kNone, 0x61, 0},
    {"letter Z with shift", Qt::Key_Z, Qt::ShiftModifier, 0x5a, 0},
    {"main-row 8 is not keypad 8", Qt::Key_8, kNone, 0x38, 0},
    {"home outside the keypad", Qt::Key_Home, kNone, 0xff50, 0},
    {"F1", Qt::Key_F1, kNone, 0xffbe, 0},
};

TEST(VirtualKeyFromQt, TranslatesTheKeysTheGameKnows)
{
    for (const KeyCase& c : kKeyCases) {
        // Streaming the name makes a failure show which case broke.
        EXPECT_EQ(VirtualKeyFromQt(c.key, c.modifiers, c.keysym), c.expected) << c.name;
    }
}

TEST(VirtualKeyFromQt, ShiftAndButtonArguments)
{
    // From these expectations, Shift counts 1, Ctrl 2 and Alt 4, and the keypad flag adds nothing,
    // so Shift | Alt | Keypad is 1 + 4 = 5. For buttons, left is 1, right 2 and middle 4, so left
    // | middle is 5.
    EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier), 5);
    EXPECT_EQ(ShiftStateFromQt(Qt::ControlModifier), 2);
    EXPECT_EQ(ButtonsFromQt(Qt::LeftButton | Qt::MiddleButton), 5);
    EXPECT_EQ(ButtonsFromQt(Qt::RightButton), 2);
}

// ---- the window ------------------------------------------------------------------------

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is attached before the host is built on the form and before the form is
        // shown, so no handler call is lost.
        form = std::make_unique<frmMain>(world, pictures);
        form->SetEvents(&events);
        host = std::make_unique<QtHost>(*form, world, pictures);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        events.Calls.clear();
    }
    void TearDown() override
    {
        // Events are detached first. The host goes before the form because it was built on a
        // reference to it.
        form->SetEvents(nullptr);
        host.reset();
        form.reset();
    }

    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers mods, quint32 keysym,
                 bool autoRepeat = false, QObject* to = nullptr)
    {
        // The keysym goes into QKeyEvent's native virtual key field; the native scan code and
        // native modifiers stay 0.
        QKeyEvent e(type, key, mods, 0, keysym, 0, QString(), autoRepeat);
        // The event goes straight to the QWindow or to the object given, bypassing the platform.
        // sendEvent is synchronous, so Calls is filled when it returns.
        QCoreApplication::sendEvent(to ? to : form->windowHandle(), &e);
    }

    World world;
    QtPictureReader pictures;
    Recorder events;
    std::unique_ptr<frmMain> form;
    std::unique_ptr<QtHost> host;
};

TEST_F(MainWindow, LayoutCaptionAndBuiltInPictures)
{
    EXPECT_EQ(form->size(), QSize(640, 453));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());  // fixed frame
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quarrix"));
    EXPECT_FALSE(form->windowIcon().isNull());
    // The field is 480 x 440 at (8, 8). The logo and the board start at x 496, which is 8 + 480 +
    // 8.
    EXPECT_EQ(form->AREA()->geometry(), QRect(8, 8, 480, 440));
    EXPECT_EQ(form->Logo()->geometry(), QRect(496, 8, 137, 87));
    EXPECT_EQ(form->ScoreBord()->geometry(), QRect(496, 104, 137, 345));
    // Checks that the logo label holds a pixmap before its size is read.
    ASSERT_NE(form->Logo()->pixmap().isNull(), true);
    EXPECT_EQ(form->Logo()->pixmap().size(), QSize(138, 88));

    const GameSurfaces& s = world.Surf;
    // The form loads its built-in pictures into world.Surf when it is built.
    EXPECT_EQ(QSize(s.Number.Width(), s.Number.Height()), QSize(158, 24));
    EXPECT_EQ(QSize(s.ScoreBord.Width(), s.ScoreBord.Height()), QSize(137, 345));
    EXPECT_EQ(QSize(s.pic.Width(), s.pic.Height()), QSize(192, 512));
    // Pictures, not the fill: the board is mostly dark blue, the sheet is not all black.
    EXPECT_NE(s.ScoreBord.Pixel(68, 20), 0x8080FFu);
    int lit = 0;
    // Samples every fourth pixel in each direction, 48 x 128 = 6144 samples in all. More than 500
    // must be nonzero.
    for (int y = 0; y < 512; y += 4) {
        for (int x = 0; x < 192; x += 4) lit += s.pic.Pixel(x, y) != 0;
    }
    EXPECT_GT(lit, 500);
}

TEST_F(MainWindow, KeysReachTheHandlersOncePerKeyWithRepeatedReleasesIgnored)
{
    // The press gives "Form_KeyDown 39 0". The repeated release is dropped, and the repeated press
    // gives a second KeyDown 39. The real release gives KeyUp 39, and keypad Up with Shift gives
    // KeyDown 104 with shift 1.
    SendKey(QEvent::KeyPress, Qt::Key_Right, kNone, 0xff53);
    // Holding: the system repeats release+press pairs; only presses pass.
    SendKey(QEvent::KeyRelease, Qt::Key_Right, kNone, 0xff53, true);
    SendKey(QEvent::KeyPress, Qt::Key_Right, kNone, 0xff53, true);
    SendKey(QEvent::KeyRelease, Qt::Key_Right, kNone, 0xff53);
    SendKey(QEvent::KeyPress, Qt::Key_Up, kPad | Qt::ShiftModifier, 0xff97);
    // A maps to 0 and was never pressed, so its release adds no call.
    SendKey(QEvent::KeyRelease, Qt::Key_A, kNone, 0x61);
    EXPECT_EQ(events.Calls,
              (Calls{"Form_KeyDown 39 0", "Form_KeyDown 39 0", "Form_Keyup 39 0", "Form_KeyDown 104 1"}));
}

TEST_F(MainWindow, SpaceThroughTheWholeDeliveryIsOneDownAndOneUp)
{
    // Through the platform: the window copy and the widget copy of the same key must not
    // both count.
    QTest::keyClick(form->windowHandle(), Qt::Key_Space);
    // Keypad Enter maps to 13 like Return. Its shift argument is 0 because the keypad flag adds
    // nothing.
    QTest::keyClick(form->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(events.Calls,
              (Calls{"Form_KeyDown 32 0", "Form_Keyup 32 0", "Form_KeyDown 13 0", "Form_Keyup 13 0"}));
}

TEST_F(MainWindow, KeysOfAnotherWindowAreNotTheGamesKeys)
{
    // A child dialog of the form takes activation when it is shown.
    QDialog dialog(form.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    events.Calls.clear();  // the main window lost activation to the dialog
    SendKey(QEvent::KeyPress, Qt::Key_Escape, kNone, 0xff1b, false, dialog.windowHandle());
    SendKey(QEvent::KeyRelease, Qt::Key_Space, kNone, 0x20, false, dialog.windowHandle());
    EXPECT_EQ(events.Calls, Calls{});
    // Enter pressed in a dialog or message box closes it; its release then comes to the
    // game's window, and must not click there.
    SendKey(QEvent::KeyPress, Qt::Key_Return, kNone, 0xff0d, false, dialog.windowHandle());
    dialog.hide();
    // The Return press went to the dialog, so this release has no game press to match and is
    // dropped. The same holds for the Left release that follows.
    SendKey(QEvent::KeyRelease, Qt::Key_Return, kNone, 0xff0d);
    SendKey(QEvent::KeyRelease, Qt::Key_Left, kNone, 0xff51);
    EXPECT_EQ(events.Calls, Calls{});
    // Its next press and release are the game's again.
    SendKey(QEvent::KeyPress, Qt::Key_Return, kNone, 0xff0d);
    SendKey(QEvent::KeyRelease, Qt::Key_Return, kNone, 0xff0d);
    EXPECT_EQ(events.Calls, (Calls{"Form_KeyDown 13 0", "Form_Keyup 13 0"}));
}

TEST_F(MainWindow, AreaClickIsTheLeftButtonReleasedOverTheField)
{
    QWidget* area = form->AREA();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_EQ(events.Calls, Calls{}) << "a click fires on release";
    // A release two pixels from the press, still over the field, still counts as one click.
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(102, 201));
    EXPECT_EQ(events.Calls, Calls{"AREA_Click"});

    events.Calls.clear();
    // A right click gives nothing, and so does a left press released at x -5, off the field.
    QTest::mouseClick(area, Qt::RightButton, {}, QPoint(100, 200));
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(-5, 10));  // dragged off the field
    EXPECT_EQ(events.Calls, Calls{});

    // Through the platform, which makes the second press a double click.
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, area->mapTo(form.get(), QPoint(50, 50)));
    EXPECT_EQ(std::count(events.Calls.begin(), events.Calls.end(), "AREA_Click"), 1)
        << "the second press of a double click is no click";
}

TEST_F(MainWindow, PointerMovesAndBoardPressesCarryTheirLocalPixels)
{
    // (473, 439) lies inside the 480 x 440 field. The expected text shows no buttons, no shift and
    // whole coordinates.
    QTest::mouseMove(form->AREA(), QPoint(473, 439));
    // Shift with the left button on the board gives buttons 1 and shift 1. The release adds no
    // call.
    QTest::mousePress(form->ScoreBord(), Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 280));
    QTest::mouseRelease(form->ScoreBord(), Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 280));
    // A right press at the board's bottom-left pixel (0, 344) of 137 x 345 gives buttons 2 and
    // shift 0.
    QTest::mousePress(form->ScoreBord(), Qt::RightButton, {}, QPoint(0, 344));
    ASSERT_FALSE(events.Calls.empty());
    EXPECT_EQ(events.Calls.front(), "AREA_MouseMove 0 0 473,439");
    // The move must come first, and the two presses must be the only other calls. This also proves
    // that the release made no call.
    EXPECT_EQ(Calls(events.Calls.begin() + 1, events.Calls.end()),
              (Calls{"ScoreBord_MouseDown 1 1 40,280", "ScoreBord_MouseDown 2 0 0,344"}));
}

TEST_F(MainWindow, ClosingAsksTheGameOnceAndEndsEveryLoop)
{
    // The zone is in field coordinates.
    const Rect zone{32, 360, 442, 80};
    host->ClipCursor(&zone);
    EXPECT_FALSE(host->Closing());
    // Close asks the game through Form_QueryUnload and sets Closing. After that, clicks and keys
    // on the form give no further calls.
    host->Close();
    EXPECT_TRUE(host->Closing());
    EXPECT_FALSE(form->Clip().Wanted().has_value()) << "the pointer is let go with the window";
    form->close();
    QTest::mouseClick(form->AREA(), Qt::LeftButton, {}, QPoint(100, 200));
    SendKey(QEvent::KeyPress, Qt::Key_Escape, kNone, 0xff1b);
    // After this, WaitEvents must return while the host is closing; otherwise the test hangs.
    EXPECT_EQ(events.Calls, Calls{"Form_QueryUnload"});
    // A paused loop must not wait for an event that never comes.
    host->WaitEvents();
}

TEST_F(MainWindow, LosingActivationReachesTheGameAndLetsThePointerGo)
{
    // The form must really be active first, so that the later switch to another window is a loss
    // of activation it can see.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const Rect zone{32, 360, 442, 80};
    host->ClipCursor(&zone);
    events.Calls.clear();

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Exactly one Form_Deactivate must arrive, and the pointer grab must be released.
    EXPECT_EQ(events.Calls, Calls{"Form_Deactivate"});
    EXPECT_FALSE(form->Clip().Grabbed());
}

// ---- the host --------------------------------------------------------------------------

TEST_F(MainWindow, RefreshPresentsOnceWhatChangedOfTheDrawnRectangles)
{
    Surface& area = world.Surf.AREA;
    area.TakeDrawn();
    for (int y = 20; y < 25; ++y) {
        // The field is 480 pixels wide. This changes x 10..39 and y 20..24, a block of 30 x 5.
        for (int x = 10; x < 40; ++x) area.Bits()[y * 480 + x] = 0x00FF8000;
    }
    // x 8..41, y 18..26 holds the block. Only the block is painted, so Refresh compares with what
    // was last presented and shrinks each rectangle to its changed pixels.
    area.MarkDrawn(Rect{8, 18, 34, 9});      // drawn around the change: shrunk to it
    // This rectangle reaches past the 480 x 440 field (x 470..489). Its pixels are unchanged, so
    // nothing there is painted.
    area.MarkDrawn(Rect{470, 430, 20, 20});  // drawn with the same pixels: skipped
    form->AREA()->ResetPainted();
    form->ScoreBord()->ResetPainted();

    host->Refresh(area);
    // No event dispatch in between: the reveal is seen row by row.
    EXPECT_EQ(form->AREA()->Painted(), QRegion(10, 20, 30, 5));
    // A presented surface's drawn record is emptied.
    EXPECT_TRUE(area.Drawn().empty());
    EXPECT_TRUE(form->ScoreBord()->Painted().isEmpty());

    host->Refresh(area);  // nothing new drawn, nothing painted
    // Painted gathers regions until ResetPainted, so it is unchanged when nothing new was drawn.
    EXPECT_EQ(form->AREA()->Painted(), QRegion(10, 20, 30, 5));

    // A frame draws the board, then the field: the board waits and both go out together.
    Surface& board = world.Surf.ScoreBord;
    // The board is 137 wide, so this flips pixel (100, 40), inside the marked rows 32..55.
    board.Bits()[40 * 137 + 100] ^= 0xFFFFFF;
    board.MarkDrawn(Rect{0, 32, 137, 24});
    host->Refresh(board);
    // A board refresh on its own paints nothing yet.
    EXPECT_TRUE(form->ScoreBord()->Painted().isEmpty());
    area.Bits()[0] ^= 0xFFFFFF;
    area.MarkDrawn(Rect{0, 0, 4, 4});
    host->Refresh(area);
    EXPECT_EQ(form->ScoreBord()->Painted(), QRegion(100, 40, 1, 1));
    // The field adds only pixel (0, 0) from its 4 x 4 rectangle.
    EXPECT_EQ(form->AREA()->Painted(), QRegion(10, 20, 30, 5) + QRegion(0, 0, 1, 1));
    // A board row redrawn with the same digits is not presented again; a lone board
    // change goes out before the next event dispatch.
    board.MarkDrawn(Rect{0, 32, 137, 24});
    host->Refresh(board);
    board.Bits()[200 * 137 + 5] ^= 0xFFFFFF;
    board.MarkDrawn(Rect{0, 200, 137, 24});
    host->Refresh(board);
    form->ScoreBord()->ResetPainted();
    host->DoEvents();
    // Only the flipped pixel (5, 200) is painted. The unchanged rows 32..55 are not.
    EXPECT_EQ(form->ScoreBord()->Painted(), QRegion(5, 200, 1, 1));

    // Hidden surfaces are never presented and keep their record.
    world.Surf.pic.MarkDrawn(Rect{0, 0, 4, 4});
    host->Refresh(world.Surf.pic);
    // pic is not shown in any widget, so Refresh leaves its single rectangle in the record.
    EXPECT_EQ(world.Surf.pic.Drawn().size(), 1u);

    // What is painted comes from the surface's own pixels.
    const QImage shown = form->AREA()->grab().toImage();
    // Masking drops the alpha byte. The block's corners at (10, 20) and (39, 24) must show the
    // surface's 0xFF8000.
    EXPECT_EQ(shown.pixel(10, 20) & 0xFFFFFF, 0xFF8000u);
    EXPECT_EQ(shown.pixel(39, 24) & 0xFFFFFF, 0xFF8000u);
}

TEST_F(MainWindow, CaptionPointerAndConfinement)
{
    // The caption passes through unchanged, non-ASCII text included.
    host->SetCaption("Quarrix[待機中]");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quarrix[待機中]"));

    host->SetFieldPointer(true);
    // true gives a 32 x 32 bitmap cursor over the field, and false gives back the arrow.
    EXPECT_EQ(form->AREA()->cursor().shape(), Qt::BitmapCursor);
    const QImage blank = form->AREA()->cursor().bitmap().toImage();
    EXPECT_EQ(blank.size(), QSize(32, 32));
    host->SetFieldPointer(false);
    EXPECT_EQ(form->AREA()->cursor().shape(), Qt::ArrowCursor);

    host->SetCursorPos(100, 400);
    // Field point (100, 400) becomes a screen position through the field widget.
    EXPECT_EQ(QCursor::pos(), form->AREA()->mapToGlobal(QPoint(100, 400)));

    // Offscreen there is no X connection: the rectangle is only remembered, in window
    // coordinates (the field starts at 8, 8).
    const Rect zone{32, 360, 442, 80};
    host->ClipCursor(&zone);
    EXPECT_FALSE(form->Clip().Real());
    // The zone is moved by the field's origin (8, 8): (32 + 8, 360 + 8) = (40, 368), with the size
    // unchanged.
    EXPECT_EQ(form->Clip().Wanted(), QRect(40, 368, 442, 80));
    host->ClipCursor(nullptr);
    EXPECT_FALSE(form->Clip().Wanted().has_value());
}

TEST_F(MainWindow, DialogsRunModallyOverTheWindowAndTheConfinementSurvives)
{
    const Rect zone{32, 360, 442, 80};
    host->ClipCursor(&zone);
    std::vector<std::string> seen;
    // Queues a zero-delay timer, which fires only once the modal dialog's own event loop runs. The
    // timer records the modal widget's class and parent, then rejects it so the Show call returns.
    // Each timer fires once, so one is queued before each dialog.
    auto closeWhenUp = [&seen, this] {
        QTimer::singleShot(0, [&seen, this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal) {
                seen.push_back(modal->metaObject()->className());
                seen.push_back(modal->parentWidget() == form.get() ? "over frmMain" : "elsewhere");
                static_cast<QDialog*>(modal)->reject();
            }
        });
    };
    closeWhenUp();
    host->ShowStageDialog();
    closeWhenUp();
    host->ShowConfigDialog();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"qx::frmStage", "over frmMain", "qx::frmConfg", "over frmMain"}));
    // The remembered confinement is unchanged after both dialogs.
    EXPECT_EQ(form->Clip().Wanted(), QRect(40, 368, 442, 80));
}

TEST_F(MainWindow, WaitEventsSleepsUntilAnEventAndSleepIgnoresNegativeDelays)
{
    bool fired = false;
    // This is a 30 ms timer. The loop stops after 5 seconds, so a WaitEvents that never wakes
    // fails the test rather than hanging it.
    QTimer::singleShot(30, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    while (!fired && clock.elapsed() < 5000) host->WaitEvents();
    EXPECT_TRUE(fired);

    clock.restart();
    // Negative and zero delays must return at once, together under 20 ms. Sleep(25) must take at
    // least 25 ms.
    host->Sleep(-30);
    host->Sleep(0);
    EXPECT_LT(clock.elapsed(), 20);
    host->Sleep(25);
    EXPECT_GE(clock.elapsed(), 25);
}

}  // namespace
}  // namespace qx
