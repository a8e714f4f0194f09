// QxTools, the stage editor.

#include "common/Func.h"
#include "editor/window/frmMain.h"

#include <QApplication>

#include <chrono>

int main(int argc, char* argv[])
{
    // Pixel-exact: the map area must stay 480 x 440 screen pixels whatever the X dpi.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    qx::editor_window::frmMain window;
    // The editor keeps its own settings beside the program.
    window.SetDisplayFile(qx::WithBackslash(qx::AppFolder()) + "QxTools.ini");
    // The seed only picks the border and floor tiles of each shown screen.
    window.editor().Rnd.Seed(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    window.show();
    return app.exec();
}
