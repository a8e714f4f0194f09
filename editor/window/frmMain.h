#pragma once
// The editor's one window: the map area AREA, the palette ScoreBord, the buttons BTN(0..2)
// and the screen list MapName. It only turns Qt events into the editor's handlers and
// gives the editor its dialogs.

#include "editor/EditorHost.h"
#include "editor/MapEditor.h"
#include "editor/window/CheckPanel.h"
#include "game/render/qt/QtPictureReader.h"
#include "game/render/qt/WindowScale.h"

#include <QKeySequence>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProcess;
class QPushButton;
class QTimer;

namespace qx::editor_window {

// A picture control: shows a surface's pixels without a copy, factor x factor screen
// pixels per surface pixel; mouse positions are the surface pixels under the pointer.
class SurfaceView : public QWidget {
public:
    // origin: the control's top-left pixel in the logical window; scale maps the pointer.
    SurfaceView(Surface& surface, QPoint origin, const WindowScale& scale, QWidget* parent);
    Surface& surface() { return surface_; }
    // Places the control at the window's present factor.
    void Layout();
    std::function<void(int16_t button, int16_t shift, float x, float y)> onMouseMove;
    std::function<void(int16_t button, int16_t shift, float x, float y)> onMouseDown;
    std::function<void(int16_t button, int16_t shift, float x, float y)> onMouseUp;
    std::function<void()> onLeave;
    std::function<void(int steps)> onWheel;  // positive: the wheel turned towards the user
    // Parts painted over the surface with a hatched shade.
    std::vector<Rect> Shaded;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointF Local(const QMouseEvent& e) const;

    Surface& surface_;
    int wheelRest_ = 0;  // eighths of a degree not yet a step
    QPoint origin_;
    const WindowScale& scale_;
};

class frmMain : public QWidget, public EditorHost {
public:
    static constexpr const char* kTitle = "QuarrixMapEditer";

    static constexpr int kButtons = 6;

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The settings file whose [Display] section holds the factor and full screen; read
    // when the window is first shown. Without one the factor is the largest that fits.
    void SetDisplayFile(const std::string& iniFile) { displayFile_ = iniFile; }
    WindowScale& Scale() { return scale_; }
    MapEditor& editor() { return editor_; }
    SurfaceView* AREA() { return area_; }
    SurfaceView* ScoreBord() { return scoreBord_; }
    // cppcheck-suppress CastIntegerToAddressAtReturn ; btn_ holds pointers (Qt's type unseen by cppcheck)
    QPushButton* BTN(int i) { return btn_[static_cast<size_t>(i)]; }
    QComboBox* MapName() { return mapName_; }
    QLabel* Status() { return status_; }
    // The running test-play game, or nullptr.
    QProcess* TestGame() { return testGame_; }

    // EditorHost
    void Beep() override;
    void MessageBox(const std::string& text) override;
    std::string ChooseStageFile(const std::string& startFolder) override;
    bool InputBox(const std::string& prompt, std::string& text) override;
    SaveChoice AskSaveChanges() override;
    void SetCaption(const std::string& text) override;
    void Refresh(Surface& surface) override;
    void ShowMapNames(const std::vector<std::string>& names, int selected) override;
    std::string ChooseNewStageFile(const std::string& startFolder) override;
    int Choose(const std::string& text, const std::vector<std::string>& buttons) override;
    void FileWritten() override;
    bool EditSetProperties(SetForm& form) override;

    // The menu buttons of the set and of the shown map (stage list and transforms), and the
    // check panel.
    QPushButton* SetButton() { return setButton_; }
    QPushButton* MapButton() { return mapButton_; }
    CheckPanel* Checks() { return checks_; }
    // The command of a menu entry by its text ("新規"), for tests and scripts.
    QAction* Command(const QString& text) const;
    void StatusChanged() override;
    void Saved() override;
    bool StartTestPlay(const std::string& program, const std::string& stageCopy, int16_t screen,
                       const std::string& workFolder, std::string& error) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends a running test-play game and removes its copy.
    void EndTestGame();
    void Layout();
    // Where each control lies in the logical window.
    struct Placed {
        QWidget* widget;
        QRect logical;
    };

    QtPictureReader reader_;
    MapEditor editor_;
    WindowScale scale_;
    std::string displayFile_;
    bool scaleLoaded_ = false;
    std::vector<Placed> placed_;
    QFont baseFont_;
    SurfaceView* area_ = nullptr;
    SurfaceView* scoreBord_ = nullptr;
    std::array<QPushButton*, kButtons> btn_{};
    QComboBox* mapName_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* savedTimer_ = nullptr;  // "保存しました" shows while it runs
    QProcess* testGame_ = nullptr;
    std::string testCopy_;
    QPushButton* setButton_ = nullptr;
    QPushButton* mapButton_ = nullptr;
    CheckPanel* checks_ = nullptr;
    QList<QAction*> commands_;

    QPushButton* MenuButton(const char* label, QRect place, const char* tip);
    static QMenu* MenuOf(QPushButton* button);
    QAction* AddCommand(QPushButton* button, const char* text, const QKeySequence& key,
                        std::function<void()> run);
    void ShowChecks();
};

}  // namespace qx::editor_window
