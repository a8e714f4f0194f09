#pragma once
// Fonts shared by the game's dialogs. Sizes are pixels at 96 dpi (pt * 96 / 72), so the
// fixed layouts hold whatever dpi the X server reports.

#include <QFont>
#include <QStringList>

namespace qx {

constexpr int PixelsFromPoints(int pt) { return pt * 96 / 72; }

// The proportional gothic face of the dialogs' ordinary controls, 9 pt.
inline QFont DialogFont()
{
    QFont f;
    f.setFamilies(QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    f.setPixelSize(PixelsFromPoints(9));
    return f;
}

// The monospaced gothic face at pt points.
inline QFont MonoGothicFont(int pt)
{
    QFont f;
    f.setFamilies(QStringList{QStringLiteral("IPAGothic")});
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(PixelsFromPoints(pt));
    return f;
}

}  // namespace qx
