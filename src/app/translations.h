#pragma once
// Qt's own dialogs (print, file, page set-up, the buttons of a question) in Chinese.

class QCoreApplication;

namespace qv {

// Loads Qt's Chinese catalogue from Qt's translation folder into the application.
// False when the catalogue is not installed; the dialogs then stay in English.
bool installQtTranslations(QCoreApplication &app);

}  // namespace qv
