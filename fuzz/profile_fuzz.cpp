// The profile engine on any file: the cached reader agrees with the uncached one, and a
// write either fails leaving the file's bytes as they were, or stores its value so that it
// reads back while every key it did not touch reads as before. The input is the file; its
// last byte chooses which key is written and with which value.

#include "common/Encoding.h"
#include "common/Func.h"
#include "common/Profile.h"
#include "fuzz/FuzzSupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qx::fuzz::Check;

struct Name {
    std::string Section, Key;
};

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && qx::IsProfileBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && qx::IsProfileBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The identity of a name as lookups see it: cut at NUL, trimmed, ASCII case folded.
std::string Identity(std::string_view s)
{
    s = s.substr(0, s.find('\0'));
    std::string out(Trim(s));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Section and key names of the file's first lines, by a reading independent of the engine's.
std::vector<Name> NamesOf(const std::string& raw)
{
    std::size_t bom = 0;
    const qx::TextEncoding enc = qx::DetectEncoding(raw, bom);
    std::string text;
    qx::AppendDecoded(std::string_view(raw).substr(bom), enc, text);
    std::vector<Name> names;
    std::string section;
    std::size_t pos = 0;
    while (pos < text.size() && names.size() < 12) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        const std::size_t close = line.rfind(']');
        if (!line.empty() && line.front() == '[' && close != std::string_view::npos && close > 0) {
            section = std::string(line.substr(1, close - 1));
        } else if (!line.empty()) {
            names.push_back({section, std::string(line.substr(0, line.find('=')))});
        }
    }
    names.push_back({"Setting", "Name"});
    names.push_back({"Fz", "New"});
    return names;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadAll(const std::vector<Name>& names, const std::string& path)
{
    std::vector<std::string> values;
    for (const Name& n : names) {
        std::string cached = qx::ReadProfileString(n.Section, n.Key, "<default>", path);
        Check(cached == qx::ReadProfileStringUncached(n.Section, n.Key, "<default>", path),
              "the cache reads as the file does", n.Section + "/" + n.Key);
        values.push_back(std::move(cached));
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string path = qx::fuzz::WriteInput("profile.ini", raw);
    const std::vector<Name> names = NamesOf(raw);
    const std::vector<std::string> before = ReadAll(names, path);

    // Values that read back as written, in both encodings' ranges and outside them, and
    // ones that hold the characters that give lines their structure.
    static const char* const kValues[] = {"x",
                                          "",
                                          "\xE3\x81\x82",
                                          "\xEF\xBD\xB3\xEF\xBD\xBD",
                                          "\xC3\xA9",
                                          "a=b",
                                          "]",
                                          "[S]",
                                          "1 2",
                                          "\xE2\x80\x94",
                                          "\xEF\xBC\xBD",
                                          "z"};
    const unsigned choice = size > 0 ? data[size - 1] : 0;
    const Name& target = names[choice % names.size()];
    const std::string value = kValues[(choice / 16) % std::size(kValues)];
    std::string error;
    const bool ok = qx::WriteProfileStrings(path, {{target.Section, target.Key, value}}, &error);
    if (!ok) {
        Check(ReadFile(path) == raw, "a failed write leaves the file as it was", error);
        Check(!error.empty(), "a failed write says why");
    }
    const std::vector<std::string> after = ReadAll(names, path);
    const std::string targetSection = Identity(target.Section), targetKey = Identity(target.Key);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool touched =
            ok && Identity(names[i].Section) == targetSection && Identity(names[i].Key) == targetKey;
        if (touched) {
            Check(after[i] == value, "a written value reads back", names[i].Section + "/" + names[i].Key);
        } else {
            Check(after[i] == before[i], "a write changes no other key",
                  names[i].Section + "/" + names[i].Key);
        }
    }
    return 0;
}
