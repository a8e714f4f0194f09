// The game program: one window, driven by clicks; the frame loop runs inside the field's
// click handler.

#include "common/Func.h"
#include "game/play/Game.h"
#include "game/window/QtHost.h"
#include "game/render/qt/QtPictureReader.h"
#include "game/render/qt/QtTextPainter.h"
#include "game/window/frmMain.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// "--test FILE --screen N": the editor's test-play (N is the stage's index in the file's
// "Screen" list, from 0). False, with a message on stderr, for a malformed line.
bool ParseTestPlay(int argc, char** argv, std::optional<qx::TestPlayRun>& run)
{
    bool bad = false;
    for (int i = 1; i < argc && !bad; ++i) {
        const bool test = std::strcmp(argv[i], "--test") == 0, screen = std::strcmp(argv[i], "--screen") == 0;
        if (!test && !screen) continue;
        if (!run) run.emplace();
        if (i + 1 >= argc) {
            bad = true;
            break;
        }
        const char* value = argv[++i];
        if (test) {
            run->StageFile = value;
            continue;
        }
        char* end = nullptr;
        const long n = std::strtol(value, &end, 10);
        bad = *value == '\0' || *end != '\0' || n < 0 || n > qx::kScreenMax;
        run->Screen = static_cast<int16_t>(n);
    }
    if (!run || (!bad && !run->StageFile.empty() && qx::CheckFile(run->StageFile) == 0)) return true;
    std::fprintf(
        stderr,
        "usage: Quarx --test FILE --screen N  (plays stage N, from 0, of FILE; settings untouched)\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The window and every surface measure in device pixels, whatever the screen's dpi.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);

    qx::World world;
    world.AppFolder = qx::AppFolder();
    world.Seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    if (!ParseTestPlay(argc, argv, world.TestPlay)) return 2;
    qx::QtPictureReader pictures;
    qx::QtTextPainter text;
    qx::game_window::frmMain form(world, pictures);
    qx::game_window::QtHost host(form, world, pictures);
    qx::Game game(world, host, text, pictures);
    qx::game_window::GameFormEvents events(game);
    form.SetEvents(&events);

    game.StartUp();
    form.show();
    // The load handler draws the title; it runs once the window exists on screen, from
    // inside the event loop so that its message box and the game loop can dispatch events.
    QTimer::singleShot(0, &form, [&game, &form] {
        if (!form.Closing()) {
            game.Form_Load();
        }
    });
    return app.exec();
}
