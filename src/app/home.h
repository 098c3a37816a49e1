#pragma once
// The home folder: where the INI file, the local print database, the embedded central
// database and the report, help and picture folders live. A portable installation (and
// the build tree) keeps them in the program's folder; an installed package keeps the
// shipped files read-only in ../share/quorvel and each user's home in the XDG data folder.

#include <QString>
#include <QStringList>

namespace qv {

// True when the program runs from an installed package: its shipped files lie in
// ../share/quorvel beside the folder of the program.
bool runsInstalled(const QString &programDir);
// Where the shipped files (report templates, sample workbooks, help, the default photo)
// are read from: ../share/quorvel when installed, else the program's folder.
QString shippedFilesDir(const QString &programDir);
// --home DIR on the command line, else QUORVEL_HOME, else the program's folder, or for
// an installed package $XDG_DATA_HOME/quorvel (~/.local/share/quorvel).
QString resolveHome(const QStringList &arguments, const QString &programDir);
// The INI file of the client program "quorvel" in a home folder.
QString clientIniPath(const QString &home);
// An installed program started for the first time by this user: no settings yet, so
// the databases of the embedded edition must be made by the set-up tool first.
bool needsFirstRunSetUp(const QString &programDir, const QString &home);

// Makes a file readable and writable by its owner only (the databases, their backups
// and the settings hold personal data and password hashes). Nothing happens to a file
// that does not exist or belongs to another user.
void keepToOwner(const QString &path);

}  // namespace qv
