#include "game/dialogs/frmStage.h"

#include "assets/Assets.h"
#include "game/dialogs/DialogLook.h"

#include <QIcon>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace qx {

frmStage::frmStage(World& world, QWidget* parent) : QDialog(parent), w_(world)
{
    InitAssets();
    setModal(true);
    setWindowTitle(QStringLiteral("ステージ選択"));
    setWindowIcon(QIcon(QString::fromLatin1(kIconImage)));
    setFixedSize(273, 229);
    setFont(DialogFont());

    lst_ = new QListWidget(this);
    lst_->setGeometry(8, 8, 257, 184);
    btn_ = new QPushButton(QStringLiteral("閉じる"), this);
    btn_->setGeometry(192, 200, 73, 25);

    FillScreenList();
    // A single click picks the stage at once; Enter on the current row does the same for
    // the keyboard. Arrow keys only move the highlight.
    connect(lst_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { LST_Click(lst_->row(item)); });
    connect(lst_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { LST_Click(lst_->row(item)); });
    connect(btn_, &QPushButton::clicked, this, [this] { BTN_Click(); });
}

void frmStage::FillScreenList()
{
    lst_->clear();
    // Never offer a stage the loaded set does not have (a record kept from a longer file
    // of the same name), nor one past the model's bounds.
    const int last =
        std::min({static_cast<int>(w_.Set.ClearRecord), static_cast<int>(w_.Model.ScreenCount), kScreenMax});
    for (int i = 0; i <= last; ++i)
        lst_->addItem(QString::fromStdString(w_.Model.ScreenNames[static_cast<size_t>(i)]));
}

void frmStage::LST_Click(int row)
{
    if (!ValidScreen(row) || row >= lst_->count()) return;
    w_.Model.CurScreen = static_cast<int16_t>(row);
    accept();
}

void frmStage::BTN_Click()
{
    w_.Model.CurScreen = 0;
    accept();
}

}  // namespace qx
