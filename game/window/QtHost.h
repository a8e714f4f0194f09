#pragma once
// The Host on a Qt main window: event dispatch, sleep, caption, presenting surfaces,
// pointer warp and confinement, the modal dialogs and the message box.

#include "game/play/Host.h"
#include "game/render/SheetPicture.h"
#include "game/window/frmMain.h"

#include <QtGui/QCursor>
#include <QtGui/QRegion>

namespace qx::game_window {

class QtHost final : public Host {
public:
    QtHost(frmMain& form, World& world, PictureReader& pictures);
    ~QtHost() override;

    void DoEvents() override;
    void WaitEvents() override;
    void Sleep(int ms) override;
    bool Closing() const override { return form_.Closing(); }
    void SetCaption(const std::string& text) override;
    // Presents what was drawn on AREA or ScoreBord since last time and differs from what
    // the view shows. The board's rectangles wait for the field's: a frame draws the board,
    // then the field, and is presented in one repaint. Anything still waiting goes out
    // before events are dispatched, a sleep, or a dialog.
    void Refresh(Surface& surface) override;
    // Presents what waits, in one repaint.
    void Present();
    void SetCursorPos(int fieldX, int fieldY) override;
    void ClipCursor(const Rect* field) override;
    void SetFieldPointer(bool blank) override;
    void ShowStageDialog() override;
    void ShowConfigDialog() override;
    void MessageBox(const std::string& title, const std::string& text) override;
    void Close() override;

private:
    template <class Dialog>
    void RunModal(Dialog& dialog);

    frmMain& form_;
    World& world_;
    PictureReader& pictures_;
    QCursor blank_;
    QRegion pending_;  // window coordinates
};

}  // namespace qx::game_window
