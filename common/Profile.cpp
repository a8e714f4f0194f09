#include "common/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "common/Encoding.h"

namespace qx {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
// Far above any real profile file; keeps offsets 32-bit and the cache's memory bounded.
constexpr std::size_t kMaxProfileBytes = std::size_t{256} << 20;
// Below this many entries a linear search beats building a sorted index.
constexpr uint32_t kIndexThreshold = 12;
// Windows' read buffer is 255 bytes: 254 characters' worth plus the NUL.
constexpr std::size_t kMaxValueBytes = 254;

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Case-insensitive for ASCII letters only; on UTF-8 every other byte is >= 0x80 or not a
// letter, so full-width letters and Shift-JIS trail bytes are never folded.
int FoldCompare(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string FoldedCopy(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = FoldAscii(c);
    return out;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsProfileBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsProfileBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view CutAtNul(std::string_view s)
{
    const std::size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

struct Key {
    uint32_t NameOff, NameLen, ValueOff, ValueLen;
    uint32_t RawStart, RawEnd;         // the whole line between its breaks
    uint32_t RawNext;                  // after the line's own line end (one CR LF, CR or LF)
    uint32_t RawTrimStart, RawKeyEnd;  // the key as spelled in the file
    bool HasValue;
};

struct Section {
    uint32_t NameOff, NameLen;
    uint32_t FirstKey, KeyCount;
    uint32_t AnchorPos;  // raw end of the section's last line; kNone: the nameless section is empty
    mutable std::vector<uint32_t> Index;  // built on first lookup; guarded by the cache lock
    uint32_t HeaderStart = 0;             // where the header's line begins
    uint32_t HeaderTrimStart = 0, HeaderEnd = 0;  // the header text, blanks trimmed
    uint32_t HeaderLineEnd = 0;
};

struct ProfileDoc {
    std::string Raw;
    TextEncoding Enc = TextEncoding::Utf8;
    uint32_t BodyStart = 0;
    std::string Eol = "\r\n";  // as UTF-8; encoded when written
    bool EndsWithBreak = false;
    std::string Text;  // decoded names and values
    std::vector<Key> Keys;
    std::vector<Section> Sections;
    mutable std::vector<uint32_t> SectionIndex;

    std::string_view Str(uint32_t off, uint32_t len) const { return std::string_view(Text).substr(off, len); }
    std::string_view SectionName(uint32_t i) const { return Str(Sections[i].NameOff, Sections[i].NameLen); }
    std::string_view KeyName(uint32_t i) const { return Str(Keys[i].NameOff, Keys[i].NameLen); }
    std::string_view KeyValue(uint32_t i) const { return Str(Keys[i].ValueOff, Keys[i].ValueLen); }
};

// First entry (lowest position) among count entries whose name matches, or kNone.
template <typename NameOf>
uint32_t FindFirst(std::string_view name, uint32_t first, uint32_t count, std::vector<uint32_t>& index,
                   NameOf nameOf)
{
    if (count < kIndexThreshold) {
        for (uint32_t i = first; i < first + count; ++i) {
            if (FoldCompare(nameOf(i), name) == 0) return i;
        }
        return kNone;
    }
    if (index.size() != count) {
        index.resize(count);
        for (uint32_t i = 0; i < count; ++i) index[i] = first + i;
        // Stable: equal names stay in file order, so lower_bound finds the first one.
        std::stable_sort(index.begin(), index.end(),
                         [&](uint32_t a, uint32_t b) { return FoldCompare(nameOf(a), nameOf(b)) < 0; });
    }
    auto it = std::lower_bound(index.begin(), index.end(), name,
                               [&](uint32_t a, std::string_view n) { return FoldCompare(nameOf(a), n) < 0; });
    return (it != index.end() && FoldCompare(nameOf(*it), name) == 0) ? *it : kNone;
}

// KEEP: only the first section of a name is ever searched, as Windows does; a key in a
// later section of the same name is not found.
uint32_t FindSection(const ProfileDoc& d, std::string_view name)
{
    return FindFirst(name, 0, static_cast<uint32_t>(d.Sections.size()), d.SectionIndex,
                     [&](uint32_t i) { return d.SectionName(i); });
}

uint32_t FindKey(const ProfileDoc& d, uint32_t section, std::string_view name)
{
    const Section& s = d.Sections[section];
    return FindFirst(name, s.FirstKey, s.KeyCount, s.Index, [&](uint32_t i) { return d.KeyName(i); });
}

uint32_t Append(std::string& text, std::string_view s)
{
    const auto off = static_cast<uint32_t>(text.size());
    text.append(s);
    return off;
}

// Splits raw into lines and sections. The structure characters (blanks, breaks, "=") can
// never be the second byte of a Shift-JIS character, so the raw offsets found by scanning
// units agree with the decoded text; brackets are only looked for after decoding.
std::unique_ptr<ProfileDoc> Parse(std::string raw)
{
    auto doc = std::make_unique<ProfileDoc>();
    ProfileDoc& d = *doc;
    d.Raw = std::move(raw);
    std::size_t bom = 0;
    d.Enc = DetectEncoding(d.Raw, bom);
    d.BodyStart = static_cast<uint32_t>(bom);
    const bool wide = d.Enc == TextEncoding::Utf16Le || d.Enc == TextEncoding::Utf16Be;
    const bool big = d.Enc == TextEncoding::Utf16Be;
    const std::size_t unit = wide ? 2 : 1;
    const std::string_view raw_ = d.Raw;
    const std::size_t end = bom + (raw_.size() - bom) / unit * unit;
    auto at = [&](std::size_t p) -> uint32_t {
        const auto a = static_cast<unsigned char>(raw_[p]);
        if (!wide) return a;
        const auto b = static_cast<unsigned char>(raw_[p + 1]);
        return big ? (uint32_t{a} << 8 | b) : (uint32_t{b} << 8 | a);
    };
    auto isBreak = [](uint32_t u) { return u == '\r' || u == '\n'; };
    auto isBlank = [](uint32_t u) { return u < 0x80 && IsProfileBlank(static_cast<char>(u)); };

    const auto bodyStart = static_cast<uint32_t>(bom);
    d.Sections.push_back(Section{0, 0, 0, 0, kNone, {}, bodyStart, bodyStart, bodyStart, bodyStart});
    bool sawCrLf = false, sawLf = false, sawCr = false;
    std::string line;
    std::size_t pos = bom;
    while (pos < end) {
        const std::size_t lineStart = pos;
        while (pos < end && !isBreak(at(pos))) pos += unit;
        const std::size_t lineEnd = pos;
        std::size_t ownBreakEnd = pos;
        if (pos < end)
            ownBreakEnd =
                pos + ((at(pos) == '\r' && pos + unit < end && at(pos + unit) == '\n') ? 2 : 1) * unit;
        while (pos < end && isBreak(at(pos))) {
            if (at(pos) == '\n') {
                sawLf = true;
            } else if (pos + unit < end && at(pos + unit) == '\n') {
                sawCrLf = true;
            } else {
                sawCr = true;
            }
            pos += unit;
        }
        std::size_t ts = lineStart, te = lineEnd;
        while (ts < te && isBlank(at(ts))) ts += unit;
        while (te > ts && isBlank(at(te - unit))) te -= unit;
        if (ts == te) continue;

        line.clear();
        AppendDecoded(raw_.substr(ts, te - ts), d.Enc, line);
        const std::string_view l = line;
        Section& cur = d.Sections.back();
        const std::size_t close = l.rfind(']');
        if (l.front() == '[' && close != std::string_view::npos && close > 0) {
            const std::string_view name = CutAtNul(TrimBlanks(l.substr(1, close - 1)));
            const uint32_t off = Append(d.Text, name);
            d.Sections.push_back(Section{off,
                                         static_cast<uint32_t>(name.size()),
                                         static_cast<uint32_t>(d.Keys.size()),
                                         0,
                                         static_cast<uint32_t>(lineEnd),
                                         {},
                                         static_cast<uint32_t>(lineStart),
                                         static_cast<uint32_t>(ts),
                                         static_cast<uint32_t>(te),
                                         static_cast<uint32_t>(lineEnd)});
            continue;
        }
        // KEEP: no comments at load: ";x=1" is the key ";x", as Windows reads it.
        Key k{};
        k.RawStart = static_cast<uint32_t>(lineStart);
        k.RawEnd = static_cast<uint32_t>(lineEnd);
        k.RawNext = static_cast<uint32_t>(ownBreakEnd);
        k.RawTrimStart = static_cast<uint32_t>(ts);
        const std::size_t eq = l.find('=');
        std::string_view name = l, value;
        k.HasValue = eq != std::string_view::npos;
        std::size_t rawKeyEnd = te;
        if (k.HasValue) {
            name = TrimBlanks(l.substr(0, eq));
            value = TrimBlanks(l.substr(eq + 1));
            rawKeyEnd = ts;
            while (rawKeyEnd < te && at(rawKeyEnd) != '=') rawKeyEnd += unit;
            while (rawKeyEnd > ts && isBlank(at(rawKeyEnd - unit))) rawKeyEnd -= unit;
        }
        k.RawKeyEnd = static_cast<uint32_t>(rawKeyEnd);
        name = CutAtNul(name);
        value = CutAtNul(value);
        k.NameOff = Append(d.Text, name);
        k.NameLen = static_cast<uint32_t>(name.size());
        k.ValueOff = Append(d.Text, value);
        k.ValueLen = static_cast<uint32_t>(value.size());
        d.Keys.push_back(k);
        cur.KeyCount++;
        cur.AnchorPos = static_cast<uint32_t>(lineEnd);
    }
    d.Eol = sawCrLf ? "\r\n" : sawLf ? "\n" : sawCr ? "\r" : "\r\n";
    d.EndsWithBreak = end > bom && isBreak(at(end - unit));
    return doc;
}

struct FileStamp {
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = -1;
    int64_t MtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& st)
{
    return FileStamp{st.st_dev, st.st_ino, st.st_size,
                     static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

enum class ReadStatus { Ok, Missing, NotRegular, TooBig, Failed };

// Reads a regular file whole. Never opens anything else (a FIFO or device would block).
ReadStatus ReadRegularFile(const std::string& path, std::string& out, FileStamp& stamp, int& err)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        err = errno;
        return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) return ReadStatus::NotRegular;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        err = errno;
        return ReadStatus::Failed;
    }
    // The path may have been swapped between stat and open; trust only the open file.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadStatus::NotRegular;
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
            if (out.size() >= kMaxProfileBytes) break;
            out.resize(std::min(kMaxProfileBytes, out.size() + 65536));
        }
        const ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            close(fd);
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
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
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// File times come from a clock that advances in ticks (a few milliseconds; two seconds on
// some file systems, whose times then have no nanoseconds). A rewrite of the same size within
// the tick in which the content was seen keeps size and time, so a stamp proves nothing until
// it is older than one tick at the moment the content was read.
bool StampIsRacy(const FileStamp& stamp, int64_t seenAtNs)
{
    const int64_t tick = stamp.MtimeNs % 1000000000 == 0 ? int64_t{2000000000} : int64_t{100000000};
    return stamp.MtimeNs > seenAtNs - tick;
}

// The one piece of shared state here: parsed files, so that a stage of 840 blocks is not
// parsed 840 times. Bounded, and every use is checked against the file on disk.
struct ProfileCache {
    std::mutex Lock;
    std::vector<CacheEntry> Entries;
    uint64_t Clock = 0;
    uint64_t Parses = 0;
    uint64_t Writes = 0;
};

constexpr std::size_t kCacheEntries = 16;
constexpr std::size_t kCacheBytes = std::size_t{256} << 20;

ProfileCache& Cache()
{
    static ProfileCache cache;
    return cache;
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
        for (const CacheEntry& e : c.Entries)
            bytes += e.Doc->Raw.size() * 2 + e.Doc->Keys.size() * sizeof(Key);
        if (c.Entries.size() <= 1 || (c.Entries.size() <= kCacheEntries && bytes <= kCacheBytes)) break;
        auto oldest =
            std::min_element(c.Entries.begin(), c.Entries.end(),
                             [](const CacheEntry& a, const CacheEntry& b) { return a.LastUse < b.LastUse; });
        c.Entries.erase(oldest);
    }
}

// The parsed file at path (already resolved), or null when it cannot be read as a profile
// file (missing, not a regular file, unreadable). Caller holds the cache lock.
std::shared_ptr<const ProfileDoc> LoadLocked(ProfileCache& c, const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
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
    int err = 0;
    if (ReadRegularFile(path, raw, stamp, err) != ReadStatus::Ok) return nullptr;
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

// Quote removal and the 254-byte cut, as the Windows call copies into its buffer.
std::string Finish(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v.substr(0, Cp932Prefix(v, kMaxValueBytes)));
}

std::string Lookup(const ProfileDoc* d, std::string_view section, std::string_view key, std::string_view def)
{
    if (d != nullptr) {
        const uint32_t s = FindSection(*d, TrimBlanks(CutAtNul(section)));
        if (s != kNone) {
            const uint32_t k = FindKey(*d, s, TrimBlanks(CutAtNul(key)));
            if (k != kNone && d->Keys[k].HasValue) return Finish(d->KeyValue(k));
        }
    }
    def = CutAtNul(def);
    // KEEP: the default loses trailing spaces, but never its first character (Windows).
    while (def.size() > 1 && def.back() == ' ') def.remove_suffix(1);
    return Finish(def);
}

// ---- writing ----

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

// Returns false when the value has to change: updates value in place.
bool SetAdded(AddedKeys& keys, std::string_view name, std::string_view value)
{
    const std::string folded = FoldedCopy(name);
    auto it = keys.ByName.find(folded);
    if (it == keys.ByName.end()) {
        keys.ByName.emplace(folded, keys.List.size());
        keys.List.push_back(AddedKey{std::string(name), std::string(value)});
        return true;
    }
    std::string& v = keys.List[it->second].Value;
    if (v == value) return false;
    v = std::string(value);
    return true;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

class Batch {
public:
    explicit Batch(const ProfileDoc& d) : D(d), AddedTo(d.Sections.size()) {}

    // Applies one write to the plan. False (with why) when it cannot be stored.
    bool Apply(std::string_view section, std::string_view key, std::string_view value, std::string& why)
    {
        section = TrimBlanks(section);
        key = TrimBlanks(key);
        while (!value.empty() && IsProfileBlank(value.front())) value.remove_prefix(1);
        for (auto [what, text] : {std::pair{"section", section}, {"key", key}, {"value", value}}) {
            if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
                why = std::string("the ") + what + " for [" + std::string(CutAtNul(section)) + "] " +
                      std::string(CutAtNul(key)) + " contains a line break or NUL, which cannot be stored";
                return false;
            }
            std::string scratch;
            if (!AppendEncoded(text, D.Enc, scratch)) {
                why = std::string("the ") + what + " " + Quoted(text) + " for [" + std::string(section) +
                      "] " + std::string(key) +
                      (IsValidUtf8(text) ? " cannot be stored in this file's encoding, "
                                         : " is not valid UTF-8 text; the file's encoding is ") +
                      EncodingName(D.Enc);
                return false;
            }
        }
        const uint32_t s = Resolve(section);
        if (s != kNone) {
            uint32_t k = FindKey(D, s, key);
            // A key removed in this change is written as a new one.
            if (k != kNone && RemovedKeys.count(k) != 0) k = kNone;
            if (k != kNone) {
                auto it = Replaced.find(k);
                if (it != Replaced.end()) {
                    if (it->second != value) it->second = std::string(value), Changed = true;
                } else if (!D.Keys[k].HasValue || D.KeyValue(k) != value) {
                    Replaced.emplace(k, std::string(value));
                    Changed = true;
                }
                return true;
            }
            Changed |= SetAdded(AddedTo[s], key, value);
            return true;
        }
        const std::string folded = FoldedCopy(section);
        auto it = NewByName.find(folded);
        if (it == NewByName.end()) {
            it = NewByName.emplace(folded, NewSections.size()).first;
            NewSections.push_back(NewSection{std::string(section), {}});
        }
        Changed |= SetAdded(NewSections[it->second].Keys, key, value);
        return true;
    }

    // Removes the first section of the name (as reads find it) with every line up to the next
    // header. A missing section is no change.
    bool RemoveSection(std::string_view section, std::string& why)
    {
        section = TrimBlanks(section);
        const uint32_t s = Resolve(section);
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
    bool RemoveKey(std::string_view section, std::string_view key)
    {
        const uint32_t s = Resolve(TrimBlanks(section));
        if (s == kNone) return true;
        const uint32_t k = FindKey(D, s, TrimBlanks(key));
        if (k == kNone) return true;
        RemovedKeys.insert(k);
        Changed = true;
        return true;
    }

    // Gives the first section of a name another name; its header line is the only change.
    bool RenameSection(std::string_view from, std::string_view to, std::string& why)
    {
        from = TrimBlanks(from);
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

    // The new file bytes.
    std::string Render() const
    {
        struct Edit {
            uint32_t Pos, End;
            int Order;  // at one position, insertions go before a replacement
            std::string Bytes;
        };
        std::vector<Edit> edits;
        std::string startBytes;
        for (const auto& [k, value] : Replaced) {
            const Key& key = D.Keys[k];
            Edit e{key.RawStart, key.RawEnd, 1, {}};
            // The key keeps its bytes as they stand in the file.
            e.Bytes.assign(D.Raw, key.RawTrimStart, key.RawKeyEnd - key.RawTrimStart);
            Enc("=", e.Bytes);
            Enc(value, e.Bytes);
            edits.push_back(std::move(e));
        }
        for (uint32_t k : RemovedKeys) {
            if (RemovedSections.count(SectionOfKey(k)) == 0)
                edits.push_back(Edit{D.Keys[k].RawStart, D.Keys[k].RawNext, 1, {}});
        }
        for (uint32_t s : RemovedSections)
            edits.push_back(Edit{D.Sections[s].HeaderStart, SectionEnd(s), 1, {}});
        for (const auto& [s, name] : Renamed) {
            const Section& sec = D.Sections[s];
            // Whatever follows the header's last "]" stays.
            std::string header;
            AppendDecoded(
                std::string_view(D.Raw).substr(sec.HeaderTrimStart, sec.HeaderEnd - sec.HeaderTrimStart),
                D.Enc, header);
            Edit e{sec.HeaderTrimStart, sec.HeaderEnd, 1, {}};
            Enc("[" + name + "]" + header.substr(header.rfind(']') + 1), e.Bytes);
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
        const std::size_t stray = (D.Raw.size() - D.BodyStart) % UnitSize();
        out.append(D.Raw, cursor, D.Raw.size() - stray - cursor);
        if (!NewSections.empty()) {
            const bool hasBody = out.size() > D.BodyStart;
            if (hasBody && !EndsWithBreak(out)) {
                Enc(D.Eol, out);
            }
            for (const NewSection& ns : NewSections) {
                Enc("[" + ns.Name + "]" + D.Eol, out);
                for (const AddedKey& a : ns.Keys.List) Enc(a.Name + "=" + a.Value + D.Eol, out);
            }
        }
        out.append(D.Raw, D.Raw.size() - stray, stray);
        return out;
    }

private:
    void Enc(std::string_view utf8, std::string& out) const { AppendEncoded(utf8, D.Enc, out); }

    // The section a write names: a new name given in this change, else the first section of
    // the name unless it is removed or renamed (a write to it then makes a new section).
    uint32_t Resolve(std::string_view section) const
    {
        for (const auto& [s, name] : Renamed) {
            if (FoldCompare(name, section) == 0) return s;
        }
        const uint32_t s = FindSection(D, section);
        if (s == kNone || RemovedSections.count(s) != 0 || Renamed.count(s) != 0) return kNone;
        return s;
    }

    uint32_t SectionOfKey(uint32_t k) const
    {
        for (uint32_t s = 0; s < D.Sections.size(); ++s) {
            if (k >= D.Sections[s].FirstKey && k < D.Sections[s].FirstKey + D.Sections[s].KeyCount) return s;
        }
        return 0;
    }

    // Where a section's lines end: at the next header's line, or at the end of the body.
    uint32_t SectionEnd(uint32_t s) const
    {
        if (s + 1 < D.Sections.size()) return D.Sections[s + 1].HeaderStart;
        const std::size_t stray = (D.Raw.size() - D.BodyStart) % UnitSize();
        return static_cast<uint32_t>(D.Raw.size() - stray);
    }

    // Where keys added to a section go: after its last line that stays.
    uint32_t Anchor(uint32_t s) const
    {
        const Section& sec = D.Sections[s];
        for (uint32_t k = sec.FirstKey + sec.KeyCount; k-- > sec.FirstKey;) {
            if (RemovedKeys.count(k) == 0) return D.Keys[k].RawEnd;
        }
        return s == 0 ? kNone : sec.HeaderLineEnd;
    }

    bool EndsWithBreak(const std::string& bytes) const
    {
        if (UnitSize() == 1) return !bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n');
        if (bytes.size() < D.BodyStart + 2) return false;
        const auto a = static_cast<unsigned char>(bytes[bytes.size() - 2]);
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - 1]);
        const uint32_t u = D.Enc == TextEncoding::Utf16Be ? (uint32_t{a} << 8 | b) : (uint32_t{b} << 8 | a);
        return u == '\r' || u == '\n';
    }
    std::size_t UnitSize() const
    {
        return (D.Enc == TextEncoding::Utf16Le || D.Enc == TextEncoding::Utf16Be) ? 2 : 1;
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

// Replaces target with bytes: temporary file in the same folder, flushed to disk, renamed
// over the old file. On failure the old file is untouched and no temporary file remains.
bool ReplaceAtomically(const std::string& target, std::string_view bytes, const struct stat* old,
                       FileStamp& stamp, std::string& why)
{
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string tmp = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        why = err == ENOENT ? "the folder " + dir + " does not exist"
                            : "cannot create a file in " + dir + " (" + ErrnoText(err) + ")";
        return false;
    }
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
    struct stat st {};
    if (ok && fstat(fd, &st) == 0) stamp = StampOf(st);
    if (close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && rename(tmp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        unlink(tmp.c_str());
        why = ErrnoText(err);
        return false;
    }
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);  // the rename itself reaches the disk; failure here loses nothing
        close(dfd);
    }
    return true;
}

// Replaces target with bytes and keeps them parsed for path and target, so that our own
// write is never read back from disk. Caller holds the cache lock.
bool ReplaceAndRemember(ProfileCache& c, const std::string& path, const std::string& target,
                        const std::string& bytes, const struct stat* old, std::string& why)
{
    const int64_t seenAt = RealtimeNs();
    FileStamp stamp;
    if (!ReplaceAtomically(target, bytes, old, stamp, why)) return false;
    ++c.Writes;
    ++c.Parses;
    std::shared_ptr<const ProfileDoc> fresh = Parse(bytes);
    Remember(c, target, stamp, seenAt, fresh);
    if (path != target) Remember(c, path, stamp, seenAt, fresh);
    return true;
}

}  // namespace

std::string GetProfileValue(std::string_view section, std::string_view key, std::string_view def,
                            const std::string& file)
{
    const std::string path = ResolvePath(file);
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    const std::shared_ptr<const ProfileDoc> doc = LoadLocked(c, path);
    return Lookup(doc.get(), section, key, def);
}

std::string ReadProfileStringUncached(std::string_view section, std::string_view key, std::string_view def,
                                      const std::string& file)
{
    std::string raw;
    FileStamp stamp;
    int err = 0;
    std::unique_ptr<ProfileDoc> doc;
    if (ReadRegularFile(ResolvePath(file), raw, stamp, err) == ReadStatus::Ok) doc = Parse(std::move(raw));
    return CutAtControl(Lookup(doc.get(), section, key, def));
}

bool WriteProfileBatch(const std::string& file, const std::vector<ProfileWrite>& writes, std::string& error)
{
    ProfileChange change;
    change.Writes = writes;
    return ChangeProfileBatch(file, change, error);
}

bool ChangeProfileBatch(const std::string& file, const ProfileChange& change, std::string& error)
{
    const std::vector<ProfileWrite>& writes = change.Writes;
    const std::string path = ResolvePath(file);
    auto fail = [&](const std::string& why) {
        error = "Cannot save " + file + ": " + why;
        return false;
    };
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    const std::string target = WriteTarget(path);

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    std::shared_ptr<const ProfileDoc> doc;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return fail("it is a folder");
        if (!S_ISREG(old.st_mode)) return fail("it is not a regular file");
        if (access(target.c_str(), W_OK) != 0)
            return fail("the file is read-only (" + ErrnoText(errno) + ")");
        doc = LoadLocked(c, target);
        if (doc == nullptr) return fail("the file cannot be read");
    } else if (errno != ENOENT) {
        return fail(ErrnoText(errno));
    } else {
        doc = Parse(std::string());  // a new file: UTF-8 without BOM, CR LF
    }

    Batch batch(*doc);
    for (const std::string& section : change.RemoveSections) {
        std::string why;
        if (!batch.RemoveSection(section, why)) return fail(why);
    }
    for (const auto& [from, to] : change.RenameSections) {
        std::string why;
        if (!batch.RenameSection(from, to, why)) return fail(why);
    }
    for (const auto& [section, key] : change.RemoveKeys) batch.RemoveKey(section, key);
    for (const ProfileWrite& w : writes) {
        std::string why;
        if (!batch.Apply(w.Section, w.Key, w.Value, why)) return fail(why);
    }
    if (!batch.Changed) return true;

    std::string why;
    if (!ReplaceAndRemember(c, path, target, batch.Render(), exists ? &old : nullptr, why)) return fail(why);
    return true;
}

bool ReplaceProfileText(const std::string& file, const std::string& text, std::string& error)
{
    const std::string path = ResolvePath(file);
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    const std::string target = WriteTarget(path);
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    auto fail = [&](const std::string& why) {
        error = "Cannot save " + file + ": " + why;
        return false;
    };
    if (exists && !S_ISREG(old.st_mode)) return fail("it is not a regular file");
    if (text.find('\0') != std::string::npos || !IsValidUtf8(text))
        return fail("the text is not valid UTF-8");
    std::string why;
    if (!ReplaceAndRemember(c, path, target, text, exists ? &old : nullptr, why)) return fail(why);
    return true;
}

bool ProfileHasSection(const std::string& file, std::string_view section)
{
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    const std::shared_ptr<const ProfileDoc> doc = LoadLocked(c, ResolvePath(file));
    return doc != nullptr && FindSection(*doc, TrimBlanks(CutAtNul(section))) != kNone;
}

void ClearProfileCache()
{
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    c.Entries.clear();
}

uint64_t ProfileParseCount()
{
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    return c.Parses;
}

uint64_t ProfileWriteCount()
{
    ProfileCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.Lock);
    return c.Writes;
}

}  // namespace qx
