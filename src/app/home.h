#pragma once
// The program's folder: where the INI file, the local print database, the embedded
// central database and the report, help and picture folders live.

#include <QString>
#include <QStringList>

namespace qv {

// --home DIR on the command line, else QUORVEL_HOME, else the program's folder.
QString resolveHome(const QStringList &arguments, const QString &programDir);
// The INI file of the client program "quorvel" in a home folder.
QString clientIniPath(const QString &home);

}  // namespace qv
