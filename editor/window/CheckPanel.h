#pragma once
// The check panel: the problems `qxstage check` reports for the open file, one per line.
// Activating a line shows its screen with the cursor on its cell.

#include "editor/MapEditor.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace qx::editor_window {

class CheckPanel : public QDialog {
public:
    CheckPanel(MapEditor& editor, QWidget* parent);
    // Checks the open file again and lists what it finds.
    void Update();
    QListWidget* List() { return list_; }

private:
    void Activate(QListWidgetItem* item);

    MapEditor& editor_;
    QListWidget* list_ = nullptr;
    std::vector<MapEditor::CheckLine> lines_;
};

}  // namespace qx::editor_window
