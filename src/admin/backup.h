#pragma once
// Backup and restore of the central database. The embedded file is copied with
// SQLite's online backup, so a backup taken while other windows write is still one
// consistent state; the server database is dumped with pg_dump in its custom format
// and read back with pg_restore in a single transaction.
//
// A backup file starts with a line naming this program, a line describing the
// contents (backend, table version, size and SHA-256 of what follows) and then the
// copy itself. A file that is damaged, comes from another program, from the other
// backend or from a newer version of the tables is refused before anything changes.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/db.h"
#include "app/result.h"

namespace qv::admin {

// Version of the central tables this program writes; raised when they change.
inline constexpr int kTablesVersion = 1;

struct BackupInfo {
    Backend backend = Backend::Sqlite;
    int tablesVersion = 0;
    QDateTime created;
    qint64 size = 0;
};

// How far a backup is, in percent (-1: still working, how far unknown); false stops it.
using BackupProgress = std::function<bool(int percent)>;
inline const QString kBackupCancelled = QStringLiteral("数据备份已取消，没有写入备份文件。");

// Writes a backup of the central database described by config into file. The file
// appears only when complete; an existing file of that name is replaced. A backup
// stopped through progress leaves no file and fails with kBackupCancelled.
Status backupCentral(const DbConfig &config, const QString &file, const QByteArray &key,
                     const BackupProgress &progress = {});

// Backups are signed (HMAC-SHA-256 over the header, whose SHA-256 covers the copy) with
// the school's backup key, which the administrator holds in a file beside the program
// (setting backup_key_file, default HOME/backup.key; made by the first backup, 0600). A
// restore refuses a file the key did not sign: a copy made or altered by hand could plant
// an administrator's password. Copy the key file to every machine that restores.
Result<QByteArray> backupKey(const QString &keyFile);
QString backupKeyFile(const QString &home, const QString &setting);

// Reads and checks a backup file for a database of the given backend.
// A file without a signature (made by an older version) is refused unless acceptUnsigned.
Result<BackupInfo> inspectBackup(const QString &file, Backend backend, const QByteArray &key,
                                 bool acceptUnsigned = false);

// Replaces the whole central database by the backup, in one step. db is this
// program's own open connection to it; the restore is refused while any other client
// is connected (on the file database: an operator logged in at another program of this
// machine), naming them.
Status restoreCentral(const Db &db, const DbConfig &config, const QString &file,
                      const QByteArray &key, bool acceptUnsigned = false);

// Writes into the restored database who restored it from which file, and where the data
// it replaced went first (safetyBackup; empty when none was taken).
Status recordRestore(const Db &db, const QString &from, const QString &safetyBackup);

// The other clients connected to the server database (their names and addresses); for
// the embedded database the operators logged in at other running programs of this machine.
Result<QStringList> otherClients(const Db &db);

// Scheduled backups: a dated file in the backup folder, and the oldest removed
// beyond the number to keep. Returns the names of the files removed.
QString datedBackupPath(const QString &folder, const QDateTime &when);
// A dated name no file holds yet: a safety backup taken in the same second as the
// backup about to be restored must not replace it.
QString freeBackupPath(const QString &folder, const QDateTime &when);
QStringList pruneBackups(const QString &folder, int keep);
// The folder the backups go to by default: "backup" under the home folder.
QString defaultBackupFolder(const QString &home);

}  // namespace qv::admin
