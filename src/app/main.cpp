// Quorvel驾校管理系统: start-up of the client.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>

#include "app/app_context.h"
#include "app/dbhouse.h"
#include "app/home.h"
#include "app/settings.h"
#include "app/ui/main_window.h"
#include "app/ui/windows.h"

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QString home = qv::resolveHome(app.arguments(), QCoreApplication::applicationDirPath());
    // The settings file bears the program's own base name, in the home folder.
    const QString ini = qv::TGlobal::iniPathFor(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName(), home);
    int code = 0;
    {
        qv::TGlobal settings(ini);
        QApplication::setApplicationDisplayName(QString());
        QApplication::setApplicationName(QStringLiteral("Quorvel驾校管理系统"));
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

        qv::Tdbhouse dbhouse(settings, home);
        qv::DesktopInteraction ui;
        qv::AppContext context{settings, dbhouse, ui, {}};
        qv::installServices(context);
        qv::WindowRegistry registry;
        qv::registerWindows(registry);

        qv::TFormmainjx mainWindow(context, registry);
        // Without a window manager "maximized" means nothing; fill the screen ourselves.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            mainWindow.setGeometry(screen->availableGeometry());
        mainWindow.showMaximized();
        code = app.exec();
    }  // the settings are written back here
    return code;
}
