#include "editor/window/frmMain.h"

#include "assets/Assets.h"
#include "common/Func.h"
#include "editor/window/SetDialog.h"
#include "editor/window/clsDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace qx {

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
        onMouseMove(ButtonsValue(event->buttons()), ShiftValue(event->modifiers()), static_cast<float>(p.x()),
                    static_cast<float>(p.y()));
    }
}

void SurfaceView::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown) {
        const QPointF p = event->position();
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

    // The set, the stage list and the transforms: menus on buttons, each entry with its key.
    editor_.DefaultStageFile = AppFolder() + "/BASIC.DAT";
    setButton_ = MenuButton("セット", {496, 414, 65, 25});
    AddCommand(setButton_, "新規...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
               [this] { editor_.NewStageFile(); });
    AddCommand(setButton_, "セット設定...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
               [this] { editor_.EditSetProperties(); });
    AddCommand(setButton_, "チェック", QKeySequence(Qt::Key_F7), [this] { ShowChecks(); });
    mapButton_ = MenuButton("マップ", {568, 352, 65, 25});
    AddCommand(mapButton_, "名前の変更...", QKeySequence(Qt::Key_F2), [this] { editor_.RenameScreen(); });
    AddCommand(mapButton_, "複製...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
               [this] { editor_.DuplicateScreen(); });
    AddCommand(mapButton_, "削除...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete),
               [this] { editor_.DeleteScreen(); });
    AddCommand(mapButton_, "上へ移動", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
               [this] { editor_.MoveScreen(-1); });
    AddCommand(mapButton_, "下へ移動", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
               [this] { editor_.MoveScreen(1); });
    transformButton_ = MenuButton("変形", {568, 414, 65, 25});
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
    for (const Transform& t : transforms) {
        const ScreenTransform kind = t.T;
        AddCommand(transformButton_, t.Text, t.Key, [this, kind] { editor_.TransformShown(kind); });
    }
    checks_ = new CheckPanel(editor_, this);

    setTabOrder(area_, scoreBord_);
    setTabOrder(scoreBord_, btn_[0]);
    setTabOrder(btn_[0], btn_[1]);
    setTabOrder(btn_[1], mapName_);
    setTabOrder(mapName_, btn_[2]);
    setTabOrder(btn_[2], mapButton_);
    setTabOrder(mapButton_, setButton_);
    setTabOrder(setButton_, transformButton_);
}

QPushButton* frmMain::MenuButton(const char* label, QRect place)
{
    auto* b = new QPushButton(QString::fromUtf8(label), this);
    b->setGeometry(place);
    b->setMenu(new QMenu(b));
    return b;
}

QAction* frmMain::AddCommand(QPushButton* button, const char* text, const QKeySequence& key,
                             std::function<void()> run)
{
    QAction* a = button->menu()->addAction(QString::fromUtf8(text));
    a->setShortcut(key);
    // The keys work wherever the focus is in the window, not only while the menu is open.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    commands_.append(a);
    return a;
}

QAction* frmMain::Command(const QString& text) const
{
    for (QAction* a : commands_) {
        if (a->text() == text) return a;
    }
    return nullptr;
}

void frmMain::ShowChecks()
{
    checks_->Update();
    checks_->show();
    checks_->raise();
    checks_->activateWindow();
}

std::string frmMain::ChooseNewStageFile()
{
    QFileDialog dialog(this, QStringLiteral("新規"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    dialog.setNameFilter(QStringLiteral("マップファイル (*.dat)"));
    dialog.setWindowModality(Qt::ApplicationModal);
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
    return it == made.end() ? -1 : static_cast<int>(it - made.begin());
}

bool frmMain::EditSetProperties(SetForm& form)
{
    SetDialog dialog(form, editor_.FilePath, editor_.NoDataSheet, reader_, this);
    return dialog.exec() == QDialog::Accepted;
}

void frmMain::FileWritten()
{
    if (checks_->isVisible()) checks_->Update();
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

void frmMain::SetCaption(const std::string& text)
{
    setWindowTitle(Q(text));
    // The caption changes when another file opens: the panel then shows that file's problems.
    if (checks_ && checks_->isVisible()) checks_->Update();
}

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

}  // namespace qx
