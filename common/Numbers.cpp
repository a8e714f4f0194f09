#include "common/Numbers.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>
#include <limits>
#include <string>

namespace qx {

namespace {

bool IsIgnoredBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int DigitValue(char c, int radix)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    return d < radix ? d : -1;
}

// "&H"/"&O" numbers. Without a trailing "&" a value that fits in 16 bits is an Integer
// constant and wraps (&HFFFF is -1); otherwise a Long (&HFFFFFFFF is -1, &H10000 is 65536).
double ReadRadix(const std::string& s, size_t pos, int radix)
{
    uint64_t v = 0;
    size_t i = pos;
    bool any = false;
    for (; i < s.size(); ++i) {
        const int d = DigitValue(s[i], radix);
        if (d < 0) break;
        any = true;
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) return std::numeric_limits<double>::infinity();
    }
    if (!any) return 0;
    const bool longSuffix = i < s.size() && s[i] == '&';
    if (!longSuffix && v <= 0xFFFFu)
        return static_cast<int16_t>(static_cast<uint16_t>(v));  // KEEP: 16-bit wrap
    return static_cast<int32_t>(static_cast<uint32_t>(v));      // KEEP: 32-bit wrap
}

}  // namespace

double Val(std::string_view text)
{
    // KEEP: blanks inside a number are ignored ("1 2" reads 12), as the old files rely on.
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (!IsIgnoredBlank(c)) s.push_back(c);

    if (s.size() >= 2 && s[0] == '&') {
        const char p = Upper(s[1]);
        if (p == 'H') return ReadRadix(s, 2, 16);
        if (p == 'O') return ReadRadix(s, 2, 8);
        return 0;
    }

    // Copy the longest leading decimal number into a form strtod reads the same everywhere.
    std::string num;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        num.push_back(s[i++]);
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        num.push_back(s[i++]);
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            num.push_back(s[i++]);
            ++digits;
        }
    }
    if (digits == 0) return 0;
    if (i < s.size() && (Upper(s[i]) == 'E' || Upper(s[i]) == 'D')) {
        size_t j = i + 1;
        const bool negExp = j < s.size() && s[j] == '-';
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        long exp = 0;
        bool expDigits = false;
        for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) {
            expDigits = true;
            // Saturate: any exponent this large is already outside double either way.
            if (exp < 100000) exp = exp * 10 + (s[j] - '0');
        }
        if (expDigits) num += "e" + std::string(negExp ? "-" : "") + std::to_string(exp);
    }
    // The "C" locale: a Qt program switches LC_NUMERIC to the user's, where "." may not be
    // the decimal point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const double v = cLocale ? strtod_l(num.c_str(), nullptr, cLocale) : std::strtod(num.c_str(), nullptr);
    return v == 0 ? 0.0 : v;  // no negative zero from "-0"
}

double RoundHalfEven(double v)
{
    if (!std::isfinite(v)) return v;
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5) return f + 1;
    if (diff < 0.5) return f;
    // KEEP: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), as the old runtime rounds.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

bool TryCInt16(double v, int16_t& out)
{
    if (!std::isfinite(v)) return false;
    const double r = RoundHalfEven(v);
    if (r < -32768.0 || r > 32767.0) return false;
    out = static_cast<int16_t>(r);
    return true;
}

bool TryCInt32(double v, int32_t& out)
{
    if (!std::isfinite(v)) return false;
    const double r = RoundHalfEven(v);
    if (r < -2147483648.0 || r > 2147483647.0) return false;
    out = static_cast<int32_t>(r);
    return true;
}

int16_t CInt16(double v)
{
    if (std::isnan(v)) return 0;
    const double r = RoundHalfEven(v);
    if (r <= -32768.0) return INT16_MIN;
    if (r >= 32767.0) return INT16_MAX;
    return static_cast<int16_t>(r);
}

int32_t CInt32(double v)
{
    if (std::isnan(v)) return 0;
    const double r = RoundHalfEven(v);
    if (r <= -2147483648.0) return INT32_MIN;
    if (r >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

}  // namespace qx
