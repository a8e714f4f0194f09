/*
 * Converts text between UTF-8, used in memory, and the encodings a file may use: code page 932,
 * UTF-16 in either byte order, and UTF-8 with or without a BOM. DetectEncoding chooses from a BOM
 * or from whether the bytes are valid UTF-8. AppendDecoded turns file bytes into UTF-8, and
 * AppendEncoded writes them back, failing instead of substituting. The code page 932 tables are
 * built from iconv on first use and shared read-only afterwards. Cp932Length and Cp932Prefix
 * measure text in code page 932 bytes without encoding it.
 */
#include "common/Encoding.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qx {
namespace {

constexpr char32_t kMiddleDot = 0x30FB;  // what Windows gives for a code it cannot map
constexpr char32_t kReplacement = 0xFFFD;
constexpr uint16_t kNoCode = 0xFFFF;  // never a code page 932 code: FF is no trail byte

// A trail is only consumed after a lead; since 0x7F is no trail, a lead followed by 0x7F decodes
// as two characters.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Code page 932 in both directions, built once from iconv and then never changed.
struct Cp932Tables {
    // Single maps each byte that is not a lead to a code point; Double is indexed by lead << 8 |
    // trail; Encode is indexed by code points below 0x10000 and holds either a one-byte code below
    // 0x100 or a two-byte code.
    std::array<char32_t, 256> Single{};
    std::vector<char32_t> Double = std::vector<char32_t>(0x10000, 0);  // 0: unassigned
    std::vector<uint16_t> Encode = std::vector<uint16_t>(0x10000, kNoCode);

    Cp932Tables()
    {
        for (unsigned b = 0; b < 0x80; ++b) Single[b] = b;
        // 0xA1 maps to U+FF61 and 0xDF to U+FF9F, one code point per byte in between.
        for (unsigned b = 0xA1; b <= 0xDF; ++b) Single[b] = 0xFF61 + (b - 0xA1);
        // Windows passes these single bytes through to private code points; iconv rejects them.
        Single[0x80] = 0x0080;
        Single[0xA0] = 0xF8F0;
        Single[0xFD] = 0xF8F1;
        Single[0xFE] = 0xF8F2;
        Single[0xFF] = 0xF8F3;

        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        // When the converter cannot be opened, Double keeps only the pinned entries below and
        // every other pair decodes as the middle dot.
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
                if (!IsLead(static_cast<unsigned char>(lead))) continue;
                for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                    if (!IsTrail(static_cast<unsigned char>(trail))) continue;
                    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                    uint32_t outBuf[2] = {0, 0};
                    char* ip = in;
                    size_t il = 2;
                    char* op = reinterpret_cast<char*>(outBuf);
                    size_t ol = sizeof outBuf;
                    // Resets the converter's state before each pair, so a failed conversion cannot
                    // affect the next one.
                    iconv(cd, nullptr, nullptr, nullptr, nullptr);
                    // A pair counts only when both bytes were consumed and exactly one four-byte
                    // code point came out; anything else leaves its slot 0, unassigned.
                    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0 &&
                        ol == sizeof outBuf - 4) {
                        Double[(lead << 8) | trail] = outBuf[0];
                    }
                }
            }
            iconv_close(cd);
        }
        // Where other Shift-JIS tables differ from Windows, pin Windows' choice so that a
        // differently configured iconv cannot change what a stage file reads as.
        static constexpr struct {
            uint16_t Code;
            char32_t Cp;
        } kFixes[] = {{0x815C, 0x2015}, {0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x8161, 0x2225},
                      {0x817C, 0xFF0D}, {0x8191, 0xFFE0}, {0x8192, 0xFFE1}, {0x81CA, 0xFFE2}};
        for (const auto& f : kFixes) Double[f.Code] = f.Cp;

        // Single bytes get codes first, so a character with a one-byte code is never written with
        // two; lead bytes are skipped because their Single slot is 0 and would otherwise take over
        // the code of NUL.
        for (unsigned b = 0; b < 256; ++b) {
            if (!IsLead(static_cast<unsigned char>(b)) && Single[b] < 0x10000) Encode[Single[b]] = b;
        }
        // Characters with two codes encode as Windows does: JIS X 0208 first, then NEC row
        // 13, then the IBM extensions, then the NEC-selected IBM extensions (never produced).
        std::vector<unsigned> leads;
        for (unsigned l = 0x81; l <= 0x9F; ++l) leads.push_back(l);
        for (unsigned l = 0xE0; l <= 0xEC; ++l) leads.push_back(l);
        for (unsigned l = 0xEF; l <= 0xFC; ++l) leads.push_back(l);
        leads.push_back(0xED);
        leads.push_back(0xEE);
        // In this order the first code met wins, since a slot is only filled while it is still
        // kNoCode; code points above 0xFFFF get no code and cannot be encoded.
        for (unsigned lead : leads) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                char32_t cp = Double[(lead << 8) | trail];
                if (cp != 0 && cp < 0x10000 && Encode[cp] == kNoCode) {
                    Encode[cp] = static_cast<uint16_t>((lead << 8) | trail);
                }
            }
        }
        // Text typed on Linux often carries the JIS forms of these; store them as the
        // code page 932 characters they look like (reading gives the Windows forms).
        static constexpr struct {
            char32_t Cp;
            uint16_t Code;
        } kOneWay[] = {{0x2014, 0x815C}, {0x2016, 0x8161}, {0x2212, 0x817C}, {0x301C, 0x8160},
                       {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00AC, 0x81CA}};
        for (const auto& w : kOneWay) {
            // Only filled when no code was found above, so a character that code page 932 has
            // itself keeps that code.
            if (Encode[w.Cp] == kNoCode) Encode[w.Cp] = w.Code;
        }
    }
};

// A function-local static, built once on the first call from any thread and shared by every later
// call.
const Cp932Tables& Tables()
{
    static const Cp932Tables tables;
    return tables;
}

// Example: U+30FB takes the three-byte branch and appends E3 83 BB.
void AppendUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// One UTF-8 character at s[i]: its code point and length, or length 0 when invalid.
struct Utf8Char {
    char32_t Cp;
    std::size_t Len;
};

// i must be below s.size(). The min check rejects overlong forms and the last check surrogates: ED
// A0 80 builds 0xD800 and gives length 0.
Utf8Char NextUtf8(std::string_view s, std::size_t i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len;
    char32_t cp;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {0, 0};
    }
    // A sequence cut off at the end of s is invalid and is not read past.
    if (s.size() - i < len) return {0, 0};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, len};
}

// A character with no code page 932 code counts as one byte.
int Cp932CharLength(char32_t cp)
{
    if (cp < 0x10000) {
        uint16_t code = Tables().Encode[cp];
        if (code != kNoCode) return code < 0x100 ? 1 : 2;
    }
    return 1;
}

void DecodeCp932(std::string_view s, std::string& out)
{
    const Cp932Tables& t = Tables();
    // Appends to out without clearing it.
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
        } else if (IsLead(b)) {
            // A lead byte never swallows a byte that cannot be a trail (a line end, "=", NUL).
            if (i + 1 < s.size() && IsTrail(static_cast<unsigned char>(s[i + 1]))) {
                char32_t cp = t.Double[(b << 8) | static_cast<unsigned char>(s[i + 1])];
                AppendUtf8(cp != 0 ? cp : kMiddleDot, out);
                i += 2;
            } else {
                AppendUtf8(kMiddleDot, out);
                ++i;
            }
        } else {
            // Every byte above 0x7F that is not a lead has a Single entry, either from the
            // 0xA1..0xDF range or pinned in the constructor.
            AppendUtf8(t.Single[b], out);
            ++i;
        }
    }
}

void DecodeUtf16(std::string_view s, bool bigEndian, std::string& out)
{
    // An odd last byte is not read. Example: D83D DE00 forms 0x10000 + (0x3D << 10) + 0x200 =
    // U+1F600, while a lone or reversed surrogate becomes U+FFFD.
    const std::size_t units = s.size() / 2;
    auto unit = [&](std::size_t k) -> char32_t {
        const auto a = static_cast<unsigned char>(s[2 * k]);
        const auto b = static_cast<unsigned char>(s[2 * k + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t k = 0; k < units; ++k) {
        char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            char32_t v = unit(k + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), out);
                ++k;
                continue;
            }
        }
        AppendUtf8((u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u, out);
    }
}

void PushUtf16(char32_t u, bool bigEndian, std::string& out)
{
    const auto hi = static_cast<char>(u >> 8);
    const auto lo = static_cast<char>(u & 0xFF);
    if (bigEndian) {
        out.push_back(hi);
        out.push_back(lo);
    } else {
        out.push_back(lo);
        out.push_back(hi);
    }
}

}  // namespace

TextEncoding DetectEncoding(std::string_view bytes, std::size_t& bomLength)
{
    // The UTF-8 BOM is tested first, then the UTF-16 ones; text with no BOM is UTF-8 when it
    // decodes as UTF-8, pure ASCII included, and code page 932 otherwise.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bomLength = 3;
        return TextEncoding::Utf8Bom;
    }
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        bomLength = 2;
        return TextEncoding::Utf16Le;
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        bomLength = 2;
        return TextEncoding::Utf16Be;
    }
    bomLength = 0;
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

// The same bytes DetectEncoding recognizes as each encoding's BOM; Utf8 and Cp932 have no BOM and
// get nothing.
std::string_view BomOf(TextEncoding enc)
{
    switch (enc) {
        case TextEncoding::Utf8Bom:
            return "\xEF\xBB\xBF";
        case TextEncoding::Utf16Le:
            return "\xFF\xFE";
        case TextEncoding::Utf16Be:
            return "\xFE\xFF";
        default:
            return "";
    }
}

const char* EncodingName(TextEncoding enc)
{
    switch (enc) {
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf8Bom:
            return "UTF-8";
        case TextEncoding::Utf16Le:
            return "UTF-16LE";
        case TextEncoding::Utf16Be:
            return "UTF-16BE";
        case TextEncoding::Cp932:
            return "Shift-JIS (code page 932)";
    }
    return "?";
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // ASCII runs dominate profile files; skip them a byte at a time without decoding.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        Utf8Char c = NextUtf8(text, i);
        if (c.Len == 0) return false;
        i += c.Len;
    }
    return true;
}

void AppendDecoded(std::string_view bytes, TextEncoding enc, std::string& out)
{
    switch (enc) {
        case TextEncoding::Cp932:
            DecodeCp932(bytes, out);
            return;
        case TextEncoding::Utf16Le:
            DecodeUtf16(bytes, false, out);
            return;
        case TextEncoding::Utf16Be:
            DecodeUtf16(bytes, true, out);
            return;
        case TextEncoding::Utf8:
        case TextEncoding::Utf8Bom:
            if (IsValidUtf8(bytes)) {
                out.append(bytes);
                return;
            }
            // Invalid input is repaired byte by byte: each byte that starts no valid character
            // becomes U+FFFD, and valid characters are copied unchanged.
            for (std::size_t i = 0; i < bytes.size();) {
                Utf8Char c = NextUtf8(bytes, i);
                if (c.Len == 0) {
                    AppendUtf8(kReplacement, out);
                    ++i;
                } else {
                    out.append(bytes.substr(i, c.Len));
                    i += c.Len;
                }
            }
            return;
    }
}

// Returns false on invalid UTF-8 or on a character the target cannot hold; bytes appended before
// the failure stay in out.
bool AppendEncoded(std::string_view utf8, TextEncoding enc, std::string& out)
{
    if (enc == TextEncoding::Utf8 || enc == TextEncoding::Utf8Bom) {
        if (!IsValidUtf8(utf8)) return false;
        out.append(utf8);
        return true;
    }
    const Cp932Tables& t = Tables();
    const bool big = enc == TextEncoding::Utf16Be;
    for (std::size_t i = 0; i < utf8.size();) {
        Utf8Char c = NextUtf8(utf8, i);
        if (c.Len == 0) return false;
        i += c.Len;
        if (enc == TextEncoding::Cp932) {
            uint16_t code = c.Cp < 0x10000 ? t.Encode[c.Cp] : kNoCode;
            if (code == kNoCode) return false;
            if (code >= 0x100) out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        } else if (c.Cp >= 0x10000) {
            PushUtf16(0xD800 + ((c.Cp - 0x10000) >> 10), big, out);
            PushUtf16(0xDC00 + ((c.Cp - 0x10000) & 0x3FF), big, out);
        } else {
            PushUtf16(c.Cp, big, out);
        }
    }
    return true;
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    DecodeCp932(cp932, out);
    return out;
}

bool Utf8ToCp932(std::string_view utf8, std::string& out)
{
    // Clears out first, so on false it holds only the part encoded before the failure.
    out.clear();
    return AppendEncoded(utf8, TextEncoding::Cp932, out);
}

// For text that Utf8ToCp932 accepts, this is the size it writes; each invalid byte and each
// unencodable character counts as one byte.
std::size_t Cp932Length(std::string_view utf8)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        Utf8Char c = NextUtf8(utf8, i);
        n += c.Len == 0 ? 1 : static_cast<std::size_t>(Cp932CharLength(c.Cp));
        i += c.Len == 0 ? 1 : c.Len;
    }
    return n;
}

// Returns the length in UTF-8 bytes of the longest prefix whose code page 932 size fits maxBytes,
// never splitting a character: with maxBytes 2, "a" followed by a character with a two-byte code
// gives 1.
std::size_t Cp932Prefix(std::string_view utf8, std::size_t maxBytes)
{
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        Utf8Char c = NextUtf8(utf8, i);
        const std::size_t len = c.Len == 0 ? 1 : c.Len;
        const std::size_t cost = c.Len == 0 ? 1 : static_cast<std::size_t>(Cp932CharLength(c.Cp));
        if (bytes + cost > maxBytes) break;
        bytes += cost;
        i += len;
    }
    return i;
}

}  // namespace qx
