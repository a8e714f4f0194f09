#pragma once
// The logic under the configuration dialog: the stage files of a folder listed by set
// name, and "登録", which stores the choice and loads the chosen file. Plain C++.

#include "game/play/Game.h"
#include "game/render/SheetPicture.h"
#include "game/render/Surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

constexpr int16_t kSpeedMin = 0;  // the speed scroll bar's range
constexpr int16_t kSpeedMax = 6;

struct StageFileEntry {
    std::string FileName;   // name inside the folder, e.g. "BASIC.DAT"
    std::string SetName;    // its "Setting"/"Name"; "*ERR*" when it has none
    std::string Folder;     // the folder it was listed from
    std::string FolderTag;  // a short name of that folder, shown only to tell twins apart
    bool Usable = true;     // false: the loader refuses the file

    std::string Path() const;  // WithBackslash(Folder) + FileName
};

// A folder the configuration dialog lists, with its short name.
struct StageFolder {
    std::string Path;
    std::string Tag;
};

// The regular files of folder named "*.dat" in any letter case, sorted by name without
// regard to case. Each file is checked as the loader reads it, into a scratch model through
// one uncached parse: the shared model and the profile cache are not touched. Empty when
// the folder cannot be read.
std::vector<StageFileEntry> ListStageFiles(const std::string& folder);

// The files of every folder in order, each folder as ListStageFiles; a folder named twice
// (the program folder is also the data folder when portable) is listed once.
std::vector<StageFileEntry> ListStageFolders(const std::vector<StageFolder>& folders);

// The folders the dialog lists: the program's own, the default stage file's, the user's.
std::vector<StageFolder> StageFolders(const Locations& loc);

// What the list shows per file: "Set Name (FILE.DAT)", or "FILE.DAT (使用できません)" for a
// file the loader refuses; an entry whose text would repeat another's also names its folder.
std::vector<std::string> StageFileLabels(const std::vector<StageFileEntry>& files);

// Row of the list whose Path() equals stageFile exactly (letter case counts); 0 when none
// does.
int16_t FindStageFileRow(const std::vector<StageFileEntry>& files, const std::string& stageFile);

// A stored speed the scroll bar can show: clamped into kSpeedMin..kSpeedMax.
int16_t SpeedForScrollBar(int16_t speed);

// "Ver" major "." minor revision: 0.4.0 gives "Ver0.40".
std::string VersionText(int major, int minor, int revision);

// "登録": Speed = speed, then the stage file at path is loaded into
// the shared model, becomes StageFile, and both are written by SaveSettings; the sheet
// picture is reloaded as at start-up (builtInSheet, then the file's ImageFile over it);
// SaveEnabled = true. Returns the loader's result. On kStageRejected (or an empty
// fileName) the model, StageFile and pic keep what they held, the loader's message goes to
// messageBox (not for an empty path), and only the speed is stored.
// Outside the title (a game is on) the speed applies at once and the file is checked and
// stored the same way, but the model and pic stay the running game's: the file and its
// sheet wait in w.PendingStage for LoadPendingStageFile.
int16_t RegisterConfig(World& w, PictureReader& pictures, const MessageBoxFn& messageBox,
                       const std::string& path, int16_t speed, const Surface& builtInSheet);

// True when "登録" would load the chosen file at once (the title is shown).
bool StageFileAppliesAtOnce(const World& w);

// At the return to the title: loads w.PendingStage, if any, into the model and pic. A file
// the loader now refuses leaves both as they were and StageFile back at the previous file,
// with the loader's message.
void LoadPendingStageFile(World& w, const MessageBoxFn& messageBox);

}  // namespace qx
