#include "common/Profile.h"

#include "common/Ascii.h"
#include "common/Messages.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "common/Encoding.h"

namespace qx {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
// Below this many entries a linear search beats building a sorted index.
constexpr uint32_t kIndexThreshold = 12;
// Windows' read buffer is 255 bytes: 254 characters' worth plus the NUL.
constexpr std::size_t kMaxValueBytes = 254;

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsProfileBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsProfileBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view TrimLeadingBlanks(std::string_view s)
{
    while (!s.empty() && IsProfileBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view CutAtNul(std::string_view s)
{
    const std::size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// A parsed file keeps its bytes and one offset per line: names and values are taken from
// the line when asked for, so a file of short lines costs a few times its size, not tens.
struct Section {
    uint32_t HeaderAt;  // raw offset of the trimmed header line; kNone: the nameless section
    uint32_t FirstKey;
};

struct KeyLine {
    std::string_view Name, Value;
    bool HasValue;
};

struct ProfileDoc {
    std::string Raw;
    TextEncoding Enc = TextEncoding::Utf8;
    uint32_t BodyStart = 0;
    uint32_t BodyEnd = 0;      // end of the whole units
    std::string Eol = "\r\n";  // as UTF-8; encoded when written
    bool EndsWithBreak = false;
    bool Plain = true;           // every line is its own UTF-8 text: nothing to decode
    std::vector<uint32_t> Keys;  // raw offset of each key line's first non-blank unit
    std::vector<Section> Sections;
    // Sorted orders for lookups, built on first use; guarded by the cache lock.
    mutable std::vector<uint32_t> KeyOrder;  // per section, its keys sorted by name
    mutable std::vector<uint8_t> KeyOrderBuilt;
    mutable std::vector<uint32_t> SectionOrder;
    mutable uint8_t SectionOrderBuilt = 0;

    std::size_t Unit() const
    {
        return (Enc == TextEncoding::Utf16Le || Enc == TextEncoding::Utf16Be) ? 2 : 1;
    }
    uint32_t At(std::size_t p) const
    {
        const auto a = static_cast<unsigned char>(Raw[p]);
        if (Unit() == 1) return a;
        const auto b = static_cast<unsigned char>(Raw[p + 1]);
        return Enc == TextEncoding::Utf16Be ? (uint32_t{a} << 8 | b) : (uint32_t{b} << 8 | a);
    }
    static bool IsBreak(uint32_t u) { return u == '\r' || u == '\n'; }
    static bool IsBlank(uint32_t u) { return u < 0x80 && IsProfileBlank(static_cast<char>(u)); }
    // The end of the line at p, before its break.
    std::size_t LineEnd(std::size_t p) const
    {
        while (p < BodyEnd && !IsBreak(At(p))) p += Unit();
        return p;
    }
    // The start of the line that holds p.
    std::size_t LineStart(std::size_t p) const
    {
        while (p > BodyStart && !IsBreak(At(p - Unit()))) p -= Unit();
        return p;
    }
    // After the line end at p (one CR LF, CR or LF; nothing at the end of the body).
    std::size_t AfterBreak(std::size_t p) const
    {
        if (p >= BodyEnd) return p;
        const bool crlf = At(p) == '\r' && p + Unit() < BodyEnd && At(p + Unit()) == '\n';
        return p + (crlf ? 2 : 1) * Unit();
    }
    std::size_t TrimmedEnd(std::size_t ts, std::size_t end) const
    {
        while (end > ts && IsBlank(At(end - Unit()))) end -= Unit();
        return end;
    }
    // The decoded text of raw units [ts, te).
    std::string_view Span(std::size_t ts, std::size_t te, std::string& buf) const
    {
        if (Plain) return std::string_view(Raw).substr(ts, te - ts);
        buf.clear();
        AppendDecoded(std::string_view(Raw).substr(ts, te - ts), Enc, buf);
        return buf;
    }
    // The trimmed line that starts (trimmed) at ts.
    std::string_view LineAt(std::size_t ts, std::string& buf) const
    {
        return Span(ts, TrimmedEnd(ts, LineEnd(ts)), buf);
    }

    uint32_t SectionEnd(uint32_t s) const
    {
        return s + 1 < Sections.size() ? Sections[s + 1].FirstKey : static_cast<uint32_t>(Keys.size());
    }
    // Raw end of the section's last line (where new keys go); kNone: the nameless section is empty.
    uint32_t AnchorOf(uint32_t s) const
    {
        const uint32_t end = SectionEnd(s);
        if (end > Sections[s].FirstKey) return static_cast<uint32_t>(LineEnd(Keys[end - 1]));
        if (Sections[s].HeaderAt != kNone) return static_cast<uint32_t>(LineEnd(Sections[s].HeaderAt));
        return kNone;
    }
    std::size_t Bytes() const
    {
        return sizeof(*this) + Raw.capacity() + Keys.capacity() * sizeof(uint32_t) +
               Sections.capacity() * sizeof(Section) + KeyOrder.capacity() * sizeof(uint32_t) +
               KeyOrderBuilt.capacity() + SectionOrder.capacity() * sizeof(uint32_t);
    }
};

KeyLine SplitKeyLine(std::string_view l)
{
    const std::size_t eq = l.find('=');
    if (eq == std::string_view::npos) return {CutAtNul(l), {}, false};
    return {CutAtNul(TrimBlanks(l.substr(0, eq))), CutAtNul(TrimBlanks(l.substr(eq + 1))), true};
}

KeyLine KeyAt(const ProfileDoc& d, uint32_t k, std::string& buf)
{
    return SplitKeyLine(d.LineAt(d.Keys[k], buf));
}

// The name alone: stops at the "=", so that searching never reads through long values.
std::string_view KeyNameAt(const ProfileDoc& d, uint32_t k, std::string& buf)
{
    const std::size_t ts = d.Keys[k];
    std::size_t p = ts;
    while (p < d.BodyEnd && d.At(p) != '=' && !ProfileDoc::IsBreak(d.At(p))) p += d.Unit();
    return CutAtNul(TrimBlanks(d.Span(ts, p, buf)));
}

// A header line: "[" and a "]" after it; the name lies between them and the last "]".
bool HeaderName(std::string_view l, std::string_view& name)
{
    const std::size_t close = l.rfind(']');
    if (l.empty() || l.front() != '[' || close == std::string_view::npos || close == 0) return false;
    name = CutAtNul(TrimBlanks(l.substr(1, close - 1)));
    return true;
}

std::string_view SectionName(const ProfileDoc& d, uint32_t s, std::string& buf)
{
    const uint32_t at = d.Sections[s].HeaderAt;
    std::string_view name;
    if (at != kNone) HeaderName(d.LineAt(at, buf), name);
    return name;
}

// First entry (lowest position) among count entries whose name matches, or kNone.
// sorted: 0 never searched, 1 searched once (linearly), 2 order built.
template <typename NameOf>
uint32_t FindFirst(std::string_view name, uint32_t first, uint32_t count, uint32_t* order, uint8_t& sorted,
                   NameOf nameOf)
{
    std::string a, b;
    // A sorted order pays only from the second search on.
    if (count < kIndexThreshold || sorted == 0) {
        if (count >= kIndexThreshold) sorted = 1;
        for (uint32_t i = first; i < first + count; ++i) {
            if (AsciiCompareNoCase(nameOf(i, a), name) == 0) return i;
        }
        return kNone;
    }
    if (sorted == 1) {
        for (uint32_t i = 0; i < count; ++i) order[i] = first + i;
        // Stable: equal names stay in file order, so lower_bound finds the first one.
        std::stable_sort(order, order + count, [&](uint32_t x, uint32_t y) {
            return AsciiCompareNoCase(nameOf(x, a), nameOf(y, b)) < 0;
        });
        sorted = 2;
    }
    uint32_t* it = std::lower_bound(order, order + count, name, [&](uint32_t x, std::string_view n) {
        return AsciiCompareNoCase(nameOf(x, a), n) < 0;
    });
    return (it != order + count && AsciiCompareNoCase(nameOf(*it, a), name) == 0) ? *it : kNone;
}

// KEEP: only the first section of a name is ever searched, as Windows does; a key in a
// later section of the same name is not found.
uint32_t FindSection(const ProfileDoc& d, std::string_view name)
{
    const auto n = static_cast<uint32_t>(d.Sections.size());
    if (n >= kIndexThreshold && d.SectionOrderBuilt == 1 && d.SectionOrder.empty()) d.SectionOrder.resize(n);
    return FindFirst(name, 0, n, d.SectionOrder.data(), d.SectionOrderBuilt,
                     [&](uint32_t i, std::string& buf) { return SectionName(d, i, buf); });
}

uint32_t FindKey(const ProfileDoc& d, uint32_t section, std::string_view name)
{
    const uint32_t first = d.Sections[section].FirstKey;
    const uint32_t count = d.SectionEnd(section) - first;
    const bool big = count >= kIndexThreshold;
    if (big && d.KeyOrderBuilt.empty()) d.KeyOrderBuilt.resize(d.Sections.size());
    if (big && d.KeyOrderBuilt[section] == 1 && d.KeyOrder.empty()) d.KeyOrder.resize(d.Keys.size());
    uint8_t small = 0;
    return FindFirst(name, first, count, d.KeyOrder.empty() ? nullptr : &d.KeyOrder[first],
                     big ? d.KeyOrderBuilt[section] : small,
                     [&](uint32_t i, std::string& buf) { return KeyNameAt(d, i, buf); });
}

// Sets up encoding and body bounds of a doc whose Raw is filled.
void PrepareDoc(ProfileDoc& d)
{
    std::size_t bom = 0;
    d.Enc = DetectEncoding(d.Raw, bom);
    d.BodyStart = static_cast<uint32_t>(bom);
    d.BodyEnd = static_cast<uint32_t>(bom + (d.Raw.size() - bom) / d.Unit() * d.Unit());
    d.Plain = d.Enc == TextEncoding::Utf8 ||
              (d.Enc == TextEncoding::Utf8Bom && IsValidUtf8(std::string_view(d.Raw).substr(bom)));
}

// Calls line(ts, te) for every non-blank line, trimmed, in raw units, until it returns
// false. The structure characters (blanks, breaks, "=", "[") can never be the second byte
// of a Shift-JIS character, so raw offsets found by scanning units agree with the decoded
// text; "]" is only looked for after decoding.
template <typename LineFn>
void ScanLines(ProfileDoc& d, LineFn line)
{
    const std::size_t unit = d.Unit(), end = d.BodyEnd;
    bool sawCrLf = false, sawLf = false, sawCr = false;
    std::size_t pos = d.BodyStart;
    while (pos < end) {
        const std::size_t lineStart = pos;
        pos = d.LineEnd(pos);
        const std::size_t lineEnd = pos;
        while (pos < end && ProfileDoc::IsBreak(d.At(pos))) {
            if (d.At(pos) == '\n') {
                sawLf = true;
            } else if (pos + unit < end && d.At(pos + unit) == '\n') {
                sawCrLf = true;
            } else {
                sawCr = true;
            }
            pos += unit;
        }
        std::size_t ts = lineStart;
        while (ts < lineEnd && ProfileDoc::IsBlank(d.At(ts))) ts += unit;
        const std::size_t te = d.TrimmedEnd(ts, lineEnd);
        if (ts != te && !line(ts, te)) return;
    }
    d.Eol = sawCrLf ? "\r\n" : sawLf ? "\n" : sawCr ? "\r" : "\r\n";
    d.EndsWithBreak = end > d.BodyStart && ProfileDoc::IsBreak(d.At(end - unit));
}

// Splits raw into lines and sections.
std::unique_ptr<ProfileDoc> Parse(std::string raw)
{
    auto doc = std::make_unique<ProfileDoc>();
    ProfileDoc& d = *doc;
    d.Raw = std::move(raw);
    PrepareDoc(d);
    d.Sections.push_back(Section{kNone, 0});
    std::string buf;
    ScanLines(d, [&](std::size_t ts, std::size_t te) {
        std::string_view name;
        if (d.At(ts) == '[' && HeaderName(d.Span(ts, te, buf), name)) {
            d.Sections.push_back(Section{static_cast<uint32_t>(ts), static_cast<uint32_t>(d.Keys.size())});
        } else {
            // KEEP: no comments at load: ";x=1" is the key ";x", as Windows reads it.
            d.Keys.push_back(static_cast<uint32_t>(ts));
        }
        return true;
    });
    d.Keys.shrink_to_fit();
    d.Sections.shrink_to_fit();
    return doc;
}

struct FileStamp {
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = -1;
    int64_t MtimeNs = 0;
    int64_t CtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

FileStamp StampOf(const struct stat& st)
{
    return FileStamp{st.st_dev, st.st_ino, st.st_size, Ns(st.st_mtim), Ns(st.st_ctim)};
}

// Missing: reads like a file without sections (no such file in an existing folder, a file
// above the size cap). Unopenable: the default comes back as given (no such folder, not a
// regular file, no permission).
enum class ReadStatus { Ok, Missing, TooBig, Unopenable };

// Why stat or open failed, as a read sees it.
ReadStatus StatusOfError(int err, const std::string& path)
{
    if (err != ENOENT) return ReadStatus::Unopenable;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    struct stat st {};
    return (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ReadStatus::Missing
                                                                   : ReadStatus::Unopenable;
}

// Reads the regular file that st describes whole. Never opens anything else (a FIFO or
// device would block).
ReadStatus ReadRegularFile(const std::string& path, const struct stat& seen, std::string& out,
                           FileStamp& stamp)
{
    if (!S_ISREG(seen.st_mode)) return ReadStatus::Unopenable;
    if (static_cast<std::size_t>(seen.st_size) > kMaxProfileBytes) return ReadStatus::TooBig;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return StatusOfError(errno, path);
    // The path may have been swapped between stat and open; trust only the open file.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadStatus::Unopenable;
    }
    if (static_cast<std::size_t>(st.st_size) > kMaxProfileBytes) {
        close(fd);
        return ReadStatus::TooBig;
    }
    out.clear();
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > kMaxProfileBytes) {
                close(fd);
                return ReadStatus::TooBig;  // it grew while being read
            }
            out.resize(out.size() + 65536);
        }
        const ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return ReadStatus::Unopenable;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    if (got > kMaxProfileBytes) {
        close(fd);
        return ReadStatus::TooBig;
    }
    out.shrink_to_fit();
    fstat(fd, &st);
    stamp = StampOf(st);
    close(fd);
    return ReadStatus::Ok;
}

struct CacheEntry {
    std::string Path;
    FileStamp Stamp;
    std::shared_ptr<const ProfileDoc> Doc;
    uint64_t LastUse = 0;
    bool Racy = false;  // a rewrite could still keep Stamp: compare the bytes before use
};

int64_t RealtimeNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return Ns(ts);
}

// File times come from a clock that advances in ticks (a few milliseconds; two seconds on
// some file systems, whose times then have no nanoseconds). A rewrite of the same size within
// the tick in which the content was seen keeps the stamp, so a stamp proves nothing until
// it is older than one tick at the moment the content was read. The change time is used, not
// the modification time: every write sets it to the clock, and no program can set it, so a
// modification time in the future cannot keep a file "just written" for ever.
bool StampIsRacy(const FileStamp& stamp, int64_t seenAtNs)
{
    const int64_t tick = stamp.CtimeNs % 1000000000 == 0 ? int64_t{2000000000} : int64_t{100000000};
    return stamp.CtimeNs > seenAtNs - tick;
}

// The one piece of shared state here: parsed files, so that a stage of 840 blocks is not
// parsed 840 times. A few files, least recently used out first: the programs use one stage
// file and the settings file at a time, and a file they stop using must not stay in memory.
struct ProfileCache {
    std::mutex Lock;
    std::vector<CacheEntry> Entries;
    uint64_t Clock = 0;
    uint64_t Parses = 0;
    uint64_t Writes = 0;
    ProfileIoCounts Io;
};

constexpr std::size_t kCacheEntries = 4;
constexpr std::size_t kCacheBytes = std::size_t{64} << 20;

ProfileCache& Cache()
{
    static ProfileCache cache;
    return cache;
}

template <typename T>
T ReadLocked(T ProfileCache::*field)
{
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    return c.*field;
}

void Remember(ProfileCache& c, const std::string& path, const FileStamp& stamp, int64_t seenAtNs,
              std::shared_ptr<const ProfileDoc> doc)
{
    auto it =
        std::find_if(c.Entries.begin(), c.Entries.end(), [&](const CacheEntry& e) { return e.Path == path; });
    if (it == c.Entries.end()) {
        c.Entries.push_back(CacheEntry{path, stamp, std::move(doc), ++c.Clock, StampIsRacy(stamp, seenAtNs)});
    } else {
        it->Stamp = stamp;
        it->Doc = std::move(doc);
        it->LastUse = ++c.Clock;
        it->Racy = StampIsRacy(stamp, seenAtNs);
    }
    // Evict the least recently used files, but never the one just stored.
    for (;;) {
        std::size_t bytes = 0;
        for (const CacheEntry& e : c.Entries) bytes += e.Doc->Bytes();
        if (c.Entries.size() <= 1 || (c.Entries.size() <= kCacheEntries && bytes <= kCacheBytes)) break;
        auto oldest =
            std::min_element(c.Entries.begin(), c.Entries.end(),
                             [](const CacheEntry& a, const CacheEntry& b) { return a.LastUse < b.LastUse; });
        c.Entries.erase(oldest);
    }
}

// The parsed file at path, which st describes, or null with why it cannot be read as a
// profile file. Caller holds the cache lock.
std::shared_ptr<const ProfileDoc> LoadLocked(ProfileCache& c, const std::string& path, const struct stat& st,
                                             ReadStatus& status)
{
    status = ReadStatus::Ok;
    const FileStamp now = StampOf(st);
    CacheEntry* hit = nullptr;
    for (CacheEntry& e : c.Entries) {
        if (e.Path == path && e.Stamp == now) hit = &e;
    }
    if (hit != nullptr && !hit->Racy) {
        hit->LastUse = ++c.Clock;
        return hit->Doc;
    }
    const int64_t seenAt = RealtimeNs();
    std::string raw;
    FileStamp stamp;
    ++c.Io.Reads;
    status = ReadRegularFile(path, st, raw, stamp);
    if (status != ReadStatus::Ok) return nullptr;
    if (hit != nullptr && stamp == hit->Stamp && raw == hit->Doc->Raw) {
        hit->LastUse = ++c.Clock;
        hit->Racy = StampIsRacy(stamp, seenAt);
        return hit->Doc;
    }
    ++c.Parses;
    std::shared_ptr<const ProfileDoc> doc = Parse(std::move(raw));
    Remember(c, path, stamp, seenAt, doc);
    return doc;
}

// A path as a file gives it: backslashes are separators, and a name that does not exist is
// looked for without regard to case. One stat when the name exists as given (counted in
// stats); st and the result describe the file found.
bool StatProfilePath(const std::string& file, std::string& path, struct stat& st, ReadStatus& status,
                     uint64_t& stats)
{
    path = file;
    std::replace(path.begin(), path.end(), '\\', '/');
    ++stats;
    if (stat(path.c_str(), &st) == 0) return true;
    int err = errno;
    if (!path.empty() && (err == ENOENT || err == ENOTDIR)) {
        std::string resolved = ResolvePath(path);
        if (resolved != path) {
            path = std::move(resolved);
            ++stats;
            if (stat(path.c_str(), &st) == 0) return true;
            err = errno;
        }
    }
    status = StatusOfError(err, path);
    return false;
}

void DropLastCharacter(std::string_view& s)
{
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.remove_suffix(1);
    if (!s.empty()) s.remove_suffix(1);
}

// Quote removal and the 254-byte cut, as the Windows call copies into its buffer.
std::string Finish(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        // KEEP: Windows copies what follows the opening quote, closing quote included, into
        // its buffer and then removes the last character copied: when the closing quote did
        // not fit (254 characters between the quotes) a character of the value goes instead.
        const std::string_view rest = v.substr(1);
        std::string_view copied = rest.substr(0, Cp932Prefix(rest, kMaxValueBytes));
        if (Cp932Length(rest) <= kMaxValueBytes + 1) DropLastCharacter(copied);
        return std::string(copied);
    }
    return std::string(v.substr(0, Cp932Prefix(v, kMaxValueBytes)));
}

std::string DefaultValue(std::string_view def, ReadStatus status)
{
    def = CutAtNul(def);
    // KEEP: the default loses trailing spaces, but never its first character (Windows).
    while (def.size() > 1 && def.back() == ' ') def.remove_suffix(1);
    // KEEP: a file Windows cannot open at all (no such folder) gives the default as it is,
    // quotes and all; a missing file in an existing folder goes through the quote rule.
    if (status == ReadStatus::Unopenable) return std::string(def.substr(0, Cp932Prefix(def, kMaxValueBytes)));
    return Finish(def);
}

std::string Lookup(const ProfileDoc* d, ReadStatus status, std::string_view section, std::string_view key,
                   std::string_view def)
{
    if (d != nullptr) {
        const uint32_t s = FindSection(*d, TrimBlanks(CutAtNul(section)));
        if (s != kNone) {
            const uint32_t k = FindKey(*d, s, TrimBlanks(CutAtNul(key)));
            std::string buf;
            if (k != kNone) {
                const KeyLine line = KeyAt(*d, k, buf);
                if (line.HasValue) return Finish(line.Value);
            }
        }
    }
    return DefaultValue(def, status);
}

struct AddedKey {
    std::string Name;  // as the caller spelled it
    std::string Value;
};

// Keys added to one section during a batch, in order, with a lookup by folded name.
struct AddedKeys {
    std::vector<AddedKey> List;
    std::unordered_map<std::string, std::size_t> ByName;
};

struct NewSection {
    std::string Name;
    AddedKeys Keys;
};

// Sets name to value (added when new), matching name and writing spelling. Returns true when
// that changed anything, false when name already held exactly value.
bool SetAdded(AddedKeys& keys, std::string_view name, std::string_view spelling, std::string_view value)
{
    const std::string folded = AsciiLowerCopy(name);
    auto it = keys.ByName.find(folded);
    if (it == keys.ByName.end()) {
        keys.ByName.emplace(folded, keys.List.size());
        keys.List.push_back(AddedKey{std::string(spelling), std::string(value)});
        return true;
    }
    std::string& v = keys.List[it->second].Value;
    if (v == value) return false;
    v = std::string(value);
    return true;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// "・" in code page 932. Its first byte can never follow ASCII in UTF-8, so a file holding
// it after a header's text stays code page 932; readers ignore whatever follows a header's
// last "]".
constexpr std::string_view kCp932Mark = "\x81\x45";

// True when bytes read in the encoding doc was read in, or in one that reads every byte the
// same (code page 932 that has become plain ASCII).
bool ReadsAsBefore(const ProfileDoc& doc, std::string_view bytes)
{
    std::size_t bom = 0;
    if (DetectEncoding(bytes, bom) == doc.Enc) return true;
    return doc.Enc == TextEncoding::Cp932 && std::all_of(bytes.begin(), bytes.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x80;
           });
}

class Batch {
public:
    explicit Batch(const ProfileDoc& d) : D(d), AddedTo(d.Sections.size()) {}

    // Applies one write to the plan. False (with why) when it cannot be stored.
    bool Apply(std::string_view sectionArg, std::string_view keyArg, std::string_view value, std::string& why)
    {
        // New names keep the caller's trailing blanks; lookups trim both ends.
        sectionArg = TrimLeadingBlanks(sectionArg);
        keyArg = TrimLeadingBlanks(keyArg);
        const std::string_view section = TrimBlanks(sectionArg), key = TrimBlanks(keyArg);
        value = TrimLeadingBlanks(value);
        auto storable = [&](const char* what, const char* jaWhat, std::string_view text) {
            const std::string where =
                "[" + std::string(CutAtNul(section)) + "] " + std::string(CutAtNul(key));
            if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
                why = std::string(Say(std::string("the ") + what + " for " + where +
                                          " contains a line break or NUL, which cannot be stored",
                                      where + " の" + jaWhat + "に改行か NUL が含まれていて保存できません"));
                return false;
            }
            std::string scratch, back;
            // A character with no code of its own here (U+2014 becomes the code that reads as
            // U+2015 in code page 932) would read back as another: refused like one that has none.
            const bool encoded = AppendEncoded(text, D.Enc, scratch);
            if (encoded) AppendDecoded(scratch, D.Enc, back);
            if (!encoded || back != text) {
                const std::string item =
                    Quoted(text) + " for [" + std::string(section) + "] " + std::string(key);
                const std::string jaItem = "[" + std::string(section) + "] " + std::string(key) + " の" +
                                           jaWhat + " " + Quoted(text);
                why =
                    IsValidUtf8(text)
                        ? std::string(Say(std::string("the ") + what + " " + item +
                                              " cannot be stored in this file's encoding, ",
                                          jaItem + " はこのファイルの文字コードで保存できません: "))
                        : std::string(Say(std::string("the ") + what + " " + item +
                                              " is not valid UTF-8 text; the file's encoding is ",
                                          jaItem + " は正しい UTF-8 ではありません。ファイルの文字コード: "));
                why += EncodingName(D.Enc);
                return false;
            }
            return true;
        };
        if (!storable("section", "セクション名", section) || !storable("key", "キー名", key) ||
            !storable("value", "値", value))
            return false;
        // A key line must stay a key line with this key: "[k" with "]" in it would turn into a
        // section header, and an "=" in a new key would end the key there.
        if (key.find('=') != std::string_view::npos ||
            (!key.empty() && key.front() == '[' &&
             (key.find(']') != std::string_view::npos || value.find(']') != std::string_view::npos))) {
            why = Say("the key " + Quoted(key) + " for [" + std::string(section) + "] with the value " +
                          Quoted(value) + " would not read back as that key",
                      "[" + std::string(section) + "] のキー " + Quoted(key) + " に値 " + Quoted(value) +
                          " を書くと、そのキーとして読み戻せません");
            return false;
        }
        const uint32_t s = Resolve(section);
        if (s != kNone) {
            uint32_t k = FindKey(D, s, key);
            // A key removed in this change is written as a new one.
            if (k != kNone && RemovedKeys.count(k) != 0) k = kNone;
            if (k != kNone) {
                auto it = Replaced.find(k);
                std::string buf;
                const KeyLine line = KeyAt(D, k, buf);
                if (it != Replaced.end()) {
                    if (it->second != value) it->second = std::string(value), Changed = true;
                } else if (!line.HasValue || line.Value != value) {
                    Replaced.emplace(k, std::string(value));
                    Changed = true;
                }
                return true;
            }
            if (!storable("key", "キー名", keyArg)) return false;
            Changed |= SetAdded(AddedTo[s], key, keyArg, value);
            return true;
        }
        if (!storable("section", "セクション名", sectionArg) || !storable("key", "キー名", keyArg))
            return false;
        const std::string folded = AsciiLowerCopy(section);
        auto it = NewByName.find(folded);
        if (it == NewByName.end()) {
            it = NewByName.emplace(folded, NewSections.size()).first;
            NewSections.push_back(NewSection{std::string(sectionArg), {}});
        }
        Changed |= SetAdded(NewSections[it->second].Keys, key, keyArg, value);
        return true;
    }

    // Removes the first section of the name (as reads find it) with every line up to the next
    // header. A missing section is no change.
    bool RemoveSection(std::string_view section, std::string& why)
    {
        const uint32_t s = Resolve(TrimBlanks(CutAtNul(section)));
        if (s == kNone) return true;
        if (s == 0) {
            why = "the lines before the first section cannot be removed";
            return false;
        }
        RemovedSections.insert(s);
        Renamed.erase(s);
        Changed = true;
        return true;
    }

    // Removes the first key of the name in the first section of the name, with its line end.
    void RemoveKey(std::string_view section, std::string_view key)
    {
        const uint32_t s = Resolve(TrimBlanks(CutAtNul(section)));
        if (s == kNone) return;
        const uint32_t k = FindKey(D, s, TrimBlanks(CutAtNul(key)));
        if (k == kNone || !RemovedKeys.insert(k).second) return;
        Changed = true;
    }

    // Gives the first section of a name another name; its header line is the only change.
    bool RenameSection(std::string_view from, std::string_view to, std::string& why)
    {
        from = TrimBlanks(CutAtNul(from));
        to = TrimBlanks(to);
        const uint32_t s = Resolve(from);
        if (s == kNone || s == 0) {
            why = "there is no section [" + std::string(from) + "]";
            return false;
        }
        std::string scratch;
        if (to.empty() || to.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos ||
            !AppendEncoded(to, D.Enc, scratch)) {
            why = "the section name " + Quoted(to) + " cannot be stored in this file";
            return false;
        }
        Renamed[s] = std::string(to);
        Changed = true;
        return true;
    }

    bool Changed = false;
    // Where Render puts kCp932Mark (kNone: nowhere).
    uint32_t MarkAt = kNone;
    // The end of the first header that this change keeps, where a mark can go (kNone: none).
    uint32_t FirstKeptHeaderEnd() const
    {
        for (uint32_t sec = 1; sec < D.Sections.size(); ++sec) {
            if (RemovedSections.count(sec) != 0) continue;
            const std::size_t at = D.Sections[sec].HeaderAt;
            return static_cast<uint32_t>(D.TrimmedEnd(at, D.LineEnd(at)));
        }
        return kNone;
    }

    // The new file bytes.
    std::string Render() const
    {
        struct Edit {
            uint32_t Pos, End;
            int Order;  // at one position, insertions go before a replacement
            std::string Bytes;
        };
        const std::size_t unit = D.Unit();
        std::vector<Edit> edits;
        std::string startBytes;
        if (MarkAt != kNone) edits.push_back(Edit{MarkAt, MarkAt, -1, std::string(kCp932Mark)});
        for (const auto& [k, value] : Replaced) {
            // The whole line is replaced; the key keeps its bytes as they stand in the file.
            const std::size_t ts = D.Keys[k], lineEnd = D.LineEnd(ts), te = D.TrimmedEnd(ts, lineEnd);
            std::size_t lineStart = ts;
            while (lineStart > D.BodyStart && ProfileDoc::IsBlank(D.At(lineStart - unit)) &&
                   !ProfileDoc::IsBreak(D.At(lineStart - unit)))
                lineStart -= unit;
            std::size_t keyEnd = ts;
            while (keyEnd < te && D.At(keyEnd) != '=') keyEnd += unit;
            if (keyEnd < te) keyEnd = D.TrimmedEnd(ts, keyEnd);
            Edit e{static_cast<uint32_t>(lineStart), static_cast<uint32_t>(lineEnd), 1, {}};
            e.Bytes.assign(D.Raw, ts, keyEnd - ts);
            Enc("=", e.Bytes);
            Enc(value, e.Bytes);
            edits.push_back(std::move(e));
        }
        for (uint32_t k : RemovedKeys) {
            if (RemovedSections.count(SectionOfKey(k)) != 0) continue;
            const std::size_t ts = D.Keys[k];
            edits.push_back(Edit{static_cast<uint32_t>(D.LineStart(ts)),
                                 static_cast<uint32_t>(D.AfterBreak(D.LineEnd(ts))),
                                 1,
                                 {}});
        }
        for (uint32_t s : RemovedSections) {
            const uint32_t end = s + 1 < D.Sections.size()
                                     ? static_cast<uint32_t>(D.LineStart(D.Sections[s + 1].HeaderAt))
                                     : D.BodyEnd;
            edits.push_back(Edit{static_cast<uint32_t>(D.LineStart(D.Sections[s].HeaderAt)), end, 1, {}});
        }
        for (const auto& [s, name] : Renamed) {
            const std::size_t ts = D.Sections[s].HeaderAt;
            const std::size_t te = D.TrimmedEnd(ts, D.LineEnd(ts));
            // Whatever follows the header's last "]" stays.
            std::string buf;
            const std::string_view header = D.Span(ts, te, buf);
            Edit e{static_cast<uint32_t>(ts), static_cast<uint32_t>(te), 1, {}};
            Enc("[" + name + "]" + std::string(header.substr(header.rfind(']') + 1)), e.Bytes);
            edits.push_back(std::move(e));
        }
        for (std::size_t s = 0; s < AddedTo.size(); ++s) {
            if (AddedTo[s].List.empty()) continue;
            const uint32_t anchor = Anchor(static_cast<uint32_t>(s));
            std::string bytes;
            for (const AddedKey& a : AddedTo[s].List) {
                if (anchor != kNone) Enc(D.Eol, bytes);
                Enc(a.Name, bytes);
                Enc("=", bytes);
                Enc(a.Value, bytes);
                if (anchor == kNone) Enc(D.Eol, bytes);
            }
            if (anchor == kNone) {
                startBytes = std::move(bytes);  // the empty nameless section lives at the top
            } else {
                // Every added line ends with a line break, also as the file's last line.
                if (anchor == D.BodyEnd) Enc(D.Eol, bytes);
                edits.push_back(Edit{anchor, anchor, 0, std::move(bytes)});
            }
        }
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
            return a.Pos != b.Pos ? a.Pos < b.Pos : a.Order < b.Order;
        });
        std::string out;
        out.reserve(D.Raw.size() + 64);
        out.append(D.Raw, 0, D.BodyStart);
        out.append(startBytes);
        std::size_t cursor = D.BodyStart;
        for (const Edit& e : edits) {
            out.append(D.Raw, cursor, e.Pos - cursor);
            out.append(e.Bytes);
            cursor = e.End;
        }
        // A stray odd byte at the end of a UTF-16 file stays last, so new lines stay aligned.
        out.append(D.Raw, cursor, D.BodyEnd - cursor);
        if (!NewSections.empty()) {
            // Judged on the new body: removals and added keys change how it ends.
            if (out.size() > D.BodyStart && !LastUnitIsBreak(out)) Enc(D.Eol, out);
            for (const NewSection& ns : NewSections) {
                Enc("[" + ns.Name + "]" + D.Eol, out);
                for (const AddedKey& a : ns.Keys.List) Enc(a.Name + "=" + a.Value + D.Eol, out);
            }
        }
        out.append(D.Raw, D.BodyEnd, D.Raw.size() - D.BodyEnd);
        return out;
    }

private:
    void Enc(std::string_view utf8, std::string& out) const { AppendEncoded(utf8, D.Enc, out); }

    bool LastUnitIsBreak(const std::string& bytes) const
    {
        if (D.Unit() == 1) return ProfileDoc::IsBreak(static_cast<unsigned char>(bytes.back()));
        const auto a = static_cast<unsigned char>(bytes[bytes.size() - 2]);
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - 1]);
        return ProfileDoc::IsBreak(D.Enc == TextEncoding::Utf16Be ? (uint32_t{a} << 8 | b)
                                                                  : (uint32_t{b} << 8 | a));
    }

    // The section a write names: a new name given in this change, else the first section of
    // the name unless it is removed or renamed (a write to it then makes a new section).
    uint32_t Resolve(std::string_view section) const
    {
        for (const auto& [s, name] : Renamed) {
            if (AsciiCompareNoCase(name, section) == 0) return s;
        }
        const uint32_t s = FindSection(D, section);
        if (s == kNone || RemovedSections.count(s) != 0 || Renamed.count(s) != 0) return kNone;
        return s;
    }

    uint32_t SectionOfKey(uint32_t k) const
    {
        const auto it = std::upper_bound(D.Sections.begin(), D.Sections.end(), k,
                                         [](uint32_t key, const Section& sec) { return key < sec.FirstKey; });
        return static_cast<uint32_t>(it - D.Sections.begin()) - 1;
    }

    // Where keys added to a section go: after its last line that stays.
    uint32_t Anchor(uint32_t s) const
    {
        for (uint32_t k = D.SectionEnd(s); k-- > D.Sections[s].FirstKey;) {
            if (RemovedKeys.count(k) == 0) return static_cast<uint32_t>(D.LineEnd(D.Keys[k]));
        }
        return s == 0 ? kNone : static_cast<uint32_t>(D.LineEnd(D.Sections[s].HeaderAt));
    }

    const ProfileDoc& D;
    std::unordered_map<uint32_t, std::string> Replaced;  // key index -> new value
    std::vector<AddedKeys> AddedTo;                      // per existing section
    std::vector<NewSection> NewSections;
    std::unordered_map<std::string, std::size_t> NewByName;
    std::set<uint32_t> RemovedSections;
    std::set<uint32_t> RemovedKeys;
    std::map<uint32_t, std::string> Renamed;  // section index -> new name
};

std::string ErrnoText(int err) { return std::strerror(err); }

mode_t CurrentUmask()
{
    // umask() cannot be read without setting it, which would race other threads.
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f) != nullptr) {
            unsigned m = 0;
            if (std::sscanf(buf, "Umask: %o", &m) == 1) {
                mask = static_cast<mode_t>(m);
                break;
            }
        }
        std::fclose(f);
    }
    return mask;
}

// The file a write must replace: a symlink is followed to its target (even a dangling one),
// so that the link itself stays a link.
std::string WriteTarget(const std::string& path)
{
    std::string cur = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cur;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(cur.c_str(), link.data(), link.size());
        if (n <= 0) return cur;
        link.resize(static_cast<std::size_t>(n));
        if (link.front() != '/') {
            const std::size_t slash = cur.rfind('/');
            link = (slash == std::string::npos ? std::string() : cur.substr(0, slash + 1)) + link;
        }
        cur = link;
    }
    return cur;
}

bool WriteAll(int fd, std::string_view bytes, int& err)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string BasePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempPrefix(const std::string& dir, const std::string& base)
{
    uint32_t h = 2166136261u;  // FNV-1a: a stable short tag of the target's name
    for (char ch : base) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", h);
    return (dir == "/" ? "" : dir) + "/.qx" + tag + ".";
}

std::string TooBigText(off_t size)
{
    const std::string bytes = std::to_string(size), mib = std::to_string(kMaxProfileBytes >> 20);
    return std::string(
        Say("the file is " + bytes + " bytes long, more than the " + mib + " MiB a profile file may hold",
            "ファイルが " + bytes + " バイトあり、設定ファイルの上限 " + mib + " MiB を超えています"));
}

// An exclusive advisory lock (flock) held until destroyed; -1: none taken.
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { Release(); }

    // Best effort: a file that cannot be opened for locking is written without the lock.
    void Take(const std::string& path, bool folder)
    {
        Release();
        const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (folder ? O_DIRECTORY : 0);
        Fd = open(path.c_str(), O_RDONLY | flags);
        if (Fd < 0 && !folder) Fd = open(path.c_str(), O_WRONLY | flags);
        if (Fd < 0) return;
        while (flock(Fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    bool Holds(const struct stat& st) const
    {
        struct stat mine {};
        return Fd >= 0 && fstat(Fd, &mine) == 0 && mine.st_dev == st.st_dev && mine.st_ino == st.st_ino;
    }
    void Release()
    {
        if (Fd >= 0) close(Fd);
        Fd = -1;
    }
    int Fd = -1;
};

// Temporary files of a save killed midway stay behind: remove this target's ones that are
// older than a minute and not locked by a save still running. Only the short names are
// ours for certain; a hidden file named after the target may be the user's own.
void RemoveStaleTemps(const std::string& dir, const std::string& base)
{
    const std::string prefix = BasePart(TempPrefix(dir, base));
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    const int64_t minuteAgo = RealtimeNs() - int64_t{60} * 1000000000;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
        struct stat st {};
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            Ns(st.st_mtim) > minuteAgo)
            continue;
        const int fd = openat(dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dirfd(d), e->d_name, 0);
        close(fd);
    }
    closedir(d);
}

// Replaces target with bytes: temporary file in the same folder, flushed to disk, renamed
// over the old file. On failure the old file is untouched and no temporary file remains.
bool ReplaceAtomically(const std::string& target, std::string_view bytes, const struct stat* old,
                       FileStamp& stamp, std::string& why)
{
    const std::string dir = FolderPart(target);
    std::string tmp = TempPrefix(dir, BasePart(target)) + "XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        why = err == ENOENT
                  ? std::string(
                        Say("the folder " + dir + " does not exist", "フォルダー " + dir + " がありません"))
                  : std::string(Say("cannot create a file in " + dir, dir + " にファイルを作れません")) +
                        " (" + ErrnoText(err) + ")";
        return false;
    }
    // Held until closed: tells RemoveStaleTemps that this file is still being written.
    flock(fd, LOCK_EX | LOCK_NB);
    int err = 0;
    bool ok = WriteAll(fd, bytes, err);
    if (ok) {
        const mode_t mode = old != nullptr ? (old->st_mode & 07777) : (0666 & ~CurrentUmask());
        if (fchmod(fd, mode) != 0) ok = false, err = errno;
        if (ok && old != nullptr && (old->st_uid != geteuid() || old->st_gid != getegid())) {
            if (fchown(fd, old->st_uid, old->st_gid) != 0) { /* keep going: ownership is best effort */
            }
        }
    }
    if (ok && fsync(fd) != 0) ok = false, err = errno;
    if (ok && rename(tmp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        unlink(tmp.c_str());
        close(fd);
        why = ErrnoText(err);
        return false;
    }
    // Stamped after the rename, which sets the change time again.
    struct stat st {};
    if (fstat(fd, &st) == 0) stamp = StampOf(st);
    close(fd);
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);  // the rename itself reaches the disk; failure here loses nothing
        close(dfd);
    }
    return true;
}

}  // namespace

std::string GetProfileValue(std::string_view section, std::string_view key, std::string_view def,
                            const std::string& file)
{
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    std::string path;
    struct stat st {};
    ReadStatus status = ReadStatus::Ok;
    std::shared_ptr<const ProfileDoc> doc;
    if (StatProfilePath(file, path, st, status, c.Io.Stats)) doc = LoadLocked(c, path, st, status);
    return Lookup(doc.get(), status, section, key, def);
}

std::string ReadProfileStringOnce(std::string_view section, std::string_view key, std::string_view def,
                                  const std::string& file)
{
    std::string path;
    struct stat st {};
    ReadStatus status = ReadStatus::Ok;
    ProfileDoc d;
    FileStamp stamp;
    uint64_t stats = 0;
    if (!StatProfilePath(file, path, st, status, stats) ||
        (status = ReadRegularFile(path, st, d.Raw, stamp)) != ReadStatus::Ok)
        return CutAtControl(DefaultValue(def, status));
    PrepareDoc(d);
    const std::string_view wantSection = TrimBlanks(CutAtNul(section)), wantKey = TrimBlanks(CutAtNul(key));
    // Only the first section of the name is searched: the scan ends with it.
    bool inside = wantSection.empty(), seen = inside;
    std::optional<std::string> found;
    std::string buf;
    ScanLines(d, [&](std::size_t ts, std::size_t te) {
        const bool maybeHeader = d.At(ts) == '[';
        if (!inside && !maybeHeader) return true;
        const std::string_view l = d.Span(ts, te, buf);
        std::string_view name;
        if (maybeHeader && HeaderName(l, name)) {
            if (inside) return false;
            inside = !seen && AsciiCompareNoCase(name, wantSection) == 0;
            seen = seen || inside;
            return true;
        }
        if (!inside) return true;
        const KeyLine line = SplitKeyLine(l);
        if (AsciiCompareNoCase(line.Name, wantKey) != 0) return true;
        if (line.HasValue) found = Finish(line.Value);
        return false;
    });
    return CutAtControl(found ? *found : DefaultValue(def, ReadStatus::Ok));
}

ProfileReadFn ReadProfileFileOnce(const std::string& file)
{
    std::string path, raw;
    struct stat st {};
    ReadStatus status = ReadStatus::Ok;
    FileStamp stamp;
    std::shared_ptr<const ProfileDoc> doc;
    uint64_t stats = 0;
    if (StatProfilePath(file, path, st, status, stats) &&
        (status = ReadRegularFile(path, st, raw, stamp)) == ReadStatus::Ok)
        doc = Parse(std::move(raw));
    return [doc, status](std::string_view section, std::string_view key, std::string_view def) {
        return CutAtControl(Lookup(doc.get(), status, section, key, def));
    };
}

std::string ReadProfileStringUncached(std::string_view section, std::string_view key, std::string_view def,
                                      const std::string& file)
{
    return ReadProfileFileOnce(file)(section, key, def);
}

namespace {

// The one read-modify-replace of a profile file, under the cache lock and the file lock.
// plan(doc, bytes, why) gives the new bytes of the parsed file (an empty doc for a new file):
// Changed, Unchanged (nothing is written) or Refused (why says why).
enum class Plan { Changed, Unchanged, Refused };

template <typename PlanFn>
bool Rewrite(const std::string& file, std::string& error, PlanFn plan)
{
    auto fail = [&](const std::string& why) {
        error = std::string(Say("Cannot save " + file + ": " + why, file + " を保存できません: " + why));
        return false;
    };
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    const std::string path = ResolvePath(file);
    const std::string target = WriteTarget(path);
    const std::string dir = FolderPart(target);

    // The game, the editor and qxstage may write one file at the same moment: the whole
    // read-modify-replace holds an advisory lock on the file (on its folder while it does
    // not exist yet). The replace swaps the file, so after waiting for the lock the path
    // must still name the locked file; else start again on the new one.
    FileLock lock;
    struct stat old {};
    bool exists = false;
    for (int attempt = 0;; ++attempt) {
        exists = stat(target.c_str(), &old) == 0;
        if (!exists && errno != ENOENT) return fail(ErrnoText(errno));
        if (exists) {
            if (S_ISDIR(old.st_mode)) return fail(std::string(Say("it is a folder", "フォルダーです")));
            if (!S_ISREG(old.st_mode))
                return fail(std::string(Say("it is not a regular file", "通常のファイルではありません")));
            if (access(target.c_str(), W_OK) != 0)
                return fail(std::string(Say("the file is read-only", "読み取り専用のファイルです")) + " (" +
                            ErrnoText(errno) + ")");
            if (static_cast<std::size_t>(old.st_size) > kMaxProfileBytes)
                return fail(TooBigText(old.st_size));
        }
        lock.Take(exists ? target : dir, !exists);
        struct stat now {};
        const bool existsNow = stat(target.c_str(), &now) == 0;
        if (existsNow == exists && (!exists || lock.Fd < 0 || lock.Holds(now))) {
            if (exists) old = now;
            break;
        }
        lock.Release();
        if (attempt == 1000)
            return fail(std::string(Say("the file kept being replaced by another program",
                                        "ほかのプログラムがファイルを置き換え続けています")));
    }

    std::shared_ptr<const ProfileDoc> doc;
    if (exists) {
        ReadStatus status = ReadStatus::Ok;
        doc = LoadLocked(c, target, old, status);
        if (status == ReadStatus::TooBig) return fail(TooBigText(old.st_size));
        if (doc == nullptr)
            return fail(std::string(Say("the file cannot be read", "ファイルを読み込めません")));
    } else {
        doc = Parse(std::string());  // a new file: UTF-8 without BOM, CR LF
    }

    std::string bytes, why;
    const Plan planned = plan(*doc, bytes, why);
    if (planned == Plan::Refused) return fail(why);
    if (planned == Plan::Unchanged) return true;
    if (bytes.size() > kMaxProfileBytes) {
        const std::string size = std::to_string(bytes.size()), mib = std::to_string(kMaxProfileBytes >> 20);
        return fail(std::string(
            Say("it would grow to " + size + " bytes, more than the " + mib + " MiB a profile file may hold",
                size + " バイトになり、設定ファイルの上限 " + mib + " MiB を超えます")));
    }
    RemoveStaleTemps(dir, BasePart(target));
    const int64_t seenAt = RealtimeNs();
    FileStamp stamp;
    if (!ReplaceAtomically(target, bytes, exists ? &old : nullptr, stamp, why)) return fail(why);
    ++c.Writes;
    ++c.Parses;
    std::shared_ptr<const ProfileDoc> fresh = Parse(bytes);
    Remember(c, target, stamp, seenAt, fresh);
    if (path != target) Remember(c, path, stamp, seenAt, fresh);
    return true;
}

}  // namespace

bool WriteProfileBatch(const std::string& file, const std::vector<ProfileWrite>& writes, std::string& error)
{
    ProfileChange change;
    change.Writes = writes;
    return ChangeProfileBatch(file, change, error);
}

bool ChangeProfileBatch(const std::string& file, const ProfileChange& change, std::string& error)
{
    return Rewrite(file, error, [&](const ProfileDoc& doc, std::string& bytes, std::string& why) {
        Batch batch(doc);
        for (const std::string& section : change.RemoveSections) {
            if (!batch.RemoveSection(section, why)) return Plan::Refused;
        }
        for (const auto& [from, to] : change.RenameSections) {
            if (!batch.RenameSection(from, to, why)) return Plan::Refused;
        }
        for (const auto& [section, key] : change.RemoveKeys) batch.RemoveKey(section, key);
        for (const ProfileWrite& w : change.Writes) {
            if (!batch.Apply(w.Section, w.Key, w.Value, why)) return Plan::Refused;
        }
        if (!batch.Changed) return Plan::Unchanged;
        // A write never changes the encoding the file is read in: that would change how the
        // keys it does not touch read. Code page 932 that would pass as UTF-8 gets a mark after
        // its first header that stays; anything else that would change is refused.
        bytes = batch.Render();
        if (!ReadsAsBefore(doc, bytes) && doc.Enc == TextEncoding::Cp932 &&
            batch.FirstKeptHeaderEnd() != kNone) {
            batch.MarkAt = batch.FirstKeptHeaderEnd();
            bytes = batch.Render();
        }
        if (!ReadsAsBefore(doc, bytes)) {
            why = Say(std::string("after this change the file would no longer read as ") +
                          EncodingName(doc.Enc) + ", which would change how its other keys read",
                      std::string("この変更でファイルが ") + EncodingName(doc.Enc) +
                          " として読めなくなり、ほかのキーの読み方が変わります");
            return Plan::Refused;
        }
        return Plan::Changed;
    });
}

bool ReplaceProfileText(const std::string& file, const std::string& text, std::string& error)
{
    return Rewrite(file, error, [&](const ProfileDoc&, std::string& bytes, std::string& why) {
        if (text.find('\0') != std::string::npos || !IsValidUtf8(text)) {
            why = "the text is not valid UTF-8";
            return Plan::Refused;
        }
        bytes = text;
        return Plan::Changed;
    });
}

bool ProfileHasSection(const std::string& file, std::string_view section)
{
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    std::string path;
    struct stat st {};
    ReadStatus status = ReadStatus::Ok;
    if (!StatProfilePath(file, path, st, status, c.Io.Stats)) return false;
    const std::shared_ptr<const ProfileDoc> doc = LoadLocked(c, path, st, status);
    return doc != nullptr && FindSection(*doc, TrimBlanks(CutAtNul(section))) != kNone;
}

void ClearProfileCache()
{
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    c.Entries.clear();
}

uint64_t ProfileParseCount() { return ReadLocked(&ProfileCache::Parses); }

uint64_t ProfileWriteCount() { return ReadLocked(&ProfileCache::Writes); }

ProfileIoCounts ProfileIo() { return ReadLocked(&ProfileCache::Io); }

ProfileCacheUse ProfileCacheUsage()
{
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    ProfileCacheUse use;
    for (const CacheEntry& e : c.Entries) {
        ++use.Files;
        use.Bytes += e.Doc->Bytes();
    }
    return use;
}

std::string ProfileTempPrefix(const std::string& target)
{
    return TempPrefix(FolderPart(target), BasePart(target));
}

}  // namespace qx
