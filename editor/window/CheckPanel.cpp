/*
 * Lists the editor's check results in a non-modal dialog. Update asks the editor for the lines,
 * keeps them in lines_ and shows one item per line, with the line's 1-based index stored as item
 * data. Activate reads that index back and asks the editor to go to the line's place. lines_
 * changes only in Update, so the panel shows the state of the last check.
 */
#include "editor/window/CheckPanel.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::editor_window {

CheckPanel::CheckPanel(MapEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    setWindowTitle(QStringLiteral("チェック"));
    setModal(false);
    resize(640, 240);
    list_ = new QListWidget(this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* again = buttons->addButton(QStringLiteral("再チェック"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    connect(again, &QPushButton::clicked, this, [this] { Update(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Activate(item); });
}

void CheckPanel::Update()
{
    lines_ = editor_.CheckOpenFile();
    list_->clear();
    if (editor_.FilePath.empty()) {
        list_->addItem(QStringLiteral("ファイルが開かれていません。"));
    } else if (lines_.empty()) {
        list_->addItem(QStringLiteral("問題はありません。"));
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(lines_[i].Text), list_);
        // The index is stored one higher so that the placeholder items, which carry no data and
        // read as 0, are ignored by Activate.
        item->setData(Qt::UserRole, static_cast<int>(i) + 1);
    }
    setWindowTitle(QStringLiteral("チェック: %1 件").arg(lines_.size()));
}

void CheckPanel::Activate(QListWidgetItem* item)
{
    const int n = item ? item->data(Qt::UserRole).toInt() : 0;
    if (n <= 0 || n > static_cast<int>(lines_.size())) return;
    editor_.GoToProblem(lines_[static_cast<size_t>(n - 1)].Place);
}

}  // namespace qx::editor_window
