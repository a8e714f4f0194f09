/*
 * Edits a stage set's properties as text and checks them before the caller sees them. The dialog
 * works on a copy of the form: fixed arrays and tile pairs become growable 12-column row vectors.
 * Each Page edits one such vector in place, draws a preview from the loaded sheet and lets a drag
 * on its SheetPicker fill position and size columns. Every edit ends in Changed, which disables OK
 * and restarts a 150 ms one-shot timer; Revalidate then collects the form and runs the name and
 * form checks. Only accept, after a final check, writes the collected form back.
 */
#include "editor/window/SetDialog.h"

#include "common/Func.h"
#include "editor/MapEditor.h"
#include "game/render/Draw.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace qx::editor_window {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Wraps the surface's pixels as rows of Width * 4 bytes of 32-bit RGB, so it relies on Bits()
// holding the pixels without row padding.
QImage ImageOf(const Surface& s)
{
    // A copy: the surface may be replaced while the image is shown.
    return QImage(reinterpret_cast<const uchar*>(s.Bits()), s.Width(), s.Height(), s.Width() * 4,
                  QImage::Format_RGB32)
        .copy();
}

// Reads a column as the loader would. Text that does not fit 16 bits gives 0, so previews and
// marks still draw while a field holds a bad value.
int16_t Column(const SpriteRowText& row, int c)
{
    int16_t v = 0;
    return ColumnValue(row[static_cast<size_t>(c)], v) ? v : 0;
}

SpriteDef DefOf(const SpriteRowText& r)
{
    SpriteDef d;
    // The 12 columns in file order: size, hit size, then the picture and mask positions of frame
    // 0, then those of frame 1.
    int16_t* f[12] = {&d.Width,    &d.Height,   &d.HitWidth, &d.HitHeight, &d.SrcX[0],  &d.SrcY[0],
                      &d.MaskX[0], &d.MaskY[0], &d.SrcX[1],  &d.SrcY[1],   &d.MaskX[1], &d.MaskY[1]};
    for (int i = 0; i < 12; ++i) *f[i] = Column(r, i);
    return d;
}

struct ColumnSpec {
    int Column;
    const char* Label;
};

// What a pick on the sheet sets: the columns of a position, and (on a drag) of the size.
struct PickTarget {
    const char* Label;
    // The Y column is taken as XColumn + 1, and the height column as SizeColumn + 1.
    int XColumn;
    int SizeColumn;  // -1: the size stays
    QColor Colour;
};

}  // namespace

// ---- SheetPicker ----

SheetPicker::SheetPicker(QWidget* parent) : QWidget(parent) { setMouseTracking(false); }

void SheetPicker::SetSheet(const QImage& sheet)
{
    sheet_ = sheet;
    // A fixed size equal to the zoomed sheet lets the surrounding scroll area scroll over it.
    setFixedSize(sizeHint());
    update();
}

void SheetPicker::SetZoom(int zoom)
{
    zoom_ = std::clamp(zoom, 1, 16);
    setFixedSize(sizeHint());
    update();
}

void SheetPicker::SetMarks(std::vector<std::pair<QRect, QColor>> marks)
{
    marks_ = std::move(marks);
    update();
}

QSize SheetPicker::sizeHint() const
{
    // At least 1 x 1, so an empty sheet still gives a valid widget size.
    return QSize(std::max(1, sheet_.width() * zoom_), std::max(1, sheet_.height() * zoom_));
}

void SheetPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.fillRect(rect(), Qt::darkGray);
    p.drawImage(QRect(0, 0, sheet_.width() * zoom_, sheet_.height() * zoom_), sheet_);
    if (zoom_ >= 4 && grid_ >= 4) {
        p.setPen(QColor(255, 255, 255, 60));
        for (int x = 0; x <= sheet_.width(); x += grid_) p.drawLine(x * zoom_, 0, x * zoom_, height());
        for (int y = 0; y <= sheet_.height(); y += grid_) p.drawLine(0, y * zoom_, width(), y * zoom_);
    }
    for (const auto& [r, colour] : marks_) {
        p.setPen(QPen(colour, 2));
        p.drawRect(QRect(r.x() * zoom_, r.y() * zoom_, r.width() * zoom_, r.height() * zoom_));
    }
    if (dragging_) {
        p.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
        // Normalized so that a drag up or to the left still draws a rectangle.
        const QRect r = QRect(from_, to_).normalized();
        p.drawRect(QRect(r.x() * zoom_, r.y() * zoom_, r.width() * zoom_, r.height() * zoom_));
    }
}

// Turns a widget point into a sheet pixel: divided by the zoom, clamped to the sheet, then snapped
// to the grid. A press snaps down and a move or release snaps up, so the rectangle takes in the
// cell under the pointer. At zoom 2 with grid 8, widget x 35 is sheet x 17, snapped down to 16 or
// up to 24; on a sheet 20 wide, the 24 is cut to 20.
QPoint SheetPicker::SheetPoint(QPoint w, bool roundUp) const
{
    auto snap = [&](int v, int limit) {
        v = std::clamp(v / zoom_, 0, limit);
        const int down = v / grid_ * grid_;
        return std::min(roundUp && down != v ? down + grid_ : down, limit);
    };
    return QPoint(snap(w.x(), sheet_.width()), snap(w.y(), sheet_.height()));
}

void SheetPicker::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    from_ = SheetPoint(e->position().toPoint(), false);
    to_ = from_;
    update();
}

void SheetPicker::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_) return;
    to_ = SheetPoint(e->position().toPoint(), true);
    update();
}

void SheetPicker::mouseReleaseEvent(QMouseEvent* e)
{
    if (!dragging_ || e->button() != Qt::LeftButton) return;
    dragging_ = false;
    to_ = SheetPoint(e->position().toPoint(), true);
    // Built from the smaller corner with absolute sizes, so the reported rectangle has
    // non-negative width and height whichever way the drag went.
    QRect r(QPoint(std::min(from_.x(), to_.x()), std::min(from_.y(), to_.y())),
            QSize(std::abs(to_.x() - from_.x()), std::abs(to_.y() - from_.y())));
    update();
    // onPicked may be left unset; the picker then only shows the drag.
    if (onPicked) onPicked(r);
}

// ---- one page: a list of rows, the fields of the chosen row, a preview and the picker ----

class SetDialog::Page : public QWidget {
public:
    // rows is the dialog's vector and is written in place. frames selects the kind of row: 0 for a
    // tile (fixed 16 x 16, position only), 1 for a one-frame sprite, or 2 for a two-frame sprite
    // whose preview alternates. When minRows equals maxRows, the add and remove buttons are not
    // made.
    Page(SetDialog& dialog, std::vector<SpriteRowText>& rows, std::vector<ColumnSpec> columns,
         std::vector<PickTarget> targets, int frames, int minRows, int maxRows,
         std::function<QString(int)> rowName)
        : QWidget(&dialog),
          dialog_(dialog),
          rows_(rows),
          columns_(std::move(columns)),
          targets_(std::move(targets)),
          frames_(frames),
          minRows_(minRows),
          maxRows_(maxRows),
          rowName_(std::move(rowName))
    {
        auto* top = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        list_ = new QListWidget(this);
        list_->setFixedWidth(210);
        left->addWidget(list_);
        if (minRows_ != maxRows_) {
            add_ = new QPushButton(QStringLiteral("追加"), this);
            remove_ = new QPushButton(QStringLiteral("最後を削除"), this);
            left->addWidget(add_);
            left->addWidget(remove_);
            connect(add_, &QPushButton::clicked, this, [this] { AddRow(); });
            connect(remove_, &QPushButton::clicked, this, [this] { RemoveRow(); });
        }
        top->addLayout(left);
        auto* fields = new QGridLayout;
        for (size_t i = 0; i < columns_.size(); ++i) {
            auto* edit = new QLineEdit(this);
            edit->setFixedWidth(70);
            const int c = columns_[i].Column;
            connect(edit, &QLineEdit::textEdited, this, [this, c](const QString& text) {
                if (Current() < 0) return;
                // The typed text goes straight into the row. Refresh(false) leaves the fields'
                // text alone so the edit being typed is not reset.
                rows_[static_cast<size_t>(Current())][static_cast<size_t>(c)] = text.toStdString();
                Refresh(false);
                dialog_.Changed();
            });
            // Fields run down columns of six: field i sits in grid row i % 6 with its label in
            // column i / 6 * 2, so the ninth field (i = 8) is in row 2 beside its label in column
            // 2.
            const int r = static_cast<int>(i) % 6, col = static_cast<int>(i) / 6 * 2;
            fields->addWidget(new QLabel(QString::fromUtf8(columns_[i].Label), this), r, col);
            fields->addWidget(edit, r, col + 1);
            edits_.push_back(edit);
        }
        auto* right = new QVBoxLayout;
        right->addLayout(fields);
        preview_ = new QLabel(this);
        preview_->setMinimumSize(160, 80);
        preview_->setAlignment(Qt::AlignCenter);
        auto* pickRow = new QHBoxLayout;
        pickRow->addWidget(new QLabel(QStringLiteral("シートで選ぶ:"), this));
        for (size_t i = 0; i < targets_.size(); ++i) {
            auto* b = new QRadioButton(QString::fromUtf8(targets_[i].Label), this);
            if (i == 0) b->setChecked(true);
            connect(b, &QRadioButton::toggled, this, [this, i](bool on) {
                if (on) target_ = static_cast<int>(i);
            });
            pickRow->addWidget(b);
        }
        pickRow->addStretch();
        auto* zoom = new QComboBox(this);
        for (int z : {1, 2, 3, 4, 6, 8}) zoom->addItem(QStringLiteral("%1倍").arg(z), z);
        zoom->setCurrentIndex(1);
        auto* grid = new QComboBox(this);
        for (int g : {1, 2, 4, 8, 16}) grid->addItem(QStringLiteral("グリッド %1").arg(g), g);
        // Index 4 is grid 16 for tile pages and index 3 is grid 8 for sprites. These combo boxes
        // are connected only further down, so this choice does not reach the picker; SetGrid sets
        // the same value directly.
        grid->setCurrentIndex(frames_ == 0 ? 4 : 3);
        pickRow->addWidget(zoom);
        pickRow->addWidget(grid);
        right->addWidget(preview_);
        top->addLayout(right);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addLayout(pickRow);
        picker_ = new SheetPicker(this);
        picker_->SetGrid(frames_ == 0 ? 16 : 8);
        auto* scroll = new QScrollArea(this);
        scroll->setWidget(picker_);
        scroll->setMinimumHeight(220);
        layout->addWidget(scroll, 1);
        connect(zoom, &QComboBox::currentIndexChanged, this,
                [this, zoom] { picker_->SetZoom(zoom->currentData().toInt()); });
        connect(grid, &QComboBox::currentIndexChanged, this,
                [this, grid] { picker_->SetGrid(grid->currentData().toInt()); });
        picker_->onPicked = [this](QRect r) { Picked(r); };
        connect(list_, &QListWidget::currentRowChanged, this, [this] { Refresh(true); });
        // Two-frame pages flip the previewed frame every 400 ms.
        if (frames_ == 2) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] {
                frame_ ^= 1;
                DrawPreview();
            });
            timer->start(400);
        }
        // Fill comes last because it refreshes the list, picker and preview made above.
        Fill();
    }

    void SheetChanged()
    {
        // Refresh(false) redraws the marks and preview over the new sheet without touching the
        // fields.
        picker_->SetSheet(dialog_.sheetImage_);
        Refresh(false);
    }
    SheetPicker* Picker() { return picker_; }
    QListWidget* List() { return list_; }
    // Looked up by file column, not by position; returns nullptr when this page does not show that
    // column.
    QLineEdit* Field(int column)
    {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].Column == column) return edits_[i];
        return nullptr;
    }

    // Row names depend on other rows (item chances): all are named again.
    void Fill()
    {
        const int keep = std::max(0, list_->currentRow());
        // Blocked so that clearing and refilling the list does not call Refresh(true) once per
        // change; the single Refresh below redraws everything.
        const QSignalBlocker block(list_);
        list_->clear();
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i) list_->addItem(rowName_(i));
        // With no rows this selects -1, leaving no current row and every field disabled.
        list_->setCurrentRow(std::min(keep, static_cast<int>(rows_.size()) - 1));
        Refresh(true);
    }

private:
    int Current() const
    {
        // Returns -1 both for no selection and for a list row past the end of rows_, as after a
        // removal before Fill has run.
        return list_->currentRow() < static_cast<int>(rows_.size()) ? list_->currentRow() : -1;
    }

    // With fields true, the edits' text is reloaded from the current row (for a new row or a
    // pick); with false, only their enabling is updated. Row names, the add and remove buttons,
    // the sheet marks and the preview are redone either way.
    void Refresh(bool fields)
    {
        const int row = Current();
        for (size_t i = 0; i < edits_.size(); ++i) {
            edits_[i]->setEnabled(row >= 0);
            if (fields)
                edits_[i]->setText(
                    row >= 0 ? Q(rows_[static_cast<size_t>(row)][static_cast<size_t>(columns_[i].Column)])
                             : QString());
        }
        if (add_) add_->setEnabled(static_cast<int>(rows_.size()) < maxRows_);
        if (remove_) remove_->setEnabled(static_cast<int>(rows_.size()) > minRows_);
        for (int i = 0; i < list_->count(); ++i) list_->item(i)->setText(rowName_(i));
        std::vector<std::pair<QRect, QColor>> marks;
        if (row >= 0) {
            const SpriteRowText& r = rows_[static_cast<size_t>(row)];
            for (const PickTarget& t : targets_) {
                // Tiles are marked as 16 x 16. A sprite's image and mask marks both use its width
                // and height columns; for example, a picture at (32, 0) with size 24 x 16 marks
                // that rectangle.
                const int w = frames_ == 0 ? 16 : Column(r, 0), h = frames_ == 0 ? 16 : Column(r, 1);
                marks.push_back({QRect(Column(r, t.XColumn), Column(r, t.XColumn + 1), w, h), t.Colour});
            }
        }
        picker_->SetMarks(std::move(marks));
        DrawPreview();
    }

    void DrawPreview()
    {
        const int row = Current();
        if (row < 0) {
            preview_->clear();
            return;
        }
        const SpriteRowText& r = rows_[static_cast<size_t>(row)];
        const Surface& sheet = dialog_.sheet_;
        Surface out;
        if (frames_ == 0) {
            // A tile is copied as it is onto a grey square, taken from its position columns.
            out = Surface(16, 16, 0x808080);
            BitBlt(out, 0, 0, 16, 16, sheet, Column(r, 0), Column(r, 1), Rop::SRCCOPY);
        } else {
            // The game's own draw: the mask ANDed, then the picture XORed, over a floor colour.
            const SpriteDef d = DefOf(r);
            // The size is clamped to 1..256 so a bad field cannot make an empty or huge surface;
            // the 4-pixel margin on each side shows the floor around the sprite.
            const int w = std::clamp<int>(d.Width, 1, 256), h = std::clamp<int>(d.Height, 1, 256);
            out = Surface(w + 8, h + 8, 0x306030);
            MaskedDraw(out, sheet, d, frames_ == 2 ? frame_ : 0, 4, 4);
        }
        const QImage img = ImageOf(out);
        // Scaled by a whole factor from 1 to 4 towards 160 pixels: a preview 24 pixels wide gets
        // 160 / 24 = 6, cut to 4, while one 72 wide gets 2.
        const int zoom = std::max(1, std::min(4, 160 / std::max(1, img.width())));
        preview_->setPixmap(
            QPixmap::fromImage(img.scaled(img.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }

    void Picked(QRect r)
    {
        const int row = Current();
        // target_ is the checked radio button. A pick with no row selected does nothing.
        if (row < 0 || target_ < 0 || target_ >= static_cast<int>(targets_.size())) return;
        SpriteRowText& cells = rows_[static_cast<size_t>(row)];
        const PickTarget& t = targets_[static_cast<size_t>(target_)];
        cells[static_cast<size_t>(t.XColumn)] = std::to_string(r.x());
        cells[static_cast<size_t>(t.XColumn + 1)] = std::to_string(r.y());
        // A drag sets the size too; a click keeps it.
        if (t.SizeColumn >= 0 && r.width() > 0 && r.height() > 0) {
            // Only image targets have a size column (column 0), so a mask or tile pick moves the
            // position and keeps the sprite's size.
            cells[static_cast<size_t>(t.SizeColumn)] = std::to_string(r.width());
            cells[static_cast<size_t>(t.SizeColumn + 1)] = std::to_string(r.height());
        }
        // Refresh(true) so the fields show the picked numbers.
        Refresh(true);
        dialog_.Changed();
    }

    void AddRow()
    {
        // Adding stops at maxRows. An empty page starts from a 16 x 16 size and hit size, zero
        // positions, and "1" in column 9, which the block page labels as durability.
        if (static_cast<int>(rows_.size()) >= maxRows_) return;
        // A new type starts as a copy of the last one (or of nothing).
        rows_.push_back(rows_.empty()
                            ? SpriteRowText{"16", "16", "16", "16", "0", "0", "0", "0", "0", "1", "0", "0"}
                            : rows_.back());
        // Among one-frame pages, only the block page shows more than ten columns.
        if (frames_ == 1 && columns_.size() > 10)
            rows_.back()[10] = "0";  // NextType: the new type keeps its type
        Fill();
        // Fill keeps the old selection, so the new last row is selected here.
        list_->setCurrentRow(static_cast<int>(rows_.size()) - 1);
        dialog_.Changed();
    }

    void RemoveRow()
    {
        if (static_cast<int>(rows_.size()) <= minRows_) return;
        // Only the last row goes, so the type numbers of the others do not change.
        rows_.pop_back();
        Fill();
        dialog_.Changed();
    }

    SetDialog& dialog_;
    std::vector<SpriteRowText>& rows_;
    std::vector<ColumnSpec> columns_;
    std::vector<PickTarget> targets_;
    int frames_;
    int minRows_, maxRows_;
    std::function<QString(int)> rowName_;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    std::vector<QLineEdit*> edits_;
    QLabel* preview_ = nullptr;
    SheetPicker* picker_ = nullptr;
    int target_ = 0;
    int frame_ = 0;
};

// ---- the dialog ----

namespace {

// Block rows show 11 of the 12 columns; column 11 is not shown and keeps its text.
const std::vector<ColumnSpec> kBlockColumns = {
    {0, "幅"},       {1, "高さ"},     {2, "当たり幅"}, {3, "当たり高さ"}, {4, "画像 X"},    {5, "画像 Y"},
    {6, "マスク X"}, {7, "マスク Y"}, {8, "得点"},     {9, "耐久"},       {10, "次の種類"},
};
// Item rows show the 9 columns the loader reads; column 8 is the weight used for chances.
const std::vector<ColumnSpec> kItemColumns = {
    {0, "幅"},     {1, "高さ"},     {2, "当たり幅"}, {3, "当たり高さ"}, {4, "画像 X"},
    {5, "画像 Y"}, {6, "マスク X"}, {7, "マスク Y"}, {8, "重み"},
};
const std::vector<ColumnSpec> kTwoFrameColumns = {
    {0, "幅"},      {1, "高さ"},    {2, "当たり幅"},   {3, "当たり高さ"},
    {4, "画像0 X"}, {5, "画像0 Y"}, {6, "マスク0 X"},  {7, "マスク0 Y"},
    {8, "画像1 X"}, {9, "画像1 Y"}, {10, "マスク1 X"}, {11, "マスク1 Y"},
};
const std::vector<ColumnSpec> kTileColumns = {{0, "X"}, {1, "Y"}};

// Image targets name column 0 as their size column, so a drag sets the width and height; mask
// targets take the image's size.
const std::vector<PickTarget> kFrame0Targets = {{"画像", 4, 0, Qt::red}, {"マスク", 6, -1, Qt::cyan}};
const std::vector<PickTarget> kTwoFrameTargets = {{"画像0", 4, 0, Qt::red},
                                                  {"マスク0", 6, -1, Qt::cyan},
                                                  {"画像1", 8, 0, QColor(255, 160, 0)},
                                                  {"マスク1", 10, -1, Qt::blue}};
const std::vector<PickTarget> kTileTargets = {{"位置", 0, -1, Qt::yellow}};

// Pads each X, Y pair into a 12-column row so tile pages can reuse Page; TilesOf takes back only
// the first two columns.
std::vector<SpriteRowText> TileRows(const std::vector<TileText>& tiles)
{
    std::vector<SpriteRowText> rows;
    for (const TileText& t : tiles) {
        SpriteRowText r;
        r[0] = t[0];
        r[1] = t[1];
        rows.push_back(r);
    }
    return rows;
}

std::vector<TileText> TilesOf(const std::vector<SpriteRowText>& rows)
{
    std::vector<TileText> tiles;
    for (const SpriteRowText& r : rows) tiles.push_back({r[0], r[1]});
    return tiles;
}

}  // namespace

// work_ is the copy being edited; the caller's form_ is written only by accept.
SetDialog::SetDialog(SetForm& form, const std::string& stagePath, const Surface& noDataSheet,
                     PictureReader& reader, QWidget* parent)
    : QDialog(parent), form_(form), work_(form), path_(stagePath), noData_(noDataSheet), reader_(reader)
{
    setWindowTitle(QStringLiteral("セット設定"));
    // Fixed arrays become vectors because Page edits a vector. Their pages take equal minimum and
    // maximum counts, so the count cannot change.
    items_.assign(work_.Items.begin(), work_.Items.end());
    balls_.assign(work_.Balls.begin(), work_.Balls.end());
    bars_.assign(work_.Bars.begin(), work_.Bars.end());
    bl_ = TileRows(work_.BLTiles);
    bg_ = TileRows(work_.BGTiles);

    auto* tabs = new QTabWidget(this);
    auto* general = new QWidget(this);
    auto* form1 = new QFormLayout(general);
    name_ = new QLineEdit(Q(work_.Name), general);
    image_ = new QLineEdit(Q(work_.ImageFile), general);
    // Read-only: the name is set only by choosing a file or the built-in sheet.
    image_->setReadOnly(true);
    auto* choose = new QPushButton(QStringLiteral("参照..."), general);
    auto* builtIn = new QPushButton(QStringLiteral("内蔵シート"), general);
    auto* imageRow = new QHBoxLayout;
    imageRow->addWidget(image_, 1);
    imageRow->addWidget(choose);
    imageRow->addWidget(builtIn);
    form1->addRow(QStringLiteral("セット名"), name_);
    form1->addRow(QStringLiteral("シート画像"), imageRow);
    connect(name_, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(choose, &QPushButton::clicked, this, [this] { ChooseSheet(); });
    connect(builtIn, &QPushButton::clicked, this, [this] {
        image_->setText(QString::fromUtf8(kNoDataSheet));
        LoadSheet();
        Changed();
    });
    tabs->addTab(general, QStringLiteral("全般"));

    auto typeName = [this](int i) { return QStringLiteral("種類 %1").arg(i); };
    // Builds a form from the current item rows to get each chance: weights 1, 1 and 2 with all
    // others 0 give 25.0%, 25.0% and 50.0%.
    auto itemName = [this](int i) {
        SetForm f;
        for (size_t k = 0; k < items_.size() && k < f.Items.size(); ++k) f.Items[k] = items_[k];
        const double chance = ItemChances(f)[static_cast<size_t>(i)];
        return QStringLiteral("アイテム %1  重み %2 (%3%)")
            .arg(i)
            .arg(Q(items_[static_cast<size_t>(i)][8]))
            .arg(chance, 0, 'f', 1);
    };
    // Page order matters: Field and Picker take its index, and Changed refreshes index 1 as the
    // item page. Blocks are edited in work_ itself, from none up to kBlockTypeMax + 1 types.
    pages_.push_back(
        new Page(*this, work_.Blocks, kBlockColumns, kFrame0Targets, 1, 0, kBlockTypeMax + 1, typeName));
    tabs->addTab(pages_.back(), QStringLiteral("ブロック"));
    pages_.push_back(
        new Page(*this, items_, kItemColumns, kFrame0Targets, 1, kItemRowsLoaded, kItemRowsLoaded, itemName));
    tabs->addTab(pages_.back(), QStringLiteral("アイテム"));
    // Balls and bars have fixed counts of 3 and 6 two-frame rows.
    pages_.push_back(new Page(*this, balls_, kTwoFrameColumns, kTwoFrameTargets, 2, 3, 3,
                              [](int i) { return QStringLiteral("ボール %1").arg(i); }));
    tabs->addTab(pages_.back(), QStringLiteral("ボール"));
    pages_.push_back(new Page(*this, bars_, kTwoFrameColumns, kTwoFrameTargets, 2, 6, 6,
                              [](int i) { return QStringLiteral("バー %1").arg(i); }));
    tabs->addTab(pages_.back(), QStringLiteral("バー"));
    // Border and floor tiles may number from none up to kTileMax + 1.
    pages_.push_back(new Page(*this, bl_, kTileColumns, kTileTargets, 0, 0, kTileMax + 1,
                              [](int i) { return QStringLiteral("外枠 %1").arg(i); }));
    tabs->addTab(pages_.back(), QStringLiteral("外枠タイル"));
    pages_.push_back(new Page(*this, bg_, kTileColumns, kTileTargets, 0, 0, kTileMax + 1,
                              [](int i) { return QStringLiteral("床 %1").arg(i); }));
    tabs->addTab(pages_.back(), QStringLiteral("床タイル"));

    problemText_ = new QLabel(this);
    problemText_->setStyleSheet(QStringLiteral("color: #b00000"));
    problemText_->setWordWrap(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &SetDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &SetDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(problemText_);
    layout->addWidget(buttons_);
    resize(760, 620);

    // The timer is one-shot and restarted on every change, so quick typing leads to a single check
    // 150 ms after the last edit.
    checkTimer_ = new QTimer(this);
    checkTimer_->setSingleShot(true);
    checkTimer_->setInterval(150);
    connect(checkTimer_, &QTimer::timeout, this, [this] { Revalidate(); });
    // Called after the pages exist, since LoadSheet hands the sheet to each page. The first
    // Revalidate sets OK for the form as it was opened.
    LoadSheet();
    Revalidate();
}

QLineEdit* SetDialog::Field(int page, int column)
{
    return page >= 0 && page < static_cast<int>(pages_.size())
               ? pages_[static_cast<size_t>(page)]->Field(column)
               : nullptr;
}

SheetPicker* SetDialog::Picker(int page)
{
    return page >= 0 && page < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(page)]->Picker()
                                                               : nullptr;
}

void SetDialog::LoadSheet()
{
    const std::string name = image_->text().toStdString();
    bool loaded = false;
    // The built-in name and an empty name skip reading. An absolute name is used as it is; any
    // other is taken relative to the stage file's folder.
    if (name != kNoDataSheet && !name.empty()) {
        int number = 0;
        std::string text;
        const std::string file = !name.empty() && name[0] == '/' ? name : FolderOf(path_) + name;
        loaded = reader_.Read(ResolvePath(file), sheet_, number, text);
    }
    // A failed read falls back to the built-in sheet, so previews still draw.
    if (!loaded) sheet_ = noData_;
    sheetImage_ = ImageOf(sheet_);
    for (Page* p : pages_) p->SheetChanged();
}

void SetDialog::ChooseSheet()
{
    QFileDialog dialog(this, QStringLiteral("シート画像"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("画像 (*.bmp *.png *.gif *.jpg *.jpeg *.ppm *.xpm)"));
    dialog.setDirectory(Q(FolderOf(path_)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string picked = dialog.selectedFiles().first().toStdString();
    // A picture inside the stage folder gets a relative name, for example "pics/sheet.bmp".
    // Outside it the name is empty, and the user chooses how to record it.
    std::string name = SheetNameFor(picked, FolderOf(path_));
    if (name.empty()) {
        // The game finds the sheet by a name relative to the stage file's folder.
        const std::string base = std::filesystem::path(picked).filename().string();
        const std::string target = FolderOf(path_) + base;
        const auto answer = QMessageBox::question(
            this, windowTitle(),
            QStringLiteral("画像がステージファイルのフォルダの外にあります。%1 としてコピーしますか？\n"
                           "「いいえ」では絶対パスのまま記録します。")
                .arg(Q(target)),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel leaves the sheet name as it was.
        if (answer == QMessageBox::Cancel) return;
        if (answer == QMessageBox::Yes) {
            std::error_code ec;
            // If the existence check itself fails, the target counts as missing and the copy goes
            // ahead.
            if (std::filesystem::exists(target, ec) &&
                QMessageBox::question(
                    this, windowTitle(),
                    QStringLiteral("%1 はすでにあります。上書きしますか？").arg(Q(target))) !=
                    QMessageBox::Yes)
                return;
            std::filesystem::copy_file(picked, target, std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) {
                QMessageBox::warning(this, windowTitle(), Q(target + ": " + ec.message()));
                return;
            }
            // The copy lies beside the stage file, so its bare file name resolves.
            name = base;
        } else {
            // With No, the absolute path is recorded, which LoadSheet reads as it is.
            name = picked;
        }
    }
    image_->setText(Q(name));
    LoadSheet();
    Changed();
}

void SetDialog::Changed()
{
    // Item chances depend on every weight.
    if (pages_.size() > 1) pages_[1]->Fill();
    // OK stays off until the pending check has run on the new text.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
    checkTimer_->start();
}

SetForm SetDialog::Collect() const
{
    // Starts from work_, whose block rows were edited in place. The others are copied back from
    // the page vectors, with fixed arrays filled up to the smaller size.
    SetForm f = work_;
    f.Name = name_->text().toStdString();
    f.ImageFile = image_->text().toStdString();
    for (size_t i = 0; i < f.Items.size() && i < items_.size(); ++i) f.Items[i] = items_[i];
    for (size_t i = 0; i < f.Balls.size() && i < balls_.size(); ++i) f.Balls[i] = balls_[i];
    for (size_t i = 0; i < f.Bars.size() && i < bars_.size(); ++i) f.Bars[i] = bars_[i];
    f.BLTiles = TilesOf(bl_);
    f.BGTiles = TilesOf(bg_);
    return f;
}

void SetDialog::Revalidate()
{
    // Stopped so that a direct call, as from accept, does not leave a second check pending.
    checkTimer_->stop();
    const SetForm f = Collect();
    problems_.clear();
    const std::string why = MapEditor::CheckSetName(f.Name);
    if (!why.empty()) problems_.push_back(why);
    for (std::string& p : CheckForm(f, path_)) problems_.push_back(std::move(p));
    QString text;
    // At most four problems are shown; seven problems give four lines and "…ほか 3 件".
    for (size_t i = 0; i < problems_.size() && i < 4; ++i) text += (i ? "\n" : "") + Q(problems_[i]);
    if (problems_.size() > 4) text += QStringLiteral("\n…ほか %1 件").arg(problems_.size() - 4);
    problemText_->setText(text);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problems_.empty());
}

void SetDialog::accept()
{
    // Checked again here because the timer may not have run since the last edit. The dialog stays
    // open while any problem remains.
    Revalidate();
    if (!problems_.empty()) return;
    form_ = Collect();
    QDialog::accept();
}

}  // namespace qx::editor_window
