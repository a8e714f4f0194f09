#include "common/Settings.h"

#include "common/Func.h"
#include "common/Messages.h"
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
    const std::string folder = WithBackslash(appFolder);
    LoadSettingsFrom(s, folder + "Quarx.ini", folder + "BASIC.DAT");
}

void LoadSettingsFrom(Settings& s, const std::string& iniFile, const std::string& defaultStageFile)
{
    LoadSpeedFrom(s, iniFile);
    s.StageFile = ReadProfileString("Setting", "File", defaultStageFile, s.IniFile);
}

void LoadSpeedFrom(Settings& s, const std::string& iniFile)
{
    s.IniFile = iniFile;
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
    std::vector<ProfileWrite> writes;
    if (!s.KeepStoredFile) writes.push_back({"Setting", "File", s.StageFile});
    writes.push_back({"Setting", "Speed", std::to_string(s.Speed)});
    const bool ok = WriteProfileStrings(s.IniFile, writes, error);
    s.SaveEnabled = -1;
    return ok;
}

void LoadClearRecord(Settings& s, const std::string& stageName)
{
    s.ClearRecord = ReadInt16("CLEAR", stageName, "0", s.IniFile);
}

std::string SettingsNotSavedText(const std::string& error)
{
    return std::string(
               Say("The settings and clear records cannot be saved; what changes in this game is lost when "
                   "it ends.\n",
                   "設定とクリア記録を保存できません。このゲームでの変更は終了とともに失われます。\n")) +
           error;
}

bool SaveClearRecord(const Settings& s, const std::string& stageName, std::string* error)
{
    if (s.SaveEnabled == 0) return true;
    return WriteProfileStrings(s.IniFile, {{"CLEAR", stageName, std::to_string(s.ClearRecord)}}, error);
}

}  // namespace qx
