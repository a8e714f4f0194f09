/*
 * Runs the editor's main window at a logical size of 640 by 453. Two SurfaceViews show the
 * editor's AREA and ScoreBord surfaces and pass mouse and wheel input to editor_ in surface
 * pixels. Buttons, menu buttons with their keys, the map list and the status label are placed in
 * logical coordinates and recorded in placed_, so Layout can move and resize them when scale_
 * changes its factor. The editor calls back here for dialogs, for repainting what it drew
 * (Refresh), and for status and map-name updates. Test play runs the game as a child process on a
 * copy of the stage file, and the window ends it and deletes the copy.
 */
#include "editor/window/frmMain.h"

#include "assets/Assets.h"
#include "common/Func.h"
#include "editor/window/SetDialog.h"
#include "editor/window/clsDialog.h"
#include "game/render/qt/KeyMap.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QIcon>
#include <QKeyEvent>
#include <QImage>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace qx::editor_window {

namespace {

// fromStdString reads the bytes as UTF-8, so the Japanese strings in the editor pass through
// unchanged.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The surface and the scale are held by reference, so both must outlive the view.
SurfaceView::SurfaceView(Surface& surface, QPoint origin, const WindowScale& scale, QWidget* parent)
    : QWidget(parent), surface_(surface), origin_(origin), scale_(scale)
{
    // The toolkit does not clear the widget before paintEvent; the paint call below draws the
    // exposed region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The right button places and picks; it opens no menu here.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Places the view at once, so it stands where it belongs before any scale change.
    Layout();
}

void SurfaceView::Layout()
{
    // The surface's rectangle in logical window pixels, turned into widget pixels by the current
    // scale.
    setGeometry(scale_.ToWidget(QRect(origin_, QSize(surface_.Width(), surface_.Height()))));
}

void SurfaceView::paintEvent(QPaintEvent* event)
{
    // A view of the surface's own pixels: nothing is copied before the painter draws.
    const QImage image(reinterpret_cast<const uchar*>(surface_.Bits()), surface_.Width(), surface_.Height(),
                       surface_.Width() * 4, QImage::Format_RGB32);
    QPainter painter(this);
    // The bounding box of the repainted area, used only to skip shades that lie wholly outside it.
    const QRect r = event->region().boundingRect();
    const int f = scale_.Factor();
    DrawScaledImage(painter, image, event->region(), f, palette().color(QPalette::Window));
    for (const Rect& s : Shaded) {
        // Shaded rectangles are in surface pixels; at factor 2 a shade at (0, 0, 16, 8) covers
        // widget pixels (0, 0, 32, 16).
        const QRect shade(s.X * f, s.Y * f, s.W * f, s.H * f);
        if (!shade.intersects(r)) continue;
        // A translucent black fill, then a white diagonal hatch over it, marks the area as outside
        // play.
        painter.fillRect(shade, QColor(0, 0, 0, 96));
        painter.fillRect(shade, QBrush(QColor(255, 255, 255, 72), Qt::BDiagPattern));
    }
}

QPointF SurfaceView::Local(const QMouseEvent& e) const
{
    // The surface pixel under the screen pixel, at any factor and device pixel ratio.
    const QPoint p = scale_.LogicalPoint(*this, e) - origin_;
    // The whole-pixel point becomes a float pair, which is the form the editor's handlers take.
    return QPointF(p.x(), p.y());
}

void SurfaceView::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove) {
        const QPointF p = Local(*event);
        // buttons() gives every button held during the move. Press and release below use button(),
        // the one button that changed.
        onMouseMove(ButtonsFromQt(event->buttons()), ShiftStateFromQt(event->modifiers()),
                    static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
}

void SurfaceView::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown) {
        const QPointF p = Local(*event);
        // The press handler gets the one button that went down, not all the buttons held.
        onMouseDown(ButtonsFromQt(event->button()), ShiftStateFromQt(event->modifiers()),
                    static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
}

void SurfaceView::mouseReleaseEvent(QMouseEvent* event)
{
    if (onMouseUp) {
        const QPointF p = Local(*event);
        onMouseUp(ButtonsFromQt(event->button()), ShiftStateFromQt(event->modifiers()),
                  static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
}

void SurfaceView::leaveEvent(QEvent*)
{
    if (onLeave) onLeave();
}

void SurfaceView::wheelEvent(QWheelEvent* event)
{
    // Without a handler, the wheel event is left to the default handling.
    if (!onWheel) return;
    // One step per notch (120 eighths of a degree); fine-grained wheels add up.
    wheelRest_ -= event->angleDelta().y();
    // Integer division truncates toward zero, so any part-notch rest of either sign is kept for
    // the next event.
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    if (steps != 0) onWheel(steps);
    // Accepted, so the wheel does not also reach the parent window.
    event->accept();
}

void SurfaceView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is no press of its own: a quick double click on
    // the map places or removes one block, not two (and does not beep at its own block).
    event->accept();
}

frmMain::frmMain(QWidget* parent) : QWidget(parent), editor_(*this, reader_), scale_(*this)
{
    // Runs before the built-in images are read just below.
    InitAssets();
    setWindowTitle(QStringLiteral("Quarrix"));
    setWindowIcon(QIcon(QString::fromLatin1(kIconImage)));
    // The logical size. A scale factor or full screen changes the widget geometry through scale_,
    // not this size.
    setFixedSize(640, 453);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    // The built-in sheet until a file brings its own.
    int errNumber = 0;
    std::string errText;
    reader_.Read(kEditorSheetImage, editor_.pic, errNumber, errText);
    // Both reads share one error number and text.
    reader_.Read(kSheetImage, editor_.NoDataSheet, errNumber, errText);

    editor_.GameFolder = AppFolder();

    // The play area sits at logical (8, 8); the score board sits at (496, 8).
    area_ = new SurfaceView(editor_.AREA, QPoint(8, 8), scale_, this);
    // With tracking on, moves reach the editor without a button held, so the editor can follow the
    // cursor while hovering.
    area_->setMouseTracking(true);
    area_->Shaded = OutOfPlayRects();
    area_->onMouseMove = [this](int16_t b, int16_t s, float x, float y) {
        editor_.AREA_MouseMove(b, s, x, y);
    };
    area_->onMouseDown = [this](int16_t b, int16_t s, float x, float y) {
        editor_.AREA_MouseDown(b, s, x, y);
    };
    area_->onMouseUp = [this](int16_t b, int16_t s, float x, float y) { editor_.AREA_MouseUp(b, s, x, y); };
    area_->onLeave = [this] { editor_.AREA_MouseLeave(); };

    // The score board gets only presses and the wheel; with no tracking or move handler, it sends
    // no moves.
    scoreBord_ = new SurfaceView(editor_.ScoreBord, QPoint(496, 8), scale_, this);
    scoreBord_->onMouseDown = [this](int16_t b, int16_t s, float x, float y) {
        editor_.ScoreBord_MouseDown(b, s, x, y);
    };
    scoreBord_->onWheel = [this](int steps) { editor_.ScoreBord_Wheel(steps); };

    struct ButtonLook {
        const char* Label;
        QRect Place;
        const char* Tip;
    };
    // The index of each entry is the number passed to BTN_Click. The order must stay the same as
    // kBtnOpen, kBtnSave, kBtnAdd, kBtnTestPlay, kBtnUndo and kBtnRedo, which the shortcuts and
    // StatusChanged use.
    const ButtonLook looks[kButtons] = {
        {"読込", {496, 318, 44, 23}, "ステージファイルを開きます (Ctrl+O)"},
        {"保存", {542, 318, 44, 23}, "表示中のマップをファイルに保存します (Ctrl+S)"},
        {"追加", {496, 343, 50, 23}, "新しいマップを追加します (Ctrl+N)"},
        {"テストプレイ", {548, 343, 85, 23}, "表示中のマップを保存せずにゲームで遊びます (F5)"},
        {"元に戻す", {496, 368, 65, 23}, "直前の配置や削除を取り消します (Ctrl+Z)"},
        {"やり直し", {568, 368, 65, 23}, "取り消した操作をやり直します (Ctrl+Y, Ctrl+Shift+Z)"},
    };
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(looks[i].Label), this);
        b->setGeometry(looks[i].Place);
        b->setToolTip(QString::fromUtf8(looks[i].Tip));
        // The unscaled geometry is stored so Layout can always compute the position again from
        // logical coordinates.
        placed_.push_back({b, b->geometry()});
        connect(b, &QPushButton::clicked, this, [this, i] { editor_.BTN_Click(static_cast<int16_t>(i)); });
        btn_[static_cast<size_t>(i)] = b;
    }
    area_->setToolTip(
        QStringLiteral("左クリック・左ドラッグで置く、右クリック・右ドラッグで消す、中クリックで種類を拾う"));
    scoreBord_->setToolTip(QStringLiteral("クリックかホイールでブロックの種類を選びます"));

    mapName_ = new QComboBox(this);
    mapName_->setGeometry(496, 394, 88, 20);
    // The list opens as wide as the column, so that longer names show whole.
    mapName_->view()->setMinimumWidth(137);
    mapName_->setToolTip(QStringLiteral("編集するマップ (PageUp / PageDown)"));
    placed_.push_back({mapName_, mapName_->geometry()});
    // activated fires only on the user's choice. A list rebuilt by ShowMapNames does not select a
    // map in the editor.
    connect(mapName_, &QComboBox::activated, this,
            [this](int index) { editor_.MapName_Click(static_cast<int16_t>(index)); });

    // The set, the stage list and the transforms: menus on buttons, each entry with its key.
    editor_.DefaultStageFile = AppFolder() + "/BASIC.DAT";
    setButton_ = MenuButton("セット", {588, 318, 45, 23}, "新しいセット、セットの設定、ファイルのチェック");
    AddCommand(setButton_, "新規...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
               [this] { editor_.NewStageFile(); });
    AddCommand(setButton_, "セット設定...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
               [this] { editor_.EditSetProperties(); });
    AddCommand(setButton_, "チェック", QKeySequence(Qt::Key_F7), [this] { ShowChecks(); });
    mapButton_ = MenuButton("マップ", {586, 394, 47, 20}, "表示中のマップの名前・複製・削除・並べ替えと変形");
    AddCommand(mapButton_, "名前の変更...", QKeySequence(Qt::Key_F2), [this] { editor_.RenameScreen(); });
    AddCommand(mapButton_, "複製...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
               [this] { editor_.DuplicateScreen(); });
    AddCommand(mapButton_, "削除...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete),
               [this] { editor_.DeleteScreen(); });
    AddCommand(mapButton_, "上へ移動", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
               [this] { editor_.MoveScreen(-1); });
    AddCommand(mapButton_, "下へ移動", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
               [this] { editor_.MoveScreen(1); });
    // The transforms act on the shown map too: the same menu, after a separator.
    MenuOf(mapButton_)->addSeparator();
    struct Transform {
        const char* Text;
        QKeySequence Key;
        ScreenTransform T;
    };
    const Transform transforms[] = {
        {"左右反転", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), ScreenTransform::FlipHorizontal},
        {"上下反転", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), ScreenTransform::FlipVertical},
        {"左へずらす", QKeySequence(Qt::ALT | Qt::Key_Left), ScreenTransform::ShiftLeft},
        {"右へずらす", QKeySequence(Qt::ALT | Qt::Key_Right), ScreenTransform::ShiftRight},
        {"上へずらす", QKeySequence(Qt::ALT | Qt::Key_Up), ScreenTransform::ShiftUp},
        {"下へずらす", QKeySequence(Qt::ALT | Qt::Key_Down), ScreenTransform::ShiftDown},
        {"左へ回す（反対側へ）", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left), ScreenTransform::WrapLeft},
        {"右へ回す（反対側へ）", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right),
         ScreenTransform::WrapRight},
        {"上へ回す（反対側へ）", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up), ScreenTransform::WrapUp},
        {"下へ回す（反対側へ）", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down), ScreenTransform::WrapDown},
        {"クリア", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace), ScreenTransform::Clear},
    };
    // kind is copied into each lambda; the array and its entries are gone once the constructor
    // returns.
    for (const Transform& t : transforms) {
        const ScreenTransform kind = t.T;
        AddCommand(mapButton_, t.Text, t.Key, [this, kind] { editor_.TransformShown(kind); });
    }
    checks_ = new CheckPanel(editor_, this);

    status_ = new QLabel(this);
    status_->setGeometry(496, 416, 137, 36);
    placed_.push_back({status_, status_->geometry()});
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // While this single-shot timer runs, StatusChanged shows the saved notice; its timeout redraws
    // the status without it.
    savedTimer_ = new QTimer(this);
    savedTimer_->setSingleShot(true);
    connect(savedTimer_, &QTimer::timeout, this, [this] { StatusChanged(); });

    const struct {
        QKeySequence Keys;
        std::function<void()> Do;
    } shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), [this] { editor_.BTN_Click(kBtnOpen); }},
        {QKeySequence(Qt::CTRL | Qt::Key_S), [this] { editor_.BTN_Click(kBtnSave); }},
        {QKeySequence(Qt::CTRL | Qt::Key_N), [this] { editor_.BTN_Click(kBtnAdd); }},
        {QKeySequence(Qt::Key_F5), [this] { editor_.BTN_Click(kBtnTestPlay); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { editor_.Undo(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { editor_.Redo(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { editor_.Redo(); }},
        {QKeySequence(Qt::Key_PageUp), [this] { editor_.StepScreen(-1); }},
        {QKeySequence(Qt::Key_PageDown), [this] { editor_.StepScreen(1); }},
        {QKeySequence(Qt::Key_Delete), [this] { editor_.DeleteAtCursor(); }},
    };
    // A QShortcut's default context is the whole window, so these keys work whatever control has
    // the focus.
    for (const auto& sc : shortcuts) {
        auto* shortcut = new QShortcut(sc.Keys, this);
        connect(shortcut, &QShortcut::activated, this, sc.Do);
    }

    // Row by row, as the controls stand.
    QWidget* const order[] = {area_,   scoreBord_, btn_[0], btn_[1],  setButton_, btn_[2],
                              btn_[3], btn_[4],    btn_[5], mapName_, mapButton_};
    // Links each control to the next one, so Tab walks the list in the order given.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    frmMain::StatusChanged();  // this class's own: the window is being built

    // Kept at factor 1, so each Layout scales from the original font and the factors never
    // compound.
    baseFont_ = font();
    // A change of factor or of full screen lays out every control and the font again.
    scale_.AfterChange = [this] { Layout(); };
    // The size keys, whatever control has the focus: taken at the window, before any widget.
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    // The filter goes first, so no key event reaches the window while it is being destroyed.
    qApp->removeEventFilter(this);
    // Kills a running test game and deletes its stage copy.
    EndTestGame();
}

void frmMain::Layout()
{
    const int f = scale_.Factor();
    area_->Layout();
    scoreBord_->Layout();
    // Each control moves from its stored logical rectangle, so repeated layouts do not drift.
    for (const Placed& p : placed_) p.widget->setGeometry(scale_.ToWidget(p.logical));
    QFont scaled = baseFont_;
    // A font has either a pixel size or a point size (pixelSize is -1 then). Whichever is set is
    // multiplied: 9 pt at factor 2 becomes 18 pt.
    if (scaled.pixelSize() > 0) {
        scaled.setPixelSize(scaled.pixelSize() * f);
    } else {
        scaled.setPointSizeF(scaled.pointSizeF() * f);
    }
    setFont(scaled);
    QFont small = scaled;
    // Set in pixels from a fixed 10, so at factor 3 the status text is 30 pixels high, whatever
    // the base font.
    small.setPixelSize(10 * f);  // the status lines are smaller than the controls' text
    status_->setFont(small);
    update();
}

void frmMain::showEvent(QShowEvent* event)
{
    // The saved scale is read on the first show only; later shows keep the current scale.
    if (!scaleLoaded_) {
        scaleLoaded_ = true;
        scale_.Load(displayFile_);
    }
    QWidget::showEvent(event);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base class runs first, then the scale works out its placement from the new widget size.
    scale_.Resized();
}

void frmMain::paintEvent(QPaintEvent* event)
{
    // Full screen: black around the logical window, which keeps its own background.
    if (!scale_.FullScreen()) return;
    QPainter p(this);
    const QRect inside = scale_.ToWidget(QRect(0, 0, kLogicalWidth, kLogicalHeight));
    // Only the part of the exposed region outside the logical window is filled.
    for (const QRect& r : event->region().subtracted(QRegion(inside))) p.fillRect(r, Qt::black);
}

void frmMain::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // Right-clicking anywhere but the two views (which prevent menus) offers the scale menu.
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

QPushButton* frmMain::MenuButton(const char* label, QRect place, const char* tip)
{
    auto* b = new QPushButton(QString::fromUtf8(label), this);
    b->setGeometry(place);
    placed_.push_back({b, place});
    b->setToolTip(QString::fromUtf8(tip));
    // The menu drops from a plain button: a button's own menu would draw an arrow that these
    // narrow buttons have no room for.
    auto* menu = new QMenu(b);
    connect(b, &QPushButton::clicked, menu, [b, menu] {
        menu->setFont(b->font());  // a popup is a window of its own: it takes no scaled font
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    return b;
}

// The first QMenu child. Buttons made by MenuButton have exactly one; any other button gives null.
QMenu* frmMain::MenuOf(QPushButton* button) { return button->findChild<QMenu*>(); }

QAction* frmMain::AddCommand(QPushButton* button, const char* text, const QKeySequence& key,
                             std::function<void()> run)
{
    QAction* a = MenuOf(button)->addAction(QString::fromUtf8(text));
    a->setShortcut(key);
    // The keys work wherever the focus is in the window, not only while the menu is open.
    a->setShortcutContext(Qt::WindowShortcut);
    // Added to the window as well, so its shortcut fires while the menu is closed.
    addAction(a);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    // Kept so Command can find an entry by its text.
    commands_.append(a);
    return a;
}

QAction* frmMain::Command(const QString& text) const
{
    // A linear search by the shown text, which gives the first match or null when no entry
    // matches.
    for (QAction* a : commands_) {
        if (a->text() == text) return a;
    }
    return nullptr;
}

void frmMain::ShowChecks()
{
    // Filled before showing, so the panel never shows stale problems.
    checks_->Update();
    checks_->show();
    checks_->raise();
    checks_->activateWindow();
}

std::string frmMain::ChooseNewStageFile(const std::string& startFolder)
{
    QFileDialog dialog(this, QStringLiteral("新規"));
    if (!startFolder.empty()) dialog.setDirectory(Q(startFolder));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets ".dat".
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    dialog.setNameFilter(QStringLiteral("マップファイル (*.dat)"));
    dialog.setWindowModality(Qt::ApplicationModal);
    // Cancel gives "", as do no chosen file and the other file choosers here.
    if (dialog.exec() != QDialog::Accepted) return "";
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? "" : files.first().toStdString();
}

int frmMain::Choose(const std::string& text, const std::vector<std::string>& buttons)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kTitle), Q(text), QMessageBox::NoButton, this);
    std::vector<QPushButton*> made;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The last button is the way out: Esc presses it, and it is the default.
        const bool last = i + 1 == buttons.size();
        made.push_back(
            box.addButton(Q(buttons[i]), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    if (!made.empty()) {
        box.setEscapeButton(made.back());
        box.setDefaultButton(made.back());
    }
    box.exec();
    const auto it = std::find(made.begin(), made.end(), box.clickedButton());
    // -1 when no button of the list was clicked, for instance when the list is empty.
    return it == made.end() ? -1 : static_cast<int>(it - made.begin());
}

bool frmMain::EditSetProperties(SetForm& form)
{
    // The dialog edits the form the editor passes in; a true result means it was accepted with no
    // problems left.
    SetDialog dialog(form, editor_.FilePath, editor_.NoDataSheet, reader_, this);
    return dialog.exec() == QDialog::Accepted;
}

void frmMain::FileWritten()
{
    // A hidden panel is updated when it is next shown.
    if (checks_->isVisible()) checks_->Update();
}

void frmMain::Beep() { QApplication::beep(); }

void frmMain::MessageBox(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kTitle), Q(text), QMessageBox::Ok, this);
    ScaleDialog(box, scale_.Factor());
    box.exec();
}

std::string frmMain::ChooseStageFile(const std::string& startFolder)
{
    clsDialog dialog;
    dialog.DefaultFolder = startFolder;
    dialog.SelectTitle = "ファイルを開く";
    // The NULs are appended as chars; a NUL written inside the literal would end it early. The
    // label already ends in "(*.dat)", so FilterList shows it as it stands.
    dialog.FilterPattern = std::string("マップファイル(*.dat)") + '\0' + "*.dat" + '\0';
    return dialog.FileName(this);
}

bool frmMain::InputBox(const std::string& prompt, std::string& text)
{
    QInputDialog box(this);
    box.setWindowTitle(QString::fromLatin1(kTitle));
    box.setLabelText(Q(prompt));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(Q(text));
    // The rest of the window speaks Japanese; the toolkit's own words would be English.
    box.setCancelButtonText(QStringLiteral("キャンセル"));
    ScaleDialog(box, scale_.Factor());
    // On cancel, text keeps what it held.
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
    // Closing the box or pressing Esc gives Cancel, as does any answer that is not Save or
    // Discard.
    const int answer = box.exec();
    if (answer == QMessageBox::Save) return SaveChoice::Save;
    if (answer == QMessageBox::Discard) return SaveChoice::Discard;
    return SaveChoice::Cancel;
}

void frmMain::SetCaption(const std::string& text)
{
    setWindowTitle(Q(text));
    // The caption changes when another file opens: the panel then shows that file's problems.
    if (checks_ && checks_->isVisible()) checks_->Update();
}

void frmMain::Refresh(Surface& surface)
{
    SurfaceView* view =
        &surface == &editor_.AREA ? area_ : (&surface == &editor_.ScoreBord ? scoreBord_ : nullptr);
    // Taken even for a surface with no view, so the drawn list of any surface is emptied on each
    // refresh.
    const std::vector<Rect> drawn = surface.TakeDrawn();
    if (!view) return;
    // Only what was drawn is painted again.
    QRegion region;
    // Drawn rectangles are in surface pixels, scaled here to widget pixels.
    for (const Rect& r : drawn) region += ScaledRect(r, scale_.Factor());
    view->update(region);
}

void frmMain::ShowMapNames(const std::vector<std::string>& names, int selected)
{
    // No signal reaches the editor while the list is cleared and filled again.
    const QSignalBlocker block(mapName_);
    mapName_->clear();
    for (const std::string& n : names) mapName_->addItem(Q(n));
    mapName_->setCurrentIndex(selected);
}

void frmMain::StatusChanged()
{
    QStringList lines;
    for (const std::string& line : editor_.StatusLines()) lines << Q(line);
    // With the notice on, the last status line becomes "保存しました"; with no lines, it is the only
    // line.
    if (savedTimer_->isActive()) {
        if (lines.isEmpty()) lines << QString();
        lines.back() = QStringLiteral("保存しました");
    }
    status_->setText(lines.join(QLatin1Char('\n')));
    // The buttons follow the editor's undo and redo stacks; the keys call Undo and Redo whatever
    // this state.
    btn_[kBtnUndo]->setEnabled(editor_.CanUndo());
    btn_[kBtnRedo]->setEnabled(editor_.CanRedo());
}

void frmMain::Saved()
{
    // Starting it again during a notice restarts the 3 seconds.
    savedTimer_->start(3000);
    StatusChanged();
}

bool frmMain::StartTestPlay(const std::string& program, const std::string& stageCopy, int16_t screen,
                            const std::string& workFolder, std::string& error)
{
    // One test game at a time: the newest edits replace the game still running.
    EndTestGame();
    auto* game = new QProcess(this);
    game->setProgram(Q(program));
    game->setArguments(
        {QStringLiteral("--test"), Q(stageCopy), QStringLiteral("--screen"), QString::number(screen)});
    // A relative sheet path in the file is found from here, as the editor finds it.
    game->setWorkingDirectory(Q(workFolder));
    // The game's output and errors go to the editor's own streams.
    game->setProcessChannelMode(QProcess::ForwardedChannels);
    game->start();
    // After 10 seconds without a start, the error names the program. testGame_ stays null, so
    // nothing is left to end.
    if (!game->waitForStarted(10000)) {
        error = program + ": " + game->errorString().toStdString();
        delete game;
        return false;
    }
    testGame_ = game;
    testCopy_ = stageCopy;
    connect(game, &QProcess::finished, this, [this, game] {
        // Only the current game cleans up, so a game already replaced cannot remove the newer
        // copy.
        if (testGame_ != game) return;
        QFile::remove(Q(testCopy_));
        testCopy_.clear();
        testGame_ = nullptr;
        game->deleteLater();
        // The editor gets the focus back when the game ends.
        activateWindow();
    });
    return true;
}

void frmMain::EndTestGame()
{
    if (!testGame_) return;
    QProcess* game = testGame_;
    // Cleared and disconnected first, so the finished handler cannot run for this game.
    testGame_ = nullptr;
    game->disconnect(this);
    game->kill();
    // Waits up to 5 seconds before deleting the copy the game was reading.
    game->waitForFinished(5000);
    QFile::remove(Q(testCopy_));
    testCopy_.clear();
    game->deleteLater();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The editor may ask to save first; refusing keeps the window open and the game running.
    if (editor_.QueryClose()) {
        // The game plays from the copy, which goes with the editor.
        EndTestGame();
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace qx::editor_window
