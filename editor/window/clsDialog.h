#pragma once
// The editor's wrapper around the open-file and colour dialogs: set the fields, then read
// FileName or ColorCode, which runs the modal dialog.

#include <cstdint>
#include <string>

#include <QStringList>

class QWidget;

namespace qx::editor_window {

class clsDialog {
public:
    std::string SelectTitle;    // caption of the open-file dialog; "" gives the dialog's own
    std::string DefaultFolder;  // where the open-file dialog starts; "" leaves it to the dialog
    // Pairs of label and pattern, each followed by a NUL ("label", NUL, "*.dat", NUL);
    // several patterns of one entry are separated by ";".
    std::string FilterPattern;
    uint32_t SelectColor = 0;  // 0x00BBGGRR; in and out of ColorCode

    // Runs the modal open-file dialog (existing files only): the chosen full path, or ""
    // when cancelled.
    std::string FileName(QWidget* owner);
    // Runs the modal colour dialog, starting from 16 white custom colours: -1 with the
    // chosen colour in SelectColor, or 0 with SelectColor unchanged.
    int32_t ColorCode(QWidget* owner);
};

// The open-file dialog's name filters for FilterPattern, in the toolkit's form.
QStringList FilterList(const std::string& filterPattern);

}  // namespace qx::editor_window
