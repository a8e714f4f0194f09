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

int main(int argc, char** argv) {
    // The window and every surface measure in device pixels, whatever the screen's dpi.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);

    qx::World world;
    world.AppFolder = qx::AppFolder();
    world.Seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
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
