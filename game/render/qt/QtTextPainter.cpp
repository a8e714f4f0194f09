#include "game/render/qt/QtTextPainter.h"

#include "common/Numbers.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Sets (on) or clears (off) the alpha byte over a rectangle: QPainter treats RGB32 pixels
// as opaque and writes 0xFF there, while surfaces keep it 0 for their raster operations.
void SetAlpha(Surface& s, const QRect& r, bool on)
{
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint32_t* row = s.Bits() + static_cast<size_t>(y) * static_cast<size_t>(s.Width());
        for (int x = r.left(); x <= r.right(); ++x) {
            row[x] = on ? (row[x] | kOpaque) : (row[x] & ~kOpaque);
        }
    }
}

}  // namespace

void QtTextPainter::DrawText(Surface& target, float sizePt, uint32_t rgb, int left, int top, int right,
                             int bottom, std::string_view utf8)
{
    if (utf8.empty() || target.Width() <= 0 || target.Height() <= 0) return;
    const double px = RoundHalfEven(static_cast<double>(sizePt) * 96.0 / 72.0);
    if (!(px >= 1 && px <= 4096)) return;
    const QRect clip = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
                           .intersected(QRect(0, 0, target.Width(), target.Height()));
    if (clip.isEmpty()) return;

    // A view of the surface's own pixels: painting must never detach into a copy.
    QImage image(reinterpret_cast<uchar*>(target.Bits()), target.Width(), target.Height(),
                 static_cast<qsizetype>(target.Width()) * 4, QImage::Format_RGB32);

    QFont font;
    font.setFamilies(QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    font.setPixelSize(static_cast<int>(px));
    font.setStyleStrategy(QFont::PreferAntialias);

    SetAlpha(target, clip, true);
    QRect drawn;
    {
        QPainter painter(&image);
        painter.setClipRect(clip);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(static_cast<QRgb>(rgb | kOpaque)));
        painter.setBackgroundMode(Qt::TransparentMode);
        // Left and top aligned, lines broken only at line breaks, clipped to the rectangle.
        const QRect box(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop,
                         QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), &drawn);
    }
    SetAlpha(target, clip, false);

    // Antialiased edges may reach a pixel past the layout box.
    const QRect mark = drawn.adjusted(-2, -2, 2, 2).intersected(clip);
    if (!mark.isEmpty()) target.MarkDrawn(Rect{mark.x(), mark.y(), mark.width(), mark.height()});
}

}  // namespace qx
