/*
 * Writes and reads the audit trail in jx_czjl and the login log in yhczrz. Each connection's
 * operator sits in a mutex-guarded map keyed by connection name. It is set at login and read by
 * record(), so every entry names who made it. Change reads the rows as text in begin(), reads them
 * again in finish() and records only the columns that differ. In yhczrz, a row is an open session
 * while xbsj equals sbsj and starts with the login prefix; logLogout and otherOpenSessions find
 * sessions by that rule.
 */
#include "app/audit.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSqlField>
#include <QSqlRecord>

#include "app/workstation.h"

namespace qv::audit {

namespace {
// Guards the map below; setOperator and operatorOf each lock it for their one access.
QMutex operatorsMutex;
// A function-local static, so the map exists on first use whatever order globals are built in.
QHash<QString, QString> &operators() {
    static QHash<QString, QString> byConnection;
    return byConnection;
}

// Null comes back empty, so rowsText drops that pair. A byte array comes back as its size, e.g. a
// 2048-byte picture as "<2048 字节>". Dates use the shared date formats.
QString fieldText(const QVariant &v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 字节>").arg(v.toByteArray().size());
    if (v.typeId() == QMetaType::QDate) return dbv::dateText(v);
    if (v.typeId() == QMetaType::QDateTime) return dbv::dateTimeText(v);
    return v.toString();
}

// yhczrz rows are told apart by these prefixes: like patterns in the queries, startsWith in
// failuresInARow.
const QString kLoginPrefix = QStringLiteral("登录时间：");
const QString kLogoutPrefix = QStringLiteral("退出时间：");
const QString kFailurePrefix = QStringLiteral("登录失败：");
// yhczrz.yhmc holds short codes; a longer typed code is kept to what fits.
constexpr int kCodeWidth = 20;
}  // namespace

// Replaces any earlier code under the same connection name, so a later login on that connection
// names the new operator.
void setOperator(const Db &db, const QString &operatorCode) {
    QMutexLocker lock(&operatorsMutex);
    operators().insert(db.connectionName(), operatorCode);
}

QString operatorOf(const Db &db) {
    QMutexLocker lock(&operatorsMutex);
    return operators().value(db.connectionName());
}

// Runs in the transaction, so a read after a change sees the transaction's own writes. Example: a
// row iid=7, NAME=Li with an empty phone becomes "name=Li"; two rows become two lines.
Result<QString> rowsText(const Transaction &tx, const Statement &select) {
    Query q(tx, select.sql);
    for (const auto &[name, value] : select.binds) q.bind(name, value);
    if (!q.exec()) return q.status();
    QStringList rows;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QStringList pairs;
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = rec.fieldName(i);
            if (name.compare(QLatin1String("iid"), Qt::CaseInsensitive) == 0) continue;
            const QString value = fieldText(q.value(i));
            // Empty values leave no pair; keepChangedColumns reads a missing column as empty, so
            // clearing a column still shows as a change.
            if (value.isEmpty()) continue;
            pairs << name.toLower() + QLatin1Char('=') + value;
        }
        rows << pairs.join(QStringLiteral("; "));
    }
    return rows.join(QLatin1Char('\n'));
}

// Time, operator and workstation come from here, not from the entry. The operator is the one set
// for the transaction's connection, empty if none was set.
Status record(Transaction &tx, const Entry &entry) {
    Query q(tx, QStringLiteral("insert into jx_czjl(czsj,czy,gzz,lx,dx,qz,hz) "
                               "values(:czsj,:czy,:gzz,:lx,:dx,:qz,:hz)"));
    q.bind(QStringLiteral(":czsj"), QDateTime::currentDateTime());
    q.bind(QStringLiteral(":czy"), operatorOf(tx.db()));
    q.bind(QStringLiteral(":gzz"), workstationId());
    q.bind(QStringLiteral(":lx"), entry.kind);
    q.bind(QStringLiteral(":dx"), entry.subject);
    q.bind(QStringLiteral(":qz"), entry.before);
    q.bind(QStringLiteral(":hz"), entry.after);
    return q.exec() ? Status::success() : q.status();
}

// Must run before the change, on the transaction finish() will use; a failing select leaves
// before_ as it was.
Status Change::begin(const Transaction &tx) {
    auto rows = rowsText(tx, select_);
    if (!rows) return rows.status();
    before_ = *rows;
    return Status::success();
}

namespace {
// One row's "column=value" pairs.
QList<QPair<QString, QString>> pairsOf(const QString &row) {
    // Each pair is split at its first '=', so a value that itself contains '=' stays whole.
    QList<QPair<QString, QString>> pairs;
    for (const QString &p : row.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        pairs.append({p.left(eq), p.mid(eq + 1)});
    }
    return pairs;
}

// A row changed in place keeps only what changed: the old values before, the new after.
void keepChangedColumns(QString &before, QString &after) {
    // Only one row on each side is reduced. Several rows, an insert (empty before) or a delete
    // (empty after) are recorded whole.
    if (before.isEmpty() || after.isEmpty() || before.contains(QLatin1Char('\n')) ||
        after.contains(QLatin1Char('\n')))
        return;
    QMap<QString, QString> old, now;
    for (const auto &[k, v] : pairsOf(before)) old.insert(k, v);
    for (const auto &[k, v] : pairsOf(after)) now.insert(k, v);
    QStringList was, is;
    // The sorted union of both sides' columns, so a column on one side only still counts. Example:
    // before "a=1; b=2", after "a=1; b=3; c=4" become before "b=2; c=" and after "b=3; c=4".
    QStringList keys = old.keys() + now.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString &k : keys) {
        if (old.value(k) == now.value(k)) continue;
        was << k + QLatin1Char('=') + old.value(k);
        is << k + QLatin1Char('=') + now.value(k);
    }
    before = was.join(QStringLiteral("; "));
    after = is.join(QStringLiteral("; "));
}
}  // namespace

// Reads after the change and writes the entry in the same transaction, so a rollback removes
// change and entry together; a failed read records nothing.
Status Change::finish(Transaction &tx) {
    auto rows = rowsText(tx, select_);
    if (!rows) return rows.status();
    QString before = before_, after = *rows;
    keepChangedColumns(before, after);
    return record(tx, {kind_, subject_, before, after});
}

// The where clause joins the filter's set fields with and, or is 1=1 when none is set.
Condition listCondition(const Filter &f) {
    Condition c;
    QStringList where;
    if (f.from.isValid()) {
        where << QStringLiteral("czsj>= :t0");
        c.binds << qMakePair(QStringLiteral(":t0"), QVariant(f.from.startOfDay()));
    }
    // The end day is inclusive: the bound is the start of the next day. A to of 6 March therefore
    // keeps everything before midnight ending 6 March.
    if (f.to.isValid()) {
        where << QStringLiteral("czsj< :t1");
        c.binds << qMakePair(QStringLiteral(":t1"), QVariant(f.to.addDays(1).startOfDay()));
    }
    if (!f.operatorCode.isEmpty()) {
        where << QStringLiteral("czy= :czy");
        c.binds << qMakePair(QStringLiteral(":czy"), QVariant(f.operatorCode));
    }
    if (!f.kind.isEmpty()) {
        where << QStringLiteral("lx= :lx");
        c.binds << qMakePair(QStringLiteral(":lx"), QVariant(f.kind));
    }
    // The text is wrapped in % for a substring match. Three bind names carry the same pattern, one
    // per column.
    if (!f.contains.isEmpty()) {
        where << QStringLiteral("(dx like :e1 or qz like :e2 or hz like :e3)");
        const QVariant pattern(QLatin1Char('%') + f.contains + QLatin1Char('%'));
        for (const char *name : {":e1", ":e2", ":e3"})
            c.binds << qMakePair(QString::fromLatin1(name), pattern);
    }
    c.where = where.isEmpty() ? QStringLiteral("1=1") : where.join(QStringLiteral(" and "));
    // iid desc orders entries written within the same czsj.
    c.orderBy = QStringLiteral("czsj desc, iid desc");
    return c;
}

// drq is compared as a day, so both ends are inclusive without shifting the end.
Condition operatorLogCondition(const QDate &from, const QDate &to, const QString &operatorCode) {
    Condition c;
    QStringList where;
    if (from.isValid()) {
        where << QStringLiteral("drq>= :d0");
        c.binds << qMakePair(QStringLiteral(":d0"), QVariant(from));
    }
    if (to.isValid()) {
        where << QStringLiteral("drq<= :d1");
        c.binds << qMakePair(QStringLiteral(":d1"), QVariant(to));
    }
    if (!operatorCode.isEmpty()) {
        where << QStringLiteral("yhmc= :yhmc");
        c.binds << qMakePair(QStringLiteral(":yhmc"), QVariant(operatorCode));
    }
    c.where = where.isEmpty() ? QStringLiteral("1=1") : where.join(QStringLiteral(" and "));
    c.orderBy = QStringLiteral("iid desc");
    return c;
}

// Both columns get the same text, which marks the session open until logLogout rewrites xbsj.
// Example: a login at 08:30:05 stores "登录时间：08:30:05" in both.
Status logLogin(const Db &db, const QString &operatorCode, const QDateTime &at) {
    const QString time = at.time().toString(QStringLiteral("HH:mm:ss"));
    Query q(db, QStringLiteral("insert into yhczrz(yhmc,sbsj,xbsj,drq,gzz) "
                               "values(:yhmc,:sbsj,:xbsj,:drq,:gzz)"));
    q.bind(QStringLiteral(":yhmc"), operatorCode);
    q.bind(QStringLiteral(":sbsj"), kLoginPrefix + time);
    q.bind(QStringLiteral(":xbsj"), kLoginPrefix + time);
    q.bindDate(QStringLiteral(":drq"), at.date());
    q.bind(QStringLiteral(":gzz"), workstationId());
    return q.exec() ? Status::success() : q.status();
}

// Only the newest open login of this code and workstation is closed; older open rows stay as they
// are.
Status logLogout(const Db &db, const QString &operatorCode, const QDateTime &at) {
    // The newest login of this operator at this workstation that has not logged off.
    Query last(db, QStringLiteral("select max(iid) from yhczrz where yhmc= :yhmc and gzz= :gzz "
                                  "and xbsj=sbsj and sbsj like :login"));
    last.bind(QStringLiteral(":yhmc"), operatorCode);
    last.bind(QStringLiteral(":login"), kLoginPrefix + QLatin1Char('%'));
    last.bind(QStringLiteral(":gzz"), workstationId());
    if (!last.exec()) return last.status();
    // max over no matching rows still yields one row holding null; then nothing is written and
    // success returns.
    if (!last.next() || last.value(0).isNull()) return Status::success();
    Query q(db, QStringLiteral("update yhczrz set xbsj= :xbsj where iid= :iid"));
    q.bind(QStringLiteral(":xbsj"), kLogoutPrefix + at.time().toString(QStringLiteral("HH:mm:ss")));
    q.bind(QStringLiteral(":iid"), last.value(0));
    return q.exec() ? Status::success() : q.status();
}

// Runs in its own transaction. Here sbsj also equals xbsj, but the failure prefix keeps the row
// out of queries that ask for the login prefix.
Status logFailedLogin(const Db &db, const QString &typedCode, const QDateTime &at) {
    const QString time = kFailurePrefix + at.time().toString(QStringLiteral("HH:mm:ss"));
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query q(tx, QStringLiteral("insert into yhczrz(yhmc,sbsj,xbsj,drq,gzz) "
                                   "values(:yhmc,:sbsj,:xbsj,:drq,:gzz)"));
        // Cut to kCodeWidth; failuresInARow cuts the same way, so both look up the same code.
        q.bind(QStringLiteral(":yhmc"), typedCode.left(kCodeWidth));
        q.bind(QStringLiteral(":sbsj"), time);
        q.bind(QStringLiteral(":xbsj"), time);
        q.bindDate(QStringLiteral(":drq"), at.date());
        q.bind(QStringLiteral(":gzz"), workstationId());
        return q.exec() ? Status::success() : q.status();
    });
}

// distinct gives one entry per code and workstation pair. A pair is kept only while
// workstationRunning reports its workstation running.
Result<QStringList> otherOpenSessions(const Db &db) {
    Query q(db, QStringLiteral("select distinct yhmc,gzz from yhczrz where xbsj=sbsj "
                               "and sbsj like :login and gzz<> :me order by gzz"));
    q.bind(QStringLiteral(":login"), kLoginPrefix + QLatin1Char('%'));
    q.bind(QStringLiteral(":me"), workstationId());
    if (!q.exec()) return q.status();
    QStringList open;
    while (q.next()) {
        const QString gzz = q.text(QStringLiteral("gzz"));
        if (workstationRunning(gzz))
            open << QStringLiteral("%1（%2）").arg(q.text(QStringLiteral("yhmc")), gzz);
    }
    return open;
}

// At most the 64 newest rows are read, so a longer run counts as 64.
Result<FailureRun> failuresInARow(const Db &db, const QString &typedCode) {
    // Newest first; the run ends at the first row that is not a failure (a login).
    Query q(db, QStringLiteral("select sbsj,drq from yhczrz where yhmc= :yhmc "
                               "order by iid desc limit 64"));
    q.bind(QStringLiteral(":yhmc"), typedCode.left(kCodeWidth));
    if (!q.exec()) return q.status();
    FailureRun run;
    while (q.next()) {
        const QString sbsj = q.text(QStringLiteral("sbsj"));
        if (!sbsj.startsWith(kFailurePrefix)) break;
        // The first failure met is the newest, so it alone sets run.last; later ones only add to
        // the count. Example: rows failure, failure, login give count 2.
        if (run.count++ == 0) {
            const QTime t =
                QTime::fromString(sbsj.mid(kFailurePrefix.size()), QStringLiteral("HH:mm:ss"));
            run.last = QDateTime(
                QDate::fromString(q.date(QStringLiteral("drq")), QStringLiteral("yyyy-MM-dd")), t);
        }
    }
    return run;
}

}  // namespace qv::audit
