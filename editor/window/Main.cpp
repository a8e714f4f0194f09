// QxTools, the stage editor.

#include "common/CommandLine.h"
#include "common/Paths.h"
#include "editor/window/frmMain.h"
#include "shell/QtLanguage.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <iostream>

int main(int argc, char* argv[])
{
    qx::CommandLine cl;
    const qx::ProgramInfo program{"QxTools", "a stage file to open at start, as with \"読込\"", false};
    const qx::Locations loc = qx::FindLocations(qx::CurrentPathInputs());
    if (const int status = qx::StartCommandLine(argc, argv, program, loc, cl, std::cout, std::cerr);
        status >= 0)
        return status;
    // Pixel-exact: the map area must stay 480 x 440 screen pixels whatever the X dpi.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    qx::InstallJapanese(app);
    qx::editor_window::frmMain window;
    // The editor keeps its own settings beside the game's: beside the program when
    // portable, else in the user's config folder (made here, as the game makes it).
    if (!loc.Portable) qx::EnsureFolder(loc.ConfigFolder);
    window.SetDisplayFile(loc.EditorIniFile());
    if (!loc.Portable) {
        window.editor().UserStageFolder = loc.UserStageFolder;
        window.editor().DataFolder = loc.DataFolder;
    }
    // The seed only picks the border and floor tiles of each shown screen.
    window.editor().Rnd.Seed(
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    window.show();
    // From inside the event loop, so that a refusal's message box can show.
    if (!cl.File.empty())
        QTimer::singleShot(0, &window, [&window, &cl] { window.editor().OpenStageFile(cl.File); });
    return app.exec();
}
