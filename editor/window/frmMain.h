#pragma once
// The editor's one window: the map area AREA, the palette ScoreBord, the buttons BTN(0..2)
// and the screen list MapName. It only turns Qt events into the editor's handlers and
// gives the editor its dialogs.

#include "editor/EditorHost.h"
#include "editor/MapEditor.h"
#include "editor/window/CheckPanel.h"
#include "game/render/window/QtPictureReader.h"

#include <QKeySequence>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QPushButton;

namespace qx {

// A picture control: shows a surface's pixels as they are, without a copy.
class SurfaceView : public QWidget {
public:
    SurfaceView(Surface& surface, QWidget* parent);
    Surface& surface() { return surface_; }
    std::function<void(int16_t button, int16_t shift, float x, float y)> onMouseMove;
    std::function<void(int16_t button, int16_t shift, float x, float y)> onMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Surface& surface_;
};

class frmMain : public QWidget, public EditorHost {
public:
    static constexpr const char* kTitle = "QuarrixMapEditer";

    explicit frmMain(QWidget* parent = nullptr);

    MapEditor& editor() { return editor_; }
    SurfaceView* AREA() { return area_; }
    SurfaceView* ScoreBord() { return scoreBord_; }
    QPushButton* BTN(int i) { return btn_[static_cast<size_t>(i)]; }
    QComboBox* MapName() { return mapName_; }

    // EditorHost
    void Beep() override;
    void MessageBox(const std::string& text) override;
    std::string ChooseStageFile() override;
    bool InputBox(const std::string& prompt, std::string& text) override;
    SaveChoice AskSaveChanges() override;
    void SetCaption(const std::string& text) override;
    void Refresh(Surface& surface) override;
    void ShowMapNames(const std::vector<std::string>& names, int selected) override;
    std::string ChooseNewStageFile() override;
    int Choose(const std::string& text, const std::vector<std::string>& buttons) override;
    void FileWritten() override;
    bool EditSetProperties(SetForm& form) override;

    // The menu buttons of the set, the stage list and the transforms, and the check panel.
    QPushButton* SetButton() { return setButton_; }
    QPushButton* MapButton() { return mapButton_; }
    QPushButton* TransformButton() { return transformButton_; }
    CheckPanel* Checks() { return checks_; }
    // The command of a menu entry by its text ("新規"), for tests and scripts.
    QAction* Command(const QString& text) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QtPictureReader reader_;
    MapEditor editor_;
    SurfaceView* area_ = nullptr;
    SurfaceView* scoreBord_ = nullptr;
    std::array<QPushButton*, 3> btn_{};
    QComboBox* mapName_ = nullptr;
    QPushButton* setButton_ = nullptr;
    QPushButton* mapButton_ = nullptr;
    QPushButton* transformButton_ = nullptr;
    CheckPanel* checks_ = nullptr;
    QList<QAction*> commands_;

    QPushButton* MenuButton(const char* label, QRect place);
    QAction* AddCommand(QPushButton* button, const char* text, const QKeySequence& key,
                        std::function<void()> run);
    void ShowChecks();
};

}  // namespace qx
