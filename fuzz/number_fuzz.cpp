// The number rule: any text reads as a number (never NaN), blanks anywhere change nothing,
// and the rounding into 16 and 32 bits goes half to even and never wraps a value it accepts.

#include "common/Numbers.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using qx::fuzz::Check;

// The Try form into Int agrees with the rounding r of v, refuses only what does not fit,
// and leaves its output alone when it refuses; the clamping form agrees where both apply.
template <typename Int>
void CheckInto(double v, double r, bool (*tryInto)(double, Int&), Int (*clamped)(double), double lo,
               double hi)
{
    Int out = 7;
    if (tryInto(v, out)) {
        Check(r == out, "the Try conversion is the rounded value");
        Check(clamped(v) == out, "the clamping conversion agrees in range");
    } else {
        Check(out == 7, "a refused conversion leaves out untouched");
        Check(!std::isfinite(r) || r < lo || r > hi, "a conversion refuses only what does not fit");
    }
}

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
    CheckInto<int16_t>(v, r, qx::TryCInt16, qx::CInt16, -32768.0, 32767.0);
    CheckInto<int32_t>(v, r, qx::TryCInt32, qx::CInt32, -2147483648.0, 2147483647.0);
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
