#pragma once
// A headless game world for the play tests: a temporary program folder whose Quarx.ini
// points at a stage file, a scripted host, a text painter that records lines, a fixed seed.

#include "common/Func.h"
#include "game/play/Game.h"
#include "game/play/HeadlessHost.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace qx::test {

inline std::string PlayData(const std::string& name) { return std::string(QX_TEST_DATA) + "/play/" + name; }

class TempFolder {
public:
    TempFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qxplay-XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct PlayWorld {
    TempFolder Folder;
    std::unique_ptr<World> W = std::make_unique<World>();
    HeadlessHost Host{*W};
    NullTextPainter Text;
    BlankPictureReader Pictures;
    Game G{*W, Host, Text, Pictures};

    explicit PlayWorld(const std::string& stageFile = PlayData("play.dat"), int speed = 2)
    {
        W->AppFolder = Folder.Path();
        W->Seed = 1;
        WriteProfileStrings(WithBackslash(Folder.Path()) + "Quarx.ini",
                            {{"Setting", "File", stageFile}, {"Setting", "Speed", std::to_string(speed)}});
        Host.Attach(G);
    }
    // Start-up and the window's load: the title is shown.
    void Start()
    {
        G.StartUp();
        G.Form_Load();
    }
    // A stage ready to tick, as the click at the title leaves it, without running the loop.
    void Serve()
    {
        Start();
        V().GameState = Playing;
        G.BuildBackground();
        G.ResetGame();
        G.PrepareStage();
        G.RevealField();
        V().MouseCaptured = 0;
        G.ToggleMouseCapture();
    }
    // Gives the blank sheet distinct pixels so that tiles, blocks and sprites show.
    void PatternSheet()
    {
        Surface& pic = W->Surf.pic;
        for (int y = 0; y < pic.Height(); ++y)
            for (int x = 0; x < pic.Width(); ++x)
                pic.Bits()[y * pic.Width() + x] =
                    static_cast<uint32_t>((x * 7 + y * 13) * 0x010203) & 0xFFFFFFu;
    }
    GameVars& V() { return W->Vars; }
    StageModel& M() { return W->Model; }
    // Removes every block so ball tests see only what they place.
    void ClearBlocks() { M().BlockCount = 0; }
    int16_t AddBlock(float col, float row, int16_t type)
    {
        int16_t j = ++M().BlockCount;
        M().Blocks[j] = BlockCell{col * 16, row * 16, type, M().BlockTypes[type].Hits()};
        return j;
    }
    void SetBall(int16_t i, float x, float y, float dx, float dy, int16_t kind = 0)
    {
        V().Balls[i] = Ball{x, y, kind};
        V().BallVel[i] = BallVelocity{dx, dy};
        if (V().LastBall < i) V().LastBall = i;
    }
};

}  // namespace qx::test
