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

namespace qx::game_window {

namespace {

constexpr QColor kBoardBackground(128, 128, 255);

float FieldCoord(qreal v) { return static_cast<float>(v); }

}  // namespace

SurfaceView::SurfaceView(const Surface& surface, QColor background, QWidget* parent)
    : QWidget(parent), surface_(surface), background_(background) {
    // Every pixel comes from the surface: no background fill before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SurfaceView::paintEvent(QPaintEvent* event) {
    painted_ += event->region();
    QPainter p(this);
    const QRect own(0, 0, surface_.Width(), surface_.Height());
    if (own.isEmpty() || !surface_.Bits()) {
        p.fillRect(event->rect(), background_);
        return;
    }
    // A view of the pixels, not a copy: a const buffer keeps QImage from ever detaching.
    const QImage image(reinterpret_cast<const uchar*>(surface_.Bits()), surface_.Width(),
                       surface_.Height(), surface_.Width() * 4, QImage::Format_RGB32);
    for (const QRect& r : event->region()) {
        const QRect inside = r.intersected(own);
        if (!inside.isEmpty()) {
            p.drawImage(inside.topLeft(), image, inside);
        }
        // A surface smaller than its control (an odd picture) leaves the rest in the
        // control's background colour.
        for (const QRect& rest : QRegion(r).subtracted(QRegion(own))) {
            p.fillRect(rest, background_);
        }
    }
}

void SurfaceView::mousePressEvent(QMouseEvent* event) {
    if (OnPress) OnPress(event);
}
void SurfaceView::mouseReleaseEvent(QMouseEvent* event) {
    if (OnRelease) OnRelease(event);
}
void SurfaceView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDoubleClick) OnDoubleClick(event);
}
void SurfaceView::mouseMoveEvent(QMouseEvent* event) {
    if (OnMove) OnMove(event);
}

frmMain::frmMain(World& world, PictureReader& pictures, QWidget* parent)
    : QWidget(parent), world_(world), pictures_(pictures), clip_(*this) {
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
    logo_->setPixmap(QPixmap(QString::fromUtf8(kLogoImage)));

    board_ = new SurfaceView(s.ScoreBord, kBoardBackground, this);
    board_->setObjectName("ScoreBord");
    board_->setGeometry(496, 104, 137, 345);
    board_->OnPress = [this](QMouseEvent* e) { BoardPress(e); };

    // Keys reach the game whichever child has the focus: take each key at its window,
    // before any widget sees it.
    qApp->installEventFilter(this);
}

frmMain::~frmMain() { qApp->removeEventFilter(this); }

void frmMain::LoadPicture(const char* resource, Surface& target) {
    int number = 0;
    std::string text;
    // The pictures are built in; a failure leaves the surface in its background colour.
    pictures_.Read(resource, target, number, text);
}

void frmMain::AreaPress(QMouseEvent* e) {
    areaArmed_ = e->button() == Qt::LeftButton;
}

void frmMain::AreaRelease(QMouseEvent* e) {
    // A click as the system knows it: the left button went down on the field and came up
    // over it. Disarm first, the handler may run the whole game loop.
    const bool click = areaArmed_ && e->button() == Qt::LeftButton &&
                       area_->rect().contains(e->position().toPoint());
    areaArmed_ = false;
    if (click && events_ && !closing_) {
        events_->AREA_Click();
    }
}

void frmMain::AreaMove(QMouseEvent* e) {
    if (events_ && !closing_) {
        events_->AREA_MouseMove(ButtonsFromQt(e->buttons()), ShiftStateFromQt(e->modifiers()),
                                FieldCoord(e->position().x()), FieldCoord(e->position().y()));
    }
}

void frmMain::BoardPress(QMouseEvent* e) {
    if (events_ && !closing_) {
        events_->ScoreBord_MouseDown(ButtonsFromQt(e->button()), ShiftStateFromQt(e->modifiers()),
                                     FieldCoord(e->position().x()), FieldCoord(e->position().y()));
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only the copy sent to this window: one per key, and none from the dialogs.
    if (watched != windowHandle() || watched == nullptr) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        // Holding a key repeats release+press pairs; only the final release counts.
        if (!press && k->isAutoRepeat()) {
            return false;
        }
        const int16_t vk = VirtualKeyFromQt(k->key(), k->modifiers(), k->nativeVirtualKey());
        if (vk == 0 || !events_ || closing_) {
            return false;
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

void frmMain::closeEvent(QCloseEvent* event) {
    if (!closing_ && events_) {
        events_->Form_QueryUnload();
    }
    // Every frame loop tests this and ends, so the program ends with the window.
    closing_ = true;
    clip_.Release();
    event->accept();
}

void frmMain::changeEvent(QEvent* event) {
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

void frmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    clip_.Retry();
}

void frmMain::hideEvent(QHideEvent* event) {
    // The X server ends the grab when its window is unmapped.
    clip_.Suspend();
    QWidget::hideEvent(event);
}

}  // namespace qx::game_window
