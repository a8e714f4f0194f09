// Encoding detection and conversion: decoding any bytes gives valid UTF-8; text that a file's
// encoding can hold survives a round trip through it; the code-page-932 lengths and cuts
// agree with each other.

#include "common/Encoding.h"
#include "fuzz/FuzzSupport.h"

#include <string>

namespace {

using qx::TextEncoding;
using qx::fuzz::Check;

// Encodes utf8 into enc, decodes it and encodes again. Text the encoding cannot hold is skipped.
// After one round trip the bytes must be stable, and only the Unicode encodings must give back the
// exact text.
void RoundTrip(const std::string& utf8, TextEncoding enc)
{
    std::string bytes;
    if (!qx::AppendEncoded(utf8, enc, bytes)) return;
    std::string back;
    qx::AppendDecoded(bytes, enc, back);
    std::string again;
    Check(qx::AppendEncoded(back, enc, again), "decoded text encodes again", qx::EncodingName(enc));
    Check(again == bytes, "encoding is stable after one round trip", qx::EncodingName(enc));
    if (enc != TextEncoding::Cp932)
        Check(back == utf8, "Unicode encodings keep the text", qx::EncodingName(enc));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string raw(reinterpret_cast<const char*>(data), size);
    // The value 99 cannot pass the check below on inputs shorter than 99 bytes unless
    // DetectEncoding writes the BOM length.
    std::size_t bom = 99;
    const TextEncoding enc = qx::DetectEncoding(raw, bom);
    Check(bom <= raw.size() && raw.compare(0, bom, qx::BomOf(enc)) == 0, "the BOM skipped is the encoding's");
    if (enc == TextEncoding::Utf8) Check(qx::IsValidUtf8(raw), "BOM-less UTF-8 is valid UTF-8");

    std::string text;
    // Only the bytes after the detected BOM are decoded.
    qx::AppendDecoded(std::string_view(raw).substr(bom), enc, text);
    Check(qx::IsValidUtf8(text), "decoding gives valid UTF-8");
    // Each encoding decodes the raw bytes whatever was detected, so wrong-encoding decodes are
    // checked too.
    for (TextEncoding e :
         {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Cp932}) {
        std::string decoded;
        qx::AppendDecoded(raw, e, decoded);
        Check(qx::IsValidUtf8(decoded), "decoding gives valid UTF-8", qx::EncodingName(e));
        RoundTrip(decoded, e);
    }
    // Raw bytes, possibly invalid UTF-8, are offered to the code-page-932 encoder directly.
    RoundTrip(raw, TextEncoding::Cp932);

    // Lengths and cuts in code page 932 bytes, on valid and invalid UTF-8 alike.
    for (const std::string& s : {raw, text}) {
        const std::size_t len = qx::Cp932Length(s);
        Check(qx::Cp932Prefix(s, len) == s.size(), "the whole length keeps the whole text");
        // Limits below the full length, for example len 5 gives 0, 1, 2 and 4, and len 0 gives 0,
        // 1, 0 and 0.
        for (std::size_t max : {std::size_t{0}, std::size_t{1}, len / 2, len > 0 ? len - 1 : 0}) {
            const std::size_t cut = qx::Cp932Prefix(s, max);
            Check(cut <= s.size() && qx::Cp932Length(s.substr(0, cut)) <= max, "a cut fits its limit");
            if (qx::IsValidUtf8(s))
                Check(qx::IsValidUtf8(s.substr(0, cut)), "a cut never splits a character");
        }
        std::string sjis;
        // The length check applies only when the text encodes.
        if (qx::Utf8ToCp932(s, sjis)) Check(sjis.size() == len, "Cp932Length counts the encoded bytes");
    }
    return 0;
}
