// The editor window and clsDialog on the offscreen platform: layout, the mapping from Qt
// events to the editor's handlers, and the dialogs' outcomes.

#include "editor/window/clsDialog.h"
#include "editor/window/frmMain.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace qx {
namespace {

using namespace editor_window;

// The application is made once and kept for the whole process. argc and argv are static because
// QApplication keeps a reference to argc, so they must outlive it.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_editor_window";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs act on the next modal widget of type T once it shows (within 10 s).
template <typename T>
void WhenModal(std::function<void(T*)> act)
{
    // A modal dialog blocks the call that opened it, so the action has to run from the event loop
    // the dialog spins. The timer is on the heap, polls every 20 ms and removes itself with
    // deleteLater, either once it acts or once it gives up.
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, started] {
        // Only a visible modal widget of type T is acted on. Any other modal widget is passed over
        // until one appears or the time runs out.
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (started->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            // After 10000 ms the test gets a failure instead of waiting forever; the call that
            // opened the dialog stays blocked.
            ADD_FAILURE() << "no modal dialog appeared";
        }
    });
    timer->start(20);
}

class TempDir {
public:
    // Naming the folder after the running test keeps tests apart. Removing it first means files
    // left from an earlier run cannot change the result.
    TempDir()
    {
        path =
            std::filesystem::temp_directory_path() /
            ("qxeditorwin_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
    std::filesystem::path path;
};

const char* kStage =
    "[Setting]\r\nName=W\r\nImageFile=*NoData*\r\n"
    "[Tile]\r\nBLTileCount=1\r\nBLTile0=96,0\r\nBGTileCount=1\r\nBGTile0=112,0\r\n"
    "[Block]\r\nCount=1\r\nInfo0=48,16,48,16,0,32,0,48,10,1,0,0\r\n"
    "[Screen]\r\nCount=1\r\n000=One\r\n001=Two\r\n";

TEST(EditorWindow, LayoutCaptionAndTabOrder)
{
    App();
    frmMain w;
    EXPECT_EQ(w.windowTitle(), "Quarrix");
    EXPECT_EQ(w.size(), QSize(640, 453));
    struct Place {
        QWidget* Widget;
        QRect Geometry;
    };
    // Everything fits beside the map; the window keeps its size.
    const Place places[] = {
        {w.AREA(), {8, 8, 480, 440}},        {w.ScoreBord(), {496, 8, 137, 305}},
        {w.BTN(0), {496, 318, 44, 23}},      {w.BTN(1), {542, 318, 44, 23}},
        {w.SetButton(), {588, 318, 45, 23}}, {w.BTN(2), {496, 343, 50, 23}},
        {w.BTN(3), {548, 343, 85, 23}},      {w.BTN(4), {496, 368, 65, 23}},
        {w.BTN(5), {568, 368, 65, 23}},      {w.MapName(), {496, 394, 88, 20}},
        {w.MapButton(), {586, 394, 47, 20}}, {w.Status(), {496, 416, 137, 36}},
    };
    for (const Place& p : places)
        EXPECT_EQ(p.Widget->geometry(), p.Geometry) << p.Widget->metaObject()->className();
    // No two controls overlap, and all lie inside the window.
    for (size_t i = 0; i < std::size(places); ++i) {
        // Every control must lie wholly inside the 640 x 453 client area, and the inner loop
        // checks each pair once for overlap.
        EXPECT_TRUE(QRect(0, 0, 640, 453).contains(places[i].Geometry)) << i;
        for (size_t j = i + 1; j < std::size(places); ++j)
            EXPECT_FALSE(places[i].Geometry.intersects(places[j].Geometry)) << i << " and " << j;
    }
    for (QPushButton* menu : {w.SetButton(), w.MapButton()}) {
        // Eight pixels of margin are allowed beyond the text's advance, so a label only just as
        // wide as its button still fails.
        EXPECT_LE(menu->fontMetrics().horizontalAdvance(menu->text()) + 8, menu->width())
            << menu->text().toStdString();
        EXPECT_FALSE(menu->toolTip().isEmpty());
    }
    const char* labels[] = {"読込", "保存", "追加", "テストプレイ", "元に戻す", "やり直し"};
    for (int i = 0; i < frmMain::kButtons; ++i) {
        EXPECT_EQ(w.BTN(i)->text(), labels[i]);
        EXPECT_FALSE(w.BTN(i)->toolTip().isEmpty()) << i;
        // The label fits its button.
        EXPECT_LE(w.BTN(i)->fontMetrics().horizontalAdvance(w.BTN(i)->text()) + 8, w.BTN(i)->width())
            << labels[i];
    }
    // Undo and redo start disabled because no edit has been made yet.
    EXPECT_FALSE(w.BTN(4)->isEnabled());
    EXPECT_FALSE(w.BTN(5)->isEnabled());
    EXPECT_EQ(w.MapName()->count(), 0);

    const QWidget* order[] = {w.AREA(), w.ScoreBord(), w.BTN(0), w.BTN(1),    w.SetButton(), w.BTN(2),
                              w.BTN(3), w.BTN(4),      w.BTN(5), w.MapName(), w.MapButton()};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        const QWidget* next = order[i]->nextInFocusChain();
        while (next && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << "after " << i;
    }
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage shot = w.grab().toImage();
    // Pixels are sampled at the window's corner, inside the score board and inside the map; each
    // region is filled with its own flat colour.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(128, 128, 255));
    EXPECT_EQ(shot.pixelColor(500, 100), QColor(255, 255, 128));
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(255, 255, 255));
}

TEST(EditorWindow, SaveAndAddDoNothingWithoutAFile)
{
    App();
    frmMain w;
    w.show();
    int dialogs = 0;
    // Any modal widget that shows up is counted and closed at once, so a dialog cannot hang the
    // test. The 100 ms wait below gives about ten polls.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            ++dialogs;
            m->close();
        }
    });
    watch.start(10);
    QTest::mouseClick(w.BTN(1), Qt::LeftButton);
    QTest::mouseClick(w.BTN(2), Qt::LeftButton);
    QTest::qWait(100);
    // No dialog, an unchanged caption and an empty path together show that save and add returned
    // without asking.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(w.windowTitle(), "Quarrix");
    EXPECT_TRUE(w.editor().FilePath.empty());
}

TEST(EditorWindow, MouseEditsTheShownScreenAndClosingAsksFirst)
{
    App();
    TempDir dir;
    const std::string path = dir.Write("w.dat", kStage);
    frmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.editor().OpenStageFile(path));
    EXPECT_EQ(w.windowTitle(), QString::fromStdString(path));
    ASSERT_EQ(w.MapName()->count(), 2);
    EXPECT_EQ(w.MapName()->currentText(), "One");

    // The move comes first so the editor knows the cursor's cell before the press.
    QTest::mouseMove(w.AREA(), QPoint(100, 100));
    QTest::mouseClick(w.AREA(), Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_EQ(w.editor().Model.BlockCount, 1);
    // Pixel 100 falls in cell 6 (100 / 16), so the block snaps to x = 96.
    EXPECT_EQ(w.editor().Model.Blocks[1].X, 96.0f);
    QTest::mouseClick(w.AREA(), Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(w.editor().Model.BlockCount, 0);
    // Placing the block again leaves a change pending, which makes the next two steps ask before
    // going on.
    QTest::mouseClick(w.AREA(), Qt::LeftButton, {}, QPoint(100, 100));

    // Picking another screen with a change pending asks; Cancel keeps screen and list.
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
    emit w.MapName()->activated(1);
    EXPECT_EQ(w.editor().Model.CurScreen, 0);
    EXPECT_EQ(w.MapName()->currentIndex(), 0);

    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
    w.close();
    // Cancel on the close question keeps the window open; Discard on the second try lets it close
    // without saving.
    EXPECT_TRUE(w.isVisible());
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Discard)->click(); });
    w.close();
    EXPECT_FALSE(w.isVisible());
    // Discarded: the file is as it was.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kStage);
}

TEST(EditorWindow, SecondPressOfADoubleClickEditsNothing)
{
    App();
    TempDir dir;
    const std::string path = dir.Write("w.dat", kStage);
    frmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.editor().OpenStageFile(path));
    // Two blocks in the same cell: each press removes one.
    MapEditor& ed = w.editor();
    // Block slots are filled from index 1 here; with BlockCount 2, both copies sit in cell (6, 6).
    ed.Model.BlockCount = 2;
    ed.Model.Blocks[1] = ed.Model.Blocks[2] = BlockCell{96, 96, 0, 1};
    // What the map receives for a double click: press, release, double click, release.
    const QPoint cell(100, 100);
    QTest::mouseMove(w.AREA(), QPoint(300, 300));  // a move only when the pointer goes elsewhere
    QTest::mouseMove(w.AREA(), cell);
    ASSERT_EQ(ed.CursorCol, 6);
    // The click removes one block. The double-click press that follows removes none, so one block
    // is left.
    QTest::mouseClick(w.AREA(), Qt::RightButton, {}, cell);
    QTest::mouseDClick(w.AREA(), Qt::RightButton, {}, cell);
    QTest::mouseRelease(w.AREA(), Qt::RightButton, {}, cell);
    EXPECT_EQ(ed.Model.BlockCount, 1);
    // The 600 ms delay puts this press outside the double-click interval, so it counts as a fresh
    // press and removes the last block.
    QTest::mouseClick(w.AREA(), Qt::RightButton, {}, cell, 600);  // a later single press still removes
    EXPECT_EQ(ed.Model.BlockCount, 0);
}

TEST(EditorWindow, AddAsksForTheNameWithTheProgramsCaption)
{
    App();
    TempDir dir;
    const std::string path = dir.Write("w.dat", kStage);
    frmMain w;
    w.show();
    ASSERT_TRUE(w.editor().OpenStageFile(path));
    QString caption, prompt;
    WhenModal<QInputDialog>([&](QInputDialog* d) {
        caption = d->windowTitle();
        prompt = d->labelText();
        d->setTextValue("Bonus");
        d->accept();
    });
    QTest::mouseClick(w.BTN(2), Qt::LeftButton);
    // The dialog carries the program's caption and prompt; accepting "Bonus" adds a third screen
    // and shows it.
    EXPECT_EQ(caption, "QuarrixMapEditer");
    EXPECT_EQ(prompt, "マップ名を入力してください。");
    ASSERT_EQ(w.MapName()->count(), 3);
    EXPECT_EQ(w.MapName()->currentText(), "Bonus");
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    // Sending the event directly lets a move carry buttons held, which a drag across cells needs.
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(EditorWindow, DragWheelLeaveAndKeysReachTheEditor)
{
    App();
    TempDir dir;
    std::string twoTypes = kStage;
    // The search text ends in Info0, so it finds the count under [Block], not the one under
    // [Screen]. Seven characters cover "Count=1".
    twoTypes.replace(twoTypes.find("Count=1\r\nInfo0"), 7, "Count=2");
    // Inserting before [Screen] puts Info1 at the end of the [Block] section, as a 16 x 16 type 1.
    twoTypes.replace(twoTypes.find("[Screen]"), 0, "Info1=16,16,16,16,0,32,0,48,10,1,0,0\r\n");
    const std::string path = dir.Write("w.dat", twoTypes);
    frmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.editor().OpenStageFile(path));
    MapEditor& ed = w.editor();

    // Under the walls and in the bar zone the map is shaded over the surface's pixels;
    // inside the field it shows them as they are.
    const QImage shown = w.AREA()->grab().toImage();
    // The & 0xFFFFFF drops the alpha byte so only the colour is compared with the surface's pixel.
    for (QPoint p : {QPoint(4, 200), QPoint(470, 200), QPoint(200, 4), QPoint(200, 400)})
        EXPECT_NE(shown.pixel(p) & 0xFFFFFF, ed.AREA.Pixel(p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_EQ(shown.pixel(200, 200) & 0xFFFFFF, ed.AREA.Pixel(200, 200));

    // The wheel over the palette steps to type 1 (16 x 16) and back.
    QWheelEvent down(QPointF(10, 10), w.ScoreBord()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.ScoreBord(), &down);
    EXPECT_EQ(ed.CurBlockType, 1);

    // A left drag down three rows: three blocks, one undo step; the caption shows "*".
    SendMouse(w.AREA(), QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::NoButton);
    SendMouse(w.AREA(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w.AREA(), QEvent::MouseMove, {100, 132}, Qt::NoButton, Qt::LeftButton);
    SendMouse(w.AREA(), QEvent::MouseButtonRelease, {100, 132}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(ed.Model.BlockCount, 3);
    // The trailing " *" marks unsaved changes; it goes away after the undo and after the save
    // below.
    EXPECT_EQ(w.windowTitle(), QString::fromStdString(path + " *"));
    EXPECT_TRUE(w.BTN(kBtnUndo)->isEnabled());
    EXPECT_TRUE(w.Status()->text().contains("ブロック 3")) << w.Status()->text().toStdString();

    // Leaving the map takes the cursor away; the status no longer names a cell.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.AREA(), &leave);
    EXPECT_FALSE(ed.CursorShown());
    EXPECT_TRUE(w.Status()->text().startsWith("位置 -"));

    // The keys: Ctrl+Z takes the drag back, Ctrl+Shift+Z brings it again, Ctrl+Z again.
    w.activateWindow();
    // The whole drag comes back as one undo step, so a single Ctrl+Z takes all three blocks away.
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ed.Model.BlockCount, 0);
    EXPECT_EQ(w.windowTitle(), QString::fromStdString(path));
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ed.Model.BlockCount, 3);
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);  // nothing left to redo
    EXPECT_EQ(ed.Model.BlockCount, 3);
    // Saving drops the star from the caption and reports in the status line.
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w.windowTitle(), QString::fromStdString(path));
    EXPECT_TRUE(w.Status()->text().endsWith("保存しました"));
    // Page Down shows the next screen. The three new blocks were saved, so no question is asked.
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(ed.Model.CurScreen, 1);
}

TEST(ClsDialog, FileNameListsDatFilesOfAnyCaseAndReturnsTheFullPath)
{
    App();
    TempDir dir;
    dir.Write("a.dat", "x");
    const std::string upper = dir.Write("B.DAT", "x");
    dir.Write("c.txt", "x");

    clsDialog d;
    d.SelectTitle = "ファイルを開く";
    d.DefaultFolder = dir.path.string();
    d.FilterPattern = std::string("マップファイル(*.dat)") + '\0' + "*.dat" + '\0';

    QString title;
    QStringList filters, listed;
    bool stayedOpenForMissing = false;
    WhenModal<QFileDialog>([&](QFileDialog* fd) {
        title = fd->windowTitle();
        filters = fd->nameFilters();
        auto* view = fd->findChild<QListView*>("listView");
        ASSERT_NE(view, nullptr);
        // The dialog's file list fills in the background, so the test waits up to 5 s for both
        // .dat entries before reading it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 5000));
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
            listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
        auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText("missing.dat");
        // A missing file is refused by the dialog itself, which may say so in a box.
        QTimer closer;
        // Any message box the dialog raises about the missing file is closed, so the test can go
        // on.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->close();
        });
        closer.start(20);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::qWait(50);
        closer.stop();
        // A dialog still visible after Return on a missing name means the dialog itself refused
        // the name.
        stayedOpenForMissing = fd->isVisible();
        edit->setText("B.DAT");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    const std::string chosen = d.FileName(nullptr);
    EXPECT_EQ(title, "ファイルを開く");
    EXPECT_EQ(filters, QStringList{"マップファイル(*.dat)"});
    listed.sort();
    // Both letter cases of .dat are listed and c.txt is not. The result below is the full path,
    // not just the name typed.
    EXPECT_EQ(listed, (QStringList{"B.DAT", "a.dat"}));
    EXPECT_TRUE(stayedOpenForMissing);
    EXPECT_EQ(chosen, upper);

    // Cancelling gives an empty string.
    WhenModal<QFileDialog>([](QFileDialog* fd) { fd->reject(); });
    EXPECT_EQ(d.FileName(nullptr), "");
}

TEST(ClsDialog, ColorCodeReturnsMinusOneWithTheChosenColourElseZero)
{
    App();
    clsDialog d;
    // The low byte holds red, so a colour reads as 0x00BBGGRR. Pure green therefore comes back as
    // 0x0000FF00.
    d.SelectColor = 0x000000FF;  // red
    // Custom colour 3 is set to red first, so the all-white check inside the dialog shows that
    // ColorCode resets all 16 custom colours.
    QColorDialog::setCustomColor(3, Qt::red);
    bool allWhite = false;
    WhenModal<QColorDialog>([&](QColorDialog* cd) {
        allWhite = true;
        for (int i = 0; i < 16; ++i) allWhite = allWhite && QColorDialog::customColor(i) == QColor(Qt::white);
        cd->setCurrentColor(QColor(0, 255, 0));
        cd->accept();
    });
    EXPECT_EQ(d.ColorCode(nullptr), -1);
    EXPECT_EQ(d.SelectColor, 0x0000FF00u);
    EXPECT_TRUE(allWhite);

    d.SelectColor = 0x00123456;
    WhenModal<QColorDialog>([](QColorDialog* cd) {
        cd->setCurrentColor(QColor(0, 0, 255));
        cd->reject();
    });
    // A cancelled dialog returns 0 and leaves SelectColor as it was, even though another colour
    // was current in the dialog.
    EXPECT_EQ(d.ColorCode(nullptr), 0);
    EXPECT_EQ(d.SelectColor, 0x00123456u);
}

}  // namespace
}  // namespace qx
