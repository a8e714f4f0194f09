#pragma once
// The [Display] section of a program's settings file: the whole-number factor the player
// chose and whether the window was full screen. The game keeps it in Quarx.ini, the editor
// in its own file.

#include <cstdint>
#include <string>

namespace qx {

struct DisplaySettings {
    int16_t Scale = 0;  // 1..4 as chosen; 0 when never chosen (the largest that fits)
    bool FullScreen = false;
    bool operator==(const DisplaySettings&) const = default;
};

// Missing keys, a missing file and values out of range read as "not chosen".
DisplaySettings LoadDisplaySettings(const std::string& iniFile);
// One atomic write of both keys; false when the file could not be written (the run goes
// on with the values in memory). An empty path writes nothing.
bool SaveDisplaySettings(const std::string& iniFile, const DisplaySettings& d);

}  // namespace qx
