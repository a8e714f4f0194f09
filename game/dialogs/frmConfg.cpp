#include "game/dialogs/frmConfg.h"

#include "assets/Assets.h"
#include "game/dialogs/DialogLook.h"
#include "common/StageLoader.h"
#include "game/render/qt/QtPictureReader.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

#include <functional>

namespace qx {

namespace {

const QColor kBackground(0, 0, 64);  // dark navy under the yellow and green texts
const QColor kGreen(0, 128, 0);
const QColor kDarkGrey(64, 64, 64);
const QColor kYellow(255, 255, 0);
const QColor kLightText(255, 255, 255);
constexpr int kWidth = 313;  // the dialog's own size, before any enlargement
constexpr int kHeight = 243;

// A label that acts on a click (press and release over it).
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick_) onClick_();
    }

private:
    std::function<void()> onClick_;
};

void Place(QLabel* label, int x, int y, int width, int height, const QColor& colour)
{
    label->setGeometry(x, y, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(false);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

}  // namespace

frmConfg::frmConfg(World& world, PictureReader& pictures, QWidget* parent)
    : QDialog(parent), w_(world), pictures_(pictures)
{
    InitAssets();
    messageBox_ = [this](const std::string& title, const std::string& text) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok, this);
        box.exec();
    };
    setModal(true);
    setWindowTitle(QStringLiteral("CONFIG"));
    const QIcon icon(QString::fromLatin1(kIconImage));
    setWindowIcon(icon);
    setFixedSize(kWidth, kHeight);
    setFont(DialogFont());

    image1_ = new QLabel(this);
    image1_->setGeometry(8, 8, 32, 32);
    image1_->setPixmap(icon.pixmap(32, 32));

    // The grey "Quarrix" lies under the green one, one pixel to the right: a shadow.
    dsp_[2] = new QLabel(QStringLiteral("Quarrix"), this);
    Place(dsp_[2], 49, 24, 201, 25, kDarkGrey);
    dsp_[2]->setFont(MonoGothicFont(12));
    dsp_[1] = new QLabel(QStringLiteral("Quarrix"), this);
    Place(dsp_[1], 48, 24, 201, 25, kGreen);
    dsp_[1]->setFont(MonoGothicFont(12));
    dsp_[3] = new QLabel(QStringLiteral("Ver0.00"), this);
    Place(dsp_[3], 128, 28, 64, 25, kGreen);
    dsp_[3]->setFont(MonoGothicFont(9));

    // The addresses lie past the labels' visible width: the labels show only their captions,
    // and a click opens the address.
    info_[0] = new LinkLabel(
        QStringLiteral("作者ホームページ") + QString(10, QChar(0x3000)) + QString::fromLatin1(kAuthorWebPage),
        this, [this] { Info_Click(0); });
    Place(info_[0], 56, 56, 193, 25, kYellow);
    info_[1] = new LinkLabel(
        QStringLiteral("作者メールアドレス") + QString(5, QChar(0x3000)) + QString::fromLatin1(kAuthorMail),
        this, [this] { Info_Click(1); });
    Place(info_[1], 56, 88, 145, 25, kYellow);

    lbl_[0] = new QLabel(QStringLiteral("ステージ選択"), this);
    Place(lbl_[0], 8, 148, 73, 17, kLightText);
    cmb_ = new QComboBox(this);
    cmb_->setGeometry(88, 144, 217, 20);
    // The open list takes the keys itself; installed after the list's own filter, this one
    // sees them first.
    cmbList_ = cmb_->view();
    cmb_->installEventFilter(this);
    cmbList_->installEventFilter(this);
    lbl_[1] = new QLabel(QStringLiteral("最高スピード"), this);
    Place(lbl_[1], 8, 180, 73, 17, kLightText);
    dsp_[0] = new QLabel(QStringLiteral("0"), this);
    Place(dsp_[0], 88, 176, 41, 17, kLightText);
    sspeed_ = new QScrollBar(Qt::Horizontal, this);
    sspeed_->setGeometry(136, 176, 169, 17);
    sspeed_->setRange(kSpeedMin, kSpeedMax);
    sspeed_->setSingleStep(1);
    sspeed_->setPageStep(1);

    btn_[0] = new QPushButton(QStringLiteral("登録"), this);
    btn_[0]->setGeometry(8, 208, 73, 25);
    btn_[1] = new QPushButton(QStringLiteral("閉じる"), this);
    btn_[1]->setGeometry(232, 208, 73, 25);
    nextGameNote_ = new QLabel(QStringLiteral("ステージは次のゲームから"), this);
    Place(nextGameNote_, 84, 213, 145, 17, kYellow);
    nextGameNote_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    nextGameNote_->setVisible(!StageFileAppliesAtOnce(w_));
    // Beside the mail address, clear of the note between the buttons: where the player's
    // own stage files go.
    folderButton_ = new QPushButton(QStringLiteral("ステージフォルダ"), this);
    folderButton_->setGeometry(208, 86, 97, 25);
    openFolder_ = [](const std::string& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    };
    connect(folderButton_, &QPushButton::clicked, this, [this] {
        const std::string folder = FileLocations(w_).UserStageFolder;
        if (EnsureFolder(folder) && openFolder_) openFolder_(folder);
    });

    connect(cmb_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row >= 0) selectedFile_ = static_cast<int16_t>(row);  // CMB_Click
    });
    connect(sspeed_, &QScrollBar::valueChanged, this,
            [this](int v) { dsp_[0]->setText(QString::number(v)); });  // SSpeed_Change
    connect(btn_[0], &QPushButton::clicked, this, [this] { BTN_Click(0); });
    connect(btn_[1], &QPushButton::clicked, this, [this] { BTN_Click(1); });

    dsp_[3]->setText(
        QString::fromStdString(VersionText(QX_VERSION_MAJOR, QX_VERSION_MINOR, QX_VERSION_PATCH)));
    FillStageFileList();
}

void frmConfg::FillStageFileList()
{
    // Listing checks every file in a scratch model: the loaded set stays what it was.
    files_ = ListStageFolders(StageFolders(FileLocations(w_)));
    cmb_->clear();
    for (const std::string& label : StageFileLabels(files_)) cmb_->addItem(QString::fromStdString(label));
    const int16_t sel = FindStageFileRow(files_, w_.Set.StageFile);
    selectedFile_ = sel;
    if (!files_.empty()) cmb_->setCurrentIndex(sel);

    sspeed_->setValue(SpeedForScrollBar(w_.Set.Speed));
    dsp_[0]->setText(QString::number(sspeed_->value()));
}

void frmConfg::Info_Click(int index)
{
    const QUrl target = index == 0 ? QUrl(QString::fromLatin1(kAuthorWebPage))
                                   : QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kAuthorMail));
    QDesktopServices::openUrl(target);  // no handler installed: nothing happens, as intended
}

void frmConfg::BTN_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    const bool valid = selectedFile_ >= 0 && static_cast<size_t>(selectedFile_) < files_.size();
    const std::string path = valid ? files_[static_cast<size_t>(selectedFile_)].Path() : std::string();
    const int16_t r = RegisterConfig(w_, pictures_, messageBox_, path, static_cast<int16_t>(sspeed_->value()),
                                     BuiltInSheet());
    // Either way the dialog stays open: a refused file has been reported by the message box
    // and changed nothing but the speed, so the player can pick another file at once.
    if (r == kStageRejected) return;
}

const Surface& frmConfg::BuiltInSheet()
{
    if (!builtInSheet_) {
        // The sheet is built in: a failed read leaves a blank sheet of its size.
        builtInSheet_.emplace(192, 512);
        int errNumber = 0;
        std::string errText;
        QtPictureReader().Read(kSheetImage, *builtInSheet_, errNumber, errText);
    }
    return *builtInSheet_;
}

void frmConfg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    // The window may show the dialog enlarged by a whole factor.
    p.scale(static_cast<qreal>(width()) / kWidth, static_cast<qreal>(height()) / kHeight);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(8, 127, 304, 127);
    p.setPen(Qt::white);
    p.drawLine(8, 128, 304, 128);
}

bool frmConfg::eventFilter(QObject* watched, QEvent* event)
{
    // CMB_KeyDown: the stage file is chosen with the mouse; keys would change the row
    // without the player seeing the list, and on the open list arrows and Enter would pick
    // another file. Tab still moves the focus on, and Esc still closes the open list, or
    // the dialog as "閉じる" does.
    const bool onList = watched == cmbList_;
    // The open list picks the row on Enter already at the shortcut check, before the press.
    const QEvent::Type type = event->type();
    if ((watched == cmb_ || onList) && (type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                                        (onList && type == QEvent::ShortcutOverride))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        if (key != Qt::Key_Escape && !(tab && !onList)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace qx
