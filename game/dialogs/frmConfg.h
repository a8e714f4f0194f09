#pragma once
// The configuration dialog: the stage file (listed by set name), the speed, the version and
// two links. "登録" stores and loads the choice; "閉じる" closes, storing nothing.

#include "game/play/Config.h"
#include "game/play/Game.h"
#include "game/render/SheetPicture.h"

#include <QDialog>

#include <array>
#include <optional>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace qx {

inline constexpr const char* kAuthorWebPage = "https://quarx.example/";
inline constexpr const char* kAuthorMail = "quarx@example.com";

class frmConfg : public QDialog {
    Q_OBJECT
public:
    frmConfg(World& world, PictureReader& pictures, QWidget* parent = nullptr);

    // Where the loader's and the sheet loader's messages go; a modal message box unless set.
    void SetMessageBox(MessageBoxFn fn) { messageBox_ = std::move(fn); }

    QLabel* Image1() const { return image1_; }
    QLabel* DSP(int i) const { return dsp_.at(static_cast<size_t>(i)); }
    QLabel* Info(int i) const { return info_.at(static_cast<size_t>(i)); }
    QLabel* LBL(int i) const { return lbl_.at(static_cast<size_t>(i)); }
    QComboBox* CMB() const { return cmb_; }
    QScrollBar* SSpeed() const { return sspeed_; }
    QPushButton* BTN(int i) const { return btn_.at(static_cast<size_t>(i)); }
    // Shown while a game is on: a stage file chosen then applies from the next game.
    QLabel* NextGameNote() const { return nextGameNote_; }
    int16_t SelectedFile() const { return selectedFile_; }
    // The files behind CMB's rows, in the same order.
    const std::vector<StageFileEntry>& LST() const { return files_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillStageFileList();
    void Info_Click(int index);
    void BTN_Click(int index);
    // The game's built-in sheet, decoded on first use and kept for the dialog's life.
    const Surface& BuiltInSheet();

    World& w_;
    PictureReader& pictures_;
    MessageBoxFn messageBox_;
    std::optional<Surface> builtInSheet_;
    std::vector<StageFileEntry> files_;
    int16_t selectedFile_ = 0;

    QLabel* image1_ = nullptr;
    std::array<QLabel*, 4> dsp_{};
    std::array<QLabel*, 2> info_{};
    std::array<QLabel*, 2> lbl_{};
    QComboBox* cmb_ = nullptr;
    QAbstractItemView* cmbList_ = nullptr;  // CMB's drop-down list
    QScrollBar* sspeed_ = nullptr;
    std::array<QPushButton*, 2> btn_{};
    QLabel* nextGameNote_ = nullptr;
};

}  // namespace qx
