#pragma once
// Where the programs find their data and keep their files: portable beside the program, or
// installed (data in ../share/quarx, settings and stages in the user's XDG folders).
// Plain C++: the inputs are passed in, so every case can be tested without touching HOME.

#include <string>

namespace qx {

// Beside the programs of the build tree (and of any unpacked copy that wants it): the
// program folder is the one place for settings, records and stage files.
inline constexpr const char* kPortableMarker = "Quarx.portable";
inline constexpr const char* kSettingsFileName = "Quarx.ini";
inline constexpr const char* kEditorSettingsFileName = "QxTools.ini";
inline constexpr const char* kDefaultStageFileName = "BASIC.DAT";

struct PathInputs {
    std::string ProgramFolder;  // folder of the running executable
    std::string Home;           // $HOME (or the password entry's home)
    std::string XdgConfigHome;  // $XDG_CONFIG_HOME as set, possibly empty
    std::string XdgDataHome;    // $XDG_DATA_HOME as set, possibly empty
};

struct Locations {
    bool Portable = true;
    std::string ProgramFolder;
    std::string DataFolder;       // the default stage file's folder
    std::string ConfigFolder;     // Quarx.ini's and QxTools.ini's folder
    std::string UserStageFolder;  // the player's own stage files

    std::string IniFile() const;           // ConfigFolder/Quarx.ini
    std::string EditorIniFile() const;     // ConfigFolder/QxTools.ini (the editor's [Display])
    std::string DefaultStageFile() const;  // DataFolder/BASIC.DAT
};

// Everything in the program folder, as in the build tree.
Locations PortableLocations(const std::string& programFolder);

// Portable when the marker exists beside the program or a writable Quarx.ini does;
// otherwise settings in $XDG_CONFIG_HOME/quarx (default ~/.config/quarx), stages in
// $XDG_DATA_HOME/quarx/stages (default ~/.local/share/quarx/stages), and the default stage
// file in ../share/quarx when it is there (else beside the program). XDG values that are
// not absolute paths are ignored: a relative one would depend on the working folder.
// Without any home folder the program folder is used.
Locations FindLocations(const PathInputs& in);

// The inputs of this process: /proc/self/exe and the environment.
PathInputs CurrentPathInputs();

// Creates folder and its parents (mode 0700 for new ones: settings are the user's own).
// True when it exists afterwards as a folder.
bool EnsureFolder(const std::string& folder);

// path made absolute against the current folder, "." and ".." folded.
std::string AbsolutePath(const std::string& path);

// The lines --help prints about where the files are.
std::string LocationsText(const Locations& loc);

}  // namespace qx
