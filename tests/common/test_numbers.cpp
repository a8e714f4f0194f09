/*
 * Tests the number helpers: Val reading text with blanks, signs, &H and &O constants and E or D
 * exponents; RoundHalfEven; the checked TryCInt and clamping CInt conversions; and IDiv. Each
 * table pairs an input with the exact value expected, compared with EXPECT_EQ on doubles.
 */
#include "common/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace qx {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Val, NumberFromText)
{
    struct Case {
        const char* text;
        double value;
    };
    // Val reads as far as a number goes and returns 0 if none starts, so "1.2.3" gives 1.2 and
    // "--1" gives 0. A hex or octal value that fits in 16 bits is read as signed 16-bit unless it
    // ends with "&": &o177777 is 65535, read as 65535 - 65536 = -1. Larger values read as signed
    // 32-bit, and a value past 32 bits gives infinity. A minus sign does not combine with "&H".
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"12", 12},
        {" 1 2 ", 12},  // blanks anywhere are ignored
        {"\t-3\n", -3},
        {"- 5", -5},
        {"1 E 2", 100},
        {"+4", 4},
        {"--1", 0},
        {"-", 0},
        {".", 0},
        {"1.5", 1.5},
        {".5", 0.5},
        {"5.", 5},
        {"1.2.3", 1.2},
        {"12abc", 12},
        {"1,5", 1},
        {"\r5", 0},  // only blank, tab and line feed are skipped
        {"1E3", 1000},
        {"1D3", 1000},
        {"2.5e+1", 25},
        {"1e-2", 0.01},
        {"1E", 1},
        {"1E+", 1},
        {"3Ex", 3},
        {"1E0005", 100000},
        {"&H10", 16},
        {"&hff", 255},
        {"&H7FFF", 32767},
        {"&H8000", -32768},  // four hex digits are a 16-bit constant
        {"&HFFFF", -1},
        {"&HFFFF&", 65535},  // a trailing & makes it 32-bit
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H1 0", 16},
        {"&O17", 15},
        {"&o177777", -1},
        {"&O8", 0},
        {"&H", 0},
        {"&Hzz", 0},
        {"&X1", 0},
        {"-&H10", 0},
        {"1E999", kInf},
        {"-1E999", -kInf},
        {"1E99999999999999999999", kInf},
        {"1E-999", 0},
        {"&HFFFFFFFFFF", kInf},
        {"99999999999999999999", 1e20},
    };
    for (const Case& c : cases) EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    // EXPECT_EQ cannot tell -0 from 0, so the sign bit is checked separately: "-0" must give
    // positive zero.
    EXPECT_FALSE(std::signbit(Val("-0")));
}

TEST(Val, IgnoresTheUsersDecimalComma)
{
    // A Qt program switches LC_NUMERIC to the user's locale; files always use ".".
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!set) set = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    // The skip is reached only when neither locale could be set, so LC_NUMERIC is unchanged in
    // that case. The EXPECT lines are non-fatal, so "C" is restored even when they fail.
    if (!set) GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(Val("12.5"), 12.5);
    // The comma ends the number, as in the "C" locale, giving 12.
    EXPECT_EQ(Val("12,5"), 12);
    std::setlocale(LC_NUMERIC, "C");
}

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        double in;
        double out;
    };
    const Case cases[] = {{2.5, 2},   {3.5, 4},    {-2.5, -2},       {-3.5, -4},      {0.5, 0}, {1.5, 2},
                          {-0.5, 0},  {2.4999, 2}, {2.5001, 3},      {-2.5001, -3},   {7, 7},   {1e20, 1e20},
                          {12.5, 12}, {13.5, 14},  {32766.5, 32766}, {32767.5, 32768}};
    // 32767.5 goes to the even 32768, which is why TryCInt16 below refuses it.
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isinf(RoundHalfEven(kInf)));
}

TEST(Rounding, TryCIntRejectsWhatDoesNotFit)
{
    struct Case {
        double in;
        bool ok16;
        int16_t v16;
        bool ok32;
        int32_t v32;
    };
    // The value is rounded half to even first and then range-checked. 32767.5 becomes 32768, too
    // large for 16 bits, while -32768.5 becomes -32768, which fits. NaN and both infinities fail
    // both widths, and the 99 placed in a and b shows that a failure leaves the output untouched.
    const Case cases[] = {
        {2.5, true, 2, true, 2},
        {32767.4, true, 32767, true, 32767},
        {32767.5, false, 0, true, 32768},
        {-32768.5, true, -32768, true, -32768},  // -32768 is even
        {-32769, false, 0, true, -32769},
        {2147483647.4, false, 0, true, 2147483647},
        {2147483647.5, false, 0, false, 0},
        {-2147483648.5, false, 0, true, INT32_MIN},
        {kInf, false, 0, false, 0},
        {-kInf, false, 0, false, 0},
        {std::nan(""), false, 0, false, 0},
    };
    for (const Case& c : cases) {
        int16_t a = 99;
        int32_t b = 99;
        EXPECT_EQ(TryCInt16(c.in, a), c.ok16) << c.in;
        EXPECT_EQ(a, c.ok16 ? c.v16 : 99) << c.in << ": a failed conversion leaves out alone";
        EXPECT_EQ(TryCInt32(c.in, b), c.ok32) << c.in;
        EXPECT_EQ(b, c.ok32 ? c.v32 : 99) << c.in;
    }
}

TEST(Rounding, CIntClampsInsteadOfWrapping)
{
    // CInt saturates at the type limits instead of failing, and NaN gives 0. -4.5 becomes -4 by
    // rounding half to even.
    EXPECT_EQ(CInt16(40000), 32767);
    EXPECT_EQ(CInt16(-40000), -32768);
    EXPECT_EQ(CInt16(-kInf), -32768);
    EXPECT_EQ(CInt16(std::nan("")), 0);
    EXPECT_EQ(CInt16(-4.5), -4);
    EXPECT_EQ(CInt32(1e12), INT32_MAX);
    EXPECT_EQ(CInt32(5.5), 6);
}

TEST(IDiv, TruncatesTowardZero)
{
    EXPECT_EQ(IDiv(7, 2), 3);
    EXPECT_EQ(IDiv(-7, 2), -3);
    EXPECT_EQ(IDiv(7, -2), -3);
    EXPECT_EQ(IDiv(-8, 16), 0);
    // Dividing by zero gives 0 rather than trapping.
    EXPECT_EQ(IDiv(5, 0), 0);
}

}  // namespace
}  // namespace qx
