/*
 * Wraps Qt's SQL layer around named connections. Db::open registers a connection through its
 * dialect. Query prepares on it and converts dates, date-times and money through that dialect.
 * Transaction issues the dialect's begin statement, then COMMIT or ROLLBACK by hand, and rolls
 * back in its destructor while still active, so an early return discards its work.
 */
#include "app/db.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

namespace qv {

// Any connection under the same name is closed first, so opening again replaces it. A required
// embedded file that is missing fails before any driver connection is added.
Result<Db> Db::open(const DbConfig &config, const QString &connectionName, bool mustExist) {
    close(connectionName);
    const Dialect dialect(config.backend);
    if (dialect.embedded() && mustExist && !QFileInfo::exists(config.file))
        return Status::failure(QStringLiteral("数据库文件不存在：") + config.file);
    QSqlDatabase handle = QSqlDatabase::addDatabase(dialect.driver(), connectionName);
    dialect.configure(handle, config);
    if (!handle.open()) {
        const QString text = handle.lastError().text();
        // The copy is dropped before removeDatabase, since Qt keeps a connection, with a warning,
        // while a QSqlDatabase still refers to it.
        handle = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return Status::failure(text);
    }
    if (Status s = dialect.afterOpen(handle); !s) {
        handle = QSqlDatabase();
        close(connectionName);
        return s;
    }
    Db db;
    db.backend_ = config.backend;
    db.name_ = connectionName;
    return db;
}

void Db::close(const QString &connectionName) {
    if (!QSqlDatabase::contains(connectionName)) return;
    {
        // The inner scope ends this copy before removeDatabase; false keeps database() from
        // opening a closed connection.
        QSqlDatabase h = QSqlDatabase::database(connectionName, false);
        if (h.isOpen()) h.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool Db::hasTable(const QString &table) const {
    Query q(*this, dialect().tableExistsStatement());
    q.bind(QStringLiteral(":n"), table.toLower());
    // A failure to run or read counts as no table.
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

Query::Query(const Db &db, const QString &sql) : db_(db), q_(db.handle()), sql_(sql) {
    // Forward-only results serve the single-pass next() loops of the callers.
    q_.setForwardOnly(true);
    // A failed prepare is remembered; exec() then returns false without running.
    prepared_ = q_.prepare(sql);
}

Query::Query(const Transaction &tx, const QString &sql) : Query(tx.db(), sql) {}

Query::Query(const Db &db, const Statement &statement) : Query(db, statement.sql) {
    for (const auto &[name, value] : statement.binds) bind(name, value);
}

// Names are taken with or without the leading colon. QDate and QDateTime go through the dialect,
// so callers bind plain Qt types.
Query &Query::bind(const QString &name, const QVariant &value) {
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    QVariant v = value;
    switch (value.typeId()) {
        case QMetaType::QDate:
            v = db_.dialect().date(value.toDate());
            break;
        case QMetaType::QDateTime:
            v = db_.dialect().dateTime(value.toDateTime());
            break;
        default:
            break;
    }
    q_.bindValue(key, v);
    return *this;
}

Query &Query::bindDate(const QString &name, const QDate &value) {
    return bind(name, db_.dialect().date(value));
}

Query &Query::bindDate(const QString &name, const QString &yyyyMMdd) {
    const QVariant v = db_.dialect().date(yyyyMMdd);
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    q_.bindValue(key, v);
    return *this;
}

Query &Query::bindMoney(const QString &name, const Money &value) {
    return bind(name, db_.dialect().money(value));
}

bool Query::exec() {
    // Cleared on every run, since another execution may return other columns.
    columns_.clear();
    if (!prepared_) return false;
    return q_.exec();
}

QVariant Query::value(const QString &column) const {
    if (columns_.isEmpty()) {
        const QSqlRecord r = q_.record();
        // Runs from the last column down, so for duplicate lowercase names the lowest index is the
        // one left in the cache.
        for (int i = r.count() - 1; i >= 0; --i) columns_.insert(r.fieldName(i).toLower(), i);
    }
    auto it = columns_.constFind(column);
    if (it == columns_.constEnd()) {
        // Names are matched without regard to case, as the record matches them.
        const QString lower = column.toLower();
        it = columns_.constFind(lower);
        if (it == columns_.constEnd()) {
            const int i = q_.record().indexOf(column);  // e.g. "table.column"
            if (i < 0) return QVariant();
            // A name only the record resolves, such as table.column, is cached under the name
            // asked for.
            it = columns_.insert(column, i);
        } else if (lower != column) {
            // The exact spelling asked for is cached too, so the next lookup hits at once.
            it = columns_.insert(column, *it);
        }
    }
    return q_.value(*it);
}

QString Query::text(const QString &column) const {
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDate) return dbv::dateText(v);
    if (v.typeId() == QMetaType::QDateTime) return dbv::dateTimeText(v);
    return v.toString();
}

QString Query::error() const {
    const QSqlError e = q_.lastError();
    return e.isValid() ? e.text() : QString();
}

bool Query::isUniqueViolation() const {
    return Dialect::isUniqueViolation(q_.lastError());
}

Status Query::status() const {
    const QString e = error();
    return e.isEmpty() ? Status::success() : Status::failure(e);
}

Result<Transaction> Transaction::begin(const Db &db, TxMode mode) {
    // An invalid Db fails before any statement is sent.
    if (!db.isValid()) return Status::failure(QStringLiteral("数据库没有连接"));
    Transaction tx(db);
    QSqlQuery q(db.handle());
    if (!q.exec(db.dialect().beginStatement(mode)))
        return Status::failure(QStringLiteral("无法开始事务：") + q.lastError().text());
    tx.active_ = true;
    return tx;
}

// The moved-from transaction turns inactive, so only this one rolls back in its destructor.
Transaction::Transaction(Transaction &&other) noexcept : db_(other.db_), active_(other.active_) {
    other.active_ = false;
}

Transaction::~Transaction() {
    if (active_) rollback();
}

Status Transaction::commit() {
    if (!active_) return Status::failure(QStringLiteral("事务已经结束，没有提交任何更改"));
    // Cleared before COMMIT, so the destructor never rolls back again. A failed commit issues
    // ROLLBACK itself, and a second commit fails without touching the database.
    active_ = false;
    QSqlQuery q(db_.handle());
    if (q.exec(QStringLiteral("COMMIT"))) return Status::success();
    const QString text = q.lastError().text();
    QSqlQuery(db_.handle()).exec(QStringLiteral("ROLLBACK"));
    return Status::failure(QStringLiteral("保存失败，没有写入任何更改：") + text);
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    QSqlQuery(db_.handle()).exec(QStringLiteral("ROLLBACK"));
}

Status execSql(const Db &db, const QString &sql) {
    QSqlQuery q(db.handle());
    // The failing statement follows the error text after a newline.
    if (!q.exec(sql)) return Status::failure(q.lastError().text() + QStringLiteral("\n") + sql);
    return Status::success();
}

}  // namespace qv
