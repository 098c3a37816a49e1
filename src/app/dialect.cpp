#include "app/dialect.h"

#include <QRegularExpression>

#include <sqlite3.h>
#include <QSqlDriver>
#include <QSqlQuery>

#include "app/helpers.h"
#include "app/index_catalog.h"
#include "app/name_collation.h"
#include "app/pinyin.h"
#include "app/row_pairing.h"

namespace qv {

namespace {
const QString kPageCache = QStringLiteral("PRAGMA cache_size=-65536");
}  // namespace

std::optional<Backend> Dialect::fromSettingsName(const QString &name) {
    const QString t = name.trimmed().toLower();
    if (t == QLatin1String("postgres") || t == QLatin1String("postgresql") ||
        t == QLatin1String("pg"))
        return Backend::Postgres;
    if (t.isEmpty() || t == QLatin1String("sqlite")) return Backend::Sqlite;
    return std::nullopt;
}

QString Dialect::settingsName(Backend backend) {
    return backend == Backend::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

QString Dialect::driver() const {
    return embedded() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

namespace {
// A libpq connection-string value: quoted, with quotes and backslashes escaped.
QString conninfoValue(const QString &v) {
    QString out = v;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}
}  // namespace

void Dialect::configure(QSqlDatabase &handle, const DbConfig &config) const {
    if (embedded()) {
        handle.setDatabaseName(config.file);
        // Several workstations may share the file over a folder; wait instead of failing.
        handle.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        return;
    }
    handle.setHostName(config.host);
    handle.setPort(config.port);
    handle.setDatabaseName(config.database);
    handle.setUserName(config.user);
    handle.setPassword(config.password);
    QString options = QStringLiteral("connect_timeout=5");
    if (!config.applicationName.isEmpty())
        options += QStringLiteral(";application_name=") + conninfoValue(config.applicationName);
    if (!config.sslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + conninfoValue(config.sslMode);
    if (!config.sslRootCert.isEmpty())
        options += QStringLiteral(";sslrootcert=") + conninfoValue(config.sslRootCert);
    handle.setConnectOptions(options);
}

// The names order of comparePinyin as SQLite's collation "pinyin". An index with it
// can be read by a tool without the collation, but not written through.
bool addPinyinCollation(sqlite3 *connection) {
    const auto compare = [](void *, int na, const void *a, int nb, const void *b) {
        return comparePinyin(std::string_view(static_cast<const char *>(a), size_t(na)),
                             std::string_view(static_cast<const char *>(b), size_t(nb)));
    };
    return sqlite3_create_collation_v2(connection, "pinyin", SQLITE_UTF8, nullptr, compare,
                                       nullptr) == SQLITE_OK;
}

namespace {
Status registerPinyinCollation(QSqlDatabase &handle) {
    const QVariant driverHandle = handle.driver()->handle();
    if (!driverHandle.isValid() || qstrcmp(driverHandle.typeName(), "sqlite3*") != 0)
        return Status::failure(QStringLiteral("SQLite driver handle not available"));
    sqlite3 *connection = *static_cast<sqlite3 *const *>(driverHandle.data());
    if (!addPinyinCollation(connection))
        return Status::failure(QString::fromUtf8(sqlite3_errmsg(connection)));
    return Status::success();
}
}  // namespace

Status Dialect::afterOpen(QSqlDatabase &handle) const {
    if (!embedded()) return Status::success();
    QSqlQuery pragma(handle);
    // A file that is not a database fails here, not later in the middle of work.
    if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON")) ||
        !pragma.exec(QStringLiteral("select count(*) from sqlite_master")))
        return Status::failure(pragma.lastError().text());
    // Up to 64 MB of pages in memory (SQLite's default is 2 MB): a list of a whole
    // school and the work table it fills stay in memory instead of going back and
    // forth to the file.
    pragma.exec(kPageCache);
    // Safe against a killed program and a power cut. The rollback journal, not WAL: the
    // file may be shared from a folder on another machine, where WAL's shared memory does
    // not reach. EXTRA syncs the journal, the database and, after the journal is deleted,
    // its folder, so a save the operator saw succeed is still there after a power cut.
    // (A file another program left in WAL stays so while that program holds it open.)
    pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous=EXTRA")))
        return Status::failure(pragma.lastError().text());
    return registerPinyinCollation(handle);
}

QString Dialect::beginStatement(TxMode mode) const {
    if (embedded() && mode == TxMode::Write) return QStringLiteral("BEGIN IMMEDIATE");
    return QStringLiteral("BEGIN");
}

QString Dialect::forUpdate() const {
    return embedded() ? QString() : QStringLiteral(" for update");
}

QString Dialect::namedLockStatement() const {
    return embedded() ? QString()
                      : QStringLiteral("select pg_advisory_xact_lock(:key1, hashtext(:key2))");
}

QVariant Dialect::money(const Money &m) const {
    if (embedded()) return m.toDouble();
    return m.toFixed2();
}

QVariant Dialect::scaled(qint64 value, int places) const {
    if (!embedded()) return scaledText(value, places);
    qint64 unit = 1;
    for (int i = 0; i < places; ++i) unit *= 10;
    return double(value) / double(unit);
}

QVariant Dialect::null() {
    return QVariant(QMetaType(QMetaType::QString));
}

QVariant Dialect::date(const QDate &d) const {
    if (!d.isValid()) return null();
    if (embedded()) return d.toString(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QVariant Dialect::date(const QString &text) const {
    const QString t = text.trimmed();
    if (t.isEmpty()) return null();
    return date(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")));
}

QVariant Dialect::dateTime(const QDateTime &dt) const {
    if (!dt.isValid()) return null();
    if (embedded()) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

bool Dialect::isLoginRefused(const QString &serverMessage) {
    // libpq reports a refused login only in words (no SQLSTATE reaches the client).
    static const QStringList refusals = {
        QStringLiteral("password authentication failed"),
        QStringLiteral("is not permitted to log in"),
        QStringLiteral("no password supplied"),
        QStringLiteral("SCRAM authentication"),
    };
    for (const QString &r : refusals)
        if (serverMessage.contains(r, Qt::CaseInsensitive)) return true;
    // Under rules that trust the address an unknown role is named as such.
    static const QRegularExpression unknownRole(QStringLiteral("role \"[^\"]*\" does not exist"));
    return unknownRole.match(serverMessage).hasMatch();
}

bool Dialect::isUniqueViolation(const QSqlError &e) {
    if (!e.isValid()) return false;
    const QString code = e.nativeErrorCode();
    // PostgreSQL unique_violation; SQLite SQLITE_CONSTRAINT_UNIQUE (2067), PRIMARYKEY (1555).
    return code == QLatin1String("23505") || code == QLatin1String("2067") ||
           code == QLatin1String("1555") ||
           e.databaseText().contains(QLatin1String("UNIQUE constraint failed"));
}

QString Dialect::tableExistsStatement() const {
    if (embedded())
        return QStringLiteral("select count(*) from sqlite_master where type='table' and name=:n");
    return QStringLiteral(
        "select count(*) from information_schema.tables "
        "where table_schema=current_schema() and table_name=:n");
}

QString Dialect::identityColumn() const {
    return embedded() ? QStringLiteral("iid integer primary key autoincrement")
                      : QStringLiteral("iid bigint generated by default as identity primary key");
}

QString Dialect::columnType(SqlType type, int length) const {
    switch (type) {
        case SqlType::Text:
            return length > 0 ? QStringLiteral("varchar(%1)").arg(length) : QStringLiteral("text");
        case SqlType::YesNo:
            return QStringLiteral("varchar(4)");
        case SqlType::Integer:
            return QStringLiteral("integer");
        case SqlType::Amount:
            return QStringLiteral("numeric(18,2)");
        case SqlType::Decimal:
            return QStringLiteral("numeric(18,4)");
        case SqlType::Date:
            return embedded() ? QStringLiteral("varchar(10)") : QStringLiteral("date");
        case SqlType::DateTime:
            return embedded() ? QStringLiteral("varchar(19)") : QStringLiteral("timestamp(0)");
        case SqlType::Blob:
            return embedded() ? QStringLiteral("blob") : QStringLiteral("bytea");
    }
    return QStringLiteral("text");
}

QString Dialect::prefixSearchIndexColumn(const QString &column) const {
    // SQLite's like ignores the case of ASCII letters; it narrows a search to a range of
    // an index only when that index ignores the case too. PostgreSQL's like compares
    // characters as they are, which the pattern operators do whatever the database's
    // collation.
    if (embedded()) return column + QStringLiteral(" collate nocase");
    return column + QStringLiteral(" text_pattern_ops");
}

QStringList nameCollationStatements(const Dialect &dialect) {
    if (dialect.embedded()) return {};
    return {
        QStringLiteral("create collation if not exists pinyin (provider = icu, locale = 'zh')")};
}

QString indexNamesStatement(const Dialect &dialect) {
    if (dialect.embedded())
        return QStringLiteral(
            "select name from sqlite_master where type = 'index' "
            "or (type = 'table' and lower(sql) like 'create virtual table%')");
    return QStringLiteral(
        "select indexname as name from pg_indexes where schemaname = current_schema()");
}

QString containsSearchIndexName(const QString &table, const QString &column) {
    return QStringLiteral("tx_%1_%2").arg(table, column);
}

QStringList containsSearchIndexStatements(const Dialect &dialect, const QString &table,
                                          const QString &column) {
    const QString index = containsSearchIndexName(table, column);
    if (!dialect.embedded())
        return {QStringLiteral("create index if not exists %1 on %2 using gin (%3 gin_trgm_ops)")
                    .arg(index, table, column)};
    // An FTS5 trigram table that keeps no copy of the text: it reads the column from the
    // table by iid. Its entries must match the rows exactly, so every insert, delete and
    // change of the column goes through the triggers, and "rebuild" indexes the rows an
    // older database already holds.
    const QString add =
        QStringLiteral("insert into %1(rowid,%2) values(new.iid,new.%2);").arg(index, column);
    const QString remove =
        QStringLiteral("insert into %1(%1,rowid,%2) values('delete',old.iid,old.%2);")
            .arg(index, column);
    return {
        QStringLiteral("create virtual table if not exists %1 using fts5(%3, content='%2', "
                       "content_rowid='iid', tokenize='trigram')")
            .arg(index, table, column),
        QStringLiteral("create trigger if not exists %1_ai after insert on %2 begin %3 end")
            .arg(index, table, add),
        QStringLiteral("create trigger if not exists %1_ad after delete on %2 begin %3 end")
            .arg(index, table, remove),
        QStringLiteral("create trigger if not exists %1_au after update of iid,%3 on %2 "
                       "begin %4 %5 end")
            .arg(index, table, column, remove, add),
        QStringLiteral("insert into %1(%1) values('rebuild')").arg(index),
    };
}

QString identityOrderIndexStatement(const Dialect &dialect, const QString &index,
                                    const QString &table, const QStringList &columns) {
    // SQLite keeps the rowid (iid) in every index entry. PostgreSQL reads iid from the
    // table unless the index carries it; with it, an index-only scan serves the list and
    // visits only the pages the visibility map does not yet mark all-visible (vacuum and
    // autovacuum mark them).
    if (dialect.embedded()) return {};
    return QStringLiteral("create index if not exists %1 on %2(%3) include (iid)")
        .arg(index, table, columns.join(QLatin1Char(',')));
}

QString Dialect::containsSearchCondition(const QString &table, const QString &column,
                                         const QString &bind, const QString &typed) const {
    const QString plain = QStringLiteral("%1 like %2").arg(column, bind);
    // Fewer than three characters hold no trigram: the trigram table would be read whole.
    // A wildcard typed into the text makes the like a pattern the table cannot look up.
    if (!embedded() || typed.toUcs4().size() < 3 || typed.contains(QLatin1Char('%')) ||
        typed.contains(QLatin1Char('_')))
        return plain;
    // The trigram table finds every row whose text holds the part (its letters compared
    // in either case, as like does); the like on the row itself keeps the result exact.
    return QStringLiteral("(%1 and iid in (select rowid from %2 where %3 like %4))")
        .arg(plain, containsSearchIndexName(table, column), column, bind);
}

QStringList containsSearchStatements(const Dialect &dialect) {
    if (dialect.embedded()) return {};
    // A trusted extension: the owner of the database may create it without being a
    // superuser.
    return {QStringLiteral("create extension if not exists pg_trgm")};
}

QString indexCheckStatement(const Dialect &dialect) {
    if (dialect.embedded()) return QStringLiteral("pragma integrity_check");
    return {};
}

QString Dialect::columnTypesStatement() const {
    return QStringLiteral(
        "select column_name, udt_name from information_schema.columns "
        "where table_schema=current_schema() and table_name=:t");
}

QString Dialect::databaseExistsStatement() const {
    return QStringLiteral("select count(*) from pg_database where datname=:n");
}

QStringList Dialect::createDatabaseStatements(const QString &name, bool dropFirst) const {
    QStringList out;
    if (dropFirst) out << QStringLiteral("drop database \"%1\" with (force)").arg(name);
    // C collation: the same ordering as the embedded database, and prefix searches
    // (like 'CW240305%') can use the indexes.
    out << QStringLiteral(
               "create database \"%1\" encoding 'UTF8' "
               "lc_collate 'C' lc_ctype 'C' template template0")
               .arg(name);
    return out;
}

QStringList Dialect::beforeBulkFill() const {
    // A larger page cache keeps the index inserts of a big fill in memory.
    if (embedded()) return {QStringLiteral("PRAGMA cache_size=-262144")};
    return {};
}

QStringList Dialect::afterBulkFill() const {
    // Fresh statistics, so the server plans the first queries on the new rows well. Only
    // the tables of the program's own schema that the operator may analyse: a plain
    // "analyze" run by a database owner who is no superuser warns once for every system
    // catalogue it skips.
    if (embedded()) return {kPageCache};
    return {QStringLiteral(
        "do $$ declare t text; begin "
        "for t in select c.relname from pg_class c join pg_namespace n on n.oid=c.relnamespace "
        "where n.nspname=current_schema() and c.relkind in ('r','p') "
        "and pg_has_role(c.relowner,'USAGE') order by c.relname "
        "loop execute format('analyze %I', t); end loop; end $$")};
}

QString Dialect::liveWorkstationsStatement() const {
    if (embedded()) return {};
    return QStringLiteral(
        "select distinct application_name from pg_stat_activity "
        "where datname=current_database()");
}

QString Dialect::otherClientsStatement() const {
    if (embedded()) return {};
    // Every session of the database whoever's login it is (the rows of other roles show
    // their login but may hide their address and kind).
    return QStringLiteral(
        "select coalesce(usename,'') as usename, coalesce(application_name,'') as "
        "application_name, coalesce(host(client_addr),'') as addr from pg_stat_activity "
        "where datname=current_database() and pid<>pg_backend_pid()");
}

QString pairedRows(const Dialect &dialect, const QString &table, const QString &where,
                   const QStringList &columns, const QList<QStringList> &entries) {
    const QString narrowed = where.isEmpty() ? QString() : QStringLiteral(" where ") + where;
    QStringList picks, numbers;
    for (int c = 0; c < columns.size(); ++c) {
        QStringList each;
        for (const QStringList &e : entries) each << e[c];
        if (each.count(each.first()) == each.size()) {  // the same for every entry
            picks << each.first() + QStringLiteral(" as ") + columns[c];
            continue;
        }
        if (!dialect.embedded()) {
            // Set-returning functions in the select list run side by side, one row per
            // element: the table is read once and no join is planned at all.
            picks << QStringLiteral("unnest(array[%1]) as %2")
                         .arg(each.join(QLatin1Char(',')), columns[c]);
            continue;
        }
        QString pick = QStringLiteral("case n.i");
        for (int i = 0; i < each.size(); ++i)
            pick += QStringLiteral(" when %1 then %2").arg(i).arg(each[i]);
        picks << pick + QStringLiteral(" end as ") + columns[c];
    }
    if (!dialect.embedded())
        return QStringLiteral("(select %1 from %2%3)")
            .arg(picks.join(QLatin1Char(',')), table, narrowed);
    // The table is the left side of the cross join, so SQLite scans it once.
    for (int i = 0; i < entries.size(); ++i)
        numbers << (i == 0 ? QStringLiteral("select 0 as i") : QStringLiteral("select %1").arg(i));
    return QStringLiteral("(select %1 from %2 cross join (%3) n%4)")
        .arg(picks.join(QLatin1Char(',')), table, numbers.join(QStringLiteral(" union all ")),
             narrowed);
}

namespace dbv {

QString dateText(const QVariant &v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString().left(10);
}

QString dateTimeText(const QVariant &v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd H:mm:ss")) : v.toString();
}

Money money(const QVariant &v) {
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

}  // namespace qv
