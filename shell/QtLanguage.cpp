#include "shell/QtLanguage.h"

#include "common/Messages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qx {

bool InstallJapanese(QCoreApplication& app)
{
    SetMessageLanguage(MessageLanguage::Japanese);
    // Dates, numbers and the dialogs' own wording follow the interface, not the desktop.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase holds the dialogs' texts; "qt" is the catalogue that gathers every module.
    if (translator->load(QStringLiteral("qtbase_ja"), folder) ||
        translator->load(QStringLiteral("qt_ja"), folder)) {
        app.installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

}  // namespace qx
