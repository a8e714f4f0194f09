#include "common/Settings.h"

#include "common/Func.h"
#include "common/Numbers.h"

namespace qx {

namespace {

constexpr const char* kSpeedDefault = "2";

// A hand-edited value outside -32768..32767 (or "1E999") cannot be held: it reads as the
// key's default, as if it were absent. A text that is no number still reads 0.
int16_t ReadInt16(std::string_view section, std::string_view key, std::string_view def,
                  const std::string& file)
{
    int16_t v = 0;
    if (TryCInt16(Val(ReadProfileString(section, key, def, file)), v)) return v;
    int16_t d = 0;
    TryCInt16(Val(def), d);
    return d;
}

}  // namespace

void LoadSettings(Settings& s, const std::string& appFolder)
{
    LoadSpeed(s, appFolder);
    s.StageFile = ReadProfileString("Setting", "File", WithBackslash(appFolder) + "BASIC.DAT", s.IniFile);
}

void LoadSpeed(Settings& s, const std::string& appFolder)
{
    s.IniFile = WithBackslash(appFolder) + "Quarx.ini";
    // KEEP: rounded half to even, so a hand-written 2.5 plays as 2 and 3.5 as 4.
    s.Speed = ReadInt16("Setting", "Speed", kSpeedDefault, s.IniFile);
}

bool SaveSettings(Settings& s, std::string* error)
{
    if (s.StartMark != kStartMark) {
        s.SaveEnabled = 0;
        return true;
    }
    // One atomic write for both keys.
    const bool ok = WriteProfileStrings(
        s.IniFile, {{"Setting", "File", s.StageFile}, {"Setting", "Speed", std::to_string(s.Speed)}}, error);
    s.SaveEnabled = -1;
    return ok;
}

void LoadClearRecord(Settings& s, const std::string& stageName)
{
    s.ClearRecord = ReadInt16("CLEAR", stageName, "0", s.IniFile);
}

bool SaveClearRecord(const Settings& s, const std::string& stageName, std::string* error)
{
    if (s.SaveEnabled == 0) return true;
    return WriteProfileStrings(s.IniFile, {{"CLEAR", stageName, std::to_string(s.ClearRecord)}}, error);
}

}  // namespace qx
