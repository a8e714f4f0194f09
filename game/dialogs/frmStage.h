#pragma once
// The stage selection dialog: the stages of the loaded set up to the highest one cleared.

#include "game/play/Game.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace qx {

// Modal. A click on row i sets CurScreen = i and closes; "閉じる" sets CurScreen = 0 and
// closes; the close box leaves CurScreen as it was.
class frmStage : public QDialog {
    Q_OBJECT
public:
    explicit frmStage(World& world, QWidget* parent = nullptr);

    QListWidget* LST() const { return lst_; }
    QPushButton* BTN() const { return btn_; }

private:
    void FillScreenList();
    void LST_Click(int row);
    void BTN_Click();

    World& w_;
    QListWidget* lst_ = nullptr;
    QPushButton* btn_ = nullptr;
};

}  // namespace qx
