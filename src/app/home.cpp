/*
 * Finds the folders the program reads and writes. An installed package is recognised by a report
 * folder under ../share/quorvel beside the program. That single test chooses where the shipped
 * files are read from and, after --home and QUORVEL_HOME, where the user's home lies.
 */
#include "app/home.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {
QString installedShareDir(const QString &programDir) {
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(QStringLiteral("../share/quorvel")));
}
}  // namespace

bool runsInstalled(const QString &programDir) {
    return QFileInfo(installedShareDir(programDir) + QStringLiteral("/report")).isDir();
}

QString shippedFilesDir(const QString &programDir) {
    return runsInstalled(programDir) ? installedShareDir(programDir)
                                     : QDir(programDir).absolutePath();
}

QString resolveHome(const QStringList &arguments, const QString &programDir) {
    // A trailing --home with no folder after it is ignored, since the loop stops one short of the
    // end.
    for (int i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == QLatin1String("--home"))
            return QDir(arguments.at(i + 1)).absolutePath();
    const QString env = qEnvironmentVariable("QUORVEL_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    if (runsInstalled(programDir)) {
        // GenericDataLocation honours XDG_DATA_HOME and falls back to ~/.local/share.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return QDir(data).filePath(QStringLiteral("quorvel"));
    }
    return QDir(programDir).absolutePath();
}

QString clientIniPath(const QString &home) {
    return QDir(home).filePath(QStringLiteral("quorvel.ini"));
}

bool needsFirstRunSetUp(const QString &programDir, const QString &home) {
    return runsInstalled(programDir) && !QFileInfo::exists(clientIniPath(home));
}

void keepToOwner(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists() || info.ownerId() != ::getuid()) return;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // ReadUser and WriteUser are not counted as extra bits, so only group, other or execute bits
    // cause the reset: a 0644 file becomes 0600.
    if ((info.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        QFile::setPermissions(path, ownerOnly);
}

}  // namespace qv
