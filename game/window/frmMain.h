#pragma once
// The game's main window: the play field AREA, the Logo and the ScoreBord, with the hidden
// surfaces living in the world. It only turns Qt events into the game's handlers.

#include "game/play/Game.h"
#include "game/render/PixelMap.h"
#include "game/render/qt/WindowScale.h"
#include "game/window/PointerClip.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <set>

class QLabel;

namespace qx::game_window {

// The handlers the window calls; the game's, or a recorder in tests.
class FormEvents {
public:
    virtual ~FormEvents() = default;
    virtual void AREA_Click() = 0;
    virtual void AREA_MouseMove(int16_t button, int16_t shift, float x, float y) = 0;
    virtual void ScoreBord_MouseDown(int16_t button, int16_t shift, float x, float y) = 0;
    virtual void Form_KeyDown(int16_t keyCode, int16_t shift) = 0;
    virtual void Form_Keyup(int16_t keyCode, int16_t shift) = 0;
    virtual void Form_QueryUnload() = 0;
    virtual void Form_Deactivate() = 0;
};

class GameFormEvents final : public FormEvents {
public:
    explicit GameFormEvents(Game& game) : game_(game) {}
    void AREA_Click() override { game_.AREA_Click(); }
    void AREA_MouseMove(int16_t b, int16_t s, float x, float y) override { game_.AREA_MouseMove(b, s, x, y); }
    void ScoreBord_MouseDown(int16_t b, int16_t s, float x, float y) override
    {
        game_.ScoreBord_MouseDown(b, s, x, y);
    }
    void Form_KeyDown(int16_t k, int16_t s) override { game_.Form_KeyDown(k, s); }
    void Form_Keyup(int16_t k, int16_t s) override { game_.Form_Keyup(k, s); }
    void Form_QueryUnload() override { game_.Form_QueryUnload(); }
    void Form_Deactivate() override { game_.Form_Deactivate(); }

private:
    Game& game_;
};

// A visible picture surface: paints the parts asked for straight from the surface's pixels,
// factor x factor screen pixels per surface pixel, and remembers what it showed.
class SurfaceView : public QWidget {
public:
    SurfaceView(const Surface& surface, QColor background, QWidget* parent);

    void SetFactor(int factor) { factor_ = factor; }
    int Factor() const { return factor_; }
    // What this view last painted of its surface (presenting skips what did not change).
    const ShownPixels& Shown() const { return shown_; }

    std::function<void(QMouseEvent*)> OnPress, OnRelease, OnDoubleClick, OnMove;

    // Everything painted since the last ResetPainted (for checks of what a present sends).
    const QRegion& Painted() const { return painted_; }
    void ResetPainted() { painted_ = QRegion(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const Surface& surface_;
    QColor background_;
    QRegion painted_;
    ShownPixels shown_;
    int factor_ = 1;
};

class frmMain : public QWidget {
public:
    // Loads the digit strip, the board picture and the built-in sheet into world.Surf.
    frmMain(World& world, PictureReader& pictures, QWidget* parent = nullptr);
    ~frmMain() override;

    // Where events go; nullptr drops them.
    void SetEvents(FormEvents* events) { events_ = events; }
    // True once the window began to close; every loop of the game ends then.
    bool Closing() const { return closing_; }

    SurfaceView* AREA() const { return area_; }
    SurfaceView* ScoreBord() const { return board_; }
    QLabel* Logo() const { return logo_; }
    PointerClip& Clip() { return clip_; }
    World& world() { return world_; }
    // The factor, full screen and the mapping between screen and logical pixels.
    WindowScale& Scale() { return scale_; }

    // Logical window pixels of the play field's top-left corner and the board's.
    static constexpr QPoint kFieldOrigin{8, 8};
    static constexpr QPoint kBoardOrigin{496, 104};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void LoadPicture(const char* resource, Surface& target);
    void Layout();
    void AreaPress(QMouseEvent* e);
    void AreaRelease(QMouseEvent* e);
    void AreaMove(QMouseEvent* e);
    void BoardPress(QMouseEvent* e);

    World& world_;
    PictureReader& pictures_;
    FormEvents* events_ = nullptr;
    SurfaceView* area_ = nullptr;
    SurfaceView* board_ = nullptr;
    QLabel* logo_ = nullptr;
    PointerClip clip_;
    WindowScale scale_;
    QPixmap logoPicture_;
    bool scaleLoaded_ = false;
    bool closing_ = false;
    bool areaArmed_ = false;  // the left button went down on AREA as a single click
    // Keys whose press reached this window and whose release has not come yet: a release
    // that ends a press made in a dialog or message box is that window's, not the game's.
    std::set<int> keysDown_;
};

}  // namespace qx::game_window
