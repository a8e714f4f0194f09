// Draws every picture embedded in the programs and writes them into one folder:
//
//   qxartwork OUTPUT_FOLDER [ICON_FOLDER]
//
// (normally `make assets`, which writes assets/images and the desktop icons into dist/icons:
// Quarx-N.png and QxTools-N.png for N = 16, 32, 48, 64, 128, 256)
//
// number.bmp        158 x 24   digits 0..9, widths 17,12,16,16,16,16,16,17,16,16, no gaps
// scorebord.bmp     137 x 345  board: labels above the number rows at y 32, 88, 144, 200,
//                              CONFIG over x 30..130, y 272..296, a credit at the bottom
// sheet.bmp         192 x 512  the built-in sprite sheet, layout below
// logo.bmp          138 x 88   the title logo
// quarx.ico         32 x 32 and 16 x 16, 32-bit with alpha
// editor_sheet.bmp  192 x 224  the editor's built-in sheet: the game sheet without its bar band
//
// Built-in sprite sheet (black is transparent in images; masks are black where opaque):
//   y   0..31   x 0..95: ball looks, image then mask, 16 x 16 cells: normal (8 x 8 ball at x 0,
//               mask x 16), strong (12 x 12 at x 32, mask x 48), piercing (12 x 12 at x 64,
//               mask x 80); row y 0 is frame 0, row y 16 frame 1.
//               x 96..191: tiles 16 x 16. Row y 0: plain blue, green, purple, grey squares, red
//               and olive bricks; row y 16: orange, dark teal, red, green, yellow, blue bricks.
//   y  32..319  bars, 12 pixels high at the top of 16-pixel rows, frame 0 then frame 1:
//               32 and 64 and 96 wide at y 32, 64, 96 (frame 1 at +16), mask to the right of
//               the image (x = width); 128, 160, 192 wide at y 128, 192, 256 with each image's
//               mask right below it (frame 0 image y, mask y+16, frame 1 image y+32, mask y+48).
//   y 320..415  blocks 48 x 16: image rows at y 320, 352, 384, each followed by its masks 16
//               below; x 0, 48, 96, 144. Row 1: red, blue, yellow, green; row 2: orange, pink,
//               purple, dark green; row 3: dark grey, grey, light grey, white.
//   y 416..511  items 32 x 32, rows at y 416, 448, 480, image at x 0/64/128 and its mask right
//               beside it: strong ball, piercing ball, two balls; longer bar, DOWN, extra bar;
//               shorter bar, UP, skull.
// The editor sheet is rows 0..31 and 320..511 of this sheet stacked: tiles keep their place,
// blocks and items sit 288 pixels higher than here.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Colour helpers

QColor Mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor Scale(const QColor& c, double f)
{
    if (f <= 1.0) return Mix(Qt::black, c, f);
    return Mix(c, Qt::white, f - 1.0);
}

// Opaque sprite pixels may never be pure black: black is the transparent colour of the sheet.
QRgb NotBlack(QRgb c)
{
    int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r + g + b < 24) {
        r = std::max(r, 12);
        g = std::max(g, 12);
        b = std::max(b, 14);
    }
    return qRgb(r, g, b);
}

// A small deterministic hash noise in [0, 1), so texture is the same on every run.
double Noise(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffu) / 65536.0;
}

QImage NewSprite(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// Puts an ARGB sprite into the sheet: pixels at least half covered become opaque (image colour,
// mask black), the rest transparent (image black, mask white).
void PutSprite(QImage& sheet, int ix, int iy, int mx, int my, const QImage& sprite)
{
    for (int y = 0; y < sprite.height(); ++y) {
        for (int x = 0; x < sprite.width(); ++x) {
            const QRgb p = sprite.pixel(x, y);
            const bool opaque = qAlpha(p) >= 128;
            sheet.setPixel(ix + x, iy + y, opaque ? NotBlack(p) : qRgb(0, 0, 0));
            sheet.setPixel(mx + x, my + y, opaque ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
}

// Fills a rectangle of the sheet: image black, mask white (nothing drawn there).
void ClearCell(QImage& sheet, int x, int y, int w, int h, bool mask)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) sheet.setPixel(x + i, y + j, mask ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Text as outlined paths

QFont PixelFont(const QString& family, int px, bool bold, bool italic = false, int stretch = 100)
{
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStretch(stretch);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath TextPath(const QString& text, const QFont& font)
{
    QPainterPath p;
    p.addText(0, 0, font, text);
    return p;
}

// Moves a path so its bounding box has the given anchor: align = -1 left, 0 centre, +1 right.
QPainterPath Place(const QPainterPath& path, double x, double top, int align)
{
    const QRectF b = path.boundingRect();
    double dx = x - b.left();
    if (align == 0) dx = x - b.center().x();
    if (align > 0) dx = x - b.right();
    return path.translated(dx, top - b.top());
}

// Scales a path into a box (keeping its shape unless it is too wide), centred in it.
QPainterPath FitInto(const QPainterPath& path, const QRectF& box, bool keepAspect = true)
{
    const QRectF b = path.boundingRect();
    double sy = box.height() / b.height();
    double sx = keepAspect ? sy : box.width() / b.width();
    if (b.width() * sx > box.width()) sx = box.width() / b.width();
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(sx, sy);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(path);
}

void OutlinedPath(QPainter& p, const QPainterPath& path, const QBrush& fill, const QColor& outline,
                  double width)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (width > 0) {
        QPen pen(outline, width * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.strokePath(path, pen);
    }
    p.fillPath(path, fill);
    p.restore();
}

QLinearGradient Vertical(double top, double bottom, const QColor& a, const QColor& b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// ---------------------------------------------------------------------------------------------
// Spheres (balls and ball icons), shaded per pixel with 4 x 4 samples for the outline.

struct SphereLook {
    QColor base;
    QColor rim;       // colour towards the edge
    double specular;  // 0..1
    double lightX = -0.45;
    double lightY = -0.55;
};

void DrawSphere(QImage& img, double cx, double cy, double r, const SphereLook& look)
{
    const double lz = std::sqrt(std::max(0.0, 1.0 - look.lightX * look.lightX - look.lightY * look.lightY));
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double px = x + (sx + 0.5) / 4 - cx, py = y + (sy + 0.5) / 4 - cy;
                    if (px * px + py * py <= r * r) ++inside;
                }
            if (inside < 8) continue;
            const double nx = std::clamp((x + 0.5 - cx) / r, -1.0, 1.0);
            const double ny = std::clamp((y + 0.5 - cy) / r, -1.0, 1.0);
            const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
            const double diffuse = std::max(0.0, nx * look.lightX + ny * look.lightY + nz * lz);
            // Reflection of the light about the normal, viewed along z.
            const double rz = 2 * diffuse * nz - lz;
            const double shine = std::pow(std::max(0.0, rz), 18) * look.specular;
            QColor c = Mix(look.rim, look.base, 0.25 + 0.85 * diffuse);
            c = Mix(c, Qt::white, shine);
            c.setAlpha(255);
            img.setPixelColor(x, y, c);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Sheet parts

QImage Ball(int kind, int frame)
{
    QImage s = NewSprite(16, 16);
    if (kind == 0) {
        // Normal ball: 8 x 8, ice blue; the highlight moves a little between frames.
        SphereLook l{QColor(150, 200, 255), QColor(30, 60, 150), 0.9};
        if (frame == 1) l.lightX = -0.25;
        DrawSphere(s, 4, 4, 4.05, l);
    } else if (kind == 1) {
        // Strong ball: 12 x 12, deep blue with a hard shine.
        SphereLook l{QColor(110, 170, 255), QColor(30, 56, 170), 1.0};
        if (frame == 1) l.lightX = -0.25;
        DrawSphere(s, 6, 6, 6.05, l);
    } else {
        // Piercing ball: 12 x 12, a red core inside a dithered glow that flickers between frames.
        QImage core = NewSprite(16, 16);
        SphereLook l{QColor(255, 120, 60), QColor(150, 10, 10), 1.0};
        DrawSphere(core, 6, 6, 4.6, l);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                const double d = std::hypot(x + 0.5 - 6, y + 0.5 - 6);
                if (qAlpha(core.pixel(x, y)) > 0) {
                    s.setPixel(x, y, core.pixel(x, y));
                } else if (d <= 6.0) {
                    const bool on = ((x + y + frame) % 2 == 0) || d < 5.2;
                    if (on) {
                        QColor glow = Mix(QColor(255, 200, 60), QColor(200, 40, 20), (d - 4.6) / 1.6);
                        s.setPixelColor(x, y, glow);
                    }
                }
            }
        }
    }
    return s;
}

// Bar: a grey cylinder with a red cap on the left and a green one on the right.
QImage Bar(int width, int frame)
{
    const int h = 12;
    QImage s = NewSprite(width, 16);
    const int cap = 9;
    for (int y = 0; y < h; ++y) {
        // Cylinder profile: bright a third down, dark at the bottom.
        const double v = (y + 0.5) / h;
        const double light = std::clamp(1.0 - std::pow((v - 0.3) / 0.75, 2) * 1.3, 0.15, 1.0);
        const double shine = std::exp(-std::pow((v - 0.28) / 0.09, 2));
        for (int x = 0; x < width; ++x) {
            // Rounded ends: the corners stay transparent.
            const int ex = std::min(x, width - 1 - x);
            const int ey = std::min(y, h - 1 - y);
            if ((ex == 0 && ey <= 2) || (ex == 1 && ey == 0)) continue;
            QColor base;
            const bool left = x < cap, right = x >= width - cap;
            if (left || right) {
                const QColor capc = left ? QColor(230, 40, 40) : QColor(40, 200, 60);
                base = Scale(capc, 0.25 + 0.85 * light);
                base = Mix(base, Qt::white, shine * (frame == 1 ? 0.8 : 0.45));
                // The ends are rounded in shading too.
                if (ex < 3) base = Scale(base, 0.7 + 0.1 * ex);
                if (frame == 1) base = Scale(base, 1.15);
            } else {
                base = Scale(QColor(150, 156, 168), 0.3 + 0.8 * light);
                base = Mix(base, Qt::white, shine * 0.75);
                // A dark groove next to each cap.
                if (x == cap || x == width - cap - 1)
                    base = Scale(base, 0.45);
                else if (x == cap + 1 || x == width - cap - 2)
                    base = Scale(base, 1.12);
                // A slow sweep of light along the body in frame 1.
                if (frame == 1) {
                    const double pos = (x - cap) / static_cast<double>(width - 2 * cap);
                    base = Mix(base, Qt::white, 0.18 * std::exp(-std::pow((pos - 0.5) / 0.18, 2)));
                }
            }
            base.setAlpha(255);
            s.setPixelColor(x, y, base);
        }
    }
    return s;
}

// 48 x 16 bevelled brick; hard blocks (greys) carry rivets.
QImage Block(const QColor& base, bool rivets)
{
    QImage s = NewSprite(48, 16);
    const int w = 48, h = 16;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QColor c;
            const int dl = x, dr = w - 1 - x, dt = y, db = h - 1 - y;
            const int dmin = std::min({dl, dr, dt, db});
            if (dmin == 0) {
                c = Scale(base, 0.38);
            } else if (dmin <= 2) {
                // Top and left edges light, bottom and right dark; corners split on the diagonal.
                const bool lit =
                    (dt == dmin || dl == dmin) && !(db == dmin && dt != dmin) && !(dr == dmin && dl != dmin);
                if (lit)
                    c = Mix(base, Qt::white, dmin == 1 ? 0.6 : 0.3);
                else
                    c = Scale(base, dmin == 1 ? 0.55 : 0.75);
            } else {
                const double t = (y - 3) / 9.0;
                c = Mix(Mix(base, Qt::white, 0.18), Scale(base, 0.86), t);
                if (y == 4) c = Mix(c, Qt::white, 0.22);
                // A faint grain so large walls of one colour do not look flat.
                c = Scale(c, 0.97 + 0.05 * Noise(x, y, base.rgb() & 0xff));
            }
            c.setAlpha(255);
            s.setPixelColor(x, y, c);
        }
    }
    if (rivets) {
        for (const int rx : {6, 40}) {
            s.setPixelColor(rx, 7, Scale(base, 0.45));
            s.setPixelColor(rx + 1, 7, Scale(base, 0.55));
            s.setPixelColor(rx, 8, Scale(base, 0.55));
            s.setPixelColor(rx + 1, 8, Mix(base, Qt::white, 0.6));
        }
    }
    return s;
}

void PlainTile(QImage& sheet, int x0, int y0, const QColor& base)
{
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            QColor c = Scale(base, 0.94 + 0.08 * Noise(x, y, x0 + y0));
            if (x == 0 || y == 0) c = Scale(base, 1.15);
            if (x == 15 || y == 15) c = Scale(base, 0.8);
            sheet.setPixelColor(x0 + x, y0 + y, c);
        }
    }
}

// Bricks in running bond (two courses of 8 pixels) or a 2 x 2 stone pattern.
void BrickTile(QImage& sheet, int x0, int y0, const QColor& base, bool stones, int seed)
{
    const QColor mortar = Scale(base, 0.42);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int course = y / 8, yy = y % 8;
            int xx;
            if (stones) {
                xx = x % 8;
            } else {
                xx = (course == 0) ? x : (x + 8) % 16;
            }
            const int len = stones ? 8 : 16;
            QColor c;
            if (yy == 7 || xx == len - 1) {
                c = mortar;
            } else if (yy == 0 || xx == 0) {
                c = Mix(base, Qt::white, 0.3);
            } else if (yy == 6 || xx == len - 2) {
                c = Scale(base, 0.72);
            } else {
                const int brick = stones ? (course * 2 + x / 8) : course;
                c = Scale(base, 0.9 + 0.14 * Noise(x, y, seed) + 0.06 * Noise(brick, seed, 7));
            }
            sheet.setPixelColor(x0 + x, y0 + y, c);
        }
    }
}

// Item badge: a rounded capsule, rim colour by kind (good cyan, neutral gold, bad red).
void Badge(QPainter& p, const QColor& face, const QColor& rim)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QRectF r(1.0, 1.0, 30.0, 30.0);
    QLinearGradient g = Vertical(1, 31, Mix(face, Qt::white, 0.25), Scale(face, 0.6));
    p.setPen(QPen(rim, 2.0));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // A gloss band over the upper part.
    p.setPen(Qt::NoPen);
    QColor gl(255, 255, 255, 50);
    p.setBrush(gl);
    p.drawRoundedRect(QRectF(4, 3.5, 24, 9), 4, 4);
}

void Arrow(QPainter& p, QPointF tip, double dir, double len, double head, double shaft, const QColor& fill,
           const QColor& outline)
{
    // dir: angle in degrees, 0 = pointing right.
    QPainterPath a;
    a.moveTo(0, 0);
    a.lineTo(-head, -head * 0.9);
    a.lineTo(-head, -shaft / 2);
    a.lineTo(-len, -shaft / 2);
    a.lineTo(-len, shaft / 2);
    a.lineTo(-head, shaft / 2);
    a.lineTo(-head, head * 0.9);
    a.closeSubpath();
    QTransform t;
    t.translate(tip.x(), tip.y());
    t.rotate(dir);
    OutlinedPath(p, t.map(a), fill, outline, 1.0);
}

void MiniBar(QPainter& p, QRectF r)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(20, 20, 28), 1.0));
    p.setBrush(Vertical(r.top(), r.bottom(), QColor(235, 238, 245), QColor(90, 95, 110)));
    p.drawRoundedRect(r, r.height() / 2.2, r.height() / 2.2);
    p.setPen(Qt::NoPen);
    const double cap = r.height() * 0.9;
    p.setBrush(Vertical(r.top(), r.bottom(), QColor(255, 120, 110), QColor(150, 10, 10)));
    p.drawRoundedRect(QRectF(r.left() + 0.5, r.top() + 0.5, cap, r.height() - 1), 2.5, 2.5);
    p.setBrush(Vertical(r.top(), r.bottom(), QColor(130, 255, 140), QColor(10, 120, 30)));
    p.drawRoundedRect(QRectF(r.right() - cap - 0.5, r.top() + 0.5, cap, r.height() - 1), 2.5, 2.5);
}

void Label(QPainter& p, const QString& text, QRectF box, const QColor& fill)
{
    QPainterPath t = FitInto(TextPath(text, PixelFont("DejaVu Sans", 20, true, false, 75)), box);
    OutlinedPath(p, t, fill, QColor(16, 12, 24), 1.1);
}

QImage Item(int index)
{
    QImage s = NewSprite(32, 32);
    QPainter p(&s);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor good(30, 60, 120), goodRim(120, 230, 255);
    const QColor bad(110, 20, 30), badRim(255, 110, 90);
    const QColor outline(16, 16, 24);
    switch (index) {
        case 0: {  // strong ball
            Badge(p, good, goodRim);
            QImage ball = NewSprite(32, 32);
            DrawSphere(ball, 16, 16.5, 9.5, {QColor(80, 130, 255), QColor(10, 20, 100), 1.0});
            p.drawImage(0, 0, ball);
            break;
        }
        case 1: {  // piercing ball
            Badge(p, good, goodRim);
            p.setPen(Qt::NoPen);
            QRadialGradient glow(16, 16.5, 12);
            glow.setColorAt(0.6, QColor(255, 160, 40, 220));
            glow.setColorAt(1.0, QColor(255, 60, 0, 0));
            p.setBrush(glow);
            p.drawEllipse(QPointF(16, 16.5), 12, 12);
            QImage ball = NewSprite(32, 32);
            DrawSphere(ball, 16, 16.5, 8.0, {QColor(255, 110, 60), QColor(140, 0, 10), 1.0});
            p.drawImage(0, 0, ball);
            break;
        }
        case 2: {  // extra ball
            Badge(p, good, goodRim);
            QImage balls = NewSprite(32, 32);
            DrawSphere(balls, 11.5, 19, 6.2, {QColor(150, 200, 255), QColor(20, 50, 140), 0.9});
            DrawSphere(balls, 20.5, 12, 6.2, {QColor(150, 200, 255), QColor(20, 50, 140), 0.9});
            p.drawImage(0, 0, balls);
            break;
        }
        case 3: {  // longer bar: a double arrow
            Badge(p, good, goodRim);
            const QColor g(110, 255, 130);
            QPainterPath a;
            a.moveTo(4, 16);
            a.lineTo(11, 9);
            a.lineTo(11, 13);
            a.lineTo(21, 13);
            a.lineTo(21, 9);
            a.lineTo(28, 16);
            a.lineTo(21, 23);
            a.lineTo(21, 19);
            a.lineTo(11, 19);
            a.lineTo(11, 23);
            a.closeSubpath();
            OutlinedPath(p, a, Vertical(9, 23, Mix(g, Qt::white, 0.5), Scale(g, 0.7)), outline, 1.0);
            break;
        }
        case 4: {  // slow down
            Badge(p, good, goodRim);
            Arrow(p, QPointF(16, 15), 90, 9, 6, 5, QColor(120, 230, 255), outline);
            Label(p, "DOWN", QRectF(3.5, 17.5, 25, 10), QColor(255, 255, 255));
            break;
        }
        case 5: {  // extra bar (life)
            Badge(p, QColor(120, 90, 10), QColor(255, 220, 90));
            MiniBar(p, QRectF(4.5, 16.5, 23, 8));
            Label(p, "+1", QRectF(10, 5, 12, 9), QColor(255, 240, 140));
            break;
        }
        case 6: {  // shorter bar: two arrows pointing inwards
            Badge(p, bad, badRim);
            const QColor o(255, 190, 80);
            Arrow(p, QPointF(15, 16), 0, 11, 6, 5, o, outline);
            Arrow(p, QPointF(17, 16), 180, 11, 6, 5, o, outline);
            break;
        }
        case 7: {  // speed up
            Badge(p, bad, badRim);
            Arrow(p, QPointF(16, 4), -90, 8, 6, 5, QColor(255, 170, 90), outline);
            Label(p, "UP", QRectF(6, 14.5, 20, 12), QColor(255, 255, 255));
            break;
        }
        default: {  // lose all balls: a skull
            Badge(p, QColor(50, 30, 70), QColor(200, 60, 255));
            QPainterPath skull;
            skull.addEllipse(QRectF(7, 5, 18, 16));
            skull.addRoundedRect(QRectF(10.5, 16, 11, 9), 2, 2);
            skull.setFillRule(Qt::WindingFill);
            skull = skull.simplified();
            OutlinedPath(p, skull, Vertical(5, 25, QColor(255, 255, 250), QColor(190, 185, 170)), outline,
                         1.0);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(28, 16, 36));
            p.drawEllipse(QRectF(10, 11, 5.5, 5.5));
            p.drawEllipse(QRectF(16.5, 11, 5.5, 5.5));
            QPainterPath nose;
            nose.moveTo(16, 16.5);
            nose.lineTo(14.5, 19.5);
            nose.lineTo(17.5, 19.5);
            nose.closeSubpath();
            p.drawPath(nose);
            p.setPen(QPen(QColor(28, 16, 36), 1.0));
            for (const double tx : {13.5, 16.0, 18.5}) p.drawLine(QPointF(tx, 21.5), QPointF(tx, 25));
            break;
        }
    }
    p.end();
    return s;
}

struct BlockLook {
    QColor color;
    bool rivets;
};

const std::array<BlockLook, 12>& BlockLooks()
{
    static const std::array<BlockLook, 12> looks = {{
        {QColor(220, 56, 48), false},
        {QColor(48, 96, 228), false},
        {QColor(236, 200, 40), false},
        {QColor(56, 180, 64), false},
        {QColor(244, 128, 32), false},
        {QColor(244, 112, 176), false},
        {QColor(146, 72, 212), false},
        {QColor(26, 112, 52), false},
        {QColor(84, 88, 98), true},
        {QColor(132, 136, 146), true},
        {QColor(184, 188, 198), true},
        {QColor(236, 238, 242), true},
    }};
    return looks;
}

// The top band (balls and tiles), y 0..31.
void DrawTopBand(QImage& sheet)
{
    for (int kind = 0; kind < 3; ++kind)
        for (int frame = 0; frame < 2; ++frame)
            PutSprite(sheet, kind * 32, frame * 16, kind * 32 + 16, frame * 16, Ball(kind, frame));

    PlainTile(sheet, 96, 0, QColor(28, 40, 92));
    PlainTile(sheet, 112, 0, QColor(22, 64, 42));
    PlainTile(sheet, 128, 0, QColor(52, 30, 80));
    PlainTile(sheet, 144, 0, QColor(52, 55, 62));
    BrickTile(sheet, 160, 0, QColor(170, 56, 40), false, 1);
    BrickTile(sheet, 176, 0, QColor(120, 120, 40), false, 2);
    BrickTile(sheet, 96, 16, QColor(200, 104, 30), false, 3);
    BrickTile(sheet, 112, 16, QColor(30, 100, 100), false, 4);
    BrickTile(sheet, 128, 16, QColor(150, 36, 52), true, 5);
    BrickTile(sheet, 144, 16, QColor(50, 130, 50), true, 6);
    BrickTile(sheet, 160, 16, QColor(190, 160, 40), true, 7);
    BrickTile(sheet, 176, 16, QColor(50, 80, 170), true, 8);
}

// Blocks and items from a given top y (320 in the game sheet, 32 in the editor's).
void DrawBlocksAndItems(QImage& sheet, int top)
{
    for (int i = 0; i < 12; ++i) {
        const int x = (i % 4) * 48, y = top + (i / 4) * 32;
        PutSprite(sheet, x, y, x, y + 16, Block(BlockLooks()[i].color, BlockLooks()[i].rivets));
    }
    for (int i = 0; i < 9; ++i) {
        const int x = (i % 3) * 64, y = top + 96 + (i / 3) * 32;
        PutSprite(sheet, x, y, x + 32, y, Item(i));
    }
}

QImage MakeSheet()
{
    QImage sheet(192, 512, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    DrawTopBand(sheet);
    ClearCell(sheet, 0, 32, 192, 288, false);
    const int widths[6] = {32, 64, 96, 128, 160, 192};
    for (int b = 0; b < 6; ++b) {
        const int w = widths[b];
        for (int frame = 0; frame < 2; ++frame) {
            if (b < 3) {
                const int y = 32 + b * 32 + frame * 16;
                ClearCell(sheet, w, y, w, 16, true);
                PutSprite(sheet, 0, y, w, y, Bar(w, frame));
            } else {
                const int y = 128 + (b - 3) * 64 + frame * 32;
                PutSprite(sheet, 0, y, 0, y + 16, Bar(w, frame));
            }
        }
    }
    DrawBlocksAndItems(sheet, 320);
    return sheet;
}

QImage MakeEditorSheet()
{
    QImage sheet(192, 224, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    DrawTopBand(sheet);
    DrawBlocksAndItems(sheet, 32);
    return sheet;
}

// ---------------------------------------------------------------------------------------------
// Digit strip and score board

const QColor kRowBlue(14, 24, 72);  // the number rows and the digit strip share this ground
constexpr int kDigitWidths[10] = {17, 12, 16, 16, 16, 16, 16, 17, 16, 16};

QImage MakeDigits()
{
    QImage img(158, 24, QImage::Format_RGB32);
    img.fill(kRowBlue);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QFont font = PixelFont("DejaVu Sans", 26, true);
    int x = 0;
    for (int d = 0; d < 10; ++d) {
        const int w = kDigitWidths[d];
        QPainterPath path = TextPath(QString::number(d), font);
        // '1' is narrow in its cell; every other digit fills the cell less one pixel each side.
        const QRectF box(x + 2.0, 2.5, w - 4.0, 19.0);
        path = FitInto(path, box, d == 1);
        OutlinedPath(p, path, Vertical(2, 22, QColor(255, 250, 170), QColor(240, 170, 0)), QColor(70, 36, 0),
                     1.0);
        x += w;
    }
    p.end();
    return img;
}

QImage MakeScoreBoard()
{
    const int w = 137, h = 345;
    QImage img(w, h, QImage::Format_RGB32);
    // Dark blue ground with a faint diagonal weave and grain.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QColor c(20, 32, 88);
            if (((x + y) % 6) == 0 || ((x - y + 600) % 6) == 0) c = QColor(26, 40, 100);
            c = Scale(c, 0.94 + 0.1 * Noise(x, y, 11));
            img.setPixelColor(x, y, c);
        }
    }
    QPainter p(&img);
    // Frame around the board.
    p.setPen(QColor(110, 140, 230));
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(QColor(6, 10, 36));
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.setPen(QColor(60, 84, 170));
    p.drawRect(1, 1, w - 3, h - 3);

    // Number rows: a flat well exactly the row's 24 pixels high, bevel just outside it.
    const int rows[4] = {32, 88, 144, 200};
    const char* labels[4] = {"SCORE", "HI-SCORE", "BAR", "STAGE"};
    const QFont labelFont = PixelFont("DejaVu Sans", 15, true);
    for (int i = 0; i < 4; ++i) {
        const int top = rows[i];
        p.fillRect(4, top, w - 8, 24, kRowBlue);
        p.setPen(QColor(4, 8, 30));
        p.drawLine(3, top - 1, w - 4, top - 1);
        p.drawLine(3, top - 1, 3, top + 24);
        p.setPen(QColor(6, 12, 44));
        p.drawLine(4, top - 2, w - 5, top - 2);
        p.setPen(QColor(90, 120, 210));
        p.drawLine(3, top + 24, w - 4, top + 24);
        p.drawLine(w - 4, top - 1, w - 4, top + 24);
        QPainterPath t = Place(TextPath(labels[i], labelFont), 130, top - 20, +1);
        OutlinedPath(p, t, Vertical(top - 20, top - 6, QColor(255, 255, 255), QColor(170, 200, 255)),
                     QColor(4, 6, 28), 1.5);
    }

    // A thin divider above CONFIG.
    p.setPen(QColor(60, 84, 170));
    p.drawLine(12, 246, w - 13, 246);
    p.setPen(QColor(8, 14, 50));
    p.drawLine(12, 247, w - 13, 247);

    // CONFIG: a pink button over its hot spot (x 30..130, y 272..296).
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF button(30.5, 272.5, 100, 24);
    p.setPen(QPen(QColor(255, 150, 210), 1.0));
    p.setBrush(Vertical(272, 297, QColor(90, 30, 80), QColor(50, 14, 46)));
    p.drawRoundedRect(button, 6, 6);
    QPainterPath cfg =
        FitInto(TextPath("CONFIG", PixelFont("DejaVu Sans", 16, true)), QRectF(38, 277, 84, 15));
    OutlinedPath(p, cfg, Vertical(277, 292, QColor(255, 210, 240), QColor(255, 110, 190)), QColor(40, 0, 30),
                 1.2);

    // Credit, two lines in green.
    const QColor green(110, 230, 120);
    QPainterPath c1 = Place(TextPath("Quarx", PixelFont("DejaVu Sans", 12, true)), w / 2.0, 311, 0);
    QPainterPath c2 =
        Place(TextPath("(c) the Quarx developers", PixelFont("DejaVu Sans", 10, false, false, 88)), w / 2.0,
              327, 0);
    OutlinedPath(p, c1, QBrush(green), QColor(4, 20, 8), 1.0);
    OutlinedPath(p, c2, QBrush(green), QColor(4, 20, 8), 0.8);
    p.end();
    return img;
}

// ---------------------------------------------------------------------------------------------
// Logo and icon

QImage MakeLogo()
{
    const int w = 138, h = 88;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(w / 2.0, h / 2.0 + 1);
    // Star burst: a wide many-pointed star, and a smaller turned one on top for depth.
    auto star = [&](int points, double outer, double inner, double turn, double squash) {
        QPainterPath s;
        for (int i = 0; i < points * 2; ++i) {
            const double a = (i * M_PI / points) + turn;
            const double r = (i % 2 == 0) ? outer : inner;
            const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a) * squash);
            if (i == 0)
                s.moveTo(q);
            else
                s.lineTo(q);
        }
        s.closeSubpath();
        return s;
    };
    QRadialGradient g1(c, 70);
    g1.setColorAt(0, QColor(255, 250, 190));
    g1.setColorAt(0.45, QColor(255, 214, 20));
    g1.setColorAt(1, QColor(230, 120, 0));
    p.fillPath(star(14, 68, 26, 0.0, 0.64), g1);
    QRadialGradient g2(c, 40);
    g2.setColorAt(0, QColor(255, 255, 235));
    g2.setColorAt(1, QColor(255, 226, 60));
    p.fillPath(star(14, 40, 20, M_PI / 14, 0.7), g2);

    // The name, each letter in its own colour.
    const QString name = "Quarx";
    const QColor colors[5] = {QColor(255, 50, 60), QColor(40, 200, 255), QColor(90, 230, 60),
                              QColor(170, 90, 255), QColor(255, 120, 200)};
    const QFont font = PixelFont("DejaVu Sans", 44, true, true);
    QPainterPath whole = TextPath(name, font);
    // Fit the word into the logo, leaving room for the outline.
    const QRectF box(6, 18, w - 12, 48);
    QTransform fit;
    {
        const QRectF b = whole.boundingRect();
        const double s = std::min(box.width() / b.width(), box.height() / b.height());
        fit.translate(box.center().x(), box.center().y());
        fit.scale(s, s);
        fit.translate(-b.center().x(), -b.center().y());
    }
    double x = 0;
    const QFontMetricsF fm(font);
    std::vector<QPainterPath> letters;
    for (int i = 0; i < name.size(); ++i) {
        QPainterPath l;
        l.addText(x, 0, font, QString(name[i]));
        x += fm.horizontalAdvance(name[i]);
        letters.push_back(fit.map(l));
    }
    // Outline all letters first so no outline covers a neighbour's face.
    for (const auto& l : letters) {
        p.strokePath(l.translated(2, 2),
                     QPen(QColor(60, 20, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.strokePath(l, QPen(QColor(16, 8, 24), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    for (int i = 0; i < static_cast<int>(letters.size()); ++i) {
        const QRectF b = letters[i].boundingRect();
        QLinearGradient lg(0, b.top(), 0, b.bottom());
        lg.setColorAt(0, Mix(colors[i], Qt::white, 0.65));
        lg.setColorAt(0.45, colors[i]);
        lg.setColorAt(1, Scale(colors[i], 0.55));
        p.fillPath(letters[i], lg);
        p.strokePath(letters[i], QPen(QColor(255, 255, 255, 110), 0.8));
    }
    p.end();
    return img;
}

// The icons are drawn at each size on a 32-unit grid, never scaled from a smaller picture:
// the outlines and gradients are vectors and the ball is shaded per pixel at the size asked.

// The rounded square both icons stand on, painted into img (size x size, transparent
// around it); the painter is left scaled to the 32-unit grid.
void IconSquare(QImage& img, QPainter& p, const QColor& rim, const QColor& top, const QColor& bottom)
{
    img.fill(Qt::transparent);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(img.width() / 32.0, img.width() / 32.0);
    p.setPen(QPen(rim, 1.5));
    p.setBrush(Vertical(0, 32, top, bottom));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
}

// The game's icon: a few bricks, a ball and the bar on a dark rounded square.
QImage IconImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    QPainter p;
    IconSquare(img, p, QColor(120, 150, 255), QColor(30, 44, 110), QColor(10, 16, 50));
    const double s = size / 32.0;
    const QColor bricks[2][3] = {{QColor(230, 60, 50), QColor(240, 200, 40), QColor(60, 190, 70)},
                                 {QColor(60, 110, 240), QColor(240, 120, 190), QColor(245, 140, 40)}};
    p.setPen(QPen(QColor(10, 10, 20), 0.8));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const QRectF b(4 + c * 8.2, 5 + r * 5.5, 7.6, 4.8);
            p.setBrush(Vertical(b.top(), b.bottom(), Mix(bricks[r][c], Qt::white, 0.35), bricks[r][c]));
            if (!(r == 1 && c == 1)) p.drawRect(b);
        }
    QImage ball = NewSprite(size, size);
    DrawSphere(ball, 19 * s, 19.5 * s, 3.6 * s, {QColor(170, 215, 255), QColor(30, 60, 150), 1.0});
    p.resetTransform();
    p.drawImage(0, 0, ball);
    p.scale(s, s);
    MiniBar(p, QRectF(6, 24.5, 20, 4.5));
    p.end();
    return img;
}

// The editor's icon: the same square in green, bricks placed on the editor's grid, and a
// pencil placing one more.
QImage EditorIconImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    QPainter p;
    IconSquare(img, p, QColor(120, 230, 160), QColor(20, 80, 60), QColor(6, 30, 24));
    // The map grid, faint; too fine to show below 32 pixels.
    if (size >= 32) {
        p.setPen(QPen(QColor(255, 255, 255, 40), 0.5));
        for (double x = 4; x <= 28; x += 4) p.drawLine(QPointF(x, 4), QPointF(x, 28));
        for (double y = 4; y <= 28; y += 4) p.drawLine(QPointF(4, y), QPointF(28, y));
    }
    const QColor bricks[3] = {QColor(230, 60, 50), QColor(240, 200, 40), QColor(60, 110, 240)};
    const QPointF places[4] = {{4, 8}, {12, 8}, {8, 12}, {4, 20}};
    p.setPen(QPen(QColor(10, 10, 20), 0.8));
    for (int i = 0; i < 4; ++i) {
        const QRectF b(places[i].x(), places[i].y(), 8, 4);
        const QColor c = bricks[i % 3];
        p.setBrush(Vertical(b.top(), b.bottom(), Mix(c, Qt::white, 0.35), c));
        p.drawRect(b);
    }
    // The pencil, its tip at the cell it fills next.
    p.translate(18, 19);
    p.rotate(-45);
    p.setPen(QPen(QColor(20, 16, 10), 0.8));
    p.setBrush(Vertical(-2.2, 2.2, QColor(255, 214, 90), QColor(210, 140, 20)));
    p.drawRect(QRectF(4, -2.2, 8, 4.4));
    p.setBrush(QColor(240, 150, 160));
    p.drawRect(QRectF(12, -2.2, 2.5, 4.4));
    QPainterPath tip;
    tip.moveTo(0, 0);
    tip.lineTo(4, -2.2);
    tip.lineTo(4, 2.2);
    tip.closeSubpath();
    p.setBrush(QColor(240, 215, 170));
    p.drawPath(tip);
    p.setBrush(QColor(30, 30, 30));
    p.setPen(Qt::NoPen);
    QPainterPath lead;
    lead.moveTo(0, 0);
    lead.lineTo(1.4, -0.77);
    lead.lineTo(1.4, 0.77);
    lead.closeSubpath();
    p.drawPath(lead);
    p.end();
    return img;
}

// The desktop icons, Quarx-N.png and QxTools-N.png, at the sizes of the icon theme.
bool WriteDesktopIcons(const QDir& dir)
{
    for (int size : {16, 32, 48, 64, 128, 256}) {
        if (!IconImage(size).save(dir.filePath(QStringLiteral("Quarx-%1.png").arg(size)), "PNG"))
            return false;
        if (!EditorIconImage(size).save(dir.filePath(QStringLiteral("QxTools-%1.png").arg(size)), "PNG"))
            return false;
    }
    return true;
}

// Writes a two-image icon file (32 x 32 and 16 x 16, 32-bit BGRA with an AND mask).
bool WriteIcon(const QString& path)
{
    const QImage images[2] = {IconImage(32), IconImage(16)};
    QByteArray out;
    auto u8 = [&](int v) { out.append(static_cast<char>(v & 0xff)); };
    auto u16 = [&](int v) {
        u8(v);
        u8(v >> 8);
    };
    auto u32 = [&](uint32_t v) {
        u16(static_cast<int>(v & 0xffff));
        u16(static_cast<int>(v >> 16));
    };
    std::vector<QByteArray> bodies;
    for (const QImage& im : images) {
        QByteArray b;
        const int n = im.width();
        auto b8 = [&](int v) { b.append(static_cast<char>(v & 0xff)); };
        auto b16 = [&](int v) {
            b8(v);
            b8(v >> 8);
        };
        auto b32 = [&](uint32_t v) {
            b16(static_cast<int>(v & 0xffff));
            b16(static_cast<int>(v >> 16));
        };
        const int maskRow = ((n + 31) / 32) * 4;
        b32(40);
        b32(static_cast<uint32_t>(n));
        b32(static_cast<uint32_t>(n * 2));
        b16(1);
        b16(32);
        b32(0);
        b32(static_cast<uint32_t>(n * n * 4 + maskRow * n));
        b32(0);
        b32(0);
        b32(0);
        b32(0);
        for (int y = n - 1; y >= 0; --y)
            for (int x = 0; x < n; ++x) {
                const QRgb c = im.pixel(x, y);
                b8(qBlue(c));
                b8(qGreen(c));
                b8(qRed(c));
                b8(qAlpha(c));
            }
        for (int y = n - 1; y >= 0; --y) {
            QByteArray row(maskRow, '\0');
            for (int x = 0; x < n; ++x)
                if (qAlpha(im.pixel(x, y)) < 128)
                    row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            b.append(row);
        }
        bodies.push_back(b);
    }
    u16(0);
    u16(1);
    u16(2);
    uint32_t offset = 6 + 16 * 2;
    for (int i = 0; i < 2; ++i) {
        const int n = images[i].width();
        u8(n);
        u8(n);
        u8(0);
        u8(0);
        u16(1);
        u16(32);
        u32(static_cast<uint32_t>(bodies[i].size()));
        u32(offset);
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const auto& b : bodies) out.append(b);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(out) == out.size() && f.flush();
}

bool WriteBmp(const QImage& img, const QString& path)
{
    return img.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

}  // namespace

int main(int argc, char** argv)
{
    // Drawing text needs the font database, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: qxartwork OUTPUT_FOLDER [ICON_FOLDER]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "qxartwork: no such folder: %s\n", argv[1]);
        return 1;
    }
    struct Output {
        const char* name;
        std::function<bool(const QString&)> write;
    };
    const Output outputs[] = {
        {"number.bmp", [](const QString& p) { return WriteBmp(MakeDigits(), p); }},
        {"scorebord.bmp", [](const QString& p) { return WriteBmp(MakeScoreBoard(), p); }},
        {"sheet.bmp", [](const QString& p) { return WriteBmp(MakeSheet(), p); }},
        {"logo.bmp", [](const QString& p) { return WriteBmp(MakeLogo(), p); }},
        {"editor_sheet.bmp", [](const QString& p) { return WriteBmp(MakeEditorSheet(), p); }},
        {"quarx.ico", [](const QString& p) { return WriteIcon(p); }},
    };
    int failed = 0;
    for (const auto& o : outputs) {
        const QString path = dir.filePath(QString::fromLatin1(o.name));
        if (!o.write(path)) {
            std::fprintf(stderr, "qxartwork: cannot write %s\n", qPrintable(path));
            ++failed;
        }
    }
    if (argc == 3) {
        const QDir icons(QString::fromLocal8Bit(argv[2]));
        if (!icons.exists() || !WriteDesktopIcons(icons)) {
            std::fprintf(stderr, "qxartwork: cannot write the desktop icons into %s\n", argv[2]);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
