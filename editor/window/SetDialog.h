#pragma once
// "セット設定": the set's name, its sheet picture, and a page per kind of sprite (block
// types, items, balls, bars, tiles), with rectangles picked on the sheet and previews drawn
// as the game draws (mask, then image). Every edit is checked by the loader at once; "OK"
// stays off while it refuses something.

#include "editor/SetProperties.h"
#include "game/render/SheetPicture.h"
#include "game/render/Surface.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QTimer;

namespace qx::editor_window {

// The sheet, zoomed without smoothing; a drag picks a rectangle snapped to the grid.
class SheetPicker : public QWidget {
public:
    explicit SheetPicker(QWidget* parent);
    void SetSheet(const QImage& sheet);
    void SetZoom(int zoom);
    void SetGrid(int grid) { grid_ = grid; }
    // Rectangles shown over the sheet (sheet pixels), each with its colour.
    void SetMarks(std::vector<std::pair<QRect, QColor>> marks);
    std::function<void(QRect)> onPicked;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint SheetPoint(QPoint widget, bool roundUp) const;
    QImage sheet_;
    int zoom_ = 2;
    int grid_ = 8;
    bool dragging_ = false;
    QPoint from_, to_;
    std::vector<std::pair<QRect, QColor>> marks_;
};

class SetDialog : public QDialog {
public:
    SetDialog(SetForm& form, const std::string& stagePath, const Surface& noDataSheet, PictureReader& reader,
              QWidget* parent);
    // The problems shown now (empty: "OK" is on).
    const std::vector<std::string>& Problems() const { return problems_; }
    void accept() override;
    // Checks now rather than after the typing pause.
    void Revalidate();

    class Page;
    // Page i's field of a column and its sheet picker (pages: block types, items, balls, bars,
    // border tiles, floor tiles); null when there is none.
    QLineEdit* Field(int page, int column);
    SheetPicker* Picker(int page);
    QLineEdit* NameField() { return name_; }

private:
    void LoadSheet();
    void Changed();
    void ChooseSheet();
    SetForm Collect() const;

    SetForm& form_;
    SetForm work_;
    std::string path_;
    const Surface& noData_;
    PictureReader& reader_;
    Surface sheet_;
    QImage sheetImage_;
    QLineEdit* name_ = nullptr;
    QLineEdit* image_ = nullptr;
    QLabel* problemText_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QTimer* checkTimer_ = nullptr;
    std::vector<Page*> pages_;
    std::vector<SpriteRowText> items_, balls_, bars_, bl_, bg_;
    std::vector<std::string> problems_;
};

}  // namespace qx::editor_window
