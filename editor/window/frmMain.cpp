#include "editor/window/frmMain.h"

#include "assets/Assets.h"
#include "editor/window/clsDialog.h"
#include "game/render/qt/KeyMap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace qx::editor_window {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

SurfaceView::SurfaceView(Surface& surface, QWidget* parent) : QWidget(parent), surface_(surface)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(surface.Width(), surface.Height());
    setFocusPolicy(Qt::StrongFocus);
}

void SurfaceView::paintEvent(QPaintEvent* event)
{
    // A view of the surface's own pixels: nothing is copied before the painter draws.
    const QImage image(reinterpret_cast<const uchar*>(surface_.Bits()), surface_.Width(), surface_.Height(),
                       surface_.Width() * 4, QImage::Format_RGB32);
    QPainter painter(this);
    const QRect r = event->rect();
    painter.drawImage(r, image, r);
}

void SurfaceView::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove) {
        const QPointF p = event->position();
        onMouseMove(ButtonsFromQt(event->buttons()), ShiftStateFromQt(event->modifiers()),
                    static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
}

void SurfaceView::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown) {
        const QPointF p = event->position();
        onMouseDown(ButtonsFromQt(event->button()), ShiftStateFromQt(event->modifiers()),
                    static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
}

void SurfaceView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is no press of its own: a quick double click on
    // the map places or removes one block, not two (and does not beep at its own block).
    event->accept();
}

frmMain::frmMain(QWidget* parent) : QWidget(parent), editor_(*this, reader_)
{
    InitAssets();
    setWindowTitle(QStringLiteral("Quarrix"));
    setWindowIcon(QIcon(QString::fromLatin1(kIconImage)));
    setFixedSize(640, 453);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    // The built-in sheet until a file brings its own.
    int errNumber = 0;
    std::string errText;
    reader_.Read(kEditorSheetImage, editor_.pic, errNumber, errText);
    reader_.Read(kSheetImage, editor_.NoDataSheet, errNumber, errText);

    area_ = new SurfaceView(editor_.AREA, this);
    area_->move(8, 8);
    area_->setMouseTracking(true);
    area_->onMouseMove = [this](int16_t b, int16_t s, float x, float y) { editor_.AREA_MouseMove(b, s, x, y); };
    area_->onMouseDown = [this](int16_t b, int16_t s, float x, float y) { editor_.AREA_MouseDown(b, s, x, y); };

    scoreBord_ = new SurfaceView(editor_.ScoreBord, this);
    scoreBord_->move(496, 8);
    scoreBord_->onMouseDown = [this](int16_t b, int16_t s, float x, float y) {
        editor_.ScoreBord_MouseDown(b, s, x, y);
    };

    const char* const labels[3] = {"読込", "保存", "追加"};
    const QPoint places[3] = {{496, 320}, {568, 320}, {496, 352}};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(labels[i]), this);
        b->setGeometry(places[i].x(), places[i].y(), 65, 25);
        connect(b, &QPushButton::clicked, this, [this, i] { editor_.BTN_Click(static_cast<int16_t>(i)); });
        btn_[static_cast<size_t>(i)] = b;
    }

    mapName_ = new QComboBox(this);
    mapName_->setGeometry(496, 384, 137, 20);
    connect(mapName_, &QComboBox::activated, this,
            [this](int index) { editor_.MapName_Click(static_cast<int16_t>(index)); });

    setTabOrder(area_, scoreBord_);
    setTabOrder(scoreBord_, btn_[0]);
    setTabOrder(btn_[0], btn_[1]);
    setTabOrder(btn_[1], mapName_);
    setTabOrder(mapName_, btn_[2]);
}

void frmMain::Beep() { QApplication::beep(); }

void frmMain::MessageBox(const std::string& text)
{
    QMessageBox::warning(this, QString::fromLatin1(kTitle), Q(text));
}

std::string frmMain::ChooseStageFile()
{
    clsDialog dialog;
    dialog.SelectTitle = "ファイルを開く";
    dialog.FilterPattern = std::string("マップファイル(*.dat)") + '\0' + "*.dat" + '\0';
    return dialog.FileName(this);
}

bool frmMain::InputBox(const std::string& prompt, std::string& text)
{
    QInputDialog box(this);
    box.setWindowTitle(QString::fromLatin1(kTitle));
    box.setLabelText(Q(prompt));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(QString());
    // The rest of the window speaks Japanese; the toolkit's own words would be English.
    box.setCancelButtonText(QStringLiteral("キャンセル"));
    if (box.exec() != QDialog::Accepted) return false;
    text = box.textValue().toStdString();
    return true;
}

SaveChoice frmMain::AskSaveChanges()
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kTitle),
                    QStringLiteral("マップの変更を保存しますか？"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("保存しない"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    const int answer = box.exec();
    if (answer == QMessageBox::Save) return SaveChoice::Save;
    if (answer == QMessageBox::Discard) return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

void frmMain::SetCaption(const std::string& text) { setWindowTitle(Q(text)); }

void frmMain::Refresh(Surface& surface)
{
    SurfaceView* view = &surface == &editor_.AREA ? area_ : (&surface == &editor_.ScoreBord ? scoreBord_ : nullptr);
    const std::vector<Rect> drawn = surface.TakeDrawn();
    if (!view) return;
    // Only what was drawn is painted again.
    QRegion region;
    for (const Rect& r : drawn) region += QRect(r.X, r.Y, r.W, r.H);
    view->update(region);
}

void frmMain::ShowMapNames(const std::vector<std::string>& names, int selected)
{
    const QSignalBlocker block(mapName_);
    mapName_->clear();
    for (const std::string& n : names) mapName_->addItem(Q(n));
    mapName_->setCurrentIndex(selected);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (editor_.QueryClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace qx::editor_window
