/*
 * Keeps the main window's whole-number scale and full-screen state, and converts between the
 * window's device pixels and its logical pixels. Load records the settings file, derives windowed_
 * from the stored choice and Fit, and applies it. SetFactor, Step and SetFullScreen each go
 * through Change, which runs BeforeChange, applies the change, saves, then runs AfterChange.
 * Windowed, the factor is windowed_ and the origin is the widget's corner; in full screen both
 * come from FitLetterbox on the widget's current size, so Factor, Origin, Map and the point
 * conversions follow fullScreen_ and that size. HandleKey turns key events into these calls, and
 * held_ lets it swallow the releases of presses it took.
 */
#include "game/render/qt/WindowScale.h"

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// The display changes a key can ask for; Factor carries its number out through Classify's out
// parameter.
enum class DisplayAction { None, Factor, Larger, Smaller, FullScreen };

// Checks run in order: F11 toggles full screen whatever the modifiers, Alt+Enter only without
// Ctrl, and every other action needs Ctrl without Alt. factor is written only for Factor: Ctrl+3
// gives 3, since Key_3 - Key_0 is 3.
DisplayAction Classify(const QKeyEvent& e, int& factor)
{
    const Qt::KeyboardModifiers m = e.modifiers();
    const bool ctrl = (m & Qt::ControlModifier) != 0;
    const bool alt = (m & Qt::AltModifier) != 0;
    const int key = e.key();
    if (key == Qt::Key_F11) return DisplayAction::FullScreen;
    if (alt && !ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter)) return DisplayAction::FullScreen;
    if (!ctrl || alt) return DisplayAction::None;
    // Key_Equal counts as well, so Ctrl with the unshifted '=' key enlarges just as Ctrl with '+'
    // does.
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) return DisplayAction::Larger;
    if (key == Qt::Key_Minus) return DisplayAction::Smaller;
    // The keypad's digits steer the bar; only the main row's choose a factor.
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && !(m & Qt::KeypadModifier)) {
        factor = key - Qt::Key_0;
        return DisplayAction::Factor;
    }
    return DisplayAction::None;
}

// Multiplies whichever size the font is set in: the pixel size when it is positive, else the point
// size, so 12 pt at factor 2 becomes 24 pt.
void ScaleFont(QWidget& w, int factor)
{
    QFont f = w.font();
    if (f.pixelSize() > 0) {
        f.setPixelSize(f.pixelSize() * factor);
    } else {
        f.setPointSizeF(f.pointSizeF() * factor);
    }
    w.setFont(f);
}

}  // namespace

WindowScale::WindowScale(QWidget& top) : top_(top) {}

double WindowScale::DevicePixelRatio() const
{
    const double r = top_.devicePixelRatioF();
    // A ratio of zero or less counts as 1, so Map never scales by zero.
    return r > 0 ? r : 1.0;
}

int WindowScale::Fit() const
{
    const QScreen* screen = top_.screen();
    // Without a screen, only factor 1 is offered.
    if (!screen) return 1;
    const QRect avail = screen->availableGeometry();
    // The frame is known once a window manager framed the window; before that it is none.
    QSize frame(0, 0);
    if (top_.isVisible() && !fullScreen_) frame = top_.frameGeometry().size() - top_.size();
    // Negative frame parts are clamped to 0 before FitFactor weighs the available area against the
    // scaled window plus its frame.
    return FitFactor(avail.width(), avail.height(), std::max(frame.width(), 0), std::max(frame.height(), 0));
}

int WindowScale::Factor() const
{
    if (!fullScreen_) return windowed_;
    // In full screen the factor follows the widget's current size, so it can change on each
    // Resized.
    return FitLetterbox(top_.width(), top_.height()).Factor;
}

QPoint WindowScale::Origin() const
{
    // Windowed, the logical window starts at the widget's corner; in full screen it starts at the
    // letterbox offset.
    if (!fullScreen_) return QPoint(0, 0);
    const Letterbox b = FitLetterbox(top_.width(), top_.height());
    return QPoint(b.X, b.Y);
}

QRect WindowScale::ToWidget(const QRect& logical) const
{
    const int f = Factor();
    // Position and size are both multiplied by the factor, then shifted by the origin: factor 2,
    // origin (10, 0) and logical (5, 5, 3, 3) give (20, 10, 6, 6).
    return QRect(Origin() + logical.topLeft() * f, logical.size() * f);
}

PixelMap WindowScale::Map() const
{
    const double r = DevicePixelRatio();
    const QPoint o = Origin();
    // Both the scale and the origin are multiplied by the ratio, because Origin is in the widget's
    // coordinates: factor 2 at ratio 1.5 makes 3 device pixels per logical pixel.
    return PixelMap(Factor() * r, o.x() * r, o.y() * r);
}

QPoint WindowScale::LogicalPoint(const QWidget& receiver, const QMouseEvent& e) const
{
    // Qt gives the window's device position divided by the ratio, less the receiver's
    // whole-pixel offset; put back and multiplied, it is a whole device pixel again (up to
    // the float's rounding).
    const double r = DevicePixelRatio();
    // Adds the receiver's offset inside the top-level widget, so events from any child land in the
    // same coordinates.
    const QPointF p = e.position() + QPointF(receiver.mapTo(&top_, QPoint(0, 0)));
    const PixelMap map = Map();
    return QPoint(map.LogicalX(static_cast<int>(std::lround(p.x() * r))),
                  map.LogicalY(static_cast<int>(std::lround(p.y() * r))));
}

QPoint WindowScale::DevicePoint(int logicalX, int logicalY) const
{
    const PixelMap map = Map();
    return QPoint(map.DeviceX(logicalX), map.DeviceY(logicalY));
}

QRect WindowScale::DeviceRect(const Rect& logical) const
{
    const Rect d = Map().DeviceRect(logical);
    return QRect(d.X, d.Y, d.W, d.H);
}

void WindowScale::Load(const std::string& iniFile)
{
    // iniFile_ is stored first because every later Save writes to it.
    iniFile_ = iniFile;
    const DisplaySettings d = LoadDisplaySettings(iniFile);
    chosen_ = d.Scale;
    // windowed_ is settled before ApplyWindowed sizes the window and AfterChange lays out the
    // children.
    windowed_ = ChooseFactor(chosen_, Fit());
    ApplyWindowed();
    if (AfterChange) AfterChange();
    if (d.FullScreen) {
        // Once the window is on screen: full screen is a state of a shown window.
        QTimer::singleShot(0, &top_, [this] {
            if (!fullScreen_) SetFullScreen(true);
        });
    }
}

void WindowScale::ApplyWindowed()
{
    // A fixed size pins the window to exactly the logical size times the factor, so the user
    // cannot resize it.
    const QSize size(kLogicalWidth * windowed_, kLogicalHeight * windowed_);
    top_.setFixedSize(size);
    // A larger window that would run off the screen moves back onto it.
    if (const QScreen* screen = top_.screen(); screen && top_.isVisible()) {
        const QRect avail = screen->availableGeometry();
        QPoint p = top_.pos();
        // right() + 1 because QRect's right edge is inclusive; when the frame is wider than the
        // area, the outer max keeps the left edge on screen.
        p.setX(std::max(avail.left(), std::min(p.x(), avail.right() + 1 - top_.frameGeometry().width())));
        p.setY(std::max(avail.top(), std::min(p.y(), avail.bottom() + 1 - top_.frameGeometry().height())));
        if (p != top_.pos()) top_.move(p);
    }
}

void WindowScale::Save() const
{
    (void)SaveDisplaySettings(iniFile_, DisplaySettings{static_cast<int16_t>(chosen_), fullScreen_});
}

template <class Apply>
void WindowScale::Change(Apply apply)
{
    // Order: BeforeChange sees the old state, AfterChange lays out the new one, and the save lands
    // in between.
    if (BeforeChange) BeforeChange();
    apply();
    Save();
    if (AfterChange) AfterChange();
}

void WindowScale::SetFactor(int factor)
{
    // Factors outside 1..kMaxFactor or above Fit are dropped. The same factor while windowed is no
    // change, but in full screen any valid factor leaves full screen.
    if (factor < 1 || factor > kMaxFactor || factor > Fit()) return;
    if (!fullScreen_ && factor == windowed_) return;
    Change([&] {
        chosen_ = factor;
        windowed_ = factor;
        if (fullScreen_) {
            fullScreen_ = false;
            // The full-screen bit is cleared before ApplyWindowed fixes the size, and the position
            // saved on entering full screen is restored last.
            top_.setWindowState(top_.windowState() & ~Qt::WindowFullScreen);
            ApplyWindowed();
            top_.move(windowedPos_);
        } else {
            ApplyWindowed();
        }
    });
}

// Clamped to 1..Fit: with windowed_ 3 and Fit 3, Step(1) asks for 3 again, which SetFactor drops
// unless in full screen.
void WindowScale::Step(int delta) { SetFactor(std::clamp(windowed_ + delta, 1, Fit())); }

void WindowScale::SetFullScreen(bool on)
{
    if (on == fullScreen_) return;
    Change([&] {
        fullScreen_ = on;
        if (on) {
            windowedPos_ = top_.pos();
            // Lifts the limits that setFixedSize set, or the window could not grow to the screen.
            top_.setMinimumSize(0, 0);
            top_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            top_.setWindowState(top_.windowState() | Qt::WindowFullScreen);
            // Without a window manager nobody else gives the window the screen.
            if (const QScreen* screen = top_.screen()) top_.setGeometry(screen->geometry());
        } else {
            top_.setWindowState(top_.windowState() & ~Qt::WindowFullScreen);
            // A stored choice wins over the last windowed factor, refitted against Fit in case the
            // screen changed.
            windowed_ = ChooseFactor(chosen_ ? chosen_ : windowed_, Fit());
            ApplyWindowed();
            top_.move(windowedPos_);
        }
    });
}

bool WindowScale::HandleKey(const QKeyEvent& e)
{
    int factor = 0;
    const DisplayAction a = Classify(e, factor);
    // Releases are handled before presses: any release of a key in held_ is swallowed.
    if (e.type() == QEvent::KeyRelease) {
        // Alt may come up before Enter: the release of a key taken here is taken too.
        if (held_.count(e.key())) {
            // Auto-repeat sends release and press pairs, so only the real release forgets the key.
            if (!e.isAutoRepeat()) held_.erase(e.key());
            return true;
        }
        return false;
    }
    if (e.type() != QEvent::KeyPress) return false;
    if (a == DisplayAction::None) {
        // A press that is not for the display drops any stale entry, so that key's release goes
        // through.
        held_.erase(e.key());
        return false;
    }
    held_.insert(e.key());
    // Only Larger and Smaller repeat while held; a held F11 or Ctrl+2 acts once.
    if (e.isAutoRepeat() && a != DisplayAction::Larger && a != DisplayAction::Smaller) return true;
    switch (a) {
        case DisplayAction::Factor:
            SetFactor(factor);
            break;
        case DisplayAction::Larger:
            Step(1);
            break;
        case DisplayAction::Smaller:
            Step(-1);
            break;
        case DisplayAction::FullScreen:
            SetFullScreen(!fullScreen_);
            break;
        case DisplayAction::None:
            break;
    }
    return true;
}

void WindowScale::FillMenu(QMenu& menu)
{
    const int fit = Fit();
    for (int f = 1; f <= kMaxFactor; ++f) {
        // The text after the tab fills the menu's shortcut column.
        QAction* a = menu.addAction(QStringLiteral("表示 %1倍").arg(f) + QStringLiteral("\tCtrl+%1").arg(f));
        a->setCheckable(true);
        a->setChecked(!fullScreen_ && windowed_ == f);
        // Factors above Fit stay listed but are disabled; a factor is checked only when windowed.
        a->setEnabled(f <= fit);
        // The connection is tied to the menu, so it goes when the menu is destroyed.
        QObject::connect(a, &QAction::triggered, &menu, [this, f] { SetFactor(f); });
    }
    menu.addSeparator();
    QAction* full = menu.addAction(QStringLiteral("全画面表示\tF11"));
    full->setCheckable(true);
    full->setChecked(fullScreen_);
    QObject::connect(full, &QAction::triggered, &menu, [this] { SetFullScreen(!fullScreen_); });
}

void WindowScale::Resized()
{
    // Only full screen needs a new layout, because a windowed window keeps its fixed size.
    if (fullScreen_ && AfterChange) AfterChange();
}

QRect ScaledRect(const Rect& r, int factor)
{
    return QRect(r.X * factor, r.Y * factor, r.W * factor, r.H * factor);
}

std::vector<Rect> DrawScaledImage(QPainter& p, const QImage& image, const QRegion& region, int factor,
                                  const QColor& background)
{
    std::vector<Rect> painted;
    // A factor below 1 is treated as 1.
    const int f = std::max(factor, 1);
    const QRect own(0, 0, image.width() * f, image.height() * f);
    for (const QRect& r : region) {
        // The image pixels whose blocks the rectangle touches.
        const int x0 = std::max(r.left(), 0) / f;
        const int y0 = std::max(r.top(), 0) / f;
        // Covers every image pixel whose block the rectangle touches: f 2 with r from x 3 to 6
        // gives x0 1 and x1 (6 + 2) / 2 = 4, so pixels 1 to 3, which span widget x 2 to 7.
        const int x1 = std::min((r.right() + f) / f, image.width());
        const int y1 = std::min((r.bottom() + f) / f, image.height());
        if (x1 > x0 && y1 > y0) {
            const QRect source(x0, y0, x1 - x0, y1 - y0);
            p.drawImage(QRect(x0 * f, y0 * f, source.width() * f, source.height() * f), image, source);
            painted.push_back(Rect{x0, y0, source.width(), source.height()});
        }
        // A surface smaller than its control leaves the rest in the background colour.
        for (const QRect& rest : QRegion(r).subtracted(QRegion(own))) p.fillRect(rest, background);
    }
    return painted;
}

void ScaleDialog(QWidget& dialog, int factor)
{
    if (factor <= 1) return;
    // Only widgets with their own font need their own scaling; the others inherit the dialog's
    // scaled font.
    QList<QWidget*> ownFonts;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (w->testAttribute(Qt::WA_SetFont)) ownFonts.push_back(w);
    }
    // Geometry is multiplied only for a dialog with no layout whose minimum and maximum sizes are
    // equal.
    if (!dialog.layout() && dialog.minimumSize() == dialog.maximumSize()) {
        dialog.setFixedSize(dialog.size() * factor);
        for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Only direct children are moved, and child windows are skipped.
            if (w->isWindow()) continue;
            const QRect g = w->geometry();
            w->setGeometry(QRect(g.topLeft() * factor, g.size() * factor));
        }
    }
    ScaleFont(dialog, factor);
    for (QWidget* w : ownFonts) ScaleFont(*w, factor);
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
        const QPixmap pm = l->pixmap();
        if (!pm.isNull())
            l->setPixmap(pm.scaled(pm.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
}

}  // namespace qx
