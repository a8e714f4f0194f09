// The set-properties dialog on the offscreen platform: a value out of range shows the
// loader's message and keeps "OK" off; a pick on the sheet sets the rectangle.

#include "common/StageLoader.h"
#include "editor/window/SetDialog.h"
#include "game/render/qt/QtPictureReader.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace qx {
namespace {

using editor_window::SetDialog;
using editor_window::SheetPicker;

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "test_editor_window";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

TEST(SetDialog, OutOfRangeRefusedAndSheetPicksRectangles)
{
    EnsureApp();
    const std::string path = (std::filesystem::temp_directory_path() / "qx_setdialog.dat").string();
    std::filesystem::copy_file(std::string(QX_BUILD_DIR) + "/BASIC.DAT", path,
                               std::filesystem::copy_options::overwrite_existing);
    auto m = std::make_unique<StageModel>();
    ASSERT_EQ(LoadStageFile(*m, path), kStageLoaded);
    SetForm form = FormOf(*m);
    Surface sheet(192, 512, 0x123456);
    QtPictureReader reader;
    SetDialog dialog(form, path, sheet, reader, nullptr);
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isEnabled());

    QLineEdit* points = dialog.Field(0, 8);
    ASSERT_NE(points, nullptr);
    points->selectAll();
    QTest::keyClicks(points, "40000");
    dialog.Revalidate();
    EXPECT_FALSE(ok->isEnabled());
    ASSERT_FALSE(dialog.Problems().empty());
    EXPECT_EQ(dialog.Problems().front(),
              "qx_setdialog.dat: [Block] Info0 column 9 = 40000 (outside -32768..32767)");
    dialog.accept();  // refused: the form stays as it was
    EXPECT_EQ(form.Blocks[0][8], "50");

    points->selectAll();
    QTest::keyClicks(points, "250");
    // A drag on the sheet at zoom 2 from (96, 0) to (144, 16), snapped to the 8-pixel grid.
    SheetPicker* picker = dialog.Picker(0);
    QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(193, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(286, 30), picker->mapToGlobal(QPointF(286, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &move);
    QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(286, 30));
    EXPECT_EQ(dialog.Field(0, 4)->text(), "96");
    EXPECT_EQ(dialog.Field(0, 5)->text(), "0");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(form.Blocks[0][8], "250");
    EXPECT_EQ(form.Blocks[0][4], "96");
    EXPECT_EQ(form.Blocks[0][0], "48");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace qx
