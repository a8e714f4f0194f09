// The number rule: any text reads as a number (never NaN), blanks anywhere change nothing,
// and the rounding into 16 and 32 bits goes half to even and never wraps a value it accepts.

#include "common/Numbers.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using qx::fuzz::Check;

void CheckRounding(double v)
{
    const double r = qx::RoundHalfEven(v);
    if (!std::isfinite(v)) {
        Check(std::isnan(v) ? std::isnan(r) : r == v, "non-finite values round to themselves");
    } else {
        Check(r == std::floor(r), "rounding gives a whole number");
        Check(std::fabs(r - v) <= 0.5, "rounding moves at most one half");
        if (std::fabs(r - v) == 0.5) Check(std::fmod(r, 2.0) == 0, "halves go to the even neighbour");
    }
    int16_t i16 = 7;
    if (qx::TryCInt16(v, i16)) {
        Check(r == i16, "TryCInt16 is the rounded value");
        Check(qx::CInt16(v) == i16, "CInt16 agrees with TryCInt16 in range");
    } else {
        Check(i16 == 7, "a refused TryCInt16 leaves out untouched");
        Check(!std::isfinite(r) || r < -32768.0 || r > 32767.0, "TryCInt16 refuses only what does not fit");
    }
    int32_t i32 = 7;
    if (qx::TryCInt32(v, i32)) {
        Check(r == i32, "TryCInt32 is the rounded value");
        Check(qx::CInt32(v) == i32, "CInt32 agrees with TryCInt32 in range");
    } else {
        Check(i32 == 7, "a refused TryCInt32 leaves out untouched");
        Check(!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0,
              "TryCInt32 refuses only what does not fit");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double v = qx::Val(text);
    Check(!std::isnan(v), "Val never gives NaN", text);
    std::string packed;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') packed.push_back(c);
    Check(qx::Val(packed) == v, "blanks inside a number change nothing", text);
    CheckRounding(v);

    int32_t whole = 0;
    if (qx::TryCInt32(v, whole))
        Check(qx::Val(std::to_string(whole)) == whole, "a whole number reads back", text);

    // The raw bytes as a double reach the rounding with values no text gives (NaN, subnormals).
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        CheckRounding(raw);
    }
    return 0;
}
