#include "app/dbhouse.h"

#include <QDir>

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

Status Tdbhouse::openCentral(const QString &server) {
    auto db = Db::open(centralConfig(server), kCentral);
    // A file or database without the operator table is not ours (or is damaged).
    if (!db || !db->hasTable(QStringLiteral("userk"))) {
        if (db) Db::close(kCentral);
        return Status::failure(QStringLiteral("SQL数据库连接不对！"));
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
