/*
 * Reads and writes the display section of a settings file through the profile calls, turning
 * missing or out-of-range values into the defaults of DisplaySettings.
 */
#include "common/DisplaySettings.h"

#include "common/Func.h"
#include "common/Numbers.h"

namespace qx {

namespace {

constexpr const char* kSection = "Display";
constexpr int16_t kScaleMax = 4;

}  // namespace

DisplaySettings LoadDisplaySettings(const std::string& iniFile)
{
    DisplaySettings d;
    if (iniFile.empty()) return d;
    int16_t v = 0;
    // Scale=5 or Scale=0 leaves Scale at 0, the not-chosen value; the "0" default makes a missing
    // key fail the same range test.
    if (TryCInt16(Val(ReadProfileString(kSection, "Scale", "0", iniFile)), v) && v >= 1 && v <= kScaleMax)
        d.Scale = v;
    // Flags are -1 for true elsewhere; any non-zero number counts as true.
    d.FullScreen = TryCInt16(Val(ReadProfileString(kSection, "FullScreen", "0", iniFile)), v) && v != 0;
    return d;
}

bool SaveDisplaySettings(const std::string& iniFile, const DisplaySettings& d)
{
    if (iniFile.empty()) return false;
    return WriteProfileStrings(iniFile, {{kSection, "Scale", std::to_string(d.Scale)},
                                         {kSection, "FullScreen", d.FullScreen ? "-1" : "0"}});
}

}  // namespace qx
