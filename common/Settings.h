#pragma once
// The game's settings file Quarx.ini beside the program, and the clear records.

#include <cstdint>
#include <string>

namespace qx {

struct Settings {
    std::string IniFile;    // WithBackslash(app folder) + "Quarx.ini"
    std::string StageFile;  // full path of the stage file to play
    int16_t Speed = 0;
    int16_t ClearRecord = 0;
    std::string StartMark;  // "FUFUFU" once start-up ran; SaveSettings writes only then
    int16_t SaveEnabled = 0;  // -1 true, 0 false
};

constexpr const char* kStartMark = "FUFUFU";

void LoadSettings(Settings& s, const std::string& appFolder);
// Only IniFile and Speed, as LoadSettings reads them (test-play leaves "File" alone).
void LoadSpeed(Settings& s, const std::string& appFolder);
void SaveSettings(Settings& s);
void LoadClearRecord(Settings& s, const std::string& stageName);
void SaveClearRecord(const Settings& s, const std::string& stageName);

}  // namespace qx
