#pragma once
// The number conventions of the stage and settings files and of the game's arithmetic.

#include <cstdint>
#include <string_view>

namespace qx {

// The number-from-text rule: blanks, tabs and line feeds are ignored anywhere; then an
// optional sign, digits, a decimal point with digits, and an "E"/"D" exponent are read up
// to the first other character; "&H"/"&O" read a hexadecimal/octal integer (up to four
// digits without a trailing "&" wrap as 16-bit, otherwise as 32-bit). No number reads 0.
// A value that cannot be represented (too many hex digits, "1E999") reads as +/-infinity
// so that range checks reject it.
double Val(std::string_view text);

// Round to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double v);

// Round half to even into int16. False (out untouched) when v is not finite or the
// rounded value lies outside -32768..32767.
bool TryCInt16(double v, int16_t& out);
bool TryCInt32(double v, int32_t& out);

// Round half to even into int16, wrapping is never wanted: out-of-range values clamp.
// For arithmetic whose range is known to fit; file input goes through TryCInt16.
int16_t CInt16(double v);
int32_t CInt32(double v);

// Integer division truncating toward zero (the "\" operator); b == 0 gives 0.
constexpr int32_t IDiv(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }

// Plain decimal, as the files store counts and settings.
inline constexpr int kDecimal = 10;

}  // namespace qx
