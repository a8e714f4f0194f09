#pragma once
// What the editor's window gives the editor core: dialogs, the beep, the caption, the
// screen list and presenting a surface. Implemented by frmMain and by a fake in tests.

#include "editor/SetProperties.h"
#include "game/render/Surface.h"

#include <string>
#include <vector>

namespace qx {

enum class SaveChoice { Save, Discard, Cancel };

class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual void Beep() = 0;
    // A modal message box with an OK button.
    virtual void MessageBox(const std::string& text) = 0;
    // The modal open-file dialog for stage files, showing startFolder first ("" is the
    // working folder): a full path, or "" when cancelled.
    virtual std::string ChooseStageFile(const std::string& startFolder) = 0;
    // The modal input box, showing text at first (prompt may run over several lines);
    // false when cancelled (text then undefined).
    virtual bool InputBox(const std::string& prompt, std::string& text) = 0;
    // Asked before unsaved changes would be replaced or lost.
    virtual SaveChoice AskSaveChanges() = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // Presents what was drawn on AREA or ScoreBord since the last call.
    virtual void Refresh(Surface& surface) = 0;
    // Fills MapName with names and selects position selected (-1: none) without running
    // MapName_Click.
    virtual void ShowMapNames(const std::vector<std::string>& names, int selected) = 0;
    // The modal save-file dialog for a new stage file, showing startFolder first: a full
    // path, or "" when cancelled.
    virtual std::string ChooseNewStageFile(const std::string& startFolder) = 0;
    // A modal question with one button per entry of buttons: the index pressed, or -1 when
    // the box was closed without one.
    virtual int Choose(const std::string& text, const std::vector<std::string>& buttons) = 0;
    // The set-properties dialog on form; true with form edited when the user pressed "OK".
    virtual bool EditSetProperties(SetForm& form) = 0;
    // The open file was written (a save or a change of its stage list).
    virtual void FileWritten() = 0;
    // The caption, the status lines or what undo and redo can do may have changed.
    virtual void StatusChanged() {}
    // The shown screen was written to the file.
    virtual void Saved() {}
    // Runs program with "--test stageCopy --screen screen" in workFolder and removes
    // stageCopy when it ends. False with error set when it could not be started (the copy
    // is then the caller's to remove).
    virtual bool StartTestPlay(const std::string& program, const std::string& stageCopy, int16_t screen,
                               const std::string& workFolder, std::string& error) = 0;
};

}  // namespace qx
