// The toolkit's own dialogs read Japanese once the programs' start-up has run.

#include "common/Messages.h"
#include "shell/QtLanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qx {
namespace {

// Gathers the text of every button and label under w, nested ones included, so a check can look
// for a translated string without knowing which child widget holds it.
QStringList Texts(const QWidget& w)
{
    QStringList out;
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) out << b->text();
    for (const QLabel* l : w.findChildren<QLabel*>()) out << l->text();
    return out;
}

TEST(QtLanguage, FileDialogMessageBoxAndInputBoxSpeakJapanese)
{
    // argc and argv are static because QApplication requires both to stay valid for as long as the
    // application object exists.
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // ASSERT stops the test here, because every check below depends on the toolkit's Japanese
    // translations being loaded.
    ASSERT_TRUE(InstallJapanese(app)) << "qt6-translations-l10n is missing";
    EXPECT_EQ(CurrentMessageLanguage(), MessageLanguage::Japanese);
    // Switching the program's own messages back to English shows that the toolkit's dialogs stay
    // Japanese on their own.
    SetMessageLanguage(MessageLanguage::English);

    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog, true);  // as the editor's clsDialog
    files.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList f = Texts(files);
    // Either form is accepted, with or without the mnemonic, because the translated labels may
    // carry it or not.
    EXPECT_TRUE(f.contains(QStringLiteral("開く(&O)")) || f.contains(QStringLiteral("開く")))
        << f.join('|').toStdString();
    EXPECT_TRUE(f.contains(QStringLiteral("キャンセル"))) << f.join('|').toStdString();
    EXPECT_TRUE(f.contains(QStringLiteral("ファイル名(&N):")) || f.contains(QStringLiteral("ファイル名:")))
        << f.join('|').toStdString();

    QMessageBox box(QMessageBox::Warning, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));

    QInputDialog input;
    input.setInputMode(QInputDialog::TextInput);
    // The dialog is shown before the lookup so that its button box has been built; ASSERT_NE
    // guards the dereference below.
    input.show();
    const QDialogButtonBox* buttons = input.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

}  // namespace
}  // namespace qx
