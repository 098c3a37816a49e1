#include "admin/backup.h"

#include <sqlite3.h>

#include <sodium.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>

#include "admin/server_rights.h"
#include "app/audit.h"
#include "app/home.h"
#include "app/name_collation.h"

namespace qv::admin {

namespace {

const QByteArray kMagic = QByteArrayLiteral("QUORVEL-BACKUP\n");
// 2: the header carries an HMAC made with the school's backup key.
constexpr int kFormat = 2;
constexpr qint64 kHeaderMax = 4096;

const QString kNotOurs = QStringLiteral("不是本程序的备份文件，不能恢复！");
const QString kDamaged = QStringLiteral("备份文件已损坏，不能恢复！");
const QString kNewer = QStringLiteral("备份文件来自更新版本的程序，不能恢复！");
const QString kOtherKind = QStringLiteral("备份文件与当前数据库类型不符，不能恢复！");
const QString kForged = QStringLiteral(
    "备份文件的签名与本校的备份密钥不符（文件被改动过，或不是用本校的密钥备份的），不能恢复！");
const QString kUnsigned =
    QStringLiteral("备份文件没有签名（旧版本程序的备份），不能确认它没有被改动过，不能恢复！");

// Tables that every central database of this program has.
const QStringList kCoreTables{QStringLiteral("userk"), QStringLiteral("xjx_xyb"),
                              QStringLiteral("jx_fyb")};

// --- embedded database -------------------------------------------------------

class Sqlite {
public:
    Sqlite(const QString &file, int flags) {
        rc_ = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, flags, nullptr);
        if (db_) sqlite3_busy_timeout(db_, 5000);
        // The name indexes are ordered by the program's collation; checks need it.
        if (db_ && rc_ == SQLITE_OK) addPinyinCollation(db_);
    }
    ~Sqlite() { sqlite3_close(db_); }
    bool ok() const { return rc_ == SQLITE_OK; }
    sqlite3 *handle() const { return db_; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }
    // First column of the first row of a statement, as text; nullopt on error.
    std::optional<QString> scalar(const char *sql) const {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
        std::optional<QString> v;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else if (rc == SQLITE_DONE)
            v = QString();
        sqlite3_finalize(st);
        return v;
    }

private:
    sqlite3 *db_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

// Copies one database into another with the online backup. With no progress to show,
// all pages go in one step, under one read transaction of the source, so writers
// elsewhere never tear the copy; into a live destination it is one write transaction:
// the data is replaced at once. With progress, the pages go over in chunks; a write to
// the source between two chunks makes SQLite start the copy again, so it is still one
// consistent state.
Status sqliteCopy(const QString &from, const QString &to, bool createTarget,
                  const BackupProgress &progress = {}) {
    Sqlite src(from, SQLITE_OPEN_READONLY);
    if (!src.ok()) return Status::failure(src.error());
    Sqlite dst(to, SQLITE_OPEN_READWRITE | (createTarget ? SQLITE_OPEN_CREATE : 0));
    if (!dst.ok()) return Status::failure(dst.error());
    sqlite3_backup *b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
    if (!b) return Status::failure(dst.error());
    const int pagesPerStep = progress ? 256 : -1;
    int rc = SQLITE_OK;
    // A writer elsewhere may hold its lock for a moment; wait for it (up to a minute).
    for (int busy = 0; busy < 1200;) {
        rc = sqlite3_backup_step(b, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            ++busy;
            sqlite3_sleep(50);
            continue;
        }
        if (rc != SQLITE_OK) break;  // done, or failed
        const int all = sqlite3_backup_pagecount(b);
        const int left = sqlite3_backup_remaining(b);
        if (progress && !progress(all > 0 ? int(qint64(all - left) * 100 / all) : 0)) {
            sqlite3_backup_finish(b);
            return Status::failure(kBackupCancelled);
        }
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return Status::failure(QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(" ") +
                               dst.error());
    if (progress) progress(100);
    return Status::success();
}

Status checkSqliteCopy(const QString &file) {
    Sqlite db(file, SQLITE_OPEN_READONLY);
    if (!db.ok()) return Status::failure(kDamaged);
    const auto check = db.scalar("pragma integrity_check");
    if (!check || *check != QLatin1String("ok")) return Status::failure(kDamaged);
    for (const QString &t : kCoreTables) {
        const QByteArray sql =
            "select count(*) from sqlite_master where type='table' and name='" + t.toLatin1() + "'";
        const auto n = db.scalar(sql.constData());
        if (!n || n->toInt() != 1) return Status::failure(kNotOurs);
    }
    return Status::success();
}

// --- server database ---------------------------------------------------------

// The connection goes to the PostgreSQL tools through their environment: the password
// never appears on a command line, where every user of the machine could read it.
QProcessEnvironment toolEnvironment(const DbConfig &c) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), c.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(c.port));
    env.insert(QStringLiteral("PGDATABASE"), c.database);
    if (!c.user.isEmpty()) env.insert(QStringLiteral("PGUSER"), c.user);
    if (!c.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), c.password);
    else
        env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("quorvel-backup"));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // A restore that would wait for a lock held elsewhere gives up instead of hanging.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=15000"));
    return env;
}

struct ToolRun {
    bool ok = false;
    QString output;
    QString error;
};

// progress, when given, is asked every tenth of a second whether to go on (the tool
// does not say how far it is: -1); no stops the tool.
ToolRun runTool(const QString &program, const QStringList &args, const DbConfig &c,
                const BackupProgress &progress = {}) {
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(c));
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted()) {
        r.error = QStringLiteral("无法运行 %1（请安装 postgresql-client）").arg(program);
        return r;
    }
    while (!p.waitForFinished(progress ? 100 : -1)) {
        if (p.state() == QProcess::NotRunning) break;
        if (progress && !progress(-1)) {
            p.kill();
            p.waitForFinished(-1);
            r.error = kBackupCancelled;
            return r;
        }
    }
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    r.error = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

Status checkServerCopy(const QString &file, const DbConfig &c) {
    const ToolRun list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, c);
    if (!list.ok) return Status::failure(kDamaged);
    for (const QString &t : kCoreTables)
        if (!list.output.contains(QStringLiteral(" TABLE public %1 ").arg(t)))
            return Status::failure(kNotOurs);
    return Status::success();
}

// --- the file around the copy --------------------------------------------------

QByteArray sha256Of(QFile &f, qint64 from) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    f.seek(from);
    h.addData(&f);
    return h.result().toHex();
}

// What the key vouches for: every field of the header, the payload's SHA-256 included.
QByteArray signedText(const QJsonObject &head) {
    QJsonObject fields = head;
    fields.remove(QStringLiteral("hmac"));
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

QByteArray hmacOf(const QByteArray &key, const QByteArray &text) {
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

Status writeContainer(const QString &payload, Backend backend, const QString &target,
                      const QByteArray &key) {
    QFile in(payload);
    if (!in.open(QIODevice::ReadOnly)) return Status::failure(in.errorString());
    QJsonObject head{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("backend"), Dialect::settingsName(backend)},
        {QStringLiteral("tables"), kTablesVersion},
        {QStringLiteral("created"), QDateTime::currentDateTime().toString(Qt::ISODate)},
        {QStringLiteral("size"), in.size()},
        {QStringLiteral("sha256"), QString::fromLatin1(sha256Of(in, 0))}};
    head.insert(QStringLiteral("hmac"), QString::fromLatin1(hmacOf(key, signedText(head))));
    in.seek(0);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return Status::failure(out.errorString());
    out.write(kMagic);
    out.write(QJsonDocument(head).toJson(QJsonDocument::Compact) + '\n');
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size()) return Status::failure(out.errorString());
    if (!out.commit()) return Status::failure(out.errorString());
    // The copy holds personal data and password hashes: for its owner's eyes only.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Status::success();
}

struct Opened {
    BackupInfo info;
    qint64 payloadAt = 0;
};

Result<Opened> readHeader(QFile &f, Backend backend, const QByteArray &key, bool acceptUnsigned) {
    if (f.read(kMagic.size()) != kMagic) return Status::failure(kNotOurs);
    const QByteArray line = f.readLine(kHeaderMax);
    if (!line.endsWith('\n')) return Status::failure(kDamaged);
    const QJsonObject head = QJsonDocument::fromJson(line).object();
    if (head.isEmpty() || head.value(QStringLiteral("format")).toInt() < 1)
        return Status::failure(kDamaged);
    if (head.value(QStringLiteral("format")).toInt() > kFormat) return Status::failure(kNewer);
    Opened o;
    const auto kind = Dialect::fromSettingsName(head.value(QStringLiteral("backend")).toString());
    if (!kind) return Status::failure(kDamaged);
    o.info.backend = *kind;
    o.info.tablesVersion = head.value(QStringLiteral("tables")).toInt();
    o.info.created =
        QDateTime::fromString(head.value(QStringLiteral("created")).toString(), Qt::ISODate);
    o.info.size = head.value(QStringLiteral("size")).toInteger(-1);
    o.payloadAt = f.pos();
    if (o.info.tablesVersion > kTablesVersion) return Status::failure(kNewer);
    if (o.info.tablesVersion < 1) return Status::failure(kDamaged);
    if (o.info.backend != backend) return Status::failure(kOtherKind);
    if (f.size() - o.payloadAt != o.info.size) return Status::failure(kDamaged);
    if (sha256Of(f, o.payloadAt) != head.value(QStringLiteral("sha256")).toString().toLatin1())
        return Status::failure(kDamaged);
    // The checksum shows a damaged file; only the key shows a made or altered one.
    const QByteArray mac = head.value(QStringLiteral("hmac")).toString().toLatin1();
    if (mac.isEmpty()) {
        if (!acceptUnsigned) return Status::failure(kUnsigned);
    } else if (key.isEmpty() || mac.size() != 64 ||
               sodium_memcmp(mac.constData(), hmacOf(key, signedText(head)).constData(), 64) != 0) {
        return Status::failure(kForged);
    }
    return o;
}

Status extractPayload(QFile &f, qint64 at, const QString &target) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return Status::failure(out.errorString());
    f.seek(at);
    QByteArray chunk;
    while (!(chunk = f.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size()) return Status::failure(out.errorString());
    return out.flush() ? Status::success() : Status::failure(out.errorString());
}

}  // namespace

Status backupCentral(const DbConfig &config, const QString &file, const QByteArray &key,
                     const BackupProgress &progress) {
    if (key.isEmpty()) return Status::failure(QStringLiteral("数据备份出错：没有备份密钥"));
    const Dialect dialect(config.backend);
    QTemporaryDir work(QFileInfo(file).absolutePath() + QStringLiteral("/.qvbackup-XXXXXX"));
    if (!work.isValid())
        return Status::failure(
            QStringLiteral("数据备份出错：不能写入 %1").arg(QFileInfo(file).absolutePath()));
    const QString payload = work.filePath(QStringLiteral("payload"));
    if (dialect.embedded()) {
        if (!QFileInfo::exists(config.file))
            return Status::failure(QStringLiteral("数据库文件不存在：%1").arg(config.file));
        if (Status s = sqliteCopy(config.file, payload, true, progress); !s)
            return s.message == kBackupCancelled
                       ? s
                       : Status::failure(QStringLiteral("数据备份出错：") + s.message);
    } else {
        const ToolRun dump =
            runTool(QStringLiteral("pg_dump"),
                    {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                     QStringLiteral("--no-privileges"), QStringLiteral("--file"), payload},
                    config, progress);
        if (dump.error == kBackupCancelled) return Status::failure(kBackupCancelled);
        if (!dump.ok) return Status::failure(QStringLiteral("数据备份出错：") + dump.error);
    }
    if (Status s = writeContainer(payload, config.backend, file, key); !s)
        return Status::failure(QStringLiteral("数据备份出错：") + s.message);
    return Status::success();
}

Result<BackupInfo> inspectBackup(const QString &file, Backend backend, const QByteArray &key,
                                 bool acceptUnsigned) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("以前备份的路径或文件找不到,不能恢复！"));
    auto opened = readHeader(f, backend, key, acceptUnsigned);
    if (!opened) return opened.status();
    return opened->info;
}

Result<QStringList> otherClients(const Db &db) {
    // The file database has no server to ask: its own log of who is logged in, checked
    // against the programs running on this machine.
    if (db.dialect().embedded()) return audit::otherOpenSessions(db);
    const QString sql = db.dialect().otherClientsStatement();
    if (sql.isEmpty()) return QStringList();
    Query q(db, sql);
    if (!q.exec()) return q.status();
    QStringList names;
    while (q.next()) {
        // The operator (the session's login) first, then where it runs.
        QString name = q.text(QStringLiteral("usename"));
        QStringList where;
        for (const char *column : {"application_name", "addr"})
            if (const QString v = q.text(QLatin1String(column)); !v.isEmpty()) where << v;
        if (name.isEmpty()) name = QStringLiteral("(未命名)");
        if (!where.isEmpty()) name += QStringLiteral("（%1）").arg(where.join(QLatin1Char(' ')));
        names << name;
    }
    names.sort();
    return names;
}

Status restoreCentral(const Db &db, const DbConfig &config, const QString &file,
                      const QByteArray &key, bool acceptUnsigned) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("以前备份的路径或文件找不到,不能恢复！"));
    auto opened = readHeader(f, config.backend, key, acceptUnsigned);
    if (!opened) return opened.status();
    QTemporaryDir work;
    if (!work.isValid()) return Status::failure(QStringLiteral("不能建立临时文件夹"));
    const QString payload = work.filePath(QStringLiteral("payload"));
    if (Status s = extractPayload(f, opened->payloadAt, payload); !s) return s;

    if (db.dialect().embedded()) {
        if (Status s = checkSqliteCopy(payload); !s) return s;
        // Replaced under a running program, the file would vanish beneath its open work.
        auto open = otherClients(db);
        if (!open) return open.status();
        if (!open->isEmpty())
            return Status::failure(QStringLiteral("还有其他用户连接着数据库，不能恢复：%1")
                                       .arg(open->join(QStringLiteral("、"))));
        if (Status s = sqliteCopy(payload, config.file, false); !s)
            return Status::failure(QStringLiteral("数据恢复出错：") + s.message);
        return Status::success();
    }
    if (Status s = checkServerCopy(payload, config); !s) return s;
    // No operator may connect while the data is replaced (a row committed meanwhile
    // would be lost), and the operators' open sessions end; then anyone still connected
    // (another login than an operator's) stops the restore.
    if (Status s = closeToOperators(db); !s) return s;
    auto others = otherClients(db);
    if (!others || !others->isEmpty()) {
        const Status reopened = installServerRights(db);
        if (!others) return others.status();
        return Status::failure(
            QStringLiteral("还有其他用户连接着数据库，不能恢复：%1%2")
                .arg(others->join(QStringLiteral("、")),
                     reopened ? QString() : QLatin1Char('\n') + reopened.message));
    }
    const ToolRun restore =
        runTool(QStringLiteral("pg_restore"),
                {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                 QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                 QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                 QStringLiteral("--dbname"), config.database, payload},
                config);
    // The rights are the server's, not the copy's: given again whatever the outcome, and
    // the operators may connect again.
    const Status reopened = installServerRights(db);
    if (!restore.ok) return Status::failure(QStringLiteral("数据恢复出错：") + restore.error);
    return reopened;
}

Status recordRestore(const Db &db, const QString &from, const QString &safetyBackup) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        const QString where = safetyBackup.isEmpty()
                                  ? QStringLiteral("恢复前没有备份")
                                  : QStringLiteral("恢复前的数据已备份到：") + safetyBackup;
        // The record column holds a short name; the whole paths go with the values.
        const QString what = QStringLiteral("从%1恢复；").arg(QFileInfo(from).absoluteFilePath());
        return audit::record(
            tx,
            {QStringLiteral("数据恢复"), QFileInfo(from).fileName().left(50), {}, what + where});
    });
}

Result<QByteArray> backupKey(const QString &keyFile) {
    QFile f(keyFile);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return Status::failure(
                QStringLiteral("无法读取备份密钥：%1（%2）").arg(keyFile, f.errorString()));
        const QByteArray hex = f.read(256).trimmed();
        const QByteArray key = QByteArray::fromHex(hex);
        if (key.size() < 16 || key.toHex() != hex.toLower())
            return Status::failure(QStringLiteral("备份密钥文件已损坏：") + keyFile);
        return key;
    }
    // The first backup makes the school's key: 32 random bytes, for its owner's eyes only.
    QByteArray key(32, Qt::Uninitialized);
    if (sodium_init() < 0) return Status::failure(QStringLiteral("无法生成备份密钥"));
    randombytes_buf(key.data(), size_t(key.size()));
    QDir().mkpath(QFileInfo(keyFile).absolutePath());
    QSaveFile out(keyFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(key.toHex() + '\n') < 0 || !out.commit())
        return Status::failure(
            QStringLiteral("无法写入备份密钥：%1（%2）").arg(keyFile, out.errorString()));
    keepToOwner(keyFile);
    return key;
}

QString backupKeyFile(const QString &home, const QString &setting) {
    return setting.trimmed().isEmpty() ? QDir(home).filePath(QStringLiteral("backup.key"))
                                       : QDir(home).absoluteFilePath(setting.trimmed());
}

QString defaultBackupFolder(const QString &home) {
    return QDir(home).filePath(QStringLiteral("backup"));
}

QString datedBackupPath(const QString &folder, const QDateTime &when) {
    return QDir(folder).filePath(
        QStringLiteral("qvjxgl-%1.qvbak").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

QString freeBackupPath(const QString &folder, const QDateTime &when) {
    const QString dated = datedBackupPath(folder, when);
    QString path = dated;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dated.chopped(int(qstrlen(".qvbak"))) + QStringLiteral("-%1.qvbak").arg(n);
    return path;
}

QStringList pruneBackups(const QString &folder, int keep) {
    QDir dir(folder);
    // Dated names sort by their time; the newest come last.
    QStringList files = dir.entryList({QStringLiteral("qvjxgl-*.qvbak")}, QDir::Files, QDir::Name);
    QStringList removed;
    while (keep >= 0 && files.size() > keep) {
        const QString oldest = files.takeFirst();
        if (dir.remove(oldest)) removed << oldest;
    }
    return removed;
}

}  // namespace qv::admin
