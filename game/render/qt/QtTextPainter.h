#pragma once
// Text on a surface with QPainter, drawn straight into the surface's pixels.

#include "game/render/Text.h"

namespace qx {

// Face: IPAPGothic (proportional gothic with Japanese and star glyphs), else IPAGothic.
// Sizes are points at 96 dpi, whatever the screen's dpi. Needs a QGuiApplication.
class QtTextPainter : public TextPainter {
public:
    void DrawText(Surface& target, float sizePt, uint32_t rgb, int left, int top, int right, int bottom,
                  std::string_view utf8) override;
};

}  // namespace qx
