// Quorvel驾校管理系统: start-up of the client.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QProcess>
#include <QScreen>

#include "app/app_context.h"
#include "app/dbhouse.h"
#include "app/home.h"
#include "app/settings.h"
#include "app/translations.h"
#include "app/ui/main_window.h"
#include "quorvel/windows.h"

namespace {

// The first start of an installed program: the set-up tool makes this user's home
// folder with the embedded databases and the shipped files. Returns what to tell the
// operator; false when it failed, and the next start tries again.
bool runFirstSetUp(const QString &programDir, const QString &home, QString *notice) {
    QProcess setUp;
    setUp.start(
        QDir(programDir).filePath(QStringLiteral("quorvel-admin")),
        {QStringLiteral("init"), QStringLiteral("--home"), home, QStringLiteral("--if-missing")});
    if (!setUp.waitForFinished(120000) || setUp.exitStatus() != QProcess::NormalExit ||
        setUp.exitCode() != 0) {
        const QString why = QString::fromUtf8(setUp.readAllStandardError()).trimmed();
        *notice = QStringLiteral("首次启动时建立数据库失败：%1")
                      .arg(why.isEmpty() ? setUp.errorString() : why);
        return false;
    }
    *notice = QStringLiteral("首次启动：已在 %1 建立单机版数据库。").arg(home);
    return true;
}

}  // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    qv::installQtTranslations(app);
    // The program's own icon on every window, dialogs and messages included.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/quorvel-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString home = qv::resolveHome(app.arguments(), programDir);
    QString firstStart;
    if (qv::needsFirstRunSetUp(programDir, home) && !runFirstSetUp(programDir, home, &firstStart)) {
        // Nothing is written, not even the settings, so the next start tries again.
        qv::DesktopInteraction ui;
        ui.warn(nullptr, firstStart, QStringLiteral("提示"));
        return 1;
    }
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
        if (!firstStart.isEmpty()) ui.inform(nullptr, firstStart, QStringLiteral("提示"));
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
