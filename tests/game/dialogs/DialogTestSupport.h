#pragma once
// A program folder in a temporary directory, filled from data/, and a world over it.

#include "common/Settings.h"
#include "common/StageLoader.h"
#include "game/play/Game.h"
#include "game/render/SheetPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace qx::test {

class ProgramFolder {
public:
    ProgramFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qxdialogs-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
        dir_ = tmpl;
        const std::filesystem::path data = std::filesystem::path(QX_SOURCE_DIR) / "tests/game/dialogs/data";
        for (const auto& e : std::filesystem::directory_iterator(data))
            std::filesystem::copy_file(e.path(), dir_ / e.path().filename());
    }
    ~ProgramFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string Path() const { return dir_.string(); }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    // A world as start-up leaves it: settings pointing at stageFile, that file loaded.
    std::unique_ptr<World> MakeWorld(const std::string& stageFile = "BASIC.DAT", int16_t speed = 2) const
    {
        auto w = std::make_unique<World>();
        w->AppFolder = Path();
        w->Set.IniFile = File("Quarx.ini");
        w->Set.StageFile = File(stageFile);
        w->Set.Speed = speed;
        w->Set.StartMark = kStartMark;
        w->Set.SaveEnabled = -1;
        LoadStageFile(w->Model, w->Set.StageFile);
        w->Vars.GameState = Title;
        return w;
    }

private:
    std::filesystem::path dir_;
};

// Every picture reads as a 4 x 4 sheet of 0x123456; a path containing "bad" fails.
class FakePictures : public PictureReader {
public:
    bool Read(const std::string& path, Surface& out, int& errNumber, std::string& errText) override
    {
        if (path.find("bad") != std::string::npos) {
            errNumber = 481;
            errText = "Invalid picture";
            return false;
        }
        out = Surface(4, 4, 0x123456);
        return true;
    }
};

}  // namespace qx::test
