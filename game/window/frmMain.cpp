#include "game/window/frmMain.h"

#include "assets/Assets.h"
#include "game/render/qt/KeyMap.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QWindow>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace qx::game_window {

namespace {

constexpr QColor kBoardBackground(128, 128, 255);

// A point of the logical window, relative to a part of it.
float Coord(int logical, int origin) { return static_cast<float>(logical - origin); }

}  // namespace

SurfaceView::SurfaceView(const Surface& surface, QColor background, QWidget* parent)
    : QWidget(parent), surface_(surface), background_(background)
{
    // Every pixel comes from the surface: no background fill before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SurfaceView::paintEvent(QPaintEvent* event)
{
    painted_ += event->region();
    QPainter p(this);
    if (surface_.Width() <= 0 || surface_.Height() <= 0 || !surface_.Bits()) {
        p.fillRect(event->rect(), background_);
        return;
    }
    // A view of the pixels, not a copy: a const buffer keeps QImage from ever detaching.
    const QImage image(reinterpret_cast<const uchar*>(surface_.Bits()), surface_.Width(), surface_.Height(),
                       surface_.Width() * 4, QImage::Format_RGB32);
    for (const Rect& r : DrawScaledImage(p, image, event->region(), factor_, background_)) {
        shown_.Shown(surface_, r);
    }
}

void SurfaceView::mousePressEvent(QMouseEvent* event)
{
    if (OnPress) OnPress(event);
}
void SurfaceView::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnRelease) OnRelease(event);
}
void SurfaceView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnDoubleClick) OnDoubleClick(event);
}
void SurfaceView::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMove) OnMove(event);
}

frmMain::frmMain(World& world, PictureReader& pictures, QWidget* parent)
    : QWidget(parent), world_(world), pictures_(pictures), clip_(*this), scale_(*this)
{
    InitAssets();
    setObjectName("frmMain");
    setWindowTitle(QStringLiteral("Quarrix"));
    setWindowIcon(QIcon(QString::fromUtf8(kIconImage)));
    setFixedSize(640, 453);

    GameSurfaces& s = world_.Surf;
    s.Number.Fill(0x8080FF);
    s.ScoreBord.Fill(0x8080FF);
    LoadPicture(kNumberImage, s.Number);
    LoadPicture(kScoreBoardImage, s.ScoreBord);
    LoadPicture(kSheetImage, s.pic);
    s.AREA.Fill(palette().color(QPalette::Window).rgb() & 0xFFFFFF);
    s.AREA.TakeDrawn();
    s.ScoreBord.TakeDrawn();

    area_ = new SurfaceView(s.AREA, palette().color(QPalette::Window), this);
    area_->setObjectName("AREA");
    area_->setGeometry(8, 8, kFieldWidth, kFieldHeight);
    area_->setMouseTracking(true);
    area_->OnPress = [this](QMouseEvent* e) { AreaPress(e); };
    area_->OnDoubleClick = [this](QMouseEvent*) {
        // KEEP: the second press of a double click is a double click, not a click, so
        // a quick pause-and-resume only pauses.
        areaArmed_ = false;
    };
    area_->OnRelease = [this](QMouseEvent* e) { AreaRelease(e); };
    area_->OnMove = [this](QMouseEvent* e) { AreaMove(e); };

    logo_ = new QLabel(this);
    logo_->setObjectName("Logo");
    logo_->setGeometry(496, 8, 137, 87);
    logo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logoPicture_ = QPixmap(QString::fromUtf8(kLogoImage));
    logo_->setPixmap(logoPicture_);

    board_ = new SurfaceView(s.ScoreBord, kBoardBackground, this);
    board_->setObjectName("ScoreBord");
    board_->setGeometry(496, 104, 137, 345);
    board_->OnPress = [this](QMouseEvent* e) { BoardPress(e); };
    // The right button on the field and the board is the game's; elsewhere it opens the
    // display menu.
    area_->setContextMenuPolicy(Qt::PreventContextMenu);
    board_->setContextMenuPolicy(Qt::PreventContextMenu);

    // Changing the size while playing pauses exactly as a click does: the grab is let go
    // before its rectangle goes stale.
    scale_.BeforeChange = [this] {
        if (events_ && !closing_) events_->Form_Deactivate();
        clip_.Release();
    };
    scale_.AfterChange = [this] { Layout(); };

    // Keys reach the game whichever child has the focus: take each key at its window,
    // before any widget sees it.
    qApp->installEventFilter(this);
}

frmMain::~frmMain() { qApp->removeEventFilter(this); }

void frmMain::Layout()
{
    const int f = scale_.Factor();
    area_->SetFactor(f);
    board_->SetFactor(f);
    area_->setGeometry(scale_.ToWidget(QRect(kFieldOrigin, QSize(480, 440))));
    board_->setGeometry(scale_.ToWidget(QRect(kBoardOrigin, QSize(137, 345))));
    logo_->setGeometry(scale_.ToWidget(QRect(496, 8, 137, 87)));
    // The picture at the screen's own resolution, enlarged pixel by pixel here: left to the
    // label, a device pixel ratio above 1 would smooth it.
    const qreal ratio = devicePixelRatioF();
    const QSize device = (QSizeF(logoPicture_.size()) * f * ratio).toSize();
    QPixmap logo = device == logoPicture_.size()
                       ? logoPicture_
                       : logoPicture_.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    logo.setDevicePixelRatio(ratio);
    logo_->setPixmap(logo);
    update();
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scale_.Resized();
}

void frmMain::paintEvent(QPaintEvent* event)
{
    // Full screen: black around the logical window, which keeps its own background.
    if (!scale_.FullScreen()) {
        return;
    }
    QPainter p(this);
    const QRect inside = scale_.ToWidget(QRect(0, 0, kLogicalWidth, kLogicalHeight));
    for (const QRect& r : event->region().subtracted(QRegion(inside))) {
        p.fillRect(r, Qt::black);
    }
}

void frmMain::contextMenuEvent(QContextMenuEvent* event)
{
    if (closing_) {
        return;
    }
    QMenu menu(this);
    scale_.FillMenu(menu);
    menu.exec(event->globalPos());
}

void frmMain::LoadPicture(const char* resource, Surface& target)
{
    int number = 0;
    std::string text;
    // The pictures are built in; a failure leaves the surface in its background colour.
    pictures_.Read(resource, target, number, text);
}

void frmMain::AreaPress(QMouseEvent* e) { areaArmed_ = e->button() == Qt::LeftButton; }

void frmMain::AreaRelease(QMouseEvent* e)
{
    // A click as the system knows it: the left button went down on the field and came up
    // over it. Disarm first, the handler may run the whole game loop.
    const bool click =
        areaArmed_ && e->button() == Qt::LeftButton && area_->rect().contains(e->position().toPoint());
    areaArmed_ = false;
    if (click && events_ && !closing_) {
        events_->AREA_Click();
    }
}

void frmMain::AreaMove(QMouseEvent* e)
{
    if (events_ && !closing_) {
        // The logical pixel under the screen pixel, whatever the factor and device ratio.
        const QPoint p = scale_.LogicalPoint(*area_, *e);
        events_->AREA_MouseMove(ButtonsFromQt(e->buttons()), ShiftStateFromQt(e->modifiers()),
                                Coord(p.x(), kFieldOrigin.x()), Coord(p.y(), kFieldOrigin.y()));
    }
}

void frmMain::BoardPress(QMouseEvent* e)
{
    if (events_ && !closing_) {
        const QPoint p = scale_.LogicalPoint(*board_, *e);
        events_->ScoreBord_MouseDown(ButtonsFromQt(e->button()), ShiftStateFromQt(e->modifiers()),
                                     Coord(p.x(), kBoardOrigin.x()), Coord(p.y(), kBoardOrigin.y()));
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Only the copy sent to this window: one per key, and none from the dialogs.
    if (watched != windowHandle() || watched == nullptr) {
        return false;
    }
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            // The display keys (size, full screen) never reach the game.
            if (!closing_ && scale_.HandleKey(*k)) {
                return true;
            }
            const bool press = event->type() == QEvent::KeyPress;
            // Holding a key repeats release+press pairs; only the final release counts.
            if (!press && k->isAutoRepeat()) {
                return false;
            }
            const int16_t vk = VirtualKeyFromQt(k->key(), k->modifiers(), k->nativeVirtualKey());
            if (vk == 0 || !events_ || closing_) {
                return false;
            }
            // The physical key where the system names it: NumLock may change what the keypad
            // key means between its press and its release.
            const int physical = k->nativeScanCode() != 0 ? static_cast<int>(k->nativeScanCode()) : -vk;
            if (!press && keysDown_.erase(physical) == 0) {
                return false;
            }
            if (press) {
                keysDown_.insert(physical);
            }
            const int16_t shift = ShiftStateFromQt(k->modifiers());
            if (press) {
                events_->Form_KeyDown(vk, shift);
            } else {
                events_->Form_Keyup(vk, shift);
            }
            return false;
        }
        case QEvent::Expose:
            // The X server ends the grab when the window is unmapped (minimised, hidden from
            // outside); a grab wanted meanwhile, or before the window was first mapped, is
            // taken once it is viewable again.
            if (closing_) {
                return false;
            }
            if (windowHandle()->isExposed()) {
                clip_.Retry();
            } else {
                clip_.Suspend();
            }
            return false;
        default:
            return false;
    }
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (!closing_ && events_) {
        events_->Form_QueryUnload();
    }
    // Every frame loop tests this and ends, so the program ends with the window.
    closing_ = true;
    clip_.Release();
    event->accept();
}

void frmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !closing_) {
        if (isActiveWindow()) {
            clip_.Retry();
        } else {
            // Never keep the pointer trapped in a window that is not in front.
            clip_.Suspend();
            if (events_) {
                events_->Form_Deactivate();
            }
        }
    } else if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        clip_.Suspend();
    }
    QWidget::changeEvent(event);
}

void frmMain::showEvent(QShowEvent* event)
{
    // The factor comes from the settings the game read at start-up, before the window is
    // first mapped, so it opens at its size.
    if (!scaleLoaded_) {
        scaleLoaded_ = true;
        scale_.Load(world_.Set.IniFile);
    }
    QWidget::showEvent(event);
    clip_.Retry();
}

void frmMain::hideEvent(QHideEvent* event)
{
    // The X server ends the grab when its window is unmapped.
    clip_.Suspend();
    QWidget::hideEvent(event);
}

}  // namespace qx::game_window
