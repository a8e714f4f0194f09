#include "editor/window/frmMain.h"

#include "assets/Assets.h"
#include "editor/window/clsDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QIcon>
#include <QKeyEvent>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWindow>

namespace qx::editor_window {

namespace {

int16_t ButtonValue(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int16_t ButtonsValue(Qt::MouseButtons b)
{
    return static_cast<int16_t>(((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) |
                                ((b & Qt::MiddleButton) ? 4 : 0));
}

int16_t ShiftValue(Qt::KeyboardModifiers m)
{
    return static_cast<int16_t>(((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
                                ((m & Qt::AltModifier) ? 4 : 0));
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

SurfaceView::SurfaceView(Surface& surface, QPoint origin, const WindowScale& scale, QWidget* parent)
    : QWidget(parent), surface_(surface), origin_(origin), scale_(scale)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The right button places and picks; it opens no menu here.
    setContextMenuPolicy(Qt::PreventContextMenu);
    Layout();
}

void SurfaceView::Layout()
{
    setGeometry(scale_.ToWidget(QRect(origin_, QSize(surface_.Width(), surface_.Height()))));
}

void SurfaceView::paintEvent(QPaintEvent* event)
{
    // A view of the surface's own pixels: nothing is copied before the painter draws.
    const QImage image(reinterpret_cast<const uchar*>(surface_.Bits()), surface_.Width(), surface_.Height(),
                       surface_.Width() * 4, QImage::Format_RGB32);
    QPainter painter(this);
    DrawScaledImage(painter, image, event->region(), scale_.Factor(), palette().color(QPalette::Window));
}

QPointF SurfaceView::Local(const QMouseEvent& e) const
{
    // The surface pixel under the screen pixel, at any factor and device pixel ratio.
    const QPoint p = scale_.LogicalPoint(*this, e) - origin_;
    return QPointF(p.x(), p.y());
}

void SurfaceView::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove) {
        const QPointF p = Local(*event);
        onMouseMove(ButtonsValue(event->buttons()), ShiftValue(event->modifiers()), static_cast<float>(p.x()),
                    static_cast<float>(p.y()));
    }
}

void SurfaceView::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown) {
        const QPointF p = Local(*event);
        onMouseDown(ButtonValue(event->button()), ShiftValue(event->modifiers()), static_cast<float>(p.x()),
                    static_cast<float>(p.y()));
    }
}

void SurfaceView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is no press of its own: a quick double click on
    // the map places or removes one block, not two (and does not beep at its own block).
    event->accept();
}

frmMain::frmMain(QWidget* parent) : QWidget(parent), editor_(*this, reader_), scale_(*this)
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

    area_ = new SurfaceView(editor_.AREA, QPoint(8, 8), scale_, this);
    area_->setMouseTracking(true);
    area_->onMouseMove = [this](int16_t b, int16_t s, float x, float y) { editor_.AREA_MouseMove(b, s, x, y); };
    area_->onMouseDown = [this](int16_t b, int16_t s, float x, float y) { editor_.AREA_MouseDown(b, s, x, y); };

    scoreBord_ = new SurfaceView(editor_.ScoreBord, QPoint(496, 8), scale_, this);
    scoreBord_->onMouseDown = [this](int16_t b, int16_t s, float x, float y) {
        editor_.ScoreBord_MouseDown(b, s, x, y);
    };

    const char* const labels[3] = {"読込", "保存", "追加"};
    const QPoint places[3] = {{496, 320}, {568, 320}, {496, 352}};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(labels[i]), this);
        b->setGeometry(places[i].x(), places[i].y(), 65, 25);
        placed_.push_back({b, b->geometry()});
        connect(b, &QPushButton::clicked, this, [this, i] { editor_.BTN_Click(static_cast<int16_t>(i)); });
        btn_[static_cast<size_t>(i)] = b;
    }

    mapName_ = new QComboBox(this);
    mapName_->setGeometry(496, 384, 137, 20);
    placed_.push_back({mapName_, mapName_->geometry()});
    connect(mapName_, &QComboBox::activated, this,
            [this](int index) { editor_.MapName_Click(static_cast<int16_t>(index)); });

    setTabOrder(area_, scoreBord_);
    setTabOrder(scoreBord_, btn_[0]);
    setTabOrder(btn_[0], btn_[1]);
    setTabOrder(btn_[1], mapName_);
    setTabOrder(mapName_, btn_[2]);

    baseFont_ = font();
    scale_.AfterChange = [this] { Layout(); };
    // The size keys, whatever control has the focus: taken at the window, before any widget.
    qApp->installEventFilter(this);
}

frmMain::~frmMain() { qApp->removeEventFilter(this); }

void frmMain::Layout()
{
    const int f = scale_.Factor();
    area_->Layout();
    scoreBord_->Layout();
    for (const Placed& p : placed_) p.widget->setGeometry(scale_.ToWidget(p.logical));
    QFont scaled = baseFont_;
    if (scaled.pixelSize() > 0) {
        scaled.setPixelSize(scaled.pixelSize() * f);
    } else {
        scaled.setPointSizeF(scaled.pointSizeF() * f);
    }
    setFont(scaled);
    update();
}

void frmMain::showEvent(QShowEvent* event)
{
    if (!scaleLoaded_) {
        scaleLoaded_ = true;
        scale_.Load(displayFile_);
    }
    QWidget::showEvent(event);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scale_.Resized();
}

void frmMain::paintEvent(QPaintEvent* event)
{
    // Full screen: black around the logical window, which keeps its own background.
    if (!scale_.FullScreen()) return;
    QPainter p(this);
    const QRect inside = scale_.ToWidget(QRect(0, 0, kLogicalWidth, kLogicalHeight));
    for (const QRect& r : event->region().subtracted(QRegion(inside))) p.fillRect(r, Qt::black);
}

void frmMain::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    scale_.FillMenu(menu);
    menu.exec(event->globalPos());
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Only the copy sent to this window: one per key, none from the dialogs.
    if (watched == nullptr || watched != windowHandle()) return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return scale_.HandleKey(*static_cast<QKeyEvent*>(event));
    return false;
}

void frmMain::Beep() { QApplication::beep(); }

void frmMain::MessageBox(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kTitle), Q(text), QMessageBox::Ok, this);
    ScaleDialog(box, scale_.Factor());
    box.exec();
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
    ScaleDialog(box, scale_.Factor());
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
    ScaleDialog(box, scale_.Factor());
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
    for (const Rect& r : drawn) region += ScaledRect(r, scale_.Factor());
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
