#pragma once
// The game without a window, wired once for the play tests, the frame benchmark and
// qxplay: a program folder holding Quarx.ini, the world, the headless host, painters that
// draw nothing, and the game.

#include "game/play/Game.h"
#include "game/play/HeadlessHost.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qx {

struct HeadlessOptions {
    std::string StageFile;     // written to Quarx.ini as "File"
    std::optional<int> Speed;  // written as "Speed" when set
    uint64_t Seed = 1;
    // Folder of Quarx.ini, kept as it is; empty: a fresh temporary folder, removed with
    // the bundle, so a settings file never lands beside a real program.
    std::string IniFolder;
};

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes. Path() is empty when none could be made.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class HeadlessGame {
public:
    explicit HeadlessGame(const HeadlessOptions& options);
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Empty when the folder and its Quarx.ini are ready; otherwise why not.
    const std::string& Error() const { return error_; }
    // The program folder, without trailing "/".
    const std::string& Folder() const { return folder_; }

    // Start-up and the window's load: the title is shown.
    void Start();

private:
    // Declared first, so a temporary folder goes only after everything that used it.
    std::unique_ptr<TempFolder> temp_;
    std::string folder_;
    std::string error_;

public:
    std::unique_ptr<World> W = std::make_unique<World>();
    HeadlessHost Host{*W};
    NullTextPainter Text;
    BlankPictureReader Pictures;
    Game G{*W, Host, Text, Pictures};
};

}  // namespace qx
