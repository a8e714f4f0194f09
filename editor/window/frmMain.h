#pragma once
// The editor's one window: the map area AREA, the palette ScoreBord, the buttons BTN(0..2)
// and the screen list MapName. It only turns Qt events into the editor's handlers and
// gives the editor its dialogs.

#include "editor/EditorHost.h"
#include "editor/MapEditor.h"
#include "game/render/window/QtPictureReader.h"

#include <QWidget>

#include <array>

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
    // cppcheck-suppress CastIntegerToAddressAtReturn ; btn_ holds pointers (Qt's type unseen by cppcheck)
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QtPictureReader reader_;
    MapEditor editor_;
    SurfaceView* area_ = nullptr;
    SurfaceView* scoreBord_ = nullptr;
    std::array<QPushButton*, 3> btn_{};
    QComboBox* mapName_ = nullptr;
};

}  // namespace qx
