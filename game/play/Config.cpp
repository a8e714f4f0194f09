#include "game/play/Config.h"

#include "common/Ascii.h"
#include "common/Func.h"
#include "common/Profile.h"
#include "common/Settings.h"
#include "common/StageLoader.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace qx {

namespace {

bool IsStageFileName(const std::string& name)
{
    constexpr std::string_view ext = ".dat";
    return name.size() >= ext.size() && AsciiLowerCopy(name.substr(name.size() - ext.size())) == ext;
}

}  // namespace

std::vector<StageFileEntry> ListStageFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<StageFileEntry> files;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;  // folders, FIFOs and devices are never read
        std::string name = it->path().filename().string();
        if (IsStageFileName(name)) files.push_back({std::move(name), {}});
    }
    std::sort(files.begin(), files.end(), [](const StageFileEntry& a, const StageFileEntry& b) {
        const std::string la = AsciiLowerCopy(a.FileName), lb = AsciiLowerCopy(b.FileName);
        return la != lb ? la < lb : a.FileName < b.FileName;
    });

    // Only the set name is read, and the files are not kept in the profile cache: the
    // list must cost neither the model being played nor memory for the rest of the run.
    const std::string base = WithBackslash(folder);
    for (StageFileEntry& f : files)
        f.SetName = ReadProfileStringOnce("Setting", "Name", std::string(kNoNameMark), base + f.FileName);
    return files;
}

int16_t FindStageFileRow(const std::vector<StageFileEntry>& files, const std::string& folder,
                         const std::string& stageFile)
{
    const std::string base = WithBackslash(folder);
    const size_t n = std::min<size_t>(files.size(), 32767);
    for (size_t i = 0; i < n; ++i) {
        if (base + files[i].FileName == stageFile) return static_cast<int16_t>(i);
    }
    return 0;
}

int16_t SpeedForScrollBar(int16_t speed) { return std::clamp(speed, kSpeedMin, kSpeedMax); }

std::string VersionText(int major, int minor, int revision)
{
    return "Ver" + std::to_string(major) + "." + std::to_string(minor) + std::to_string(revision);
}

int16_t RegisterConfig(World& w, PictureReader& pictures, const MessageBoxFn& messageBox,
                       const std::string& fileName, int16_t speed, const Surface& builtInSheet)
{
    w.Set.Speed = speed;
    if (fileName.empty()) {
        SaveSettings(w.Set);
        w.Set.SaveEnabled = -1;
        return kStageRejected;
    }

    const std::string path = WithBackslash(w.AppFolder) + fileName;
    const bool atOnce = StageFileAppliesAtOnce(w);
    // During a game the file is read into a scratch model: the one in play stays whole.
    std::unique_ptr<StageModel> scratch = atOnce ? nullptr : std::make_unique<StageModel>();
    StageModel& target = atOnce ? w.Model : *scratch;
    std::string error;
    const int16_t r = LoadStageFile(target, path, &error);
    if (r == kStageRejected) {
        // The model still holds the old file, so StageFile keeps pointing at it: the game
        // never plays one file's stages with another file's data.
        if (messageBox) messageBox("Quarrix", error);  // the game's own message title
        SaveSettings(w.Set);
        w.Set.SaveEnabled = -1;
        return r;
    }

    const std::string previous = w.PendingStage ? w.PendingStage->Previous : w.Set.StageFile;
    w.Set.StageFile = path;
    SaveSettings(w.Set);

    // The chosen set plays with its own sheet, as it would after a restart.
    Surface sheet = builtInSheet;
    if (!target.ImageFile.empty()) LoadSheetPicture(target.ImageFile, sheet, pictures, messageBox);
    if (atOnce) {
        w.PendingStage.reset();
        w.Surf.pic = std::move(sheet);
        w.Surf.pic.MarkAllDrawn();
    } else {
        w.PendingStage = PendingStageFile{path, previous, std::move(sheet)};
    }

    w.Set.SaveEnabled = -1;
    return r;
}

bool StageFileAppliesAtOnce(const World& w) { return w.Vars.GameState == Title; }

void LoadPendingStageFile(World& w, const MessageBoxFn& messageBox)
{
    if (!w.PendingStage) return;
    PendingStageFile pending = std::move(*w.PendingStage);
    w.PendingStage.reset();
    std::string error;
    if (LoadStageFile(w.Model, pending.Path, &error) == kStageRejected) {
        // Changed since it was chosen: the set in the model goes on being played.
        if (messageBox) messageBox("Quarrix", error);
        w.Set.StageFile = pending.Previous;
        SaveSettings(w.Set);
        return;
    }
    w.Surf.pic = std::move(pending.Sheet);
    w.Surf.pic.MarkAllDrawn();
}

}  // namespace qx
