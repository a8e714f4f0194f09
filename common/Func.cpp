/*
 * Thin wrappers that route profile reads through GetProfileValue and writes through the atomic
 * batch functions, plus text and path helpers shared by the programs. Write wrappers differ only
 * in how they report failure: a 1/0 result with the message dropped, or a bool with the message
 * copied to an optional out-pointer. Text measures count code page 932 bytes or UTF-8 characters
 * and return int16 values that saturate at 32767 instead of wrapping. ResolvePath rebuilds a path
 * component by component, using a case-insensitive folder listing only for parts that do not exist
 * as spelled.
 */
#include "common/Func.h"

#include "common/Ascii.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "common/Encoding.h"
#include "common/Profile.h"

namespace qx {
namespace {

constexpr std::size_t kInt16Max = 32767;

// Saturates instead of wrapping: a 40000-byte text gives 32767, never a negative length.
int16_t ClampInt16(std::size_t n) { return static_cast<int16_t>(std::min(n, kInt16Max)); }

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat: a symlink counts as present even when its target is missing, so ResolvePath keeps its
    // spelling.
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, std::string_view name)
{
    // An empty folder leaves the name bare, so a relative path stays relative.
    if (folder.empty()) return std::string(name);
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

// The entry of folder whose name matches name ignoring ASCII case; the smallest such name
// when several do, so that the choice does not depend on the folder's order.
std::string FindIgnoringCase(const std::string& folder, std::string_view name)
{
    std::string best;
    // An empty folder stands for the working folder, matching the bare names Join builds from "".
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return best;
    while (const dirent* e = readdir(dir)) {
        const std::string_view entry = e->d_name;
        // For "stage.dat", both "STAGE.dat" and "Stage.DAT" match; "STAGE.dat" compares smaller
        // byte by byte and wins.
        if (AsciiEqualNoCase(entry, name) && (best.empty() || entry < best)) best = std::string(entry);
    }
    closedir(dir);
    return best;
}

}  // namespace

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view def,
                              const std::string& file)
{
    return CutAtControl(GetProfileValue(section, key, def, file));
}

int16_t WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                           const std::string& file)
{
    std::string error;
    const ProfileWrite w{std::string(section), std::string(key), std::string(value)};
    // One key goes through the same atomic batch as many; the error text is dropped and only 1 or
    // 0 remains.
    return WriteProfileBatch(file, {w}, error) ? 1 : 0;
}

bool WriteProfileStrings(const std::string& file, const std::vector<ProfileWrite>& writes, std::string* error)
{
    std::string message;
    const bool ok = WriteProfileBatch(file, writes, message);
    // *error is only written on failure; on success it keeps whatever the caller had there.
    if (!ok && error != nullptr) *error = message;
    return ok;
}

bool ChangeProfile(const std::string& file, const ProfileChange& change, std::string* error)
{
    std::string message;
    const bool ok = ChangeProfileBatch(file, change, message);
    if (!ok && error != nullptr) *error = message;
    return ok;
}

bool RemoveProfileSection(const std::string& file, std::string_view section, std::string* error)
{
    ProfileChange change;
    change.RemoveSections.emplace_back(section);
    return ChangeProfile(file, change, error);
}

std::string WithBackslash(std::string_view text)
{
    std::string out(text);
    if (out.empty() || out.back() != '/') out.push_back('/');
    return out;
}

std::string CutAtControl(std::string_view text)
{
    // Bytes of 0x80 and above compare as unsigned, so UTF-8 characters pass; "ab  \tcd" stops at
    // the tab and then loses the two spaces, giving "ab".
    std::size_t end = 0;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 32) ++end;
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end));
}

int16_t ByteLength(std::string_view text) { return ClampInt16(Cp932Length(text)); }

std::string GetField(std::string_view text, int16_t n, std::string_view sep)
{
    // Searching for "" finds it where the search starts.
    auto find = [&](std::size_t from) {
        // With an empty separator every field comes out as "": the search finds "" at the start of
        // each field.
        if (sep.empty()) return from <= text.size() ? from : std::string_view::npos;
        return text.find(sep, from);
    };
    std::size_t start = 0;
    // n of 1 or less skips the loop and gives the text up to the first separator.
    for (int k = 2; k <= n; ++k) {
        const std::size_t at = find(start);
        if (at == std::string_view::npos) return "";
        // KEEP: the next field starts one character after the separator's first character.
        start = at + 1;
    }
    // Only an empty separator can push start past the end: "ab" with sep "" and n = 4 ends at
    // start 3.
    if (start > text.size()) return "";
    // "a::b" with sep "::" and n = 2: start moves to 2, no "::" follows, so the field is ":b".
    const std::size_t at = find(start);
    if (at == std::string_view::npos) return std::string(text.substr(start));
    return std::string(text.substr(start, at - start));
}

int16_t CheckFile(const std::string& path)
{
    // stat only: opening a FIFO or a device could block.
    struct stat st {};
    // ENOTDIR means a part of the path is a file, so the file cannot exist: 10, like ENOENT; other
    // failures such as EACCES give 99.
    if (stat(path.c_str(), &st) != 0) return (errno == ENOENT || errno == ENOTDIR) ? 10 : 99;
    // access uses the real user's rights; folders, FIFOs and devices end here as 99.
    if (!S_ISREG(st.st_mode) || access(path.c_str(), R_OK) != 0) return 99;
    return st.st_size == 0 ? 1 : 0;
}

int16_t LastIndexOf(std::string_view text, std::string_view pattern)
{
    if (text.empty() || pattern.empty()) return 0;
    const std::size_t at = text.rfind(pattern);
    if (at == std::string_view::npos) return 0;
    // Positions count characters: UTF-8 continuation bytes do not start one.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < at; ++i) {
        // Counts lead bytes before the match: in "日本x" the "x" is at byte 6, two characters
        // precede it, so the result is 3.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
    }
    return ClampInt16(chars + 1);
}

std::string BaseName(std::string_view path)
{
    const size_t p = path.find_last_of("/\\");
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string FolderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    // Without "/" the whole text is taken as a folder: "games" gives "games/", "" gives "/".
    if (slash == std::string_view::npos) return WithBackslash(path);
    return std::string(path.substr(0, slash + 1));
}

std::string ResolvePath(std::string_view path)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // Exact name present (or nothing to resolve): one lstat and no folder listing.
    if (p.empty() || Exists(p)) return p;
    // An absolute path starts from "/"; a relative one from "", which Join turns into the bare
    // first part.
    std::string cur = p.front() == '/' ? "/" : "";
    std::size_t pos = 0;
    while (pos < p.size()) {
        std::size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        const std::string_view part = std::string_view(p).substr(pos, next - pos);
        pos = next + 1;
        // Doubled and trailing slashes give empty parts and are skipped, so the result has single
        // separators.
        if (part.empty()) continue;
        std::string candidate = Join(cur, part);
        if (!Exists(candidate)) {
            if (part == "." || part == "..") return p;
            const std::string match = FindIgnoringCase(cur, part);
            // Any part that cannot be matched returns the whole input, backslashes converted,
            // never a half-resolved path.
            if (match.empty()) return p;
            candidate = Join(cur, match);
        }
        cur = std::move(candidate);
    }
    // Every part exists here, spelled as it is on disk.
    return cur;
}

std::string AppFolder()
{
    std::string exe(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0) return ".";
    // readlink does not add a NUL, so the string is cut to the n bytes it filled.
    exe.resize(static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    // An executable in "/" gives "/" rather than an empty folder.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace qx
