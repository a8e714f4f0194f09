#pragma once
// The game's settings file Quarx.ini (beside the program or in the user's config folder, see
// Paths.h), and the clear records.

#include <cstdint>
#include <string>

namespace qx {

struct Settings {
    std::string IniFile;    // WithBackslash(app folder) + "Quarx.ini"
    std::string StageFile;  // full path of the stage file to play
    int16_t Speed = 0;
    int16_t ClearRecord = 0;
    std::string StartMark;    // "FUFUFU" once start-up ran; SaveSettings writes only then
    int16_t SaveEnabled = 0;  // -1 true, 0 false
    // This run plays a file named on the command line: SaveSettings leaves "File" as stored.
    bool KeepStoredFile = false;
};

constexpr const char* kStartMark = "FUFUFU";

// Quarx.ini and BASIC.DAT in appFolder (the portable layout).
void LoadSettings(Settings& s, const std::string& appFolder);
// iniFile read; "File" defaults to defaultStageFile.
void LoadSettingsFrom(Settings& s, const std::string& iniFile, const std::string& defaultStageFile);
// Only IniFile and Speed, as LoadSettingsFrom reads them (test-play leaves "File" alone).
void LoadSpeedFrom(Settings& s, const std::string& iniFile);
// Writes "File" (unless KeepStoredFile) and "Speed", only once start-up set StartMark. False
// when the write failed (read-only, missing folder, a file above the size cap): *error (when
// given) says why, for a caller that shows it; the run goes on with the values in memory.
bool SaveSettings(Settings& s, std::string* error = nullptr);
void LoadClearRecord(Settings& s, const std::string& stageName);
// False when the write failed, with *error (when given) saying why.
bool SaveClearRecord(const Settings& s, const std::string& stageName, std::string* error = nullptr);
// What the game tells the player when a save above failed with error.
std::string SettingsNotSavedText(const std::string& error);

}  // namespace qx
