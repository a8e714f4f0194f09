/*
 * Tests the text layer with a painter that records each DrawText call in place of drawing it. The
 * colour literals give their bytes in reverse: "&H123456&" becomes 0x563412. DrawShadowText makes
 * two painter calls, the shadow two pixels right and down, then the text itself. The screen tables
 * are checked through the same recorder, in order.
 */
#include "game/render/Text.h"

#include "common/Func.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// One recorded DrawText call; defaulted equality lets whole call lists be compared.
struct Call {
    float size;
    uint32_t rgb;
    int left, top, right, bottom;
    std::string text;
    bool operator==(const Call&) const = default;
};

// Gives gtest a readable call, with the colour in hex, when lists differ.
std::ostream& operator<<(std::ostream& os, const Call& c)
{
    return os << c.text << " " << c.size << "pt #" << std::hex << c.rgb << std::dec << " (" << c.left << ","
              << c.top << ")-(" << c.right << "," << c.bottom << ")";
}

class RecordingPainter : public TextPainter {
public:
    std::vector<Call> calls;
    void DrawText(Surface&, float sizePt, uint32_t rgb, int left, int top, int right, int bottom,
                  std::string_view utf8) override
    {
        calls.push_back({sizePt, rgb, left, top, right, bottom, std::string(utf8)});
    }
};

TEST(ColourFromLiteral, WindowsOrderBecomesRgb)
{
    struct Case {
        const char* literal;
        uint32_t rgb;
    };
    // An empty literal gives black, and an over-long one still yields 0xFFFFFF.
    const Case cases[] = {
        {"&HFF0000&", 0x0000FF}, {"&HC00000&", 0x0000C0},   {"&H800000&", 0x000080}, {"&H00FF00&", 0x00FF00},
        {"&H00C000&", 0x00C000}, {"&H0000FF&", 0xFF0000},   {"&H0000C0&", 0xC00000}, {"&H00FFFF&", 0xFFFF00},
        {"&H00C0C0&", 0xC0C000}, {"&HFFFFFF&", 0xFFFFFF},   {"&HC0C0C0&", 0xC0C0C0}, {"&H123456&", 0x563412},
        {"", 0x000000},          {"&HFFFFFFFF&", 0xFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(ColourFromLiteral(c.literal), c.rgb) << c.literal;
}

TEST(DrawShadowText, ShadowFirstTwoPixelsRightAndDown)
{
    RecordingPainter p;
    Surface area(480, 440);
    // Without a box given, right and bottom default to 482 and 441.
    DrawShadowText(p, area, 48, "&HFF0000&", "&HC00000&", 48, 128, "Click Screen!!");
    DrawShadowText(p, area, 24, "&H00FF00&", "&H00C000&", -1, 0, "x", 100, 50);
    // The shadow keeps the same box and size; only its corner moves by two, even from a negative
    // left.
    EXPECT_EQ(p.calls, (std::vector<Call>{
                           {48, 0x0000C0, 50, 130, 482, 441, "Click Screen!!"},
                           {48, 0x0000FF, 48, 128, 482, 441, "Click Screen!!"},
                           {24, 0x00C000, 1, 2, 100, 50, "x"},
                           {24, 0x00FF00, -1, 0, 100, 50, "x"},
                       }));
}

TEST(MessageTables, DrawnInOrderWithTheirShadows)
{
    RecordingPainter p;
    Surface area(480, 440);
    // AllClearLines is drawn in full, so each line's position, size and colours are checked
    // exactly.
    DrawLines(p, area, AllClearLines());
    const std::string stars = "\u2606\u2605\u2606\u2605\u2606\u2605\u2606";
    EXPECT_EQ(ByteLength(stars), 14);  // seven characters, fourteen bytes in Shift-JIS
    EXPECT_EQ(p.calls, (std::vector<Call>{
                           {48, 0xC0C000, 18, 130, 482, 441, stars},
                           {48, 0xFFFF00, 16, 128, 482, 441, stars},
                           {48, 0xC0C0C0, 42, 186, 482, 441, "VERY GOOD!!!"},
                           {48, 0xFFFFFF, 40, 184, 482, 441, "VERY GOOD!!!"},
                           {48, 0xC0C000, 18, 242, 482, 441, stars},
                           {48, 0xFFFF00, 16, 240, 482, 441, stars},
                           {24, 0xC00000, 130, 322, 482, 441, "Presents by Velund"},
                           {24, 0xFF0000, 128, 320, 482, 441, "Presents by Velund"},
                       }));

    // The other screens: their main texts in order.
    struct Screen {
        const char* name;
        std::span<const TextLine> lines;
        std::vector<std::string> texts;
    };
    const Screen screens[] = {
        {"title", TitleLines(), {"Click Screen!!", "Presents by Velund"}},
        {"miss", MissLines(), {"Miss!!", "Click Screen"}},
        {"game over", GameOverLines(), {"Miss!!", "GameOver", "Click Screen"}},
        {"stage clear", StageClearLines(), {"Nice Clear", "Charenge", "Next Stage", "Click Screen!!"}},
    };
    for (const Screen& s : screens) {
        std::vector<std::string> texts;
        // Only each table's main texts are compared, in table order.
        for (const TextLine& l : s.lines) texts.emplace_back(l.Text);
        EXPECT_EQ(texts, s.texts) << s.name;
    }
    // The big miss line is the one with a navy shadow.
    EXPECT_EQ(MissLines()[0].Size, 96);
    EXPECT_EQ(ColourFromLiteral(MissLines()[0].Shadow), 0x000080u);
}

}  // namespace
}  // namespace qx
