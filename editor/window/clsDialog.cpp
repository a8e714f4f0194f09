#include "editor/window/clsDialog.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QStringList>

namespace qx::editor_window {

QStringList FilterList(const std::string& filterPattern)
{
    QStringList parts;
    size_t start = 0;
    while (start < filterPattern.size()) {
        size_t end = filterPattern.find('\0', start);
        if (end == std::string::npos) end = filterPattern.size();
        parts << QString::fromStdString(filterPattern.substr(start, end - start));
        start = end + 1;
    }
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A label that already ends in its patterns is shown as it stands; the dialog
        // takes the patterns from the brackets.
        if (label.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))) {
            filters << label;
        } else {
            filters << label + QStringLiteral(" (") + patterns + QLatin1Char(')');
        }
    }
    return filters;
}

std::string clsDialog::FileName(QWidget* owner)
{
    QFileDialog dialog(owner);
    // The toolkit's own dialog behaves the same on every desktop and under a bare X server.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!SelectTitle.empty()) dialog.setWindowTitle(QString::fromStdString(SelectTitle));
    if (!DefaultFolder.empty()) dialog.setDirectory(QString::fromStdString(DefaultFolder));
    const QStringList filters = FilterList(FilterPattern);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }
    // Stage files written on Windows may carry any case in their extension.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (dialog.exec() != QDialog::Accepted) return "";
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return "";
    return files.first().toStdString();
}

int32_t clsDialog::ColorCode(QWidget* owner)
{
    // Every call starts again from 16 white custom colours.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(255, 255, 255));
    QColorDialog dialog(owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted) return 0;
    const QColor c = dialog.selectedColor();
    if (!c.isValid()) return 0;
    SelectColor = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                  (static_cast<uint32_t>(c.blue()) << 16);
    return -1;
}

}  // namespace qx::editor_window
