#include "game/window/QtHost.h"

#include "game/dialogs/frmConfg.h"
#include "game/dialogs/frmStage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QBitmap>
#include <QtGui/QRegion>
#include <QtWidgets/QMessageBox>



namespace qx::game_window {

namespace {

QCursor MakeBlankCursor() {
    // 32 x 32, every pixel transparent, hot spot at the corner.
    QBitmap image(32, 32);
    image.fill(Qt::color0);
    QBitmap mask(32, 32);
    mask.fill(Qt::color0);
    return QCursor(image, mask, 0, 0);
}

}  // namespace

QtHost::QtHost(frmMain& form, World& world, PictureReader& pictures)
    : form_(form), world_(world), pictures_(pictures), blank_(MakeBlankCursor()) {}

QtHost::~QtHost() { form_.Clip().Release(); }

void QtHost::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtHost::WaitEvents() {
    // Nothing more comes for a window that is gone.
    if (!Closing()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void QtHost::Sleep(int ms) {
    // Only an event dispatch can close the window, and none runs while sleeping.
    if (ms > 0 && !Closing()) {
        QThread::msleep(static_cast<unsigned long>(ms));
    }
}

void QtHost::SetCaption(const std::string& text) {
    form_.setWindowTitle(QString::fromStdString(text));
}

void QtHost::Refresh(Surface& surface) {
    SurfaceView* view = nullptr;
    if (&surface == &world_.Surf.AREA) {
        view = form_.AREA();
    } else if (&surface == &world_.Surf.ScoreBord) {
        view = form_.ScoreBord();
    } else {
        return;  // hidden surfaces are never shown
    }
    QRegion region;
    for (const Rect& r : surface.TakeDrawn()) {
        if (!r.Empty()) {
            region += QRect(r.X, r.Y, r.W, r.H);
        }
    }
    if (!region.isEmpty()) {
        // At once, not at the next event dispatch: the row-by-row reveal must be seen.
        view->repaint(region);
    }
}

void QtHost::SetCursorPos(int fieldX, int fieldY) {
    QCursor::setPos(form_.AREA()->mapToGlobal(QPoint(fieldX, fieldY)));
}

void QtHost::ClipCursor(const Rect* field) {
    if (!field || field->Empty()) {
        form_.Clip().Release();
        return;
    }
    const QPoint topLeft = form_.AREA()->mapTo(&form_, QPoint(field->X, field->Y));
    form_.Clip().Confine(QRect(topLeft, QSize(field->W, field->H)));
}

void QtHost::SetFieldPointer(bool blank) {
    if (blank) {
        form_.AREA()->setCursor(blank_);
    } else {
        form_.AREA()->setCursor(Qt::ArrowCursor);
    }
}

template <class Dialog>
void QtHost::RunModal(Dialog& dialog) {
    // A confined pointer could not reach the dialog's buttons; confinement comes back after.
    form_.Clip().Suspend();
    // Keys go to the dialog at once, also where no window manager hands it the focus.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.activateWindow(); });
    dialog.exec();
    if (!Closing()) {
        form_.Clip().Retry();
    }
}

void QtHost::ShowStageDialog() {
    frmStage dialog(world_, &form_);
    RunModal(dialog);
}

void QtHost::ShowConfigDialog() {
    frmConfg dialog(world_, pictures_, &form_);
    RunModal(dialog);
}

void QtHost::MessageBox(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok, &form_);
    RunModal(box);
}

void QtHost::Close() { form_.close(); }

}  // namespace qx::game_window
