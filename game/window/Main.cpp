// The game program: one window, driven by clicks; the frame loop runs inside the field's
// click handler.

#include "common/CommandLine.h"
#include "common/Func.h"
#include "common/Paths.h"
#include "game/play/Game.h"
#include "game/render/qt/QtPictureReader.h"
#include "game/render/qt/QtTextPainter.h"
#include "game/window/QtHost.h"
#include "game/window/frmMain.h"
#include "shell/QtLanguage.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <chrono>
#include <cstdint>
#include <iostream>

int main(int argc, char** argv)
{
    const qx::Locations loc = qx::FindLocations(qx::CurrentPathInputs());
    qx::CommandLine cl;
    const qx::ProgramInfo program{"Quarx", "a stage file to play this run; the stored choice stays", true,
                                  true};
    if (const int status = qx::StartCommandLine(argc, argv, program, loc, cl, std::cout, std::cerr);
        status >= 0)
        return status;
    // The window and every surface measure in device pixels, whatever the screen's dpi.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    qx::InstallJapanese(app);

    qx::World world;
    world.AppFolder = qx::AppFolder();
    world.Loc = loc;
    world.PlayFile = cl.File;
    if (!cl.TestFile.empty()) world.TestPlay = qx::TestPlayRun{cl.TestFile, static_cast<int16_t>(cl.Screen)};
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
