#pragma once
// The profile-file engine under ReadProfileString / WriteProfileString: Windows' profile
// rules (see the project's profile rules), a parse cache, and an in-place atomic writer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Func.h"

namespace qx {

// The value as the Windows call copies it into a 255-byte buffer: the key's value, or the
// default when file, section or key is missing or the key has no "="; outer quotes removed;
// cut to 254 code-page-932 bytes. Uses the parse cache (refreshed when the file changes).
std::string GetProfileValue(std::string_view section, std::string_view key, std::string_view def,
                            const std::string& file);

// The largest profile file read or written (16 MiB, ten times the largest stage file the
// model can hold). A larger file reads as missing, and a write to it is refused.
constexpr std::size_t kMaxProfileBytes = std::size_t{16} << 20;

// ReadProfileString for a file the program does not keep using (e.g. a set name for a
// list): reads the file once without caching it, and stops after the first section of that
// name. Same result as ReadProfileString.
std::string ReadProfileStringOnce(std::string_view section, std::string_view key, std::string_view def,
                                  const std::string& file);

// One file parsed once, without the cache, for reading many keys of a file the program does
// not keep using (checking each file of a list): the returned function gives
// ReadProfileString's result for (section, key, def), and the parse is freed with it.
using ProfileReadFn = std::function<std::string(std::string_view, std::string_view, std::string_view)>;
ProfileReadFn ReadProfileFileOnce(const std::string& file);

// ReadProfileString without the cache: reads and parses the whole file on every call, as
// the Windows call does. Baseline for benchmarks.
std::string ReadProfileStringUncached(std::string_view section, std::string_view key, std::string_view def,
                                      const std::string& file);

// WriteProfileStrings' engine: true on success or when nothing changed; on failure the file
// is untouched and error says why, naming the file.
bool WriteProfileBatch(const std::string& file, const std::vector<ProfileWrite>& writes, std::string& error);

// ChangeProfile's engine: removals and renames first, then the writes, as one replacement.
bool ChangeProfileBatch(const std::string& file, const ProfileChange& change, std::string& error);

// Replaces (or creates) the file with text (UTF-8, written as it is), atomically; the
// permissions of a replaced file are kept. On failure the old file stays and error says why.
bool ReplaceProfileText(const std::string& file, const std::string& text, std::string& error);

// Whether the file has a section of the name (ASCII case ignored), also one without keys.
bool ProfileHasSection(const std::string& file, std::string_view section);

// Forgets every parsed file. The cache works without it; tests and benchmarks use it.
void ClearProfileCache();

// How many times a file has been parsed since the program started (for tests of the cache).
uint64_t ProfileParseCount();

// How many times a profile file has been replaced on disk by this program (one per batch).
uint64_t ProfileWriteCount();

// File-status calls and whole-file reads made by cached reads, since the program started.
struct ProfileIoCounts {
    uint64_t Stats = 0;
    uint64_t Reads = 0;
};
ProfileIoCounts ProfileIo();

// Parsed files held by the cache and the memory they take (bytes).
struct ProfileCacheUse {
    std::size_t Files = 0;
    std::size_t Bytes = 0;
};
ProfileCacheUse ProfileCacheUsage();

// Where a save of target writes its temporary file: target's folder, "/.qx", eight hex
// digits made from target's file name, "."; mkstemp adds six characters. The name stays
// short whatever target's length. A save removes such files of its own target that a killed
// save left behind (older than a minute, not held by a running save).
std::string ProfileTempPrefix(const std::string& target);

// The blanks of profile lines: TAB, LF, VT, FF, CR, space and ^Z.
constexpr bool IsProfileBlank(char c) { return (c >= 0x09 && c <= 0x0D) || c == ' ' || c == 0x1A; }

}  // namespace qx
