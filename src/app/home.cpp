#include "app/home.h"

#include <QDir>

namespace qv {

QString resolveHome(const QStringList &arguments, const QString &programDir) {
    for (int i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == QLatin1String("--home"))
            return QDir(arguments.at(i + 1)).absolutePath();
    const QString env = qEnvironmentVariable("QUORVEL_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    return QDir(programDir).absolutePath();
}

QString clientIniPath(const QString &home) {
    return QDir(home).filePath(QStringLiteral("quorvel.ini"));
}

}  // namespace qv
