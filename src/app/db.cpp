#include "app/db.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

namespace qv {

Result<Db> Db::open(const DbConfig &config, const QString &connectionName, bool mustExist)
{
    close(connectionName);
    Db db;
    db.backend_ = config.backend;
    QSqlDatabase handle;
    if (config.backend == Backend::Sqlite) {
        if (mustExist && !QFileInfo::exists(config.file))
            return Status::failure(QStringLiteral("数据库文件不存在：") + config.file);
        handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        handle.setDatabaseName(config.file);
        // Several workstations may share the file over a folder; wait instead of failing.
        handle.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        handle = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        handle.setHostName(config.host);
        handle.setPort(config.port);
        handle.setDatabaseName(config.database);
        handle.setUserName(config.user);
        handle.setPassword(config.password);
        handle.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!handle.open()) {
        const QString text = handle.lastError().text();
        handle = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return Status::failure(text);
    }
    db.name_ = connectionName;
    if (config.backend == Backend::Sqlite) {
        QSqlQuery pragma(handle);
        // A file that is not a database fails here, not later in the middle of work.
        if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON")) ||
            !pragma.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            const QString text = pragma.lastError().text();
            pragma = QSqlQuery();
            close(connectionName);
            return Status::failure(text);
        }
    }
    return db;
}

void Db::close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName)) return;
    {
        QSqlDatabase h = QSqlDatabase::database(connectionName, false);
        if (h.isOpen()) h.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool Db::hasTable(const QString &table) const
{
    if (backend_ == Backend::Sqlite) {
        Query q(*this, QStringLiteral(
                           "select count(*) from sqlite_master where type='table' and name=:n"));
        q.bind(QStringLiteral(":n"), table.toLower());
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    }
    Query q(*this, QStringLiteral("select count(*) from information_schema.tables "
                                  "where table_schema=current_schema() and table_name=:n"));
    q.bind(QStringLiteral(":n"), table.toLower());
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

namespace dbv {

QVariant date(Backend backend, const QDate &d)
{
    if (!d.isValid()) return QVariant(QMetaType(QMetaType::QString));
    if (backend == Backend::Sqlite) return d.toString(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QVariant date(Backend backend, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QVariant(QMetaType(QMetaType::QString));
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return QVariant(QMetaType(QMetaType::QString));
    return date(backend, d);
}

QVariant dateTime(Backend backend, const QDateTime &dt)
{
    if (!dt.isValid()) return QVariant(QMetaType(QMetaType::QString));
    if (backend == Backend::Sqlite) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

QString dateText(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString().left(10);
}

QString dateTimeText(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd H:mm:ss")) : v.toString();
}

Money money(const QVariant &v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::fromCents(v.toLongLong() * 100);
    case QMetaType::Double:
        return Money::fromDouble(v.toDouble());
    default: {
        const auto m = Money::parse(v.toString());
        return m ? *m : Money();
    }
    }
}

}  // namespace dbv

Query::Query(const Db &db, const QString &sql) : db_(db), q_(db.handle()), sql_(sql)
{
    q_.setForwardOnly(true);
    prepared_ = q_.prepare(sql);
}

Query &Query::bind(const QString &name, const QVariant &value)
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    QVariant v = value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        v = dbv::date(db_.backend(), value.toDate());
        break;
    case QMetaType::QDateTime:
        v = dbv::dateTime(db_.backend(), value.toDateTime());
        break;
    default:
        break;
    }
    q_.bindValue(key, v);
    return *this;
}

Query &Query::bindDate(const QString &name, const QDate &value)
{
    return bind(name, dbv::date(db_.backend(), value));
}

Query &Query::bindDate(const QString &name, const QString &yyyyMMdd)
{
    const QVariant v = dbv::date(db_.backend(), yyyyMMdd);
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    q_.bindValue(key, v);
    return *this;
}

Query &Query::bindMoney(const QString &name, const Money &value)
{
    // PostgreSQL gets exact decimal text; SQLite a REAL, read back rounded to the cent.
    if (db_.backend() == Backend::Postgres) return bind(name, value.toFixed2());
    return bind(name, value.toDouble());
}

bool Query::exec()
{
    if (!prepared_) return false;
    return q_.exec();
}

QVariant Query::value(const QString &column) const
{
    const int i = q_.record().indexOf(column);  // case-insensitive
    return i < 0 ? QVariant() : q_.value(i);
}

QString Query::text(const QString &column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDate) return dbv::dateText(v);
    if (v.typeId() == QMetaType::QDateTime) return dbv::dateTimeText(v);
    return v.toString();
}

QString Query::error() const
{
    const QSqlError e = q_.lastError();
    return e.isValid() ? e.text() : QString();
}

bool Query::isUniqueViolation() const
{
    const QSqlError e = q_.lastError();
    if (!e.isValid()) return false;
    const QString code = e.nativeErrorCode();
    // PostgreSQL unique_violation; SQLite SQLITE_CONSTRAINT_UNIQUE (2067) or the plain 19.
    return code == QLatin1String("23505") || code == QLatin1String("2067") ||
           code == QLatin1String("1555") ||
           e.databaseText().contains(QLatin1String("UNIQUE constraint failed"));
}

Status Query::status() const
{
    const QString e = error();
    return e.isEmpty() ? Status::success() : Status::failure(e);
}

Transaction::Transaction(const Db &db) : db_(db) { active_ = db_.handle().transaction(); }

Transaction::~Transaction()
{
    if (active_) rollback();
}

bool Transaction::commit()
{
    if (!active_) return false;
    active_ = false;
    if (db_.handle().commit()) return true;
    db_.handle().rollback();
    return false;
}

void Transaction::rollback()
{
    if (!active_) return;
    active_ = false;
    db_.handle().rollback();
}

Status execSql(const Db &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    if (!q.exec(sql)) return Status::failure(q.lastError().text() + QStringLiteral("\n") + sql);
    return Status::success();
}

}  // namespace qv
