/*
 * Converts "&HBBGGRR&" colour literals to 0x00RRGGBB and draws text through a TextPainter twice: a
 * shadow 2 pixels right and down, then the main colour. Holds five fixed tables of lines, for the
 * title, miss, game over, stage clear and all-clear screens. DrawLines draws a table in order with
 * the default clip edges.
 */
#include "game/render/Text.h"

#include "common/Numbers.h"

#include <array>
#include <cmath>

namespace qx {

uint32_t ColourFromLiteral(std::string_view literal)
{
    // Val parses the literal by the number rule; the checks below handle whatever it returns.
    const double v = Val(literal);
    // A literal that is no usable number gives black.
    if (!std::isfinite(v) || v < -2147483648.0 || v > 4294967295.0) return 0;
    // A negative 32-bit value ("&HFFFFFFFF&") keeps its bits, as the colour value would.
    const uint32_t bgr = static_cast<uint32_t>(static_cast<int64_t>(v));
    // The literal's low byte is red and its third byte is blue, so the two are swapped. A value of
    // 0xFF0000 becomes 0x0000FF.
    const uint32_t r = bgr & 0xFFu;
    const uint32_t g = (bgr >> 8) & 0xFFu;
    const uint32_t b = (bgr >> 16) & 0xFFu;
    return (r << 16) | (g << 8) | b;
}

void DrawShadowText(TextPainter& painter, Surface& target, float size, std::string_view mainColour,
                    std::string_view shadowColour, int16_t x, int16_t y, std::string_view text, int right,
                    int bottom)
{
    // The shadow goes first so that the main text covers it where they overlap.
    painter.DrawText(target, size, ColourFromLiteral(shadowColour), x + 2, y + 2, right, bottom, text);
    painter.DrawText(target, size, ColourFromLiteral(mainColour), x, y, right, bottom, text);
}

namespace {

constexpr std::string_view kStars = "☆★☆★☆★☆";

// Fields in order: text, X, Y, size in points, main colour, shadow colour.
constexpr std::array<TextLine, 2> kTitle{{
    {"Click Screen!!", 48, 128, 48, "&HFF0000&", "&HC00000&"},
    {"Presents by Velund", 96, 256, 24, "&H00FF00&", "&H00C000&"},
}};

constexpr std::array<TextLine, 2> kMiss{{
    {"Miss!!", 96, 128, 96, "&HFF0000&", "&H800000&"},
    {"Click Screen", 144, 256, 24, "&H00FF00&", "&H00C000&"},
}};

constexpr std::array<TextLine, 3> kGameOver{{
    {"Miss!!", 96, 48, 48, "&HFF0000&", "&HC00000&"},
    {"GameOver", 64, 128, 64, "&HFF0000&", "&HC00000&"},
    {"Click Screen", 96, 256, 24, "&H00FF00&", "&H00C000&"},
}};

constexpr std::array<TextLine, 4> kStageClear{{
    {"Nice Clear", 96, 48, 48, "&HFFFFFF&", "&HC0C0C0&"},
    {"Charenge", 48, 128, 48, "&HFF0000&", "&HC00000&"},
    {"Next Stage", 128, 184, 48, "&H00FF00&", "&H00C000&"},
    {"Click Screen!!", 128, 256, 24, "&H0000FF&", "&H0000C0&"},
}};

constexpr std::array<TextLine, 4> kAllClear{{
    {kStars, 16, 128, 48, "&H00FFFF&", "&H00C0C0&"},
    {"VERY GOOD!!!", 40, 184, 48, "&HFFFFFF&", "&HC0C0C0&"},
    {kStars, 16, 240, 48, "&H00FFFF&", "&H00C0C0&"},
    {"Presents by Velund", 128, 320, 24, "&H0000FF&", "&H0000C0&"},
}};

}  // namespace

// The spans view namespace-scope constexpr arrays, so they stay valid for the whole program.
std::span<const TextLine> TitleLines() { return kTitle; }
std::span<const TextLine> MissLines() { return kMiss; }
std::span<const TextLine> GameOverLines() { return kGameOver; }
std::span<const TextLine> StageClearLines() { return kStageClear; }
std::span<const TextLine> AllClearLines() { return kAllClear; }

void DrawLines(TextPainter& painter, Surface& target, std::span<const TextLine> lines)
{
    for (const TextLine& l : lines) {
        // No clip edges are passed, so every line is clipped at the defaults, 482 and 441.
        DrawShadowText(painter, target, l.Size, l.Main, l.Shadow, l.X, l.Y, l.Text);
    }
}

}  // namespace qx
