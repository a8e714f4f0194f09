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

// A refused write is told: the player chose something that will not last.
void SaveSettingsOrSay(Settings& s, const MessageBoxFn& messageBox)
{
    std::string error;
    if (!SaveSettings(s, &error) && messageBox) messageBox("Quarrix", SettingsNotSavedText(error));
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
        if (IsStageFileName(name)) files.push_back({std::move(name), {}, folder, {}, true});
    }
    std::sort(files.begin(), files.end(), [](const StageFileEntry& a, const StageFileEntry& b) {
        const std::string la = AsciiLowerCopy(a.FileName), lb = AsciiLowerCopy(b.FileName);
        return la != lb ? la < lb : a.FileName < b.FileName;
    });

    // The files are not kept in the profile cache: the list must cost neither the model
    // being played nor memory for the rest of the run.
    const std::string base = WithBackslash(folder);
    for (StageFileEntry& f : files) {
        // A scratch model per file, read through one uncached parse: whether the loader
        // refuses it is shown, so the whole file is checked, not only its set name.
        auto scratch = std::make_unique<StageModel>();
        f.Usable = LoadStageFileOnce(*scratch, base + f.FileName) != kStageRejected;
        // A refused file changed nothing in the scratch model: its name is read on its own.
        f.SetName = f.Usable ? scratch->StageName
                             : ReadProfileStringOnce("Setting", "Name", kNoNameMark, base + f.FileName);
    }
    return files;
}

std::string StageFileEntry::Path() const { return WithBackslash(Folder) + FileName; }

std::vector<StageFileEntry> ListStageFolders(const std::vector<StageFolder>& folders)
{
    namespace fs = std::filesystem;
    std::vector<StageFileEntry> all;
    std::vector<fs::path> seen;
    for (const StageFolder& f : folders) {
        if (f.Path.empty()) continue;
        // Compared as the file system sees them: "/a/b/" and "/a/./b" are one folder.
        std::error_code ec;
        fs::path key = fs::weakly_canonical(fs::path(f.Path), ec);
        if (ec) key = fs::path(f.Path).lexically_normal();
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        for (StageFileEntry& e : ListStageFiles(f.Path)) {
            e.FolderTag = f.Tag;
            all.push_back(std::move(e));
        }
    }
    return all;
}

std::vector<StageFolder> StageFolders(const Locations& loc)
{
    return {
        {loc.ProgramFolder, "プログラム"}, {loc.DataFolder, "標準"}, {loc.UserStageFolder, "マイステージ"}};
}

std::vector<std::string> StageFileLabels(const std::vector<StageFileEntry>& files)
{
    std::vector<std::string> labels;
    labels.reserve(files.size());
    for (const StageFileEntry& f : files)
        labels.push_back(f.Usable ? f.SetName + " (" + f.FileName + ")" : f.FileName + " (使用できません)");
    // The same file name in two folders (a copy of BASIC.DAT in the stage folder).
    std::vector<std::string> out = labels;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (std::count(labels.begin(), labels.end(), labels[i]) > 1 && !files[i].FolderTag.empty())
            out[i].insert(out[i].size() - 1, ", " + files[i].FolderTag);
    }
    return out;
}

int16_t FindStageFileRow(const std::vector<StageFileEntry>& files, const std::string& stageFile)
{
    const size_t n = std::min<size_t>(files.size(), 32767);
    for (size_t i = 0; i < n; ++i) {
        if (files[i].Path() == stageFile) return static_cast<int16_t>(i);
    }
    return 0;
}

int16_t SpeedForScrollBar(int16_t speed) { return std::clamp(speed, kSpeedMin, kSpeedMax); }

std::string VersionText(int major, int minor, int revision)
{
    return "Ver" + std::to_string(major) + "." + std::to_string(minor) + std::to_string(revision);
}

int16_t RegisterConfig(World& w, PictureReader& pictures, const MessageBoxFn& messageBox,
                       const std::string& path, int16_t speed, const Surface& builtInSheet)
{
    w.Set.Speed = speed;
    if (path.empty()) {
        SaveSettingsOrSay(w.Set, messageBox);
        w.Set.SaveEnabled = -1;
        return kStageRejected;
    }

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
        SaveSettingsOrSay(w.Set, messageBox);
        w.Set.SaveEnabled = -1;
        return r;
    }

    const std::string previous = w.PendingStage ? w.PendingStage->Previous : w.Set.StageFile;
    const bool previousKept = w.PendingStage ? w.PendingStage->PreviousKept : w.Set.KeepStoredFile;
    w.Set.StageFile = path;
    w.Set.KeepStoredFile = false;  // chosen here, so stored, even when the run began with FILE
    SaveSettingsOrSay(w.Set, messageBox);

    // The chosen set plays with its own sheet, as it would after a restart.
    Surface sheet = builtInSheet;
    if (!target.ImageFile.empty()) LoadSheetPicture(target.ImageFile, sheet, pictures, messageBox);
    if (atOnce) {
        w.PendingStage.reset();
        w.Surf.pic = std::move(sheet);
        w.Surf.pic.MarkAllDrawn();
    } else {
        w.PendingStage = PendingStageFile{path, previous, previousKept, std::move(sheet)};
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
        w.Set.KeepStoredFile = pending.PreviousKept;
        SaveSettingsOrSay(w.Set, messageBox);
        return;
    }
    w.Surf.pic = std::move(pending.Sheet);
    w.Surf.pic.MarkAllDrawn();
}

}  // namespace qx
