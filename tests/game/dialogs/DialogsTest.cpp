// The two dialogs driven through Qt events on the offscreen platform.

#include "game/dialogs/frmConfg.h"
#include "game/dialogs/frmStage.h"

#include "common/Func.h"
#include "tests/game/dialogs/DialogTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::FakePictures;
using test::ProgramFolder;

// Creates the single QApplication every dialog test needs, only on the first call. argc and argv
// are static because QApplication keeps references to them for its whole life, so locals would
// dangle once this returns. The application is never deleted, so each later test reuses it.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "test_dialogs";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);  // lives to the end
}

// The world here is built bare, not from a program folder. SetUp names every screen from 0 to
// kScreenMax "Stage i", so each listed row can be checked by its text. ScreenCount 5 and
// ClearRecord 3 are defaults that single tests override.
class StageDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        for (int i = 0; i <= kScreenMax; ++i)
            w->Model.ScreenNames[static_cast<size_t>(i)] = "Stage " + std::to_string(i);
        w->Model.ScreenCount = 5;
        w->Set.ClearRecord = 3;
    }
    std::unique_ptr<World> w = std::make_unique<World>();
};

TEST_F(StageDialogTest, ListsStagesUpToTheRecordWithinTheSet)
{
    // The expected row counts fit min(record, screen count) + 1. Record 3 with 5 screens gives
    // rows 0..3, 300 with 100 screens gives 101, and -1 gives 0.
    struct Case {
        const char* name;
        int16_t clearRecord;
        int16_t screenCount;
        int rows;
    } cases[] = {
        {"record 0 (the game does not open it)", 0, 5, 1},
        {"record 3: stages 0..3, not 4", 3, 5, 4},
        {"last stage cleared: all", 5, 5, 6},
        {"record from a longer file of the same name", 9, 5, 6},
        {"bounded by the model", 300, 100, 101},
        {"negative record", -1, 5, 0},
    };
    for (const Case& c : cases) {
        w->Set.ClearRecord = c.clearRecord;
        w->Model.ScreenCount = c.screenCount;
        // Each case builds its own dialog after setting the world, so the rows reflect only that
        // case's record and count.
        frmStage dlg(*w);
        ASSERT_EQ(dlg.LST()->count(), c.rows) << c.name;
        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ(dlg.LST()->item(i)->text().toStdString(), "Stage " + std::to_string(i)) << c.name;
    }
}

// Pins the dialog's fixed pixel geometry, caption and modality, so any layout change shows up
// here.
TEST_F(StageDialogTest, LookAndCaption)
{
    frmStage dlg(*w);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ステージ選択"));
    EXPECT_EQ(dlg.size(), QSize(273, 229));
    EXPECT_TRUE(dlg.isModal());
    EXPECT_FALSE(dlg.windowIcon().isNull());
    EXPECT_EQ(dlg.LST()->geometry(), QRect(8, 8, 257, 184));
    EXPECT_EQ(dlg.BTN()->geometry(), QRect(192, 200, 73, 25));
    EXPECT_EQ(dlg.BTN()->text(), QStringLiteral("閉じる"));
}

TEST_F(StageDialogTest, SingleClickOnARowStartsThere)
{
    frmStage dlg(*w);
    dlg.show();
    // Waits until the window is exposed, so the list is laid out and visualItemRect gives the
    // row's real position for the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QRect row2 = dlg.LST()->visualItemRect(dlg.LST()->item(2));
    // A single press on row 2 both sets CurScreen to 2 and accepts the dialog; no double click or
    // button is needed.
    QTest::mouseClick(dlg.LST()->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(w->Model.CurScreen, 2);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(StageDialogTest, CloseButtonStartsAtZeroWhateverIsHighlighted)
{
    w->Model.CurScreen = 3;
    frmStage dlg(*w);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.LST()->setCurrentRow(2);
    // The highlight moves from row 2 to row 3 but the dialog stays open, so only a click or the
    // button chooses.
    QTest::keyClick(dlg.LST(), Qt::Key_Down);  // moving the highlight picks nothing
    EXPECT_TRUE(dlg.isVisible());
    // The close button sets CurScreen to 0 even though row 3 is highlighted and CurScreen was 3
    // before.
    QTest::mouseClick(dlg.BTN(), Qt::LeftButton);
    EXPECT_EQ(w->Model.CurScreen, 0);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(StageDialogTest, CloseBoxKeepsCurScreen)
{
    w->Model.CurScreen = 3;
    frmStage dlg(*w);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // close() takes the close-box path: the result is Rejected and CurScreen keeps its earlier
    // value.
    dlg.close();
    EXPECT_EQ(w->Model.CurScreen, 3);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApp(); }
    std::string Ini(const char* key) const
    {
        return ReadProfileString("Setting", key, "<none>", w->Set.IniFile);
    }
    QStringList Rows(const QComboBox* cmb) const
    {
        QStringList out;
        for (int i = 0; i < cmb->count(); ++i) out << cmb->itemText(i);
        return out;
    }

    ProgramFolder folder;
    std::unique_ptr<World> w = folder.MakeWorld("BASIC.DAT", 3);
    FakePictures pictures;
};

TEST_F(ConfigDialogTest, ListsSetNamesAndSelectsTheCurrentFile)
{
    // The snapshot proves that building the dialog reads the stage files without loading any of
    // them into the world's model.
    const StageModel before = w->Model;
    frmConfg dlg(*w, pictures);
    EXPECT_EQ(Rows(dlg.CMB()), (QStringList{QStringLiteral("アルファ (alpha.dat)"), "Basic set (BASIC.DAT)",
                                            QStringLiteral("broken.dat (使用できません)"),
                                            "*ERR* (noname.dat)", "Zeta (Zeta.Dat)"}));
    EXPECT_EQ(dlg.CMB()->currentIndex(), 1);
    EXPECT_EQ(dlg.SelectedFile(), 1);
    EXPECT_EQ(dlg.DSP(3)->text(), QStringLiteral("Ver0.40"));
    EXPECT_TRUE(w->Model == before) << "listing must not load into the shared model";

    // Matching is by exact path, so a path that differs only in case matches no row and the
    // selection falls back to row 0.
    w->Set.StageFile = folder.File("zeta.dat");  // differs from "Zeta.Dat" only in case
    frmConfg other(*w, pictures);
    EXPECT_EQ(other.CMB()->currentIndex(), 0);
    EXPECT_EQ(other.SelectedFile(), 0);
}

TEST_F(ConfigDialogTest, ScrollBarShowsEveryChangeAndStoresNothing)
{
    // 9 is out of the bar's range, so it is shown as 6, yet Set.Speed keeps 9 until a register.
    w->Set.Speed = 9;  // hand-edited settings: shown at the bar's end
    frmConfg dlg(*w, pictures);
    EXPECT_EQ(dlg.SSpeed()->value(), 6);
    EXPECT_EQ(dlg.DSP(0)->text(), QStringLiteral("6"));

    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QStringList seen;
    // Qt calls slots in the order they were connected, and this connection comes after the
    // dialog's own. Each recorded text is therefore the label after it has been updated: 6 to 5 to
    // 4, then 0 from the drag and 1 from the right arrow.
    QObject::connect(dlg.SSpeed(), &QScrollBar::valueChanged, [&](int) { seen << dlg.DSP(0)->text(); });
    // Four pixels from either end at height 8 lies on the bar's arrow buttons, each of which steps
    // the value by one.
    const QPoint leftArrow(4, 8), rightArrow(dlg.SSpeed()->width() - 5, 8);
    QTest::mouseClick(dlg.SSpeed(), Qt::LeftButton, {}, leftArrow);
    QTest::mouseClick(dlg.SSpeed(), Qt::LeftButton, {}, leftArrow);
    dlg.SSpeed()->setValue(0);  // a drag of the thumb to the end
    QTest::mouseClick(dlg.SSpeed(), Qt::LeftButton, {}, rightArrow);
    EXPECT_EQ(seen, (QStringList{"5", "4", "0", "1"}));
    EXPECT_EQ(w->Set.Speed, 9);
}

TEST_F(ConfigDialogTest, RegisterStoresAndLoadsEachTimeAndStaysOpen)
{
    frmConfg dlg(*w, pictures);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.CMB()->setCurrentIndex(4);  // what a mouse choice in the list does
    dlg.SSpeed()->setValue(5);
    // Button 0 registers: it writes File and Speed to the settings file and loads Zeta into the
    // model, and the dialog stays open.
    QTest::mouseClick(dlg.BTN(0), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Ini("File"), folder.File("Zeta.Dat"));
    EXPECT_EQ(Ini("Speed"), "5");
    EXPECT_EQ(w->Set.Speed, 5);
    EXPECT_EQ(w->Model.StageName, "Zeta");
    EXPECT_EQ(w->Model.BlockTypeCount, 1);

    // With the settings file deleted, the second press must write File again as well as Speed,
    // which shows each press stores both values and not just the changed one.
    std::filesystem::remove(w->Set.IniFile);
    dlg.SSpeed()->setValue(1);
    QTest::mouseClick(dlg.BTN(0), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Ini("File"), folder.File("Zeta.Dat"));
    EXPECT_EQ(Ini("Speed"), "1");
}

TEST_F(ConfigDialogTest, RegisteringARejectedFileSaysSoAndKeepsTheSet)
{
    std::vector<std::string> messages;
    frmConfg dlg(*w, pictures);
    // Swaps the modal message box for a recorder, so the refusal can be counted without blocking
    // the test.
    dlg.SetMessageBox([&](const std::string&, const std::string& text) { messages.push_back(text); });
    const StageModel before = w->Model;
    dlg.CMB()->setCurrentIndex(2);  // broken.dat
    QTest::mouseClick(dlg.BTN(0), Qt::LeftButton);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(w->Model == before);
    EXPECT_EQ(w->Set.StageFile, folder.File("BASIC.DAT"));
}

TEST_F(ConfigDialogTest, CloseStoresNothingAndLeavesTheModel)
{
    const StageModel before = w->Model;
    frmConfg dlg(*w, pictures);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.CMB()->setCurrentIndex(4);
    dlg.SSpeed()->setValue(6);
    // Button 1 closes the dialog. The settings file is never created, and the chosen file and
    // speed are dropped.
    QTest::mouseClick(dlg.BTN(1), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(std::filesystem::exists(w->Set.IniFile));
    EXPECT_TRUE(w->Model == before);
    EXPECT_EQ(w->Set.StageFile, folder.File("BASIC.DAT"));
    EXPECT_EQ(w->Set.Speed, 3);
}

TEST_F(ConfigDialogTest, KeysInTheStageListChangeNothing)
{
    frmConfg dlg(*w, pictures);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.CMB()->setFocus();
    // Z is included because a letter key would normally jump to the first matching row, here Zeta;
    // the index must still stay at 1.
    const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Z};
    for (Qt::Key k : keys) {
        QTest::keyClick(dlg.CMB(), k);
        EXPECT_EQ(dlg.CMB()->currentIndex(), 1) << k;
        EXPECT_EQ(dlg.SelectedFile(), 1) << k;
    }
    // Alt+Down is the usual shortcut to open the popup; the popup must stay hidden.
    QTest::keyClick(dlg.CMB(), Qt::Key_Down, Qt::AltModifier);  // would open the list
    EXPECT_EQ(dlg.CMB()->view()->isVisible(), false);

    // Esc still closes the dialog, storing nothing.
    QTest::keyClick(dlg.CMB(), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(std::filesystem::exists(w->Set.IniFile));
}

TEST_F(ConfigDialogTest, FolderButtonMakesAndOpensTheUsersStageFolder)
{
    // The user stage folder is set to a nested path that does not exist yet. The click must create
    // it, pass it to the opener exactly once and leave the settings file unwritten.
    Locations loc = PortableLocations(folder.Path());
    loc.UserStageFolder = folder.File("home/.local/share/quarx/stages");
    w->Loc = loc;
    frmConfg dlg(*w, pictures);
    std::vector<std::string> opened;
    dlg.SetFolderOpener([&](const std::string& f) { opened.push_back(f); });
    EXPECT_EQ(dlg.FolderButton()->text(), QStringLiteral("ステージフォルダ"));
    // The button shares the dialog with the next-game note: it overlaps no other control and
    // its caption fits.
    const QRect button = dlg.FolderButton()->geometry();
    // Only direct children are compared, since nested widgets have geometry relative to their
    // parents.
    for (const QWidget* other : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != dlg.FolderButton()) {
            EXPECT_FALSE(button.intersects(other->geometry())) << other->metaObject()->className();
        }
    }
    // Six pixels are left for the button's frame around its caption.
    EXPECT_LE(dlg.FolderButton()->fontMetrics().horizontalAdvance(dlg.FolderButton()->text()),
              button.width() - 6);
    QTest::mouseClick(dlg.FolderButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{loc.UserStageFolder});
    EXPECT_TRUE(std::filesystem::is_directory(loc.UserStageFolder));
    EXPECT_FALSE(std::filesystem::exists(w->Set.IniFile));
}

// QDesktopServices::setUrlHandler invokes the handler by slot name, so open must be a slot.
// Q_OBJECT and the moc include at the end of the file supply its meta-object.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST_F(ConfigDialogTest, LinksOpenTheWebPageAndANewMail)
{
    UrlCatcher catcher;
    // Per-scheme handlers catch openUrl, so no browser or mail program starts. They are
    // process-wide, so they are unset before the catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    frmConfg dlg(*w, pictures);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dlg.Info(i)->cursor().shape(), Qt::PointingHandCursor);
        // Point (10, 8) lies inside each link label. The expected order, https then mailto,
        // follows Info(0) then Info(1).
        QTest::mouseClick(dlg.Info(i), Qt::LeftButton, {}, QPoint(10, 8));
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl("https://quarx.example/"), QUrl("mailto:quarx@example.com")}));
}

}  // namespace
}  // namespace qx

#include "DialogsTest.moc"
