/*
 * Decides where the programs' files live and builds their paths. CurrentPathInputs gathers the
 * executable's folder and the home and XDG variables; FindLocations, given those inputs, chooses
 * portable or installed and fills a Locations; the Locations methods join its folders with the
 * fixed file names. FindLocations only checks files beside the program and the shared data folder;
 * it creates nothing, and callers use EnsureFolder for that. LocationsText formats a filled
 * Locations for display.
 */
#include "common/Paths.h"

#include "common/Func.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qx {

namespace {

namespace fs = std::filesystem;

// Only a leading "/" counts; an empty value is never absolute.
bool IsAbsolute(const std::string& p) { return !p.empty() && p.front() == '/'; }

bool IsFile(const std::string& p)
{
    std::error_code ec;
    // The error_code form: a missing or unreadable path gives false instead of throwing.
    return fs::is_regular_file(p, ec);
}

// WithBackslash keeps exactly one "/" between the parts; an empty folder gives "/" plus the name.
std::string Join(const std::string& folder, const std::string& name) { return WithBackslash(folder) + name; }

// "/usr/bin/.." style paths are shown and stored folded: "/usr/share/quarx".
std::string Folded(const std::string& p) { return fs::path(p).lexically_normal().string(); }

std::string Getenv(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::string Locations::IniFile() const { return Join(ConfigFolder, kSettingsFileName); }

std::string Locations::EditorIniFile() const { return Join(ConfigFolder, kEditorSettingsFileName); }

std::string Locations::DefaultStageFile() const { return Join(DataFolder, kDefaultStageFileName); }

Locations PortableLocations(const std::string& programFolder)
{
    Locations loc;
    loc.Portable = true;
    loc.ProgramFolder = programFolder;
    loc.DataFolder = programFolder;
    loc.ConfigFolder = programFolder;
    loc.UserStageFolder = programFolder;
    return loc;
}

Locations FindLocations(const PathInputs& in)
{
    const std::string& prog = in.ProgramFolder;
    const std::string besideIni = Join(prog, kSettingsFileName);
    // Only a writable Quarx.ini forces portable use; a read-only one beside an installed program
    // does not.
    const bool writableIni = IsFile(besideIni) && access(besideIni.c_str(), W_OK) == 0;
    const std::string configHome = IsAbsolute(in.XdgConfigHome) ? in.XdgConfigHome
                                   : IsAbsolute(in.Home)        ? Join(in.Home, ".config")
                                                                : std::string();
    const std::string dataHome = IsAbsolute(in.XdgDataHome) ? in.XdgDataHome
                                 : IsAbsolute(in.Home)      ? Join(in.Home, ".local/share")
                                                            : std::string();
    // A missing home, with no absolute XDG value for either folder, also lands here: the program
    // folder is then the only place left.
    if (IsFile(Join(prog, kPortableMarker)) || writableIni || configHome.empty() || dataHome.empty())
        return PortableLocations(prog);

    Locations loc;
    loc.Portable = false;
    loc.ProgramFolder = prog;
    // For a program in "/usr/bin" this folds "/usr/bin/../share/quarx" to "/usr/share/quarx".
    const std::string shared = Folded(Join(prog, "../share/quarx"));
    // An unpacked copy without ../share keeps finding BASIC.DAT beside itself.
    loc.DataFolder = IsFile(Join(shared, kDefaultStageFileName)) ? shared : prog;
    loc.ConfigFolder = Folded(Join(configHome, "quarx"));
    loc.UserStageFolder = Folded(Join(dataHome, "quarx/stages"));
    return loc;
}

PathInputs CurrentPathInputs()
{
    PathInputs in;
    in.ProgramFolder = AppFolder();
    in.Home = Getenv("HOME");
    if (in.Home.empty()) {
        // The password entry is consulted only when HOME is empty; whether its folder is absolute
        // is judged by FindLocations.
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) in.Home = pw->pw_dir;
    }
    in.XdgConfigHome = Getenv("XDG_CONFIG_HOME");
    in.XdgDataHome = Getenv("XDG_DATA_HOME");
    return in;
}

bool EnsureFolder(const std::string& folder)
{
    if (folder.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    const fs::path target(folder);
    fs::path cur;
    // Parts are walked from the root: "/a/b" tries "/", "/a", then "/a/b"; folders that already
    // exist keep their mode.
    for (const fs::path& part : target) {
        cur /= part;
        if (fs::is_directory(cur, ec)) continue;
        // A mkdir that fails because another process made the folder meanwhile still counts as
        // success.
        if (mkdir(cur.c_str(), 0700) != 0 && !fs::is_directory(cur, ec)) return false;
    }
    return fs::is_directory(folder, ec);
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const fs::path abs = fs::absolute(path, ec);
    // When the working folder cannot be found, the path is folded as given.
    return (ec ? fs::path(path) : abs).lexically_normal().string();
}

std::string LocationsText(const Locations& loc)
{
    std::string t;
    t += "Files on this machine (";
    t += loc.Portable ? "portable: everything beside the program" : "installed";
    t += "):\n";
    t += "  settings and clear records  " + loc.IniFile() + "\n";
    t += "  editor display settings     " + loc.EditorIniFile() + "\n";
    t += "  default stage file          " + loc.DefaultStageFile() + "\n";
    t += "  your stage files            " + loc.UserStageFolder + "\n";
    return t;
}

}  // namespace qx
