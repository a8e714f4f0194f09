/*
 * Sets up the windowless game: the constructor seeds the world, attaches the game to the host,
 * then uses the given folder or a fresh temporary one and writes Quarx.ini there. Any failure is
 * left in error_ rather than thrown, and Start does not check it.
 */
#include "game/play/HeadlessGame.h"

#include "common/Func.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace qx {

TempFolder::TempFolder()
{
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "qxplay-XXXXXX").string();
    // mkdtemp fills in the XXXXXX and creates the folder; on any failure path_ stays empty.
    if (!ec && mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

HeadlessGame::HeadlessGame(const HeadlessOptions& options) : folder_(options.IniFolder)
{
    W->Seed = options.Seed;
    Host.Attach(G);
    if (folder_.empty()) {
        temp_ = std::make_unique<TempFolder>();
        folder_ = temp_->Path();
        if (folder_.empty()) {
            error_ = "cannot make a temporary folder";
            return;
        }
    }
    W->AppFolder = folder_;
    std::vector<ProfileWrite> writes{{"Setting", "File", options.StageFile}};
    if (options.Speed) writes.push_back({"Setting", "Speed", std::to_string(*options.Speed)});
    std::string why;
    if (!WriteProfileStrings(WithBackslash(folder_) + "Quarx.ini", writes, &why))
        error_ = why.empty() ? "cannot write Quarx.ini" : why;
}

void HeadlessGame::Start()
{
    G.StartUp();
    G.Form_Load();
}

}  // namespace qx
