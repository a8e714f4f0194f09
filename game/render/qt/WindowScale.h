#pragma once
// The whole-number scaling and full screen of a program's main window, shared by the game
// and the editor: the factor (chosen, remembered in the [Display] section, or the largest
// that fits), full screen with the logical window centred on black, the keys and the menu
// that change them, and the mapping between the window's device pixels and its logical
// pixels (pointer positions, warps, confinement). The window lays out its children
// from Factor() and Origin() whenever AfterChange runs.

#include "common/DisplaySettings.h"
#include "game/render/PixelMap.h"
#include "game/render/Surface.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>

#include <functional>
#include <set>
#include <string>
#include <vector>

class QImage;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QRegion;
class QWidget;

namespace qx {

class WindowScale {
public:
    explicit WindowScale(QWidget& top);

    // Reads [Display] from iniFile (empty: nothing is read or written) and applies it: the
    // remembered factor when it fits, else the largest that fits; full screen if it was.
    void Load(const std::string& iniFile);

    // The factor the logical window is drawn at now (in full screen, the letterbox's).
    int Factor() const;
    // The factor of the window when not full screen.
    int WindowedFactor() const { return windowed_; }
    bool FullScreen() const { return fullScreen_; }
    // The largest windowed factor the screen's available area holds, frame included.
    int Fit() const;
    // The logical window's top-left corner in the top-level widget's coordinates.
    QPoint Origin() const;
    // A logical window rectangle in the top-level widget's coordinates.
    QRect ToWidget(const QRect& logical) const;
    // Device pixels of the top-level window against logical window pixels (the factor
    // times the toolkit's device pixel ratio, which may be fractional).
    PixelMap Map() const;
    double DevicePixelRatio() const;
    // The logical window pixel under a mouse event received by `receiver` (the top-level
    // or any child).
    QPoint LogicalPoint(const QWidget& receiver, const QMouseEvent& e) const;
    // The device pixel (top-level window coordinates) a warp to logical (x, y) goes to.
    QPoint DevicePoint(int logicalX, int logicalY) const;
    // The device pixels of the top-level window that map into a logical rectangle.
    QRect DeviceRect(const Rect& logical) const;

    // The player's choices; each runs BeforeChange, applies, saves, then AfterChange.
    // A factor that does not fit is ignored; in full screen a factor leaves full screen.
    void SetFactor(int factor);
    void Step(int delta);
    void SetFullScreen(bool on);
    // The keys: Ctrl + '+' / '-', Ctrl+1 .. Ctrl+4, F11 and Alt+Enter. True when the key
    // (press or the release of a press taken here) belongs to the display and must not
    // reach anything else.
    bool HandleKey(const QKeyEvent& e);
    // Adds the factor and full-screen entries to a context menu.
    void FillMenu(QMenu& menu);
    // The top-level widget was resized (full screen arriving): lays out again.
    void Resized();

    std::function<void()> BeforeChange;  // e.g. the game pauses, as a click does
    std::function<void()> AfterChange;   // the window lays out its children

private:
    void ApplyWindowed();
    void Save() const;
    template <class Apply>
    void Change(Apply apply);

    QWidget& top_;
    std::string iniFile_;
    int chosen_ = 0;  // 0: never chosen, the largest that fits
    int windowed_ = 1;
    bool fullScreen_ = false;
    QPoint windowedPos_;
    std::set<int> held_;  // keys whose press was taken here: their release is too
};

// Paints the part `region` (widget coordinates) of a widget that shows `image` at
// `factor`, nearest neighbour, factor x factor widget pixels per image pixel; what lies
// past the image gets `background`. Returns the image pixels painted.
std::vector<Rect> DrawScaledImage(QPainter& p, const QImage& image, const QRegion& region, int factor,
                                  const QColor& background);

// A widget rectangle at factor covering a surface rectangle.
QRect ScaledRect(const Rect& r, int factor);

// Scales a dialog to factor: a fixed-size dialog laid out by hand gets its size and its
// children's geometry multiplied; every font set on it or its children grows by factor;
// a picture label's picture is enlarged with nearest-neighbour pixels.
void ScaleDialog(QWidget& dialog, int factor);

}  // namespace qx
