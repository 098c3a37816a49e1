#include "app/dbhouse.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include "app/home.h"
#include "app/workstation.h"

namespace qv {

Tdbhouse::Tdbhouse(TGlobal &settings, QString homeDir)
    : settings_(settings), home_(std::move(homeDir)) {}

Tdbhouse::~Tdbhouse() {
    if (central_.isValid()) Db::close(central_.connectionName());
    if (local_.isValid()) Db::close(local_.connectionName());
}

Backend Tdbhouse::centralBackend() const {
    // An unknown name keeps the embedded database, as a missing one does.
    return Dialect::fromSettingsName(settings_.str("db_type")).value_or(DbConfig().backend);
}

QString Tdbhouse::centralFile() const {
    QString f = settings_.str("db_file").trimmed();
    if (f.isEmpty()) f = TGlobal::defaultValue(QStringLiteral("db_file"));
    return QDir::cleanPath(QDir(home_).absoluteFilePath(f));
}

QString Tdbhouse::localFile() const {
    return QDir(home_).absoluteFilePath(QStringLiteral("kelDemo.db"));
}

DbConfig Tdbhouse::centralConfig(const QString &server) const {
    DbConfig c;
    c.backend = centralBackend();
    c.file = centralFile();
    c.host = server.trimmed();
    bool ok = false;
    const int port = settings_.str("db_port").toInt(&ok);
    c.port = ok && port > 0 && port < 65536 ? port : 10051;
    c.database = settings_.str("db_name").trimmed();
    if (c.database.isEmpty()) c.database = QStringLiteral("qvjxgl");
    c.applicationName = workstationId();
    c.user = settings_.str("db_user");
    c.password = settings_.str("db_password");
    // Logged in as an operator's own role: the tools and second connections of this
    // session (a backup's dump, a report's reader) log in as the same operator.
    if (operatorLogins() && central_.isValid()) {
        const QSqlDatabase h = central_.handle();
        c.user = h.userName();
        c.password = h.password();
    }
    c.sslMode = settings_.str("db_sslmode").trimmed();
    c.sslRootCert = settings_.str("db_sslrootcert").trimmed();
    return c;
}

Status Tdbhouse::openLocal() {
    auto db = Db::open(DbConfig::embeddedFile(localFile()), kLocal);
    if (!db || !db->hasTable(QStringLiteral("tb_khb"))) {
        if (db) Db::close(kLocal);
        return Status::failure(QStringLiteral("bd_data error"));
    }
    local_ = *db;
    keepToOwner(localFile());
    return Status::success();
}

bool Tdbhouse::operatorLogins() const {
    return Dialect(centralBackend()).rolePerOperator() && settings_.str("db_user").isEmpty();
}

Status Tdbhouse::openCentral(const QString &server, const QString &role, const QString &password) {
    DbConfig config = centralConfig(server);
    if (!role.isEmpty()) {
        config.user = role;
        config.password = password;
    }
    auto db = Db::open(config, kCentral);
    // A file or database without the operator table is not ours (or is damaged).
    if (!db || !db->hasTable(QStringLiteral("userk"))) {
        const QString why =
            db ? QStringLiteral("数据库中没有操作员表（userk），不是本系统的数据库或已经损坏。")
               : db.message().trimmed();
        if (db) Db::close(kCentral);
        // The reason stays for whoever looks after the server, in the home folder.
        const QString where = Dialect(config.backend).embedded()
                                  ? config.file
                                  : QStringLiteral("%1:%2/%3 (%4)")
                                        .arg(config.host)
                                        .arg(config.port)
                                        .arg(config.database, config.user);
        QFile log(QDir(home_).filePath(QStringLiteral("quorvel.log")));
        if (log.open(QIODevice::Append | QIODevice::Text)) {
            log.write(QStringLiteral("%1 连接失败 %2：%3\n")
                          .arg(QDateTime::currentDateTime().toString(Qt::ISODate), where, why)
                          .toUtf8());
            log.close();
            keepToOwner(log.fileName());
        }
        return Status::failure(QStringLiteral("SQL数据库连接不对！\n") + why);
    }
    central_ = *db;
    if (Dialect(central_.backend()).embedded()) keepToOwner(centralFile());
    return Status::success();
}

void Tdbhouse::adopt(const Db &central, const Db &local) {
    central_ = central;
    local_ = local;
}

}  // namespace qv
