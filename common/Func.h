#pragma once
// Profile-file access and the small text and file helpers shared by the game and the
// editor. All text is UTF-8 inside the program; paths use "/".

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx {

// Reads section/key from a profile file as the 255-byte Windows buffer returns it:
// the value (or the default when the file, section or key is missing, or the key has
// no "="), outer quotes removed, cut to 254 code-page-932 bytes, then CutAtControl.
std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view def,
                              const std::string& file);

// Writes one key. Non-zero on success, 0 on failure (the file is then unchanged).
int16_t WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                           const std::string& file);

struct ProfileWrite {
    std::string Section;
    std::string Key;
    std::string Value;
};

// Applies several writes in order as one atomic replacement of the file. Returns true
// on success (also when nothing needed to change); on failure the file is untouched and
// *error (when given) says why, naming the file.
bool WriteProfileStrings(const std::string& file, const std::vector<ProfileWrite>& writes,
                         std::string* error = nullptr);

// Several changes to a profile file made as one atomic replacement, every other byte kept:
// first whole sections removed (the header line and every line up to the next header) or
// given a new name (only the header line changes), then single key lines removed, then the
// writes, which see the new names. Each names the first section of a name, as reads do; a
// missing section or key is no change, except that a section to rename must exist.
struct ProfileChange {
    std::vector<std::string> RemoveSections;
    std::vector<std::pair<std::string, std::string>> RenameSections;  // from, to
    std::vector<std::pair<std::string, std::string>> RemoveKeys;      // section, key
    std::vector<ProfileWrite> Writes;
};

// Applies a change; results as WriteProfileStrings.
bool ChangeProfile(const std::string& file, const ProfileChange& change, std::string* error = nullptr);

// Removes one section and keeps every other byte; true also when there is no such section.
bool RemoveProfileSection(const std::string& file, std::string_view section, std::string* error = nullptr);

// Text ending in the path separator "/": "" gives "/", "/games" gives "/games/".
std::string WithBackslash(std::string_view text);

// Text up to its first control character (code below 32), trailing spaces removed.
std::string CutAtControl(std::string_view text);

// Length of the text in code page 932 bytes (three Japanese characters give 6).
int16_t ByteLength(std::string_view text);

// The n-th field (from 1; n <= 1 gives the first) separated by sep, untrimmed.
std::string GetField(std::string_view text, int16_t n, std::string_view sep);

// 0: a readable regular file with content; 1: empty; 10: not found; 99: anything else
// (a folder, a FIFO or device, unreadable). Never blocks.
int16_t CheckFile(const std::string& path);

// 1-based character position of the last occurrence of pattern in text, 0 if none.
int16_t LastIndexOf(std::string_view text, std::string_view pattern);

// The file name of path: what follows its last "/" or "\\" (a path read from a stage or
// settings file may still carry the separators it was written with).
std::string BaseName(std::string_view path);

// The folder part of path with its final "/"; a path without "/" gets one appended.
std::string FolderOf(std::string_view path);

// A path as it comes from a file: backslashes become "/", and a file that does not exist
// under its exact name is looked up without regard to case, component by component.
// Returns the path to use (unchanged when nothing better is found).
std::string ResolvePath(std::string_view path);

// The folder of the running executable, without trailing "/".
std::string AppFolder();

}  // namespace qx
