#pragma once
// Shadowed text on the play field and the message-screen tables.

#include "game/render/Surface.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

// Draws text; implemented with the window toolkit. Sizes are points at 96 dpi, the
// colour is 0x00RRGGBB, the text starts at (left, top), has no background box and is
// clipped to left..right-1, top..bottom-1. Marks what it drew on the target.
class TextPainter {
public:
    virtual ~TextPainter() = default;
    virtual void DrawText(Surface& target, float sizePt, uint32_t rgb, int left, int top, int right,
                          int bottom, std::string_view utf8) = 0;
};

// "&HBBGGRR&" (read by the number rule) as 0x00RRGGBB.
uint32_t ColourFromLiteral(std::string_view literal);

// Shadow 2 pixels right and down, then the main text; clipped to (right, bottom).
void DrawShadowText(TextPainter& painter, Surface& target, float size, std::string_view mainColour,
                    std::string_view shadowColour, int16_t x, int16_t y, std::string_view text,
                    int right = 482, int bottom = 441);

struct TextLine {
    std::string_view Text;
    int16_t X;
    int16_t Y;
    float Size;
    std::string_view Main;
    std::string_view Shadow;
};

std::span<const TextLine> TitleLines();
std::span<const TextLine> MissLines();
std::span<const TextLine> GameOverLines();
std::span<const TextLine> StageClearLines();
std::span<const TextLine> AllClearLines();

// Draws each line of a table in order, each with its shadow.
void DrawLines(TextPainter& painter, Surface& target, std::span<const TextLine> lines);

}  // namespace qx
