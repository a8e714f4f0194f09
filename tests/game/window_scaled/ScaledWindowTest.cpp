// The game's window on a 1920 x 1200 screen: it opens at 2x; pointer positions, warps and
// the confinement map through screen pixels; presenting paints 2 x 2 pixels per field
// pixel; the size keys pause first, are remembered and never reach the game; full screen
// centres the window on black; the dialogs grow with the window.

#include "common/DisplaySettings.h"
#include "game/dialogs/frmConfg.h"
#include "game/dialogs/frmStage.h"
#include "game/render/qt/QtPictureReader.h"
#include "game/window/QtHost.h"
#include "game/window/frmMain.h"
#include "tests/game/window/QtTestEnvironment.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

using namespace game_window;
namespace fs = std::filesystem;

// The path is unique per process, and the environment's after hook deletes it.
const fs::path kScreenConfig =
    fs::temp_directory_path() / ("qx-screen-" + std::to_string(getpid()) + ".json");

// The screen: 1920 x 1200 at ratio 1, chosen before the application starts.
void UseBigScreen()
{
    // The offscreen platform reads the screen's size from this JSON. The file and QT_QPA_PLATFORM
    // must both be ready before QApplication is made, which is why this runs as the environment's
    // before hook. If fopen fails, nothing is written.
    if (FILE* f = std::fopen(kScreenConfig.c_str(), "w")) {
        std::fputs(R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 1920, "height": 1200,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
                   f);
        std::fclose(f);
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + kScreenConfig.c_str());
}
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment(UseBigScreen, [] {
        std::error_code ec;
        fs::remove(kScreenConfig, ec);
    }));

class Recorder : public FormEvents {
public:
    std::vector<std::string> Calls;
    void AREA_Click() override { Calls.push_back("AREA_Click"); }
    void AREA_MouseMove(int16_t, int16_t, float x, float y) override { Calls.push_back(Point("move", x, y)); }
    void ScoreBord_MouseDown(int16_t, int16_t, float x, float y) override
    {
        Calls.push_back(Point("board", x, y));
    }
    void Form_KeyDown(int16_t k, int16_t) override { Calls.push_back("down " + std::to_string(k)); }
    void Form_Keyup(int16_t k, int16_t) override { Calls.push_back("up " + std::to_string(k)); }
    void Form_QueryUnload() override { Calls.push_back("unload"); }
    void Form_Deactivate() override { Calls.push_back("deactivate"); }

private:
    static std::string Point(const char* what, float x, float y)
    {
        // to_string writes six decimals, and cutting at the '.' keeps the whole part. For example,
        // 32.5f becomes "32.500000", then "32", then " (fraction)" is appended.
        return std::string(what) + " " + std::to_string(x).substr(0, std::to_string(x).find('.')) + "," +
               std::to_string(y).substr(0, std::to_string(y).find('.')) +
               (x == static_cast<int>(x) && y == static_cast<int>(y) ? "" : " (fraction)");
    }
};
using Calls = std::vector<std::string>;

class ScaledWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.Set.IniFile =
            (fs::temp_directory_path() / ("qx-scaled-" + std::to_string(getpid()) + ".ini")).string();
        // The ini file is removed before the form is built, so each test starts from default
        // display settings. The settings LoadDisplaySettings reads back then come only from this
        // test.
        fs::remove(world.Set.IniFile);
        form = std::make_unique<frmMain>(world, pictures);
        form->SetEvents(&events);
        host = std::make_unique<QtHost>(*form, world, pictures);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        events.Calls.clear();
    }
    void TearDown() override
    {
        form->SetEvents(nullptr);
        host.reset();
        form.reset();
        fs::remove(world.Set.IniFile);
    }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods)
    {
        // The event carries no native key data, so only the Qt key and the modifiers reach the
        // form.
        QKeyEvent e(type, key, mods);
        QCoreApplication::sendEvent(form->windowHandle(), &e);
    }
    void Press(int key, Qt::KeyboardModifiers mods)
    {
        Key(QEvent::KeyPress, key, mods);
        Key(QEvent::KeyRelease, key, mods);
    }

    World world;
    QtPictureReader pictures;
    Recorder events;
    std::unique_ptr<frmMain> form;
    std::unique_ptr<QtHost> host;
};

TEST_F(ScaledWindow, OpensAtTheLargestFactorThatFitsWithEveryPartDoubled)
{
    // 640 x 453 at 2x is 1280 x 906, which fits 1920 x 1200. At 3x it would need 1359 rows.
    EXPECT_EQ(form->Scale().Factor(), 2);
    EXPECT_EQ(form->size(), QSize(1280, 906));
    EXPECT_EQ(form->AREA()->geometry(), QRect(16, 16, 960, 880));
    EXPECT_EQ(form->Logo()->geometry(), QRect(992, 16, 274, 174));
    EXPECT_EQ(form->ScoreBord()->geometry(), QRect(992, 208, 274, 690));
    EXPECT_EQ(form->Logo()->pixmap().size(), QSize(276, 176));
}

TEST_F(ScaledWindow, PointerPositionsWarpsAndTheConfinementMapThroughScreenPixels)
{
    // Both screen pixels of a field pixel give that pixel, whole.
    for (QPoint p :
         {QPoint(0, 1), QPoint(1, 1), QPoint(64, 721), QPoint(959, 879)}) {  // (0, 0) is "the centre"
        // Each screen pixel maps to the field pixel at half its coordinates, rounded down. (1, 1)
        // gives (0, 0), (64, 721) gives (32, 360) and (959, 879) gives (479, 439).
        QTest::mouseMove(form->AREA(), p);
    }
    // Board screen pixel (81, 560) gives board pixel (40, 280).
    QTest::mousePress(form->ScoreBord(), Qt::LeftButton, Qt::NoModifier, QPoint(81, 560));
    QTest::mouseRelease(form->ScoreBord(), Qt::LeftButton, Qt::NoModifier, QPoint(81, 560));
    EXPECT_EQ(events.Calls, (Calls{"move 0,0", "move 0,0", "move 32,360", "move 479,439", "board 40,280"}));

    // A warp lands on a screen pixel that maps back to the field pixel asked for.
    host->SetCursorPos(100, 400);
    // Field (100, 400) is window (108, 408) at 1x, doubled to (216, 816). The + 1 lands on the
    // second screen pixel of that field pixel.
    EXPECT_EQ(QCursor::pos(), form->mapToGlobal(QPoint(2 * 108 + 1, 2 * 408 + 1)));
    // The bar zone x 32..473, y 360..439: screen pixels 80..963, 736..895 of the window.
    const Rect zone{32, 360, 442, 80};
    host->ClipCursor(&zone);
    // x is (32 + 8) * 2 = 80, y is (360 + 8) * 2 = 736, and the size doubles to 884 x 160.
    EXPECT_EQ(form->Clip().Wanted(), QRect(80, 736, 884, 160));
    host->ClipCursor(nullptr);
}

TEST_F(ScaledWindow, PresentingPaintsTwoByTwoPixelsStraightFromTheSurface)
{
    Surface& area = world.Surf.AREA;
    area.TakeDrawn();
    // Scrambles the index by multiplying it, so neighbouring pixels differ and any wrong scale or
    // offset shows in the comparison below. The mask keeps 24 bits.
    for (int i = 0; i < 480 * 440; ++i) area.Bits()[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    area.MarkAllDrawn();
    // Presents the whole field once, so the next Refresh has a picture to compare with.
    host->Refresh(area);
    form->AREA()->ResetPainted();
    area.Bits()[20 * 480 + 10] ^= 0xFFFFFF;
    area.MarkDrawn(Rect{0, 0, 100, 100});
    host->Refresh(area);
    // Pixel (10, 20) is the only change inside the marked 100 x 100 rectangle. At 2x it paints the
    // 2 x 2 block at (20, 40).
    EXPECT_EQ(form->AREA()->Painted(), QRegion(20, 40, 2, 2));

    const QImage shown = form->AREA()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Wraps the surface's memory as an image with 480 * 4-byte rows. Nearest-pixel scaling to 960
    // x 880 makes every field pixel a 2 x 2 block.
    const QImage field(reinterpret_cast<const uchar*>(area.Bits()), 480, 440, 480 * 4, QImage::Format_RGB32);
    EXPECT_EQ(shown, field.scaled(960, 880, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

TEST_F(ScaledWindow, SizeKeysPauseFirstAreRememberedAndNeverReachTheGame)
{
    // Ctrl+1 goes to 1x and saves {1, false}.
    Press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(form->size(), QSize(640, 453));
    EXPECT_EQ(form->AREA()->geometry(), QRect(8, 8, 480, 440));
    EXPECT_EQ(LoadDisplaySettings(world.Set.IniFile), (DisplaySettings{1, false}));
    // Ctrl+3 is refused, leaving the size at 1x. Ctrl+Plus then goes to 2x and Ctrl+Minus back to
    // 1x.
    Press(Qt::Key_3, Qt::ControlModifier);  // 3x does not fit 1200 rows
    EXPECT_EQ(form->size(), QSize(640, 453));
    Press(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(form->size(), QSize(1280, 906));
    Press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(form->size(), QSize(640, 453));
    // Alt+Enter, Alt let go before Enter: neither half is the game's Enter.
    Key(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
    Key(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(form->Scale().FullScreen());
    // The four changes (1x, 2x, 1x, full screen) each give one deactivate, and no size key gives a
    // down or an up.
    EXPECT_EQ(events.Calls, (Calls{"deactivate", "deactivate", "deactivate", "deactivate"}))
        << "each change pauses; the refused one does not";
    // Keypad digits with Ctrl stay the game's.
    Key(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(events.Calls.back(), "down 98");
}

TEST_F(ScaledWindow, FullScreenCentresTheWindowOnBlackAndF11GoesBack)
{
    const Rect zone{32, 360, 442, 80};
    host->ClipCursor(&zone);
    Press(Qt::Key_F11, Qt::NoModifier);
    EXPECT_FALSE(form->Clip().Wanted().has_value()) << "the grab is let go before its rectangle moves";
    // At 2x the 1280 x 906 window is centred at ((1920 - 1280) / 2, (1200 - 906) / 2) = (320,
    // 147), and the field sits 16 further in.
    EXPECT_EQ(form->geometry().size(), QSize(1920, 1200));
    EXPECT_EQ(form->AREA()->geometry(), QRect(320 + 16, 147 + 16, 960, 880));
    EXPECT_EQ(LoadDisplaySettings(world.Set.IniFile), (DisplaySettings{0, true}));
    host->ClipCursor(&zone);
    // The zone is at 2x, offset by the window's (320, 147).
    EXPECT_EQ(form->Clip().Wanted(), QRect(320 + 80, 147 + 736, 884, 160));
    QTest::mouseMove(form->AREA(), QPoint(1, 1));
    EXPECT_EQ(events.Calls.back(), "move 0,0");

    const QImage shot = form->grab().toImage();
    // Columns 319 and 1600 lie just outside the window's x 320..1599, and rows 146 and 1053 just
    // outside its y 147..1052. All four must be black.
    EXPECT_EQ(shot.pixel(319, 600) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(1600, 600) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(900, 146) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(900, 1053) & 0xFFFFFF, 0u);
    EXPECT_NE(shot.pixel(321, 149) & 0xFFFFFF, 0u) << "the window's own background inside";

    // A second F11 leaves full screen and brings back the 2x window.
    Press(Qt::Key_F11, Qt::NoModifier);
    EXPECT_FALSE(form->Scale().FullScreen());
    EXPECT_EQ(form->size(), QSize(1280, 906));
    EXPECT_EQ(form->AREA()->geometry(), QRect(16, 16, 960, 880));
}

TEST_F(ScaledWindow, TheMenuOffersWhatFitsAndActsLikeTheKeys)
{
    QMenu menu;
    // Expected menu order: 1x to 4x, a separator, then full screen.
    form->Scale().FillMenu(menu);
    const QList<QAction*> a = menu.actions();
    ASSERT_EQ(a.size(), 6);  // 1x..4x, a separator, full screen
    EXPECT_TRUE(a[0]->isEnabled() && a[1]->isEnabled());
    EXPECT_FALSE(a[2]->isEnabled() || a[3]->isEnabled()) << "3x and 4x do not fit 1920 x 1200";
    // The current 2x entry is checked, and full screen is not.
    EXPECT_TRUE(a[1]->isChecked());
    EXPECT_FALSE(a[5]->isChecked());
    // Triggering the 1x entry acts like Ctrl+1, including the single pause.
    a[0]->trigger();
    EXPECT_EQ(form->size(), QSize(640, 453));
    EXPECT_EQ(events.Calls, Calls{"deactivate"});
}

TEST_F(ScaledWindow, DialogsGrowWithTheWindow)
{
    frmConfg config(world, pictures, form.get());
    // Records the dialog's font size before scaling so the doubled size can be checked.
    const int font = config.font().pixelSize();
    ScaleDialog(config, form->Scale().Factor());
    EXPECT_EQ(config.size(), QSize(626, 486));
    EXPECT_EQ(config.BTN(1)->geometry(), QRect(464, 416, 146, 50));
    EXPECT_EQ(config.font().pixelSize(), 2 * font);
    // A font of 16 pixels set on a control must become 32.
    EXPECT_EQ(config.DSP(1)->font().pixelSize(), 2 * 16) << "a font set on a control grows too";
    EXPECT_EQ(config.Image1()->pixmap().size(), QSize(64, 64));

    frmStage stage(world, form.get());
    // The stage dialog is scaled by an explicit factor of 2 rather than the form's.
    ScaleDialog(stage, 2);
    EXPECT_EQ(stage.size(), QSize(546, 458));
}

}  // namespace
}  // namespace qx
