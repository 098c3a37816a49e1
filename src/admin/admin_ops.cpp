#include "admin/admin_ops.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <functional>
#include <utility>

#include "admin/backup.h"
#include "admin/server_rights.h"
#include "app/pinyin.h"
#include "schema/ddl.h"

namespace qv::admin {

namespace {
const QString kSetupConnection = QStringLiteral("quorvel_admin_setup");

bool validIdentifier(const QString &name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

Status createPostgresDatabase(const DbConfig &config, bool force,
                              const std::function<Status()> &beforeDrop) {
    if (!validIdentifier(config.database))
        return Status::failure(QStringLiteral("数据库名称不合法：") + config.database);
    DbConfig maintenance = config;
    maintenance.database = QStringLiteral("postgres");
    auto db = Db::open(maintenance, kSetupConnection);
    if (!db) return Status::failure(QStringLiteral("无法连接数据库服务器：") + db.message());
    Status result = Status::success();
    {
        Query exists(*db, db->dialect().databaseExistsStatement());
        exists.bind(":n", config.database);
        if (!exists.exec() || !exists.next()) {
            result = exists.status();
        } else if (exists.value(0).toInt() > 0 && !force) {
            result = Status::failure(
                QStringLiteral("数据库 %1 已经存在；要重建请加 --force").arg(config.database));
        } else if (exists.value(0).toInt() > 0 && !(result = beforeDrop())) {
            // not replaced: the check or the backup before it failed
        } else {
            // The name was checked above; identifiers cannot be bound as values.
            const QStringList create = db->dialect().createDatabaseStatements(
                config.database, exists.value(0).toInt() > 0);
            for (const QString &sql : create)
                if (result) result = execSql(*db, sql);
        }
    }
    db = Db();
    Db::close(kSetupConnection);
    return result;
}

// Copies a file, or a folder with everything in it, leaving alone every file that is
// already there. Counts the files copied.
Status copyMissing(const QString &from, const QString &to, int &copied) {
    if (QFileInfo(from).isDir()) {
        if (!QDir().mkpath(to)) return Status::failure(QStringLiteral("无法建立文件夹：") + to);
        const QFileInfoList entries =
            QDir(from).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo &e : entries)
            if (auto s = copyMissing(e.filePath(), QDir(to).filePath(e.fileName()), copied); !s)
                return s;
        return Status::success();
    }
    if (QFileInfo::exists(to)) return Status::success();
    if (!QFile::copy(from, to))
        return Status::failure(QStringLiteral("无法复制文件：%1 到 %2").arg(from, to));
    ++copied;
    return Status::success();
}

// An empty database file readable by its owner only, made before SQLite opens it, so the
// data is never readable by others for a moment (the journal files take its permissions).
Status makeOwnersFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Status::failure(QStringLiteral("无法建立文件：%1（%2）").arg(path, f.errorString()));
    f.close();
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Status::failure(QStringLiteral("无法设置文件权限：") + path);
    return Status::success();
}
}  // namespace

const QStringList &shippedFiles() {
    static const QStringList names = {QStringLiteral("zhaop.bmp"), QStringLiteral("report"),
                                      QStringLiteral("excel"), QStringLiteral("帮助说明")};
    return names;
}

Status seedHome(const QString &programDir, const QString &home, QString *report) {
    if (!QDir().mkpath(home)) return Status::failure(QStringLiteral("无法建立文件夹：") + home);
    int copied = 0;
    for (const QString &name : shippedFiles()) {
        const QString from = QDir(programDir).filePath(name);
        if (!QFileInfo::exists(from)) continue;
        if (auto s = copyMissing(from, QDir(home).filePath(name), copied); !s) return s;
    }
    if (report)
        *report = QStringLiteral("shipped files copied into %1: %2\n").arg(home).arg(copied);
    return Status::success();
}

QString commandOption(const QStringList &args, const QString &name, const QString &fallback) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

Result<Db> openCentral(const DbConfig &config, const QString &connectionName) {
    return Db::open(config, connectionName);
}

Status initialiseLocal(const QString &home, bool force) {
    const QString path = QDir(home).filePath(QStringLiteral("kelDemo.db"));
    if (QFileInfo::exists(path)) {
        if (!force)
            return Status::failure(
                QStringLiteral("本地打印数据库已经存在：%1；要重建请加 --force").arg(path));
        if (!QFile::remove(path)) return Status::failure(QStringLiteral("无法删除：") + path);
    }
    QDir().mkpath(home);
    if (Status made = makeOwnersFile(path); !made) return made;
    Status s;
    {
        auto db = Db::open(DbConfig::embeddedFile(path), kSetupConnection, false);
        if (!db) return Status::failure(db.message());
        s = schema::createLocalSchema(*db);
    }
    Db::close(kSetupConnection);
    if (!s) QFile::remove(path);
    return s;
}

Status initialise(const InitOptions &options, QString *report) {
    // Without its shipped files a home folder cannot save a student or print.
    QString seeded;
    if (!options.programDir.isEmpty())
        if (auto s = seedHome(options.programDir, options.home, &seeded); !s) return s;
    DbConfig central = options.central;
    QString safetyBackup;
    if (Dialect(central.backend).embedded()) {
        if (QFileInfo::exists(central.file)) {
            if (!options.force)
                return Status::failure(
                    QStringLiteral("中心数据库已经存在：%1；要重建请加 --force").arg(central.file));
            if (!QFile::remove(central.file))
                return Status::failure(QStringLiteral("无法删除：") + central.file);
        }
        QDir().mkpath(QFileInfo(central.file).absolutePath());
        if (Status made = makeOwnersFile(central.file); !made) return made;
    } else {
        // A school's central database is never dropped on a guess: its name typed, and a
        // backup of it first.
        const auto beforeDrop = [&]() -> Status {
            if (options.confirmedName != central.database)
                return Status::failure(
                    QStringLiteral("数据库 %1 已经存在；要重建请输入它的名称确认（--confirm %1）")
                        .arg(central.database));
            const QString folder = options.backupFolder.isEmpty()
                                       ? defaultBackupFolder(options.home)
                                       : options.backupFolder;
            if (!QDir().mkpath(folder))
                return Status::failure(QStringLiteral("无法建立文件夹：") + folder);
            const QString target = freeBackupPath(folder, QDateTime::currentDateTime());
            const auto key = backupKey(backupKeyFile(options.home, {}));
            if (!key) return key.status();
            if (Status b = backupCentral(central, target, *key); !b)
                return Status::failure(QStringLiteral("重建前的备份没有做成，数据库没有动：") +
                                       b.message);
            safetyBackup = target;
            return Status::success();
        };
        if (auto s = createPostgresDatabase(central, options.force, beforeDrop); !s) return s;
    }

    Status s;
    QString roleNote;
    {
        auto db = Db::open(central, kSetupConnection, false);
        if (!db) return Status::failure(db.message());
        s = schema::createCentralSchema(*db);
        if (s) s = schema::loadInstallationData(*db);
        // On a server the rights live there: group roles, privileges, the audit
        // triggers, and the administrator's own role.
        if (s) s = installServerRights(*db);
        if (s && Dialect(central.backend).rolePerOperator()) {
            auto made =
                setUpAdministratorRole(*db, QStringLiteral("admin"), schema::kInitialPassword);
            if (!made)
                s = made.status();
            else if (report)
                roleNote =
                    *made ? QStringLiteral(
                                "server role admin: made, password %1 (change it at the first "
                                "login)\n")
                                .arg(schema::kInitialPassword)
                          : QStringLiteral(
                                "server role admin: already on the server, its password kept\n");
        }
    }
    Db::close(kSetupConnection);
    if (!s) {
        if (Dialect(central.backend).embedded()) QFile::remove(central.file);
        return s;
    }
    if (auto l = initialiseLocal(options.home, options.force); !l) return l;
    if (report) {
        *report = Dialect(central.backend).embedded()
                      ? QStringLiteral("central database: %1\n").arg(central.file)
                      : QStringLiteral("central database: %1 on %2:%3\n")
                            .arg(central.database, central.host)
                            .arg(central.port);
        *report += QStringLiteral("local print database: %1\n")
                       .arg(QDir(options.home).filePath(QStringLiteral("kelDemo.db")));
        if (!safetyBackup.isEmpty())
            *report +=
                QStringLiteral("the database replaced was backed up first: %1\n").arg(safetyBackup);
        *report += roleNote + seeded;
    }
    return Status::success();
}

Status joinWorkstation(const QString &home, const QString &programDir, const DbConfig &central,
                       bool force, QString *report) {
    if (Dialect(central.backend).embedded())
        return Status::failure(QStringLiteral(
            "join 用于连接数据库服务器的工作站（--backend postgres）；单机版请用 init"));
    QString seeded;
    if (Status s = seedHome(programDir, home, &seeded); !s) return s;
    const QString local = QDir(home).filePath(QStringLiteral("kelDemo.db"));
    const bool kept = QFileInfo::exists(local) && !force;
    if (!kept)
        if (Status s = initialiseLocal(home, force); !s) return s;
    if (report)
        *report = QStringLiteral("workstation of %1 on %2:%3\nlocal print database: %4%5\n")
                      .arg(central.database, central.host)
                      .arg(central.port)
                      .arg(local, kept ? QStringLiteral(" (kept)") : QString()) +
                  seeded;
    return Status::success();
}

const QStringList &personInitialsTables() {
    // The coaches' pyzjh holds the coach number, and the code, service and fee-item
    // tables name things: none of them is a person's name.
    static const QStringList tables = {QStringLiteral("xjx_xyb"), QStringLiteral("jx_xyb"),
                                       QStringLiteral("jx_ykb"), QStringLiteral("jx_fkb")};
    return tables;
}

Result<std::vector<RepinyinCount>> recomputeNameInitials(const Db &db) {
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    std::vector<RepinyinCount> counts;
    for (const QString &table : personInitialsTables()) {
        RepinyinCount count{table};
        // Table names come from the list above; they cannot be bound as values.
        // The rows to change are read first, so no update runs under an open cursor.
        std::vector<std::pair<QVariant, QString>> changes;
        {
            Query rows(*tx, QStringLiteral("select iid,xyxm,pyzjh from %1").arg(table));
            if (!rows.exec()) return rows.status();
            while (rows.next()) {
                ++count.rows;
                const QString initials = nameInitials(rows.text(QStringLiteral("xyxm")));
                if (initials != rows.text(QStringLiteral("pyzjh")))
                    changes.emplace_back(rows.value(QStringLiteral("iid")), initials);
            }
        }
        Query update(*tx, QStringLiteral("update %1 set pyzjh= :pyzjh where iid= :iid").arg(table));
        for (const auto &[iid, initials] : changes) {
            // Qt binds a null QString as NULL; a name without initials keeps "".
            update.bind(QStringLiteral(":pyzjh"),
                        initials.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(initials));
            update.bind(QStringLiteral(":iid"), iid);
            if (!update.exec()) return update.status();
        }
        count.changed = int(changes.size());
        counts.push_back(count);
    }
    if (Status s = tx->commit(); !s) return s;
    return counts;
}

}  // namespace qv::admin
