#pragma once
// Text encodings of profile files: UTF-8 (with or without BOM), UTF-16 LE/BE with BOM, and
// code page 932 (Shift-JIS as Windows defines it). Text inside the program is UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace qx {

enum class TextEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Cp932 };

// The encoding of a file's bytes (BOM first, then valid UTF-8, else code page 932) and the
// number of BOM bytes to skip.
TextEncoding DetectEncoding(std::string_view bytes, std::size_t& bomLength);

// The BOM bytes written at the start of a file in this encoding ("" for none).
std::string_view BomOf(TextEncoding enc);

// Readable name for messages ("Shift-JIS (code page 932)", "UTF-16LE", ...).
const char* EncodingName(TextEncoding enc);

// Strict UTF-8 check (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of bytes in the given encoding. Never fails: invalid UTF-8 and lone
// surrogates become U+FFFD; an invalid or unassigned code page 932 code becomes U+30FB.
// For UTF-16 the size is taken in whole 16-bit units (an odd last byte is ignored).
void AppendDecoded(std::string_view bytes, TextEncoding enc, std::string& out);

// Appends text (UTF-8) encoded for a file. False when the text is not valid UTF-8 or holds a
// character the encoding cannot store; out may then hold a partial result.
bool AppendEncoded(std::string_view utf8, TextEncoding enc, std::string& out);

// Code page 932 conversions. Cp932ToUtf8 never fails (see AppendDecoded).
std::string Cp932ToUtf8(std::string_view cp932);
bool Utf8ToCp932(std::string_view utf8, std::string& out);

// Length in code page 932 bytes; a character without a code counts 1 (the "?" it would
// become), as does each invalid UTF-8 byte.
std::size_t Cp932Length(std::string_view utf8);

// Bytes of the longest leading part of utf8 made of whole characters whose code page 932
// length is at most maxBytes.
std::size_t Cp932Prefix(std::string_view utf8, std::size_t maxBytes);

}  // namespace qx
