// The game program: one window, driven by clicks; the frame loop runs inside the field's
// click handler.

#include "common/CommandLine.h"
#include "common/Func.h"
#include "common/Paths.h"
#include "game/play/Game.h"
#include "game/render/window/QtHost.h"
#include "game/render/window/QtPictureReader.h"
#include "game/render/window/QtTextPainter.h"
#include "game/render/window/frmMain.h"
#include "shell/QtLanguage.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <iostream>

int main(int argc, char** argv) {
    const qx::Locations loc = qx::FindLocations(qx::CurrentPathInputs());
    qx::CommandLine cl;
    const qx::ProgramInfo program{"Quarx", "a stage file to play this run; the stored choice stays", true};
    if (const int status = qx::StartCommandLine(argc, argv, program, loc, cl, std::cout, std::cerr);
        status >= 0)
        return status;
    // The window and every surface measure in device pixels, whatever the screen's dpi.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    qx::InstallJapanese(app);

    qx::World world;
    world.AppFolder = qx::AppFolder();  // the random generator is seeded from the clock at load
    world.Loc = loc;
    world.PlayFile = cl.File;
    qx::QtPictureReader pictures;
    qx::QtTextPainter text;
    qx::frmMain form(world, pictures);
    qx::QtHost host(form, world, pictures);
    qx::Game game(world, host, text, pictures);
    qx::GameFormEvents events(game);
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
