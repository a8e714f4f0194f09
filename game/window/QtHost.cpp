#include "game/window/QtHost.h"

#include "game/dialogs/frmConfg.h"
#include "game/dialogs/frmStage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <QtGui/QBitmap>
#include <QtGui/QRegion>
#include <QtWidgets/QMessageBox>

namespace qx::game_window {

namespace {

QCursor MakeBlankCursor()
{
    // 32 x 32, every pixel transparent, hot spot at the corner.
    QBitmap image(32, 32);
    image.fill(Qt::color0);
    QBitmap mask(32, 32);
    mask.fill(Qt::color0);
    return QCursor(image, mask, 0, 0);
}

}  // namespace

QtHost::QtHost(frmMain& form, World& world, PictureReader& pictures)
    : form_(form), world_(world), pictures_(pictures), blank_(MakeBlankCursor())
{
}

QtHost::~QtHost() { form_.Clip().Release(); }

void QtHost::DoEvents()
{
    Present();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtHost::WaitEvents()
{
    Present();
    // Nothing more comes for a window that is gone.
    if (!Closing()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void QtHost::Sleep(int ms)
{
    // The frame is seen while the game sleeps.
    Present();
    if (ms <= 0 || Closing()) {
        return;
    }
    // Wait on the event queue, not blind: a close request or Esc during a long frame delay
    // ends the wait at once. Events that arrive meanwhile are handled as the frame's
    // dispatch would handle them; the timer only wakes the wait at the time limit.
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(ms);
    while (!Closing() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void QtHost::SetCaption(const std::string& text) { form_.setWindowTitle(QString::fromStdString(text)); }

void QtHost::Refresh(Surface& surface)
{
    SurfaceView* view = nullptr;
    if (&surface == &world_.Surf.AREA) {
        view = form_.AREA();
    } else if (&surface == &world_.Surf.ScoreBord) {
        view = form_.ScoreBord();
    } else {
        return;  // hidden surfaces are never shown
    }
    // Only what differs from what the view shows: the board's rows are redrawn every frame
    // with the same digits.
    for (const Rect& r : view->Shown().Changed(surface, surface.TakeDrawn())) {
        pending_ += ScaledRect(r, view->Factor()).translated(view->pos());
    }
    if (view == form_.AREA()) {
        // At once, not at the next event dispatch: the row-by-row reveal must be seen.
        Present();
    }
}

void QtHost::Present()
{
    if (pending_.isEmpty()) {
        return;
    }
    const QRegion region = pending_;
    pending_ = QRegion();
    if (!Closing()) {
        // Every view but the last is only marked; the last one's repaint then paints
        // everything marked and sends it to the screen in one pass: one repaint per
        // frame, not one per surface.
        SurfaceView* last = nullptr;
        QRegion lastPart;
        for (SurfaceView* v : {form_.ScoreBord(), form_.AREA()}) {
            const QRegion part = region.intersected(v->geometry()).translated(-v->pos());
            if (part.isEmpty()) {
                continue;
            }
            if (last) {
                last->update(lastPart);
            }
            last = v;
            lastPart = part;
        }
        if (last) {
            last->repaint(lastPart);
        }
    }
}

void QtHost::SetCursorPos(int fieldX, int fieldY)
{
    form_.Clip().Warp(
        form_.Scale().DevicePoint(fieldX + frmMain::kFieldOrigin.x(), fieldY + frmMain::kFieldOrigin.y()));
}

void QtHost::ClipCursor(const Rect* field)
{
    if (!field || field->Empty()) {
        form_.Clip().Release();
        return;
    }
    // Exactly the screen pixels that map into the field rectangle.
    const QPoint o = frmMain::kFieldOrigin;
    form_.Clip().Confine(
        form_.Scale().DeviceRect(Rect{field->X + o.x(), field->Y + o.y(), field->W, field->H}));
}

void QtHost::SetFieldPointer(bool blank)
{
    if (blank) {
        form_.AREA()->setCursor(blank_);
    } else {
        form_.AREA()->setCursor(Qt::ArrowCursor);
    }
}

template <class Dialog>
void QtHost::RunModal(Dialog& dialog)
{
    Present();
    ScaleDialog(dialog, form_.Scale().Factor());
    // A confined pointer could not reach the dialog's buttons; confinement comes back after.
    form_.Clip().Suspend();
    // Keys go to the dialog at once, also where no window manager hands it the focus.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.activateWindow(); });
    dialog.exec();
    if (!Closing()) {
        form_.Clip().Retry();
    }
}

void QtHost::ShowStageDialog()
{
    frmStage dialog(world_, &form_);
    RunModal(dialog);
}

void QtHost::ShowConfigDialog()
{
    frmConfg dialog(world_, pictures_, &form_);
    RunModal(dialog);
}

void QtHost::MessageBox(const std::string& title, const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok, &form_);
    RunModal(box);
}

void QtHost::Close()
{
    Present();
    form_.close();
}

}  // namespace qx::game_window
