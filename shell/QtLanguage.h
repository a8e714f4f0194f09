#pragma once
// The toolkit's own texts (file dialog, message-box buttons, input box) in Japanese, like
// the rest of both programs' interface, and the cores' messages with them.

class QCoreApplication;

namespace qx {

// Loads Qt's Japanese catalogue from the toolkit's translations folder into app and sets
// the message language of the cores to Japanese. False when the catalogue is missing
// (qt6-translations-l10n not installed): the toolkit then stays English.
bool InstallJapanese(QCoreApplication& app);

}  // namespace qx
